namespace TorvuEngine
{
    // A collider surface made by a script starts from the default values
    // (friction 0.4, no bounce).
    public partial class PhysicMaterial : Object
    {
        public PhysicMaterial()
        {
            Internal_CreateDynamicsMaterial(this, null);
        }

        public PhysicMaterial(string name)
        {
            Internal_CreateDynamicsMaterial(this, name);
        }
    }
}
