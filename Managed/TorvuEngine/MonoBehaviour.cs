namespace TorvuEngine
{
    // The base of script components. The engine creates behaviours and binds
    // their script instances itself.
    public partial class MonoBehaviour : Behaviour
    {
    }
}
