namespace TorvuEngine
{
    // The base of script objects that live without a game object.
    public partial class ScriptableObject : Object
    {
    }
}
