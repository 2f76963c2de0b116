namespace TorvuEngine
{
    // How a configurable joint pulls its bodies back when the solver lets
    // them drift too far, in the physics kit's numbering.
    public enum JointProjectionMode
    {
        None = 0,
        PositionAndRotation = 1,
        PositionOnly = 2
    }
}
