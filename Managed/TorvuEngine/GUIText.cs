namespace TorvuEngine
{
    // A string drawn in screen space.
    public partial class GUIText : GUIElement
    {
        // Pixels added to the position the transform gives.
        public Vector2 pixelOffset
        {
            get
            {
                Vector2 offset;
                Internal_GetPixelOffset(out offset);
                return offset;
            }
            set { Internal_SetPixelOffset(value); }
        }
    }
}
