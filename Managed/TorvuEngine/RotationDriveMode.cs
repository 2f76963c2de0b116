namespace TorvuEngine
{
    // Whether a configurable joint turns through its X and YZ drives or
    // through its one spherical (slerp) drive.
    public enum RotationDriveMode
    {
        XAndYZ = 0,
        Slerp = 1
    }
}
