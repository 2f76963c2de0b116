namespace TorvuEngine
{
    // Geometry built and read channel by channel. Assign vertices first:
    // every other per-vertex channel must have as many elements.
    public sealed partial class Mesh : Object
    {
        public Mesh()
        {
            Internal_Create(this);
        }
    }
}
