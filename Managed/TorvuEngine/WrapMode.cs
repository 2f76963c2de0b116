namespace TorvuEngine
{
    // What curves, clips and animation states do outside their time range.
    public enum WrapMode
    {
        Default = 0,
        Once = 1,
        Loop = 2,
        PingPong = 4,
        ClampForever = 8
    }
}
