using System.Runtime.InteropServices;

namespace TorvuEngine
{
    // What a finger did during the last input frame.
    public enum iPhoneTouchPhase
    {
        Began = 0,
        Moved = 1,
        Stationary = 2,
        Ended = 3,
        Canceled = 4
    }

    // The device's orientation as the device reports it.
    public enum iPhoneOrientation
    {
        Unknown = 0,
        Portrait = 1,
        PortraitUpsideDown = 2,
        LandscapeLeft = 3,
        LandscapeRight = 4,
        FaceUp = 5,
        FaceDown = 6
    }

    // One finger on the screen in the last input frame; the engine copies its
    // touch record into these fields in this order.
    [StructLayout(LayoutKind.Sequential)]
    public struct iPhoneTouch
    {
        private int m_FingerId;
        private Vector2 m_Position;
        private Vector2 m_PositionDelta;
        private float m_TimeDelta;
        private int m_TapCount;
        private int m_Phase;

        // Stays the same from the moment the finger touches until it lifts.
        public int fingerId { get { return m_FingerId; } }
        // In screen pixels, y up.
        public Vector2 position { get { return m_Position; } }
        // The movement since the last input frame.
        public Vector2 frameMovement { get { return m_PositionDelta; } }
        // Seconds since the touch last changed.
        public float timeDelta { get { return m_TimeDelta; } }
        public int tapCount { get { return m_TapCount; } }
        public iPhoneTouchPhase stage { get { return (iPhoneTouchPhase)m_Phase; } }
    }

    // One accelerometer sample of the last input frame.
    [StructLayout(LayoutKind.Sequential)]
    public struct iPhoneAccelerationEvent
    {
        private Vector3 m_Acceleration;
        private float m_TimeDelta;

        // In units of gravity.
        public Vector3 acceleration { get { return m_Acceleration; } }
        // Seconds since the sample before.
        public float timeDelta { get { return m_TimeDelta; } }
    }
}
