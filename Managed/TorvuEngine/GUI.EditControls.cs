namespace TorvuEngine
{
    // The editing and value controls: single- and multi-line text fields, the
    // password field, sliders and scrollbars. A text field keeps its cursor
    // and selection in a TextEditor per control ID, a slider its drag in a
    // SliderDragState; both come from GUIUtility's state objects, so they
    // follow the control as long as it keeps its place among the controls.
    // A scrollbar is a slider whose thumb shows the visible share, between
    // two hold buttons.
    public sealed partial class GUI
    {
        // A scrollbar style's parts are the skin's styles named after it with
        // these suffixes (the built-in skins register them so).
        const string kScrollThumbSuffix = "knob";
        const string kScrollLeftSuffix = "left";
        const string kScrollRightSuffix = "right";
        const string kScrollUpSuffix = "up";
        const string kScrollDownSuffix = "down";

        // A horizontal slider's thumb is this wide, whatever its style.
        const float kHorizontalThumbExtent = 12.0F;

        // A press on a scrollbar's track moves the value by this share of the
        // visible size.
        const float kTrackPageShare = 0.9F;

        const char kTabCharacter = '\t';
        const char kLineFeedCharacter = '\n';

        // ---------------------------------------------------------------
        // Single-line text fields: the edited text.

        public static string EditLine(Rect position, string text)
        {
            return EditString(position, text, -1, GetActiveSkin().lineEntry, false);
        }

        public static string EditLine(Rect position, string text, int maxLength)
        {
            return EditString(position, text, maxLength, GetActiveSkin().lineEntry, false);
        }

        public static string EditLine(Rect position, string text, GUIStyle style)
        {
            return EditString(position, text, -1, style, false);
        }

        public static string EditLine(Rect position, string text, int maxLength, GUIStyle style)
        {
            return EditString(position, text, maxLength, style, false);
        }

        // Edits a copy of the content's text and image (the shared scratch
        // content), never the caller's content.
        public static string EditLine(Rect position, GUIContent content, int maxLength, GUIStyle style)
        {
            GUIContent edited = GUIContent.Scratch(content.text, content.image);
            int id = GUIUtility.NextControlID(FocusType.Tabbable);
            RunTextEdit(position, id, edited, false, maxLength, style);
            return edited.text;
        }

        // ---------------------------------------------------------------
        // Multi-line text areas: as the fields, and a line feed inserts.

        public static string EditBlock(Rect position, string text)
        {
            return EditString(position, text, -1, GetActiveSkin().blockEntry, true);
        }

        public static string EditBlock(Rect position, string text, int maxLength)
        {
            return EditString(position, text, maxLength, GetActiveSkin().blockEntry, true);
        }

        public static string EditBlock(Rect position, string text, GUIStyle style)
        {
            return EditString(position, text, -1, style, true);
        }

        public static string EditBlock(Rect position, string text, int maxLength, GUIStyle style)
        {
            return EditString(position, text, maxLength, style, true);
        }

        // ---------------------------------------------------------------
        // Password fields: drawn and clicked as mask characters, edited as
        // the real text.

        public static string EditSecret(Rect position, string password, char mask)
        {
            return EditSecret(position, password, mask, -1, GetActiveSkin().lineEntry);
        }

        public static string EditSecret(Rect position, string password, char mask, int maxLength)
        {
            return EditSecret(position, password, mask, maxLength, GetActiveSkin().lineEntry);
        }

        public static string EditSecret(Rect position, string password, char mask, GUIStyle style)
        {
            return EditSecret(position, password, mask, -1, style);
        }

        // The password as edited; unchanged when the field did not change it.
        // The changed flag is the field's own around the edit and then merged
        // back, so that an unchanged field leaves the caller's flag alone.
        public static string EditSecret(Rect position, string password, char mask, int maxLength, GUIStyle style)
        {
            GUIContent content = GUIContent.Scratch(MaskText(password, mask));
            bool saved = GetChangedFlag();
            SetChangedFlag(false);
            int id = GUIUtility.NextControlID(FocusType.Tabbable);
            RunTextEdit(position, id, content, false, maxLength, style);
            bool changed = GetChangedFlag();
            string result = changed ? content.text : password;
            SetChangedFlag(saved || changed);
            return result;
        }

        // ---------------------------------------------------------------
        // Sliders: a value between the left (top) and right (bottom) values,
        // which may come in either order.

        public static float SlideHorizontal(Rect position, float value, float leftValue, float rightValue)
        {
            GUISkin skin = GetActiveSkin();
            return RunSlider(position, value, 0.0F, leftValue, rightValue, skin.sliderTrackH, skin.sliderKnobH, true,
                             FocusType.Direct);
        }

        public static float SlideHorizontal(Rect position, float value, float leftValue, float rightValue,
                                            GUIStyle slider, GUIStyle thumb)
        {
            return RunSlider(position, value, 0.0F, leftValue, rightValue, slider, thumb, true, FocusType.Direct);
        }

        public static float SlideVertical(Rect position, float value, float topValue, float bottomValue)
        {
            GUISkin skin = GetActiveSkin();
            return RunSlider(position, value, 0.0F, topValue, bottomValue, skin.sliderTrackV, skin.sliderKnobV, false,
                             FocusType.Direct);
        }

        public static float SlideVertical(Rect position, float value, float topValue, float bottomValue,
                                          GUIStyle slider, GUIStyle thumb)
        {
            return RunSlider(position, value, 0.0F, topValue, bottomValue, slider, thumb, false, FocusType.Direct);
        }

        // ---------------------------------------------------------------
        // Scrollbars: the first visible value of a range of which `size`
        // values are visible at once.

        public static float ScrollBarHorizontal(Rect position, float value, float size, float leftValue,
                                                float rightValue)
        {
            GUISkin skin = GetActiveSkin();
            return RunScrollBar(position, value, size, leftValue, rightValue, skin.scrollTrackH, skin.scrollKnobH,
                                skin.scrollLeftH, skin.scrollRightH, true);
        }

        // The thumb and buttons are the active skin's styles named after the
        // style: name + "knob", "left" and "right".
        public static float ScrollBarHorizontal(Rect position, float value, float size, float leftValue,
                                                float rightValue, GUIStyle style)
        {
            GUIStyle thumb = ScrollBarPart(style, kScrollThumbSuffix);
            GUIStyle low = ScrollBarPart(style, kScrollLeftSuffix);
            GUIStyle high = ScrollBarPart(style, kScrollRightSuffix);
            return RunScrollBar(position, value, size, leftValue, rightValue, style, thumb, low, high, true);
        }

        public static float ScrollBarVertical(Rect position, float value, float size, float topValue,
                                              float bottomValue)
        {
            GUISkin skin = GetActiveSkin();
            return RunScrollBar(position, value, size, topValue, bottomValue, skin.scrollTrackV, skin.scrollKnobV,
                                skin.scrollUpV, skin.scrollDownV, false);
        }

        // The thumb and buttons are the active skin's styles named after the
        // style: name + "knob", "up" and "down".
        public static float ScrollBarVertical(Rect position, float value, float size, float topValue,
                                              float bottomValue, GUIStyle style)
        {
            GUIStyle thumb = ScrollBarPart(style, kScrollThumbSuffix);
            GUIStyle low = ScrollBarPart(style, kScrollUpSuffix);
            GUIStyle high = ScrollBarPart(style, kScrollDownSuffix);
            return RunScrollBar(position, value, size, topValue, bottomValue, style, thumb, low, high, false);
        }

        // The skin's style of the scrollbar style's name and the suffix, or
        // its error style after a warning. A scrollbar without a style, or a
        // pass without a skin, has no parts (it then draws nothing).
        static GUIStyle ScrollBarPart(GUIStyle style, string suffix)
        {
            GUISkin skin = GetActiveSkin();
            if (style == null || (object)skin == null)
                return null;
            return skin.StyleOrError(style.name + suffix);
        }

        // ---------------------------------------------------------------
        // The cores.

        static string EditString(Rect position, string text, int maxLength, GUIStyle style, bool multiline)
        {
            GUIContent content = GUIContent.Scratch(text);
            int id = GUIUtility.NextControlID(FocusType.Tabbable);
            RunTextEdit(position, id, content, multiline, maxLength, style);
            return content.text;
        }

        // One event of a text field over the content's text, which the field
        // replaces when the user edits it.
        static void RunTextEdit(Rect position, int id, GUIContent content, bool multiline, int maxLength,
                                GUIStyle style)
        {
            GUIUtility.RequireGUIPass();
            TextEditor editor = (TextEditor)GUIUtility.FetchStateObject(typeof(TextEditor), id);
            // A field given no text edits an empty one.
            if (content.text == null)
                content.text = "";
            editor.m_Content.text = content.text;
            editor.RecordBackup();
            editor.m_Position = position;
            editor.m_Style = style;
            editor.m_Multiline = multiline;
            editor.m_ControlID = id;
            editor.ClampIndices();

            bool changed = false;
            Event current = Event.active;
            // As the field sees the event: while it holds the pointer, the
            // release reaches it even outside the innermost clip area, so it
            // never stays hot.
            switch (current.KindForControl(id))
            {
                case EventType.PointerDown:
                    if (!position.Encloses(current.pointerPosition))
                        break;
                    GUIUtility.captureControl = id;
                    GUIUtility.focusedControl = id;
                    editor.MoveCursorTo(current.pointerPosition);
                    GUISettings settings = TextSettings();
                    if (current.clickTally == 2 && settings != null && settings.selectWordOnDoubleClick)
                        editor.SelectRunAtCursor();
                    if (current.clickTally == 3 && settings != null && settings.selectLineOnTripleClick)
                        editor.SelectParagraphAtCursor();
                    current.Consume();
                    break;
                case EventType.PointerDrag:
                    if (GUIUtility.captureControl != id)
                        break;
                    editor.SelectTo(current.pointerPosition);
                    current.Consume();
                    break;
                case EventType.PointerUp:
                    if (GUIUtility.captureControl != id)
                        break;
                    GUIUtility.captureControl = 0;
                    current.Consume();
                    break;
                case EventType.KeyDown:
                    if (GUIUtility.focusedControl != id)
                        break;
                    if (editor.ApplyKeyEvent(current))
                    {
                        current.Consume();
                        changed = true;
                        content.text = editor.m_Content.text;
                        break;
                    }
                    changed = TypeCharacter(editor, current, style, multiline);
                    break;
                case EventType.Repaint:
                    if (GUIUtility.focusedControl != id)
                        style.Draw(position, content, id, false);
                    else
                        editor.DrawWithSelection();
                    break;
            }

            if (!changed)
                return;
            SetChangedFlag(true);
            string edited = editor.m_Content.text;
            if (maxLength >= 0 && edited.Length > maxLength)
                edited = edited.Substring(0, maxLength);
            content.text = edited;
            current.Consume();
        }

        // A key not bound to an editing operation: its character goes in when
        // the field's font can show it (a line feed always, in a text area).
        // Tabs never go in; the key then stays unused, for tab navigation.
        static bool TypeCharacter(TextEditor editor, Event current, GUIStyle style, bool multiline)
        {
            if (current.keyId == KeyCode.Tab)
                return false;
            char c = current.typedCharacter;
            // Keys that type nothing (0) leave the text alone.
            if (c == '\0' || c == kTabCharacter)
                return false;
            if (c == kLineFeedCharacter && !multiline)
                return false;
            if (c != kLineFeedCharacter)
            {
                Font font = style.font;
                if (!font)
                {
                    GUISkin skin = GetActiveSkin();
                    font = (object)skin != null ? skin.font : null;
                }
                // Without a font no character can be shown.
                if (!font || !font.HasCharacter(c))
                    return false;
            }
            editor.InsertChar(c);
            return true;
        }

        // The active skin's text editing settings; none without a skin.
        static GUISettings TextSettings()
        {
            GUISkin skin = GetActiveSkin();
            return (object)skin != null ? skin.settings : null;
        }

        // What a password field works on: the mask character once per
        // character of the text for drawing and clicking (repaint, pointer
        // down), the text itself for every other event, which may edit it.
        static string MaskText(string text, char mask)
        {
            if (text == null)
                text = "";
            Event current = Event.active;
            EventType kind = current != null ? current.kind : EventType.Ignore;
            if (kind == EventType.Repaint || kind == EventType.PointerDown)
                return new string(mask, text.Length);
            return text;
        }

        // One event of a slider (size 0) or of a scrollbar's track (size the
        // visible share). The value stays within the range, less the size; a
        // press off the thumb moves a slider's thumb under the pointer and
        // starts a drag, and pages a scrollbar by 0.9 of its size.
        static float RunSlider(Rect position, float value, float size, float start, float end, GUIStyle slider,
                               GUIStyle thumb, bool horizontal, FocusType focusType)
        {
            GUIUtility.RequireGUIPass();
            float lo = Mathf.Smaller(start, end);
            float hi = Mathf.Larger(start, end);
            value = ClampToTrack(value, lo, hi - size);
            // A NaN end counts as a forward range.
            float dir = start > end ? -1.0F : 1.0F;

            int id = GUIUtility.NextControlID(s_SliderHint, focusType);
            SliderDragState state = (SliderDragState)GUIUtility.FetchStateObject(typeof(SliderDragState), id);
            if (slider == null || thumb == null)
                return value;

            RectOffset pad = slider.padding;
            // An empty range has no pixels per unit: the thumb stays at the
            // start and the pointer cannot move it.
            float range = end - start;
            float unitPixels;
            Rect thumbRect;
            if (horizontal)
            {
                float track = position.width - pad.left - pad.right - kHorizontalThumbExtent;
                unitPixels = range != 0.0F ? track / range : 0.0F;
                if (start < end)
                    thumbRect = new Rect(position.left + pad.left + (value - start) * unitPixels,
                                         position.top + pad.top, size * unitPixels + kHorizontalThumbExtent,
                                         position.height - pad.top - pad.bottom);
                else
                    thumbRect = new Rect(position.left + pad.left + (value + size - start) * unitPixels, position.top,
                                         -size * unitPixels + kHorizontalThumbExtent, position.height);
            }
            else
            {
                RectOffset thumbPad = thumb.padding;
                float thumbExtent = thumb.fixedHeight != 0.0F ? thumb.fixedHeight : thumbPad.top + thumbPad.bottom;
                float track = position.height - pad.top - pad.bottom - thumbExtent;
                unitPixels = range != 0.0F ? track / range : 0.0F;
                float offset = start < end ? value - start : value + size - start;
                float extent = start < end ? size * unitPixels + thumbExtent : -size * unitPixels + thumbExtent;
                thumbRect = new Rect(position.left + pad.left, position.top + pad.top + offset * unitPixels,
                                     position.width - pad.left - pad.right, extent);
            }

            Event current = Event.active;
            Vector2 pointer = current.pointerPosition;
            float p = horizontal ? pointer.x - position.left : pointer.y - position.top;

            switch (current.KindForControl(id))
            {
                case EventType.PointerDown:
                    if (!position.Encloses(pointer) || lo - hi == 0.0F)
                        return value;
                    GUIUtility.captureControl = id;
                    current.Consume();
                    if (thumbRect.Encloses(pointer))
                    {
                        state.dragStartPosition = p;
                        state.dragStartValue = value;
                        state.isDragging = true;
                        return value;
                    }
                    if (size == 0.0F)
                    {
                        // A slider: the thumb's centre jumps under the
                        // pointer, and the drag goes on from there.
                        float thumbAxisLength = horizontal ? thumbRect.width : thumbRect.height;
                        if (unitPixels != 0.0F)
                            value = (p - thumbAxisLength * 0.5F) / unitPixels + start - size * 0.5F;
                        state.dragStartPosition = p;
                        state.dragStartValue = value;
                        state.isDragging = true;
                        SetChangedFlag(true);
                    }
                    else
                    {
                        // A scrollbar's track: a page towards the pointer.
                        float thumbEnd = horizontal ? thumbRect.highX - position.left : thumbRect.highY - position.top;
                        if (p > thumbEnd)
                            value = value + size * dir * kTrackPageShare;
                        else
                            value = value - size * dir * kTrackPageShare;
                        state.isDragging = false;
                    }
                    return ClampToTrack(value, lo, hi - size);
                case EventType.PointerDrag:
                    if (GUIUtility.captureControl != id || !state.isDragging)
                        return value;
                    // A track no longer than the thumb has no pixels per
                    // unit: the held thumb stays, and the drag is still its
                    // own.
                    if (unitPixels != 0.0F)
                        value = ClampToTrack(state.dragStartValue + (p - state.dragStartPosition) / unitPixels, lo,
                                             hi - size);
                    SetChangedFlag(true);
                    current.Consume();
                    return value;
                case EventType.PointerUp:
                    if (GUIUtility.captureControl == id)
                    {
                        current.Consume();
                        GUIUtility.captureControl = 0;
                    }
                    return value;
                case EventType.Repaint:
                    slider.Draw(position, GUIContent.blank, id);
                    thumb.Draw(thumbRect, GUIContent.blank, id);
                    return value;
                default:
                    return value;
            }
        }

        // One event of a scrollbar: the track between a low and a high hold
        // button, which move the value by the scroll step once per repaint
        // while held over (and once on the release over them).
        static float RunScrollBar(Rect position, float value, float size, float start, float end, GUIStyle style,
                                  GUIStyle thumb, GUIStyle lowButton, GUIStyle highButton, bool horizontal)
        {
            GUIUtility.RequireGUIPass();
            if (style == null || thumb == null)
            {
                // Nothing to draw with: the clamped value, and the IDs of the
                // track and both buttons taken so that later controls keep
                // theirs.
                value = RunSlider(position, value, size, start, end, style, thumb, horizontal, FocusType.Inert);
                GUIUtility.NextControlID(s_HoldButtonHint, FocusType.Inert);
                GUIUtility.NextControlID(s_HoldButtonHint, FocusType.Inert);
                return ClampScrollValue(value, size, start, end);
            }
            // A missing button style gives a button of no size.
            if (lowButton == null)
                lowButton = GUIStyle.blank;
            if (highButton == null)
                highButton = GUIStyle.blank;

            Rect low;
            Rect high;
            Rect track;
            if (horizontal)
            {
                float lowWidth = lowButton.fixedWidth;
                float highWidth = highButton.fixedWidth;
                low = new Rect(position.left, position.top, lowWidth, position.height);
                high = new Rect(position.left + position.width - highWidth, position.top, highWidth, position.height);
                track = new Rect(position.left + lowWidth, position.top, position.width - lowWidth - highWidth,
                                 position.height);
            }
            else
            {
                float lowHeight = lowButton.fixedHeight;
                float highHeight = highButton.fixedHeight;
                low = new Rect(position.left, position.top, position.width, lowHeight);
                high = new Rect(position.left, position.top + position.height - highHeight, position.width, highHeight);
                track = new Rect(position.left, position.top + lowHeight, position.width,
                                 position.height - lowHeight - highHeight);
            }

            value = RunSlider(track, value, size, start, end, style, thumb, horizontal, FocusType.Inert);

            float d = start < end ? 1.0F : -1.0F;
            if (HoldButton(low, GUIContent.blank, lowButton, FocusType.Inert))
            {
                value -= s_ScrollStep * d;
                SetChangedFlag(true);
            }
            if (HoldButton(high, GUIContent.blank, highButton, FocusType.Inert))
            {
                value += s_ScrollStep * d;
                SetChangedFlag(true);
            }
            return ClampScrollValue(value, size, start, end);
        }

        static float ClampScrollValue(float value, float size, float start, float end)
        {
            if (start < end)
                return ClampToTrack(value, start, end - size);
            return ClampToTrack(value, end, start - size);
        }

        // A value between lo and top; where the visible share is larger than
        // the whole range (top below lo) there is nothing to scroll and the
        // value stays at lo, never below it.
        static float ClampToTrack(float value, float lo, float top)
        {
            return Mathf.ClampToRange(value, lo, top < lo ? lo : top);
        }
    }
}
