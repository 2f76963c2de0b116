using System.Runtime.InteropServices;

namespace TorvuEngine
{
    // A spring towards a target: a hinge's angle (degrees) or a wheel's
    // suspension position.
    [StructLayout(LayoutKind.Sequential)]
    public struct JointSpring
    {
        public float spring;
        public float damper;
        public float targetPosition;
    }
}
