using TorvuEngine;

// Switches the scenery objects (those tagged GameTexts.SceneryTag at start)
// on and off every few frames by their distance from the main camera along
// the world z axis, with the camera's far clipping distance as the limit.
public class FarClipCuller : MonoBehaviour
{
    public GameObject[] objects;
    public Transform cameraTransform;
    // Frames between two passes.
    public int interval = 5;
    public int frameCount = 0;
    public float distance = 5.0F;

    void Start()
    {
        CollectTagged();
    }

    void Update()
    {
        Cull();
    }

    // Every managed object stays off until the first pass.
    public void CollectTagged()
    {
        Camera main = Camera.taggedMain;
        if (main != null)
        {
            cameraTransform = main.transform;
            distance = main.farClipPlane;
        }
        objects = GameObject.FindGameObjectsWithTag(GameTexts.SceneryTag);
        foreach (GameObject managed in objects)
            managed.active = false;
    }

    public void Cull()
    {
        frameCount += 1;
        if (frameCount < interval)
            return;
        frameCount = 0;
        // Without a main camera there is nothing to measure from.
        if (cameraTransform == null || objects == null)
            return;
        float cameraZ = cameraTransform.position.z;
        foreach (GameObject managed in objects)
        {
            if (!Object.IsAlive(managed))
                continue;
            managed.active = System.Math.Abs(managed.transform.position.z - cameraZ) < distance;
        }
    }
}
