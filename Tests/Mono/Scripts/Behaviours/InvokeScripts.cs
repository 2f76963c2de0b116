using System;
using TorvuEngine;

// Delayed invocation by method name.

public class InvokeScript : MonoBehaviour
{
    void Tick() { BehaviourLog.Record("Tick"); }
    void Tock() { BehaviourLog.Record("Tock"); }
    void TakesParameter(int value) { BehaviourLog.Record("TakesParameter"); }

    public string TryInvokeRepeating(string methodName, float time, float repeatRate)
    {
        try
        {
            InvokeRepeating(methodName, time, repeatRate);
            return "scheduled";
        }
        catch (Exception exception)
        {
            return exception.GetType().Name + ": " + exception.Message;
        }
    }

    public void CallInvoke(string methodName, float time) { Invoke(methodName, time); }
    public void Cancel(string methodName) { CancelInvoke(methodName); }
    public void CancelAll() { CancelInvoke(); }
    public bool Pending(string methodName) { return IsInvoking(methodName); }
    public bool PendingAny() { return IsInvoking(); }
}

public class InvokeBase : MonoBehaviour
{
    void InBase() { BehaviourLog.Record("InBase"); }
}

public class InvokeDerived : InvokeBase
{
}
