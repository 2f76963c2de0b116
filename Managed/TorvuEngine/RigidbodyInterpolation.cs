namespace TorvuEngine
{
    // How a Rigidbody's transform is moved between fixed steps.
    public enum RigidbodyInterpolation
    {
        None = 0,
        // Blends the two last fixed-step poses: smooth, one step behind.
        Interpolate = 1,
        // Moves the last pose on by the body's velocities.
        Extrapolate = 2
    }
}
