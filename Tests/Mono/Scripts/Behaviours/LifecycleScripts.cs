using TorvuEngine;

// Scripts that report their life-cycle callbacks, named after the game object.

public class LifecycleFull : MonoBehaviour
{
    void Awake() { BehaviourLog.Record(name + " Awake"); }
    void OnEnable() { BehaviourLog.Record(name + " OnEnable"); }
    void Start() { BehaviourLog.Record(name + " Start"); }
    void Update() { BehaviourLog.Record(name + " Update"); }
    void FixedUpdate() { BehaviourLog.Record(name + " FixedUpdate"); }
    void LateUpdate() { BehaviourLog.Record(name + " LateUpdate"); }
    void OnDisable() { BehaviourLog.Record(name + " OnDisable"); }
    void OnValidate() { BehaviourLog.Record(name + " OnValidate"); }
}

public class AwakeWithoutEnable : MonoBehaviour
{
    void Awake() { BehaviourLog.Record(name + " Awake"); }
    void Start() { BehaviourLog.Record(name + " Start"); }
    void Update() { BehaviourLog.Record(name + " Update"); }
}

public class MainAndStart : MonoBehaviour
{
    void Main() { BehaviourLog.Record("Main"); }
    void Start() { BehaviourLog.Record("Start"); }
}

public class DisablesItselfInAwake : MonoBehaviour
{
    void Awake()
    {
        BehaviourLog.Record("Awake");
        enabled = false;
        BehaviourLog.Record("Awake done");
    }
    void OnEnable() { BehaviourLog.Record("OnEnable"); }
    void OnDisable() { BehaviourLog.Record("OnDisable"); }
    void Start() { BehaviourLog.Record("Start"); }
    void OnGUI() {}
    void OnRenderImage(object source, object destination) {}
}

public class ConstructorThrows : MonoBehaviour
{
    public ConstructorThrows()
    {
        throw new System.InvalidOperationException("constructor failure");
    }

    void Awake() { BehaviourLog.Record("Awake"); }
}

public class UpdateThrows : MonoBehaviour
{
    void Update()
    {
        BehaviourLog.Record("Update");
        throw new System.InvalidOperationException("update failure");
    }
}

public abstract class AbstractBehaviour : MonoBehaviour
{
    void Awake() { BehaviourLog.Record("Awake"); }
}

public class OnlyAwake : MonoBehaviour
{
    void Awake() {}
}

public class OnlyGUI : MonoBehaviour
{
    void OnGUI() {}
}

public class StartCoroutineEntry : MonoBehaviour
{
    System.Collections.IEnumerator Start()
    {
        BehaviourLog.Record("Start step 1");
        yield return null;
        BehaviourLog.Record("Start step 2");
    }
}

public class ScriptObjectLifecycle : ScriptableObject
{
    void Awake() { BehaviourLog.Record("Awake"); }
    void OnEnable() { BehaviourLog.Record("OnEnable"); }
    void Start() { BehaviourLog.Record("Start"); }
    void OnValidate() { BehaviourLog.Record("OnValidate"); }
}

public class NotABehaviour
{
}
