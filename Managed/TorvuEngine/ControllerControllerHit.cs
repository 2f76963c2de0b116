namespace TorvuEngine
{
    // The report of a character controller touching another controller, the
    // parameter of OnControllerControllerHit. The engine declares that message
    // but never sends it (controllers report every touch, other controllers
    // included, through OnControllerColliderHit), so no instance is ever made;
    // the engine looks the class up by name when the scripts are loaded.
    public class ControllerControllerHit
    {
        internal ControllerControllerHit() {}
    }
}
