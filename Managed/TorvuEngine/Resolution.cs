using System.Runtime.InteropServices;

namespace TorvuEngine
{
    // A screen mode, laid out as the engine's ScreenManager::Resolution.
    [StructLayout(LayoutKind.Sequential)]
    public struct Resolution
    {
        public int width;
        public int height;
        public int refreshRate;
    }
}
