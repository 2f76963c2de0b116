using System.Runtime.CompilerServices;

// The test program records what the scripts report.
public static class BehaviourLog
{
    [MethodImpl(MethodImplOptions.InternalCall)]
    public static extern void Record(string what);
}
