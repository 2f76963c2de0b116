namespace TorvuEngine
{
    // Whether a message by method name expects a receiver. The engine passes
    // the value on and does not act on it.
    public enum SendMessageOptions
    {
        RequireReceiver = 0,
        DontRequireReceiver = 1
    }
}
