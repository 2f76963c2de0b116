using System;
using System.Collections;
using System.Collections.Generic;

namespace TorvuEngine
{
    // The look of the GUI: a font, the twenty styles the controls draw with,
    // further styles found by name, and the text editing settings. Skins are
    // script objects loaded from data (the built-in skin is one); the engine
    // fills the fields in this order.
    [Serializable]
    [SerializePrivateVariables]
    public sealed class GUISkin : ScriptableObject
    {
#pragma warning disable 0649
        Font m_Font;
        GUIStyle m_Panel;
        GUIStyle m_PushButton;
        GUIStyle m_CheckButton;
        GUIStyle m_Caption;
        GUIStyle m_LineEntry;
        GUIStyle m_BlockEntry;
        GUIStyle m_Frame;
        GUIStyle m_SliderTrackH;
        GUIStyle m_SliderKnobH;
        GUIStyle m_SliderTrackV;
        GUIStyle m_SliderKnobV;
        GUIStyle m_ScrollTrackH;
        GUIStyle m_ScrollKnobH;
        GUIStyle m_ScrollLeftH;
        GUIStyle m_ScrollRightH;
        GUIStyle m_ScrollTrackV;
        GUIStyle m_ScrollKnobV;
        GUIStyle m_ScrollUpV;
        GUIStyle m_ScrollDownV;
        GUIStyle m_ScrollArea;
        GUIStyle[] m_CustomStyles;
        GUISettings m_Settings;
#pragma warning restore 0649

        // Lower-case name to style, built on the first lookup and never
        // rebuilt: custom styles added later are not found by name.
        [NonSerialized]
        Dictionary<string, GUIStyle> m_StyleTable;

        // The stand-in for a missing built-in skin: alive without an engine
        // object.
        [NonSerialized]
        bool m_Plain;

        // The skin made current last.
        internal static GUISkin s_CurrentSkin;

        // Returned for names no skin knows: red text, stretching vertically.
        internal static readonly GUIStyle s_ErrorStyle;

        static GUISkin()
        {
            s_ErrorStyle = new GUIStyle();
        }

        public GUISkin()
        {
            m_CustomStyles = new GUIStyle[1];
            m_Settings = new GUISettings();
        }

        // Made the default GUI font while the skin is current.
        public Font font
        {
            get { return m_Font; }
        }

        public GUIStyle panel
        {
            get { return m_Panel; }
        }

        public GUIStyle pushButton
        {
            get { return m_PushButton; }
        }

        public GUIStyle checkButton
        {
            get { return m_CheckButton; }
        }

        public GUIStyle caption
        {
            get { return m_Caption; }
        }

        public GUIStyle lineEntry
        {
            get { return m_LineEntry; }
        }

        public GUIStyle blockEntry
        {
            get { return m_BlockEntry; }
        }

        public GUIStyle frame
        {
            get { return m_Frame; }
        }

        public GUIStyle sliderTrackH
        {
            get { return m_SliderTrackH; }
        }

        public GUIStyle sliderKnobH
        {
            get { return m_SliderKnobH; }
        }

        public GUIStyle sliderTrackV
        {
            get { return m_SliderTrackV; }
        }

        public GUIStyle sliderKnobV
        {
            get { return m_SliderKnobV; }
        }

        public GUIStyle scrollTrackH
        {
            get { return m_ScrollTrackH; }
        }

        public GUIStyle scrollKnobH
        {
            get { return m_ScrollKnobH; }
        }

        public GUIStyle scrollLeftH
        {
            get { return m_ScrollLeftH; }
        }

        public GUIStyle scrollRightH
        {
            get { return m_ScrollRightH; }
        }

        public GUIStyle scrollTrackV
        {
            get { return m_ScrollTrackV; }
        }

        public GUIStyle scrollKnobV
        {
            get { return m_ScrollKnobV; }
        }

        public GUIStyle scrollUpV
        {
            get { return m_ScrollUpV; }
        }

        public GUIStyle scrollDownV
        {
            get { return m_ScrollDownV; }
        }

        public GUIStyle scrollArea
        {
            get { return m_ScrollArea; }
        }

        public GUISettings settings
        {
            get { return m_Settings; }
        }

        // The style registered under the name in any capitalisation, or null.
        public GUIStyle LookUpStyle(string name)
        {
            if (!m_Plain && !IsAlive(this))
            {
                Debug.PrintLevel2("A destroyed GUI skin has no styles to look up.");
                return null;
            }
            if (m_StyleTable == null)
                BuildStyleTable();
            GUIStyle style;
            if (name != null && m_StyleTable.TryGetValue(name.ToLower(), out style))
                return style;
            return null;
        }

        // The style of that name; a warning and the red error style when
        // there is none, so that controls still draw.
        public GUIStyle StyleOrError(string name)
        {
            GUIStyle style = LookUpStyle(name);
            if (style != null)
                return style;
            string skinName = m_Plain ? "(plain)" : IsAlive(this) ? this.name : "(destroyed)";
            Event current = Event.active;
            string eventType = current != null ? ((EventType)current.m_Type).ToString() : "(no event)";
            Debug.PrintLevel1("Unable to find the style '" + name + "' in the skin '" + skinName + "' during the event " +
                              eventType);
            return s_ErrorStyle;
        }

        // A skin of plain styles in every slot, for a data folder without the
        // built-in skin: controls still take input and draw their text.
        // It is a script object only: no engine object stands behind it, and
        // no script asset is needed to make it (its constructors do not run).
        internal static GUISkin MakePlain()
        {
            GUISkin skin =
                (GUISkin)System.Runtime.Serialization.FormatterServices.GetUninitializedObject(typeof(GUISkin));
            skin.m_Settings = new GUISettings();
            skin.m_Plain = true;
            skin.m_Panel = new GUIStyle();
            skin.m_PushButton = new GUIStyle();
            skin.m_CheckButton = new GUIStyle();
            skin.m_Caption = new GUIStyle();
            skin.m_LineEntry = new GUIStyle();
            skin.m_BlockEntry = new GUIStyle();
            skin.m_Frame = new GUIStyle();
            skin.m_SliderTrackH = new GUIStyle();
            skin.m_SliderKnobH = new GUIStyle();
            skin.m_SliderTrackV = new GUIStyle();
            skin.m_SliderKnobV = new GUIStyle();
            skin.m_ScrollTrackH = new GUIStyle();
            skin.m_ScrollKnobH = new GUIStyle();
            skin.m_ScrollLeftH = new GUIStyle();
            skin.m_ScrollRightH = new GUIStyle();
            skin.m_ScrollTrackV = new GUIStyle();
            skin.m_ScrollKnobV = new GUIStyle();
            skin.m_ScrollUpV = new GUIStyle();
            skin.m_ScrollDownV = new GUIStyle();
            skin.m_ScrollArea = new GUIStyle();
            skin.m_CustomStyles = new GUIStyle[0];
            // The slots get their names now, as a loaded skin's do.
            skin.BuildStyleTable();
            return skin;
        }

        // Makes this the current skin and its font the default GUI font (none
        // selects the built-in font).
        internal void Activate()
        {
            s_CurrentSkin = this;
            GUIStyle.SetDefaultFont(m_Font);
        }

        // Every style of the name table.
        public IEnumerator EnumerateStyles()
        {
            if (m_StyleTable == null)
                BuildStyleTable();
            return m_StyleTable.Values.GetEnumerator();
        }

        void BuildStyleTable()
        {
            m_StyleTable = new Dictionary<string, GUIStyle>();
            // Each slot registers under its field's name in lower case, except
            // the scrollbars': their thumbs and buttons are found by the
            // scrollbar's own name followed by "knob", "left" and "right" (or
            // "up" and "down"), so a custom scrollbar style brings its parts
            // under its own name.
            Register("panel", m_Panel);
            Register("pushbutton", m_PushButton);
            Register("checkbutton", m_CheckButton);
            Register("caption", m_Caption);
            Register("frame", m_Frame);
            Register("lineentry", m_LineEntry);
            Register("blockentry", m_BlockEntry);
            Register("slidertrackh", m_SliderTrackH);
            Register("sliderknobh", m_SliderKnobH);
            Register("slidertrackv", m_SliderTrackV);
            Register("sliderknobv", m_SliderKnobV);
            Register("scrollbarh", m_ScrollTrackH);
            Register("scrollbarhknob", m_ScrollKnobH);
            Register("scrollbarhleft", m_ScrollLeftH);
            Register("scrollbarhright", m_ScrollRightH);
            Register("scrollbarv", m_ScrollTrackV);
            Register("scrollbarvknob", m_ScrollKnobV);
            Register("scrollbarvup", m_ScrollUpV);
            Register("scrollbarvdown", m_ScrollDownV);
            Register("scrollarea", m_ScrollArea);
            // A skin made in a script, not filled from data, may hold empty
            // slots and styles without names: neither can be found by name.
            if (m_CustomStyles != null)
            {
                foreach (GUIStyle style in m_CustomStyles)
                {
                    if (style != null && style.name != null)
                        m_StyleTable[style.name.ToLower()] = style;
                }
            }
            s_ErrorStyle.expandHeight = true;
            s_ErrorStyle.normal.textColor = new Color(1.0F, 0.0F, 0.0F, 1.0F);
        }

        void Register(string name, GUIStyle style)
        {
            if (style == null)
                return;
            m_StyleTable[name] = style;
            style.name = name;
        }
    }
}
