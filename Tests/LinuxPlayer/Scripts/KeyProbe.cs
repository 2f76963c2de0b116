using System.Globalization;
using TorvuEngine;

// Prints what a script reads of the default axes and buttons and of the tilt
// whenever it changes, so that a run's output shows the input it was given.
// The screen is turned as the phone is held, on its side.
public class KeyProbe : MonoBehaviour
{
    string m_Last = "";

    void Start()
    {
        iPhoneSettings.verticalOrientation = false;
        Debug.Print("KeyProbe: started");
    }

    void Update()
    {
        CultureInfo invariant = CultureInfo.InvariantCulture;
        Vector3 tilt = iPhoneInput.acceleration;
        string now = "H " + Input.GetAxis("Horizontal").ToString("0.00", invariant) +
                     " V " + Input.GetAxis("Vertical").ToString("0.00", invariant) +
                     " Jump " + (Input.GetButton("Jump") ? 1 : 0) +
                     " MX " + Input.GetAxis("Mouse X").ToString("0.0", invariant) +
                     " MY " + Input.GetAxis("Mouse Y").ToString("0.0", invariant) +
                     " TX " + tilt.x.ToString("0.00", invariant) +
                     " TY " + tilt.y.ToString("0.00", invariant);
        if (now != m_Last)
            Debug.Print("KeyProbe: " + now);
        m_Last = now;
    }
}
