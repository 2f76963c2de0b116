namespace TorvuEngine
{
    // Where a CharacterController's last move collided, as bits.
    public enum CollisionFlags
    {
        None = 0,
        Sides = 1,
        Above = 2,
        Below = 4
    }
}
