using System;
using System.Runtime.InteropServices;

namespace TorvuEngine
{
    // What a coroutine yields to choose where it resumes.
    [StructLayout(LayoutKind.Sequential)]
    public class YieldInstruction
    {
    }

    // A running coroutine. Native code owns the record in the first field.
    [StructLayout(LayoutKind.Sequential)]
    public sealed partial class Coroutine : YieldInstruction
    {
        internal IntPtr m_Ptr;

        private Coroutine()
        {
        }

        ~Coroutine()
        {
            ReleaseCoroutine(this);
        }
    }

    // Resumes after the delay. Native code reads the first field.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class WaitForSeconds : YieldInstruction
    {
        internal float m_Seconds;

        public WaitForSeconds(float seconds)
        {
            m_Seconds = seconds;
        }
    }

    // Resumes after the next fixed step.
    public sealed class WaitForFixedUpdate : YieldInstruction
    {
    }

    // Resumes at the end of the frame.
    public sealed class WaitForEndOfFrame : YieldInstruction
    {
    }
}
