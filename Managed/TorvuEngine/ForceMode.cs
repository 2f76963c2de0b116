namespace TorvuEngine
{
    // How a force given to a Rigidbody acts, in the physics kit's numbering.
    public enum ForceMode
    {
        // Mass times distance over time squared, applied over the fixed step.
        Force = 0,
        // An instant change of momentum.
        Impulse = 1,
        // An instant change of velocity, whatever the mass.
        VelocityChange = 2,
        // An impulse spread over the fixed step.
        SmoothImpulse = 3,
        // A velocity change spread over the fixed step.
        SmoothVelocityChange = 4,
        // An acceleration over the fixed step, whatever the mass.
        Acceleration = 5
    }
}
