using System;
using System.Runtime.CompilerServices;
using TorvuEngine;

// The test program records what the scripts report, with the point of the
// frame at which they report it.
public static class BehaviourLog
{
    [MethodImpl(MethodImplOptions.InternalCall)]
    public static extern void Record(string what);

    public static void CollectGarbage()
    {
        GC.Collect();
        GC.WaitForPendingFinalizers();
    }
}

// Payloads of managed-object messages.
public class ProbeTarget
{
    public string label = "probe";
}

public class OtherTarget
{
}
