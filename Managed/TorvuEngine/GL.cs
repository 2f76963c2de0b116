namespace TorvuEngine
{
    public partial class GL
    {
        // The primitives of GL.Begin.
        public const int LINES = 1;
        public const int TRIANGLES = 4;
        public const int TRIANGLE_STRIP = 5;
        public const int QUADS = 7;

        // A pixel projection over the rectangle from (left, bottom) to
        // (right, top), with an identity model-view.
        public static void LoadPixelMatrix(float left, float right, float bottom, float top)
        {
            LoadPixelMatrixArgs(left, right, bottom, top);
        }
    }
}
