namespace TorvuEngine
{
    // One degree of freedom of a configurable joint.
    public enum ConfigurableJointMotion
    {
        Locked = 0,
        Limited = 1,
        Free = 2
    }
}
