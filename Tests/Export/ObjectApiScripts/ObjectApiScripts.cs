using System;
using System.Collections;
using System.Reflection;
using TorvuEngine;

// Script classes the object API tests put on game objects.

public interface IObjectApiProbe
{
    int Probe();
}

public class ObjectApiBaseProbe : MonoBehaviour, IObjectApiProbe
{
    public int Probe()
    {
        return 1;
    }
}

public class ObjectApiDerivedProbe : ObjectApiBaseProbe
{
}

public class ObjectApiOtherScript : MonoBehaviour
{
}

// Counts its delayed invocations by method name.
public class ObjectApiInvoker : MonoBehaviour
{
    public int ticks;
    public int others;

    void Tick()
    {
        ticks++;
        BehaviourLog.Record(name + " Tick");
    }

    void Add(object amount)
    {
        ticks += (int)amount;
    }

    void Other()
    {
        others++;
        BehaviourLog.Record(name + " Other");
    }

    public void CancelByName(string method)
    {
        CancelInvoke(method);
    }

    public void CancelAll()
    {
        CancelInvoke();
    }

    public bool Pending(string method)
    {
        return IsInvoking(method);
    }

    public bool PendingAny()
    {
        return IsInvoking();
    }

    // The message of the exception InvokeRepeating raised, or "" when none.
    public string TryInvokeRepeating(string method, float time, float repeatRate)
    {
        try
        {
            InvokeRepeating(method, time, repeatRate);
            return "";
        }
        catch (TorvuException e)
        {
            return e.Message;
        }
    }
}

// Coroutines started from script code.
public class ObjectApiCoroutines : MonoBehaviour
{
    public int steps;

    public IEnumerator EndsAtOnce()
    {
        steps++;
        yield break;
    }

    public IEnumerator YieldsOnce()
    {
        steps++;
        yield return null;
        steps++;
    }

    public IEnumerator Counting(object limit)
    {
        int count = (int)limit;
        for (int i = 0; i < count; i++)
        {
            steps++;
            yield return null;
        }
    }

    public object StartEnumerator(string which)
    {
        if (which == "EndsAtOnce")
            return StartCoroutine(EndsAtOnce());
        return StartCoroutine(YieldsOnce());
    }

    // The form with a value has no public overload of its own; its internal
    // forwarder is the row's.
    public object StartByName(string method, object value)
    {
        MethodInfo start = typeof(MonoBehaviour).GetMethod("StartCoroutine", BindingFlags.Instance | BindingFlags.NonPublic, null,
                                                           new Type[] { typeof(string), typeof(object) }, null);
        return start.Invoke(this, new object[] { method, value });
    }
}

// Receives messages by name.
public class ObjectApiReceiver : MonoBehaviour
{
    void Ping()
    {
        BehaviourLog.Record(name + " Ping");
    }

    void PingWith(object value)
    {
        BehaviourLog.Record(name + " PingWith " + value);
    }
}

// A script object that lives without a game object.
public class ObjectApiData : ScriptableObject
{
    public int value = 7;
}

// Component requirements as the attribute walk reads them.
public class ObjectApiNoRequirement : MonoBehaviour
{
}

[ComponentRequirement(typeof(Transform))]
public class ObjectApiOneRequirement : MonoBehaviour
{
}

[ComponentRequirement(typeof(Transform))]
[ComponentRequirement(typeof(Behaviour), typeof(Component))]
public class ObjectApiTwoRequirements : MonoBehaviour
{
}

[ComponentRequirement(typeof(Behaviour))]
public class ObjectApiRequiringBase : MonoBehaviour
{
}

[ComponentRequirement(typeof(Transform))]
public class ObjectApiRequiringDerived : ObjectApiRequiringBase
{
}

[EditorScript]
public class ObjectApiEditorBase : MonoBehaviour
{
}

public class ObjectApiEditorDerived : ObjectApiEditorBase
{
}

namespace ObjectApiUnlisted
{
    // No script asset stands for this class: constructing it cannot give it an
    // engine object.
    public class UnlistedData : ScriptableObject
    {
    }
}
