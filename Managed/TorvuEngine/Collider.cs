namespace TorvuEngine
{
    public partial class Collider : Component
    {
        // Casts the ray against this collider alone, as far as `distance`.
        public bool Raycast(Ray ray, out RaycastHit hitInfo, float distance)
        {
            return Internal_Raycast(ray, out hitInfo, distance);
        }
    }
}
