using System;
using System.Runtime.InteropServices;

namespace TorvuEngine
{
    // A screen rectangle from its top-left corner, laid out as the engine's Rectf.
    [StructLayout(LayoutKind.Sequential)]
    public partial struct Rect
    {
        public float left;
        public float top;
        public float width;
        public float height;

        public Rect(float left, float top, float width, float height)
        {
            this.left = left;
            this.top = top;
            this.width = width;
            this.height = height;
        }

        public void Assign(float left, float top, float width, float height)
        {
            this.left = left;
            this.top = top;
            this.width = width;
            this.height = height;
        }

        // Moving the position keeps the size.
        public float posX
        {
            get { return left; }
            set { left = value; }
        }

        public float posY
        {
            get { return top; }
            set { top = value; }
        }

        public float sizeX
        {
            get { return width; }
            set { width = value; }
        }

        public float sizeY
        {
            get { return height; }
            set { height = value; }
        }

        // Moving an edge keeps the opposite edge where it is.
        public float lowX
        {
            get { return left; }
            set
            {
                width = (width + left) - value;
                left = value;
            }
        }

        public float lowY
        {
            get { return top; }
            set
            {
                height = (height + top) - value;
                top = value;
            }
        }

        public float highX
        {
            get { return width + left; }
            set { width = value - left; }
        }

        public float highY
        {
            get { return height + top; }
            set { height = value - top; }
        }

        // Low edges inside, high edges outside, so that tiled rectangles never share a point.
        public bool Encloses(Vector2 point)
        {
            return point.x >= lowX && point.x < highX && point.y >= lowY && point.y < highY;
        }

        public static bool Differs(Rect lhs, Rect rhs)
        {
            return lhs.left != rhs.left || lhs.top != rhs.top || lhs.width != rhs.width || lhs.height != rhs.height;
        }

        public override int GetHashCode()
        {
            return FloatBits.Of(left) ^ (FloatBits.Of(width) << 2) ^ (FloatBits.Of(top) >> 2) ^
                   (FloatBits.Of(height) >> 1);
        }

        public override bool Equals(object other)
        {
            if (!(other is Rect))
                return false;
            Rect rhs = (Rect)other;
            return left.Equals((object)rhs.left) && top.Equals((object)rhs.top) && width.Equals((object)rhs.width) &&
                   height.Equals((object)rhs.height);
        }

        public override string ToString()
        {
            return String.Format("(left:{0:F2}, top:{1:F2}, width:{2:F2}, height:{3:F2})",
                                 new object[] { left, top, width, height });
        }
    }
}
