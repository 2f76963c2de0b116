using System;

namespace TorvuEngine
{
    // The base of every texture: the size of its data and how it is sampled.
    public partial class Texture : Object
    {
        // A texture's size changes only when it is created or resized; render
        // textures, whose size is a setting, override these.
        public virtual int width
        {
            get { return Internal_GetWidth(this); }
            set { throw new NotSupportedException("The size of a texture cannot be set through width; create or resize it instead."); }
        }

        public virtual int height
        {
            get { return Internal_GetHeight(this); }
            set { throw new NotSupportedException("The size of a texture cannot be set through height; create or resize it instead."); }
        }
    }
}
