using System;
using TorvuEngine;

// Methods called from native code with checked arguments.
public class CallProbe
{
    public string TakeNothing() { return "TakeNothing"; }
    public string TakeInt(int value) { return "TakeInt " + value; }
    public string TakeFloat(float value) { return "TakeFloat " + value; }
    public string TakeDouble(double value) { return "TakeDouble " + value; }
    public string TakeBool(bool value) { return "TakeBool " + value; }
    public string TakeString(string value) { return "TakeString " + value; }
    public string TakeObject(object value) { return "TakeObject " + value; }
    public string TakeVector(Vector3 value) { return "TakeVector " + value.x + "," + value.y + "," + value.z; }
    public string TakeBase(ProbeBase value) { return "TakeBase " + value.value; }
    public string TakeTwo(int a, int b) { return "TakeTwo"; }
    public static string StaticTakeInt(int value) { return "StaticTakeInt " + value; }

    public string Throw()
    {
        throw new InvalidOperationException("probe failure");
    }
}

// Calls the test program's raising internal calls and reports what arrived.
public class RaiseProbe
{
    [System.Runtime.CompilerServices.MethodImpl(System.Runtime.CompilerServices.MethodImplOptions.InternalCall)]
    static extern void Raise(int which);

    public static string Catch(int which)
    {
        try
        {
            Raise(which);
        }
        catch (Exception e)
        {
            return e.GetType().FullName + ":" + e.Message;
        }
        return "nothing raised";
    }
}
