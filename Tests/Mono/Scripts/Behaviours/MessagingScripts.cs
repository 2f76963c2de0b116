using System;
using System.Collections;
using System.Runtime.CompilerServices;
using TorvuEngine;

// Scripts of the messaging, lookup, creation and exception-location tests.

public static class MessagingHooks
{
    // Adds a script of the class to the behaviour's game object (native side).
    [MethodImpl(MethodImplOptions.InternalCall)]
    public static extern void AddScript(MonoBehaviour owner, string className);

    // Destroys the behaviour's game object at once (native side).
    [MethodImpl(MethodImplOptions.InternalCall)]
    public static extern void DestroyGameObject(MonoBehaviour owner);
}

public class WalkReceiver : MonoBehaviour
{
    void Walk(string text) { BehaviourLog.Record("WalkReceiver " + name + " " + text); }
}

public class SecondWalkReceiver : MonoBehaviour
{
    void Walk(string text) { BehaviourLog.Record("SecondWalkReceiver " + name + " " + text); }
}

// Adds a WalkReceiver the first time it receives Walk.
public class WalkAdder : MonoBehaviour
{
    bool added;
    void Walk(string text)
    {
        BehaviourLog.Record("WalkAdder " + name + " " + text);
        if (added)
            return;
        added = true;
        MessagingHooks.AddScript(this, "WalkReceiver");
    }
}

public class WalkCoroutine : MonoBehaviour
{
    IEnumerator Walk(string text)
    {
        BehaviourLog.Record("WalkCoroutine step 1 " + text);
        yield return null;
        BehaviourLog.Record("WalkCoroutine step 2 " + text);
    }
}

public class WalkWithoutArgument : MonoBehaviour
{
    void Walk() { BehaviourLog.Record("WalkWithoutArgument " + name); }
}

public interface IWalkable
{
}

public class LookupBase : MonoBehaviour, IWalkable
{
}

public class LookupDerived : LookupBase
{
}

public class LookupOther : MonoBehaviour
{
}

public class LookupAsset : ScriptableObject
{
    public int awakeCount;
    void Awake() { awakeCount++; BehaviourLog.Record("LookupAsset Awake"); }
}

public class LookupDerivedAsset : LookupAsset
{
}

public class ExceptionThrower : MonoBehaviour
{
    void ThrowDirect()
    {
        throw new InvalidOperationException("direct failure"); // line:direct
    }

    void ThrowInLibrary()
    {
        ExceptionLibrary.Fail("library failure"); // line:library-call
    }

    void ThrowThroughCallback()
    {
        ExceptionLibrary.CallBack(Explode);
    }

    void Explode()
    {
        throw new ArgumentException("callback failure"); // line:callback
    }

    void ThrowInClassLibrary()
    {
        int.Parse("not a number"); // line:class-library
    }

    IEnumerator ThrowInCoroutine()
    {
        yield return null;
        throw new InvalidOperationException("coroutine failure"); // line:coroutine
    }
}

// Throws from the callbacks the engine calls every frame.
public class FrameThrower : MonoBehaviour
{
    void Update()
    {
        throw new InvalidOperationException("update failure"); // line:update
    }

    void LateUpdate()
    {
        ExceptionLibrary.Fail("late update failure"); // line:late-update
    }
}

// Destroys its own game object while receiving Walk.
public class WalkDestroyer : MonoBehaviour
{
    void Walk(string text)
    {
        BehaviourLog.Record("WalkDestroyer " + name + " " + text);
        MessagingHooks.DestroyGameObject(this);
    }
}

namespace MessagingTests
{
    // No script asset names this class.
    public class UnlistedAsset : ScriptableObject
    {
    }
}

// The shape of managed owners of reference-counted native data.
public class NativeHandleHolder
{
    public IntPtr m_Ptr;
    public int m_Other;
}

// A subclass with a pointer-sized field of its own: the handle stays in the
// inherited field.
public class DerivedHandleHolder : NativeHandleHolder
{
    public IntPtr m_Own;
}

public class FloatFirstHolder
{
    public float m_Seconds;
    public IntPtr m_Ptr;
}

public class ConstructorProbe
{
    public static int runs;
    public int value;
    public ConstructorProbe() { value = 7; runs++; }
    public ConstructorProbe(int value) { this.value = value; }
}

public class ThrowingConstructor
{
    public ThrowingConstructor() { throw new InvalidOperationException("constructor failure"); }
}

// Declares only a constructor with a parameter; its base's is not run.
public class OnlyParameterConstructor : ConstructorProbe
{
    public OnlyParameterConstructor(int value) : base(value) {}
}
