using System;
using System.Globalization;

namespace TorvuEngine
{
    // One node of the automatic layout's tree: size limits, stretch weights
    // and a style whose margins, padding, fixed size and stretch flags shape
    // it. The layout pass builds the tree; measuring and placing at its end
    // fill m_Rect, which the later passes of the same event read back.
    internal class LayoutNode
    {
        internal static Rect s_UnitRect = new Rect(0.0F, 0.0F, 1.0F, 1.0F);
        // Indentation of the debug text; a group raises it while it prints its
        // children.
        internal static int s_Indent;

        internal GUIStyle m_Style = GUIStyle.blank;
        // A maximum of 0 counts as "not set" where measuring says so.
        internal float m_MinWidth;
        internal float m_MaxWidth;
        internal float m_MinHeight;
        internal float m_MaxHeight;
        internal Rect m_Rect = new Rect(0.0F, 0.0F, 0.0F, 0.0F);
        // Stretch weights; 0 does not stretch.
        internal int m_StretchWidth;
        internal int m_StretchHeight;

        public LayoutNode(float minWidth, float maxWidth, float minHeight, float maxHeight, GUIStyle style)
        {
            m_Rect = new Rect(0.0F, 0.0F, 0.0F, 0.0F);
            m_Style = GUIStyle.blank;
            m_MinWidth = minWidth;
            m_MaxWidth = maxWidth;
            m_MinHeight = minHeight;
            m_MaxHeight = maxHeight;
            this.style = style;
        }

        // Setting adopts the style's stretch flags; null means the blank style.
        internal GUIStyle style
        {
            get { return m_Style; }
            set { AdoptStyle(value != null ? value : GUIStyle.blank); }
        }

        internal bool isGap
        {
            get { return ReferenceEquals(m_Style, GUILayoutUtility.s_GapStyle); }
        }

        public virtual RectOffset margin
        {
            get { return m_Style.margin; }
        }

        public virtual void MeasureWidth()
        {
        }

        public virtual void MeasureHeight()
        {
        }

        public virtual void PlaceX(float x, float width)
        {
            m_Rect.left = x;
            m_Rect.width = width;
        }

        public virtual void PlaceY(float y, float height)
        {
            m_Rect.top = y;
            m_Rect.height = height;
        }

        public virtual void AdoptStyle(GUIStyle style)
        {
            m_StretchWidth = style.fixedWidth == 0.0F && style.expandWidth ? 1 : 0;
            m_StretchHeight = style.fixedHeight == 0.0F && style.expandHeight ? 1 : 0;
            m_Style = style;
        }

        // Options apply in order; a maximum that is set never stays below its
        // minimum.
        public virtual void AdoptOptions(GUILayoutOption[] options)
        {
            if (options == null)
                return;
            foreach (GUILayoutOption option in options)
            {
                if (option == null)
                    continue;
                switch (option.m_Type)
                {
                    case GUILayoutOption.Type.ExactWidth:
                        m_MinWidth = m_MaxWidth = SizeOf(option);
                        m_StretchWidth = 0;
                        break;
                    case GUILayoutOption.Type.ExactHeight:
                        m_MinHeight = m_MaxHeight = SizeOf(option);
                        m_StretchHeight = 0;
                        break;
                    case GUILayoutOption.Type.LeastWidth:
                        m_MinWidth = SizeOf(option);
                        if (m_MaxWidth < m_MinWidth)
                            m_MaxWidth = m_MinWidth;
                        break;
                    case GUILayoutOption.Type.MostWidth:
                        m_MaxWidth = SizeOf(option);
                        if (m_MinWidth > m_MaxWidth)
                            m_MinWidth = m_MaxWidth;
                        m_StretchWidth = 0;
                        break;
                    case GUILayoutOption.Type.LeastHeight:
                        m_MinHeight = SizeOf(option);
                        if (m_MaxHeight < m_MinHeight)
                            m_MaxHeight = m_MinHeight;
                        break;
                    case GUILayoutOption.Type.MostHeight:
                        m_MaxHeight = SizeOf(option);
                        if (m_MinHeight > m_MaxHeight)
                            m_MinHeight = m_MaxHeight;
                        m_StretchHeight = 0;
                        break;
                    case GUILayoutOption.Type.GrowWidth:
                        m_StretchWidth = CountOf(option);
                        break;
                    case GUILayoutOption.Type.GrowHeight:
                        m_StretchHeight = CountOf(option);
                        break;
                }
            }
            if (m_MaxWidth != 0.0F && m_MaxWidth < m_MinWidth)
                m_MaxWidth = m_MinWidth;
            if (m_MaxHeight != 0.0F && m_MaxHeight < m_MinHeight)
                m_MaxHeight = m_MinHeight;
        }

        public override string ToString()
        {
            string name = m_Style == null ? "(no style)" : "'" + m_Style.name + "'";
            return string.Format(CultureInfo.InvariantCulture, "{0}{1} {2} w {3}-{4}{5} h {6}-{7}{8}",
                                 new string(' ', Math.Max(0, s_Indent)), name, m_Rect, m_MinWidth, m_MaxWidth,
                                 m_StretchWidth != 0 ? " (stretch)" : "", m_MinHeight, m_MaxHeight,
                                 m_StretchHeight != 0 ? " (stretch)" : "");
        }

        internal static float SizeOf(GUILayoutOption option)
        {
            return Convert.ToSingle(option.m_Value, CultureInfo.InvariantCulture);
        }

        internal static int CountOf(GUILayoutOption option)
        {
            return Convert.ToInt32(option.m_Value, CultureInfo.InvariantCulture);
        }

        // Lower bound first: a range whose bounds cross gives its lower bound.
        internal static float Clamp(float value, float low, float high)
        {
            if (value < low)
                return low;
            if (value > high)
                return high;
            return value;
        }
    }
}
