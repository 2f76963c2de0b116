using System.Collections;
using TorvuEngine;

// Scripts whose callbacks land in the fixed method slots, or are refused.

public class AllCallbacks : MonoBehaviour
{
    void Update() {}
    void LateUpdate() {}
    void FixedUpdate() {}
    void Awake() {}
    void Start() {}
    void Main() {}
    void OnRenderObject() {}
    void OnPreCullObject() {}
    void PreRender() {}
    void PostRender() {}
    void OnEnable() {}
    void OnDisable() {}
    void OnDrawGizmos() {}
    void OnSceneGUI() {}
    void OnGUI() {}
    void OnValidate() {}
    void OnSerializeNetworkView(object stream, object info) {}
    void OnNetworkInstantiate(object info) {}
    void OnRenderImage(object source, object destination) {}
}

public class CoroutineStart : MonoBehaviour
{
    IEnumerator Start() { yield return null; }
    IEnumerator Main() { yield return null; }
}

public class CoroutineUpdate : MonoBehaviour
{
    IEnumerator Update() { yield return null; }
}

public class UpdateWithParameter : MonoBehaviour
{
    void Update(int x) {}
}

public class AwakeWithParameter : MonoBehaviour
{
    void Awake(string s) {}
}

public class RenderObjectQueue : MonoBehaviour
{
    void OnRenderObject(int queue) {}
}

public class RenderObjectTwoParameters : MonoBehaviour
{
    void OnRenderObject(int a, int b) {}
}

public class RenderObjectFloat : MonoBehaviour
{
    void OnRenderObject(float queue) {}
}

public class RenderImageOneParameter : MonoBehaviour
{
    void OnRenderImage(object source) {}
}

public class SerializeNetworkViewNoParameters : MonoBehaviour
{
    void OnSerializeNetworkView() {}
}

public class SerializeNetworkViewOneObject : MonoBehaviour
{
    void OnSerializeNetworkView(object stream) {}
}

public class NetworkInstantiateTwoParameters : MonoBehaviour
{
    void OnNetworkInstantiate(object a, object b) {}
}

public class GUICoroutine : MonoBehaviour
{
    IEnumerator OnGUI() { yield return null; }
}

public class DerivedHidesUpdate : BaseWithUpdate
{
    void Update() {}
}

// Not derived from MonoBehaviour or ScriptableObject.
public class PlainClass
{
    void Update() {}
}

public class ScriptObject : ScriptableObject
{
    void Awake() {}
}

public abstract class AbstractScript : MonoBehaviour
{
}

namespace Scripts.Nested
{
    public class NamespacedScript : MonoBehaviour
    {
        void Update() {}
    }
}
