using System.Collections;
using TorvuEngine;

// Receivers of the messages the test program registers.

public class PayloadReceiver : MonoBehaviour
{
    void OnTestBool(bool value) { BehaviourLog.Record("bool " + value); }
    void OnTestFloat(float value) { BehaviourLog.Record("float " + value.ToString("R")); }
    void OnTestInt(int value) { BehaviourLog.Record("int " + value); }
    void OnTestObject(ProbeTarget target) { BehaviourLog.Record("object " + (target == null ? "null" : target.label)); }
    void OnTestComponent(Component component)
    {
        BehaviourLog.Record("component " + (component == null ? "null" : component.GetType().Name));
    }
    void OnTestIntIgnored() { BehaviourLog.Record("no parameter"); }
    void OnTestNoArgument() { BehaviourLog.Record("no argument"); }
    IEnumerator OnTestCoroutine()
    {
        BehaviourLog.Record("message coroutine 1");
        yield return null;
        BehaviourLog.Record("message coroutine 2");
    }
    void OnTestThrows() { throw new System.InvalidOperationException("message failure"); }
    void OnCollisionEnter(object collision) { BehaviourLog.Record("collision " + collision); }
}

public class StayReceiver : MonoBehaviour
{
    void OnCollisionStay() {}
}

public class StayExitReceiver : MonoBehaviour
{
    void OnCollisionStay() {}
    void OnCollisionExit() {}
}

public class EnterReceiver : MonoBehaviour
{
    void OnCollisionEnter() {}
}

public class WillRenderReceiver : MonoBehaviour
{
    void OnWillRenderObject() {}
}

// SendMessage-style calls with one argument.
public class ArgumentReceiver : MonoBehaviour
{
    void TakeInt(int value) { BehaviourLog.Record("int " + value); }
    void TakeFloat(float value) { BehaviourLog.Record("float " + value.ToString("R")); }
    void TakeDouble(double value) { BehaviourLog.Record("double " + value.ToString("R")); }
    void TakeString(string value) { BehaviourLog.Record("string " + value); }
    void TakeTarget(ProbeTarget value) { BehaviourLog.Record("target " + value.label); }
    void TakeObject(object value) { BehaviourLog.Record("object " + value); }
    void TakeVector(Vector3 value) { BehaviourLog.Record("vector " + value.x); }
    void TakeNothing() { BehaviourLog.Record("nothing"); }
    void TakeTwo(int a, int b) { BehaviourLog.Record("two"); }
}
