namespace TorvuEngine
{
    // The quality levels a player can choose, lowest first.
    public enum QualityLevel
    {
        Fastest = 0,
        Fast = 1,
        Simple = 2,
        Good = 3,
        Beautiful = 4,
        Fantastic = 5
    }
}
