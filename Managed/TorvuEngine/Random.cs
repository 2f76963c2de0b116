namespace TorvuEngine
{
    public partial class Random
    {
        // A point inside the circle of radius 1.
        public static Vector2 insideUnitCircle
        {
            get
            {
                Vector2 result = new Vector2();
                INTERNAL_CALL_GetRandomUnitCircle(ref result);
                return result;
            }
        }

        // From min up to but not including max.
        public static int Range(int min, int max)
        {
            return RandomRangeInt(min, max);
        }
    }
}
