namespace TorvuEngine
{
    // One clip playing in an Animation component: time, speed, weight, layer,
    // wrap and blend modes. Each wrapper holds one reference on the engine's
    // state, so two wrappers of one state see the same values.
    public sealed partial class AnimationState : RefCounted
    {
        // Only the engine makes states.
        internal AnimationState()
        {
        }
    }
}
