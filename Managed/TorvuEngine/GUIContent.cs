using System;

namespace TorvuEngine
{
    // What a control shows: a text, an image and a tooltip. The shared
    // scratch contents let the per-frame control calls pass plain texts and
    // images without allocating; a scratch content is valid until the next
    // call of the same Scratch overload, so a control never keeps one across
    // another control call.
    public class GUIContent
    {
        string m_Text = "";
        Texture m_Image;
        string m_Tooltip = "";

        // A content with an empty text, for controls given none.
        static readonly GUIContent s_Blank;
        static readonly GUIContent s_ScratchText;
        static readonly GUIContent s_ScratchImage;
        static readonly GUIContent s_ScratchBoth;

        static GUIContent()
        {
            s_Blank = new GUIContent("");
            s_ScratchText = new GUIContent();
            s_ScratchImage = new GUIContent();
            s_ScratchBoth = new GUIContent();
        }

        public GUIContent()
        {
        }

        public GUIContent(string text)
        {
            m_Text = text;
        }

        public GUIContent(Texture image)
        {
            m_Image = image;
        }

        public static GUIContent blank
        {
            get { return s_Blank; }
        }

        public string text
        {
            get { return m_Text; }
            set { m_Text = value; }
        }

        public Texture image
        {
            get { return m_Image; }
            set { m_Image = value; }
        }

        public string tooltip
        {
            get { return m_Tooltip; }
            set { m_Tooltip = value; }
        }

        // The control-ID hint of a control showing this content: 0 without a
        // text, so that text-less controls share the hint of their kind.
        public int HintHash()
        {
            if (String.IsNullOrEmpty(m_Text))
                return 0;
            return unchecked(m_Text.GetHashCode() * 37);
        }

        // The shared text content with its text replaced; its image stays
        // null, as nothing else writes it.
        internal static GUIContent Scratch(string text)
        {
            s_ScratchText.m_Text = text;
            return s_ScratchText;
        }

        // The shared image content with its image replaced.
        internal static GUIContent Scratch(Texture image)
        {
            s_ScratchImage.m_Image = image;
            return s_ScratchImage;
        }

        // The shared content of both, with both replaced.
        internal static GUIContent Scratch(string text, Texture image)
        {
            s_ScratchBoth.m_Text = text;
            s_ScratchBoth.m_Image = image;
            return s_ScratchBoth;
        }

        // One new content per text, in order.
        internal static GUIContent[] ScratchArray(string[] texts)
        {
            GUIContent[] contents = new GUIContent[texts.Length];
            for (int i = 0; i < texts.Length; i++)
                contents[i] = new GUIContent(texts[i]);
            return contents;
        }

        // One new content per image, in order.
        internal static GUIContent[] ScratchArray(Texture[] images)
        {
            GUIContent[] contents = new GUIContent[images.Length];
            for (int i = 0; i < images.Length; i++)
                contents[i] = new GUIContent(images[i]);
            return contents;
        }
    }
}
