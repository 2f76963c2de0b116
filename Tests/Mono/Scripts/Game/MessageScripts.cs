using TorvuEngine;

// Scripts that receive the test messages registered by the test program.

public class ComponentMessageReceiver : MonoBehaviour
{
    void OnTestComponentMessage(Component component) {}
}

public class BehaviourMessageReceiver : MonoBehaviour
{
    void OnTestComponentMessage(Behaviour behaviour) {}
}

public class ObjectMessageReceiver : MonoBehaviour
{
    void OnTestComponentMessage(object anything) {}
    void OnTestIntMessage(object anything) {}
}

public class IntMessageReceiver : MonoBehaviour
{
    void OnTestIntMessage(int value) {}
    void OnTestFloatMessage(float value) {}
    void OnTestBoolMessage(bool value) {}
}

public class WrongIntMessageReceiver : MonoBehaviour
{
    void OnTestIntMessage(float value) {}
    void OnTestFloatMessage(int value) {}
}

public class NoParameterMessageReceiver : MonoBehaviour
{
    void OnTestNoParameterMessage() {}
    void OnTestIntMessage() {}
}

public class ParameterForNoParameterMessage : MonoBehaviour
{
    void OnTestNoParameterMessage(int value) {}
}

public class TwoParameterMessageReceiver : MonoBehaviour
{
    void OnTestIntMessage(int a, int b) {}
}

public class CollisionMessageReceiver : MonoBehaviour
{
    void OnTestCollisionMessage(object collision) {}
}

public class WrongCollisionMessageReceiver : MonoBehaviour
{
    void OnTestCollisionMessage(int collision) {}
}

public class ManagedObjectMessageReceiver : MonoBehaviour
{
    void OnTestManagedObjectMessage(ProbeBase anything) {}
}

public class ScriptClassMessageReceiver : MonoBehaviour
{
    void OnTestScriptClassMessage(Vector3 position) {}
}

public class WrongScriptClassMessageReceiver : MonoBehaviour
{
    void OnTestScriptClassMessage(int position) {}
}

public class EngineOnlyMessageReceiver : MonoBehaviour
{
    void OnTestEngineOnlyMessage() {}
}
