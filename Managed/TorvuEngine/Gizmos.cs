namespace TorvuEngine
{
    // Editor drawing aids; the player draws none of them.
    public static partial class Gizmos
    {
        public static void DrawGUITexture(Rect screenRect, Texture texture)
        {
            DrawGUITexture(screenRect, texture, null);
        }

        public static void DrawGUITexture(Rect screenRect, Texture texture, Material mat)
        {
            DrawGUITexture(screenRect, texture, 0, 0, 0, 0, mat);
        }
    }
}
