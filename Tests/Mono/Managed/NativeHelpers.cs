using System.Runtime.CompilerServices;

namespace TorvuTests
{
    // Engine operations the test host registers for the tests.
    public static class Native
    {
        // A new engine game object and its wrapper.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern TorvuEngine.Object CreateGameObject();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void DestroyObject(int instanceID);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool IsAotOnly();
    }
}
