using TorvuEngine;

// Scripts that join the render pipeline and the GUI layer.

public class RenderObjectDefault : MonoBehaviour
{
    void OnRenderObject(int queue) { BehaviourLog.Record("OnRenderObject " + queue); }
}

public class RenderObjectQueues : MonoBehaviour
{
    [RenderBeforeQueues(3000, 1000)]
    void OnRenderObject() { BehaviourLog.Record("OnRenderObject"); }
}

public class PreCullOnly : MonoBehaviour
{
    void OnPreCullObject() { BehaviourLog.Record("OnPreCullObject"); }
}

public class ImageFilterScript : MonoBehaviour
{
    void OnRenderImage(object source, object destination)
    {
        BehaviourLog.Record("OnRenderImage " + (source == null ? "null" : "source") + " " +
                            (destination == null ? "null" : "destination"));
    }
}

public class RenderCallbacks : MonoBehaviour
{
    void Start() { BehaviourLog.Record("Start"); }
    void OnPreCullObject() { BehaviourLog.Record("OnPreCullObject"); }
    void PreRender() { BehaviourLog.Record("PreRender"); }
    void PostRender() { BehaviourLog.Record("PostRender"); }
}

public class GUIScript : MonoBehaviour
{
    public bool useEvent;

    void OnGUI()
    {
        BehaviourLog.Record("OnGUI type " + Event.current.type);
        if (useEvent)
            Event.current.Use();
    }
}

public class GUIStartScript : MonoBehaviour
{
    void Start() { BehaviourLog.Record("Start"); }
    void OnGUI() { BehaviourLog.Record("OnGUI"); }
}

public class GUIThrows : MonoBehaviour
{
    public bool useEvent;

    void OnGUI()
    {
        if (useEvent)
            Event.current.Use();
        throw new GUIExitException();
    }
}

public class GUIThrowsOther : MonoBehaviour
{
    void OnGUI()
    {
        throw new System.InvalidOperationException("gui failure");
    }
}

public class GUIExitException : System.Exception
{
}
