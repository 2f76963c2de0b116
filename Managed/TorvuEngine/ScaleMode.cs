namespace TorvuEngine
{
    // How GUI.PaintTexture fits a texture into its rect.
    public enum ScaleMode
    {
        // The whole texture over the whole rect, whatever their aspects.
        StretchToFill = 0,
        // The rect filled at the texture's aspect; what sticks out is cut off.
        ScaleAndCrop = 1,
        // The whole texture at its aspect, centred in the rect.
        ScaleToFit = 2
    }
}
