using System;
using TorvuEngine;

// A gate that swings up about the world x axis through its own position at
// 90 degrees per second when the level starts, and stays once it is up.
public class FlipGate : MonoBehaviour
{
    public const float UpDegrees = 90.0F;
    public const float DegreesPerSecond = 90.0F;

    public Vector3 pivot = new Vector3(0.0F, 0.0F, 0.0F);

    void Awake()
    {
        StorePivot();
    }

    void Update()
    {
        Tick();
    }

    public void StorePivot()
    {
        pivot = transform.position;
    }

    public void Tick()
    {
        if (Tilt(transform.rotation) < UpDegrees)
            transform.OrbitAbout(pivot, new Vector3(1.0F, 0.0F, 0.0F), DegreesPerSecond * Time.deltaTime);
    }

    // The gate's tilt about x in degrees, in [0, 360). The Euler x angle
    // will not do: it is read back through an arc sine, which already gives
    // 90 at 88.5 degrees (the gate stopped a step short of upright), and it
    // folds angles past 90 back below it (a gate placed at 95 degrees read
    // 85 and swung on until it hung upside down at 180). Measured from the
    // forward and up axes, the angle runs on smoothly through 90 for any
    // gate that is not rolled over on its side.
    public static float Tilt(Quaternion rotation)
    {
        Vector3 forward = Quaternion.RotateVector(rotation, new Vector3(0.0F, 0.0F, 1.0F));
        Vector3 up = Quaternion.RotateVector(rotation, new Vector3(0.0F, 1.0F, 0.0F));
        float degrees = (float)(Math.Atan2(-forward.y, up.y) * (180.0 / Math.PI));
        return degrees < 0.0F ? degrees + 360.0F : degrees;
    }
}
