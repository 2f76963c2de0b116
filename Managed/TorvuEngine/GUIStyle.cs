using System;
using System.Runtime.InteropServices;

namespace TorvuEngine
{
    // Four pixel offsets of a rectangle's edges, part of a style. The native
    // style reads the four ints by name when its owner applies itself; a skin
    // stores them in this order.
    [Serializable]
    [SerializePrivateVariables]
    [StructLayout(LayoutKind.Sequential)]
    public sealed partial class RectOffset
    {
        int m_Left;
        int m_Right;
        int m_Top;
        int m_Bottom;
        // The style that re-applies itself when an offset changes.
        [NonSerialized]
        internal GUIStyle m_Owner;

        public RectOffset()
        {
        }

        public RectOffset(int left, int right, int top, int bottom)
        {
            m_Left = left;
            m_Right = right;
            m_Top = top;
            m_Bottom = bottom;
        }

        public int left
        {
            get { return m_Left; }
            set
            {
                m_Left = value;
                Reapply();
            }
        }

        public int right
        {
            get { return m_Right; }
            set
            {
                m_Right = value;
                Reapply();
            }
        }

        public int top
        {
            get { return m_Top; }
            set
            {
                m_Top = value;
                Reapply();
            }
        }

        public int bottom
        {
            get { return m_Bottom; }
            set
            {
                m_Bottom = value;
                Reapply();
            }
        }

        public int horizontalTotal
        {
            get { return m_Left + m_Right; }
        }

        public int verticalTotal
        {
            get { return m_Top + m_Bottom; }
        }

        // The rect grown by the offsets.
        public Rect Add(Rect rect)
        {
            return new Rect(rect.left - m_Left, rect.top - m_Top, rect.width + m_Left + m_Right,
                            rect.height + m_Top + m_Bottom);
        }

        public override string ToString()
        {
            return String.Format("RectOffset (l:{0} r:{1} t:{2} b:{3})", m_Left, m_Right, m_Top, m_Bottom);
        }

        void Reapply()
        {
            if (m_Owner != null)
                m_Owner.Apply();
        }
    }

    // How a style draws in one of its states: background image and text
    // colour. The native style reads both fields by name.
    [Serializable]
    [SerializePrivateVariables]
    [StructLayout(LayoutKind.Sequential)]
    public sealed partial class GUIStyleState
    {
        Texture2D m_Background;
        Color m_TextColor = new Color(0.0F, 0.0F, 0.0F, 1.0F);
        [NonSerialized]
        internal GUIStyle m_Owner;

        public Texture2D background
        {
            get { return m_Background; }
            set
            {
                m_Background = value;
                Reapply();
            }
        }

        public Color textColor
        {
            get { return m_TextColor; }
            set
            {
                m_TextColor = value;
                Reapply();
            }
        }

        void Reapply()
        {
            if (m_Owner != null)
                m_Owner.Apply();
        }
    }

    // The look of a control: eight states, edge offsets, font and text
    // placement. The native record (first field) measures and draws; every
    // change made here is copied into it at once, so it is always current.
    // A skin stores the fields from m_Name on, in this order; reading them
    // back applies the style again.
    [Serializable]
    [SerializePrivateVariables]
    [StructLayout(LayoutKind.Sequential)]
    public sealed partial class GUIStyle
    {
        internal IntPtr m_Ptr;
        string m_Name;
        GUIStyleState m_Normal;
        GUIStyleState m_Hover;
        GUIStyleState m_Active;
        GUIStyleState m_Focused;
        GUIStyleState m_OnNormal;
        GUIStyleState m_OnHover;
        GUIStyleState m_OnActive;
        GUIStyleState m_OnFocused;
        RectOffset m_Border;
        RectOffset m_Padding;
        RectOffset m_Margin;
        RectOffset m_Overflow;
        Font m_Font;
        int m_ImagePosition;
        TextAnchor m_Alignment;
        bool m_WordWrap;
        TextClipping m_Clipping;
        Vector2 m_ContentOffset;
        float m_FixedWidth;
        float m_FixedHeight;
        bool m_ExpandWidth;
        bool m_ExpandHeight;

        // Where no style is given.
        static readonly GUIStyle s_Blank;

        // Whether the GUI window whose function runs has keyboard focus; the
        // window code clears it around the functions of other windows, so
        // that their controls never draw focused.
        internal static bool s_InFocusedWindow = true;

        static GUIStyle()
        {
            s_Blank = new GUIStyle();
        }

        public GUIStyle()
        {
            m_Normal = new GUIStyleState();
            m_Hover = new GUIStyleState();
            m_Active = new GUIStyleState();
            m_Focused = new GUIStyleState();
            m_OnNormal = new GUIStyleState();
            m_OnHover = new GUIStyleState();
            m_OnActive = new GUIStyleState();
            m_OnFocused = new GUIStyleState();
            m_Border = new RectOffset();
            m_Padding = new RectOffset();
            m_Margin = new RectOffset();
            m_Overflow = new RectOffset();
            m_Clipping = TextClipping.Clip;
            m_ContentOffset = new Vector2(0.0F, 0.0F);
            m_ExpandWidth = true;
            Init();
            m_Normal.m_Owner = this;
            m_Hover.m_Owner = this;
            m_Active.m_Owner = this;
            m_Focused.m_Owner = this;
            m_OnNormal.m_Owner = this;
            m_OnHover.m_Owner = this;
            m_OnActive.m_Owner = this;
            m_OnFocused.m_Owner = this;
            m_Border.m_Owner = this;
            m_Padding.m_Owner = this;
            m_Margin.m_Owner = this;
            m_Overflow.m_Owner = this;
            // A new native record does not know the managed defaults (clipping).
            Apply();
        }

        // Runs on the runtime's finalizer thread; the record is freed once,
        // whether Cleanup ran before or not.
        ~GUIStyle()
        {
            Cleanup();
        }

        public static GUIStyle blank
        {
            get { return s_Blank; }
        }

        // The style of that name in the skin made current last (the game
        // skin before any pass ran), or its error style; outside OnGUI too.
        public static GUIStyle LookUpByName(string name)
        {
            GUISkin skin = GUISkin.s_CurrentSkin;
            if ((object)skin == null)
                skin = GUIUtility.BuiltinSkin(0);
            return skin.StyleOrError(name);
        }

        public static implicit operator GUIStyle(string name)
        {
            return LookUpByName(name);
        }

        public string name
        {
            get { return m_Name; }
            set { m_Name = value; }
        }

        public GUIStyleState normal
        {
            get { return m_Normal; }
        }

        public GUIStyleState hover
        {
            get { return m_Hover; }
        }

        public GUIStyleState active
        {
            get { return m_Active; }
        }

        public GUIStyleState focused
        {
            get { return m_Focused; }
        }

        public GUIStyleState onNormal
        {
            get { return m_OnNormal; }
        }

        public GUIStyleState onHover
        {
            get { return m_OnHover; }
        }

        public GUIStyleState onActive
        {
            get { return m_OnActive; }
        }

        public GUIStyleState onFocused
        {
            get { return m_OnFocused; }
        }

        public RectOffset border
        {
            get { return m_Border; }
        }

        public RectOffset padding
        {
            get { return m_Padding; }
        }

        public RectOffset margin
        {
            get { return m_Margin; }
        }

        public RectOffset overflow
        {
            get { return m_Overflow; }
        }

        public Font font
        {
            get { return m_Font; }
            set
            {
                m_Font = value;
                Apply();
            }
        }

        public int imagePosition
        {
            get { return m_ImagePosition; }
            set
            {
                m_ImagePosition = value;
                Apply();
            }
        }

        public TextAnchor alignment
        {
            get { return m_Alignment; }
            set
            {
                m_Alignment = value;
                Apply();
            }
        }

        public bool wordWrap
        {
            get { return m_WordWrap; }
            set
            {
                m_WordWrap = value;
                Apply();
            }
        }

        public TextClipping clipping
        {
            get { return m_Clipping; }
            set
            {
                m_Clipping = value;
                Apply();
            }
        }

        public Vector2 contentOffset
        {
            get { return m_ContentOffset; }
            set
            {
                m_ContentOffset = value;
                Apply();
            }
        }

        public float fixedWidth
        {
            get { return m_FixedWidth; }
            set
            {
                m_FixedWidth = value;
                Apply();
            }
        }

        public float fixedHeight
        {
            get { return m_FixedHeight; }
            set
            {
                m_FixedHeight = value;
                Apply();
            }
        }

        // Read by the automatic layout only.
        public bool expandWidth
        {
            get { return m_ExpandWidth; }
            set
            {
                m_ExpandWidth = value;
                Apply();
            }
        }

        public bool expandHeight
        {
            get { return m_ExpandHeight; }
            set
            {
                m_ExpandHeight = value;
                Apply();
            }
        }

        // The font's line spacing, to the nearest whole pixel (halves to even).
        public float lineHeight
        {
            get { return (float)Math.Round(Internal_GetLineHeight(m_Ptr)); }
        }

        // Copies every setting into the native record.
        public void Apply()
        {
            Internal_ApplyToCache(m_Ptr, m_Font, m_Normal, m_Hover, m_Active, m_Focused, m_OnNormal, m_OnHover,
                                  m_OnActive, m_OnFocused, m_Border, m_Padding, m_Margin, m_Overflow, m_WordWrap,
                                  m_Alignment, (int)m_Clipping, m_ContentOffset, m_ImagePosition, m_FixedWidth,
                                  m_FixedHeight);
        }

        // The background alone, in the state the flags select.
        public void Draw(Rect position, bool isHover, bool isActive, bool on, bool hasKeyboardFocus)
        {
            Internal_Draw(m_Ptr, position, "", null, isHover, isActive, on, hasKeyboardFocus);
        }

        // The content on the background, in the state the flags select.
        public void Draw(Rect position, GUIContent content, bool isHover, bool isActive, bool on,
                         bool hasKeyboardFocus)
        {
            Internal_Draw(m_Ptr, position, content.text, content.image, isHover, isActive, on, hasKeyboardFocus);
        }

        // The content of the control with this ID, off.
        public void Draw(Rect position, GUIContent content, int controlID)
        {
            Draw(position, content, controlID, false);
        }

        // The content of the control with this ID: hovered while the pointer
        // is over it and no other control holds the mouse, active while it
        // holds the mouse with the pointer over it, focused while it has the
        // keyboard in the focused window. Hovering takes the mouse for the
        // GUI (GUIUtility.mouseUsed).
        public void Draw(Rect position, GUIContent content, int controlID, bool on)
        {
            bool inside = position.Encloses(Event.active.m_MousePosition);
            bool hoverZone = inside && GUIClip.enabled;
            int captured = GUIUtility.captureControl;
            bool hover = hoverZone && (captured == controlID || captured == 0);
            if (hoverZone)
                GUIUtility.mouseUsed = true;
            bool enabled = GUI.GetInputEnabled();
            bool active = controlID == captured && enabled && inside;
            bool focus = controlID == GUIUtility.focusedControl && enabled && s_InFocusedWindow;
            Internal_Draw(m_Ptr, position, content.text, content.image, hover, active, on, focus);
        }

        // A text control with its cursor (first == last) or its selection.
        // The cursor blinks with the skin's period from the last input event
        // on, so that typing or clicking always shows it.
        public void DrawWithTextSelection(Rect position, GUIContent content, int controlID, int firstSelectedCharacter,
                                          int lastSelectedCharacter)
        {
            GUISettings settings = GUI.GetActiveSkin().settings;
            float speed = settings.cursorFlashSpeed;
            float now = Time.realtimeSinceStartup;
            float phase = ((now - Internal_GetCursorFlashOffset()) % speed) / speed;
            Color cursorColor = speed == 0.0F || phase < 0.5F ? settings.cursorColor : new Color(0, 0, 0, 0);

            bool hover = position.Encloses(Event.active.m_MousePosition);
            bool active = controlID == GUIUtility.captureControl;
            bool focus = controlID == GUIUtility.focusedControl && s_InFocusedWindow;
            Internal_DrawWithTextSelection(m_Ptr, position, content.text, content.image, hover, active, false, focus,
                                           firstSelectedCharacter, lastSelectedCharacter, cursorColor,
                                           settings.selectionColor);
        }

        // Where the cursor before the character at stringIndex is drawn.
        public Vector2 GetCursorPixelPosition(Rect position, GUIContent content, int stringIndex)
        {
            Vector2 pixel;
            Internal_GetCursorPixelPosition(m_Ptr, position, content.text, content.image, stringIndex, out pixel);
            return pixel;
        }

        // The string index of the cursor nearest to a pixel position.
        public int GetCursorStringIndex(Rect position, GUIContent content, Vector2 pixelPosition)
        {
            return Internal_GetCursorStringIndex(m_Ptr, position, content.text, content.image, pixelPosition);
        }

        // The size the content takes with padding (fixed sizes where set).
        public Vector2 CalcSize(GUIContent content)
        {
            Vector2 size;
            Internal_CalcSize(m_Ptr, content.text, content.image, out size);
            return size;
        }

        // The height the content takes at this width, with padding.
        public float CalcHeight(GUIContent content, float width)
        {
            return Internal_CalcHeight(m_Ptr, content.text, content.image, width);
        }

        // The narrowest and widest the content can be laid out, with padding.
        public void CalcMinMaxWidth(GUIContent content, out float minWidth, out float maxWidth)
        {
            Internal_CalcMinMaxWidth(m_Ptr, content.text, content.image, out minWidth, out maxWidth);
        }

        public override string ToString()
        {
            return String.Format("GUIStyle '{0}'", m_Name);
        }
    }
}
