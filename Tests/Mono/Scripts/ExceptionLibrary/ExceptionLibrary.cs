using System;
using System.Runtime.CompilerServices;

// Compiled into the behaviour scripts from outside their source root, so its
// frames carry an absolute path: code that is not a project script.
public static class ExceptionLibrary
{
    // Kept out of line so that its frame shows in the trace.
    [MethodImpl(MethodImplOptions.NoInlining)]
    public static void Fail(string message)
    {
        throw new InvalidOperationException(message); // line:library-throw
    }

    [MethodImpl(MethodImplOptions.NoInlining)]
    public static void CallBack(Action action)
    {
        action();
    }
}
