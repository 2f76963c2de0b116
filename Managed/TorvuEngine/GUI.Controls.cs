using System;

namespace TorvuEngine
{
    // The basic controls: captions, panels, textures, push and hold buttons,
    // toggles, a row of segment buttons and a grid of selectable buttons.
    // Each is a core taking a GUIContent and a GUIStyle plus overloads that
    // pass a shared scratch content for a text or an image, and the active
    // skin's style when none is given. A control handles the current event
    // and returns at once: it takes a control ID, reads the event as that ID
    // sees it, becomes hot on a pointer down inside its rect, consumes what it
    // handles, acts on the release inside, and draws on repaint only.
    public sealed partial class GUI
    {
        // The segment row's styles are the skin's variants of its style,
        // named by these suffixes (the first and last match the arrow keys'
        // names of Event.FromKeyCombination).
        const string kFirstSegmentSuffix = "left";
        const string kMidSegmentSuffix = "mid";
        const string kLastSegmentSuffix = "right";

        // Squared pixels: farther than any pointer gets from a cell.
        const float kNoNearestCell = 10000000.0F;

        // Textures drawn by PaintTexture, modulated by the vertex colour (the
        // tint colour): over what is there, or replacing it.
        const string kBlendedBlitShader = @"Shader ""__GUI_BLIT_BLENDED"" {
  Properties { _MainTex (""Texture"", 2D) = """" {} }
  SubShader {
    Tags { ""RenderType"" = ""Overlay"" }
    Lighting Off Blend SrcAlpha OneMinusSrcAlpha Cull Off ZWrite Off Fog { Mode Off } ZTest Always
    BindChannels { Bind ""vertex"", vertex Bind ""color"", color Bind ""TexCoord"", texcoord }
    Pass { SetTexture [_MainTex] { combine primary * texture, primary * texture } }
  }
  Fallback off
}
";

        const string kOpaqueBlitShader = @"Shader ""__GUI_BLIT_OPAQUE"" {
  Properties { _MainTex (""Texture"", 2D) = """" {} }
  SubShader {
    Tags { ""RenderType"" = ""Overlay"" }
    Lighting Off Cull Off ZWrite Off Fog { Mode Off } ZTest Always
    BindChannels { Bind ""vertex"", vertex Bind ""color"", color Bind ""TexCoord"", texcoord }
    Pass { SetTexture [_MainTex] { combine primary * texture, primary * texture } }
  }
  Fallback off
}
";

        // ---------------------------------------------------------------
        // Captions: a text or an image, no control ID, no input.

        public static void ShowCaption(Rect position, string text)
        {
            ShowCaption(position, GUIContent.Scratch(text), GetActiveSkin().caption);
        }

        public static void ShowCaption(Rect position, Texture image)
        {
            ShowCaption(position, GUIContent.Scratch(image), GetActiveSkin().caption);
        }

        public static void ShowCaption(Rect position, GUIContent content)
        {
            ShowCaption(position, content, GetActiveSkin().caption);
        }

        public static void ShowCaption(Rect position, string text, GUIStyle style)
        {
            ShowCaption(position, GUIContent.Scratch(text), style);
        }

        public static void ShowCaption(Rect position, Texture image, GUIStyle style)
        {
            ShowCaption(position, GUIContent.Scratch(image), style);
        }

        public static void ShowCaption(Rect position, GUIContent content, GUIStyle style)
        {
            GUIUtility.RequireGUIPass();
            if (Event.active.kind == EventType.Repaint)
                style.Draw(position, content, false, false, false, false);
        }

        // ---------------------------------------------------------------
        // Panels: a background, with an ID so that the IDs of later controls
        // stay stable and the style can show its state.

        public static void ShowPanel(Rect position, string text)
        {
            ShowPanel(position, GUIContent.Scratch(text), GetActiveSkin().panel);
        }

        public static void ShowPanel(Rect position, Texture image)
        {
            ShowPanel(position, GUIContent.Scratch(image), GetActiveSkin().panel);
        }

        public static void ShowPanel(Rect position, GUIContent content)
        {
            ShowPanel(position, content, GetActiveSkin().panel);
        }

        public static void ShowPanel(Rect position, string text, GUIStyle style)
        {
            ShowPanel(position, GUIContent.Scratch(text), style);
        }

        public static void ShowPanel(Rect position, Texture image, GUIStyle style)
        {
            ShowPanel(position, GUIContent.Scratch(image), style);
        }

        public static void ShowPanel(Rect position, GUIContent content, GUIStyle style)
        {
            GUIUtility.RequireGUIPass();
            int id = GUIUtility.NextControlID(s_PanelHint, FocusType.Inert);
            if (Event.active.kind == EventType.Repaint)
                style.Draw(position, content, id);
        }

        // ---------------------------------------------------------------
        // Textures, drawn in repaints only (no pass needed: outside one the
        // current event is not a repaint, or there is none).

        public static void PaintTexture(Rect position, Texture image)
        {
            PaintTexture(position, image, ScaleMode.StretchToFill, true, 0.0F);
        }

        public static void PaintTexture(Rect position, Texture image, ScaleMode scaleMode)
        {
            PaintTexture(position, image, scaleMode, true, 0.0F);
        }

        public static void PaintTexture(Rect position, Texture image, ScaleMode scaleMode, bool alphaBlend)
        {
            PaintTexture(position, image, scaleMode, alphaBlend, 0.0F);
        }

        // An image aspect of 0 takes the texture's own width / height.
        public static void PaintTexture(Rect position, Texture image, ScaleMode scaleMode, bool alphaBlend,
                                        float imageAspect)
        {
            Event current = Event.active;
            if (current == null || current.kind != EventType.Repaint)
                return;
            // Nothing to paint, and no aspect to keep: no image, a destroyed
            // one, or an empty image or area. A negative size mirrors the
            // image.
            if (!image || position.width == 0.0F || position.height == 0.0F)
                return;
            if (imageAspect == 0.0F)
            {
                if (image.width <= 0 || image.height <= 0)
                    return;
                imageAspect = (float)image.width / (float)image.height;
            }
            Material material = alphaBlend ? BlendedBlitMaterial : OpaqueBlitMaterial;
            float destAspect = position.width / position.height;
            Rect whole = new Rect(0.0F, 0.0F, 1.0F, 1.0F);
            switch (scaleMode)
            {
                case ScaleMode.StretchToFill:
                    Blit(position, image, whole, material);
                    break;
                case ScaleMode.ScaleAndCrop:
                    if (destAspect > imageAspect)
                    {
                        float share = imageAspect / destAspect;
                        Blit(position, image, new Rect(0.0F, (1.0F - share) * 0.5F, 1.0F, share), material);
                    }
                    else
                    {
                        float share = destAspect / imageAspect;
                        Blit(position, image, new Rect((1.0F - share) * 0.5F, 0.0F, share, 1.0F), material);
                    }
                    break;
                case ScaleMode.ScaleToFit:
                    if (destAspect > imageAspect)
                    {
                        float share = imageAspect / destAspect;
                        Rect target = new Rect(position.left + position.width * (1.0F - share) * 0.5F, position.top,
                                               position.width * share, position.height);
                        Blit(target, image, whole, material);
                    }
                    else
                    {
                        float share = destAspect / imageAspect;
                        Rect target = new Rect(position.left, position.top + position.height * (1.0F - share) * 0.5F,
                                               position.width, position.height * share);
                        Blit(target, image, whole, material);
                    }
                    break;
            }
        }

        static void Blit(Rect target, Texture image, Rect source, Material material)
        {
            Graphics.DrawTexture(target, image, source, 0, 0, 0, 0, GetTintColor(), material);
        }

        // Made on first use, and again when destroyed; hidden and never saved.
        static Material BlendedBlitMaterial
        {
            get {
                if (!Object.IsAlive(s_BlendMaterial))
                    s_BlendMaterial = MakeBlitMaterial(kBlendedBlitShader);
                return s_BlendMaterial;
            }
        }

        static Material OpaqueBlitMaterial
        {
            get {
                if (!Object.IsAlive(s_OpaqueMaterial))
                    s_OpaqueMaterial = MakeBlitMaterial(kOpaqueBlitShader);
                return s_OpaqueMaterial;
            }
        }

        static Material MakeBlitMaterial(string shaderText)
        {
            Material material = new Material(shaderText);
            material.hideFlags = HideFlags.HideAndDontSave;
            material.shader.hideFlags = HideFlags.HideAndDontSave;
            return material;
        }

        // ---------------------------------------------------------------
        // Push buttons: true in the event in which a press that began inside
        // is released inside (leaving and coming back while held counts).

        public static bool PressButton(Rect position, string text)
        {
            return PressButton(position, GUIContent.Scratch(text), GetActiveSkin().pushButton);
        }

        public static bool PressButton(Rect position, Texture image)
        {
            return PressButton(position, GUIContent.Scratch(image), GetActiveSkin().pushButton);
        }

        public static bool PressButton(Rect position, GUIContent content)
        {
            return PressButton(position, content, GetActiveSkin().pushButton);
        }

        public static bool PressButton(Rect position, string text, GUIStyle style)
        {
            return PressButton(position, GUIContent.Scratch(text), style);
        }

        public static bool PressButton(Rect position, Texture image, GUIStyle style)
        {
            return PressButton(position, GUIContent.Scratch(image), style);
        }

        public static bool PressButton(Rect position, GUIContent content, GUIStyle style)
        {
            GUIUtility.RequireGUIPass();
            int id = GUIUtility.NextControlID(s_ButtonHint, FocusType.Direct);
            Event current = Event.active;
            switch (current.KindForControl(id))
            {
                case EventType.PointerDown:
                    if (position.Encloses(current.pointerPosition))
                    {
                        GUIUtility.captureControl = id;
                        current.Consume();
                    }
                    return false;
                case EventType.PointerUp:
                    if (GUIUtility.captureControl != id)
                        return false;
                    GUIUtility.captureControl = 0;
                    current.Consume();
                    return position.Encloses(current.pointerPosition);
                case EventType.PointerDrag:
                    if (GUIUtility.captureControl == id)
                        current.Consume();
                    return false;
                case EventType.Repaint:
                    style.Draw(position, content, id);
                    return false;
                default:
                    return false;
            }
        }

        // ---------------------------------------------------------------
        // Hold buttons: true in every repaint while held with the pointer
        // over them, and once more on a release inside.

        public static bool HoldButton(Rect position, string text)
        {
            return HoldButton(position, GUIContent.Scratch(text), GetActiveSkin().pushButton, FocusType.Direct);
        }

        public static bool HoldButton(Rect position, Texture image)
        {
            return HoldButton(position, GUIContent.Scratch(image), GetActiveSkin().pushButton, FocusType.Direct);
        }

        public static bool HoldButton(Rect position, GUIContent content)
        {
            return HoldButton(position, content, GetActiveSkin().pushButton, FocusType.Direct);
        }

        public static bool HoldButton(Rect position, string text, GUIStyle style)
        {
            return HoldButton(position, GUIContent.Scratch(text), style, FocusType.Direct);
        }

        public static bool HoldButton(Rect position, Texture image, GUIStyle style)
        {
            return HoldButton(position, GUIContent.Scratch(image), style, FocusType.Direct);
        }

        public static bool HoldButton(Rect position, GUIContent content, GUIStyle style)
        {
            return HoldButton(position, content, style, FocusType.Direct);
        }

        // Drags pass through unconsumed.
        public static bool HoldButton(Rect position, GUIContent content, GUIStyle style, FocusType focus)
        {
            GUIUtility.RequireGUIPass();
            int id = GUIUtility.NextControlID(s_HoldButtonHint, focus);
            Event current = Event.active;
            switch (current.KindForControl(id))
            {
                case EventType.PointerDown:
                    if (position.Encloses(current.pointerPosition))
                    {
                        GUIUtility.captureControl = id;
                        current.Consume();
                    }
                    return false;
                case EventType.PointerUp:
                    if (GUIUtility.captureControl != id)
                        return false;
                    GUIUtility.captureControl = 0;
                    current.Consume();
                    return position.Encloses(current.pointerPosition);
                case EventType.Repaint:
                    style.Draw(position, content, id);
                    return GUIUtility.captureControl == id && position.Encloses(current.pointerPosition);
                default:
                    return false;
            }
        }

        // ---------------------------------------------------------------
        // Toggles: the value, inverted by a release inside after a press
        // inside (which sets the changed flag). Drags are not handled.

        public static bool FlipToggle(Rect position, bool value, string text)
        {
            return FlipToggle(position, value, GUIContent.Scratch(text), GetActiveSkin().checkButton);
        }

        public static bool FlipToggle(Rect position, bool value, Texture image)
        {
            return FlipToggle(position, value, GUIContent.Scratch(image), GetActiveSkin().checkButton);
        }

        public static bool FlipToggle(Rect position, bool value, GUIContent content)
        {
            return FlipToggle(position, value, content, GetActiveSkin().checkButton);
        }

        public static bool FlipToggle(Rect position, bool value, string text, GUIStyle style)
        {
            return FlipToggle(position, value, GUIContent.Scratch(text), style);
        }

        public static bool FlipToggle(Rect position, bool value, Texture image, GUIStyle style)
        {
            return FlipToggle(position, value, GUIContent.Scratch(image), style);
        }

        public static bool FlipToggle(Rect position, bool value, GUIContent content, GUIStyle style)
        {
            GUIUtility.RequireGUIPass();
            int id = GUIUtility.NextControlID(s_ToggleHint, FocusType.Direct);
            Event current = Event.active;
            switch (current.KindForControl(id))
            {
                case EventType.PointerDown:
                    if (position.Encloses(current.pointerPosition))
                    {
                        GUIUtility.captureControl = id;
                        current.Consume();
                    }
                    break;
                case EventType.PointerUp:
                    if (GUIUtility.captureControl != id)
                        break;
                    GUIUtility.captureControl = 0;
                    current.Consume();
                    if (position.Encloses(current.pointerPosition))
                    {
                        SetChangedFlag(true);
                        return !value;
                    }
                    break;
                case EventType.Repaint:
                    style.Draw(position, content, id, value);
                    break;
            }
            return value;
        }

        // ---------------------------------------------------------------
        // A row of segment buttons, one per content; the selection is the
        // index of the last one released over. The first, middle and last
        // segments draw with the skin's variants of the style, when it has
        // them.

        public static int PickTab(Rect position, int selected, string[] texts)
        {
            return PickTab(position, selected, GUIContent.ScratchArray(texts), GetActiveSkin().pushButton);
        }

        public static int PickTab(Rect position, int selected, Texture[] images)
        {
            return PickTab(position, selected, GUIContent.ScratchArray(images), GetActiveSkin().pushButton);
        }

        public static int PickTab(Rect position, int selected, GUIContent[] contents)
        {
            return PickTab(position, selected, contents, GetActiveSkin().pushButton);
        }

        public static int PickTab(Rect position, int selected, string[] texts, GUIStyle style)
        {
            return PickTab(position, selected, GUIContent.ScratchArray(texts), style);
        }

        public static int PickTab(Rect position, int selected, Texture[] images, GUIStyle style)
        {
            return PickTab(position, selected, GUIContent.ScratchArray(images), style);
        }

        public static int PickTab(Rect position, int selected, GUIContent[] contents, GUIStyle style)
        {
            GUIStyle firstStyle = null;
            GUIStyle midStyle = null;
            GUIStyle lastStyle = null;
            ResolveSegmentStyles(ref style, ref firstStyle, ref midStyle, ref lastStyle, kFirstSegmentSuffix,
                                 kMidSegmentSuffix, kLastSegmentSuffix);
            return DriveButtonGrid(position, selected, contents, contents.Length, style, firstStyle, midStyle,
                                   lastStyle);
        }

        // ---------------------------------------------------------------
        // A grid of selectable buttons, xCount to a row, all in one style.

        public static int PickFromGrid(Rect position, int selected, string[] texts, int xCount)
        {
            return PickFromGrid(position, selected, GUIContent.ScratchArray(texts), xCount, GetActiveSkin().pushButton);
        }

        public static int PickFromGrid(Rect position, int selected, Texture[] images, int xCount)
        {
            return PickFromGrid(position, selected, GUIContent.ScratchArray(images), xCount,
                                GetActiveSkin().pushButton);
        }

        public static int PickFromGrid(Rect position, int selected, GUIContent[] contents, int xCount)
        {
            return PickFromGrid(position, selected, contents, xCount, GetActiveSkin().pushButton);
        }

        public static int PickFromGrid(Rect position, int selected, string[] texts, int xCount, GUIStyle style)
        {
            return PickFromGrid(position, selected, GUIContent.ScratchArray(texts), xCount, style);
        }

        public static int PickFromGrid(Rect position, int selected, Texture[] images, int xCount, GUIStyle style)
        {
            return PickFromGrid(position, selected, GUIContent.ScratchArray(images), xCount, style);
        }

        // A null style takes the skin's button style.
        public static int PickFromGrid(Rect position, int selected, GUIContent[] contents, int xCount, GUIStyle style)
        {
            if (style == null)
                style = GetActiveSkin().pushButton;
            return DriveButtonGrid(position, selected, contents, xCount, style, style, style, style);
        }

        // The style (the skin's button style when null) and its first, middle
        // and last variants: the skin's styles named after it with the
        // suffixes; the middle one falls back to the style itself, the first
        // and last to the middle one. Without a skin there are no variants.
        static void ResolveSegmentStyles(ref GUIStyle style, ref GUIStyle firstStyle, ref GUIStyle midStyle,
                                         ref GUIStyle lastStyle, string firstSuffix, string midSuffix,
                                         string lastSuffix)
        {
            GUISkin skin = GetActiveSkin();
            if (style == null)
                style = skin.pushButton;
            string name = style.name;
            GUIStyle found = FindSkinStyle(skin, name + midSuffix);
            midStyle = found != null ? found : style;
            found = FindSkinStyle(skin, name + firstSuffix);
            firstStyle = found != null ? found : midStyle;
            found = FindSkinStyle(skin, name + lastSuffix);
            lastStyle = found != null ? found : midStyle;
        }

        static GUIStyle FindSkinStyle(GUISkin skin, string name)
        {
            return (object)skin != null ? skin.LookUpStyle(name) : null;
        }

        // The horizontal space between the cells of one row: between two
        // neighbours, the larger of their facing margins.
        static int GridGapTotal(int xCount, GUIStyle style, GUIStyle firstStyle, GUIStyle midStyle, GUIStyle lastStyle)
        {
            if (xCount < 2)
                return 0;
            if (xCount == 2)
                return Mathf.Larger(firstStyle.margin.right, lastStyle.margin.left);
            int midGap = Mathf.Larger(midStyle.margin.left, midStyle.margin.right);
            return midGap * (xCount - 3) + Mathf.Larger(firstStyle.margin.right, midStyle.margin.left) +
                   Mathf.Larger(midStyle.margin.right, lastStyle.margin.left);
        }

        // The grid controls' common part. A release picks the cell nearest to
        // the pointer, even outside the grid, and always sets the changed
        // flag; a selection outside 0 .. n - 1 is not drawn as selected.
        static int DriveButtonGrid(Rect position, int selected, GUIContent[] contents, int xCount, GUIStyle style,
                                   GUIStyle firstStyle, GUIStyle midStyle, GUIStyle lastStyle)
        {
            GUIUtility.RequireGUIPass();
            int count = contents.Length;
            // No cells, or no columns to put them in.
            if (count == 0 || xCount <= 0)
                return selected;
            int id = GUIUtility.NextControlID(s_GridHint, FocusType.Direct);
            int rows = count / xCount;
            if (count % xCount != 0)
                rows++;
            float gapX = (float)GridGapTotal(xCount, style, firstStyle, midStyle, lastStyle);
            float gapY = (float)(Mathf.Larger(style.margin.top, style.margin.bottom) * (rows - 1));
            float cellWidth = (position.width - gapX) / (float)xCount;
            float cellHeight = (position.height - gapY) / (float)rows;
            if (style.fixedWidth != 0.0F)
                cellWidth = style.fixedWidth;
            if (style.fixedHeight != 0.0F)
                cellHeight = style.fixedHeight;

            Event current = Event.active;
            switch (current.KindForControl(id))
            {
                case EventType.PointerDown:
                    if (position.Encloses(current.pointerPosition))
                    {
                        Rect[] cells = LayOutGridCells(position, count, xCount, cellWidth, cellHeight, style,
                                                       firstStyle, midStyle, lastStyle, false);
                        if (CellUnderPointer(cells, current.pointerPosition, true) != -1)
                        {
                            GUIUtility.captureControl = id;
                            current.Consume();
                        }
                    }
                    return selected;
                case EventType.PointerUp:
                    if (GUIUtility.captureControl != id)
                        return selected;
                    GUIUtility.captureControl = 0;
                    current.Consume();
                    SetChangedFlag(true);
                    return CellUnderPointer(LayOutGridCells(position, count, xCount, cellWidth, cellHeight, style,
                                                            firstStyle, midStyle, lastStyle, false),
                                            current.pointerPosition, true);
                case EventType.Repaint:
                    PaintButtonGrid(position, selected, contents, xCount, cellWidth, cellHeight, id, style, firstStyle,
                                    midStyle, lastStyle);
                    return selected;
                default:
                    return selected;
            }
        }

        // The cells in the grid's own coordinates; the selected one last, on
        // top of its neighbours' margins.
        static void PaintButtonGrid(Rect position, int selected, GUIContent[] contents, int xCount, float cellWidth,
                                    float cellHeight, int id, GUIStyle style, GUIStyle firstStyle, GUIStyle midStyle,
                                    GUIStyle lastStyle)
        {
            int count = contents.Length;
            Event current = Event.active;
            GUIClip.Push(current, (int)current.kind, position, Vector2.allZero, Vector2.allZero, false);
            try
            {
                PaintButtonGridCells(position, selected, contents, xCount, cellWidth, cellHeight, id, style, firstStyle,
                                     midStyle, lastStyle);
            }
            finally
            {
                // The grid's area leaves the clip stack even when a cell
                // could not be drawn (a null content).
                GUIClip.Pop(current, (int)current.kind);
            }
        }

        static void PaintButtonGridCells(Rect position, int selected, GUIContent[] contents, int xCount,
                                         float cellWidth, float cellHeight, int id, GUIStyle style,
                                         GUIStyle firstStyle, GUIStyle midStyle, GUIStyle lastStyle)
        {
            int count = contents.Length;
            Event current = Event.active;
            Rect local = new Rect(0.0F, 0.0F, position.width, position.height);
            Rect[] cells = LayOutGridCells(local, count, xCount, cellWidth, cellHeight, style, firstStyle, midStyle,
                                           lastStyle, false);
            int hot = GUIUtility.captureControl;
            Vector2 pointer = current.pointerPosition;
            int over = CellUnderPointer(cells, pointer, hot == id);
            GUIUtility.SetMouseUsed(GUIUtility.GetMouseUsed() || local.Encloses(pointer));
            bool inputEnabled = GetInputEnabled();
            for (int i = 0; i < count; i++)
            {
                if (i == selected)
                    continue;
                bool hover = i == over && (GUIClip.enabled || hot == id) && (hot == id || hot == 0);
                bool active = hover && hot == id && inputEnabled;
                CellStyle(i, count, style, firstStyle, midStyle, lastStyle)
                    .Draw(cells[i], contents[i], hover, active, false, false);
            }
            if (selected >= 0 && selected < count)
            {
                CellStyle(selected, count, style, firstStyle, midStyle, lastStyle)
                    .Draw(cells[selected], contents[selected], selected == over && hot == id, hot == id, true, false);
            }
        }

        static GUIStyle CellStyle(int index, int count, GUIStyle style, GUIStyle firstStyle, GUIStyle midStyle,
                                  GUIStyle lastStyle)
        {
            if (count == 1)
                return style;
            if (index == 0)
                return firstStyle;
            if (index == count - 1)
                return lastStyle;
            return midStyle;
        }

        // The cells row by row from the rect's top left, each snapped to whole
        // pixels horizontally, with the larger of two neighbours' facing
        // margins between them and the style's larger vertical margin between
        // rows.
        static Rect[] LayOutGridCells(Rect position, int count, int xCount, float cellWidth, float cellHeight,
                                      GUIStyle style, GUIStyle firstStyle, GUIStyle midStyle, GUIStyle lastStyle,
                                      bool withMargins)
        {
            float x = position.left;
            float y = position.top;
            Rect[] cells = new Rect[count];
            int column = 0;
            GUIStyle currentStyle = count > 1 ? firstStyle : style;
            for (int i = 0; i < count; i++)
            {
                Rect cell = new Rect(x, y, cellWidth, cellHeight);
                if (withMargins)
                    cell = currentStyle.margin.Add(cell);
                float left = Mathf.RoundNearest(cell.left);
                cell.width = Mathf.RoundNearest(cell.left + cell.width) - left;
                cell.left = left;
                cells[i] = cell;

                x = Mathf.RoundNearest(x);
                GUIStyle nextStyle = i + 2 == count ? lastStyle : midStyle;
                x += cellWidth + (float)Mathf.Larger(currentStyle.margin.right, nextStyle.margin.left);
                currentStyle = nextStyle;

                column++;
                if (column == xCount)
                {
                    column = 0;
                    y += cellHeight + (float)Mathf.Larger(style.margin.top, style.margin.bottom);
                    x = position.left;
                }
            }
            return cells;
        }

        // The first cell that holds the point (left and top edges inside);
        // otherwise, when asked, the nearest cell (ties to the lower index),
        // else -1.
        static int CellUnderPointer(Rect[] cells, Vector2 pointer, bool findNearest)
        {
            for (int i = 0; i < cells.Length; i++)
            {
                if (cells[i].Encloses(pointer))
                    return i;
            }
            if (!findNearest)
                return -1;
            float best = kNoNearestCell;
            int nearest = -1;
            for (int i = 0; i < cells.Length; i++)
            {
                Rect cell = cells[i];
                Vector2 clamped = new Vector2(Mathf.ClampToRange(pointer.x, cell.left, cell.left + cell.width),
                                              Mathf.ClampToRange(pointer.y, cell.top, cell.top + cell.height));
                float distance = Vector2.Difference(pointer, clamped).squaredLength;
                if (distance < best)
                {
                    best = distance;
                    nearest = i;
                }
            }
            return nearest;
        }
    }
}
