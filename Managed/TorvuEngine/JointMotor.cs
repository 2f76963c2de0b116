using System.Runtime.InteropServices;

namespace TorvuEngine
{
    // Drives a hinge towards a target angular velocity (degrees per second)
    // with at most `force`; with freeSpin the motor only accelerates.
    [StructLayout(LayoutKind.Sequential)]
    public struct JointMotor
    {
        private float m_TargetVelocity;
        private float m_Force;
        // A boolean in 16 bits, as the engine reads it.
        private short m_FreeSpin;

        public float targetVelocity { get { return m_TargetVelocity; } set { m_TargetVelocity = value; } }
        public float force { get { return m_Force; } set { m_Force = value; } }
        public bool freeSpin
        {
            get { return m_FreeSpin != 0; }
            set { m_FreeSpin = (short)(value ? 1 : 0); }
        }
    }
}
