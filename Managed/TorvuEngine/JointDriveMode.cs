namespace TorvuEngine
{
    // What a joint drive works towards, as the physics kit's drive-type bits.
    public enum JointDriveMode
    {
        None = 0,
        Position = 1,
        Velocity = 2,
        PositionAndVelocity = 3
    }
}
