using TorvuEngine;

namespace TorvuTests
{
    // Reads the engine API the way compiled scripts do. Value types of other
    // sizes than eight bytes only come back right through a compiled call, not
    // through the runtime's invoke of the internal call itself.
    public static class InputScriptingProbe
    {
        public static Vector3 MousePosition() { return Input.mousePosition; }
        public static Vector3 Acceleration() { return iPhoneInput.acceleration; }
        public static iPhoneAccelerationEvent AccelerationEvent(int index) { return iPhoneInput.GetAccelerationEvent(index); }
        public static iPhoneTouch Touch(int index) { return iPhoneInput.GetTouch(index); }
        public static Vector2 TouchMovement(int index) { return iPhoneInput.GetTouch(index).frameMovement; }
        public static int TouchStage(int index) { return (int)iPhoneInput.GetTouch(index).stage; }
        public static iPhoneTouch[] AllTouches() { return iPhoneInput.allTouches; }
        public static Vector3 OnUnitSphere() { return Random.onUnitSphere; }
        public static Vector3 InsideUnitSphere() { return Random.insideUnitSphere; }
        public static Vector2 InsideUnitCircle() { return Random.insideUnitCircle; }
        public static Quaternion Rotation() { return Random.rotation; }
        public static int RangeInt(int min, int max) { return Random.Range(min, max); }
    }
}
