using System;
using System.Collections.Generic;
using System.Text;

namespace TorvuEngine
{
    // A node that arranges its children in a column (m_IsVertical) or a row.
    // Measuring fills the group's limits from its children's; placing shares
    // the group's rect among them. A group with the blank style hands its
    // children's outer margins on as its own; a styled group keeps the larger
    // of its padding and those margins inside.
    internal class GUILayoutGroup : LayoutNode
    {
        internal List<LayoutNode> m_Entries = new List<LayoutNode>();
        internal RectOffset m_Margin = new RectOffset();
        internal bool m_IsVertical = true;
        internal bool m_ZeroOrigin = false;
        internal float m_Spacing;
        internal bool m_IsWindow;
        internal int m_WindowID = -1;
        internal int m_EntryCursor;
        internal int m_StretchCountX = 100;
        internal int m_StretchCountY = 100;
        // Set by the height options, read when measuring widths; the width
        // options set the other.
        internal bool m_WidthOptionFlag;
        internal bool m_HeightOptionFlag;
        internal float m_ContentMinWidth = 100.0F;
        internal float m_ContentMaxWidth = 100.0F;
        internal float m_ContentMinHeight = 100.0F;
        internal float m_ContentMaxHeight = 100.0F;

        public GUILayoutGroup() : base(0.0F, 0.0F, 0.0F, 0.0F, GUIStyle.blank)
        {
        }

        public override RectOffset margin
        {
            get { return m_Margin; }
        }

        public override void AdoptStyle(GUIStyle style)
        {
            base.AdoptStyle(style);
            RectOffset source = style.margin;
            m_Margin.left = source.left;
            m_Margin.right = source.right;
            m_Margin.top = source.top;
            m_Margin.bottom = source.bottom;
        }

        public override void AdoptOptions(GUILayoutOption[] options)
        {
            base.AdoptOptions(options);
            if (options == null)
                return;
            foreach (GUILayoutOption option in options)
            {
                if (option == null)
                    continue;
                switch (option.m_Type)
                {
                    case GUILayoutOption.Type.ExactWidth:
                    case GUILayoutOption.Type.LeastWidth:
                    case GUILayoutOption.Type.MostWidth:
                        m_HeightOptionFlag = true;
                        break;
                    case GUILayoutOption.Type.ExactHeight:
                    case GUILayoutOption.Type.LeastHeight:
                    case GUILayoutOption.Type.MostHeight:
                        m_WidthOptionFlag = true;
                        break;
                    case GUILayoutOption.Type.Spacing:
                        m_Spacing = CountOf(option);
                        break;
                }
            }
        }

        // ---- Entries: added in the layout pass, handed out again in order in
        // the passes after it.

        internal void Add(LayoutNode entry)
        {
            if (entry == null)
                throw new ArgumentNullException("entry");
            m_Entries.Add(entry);
        }

        internal void ResetCursor()
        {
            m_EntryCursor = 0;
        }

        // The next control or gap the layout pass placed. The GUI code of a
        // later pass must ask for exactly what the layout pass added.
        internal LayoutNode GetNext()
        {
            LayoutNode entry = TakeNext("a control");
            if (entry is GUILayoutGroup)
            {
                m_EntryCursor--;
                throw Mismatch("a control", "a group");
            }
            return entry;
        }

        // The next nested group the layout pass placed.
        internal GUILayoutGroup GetNextGroup()
        {
            LayoutNode entry = TakeNext("a group");
            GUILayoutGroup group = entry as GUILayoutGroup;
            if (group == null)
            {
                m_EntryCursor--;
                throw Mismatch("a group", "a control");
            }
            return group;
        }

        LayoutNode TakeNext(string wanted)
        {
            if (m_EntryCursor >= m_Entries.Count)
                throw new ArgumentException(string.Format(
                    "GUI layout mismatch: this pass asks for {0} as entry {1} of a group, but the layout pass " +
                        "added only {2} entries to it. The GUI code must make the same controls in the layout " +
                        "pass and in the passes after it.",
                    wanted, m_EntryCursor + 1, m_Entries.Count));
            return m_Entries[m_EntryCursor++];
        }

        ArgumentException Mismatch(string wanted, string found)
        {
            return new ArgumentException(string.Format(
                "GUI layout mismatch: this pass asks for {0} as entry {1} of a group, but the layout pass made {2} " +
                    "there. The GUI code must make the same controls in the layout pass and in the passes after it.",
                wanted, m_EntryCursor + 1, found));
        }

        // ---- Measuring

        public override void MeasureWidth()
        {
            RectOffset padding = m_Style.padding;
            if (m_Entries.Count == 0)
            {
                MeasureEmpty(ref m_MinWidth, ref m_MaxWidth, padding.left + padding.right);
                return;
            }
            m_ContentMinWidth = 0.0F;
            m_ContentMaxWidth = 0.0F;
            m_StretchCountX = 0;
            int low = 0;
            int high = 0;
            if (m_IsVertical)
            {
                bool first = true;
                foreach (LayoutNode entry in m_Entries)
                {
                    entry.MeasureWidth();
                    if (!entry.isGap)
                    {
                        RectOffset m = entry.margin;
                        if (first)
                        {
                            low = m.left;
                            high = m.right;
                            first = false;
                        }
                        else
                        {
                            low = Math.Min(low, m.left);
                            high = Math.Min(high, m.right);
                        }
                        m_ContentMinWidth = Math.Max(m_ContentMinWidth, entry.m_MinWidth + m.left + m.right);
                        m_ContentMaxWidth = Math.Max(m_ContentMaxWidth, entry.m_MaxWidth + m.left + m.right);
                    }
                    m_StretchCountX += entry.m_StretchWidth;
                }
                m_ContentMinWidth -= low + high;
                m_ContentMaxWidth -= low + high;
            }
            else
            {
                SumAlongMainAxis(false, out low, out high);
            }

            float left;
            float right;
            if (m_Style != GUIStyle.blank || m_WidthOptionFlag)
            {
                left = Math.Max(padding.left, low);
                right = Math.Max(padding.right, high);
            }
            else
            {
                m_Margin.left = low;
                m_Margin.right = high;
                left = right = 0.0F;
            }

            m_MinWidth = Math.Max(m_MinWidth, m_ContentMinWidth + left + right);
            if (m_MaxWidth == 0.0F)
            {
                m_StretchWidth += m_StretchCountX + (m_Style.expandWidth ? 1 : 0);
                m_MaxWidth = m_ContentMaxWidth + left + right;
            }
            else
            {
                m_StretchWidth = 0;
            }
            m_MaxWidth = Math.Max(m_MaxWidth, m_MinWidth);
            if (m_Style.fixedWidth != 0.0F)
            {
                m_MinWidth = m_MaxWidth = m_Style.fixedWidth;
                m_StretchWidth = 0;
            }
        }

        public override void MeasureHeight()
        {
            RectOffset padding = m_Style.padding;
            if (m_Entries.Count == 0)
            {
                MeasureEmpty(ref m_MinHeight, ref m_MaxHeight, padding.top + padding.bottom);
                return;
            }
            m_ContentMinHeight = 0.0F;
            m_ContentMaxHeight = 0.0F;
            m_StretchCountY = 0;
            int low = 0;
            int high = 0;
            if (m_IsVertical)
            {
                SumAlongMainAxis(true, out low, out high);
            }
            else
            {
                bool first = true;
                foreach (LayoutNode entry in m_Entries)
                {
                    entry.MeasureHeight();
                    if (!entry.isGap)
                    {
                        RectOffset m = entry.margin;
                        if (first)
                        {
                            low = m.top;
                            high = m.bottom;
                            first = false;
                        }
                        else
                        {
                            low = Math.Min(low, m.top);
                            high = Math.Min(high, m.bottom);
                        }
                        m_ContentMinHeight = Math.Max(m_ContentMinHeight, entry.m_MinHeight);
                        m_ContentMaxHeight = Math.Max(m_ContentMaxHeight, entry.m_MaxHeight);
                    }
                    m_StretchCountY += entry.m_StretchHeight;
                }
            }

            float top;
            float bottom;
            if (m_Style != GUIStyle.blank || m_HeightOptionFlag)
            {
                top = Math.Max(padding.top, low);
                bottom = Math.Max(padding.bottom, high);
            }
            else
            {
                m_Margin.top = low;
                m_Margin.bottom = high;
                top = bottom = 0.0F;
            }

            m_MinHeight = Math.Max(m_MinHeight, m_ContentMinHeight + top + bottom);
            if (m_MaxHeight == 0.0F)
            {
                m_StretchHeight += m_StretchCountY + (m_Style.expandHeight ? 1 : 0);
                m_MaxHeight = m_ContentMaxHeight + top + bottom;
            }
            else
            {
                m_StretchHeight = 0;
            }
            m_MaxHeight = Math.Max(m_MaxHeight, m_MinHeight);
            if (m_Style.fixedHeight != 0.0F)
            {
                m_MinHeight = m_MaxHeight = m_Style.fixedHeight;
                m_StretchHeight = 0;
            }
        }

        // A group without children is as large as its padding, within the
        // limits its options set: a window whose size is fixed by options keeps
        // it when nothing in it is laid out. A fresh group (no limits) measures
        // to exactly its padding.
        static void MeasureEmpty(ref float min, ref float max, int padding)
        {
            min = Math.Max(min, padding);
            max = max == 0.0F ? min : Math.Max(max, min);
        }

        // The children's sizes one after another along the main axis (x for a
        // row, y for a column), neighbouring margins collapsed to the larger;
        // `low` and `high` are the first entry's leading margin and the last
        // control's trailing margin.
        void SumAlongMainAxis(bool vertical, out int low, out int high)
        {
            float contentMin = 0.0F;
            float contentMax = 0.0F;
            int stretchCount = 0;
            bool first = true;
            int previous = 0;
            foreach (LayoutNode entry in m_Entries)
            {
                if (vertical)
                    entry.MeasureHeight();
                else
                    entry.MeasureWidth();
                float entryMin = vertical ? entry.m_MinHeight : entry.m_MinWidth;
                float entryMax = vertical ? entry.m_MaxHeight : entry.m_MaxWidth;
                if (entry.isGap)
                {
                    contentMin += entryMin;
                    contentMax += entryMax;
                }
                else
                {
                    RectOffset m = entry.margin;
                    int leading = vertical ? m.top : m.left;
                    int between = first ? 0 : Math.Max(previous, leading);
                    contentMin += entryMin + m_Spacing + between;
                    contentMax += entryMax + m_Spacing + between;
                    previous = vertical ? m.bottom : m.right;
                    first = false;
                }
                stretchCount += vertical ? entry.m_StretchHeight : entry.m_StretchWidth;
            }
            contentMin -= m_Spacing;
            contentMax -= m_Spacing;
            RectOffset firstMargin = m_Entries[0].margin;
            low = vertical ? firstMargin.top : firstMargin.left;
            high = first ? 0 : previous;
            if (vertical)
            {
                m_ContentMinHeight = contentMin;
                m_ContentMaxHeight = contentMax;
                m_StretchCountY = stretchCount;
            }
            else
            {
                m_ContentMinWidth = contentMin;
                m_ContentMaxWidth = contentMax;
                m_StretchCountX = stretchCount;
            }
        }

        // ---- Placing

        public override void PlaceX(float x, float width)
        {
            base.PlaceX(x, width);
            if (m_IsVertical)
                PlaceAcross(false, x, width);
            else
                PlaceAlong(false, x, width);
        }

        public override void PlaceY(float y, float height)
        {
            base.PlaceY(y, height);
            if (m_Entries.Count == 0)
                return;
            if (m_IsVertical)
                PlaceAlong(true, y, height);
            else
                PlaceAcross(true, y, height);
        }

        // Shares `size` among the children one after another: every child is
        // interpolated between its minimum and maximum with one factor, and
        // only the space beyond all maxima goes to the stretching children, by
        // weight. Positions and sizes are rounded to whole pixels, halves to
        // even.
        void PlaceAlong(bool vertical, float position, float size)
        {
            if (m_ZeroOrigin)
                position = 0.0F;
            if (m_Style != GUIStyle.blank)
            {
                RectOffset padding = m_Style.padding;
                int a = vertical ? padding.top : padding.left;
                int b = vertical ? padding.bottom : padding.right;
                if (m_Entries.Count > 0)
                {
                    RectOffset firstMargin = m_Entries[0].margin;
                    RectOffset lastMargin = m_Entries[m_Entries.Count - 1].margin;
                    a = Math.Max(a, vertical ? firstMargin.top : firstMargin.left);
                    b = Math.Max(b, vertical ? lastMargin.bottom : lastMargin.right);
                }
                position += a;
                size -= a + b;
            }

            float contentMin = vertical ? m_ContentMinHeight : m_ContentMinWidth;
            float contentMax = vertical ? m_ContentMaxHeight : m_ContentMaxWidth;
            int stretchCount = vertical ? m_StretchCountY : m_StretchCountX;
            float available = size - m_Spacing * (m_Entries.Count - 1);
            float t = 0.0F;
            if (contentMin != contentMax)
                t = Clamp((available - contentMin) / (contentMax - contentMin), 0.0F, 1.0F);
            float perStretch = 0.0F;
            if (available > contentMax && stretchCount >= 1)
                perStretch = (available - contentMax) / stretchCount;

            int previous = 0;
            bool first = true;
            foreach (LayoutNode entry in m_Entries)
            {
                float entryMin = vertical ? entry.m_MinHeight : entry.m_MinWidth;
                float entryMax = vertical ? entry.m_MaxHeight : entry.m_MaxWidth;
                int stretch = vertical ? entry.m_StretchHeight : entry.m_StretchWidth;
                float extent = entryMin + (entryMax - entryMin) * t + perStretch * stretch;
                if (!entry.isGap)
                {
                    RectOffset m = entry.margin;
                    int leading = first ? 0 : (vertical ? m.top : m.left);
                    position += Math.Max(leading, previous);
                    previous = vertical ? m.bottom : m.right;
                    first = false;
                }
                if (vertical)
                    entry.PlaceY(RoundToEven(position), RoundToEven(extent));
                else
                    entry.PlaceX(RoundToEven(position), RoundToEven(extent));
                position += extent + m_Spacing;
            }
        }

        // Gives every child the group's extent across the main axis, less the
        // margins (or the padding, where larger); children that do not stretch
        // keep within their limits.
        void PlaceAcross(bool vertical, float position, float size)
        {
            if (m_ZeroOrigin)
                position = 0.0F;
            bool styled = m_Style != GUIStyle.blank;
            RectOffset padding = m_Style.padding;
            float origin = position - (vertical ? m_Margin.top : m_Margin.left);
            float full = size + (vertical ? m_Margin.top + m_Margin.bottom : m_Margin.left + m_Margin.right);
            foreach (LayoutNode entry in m_Entries)
            {
                RectOffset m = entry.margin;
                int leading = vertical ? m.top : m.left;
                int trailing = vertical ? m.bottom : m.right;
                float at;
                float extent;
                if (styled)
                {
                    int a = Math.Max(leading, vertical ? padding.top : padding.left);
                    int c = Math.Max(trailing, vertical ? padding.bottom : padding.right);
                    at = position + a;
                    extent = size - c - a;
                }
                else
                {
                    at = origin + leading;
                    extent = full - leading - trailing;
                }
                int stretch = vertical ? entry.m_StretchHeight : entry.m_StretchWidth;
                if (stretch == 0)
                    extent = vertical ? Clamp(extent, entry.m_MinHeight, entry.m_MaxHeight)
                                      : Clamp(extent, entry.m_MinWidth, entry.m_MaxWidth);
                if (vertical)
                    entry.PlaceY(at, extent);
                else
                    entry.PlaceX(at, extent);
            }
        }

        static float RoundToEven(float value)
        {
            return (float)Math.Round(value, MidpointRounding.ToEven);
        }

        // The group's line, then its children's, indented.
        public override string ToString()
        {
            StringBuilder text = new StringBuilder();
            text.Append(base.ToString());
            text.Append(m_IsVertical ? " column" : " row");
            if (m_IsWindow)
                text.Append(" window ").Append(m_WindowID);
            s_Indent += 4;
            try
            {
                foreach (LayoutNode entry in m_Entries)
                    text.Append('\n').Append(entry.ToString());
            }
            finally
            {
                s_Indent -= 4;
            }
            return text.ToString();
        }
    }
}
