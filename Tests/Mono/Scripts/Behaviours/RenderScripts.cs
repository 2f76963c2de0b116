using TorvuEngine;

// Scripts that join the render pipeline.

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
