using TorvuEngine;

// Scripts that require components.

[ComponentRequirement(typeof(Rigidbody))]
public class RequiresRigidbody : MonoBehaviour
{
}

public class Plain : MonoBehaviour
{
}

[ComponentRequirement(typeof(Plain))]
public class RequiresPlain : MonoBehaviour
{
}

[ComponentRequirement(typeof(CycleB))]
public class CycleA : MonoBehaviour
{
    void Awake() { BehaviourLog.Record("CycleA Awake"); }
}

[ComponentRequirement(typeof(CycleA))]
public class CycleB : MonoBehaviour
{
    void Awake() { BehaviourLog.Record("CycleB Awake"); }
}

[ComponentRequirement(typeof(CycleSelf))]
public class CycleSelf : MonoBehaviour
{
}

public class ScriptObjectClass : ScriptableObject
{
}
