using System.Globalization;
using TorvuEngine;

// Prints the clocks at a few frames: game time, its step, real time, a
// random draw, and where the watched body has fallen to; every number in
// full ("R"), so that two runs can be compared character for character.
public class ClockProbe : MonoBehaviour
{
    public Transform watched;
    public int[] frames = { 1, 2, 30, 60 };

    void Update()
    {
        int frame = Time.frameCount;
        if (System.Array.IndexOf(frames, frame) < 0)
            return;
        Vector3 at = watched != null ? watched.position : Vector3.allZero;
        Debug.Print("ClockProbe frame " + frame + " time " + Text(Time.time) + " delta " + Text(Time.deltaTime) +
                    " real " + Text(Time.realtimeSinceStartup) + " random " + Text(Random.value) + " body " +
                    Text(at.x) + " " + Text(at.y) + " " + Text(at.z));
    }

    static string Text(float value)
    {
        return value.ToString("R", CultureInfo.InvariantCulture);
    }
}
