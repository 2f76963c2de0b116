namespace TorvuEngine
{
    // Frustum planes and box tests against them.
    public partial class GeometryUtility
    {
        // Left, right, bottom, top, near, far, normals pointing inwards.
        public static Plane[] CalculateFrustumPlanes(Camera camera)
        {
            return CalculateFrustumPlanes(Matrix4x4.Product(camera.projectionMatrix, camera.worldToCameraMatrix));
        }

        public static Plane[] CalculateFrustumPlanes(Matrix4x4 worldToProjectionMatrix)
        {
            Plane[] planes = new Plane[6];
            Internal_ExtractPlanes(planes, worldToProjectionMatrix);
            return planes;
        }
    }
}
