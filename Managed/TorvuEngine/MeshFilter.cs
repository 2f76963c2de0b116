namespace TorvuEngine
{
    // Gives a game object its mesh. `mesh` is the filter's own copy, made on
    // first use; `sharedMesh` the asset itself.
    public sealed partial class MeshFilter : Component
    {
    }
}
