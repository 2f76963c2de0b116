namespace TorvuEngine
{
    // Anything attached to a game object.
    public partial class Component : Object
    {
    }
}
