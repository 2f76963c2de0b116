using System;

namespace TorvuEngine
{
    // Text editing settings of a skin, stored with it in this order.
    [Serializable]
    [SerializePrivateVariables]
    public sealed partial class GUISettings
    {
        bool m_SelectWordOnDoubleClick = true;
        bool m_SelectLineOnTripleClick = true;
        Color m_CursorColor = new Color(1.0F, 1.0F, 1.0F, 1.0F);
        float m_CursorFlashSpeed = -1.0F;
        Color m_SelectionColor = new Color(0.5F, 0.5F, 1.0F, 1.0F);

        public bool selectWordOnDoubleClick
        {
            get { return m_SelectWordOnDoubleClick; }
        }

        public bool selectLineOnTripleClick
        {
            get { return m_SelectLineOnTripleClick; }
        }

        public Color cursorColor
        {
            get { return m_CursorColor; }
        }

        public Color selectionColor
        {
            get { return m_SelectionColor; }
        }

        // The cursor blink period in seconds: 0 never blinks; a negative
        // setting takes the engine's default.
        public float cursorFlashSpeed
        {
            get { return m_CursorFlashSpeed >= 0.0F ? m_CursorFlashSpeed : Internal_GetCursorFlashSpeed(); }
        }
    }
}
