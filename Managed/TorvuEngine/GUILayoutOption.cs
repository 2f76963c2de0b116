namespace TorvuEngine
{
    // One constraint on a node of the automatic layout: a size limit, a
    // stretch weight or a group's spacing. Size kinds hold a boxed float,
    // stretch and spacing kinds a boxed int.
    public sealed class GUILayoutOption
    {
        internal enum Type
        {
            ExactWidth = 0,
            ExactHeight = 1,
            LeastWidth = 2,
            MostWidth = 3,
            LeastHeight = 4,
            MostHeight = 5,
            GrowWidth = 6,
            GrowHeight = 7,
            Spacing = 13,
        }

        internal Type m_Type;
        internal object m_Value;

        internal GUILayoutOption(Type type, object value)
        {
            m_Type = type;
            m_Value = value;
        }

        public override string ToString()
        {
            return string.Format("GUILayoutOption {0} {1}", m_Type, m_Value);
        }
    }

    // The managed front-end of the automatic layout: the options that fix a
    // node's size.
    public sealed partial class GUILayout
    {
        GUILayout()
        {
        }

        // Minimum and maximum width both `width`; the node no longer stretches
        // horizontally.
        public static GUILayoutOption ExactWidth(float width)
        {
            return new GUILayoutOption(GUILayoutOption.Type.ExactWidth, width);
        }

        // Minimum and maximum height both `height`; the node no longer
        // stretches vertically.
        public static GUILayoutOption ExactHeight(float height)
        {
            return new GUILayoutOption(GUILayoutOption.Type.ExactHeight, height);
        }
    }
}
