namespace TorvuEngine
{
    // Groups and scroll views: containers that open a clip area on the
    // native clip stack, so that the controls inside work in the container's
    // own coordinates and are cut at its edges. A group only moves and cuts;
    // a scroll view also scrolls its contents and shows scrollbars where the
    // contents do not fit.
    public sealed partial class GUI
    {
        // A wheel notch scrolls by this many pixels.
        const float kScrollViewWheelStep = 20.0F;

        // ---------------------------------------------------------------
        // Groups

        public static void OpenGroup(Rect position)
        {
            OpenGroup(position, GUIContent.blank, GUIStyle.blank);
        }

        public static void OpenGroup(Rect position, string text)
        {
            OpenGroup(position, GUIContent.Scratch(text), GUIStyle.blank);
        }

        public static void OpenGroup(Rect position, Texture image)
        {
            OpenGroup(position, GUIContent.Scratch(image), GUIStyle.blank);
        }

        public static void OpenGroup(Rect position, GUIContent content)
        {
            OpenGroup(position, content, GUIStyle.blank);
        }

        public static void OpenGroup(Rect position, GUIStyle style)
        {
            OpenGroup(position, GUIContent.blank, style);
        }

        public static void OpenGroup(Rect position, string text, GUIStyle style)
        {
            OpenGroup(position, GUIContent.Scratch(text), style);
        }

        public static void OpenGroup(Rect position, Texture image, GUIStyle style)
        {
            OpenGroup(position, GUIContent.Scratch(image), style);
        }

        // The controls up to the matching CloseGroup are placed relative to
        // the group's top-left corner and cut at its edges. A group with a
        // content or a style draws it as its background.
        public static void OpenGroup(Rect position, GUIContent content, GUIStyle style)
        {
            GUIUtility.RequireGUIPass();
            int id = GUIUtility.NextControlID(s_GroupHint, FocusType.Inert);
            if (content != GUIContent.blank || style != GUIStyle.blank)
            {
                Event current = Event.active;
                if (current.kind == EventType.Repaint)
                    style.Draw(position, content, id);
                else if (position.Encloses(current.m_MousePosition))
                    GUIUtility.mouseUsed = true;
            }
            GUIClip.Push(position);
        }

        public static void CloseGroup()
        {
            Event current = Event.active;
            GUIClip.Pop(current, current.m_Type);
        }

        // ---------------------------------------------------------------
        // Scroll views

        public static Vector2 OpenScrollView(Rect position, Vector2 scrollPosition, Rect viewRect)
        {
            return OpenScrollView(position, scrollPosition, viewRect, false, false);
        }

        public static Vector2 OpenScrollView(Rect position, Vector2 scrollPosition, Rect viewRect,
                                             bool alwaysShowHorizontal, bool alwaysShowVertical)
        {
            GUISkin skin = GetActiveSkin();
            return OpenScrollView(position, scrollPosition, viewRect, alwaysShowHorizontal, alwaysShowVertical,
                                  skin.scrollTrackH, skin.scrollTrackV, skin.scrollArea);
        }

        public static Vector2 OpenScrollView(Rect position, Vector2 scrollPosition, Rect viewRect,
                                             GUIStyle horizontalScrollbar, GUIStyle verticalScrollbar)
        {
            return OpenScrollView(position, scrollPosition, viewRect, false, false, horizontalScrollbar,
                                  verticalScrollbar,
                                  GetActiveSkin().scrollArea);
        }

        // Without a background.
        public static Vector2 OpenScrollView(Rect position, Vector2 scrollPosition, Rect viewRect,
                                             bool alwaysShowHorizontal, bool alwaysShowVertical,
                                             GUIStyle horizontalScrollbar, GUIStyle verticalScrollbar)
        {
            return OpenScrollView(position, scrollPosition, viewRect, alwaysShowHorizontal, alwaysShowVertical,
                                  horizontalScrollbar, verticalScrollbar, null);
        }

        // Shows the part of viewRect at scrollPosition inside position; the
        // controls up to the matching CloseScrollView are placed in viewRect's
        // coordinates. A scrollbar shows where the view rect does not fit (or
        // always, with the flag). Returns the scroll position the user chose,
        // which includes changes by the wheel or ScrollIntoView made since the
        // last opening. A null or blank background draws nothing.
        public static Vector2 OpenScrollView(Rect position, Vector2 scrollPosition, Rect viewRect,
                                             bool alwaysShowHorizontal, bool alwaysShowVertical,
                                             GUIStyle horizontalScrollbar, GUIStyle verticalScrollbar,
                                             GUIStyle background)
        {
            GUIUtility.RequireGUIPass();
            int id = GUIUtility.NextControlID(s_ScrollViewHint, FocusType.Inert);
            // An event already used gives no real ID: its scroll view works on
            // a state of its own, so that nothing it does reaches other views.
            ScrollViewState state =
                id == -1 ? new ScrollViewState()
                         : (ScrollViewState)GUIUtility.FetchStateObject(typeof(ScrollViewState), id);
            if (state.apply)
            {
                scrollPosition = state.scrollPosition;
                state.apply = false;
            }
            state.position = position;
            state.scrollPosition = scrollPosition;
            state.visibleRect =
                new Rect(viewRect.left, viewRect.top,
                         position.width - verticalScrollbar.fixedWidth + verticalScrollbar.margin.left,
                         position.height - horizontalScrollbar.fixedHeight + horizontalScrollbar.margin.top);
            s_ScrollViewStack.Push(state);

            Rect clip = position;
            Event current = Event.active;
            EventType kind = current.kind;
            if (kind == EventType.Layout)
            {
                // The IDs the two scrollbars take in the other passes, so
                // that the controls after the view keep theirs.
                ReserveScrollbarIDs();
                ReserveScrollbarIDs();
            }
            else if (kind != EventType.Used)
            {
                bool needHorizontal = alwaysShowHorizontal || viewRect.width > position.width;
                if (needHorizontal)
                    clip.height -= horizontalScrollbar.fixedHeight + horizontalScrollbar.margin.top;
                bool needVertical = alwaysShowVertical || viewRect.height > clip.height;
                if (needVertical)
                {
                    clip.width -= verticalScrollbar.fixedWidth + verticalScrollbar.margin.left;
                    // The vertical scrollbar may take the width the contents
                    // needed.
                    if (!needHorizontal && viewRect.width > clip.width)
                    {
                        needHorizontal = true;
                        clip.height -= horizontalScrollbar.fixedHeight + horizontalScrollbar.margin.top;
                    }
                }

                if (kind == EventType.Repaint && background != null && background != GUIStyle.blank)
                    background.Draw(position, position.Encloses(current.m_MousePosition), false, false, false);

                if (needHorizontal)
                {
                    Rect bar = new Rect(position.left, position.highY - horizontalScrollbar.fixedHeight, clip.width,
                                        horizontalScrollbar.fixedHeight);
                    scrollPosition.x =
                        ScrollBarHorizontal(bar, scrollPosition.x, clip.width, 0.0F, viewRect.width,
                                            horizontalScrollbar);
                }
                else
                {
                    ReserveScrollbarIDs();
                    scrollPosition.x = 0.0F;
                }

                if (needVertical)
                {
                    Rect bar = new Rect(clip.highX + verticalScrollbar.margin.left, clip.top,
                                        verticalScrollbar.fixedWidth, clip.height);
                    scrollPosition.y =
                        ScrollBarVertical(bar, scrollPosition.y, clip.height, 0.0F, viewRect.height, verticalScrollbar);
                }
                else
                {
                    ReserveScrollbarIDs();
                    scrollPosition.y = 0.0F;
                }
            }

            GUIClip.Push(clip, new Vector2(Mathf.RoundNearest(-scrollPosition.x - viewRect.left),
                                           Mathf.RoundNearest(-scrollPosition.y - viewRect.top)));
            return scrollPosition;
        }

        // The IDs one scrollbar takes: its slider and its two arrow buttons.
        static void ReserveScrollbarIDs()
        {
            GUIUtility.NextControlID(s_SliderHint, FocusType.Inert);
            GUIUtility.NextControlID(s_HoldButtonHint, FocusType.Inert);
            GUIUtility.NextControlID(s_HoldButtonHint, FocusType.Inert);
        }

        // Closes the innermost scroll view: scrolls it to the rects asked for
        // by ScrollIntoView, and by the wheel over it. Both reach the caller
        // at the next opening. Raises InvalidOperationException when no
        // scroll view is open.
        public static void CloseScrollView()
        {
            ScrollViewState state = (ScrollViewState)s_ScrollViewStack.Pop();
            if (state.hasTarget)
            {
                Rect target = state.targetRect;
                Vector2 hi = GUIClip.Clip(new Vector2(target.highX, target.highY));
                Vector2 lo = GUIClip.Clip(new Vector2(target.left, target.top));
                state.scrollPosition.x = ScrollToShow(state.scrollPosition.x, state.visibleRect.left,
                                                      state.visibleRect.width, lo.x, hi.x);
                state.scrollPosition.y = ScrollToShow(state.scrollPosition.y, state.visibleRect.top,
                                                      state.visibleRect.height, lo.y, hi.y);
                state.apply = true;
                state.hasTarget = false;
            }

            GUIUtility.RequireGUIPass();
            Event current = Event.active;
            GUIClip.Pop(current, current.m_Type);
            if (current.kind == EventType.ScrollWheel && state.position.Encloses(current.m_MousePosition))
            {
                state.scrollPosition =
                    Vector2.Sum(state.scrollPosition, Vector2.Scaled(current.m_Delta, kScrollViewWheelStep));
                state.apply = true;
                current.Consume();
            }
        }

        // The scroll position along one axis that shows the span lo to hi of
        // the contents: the far edge is brought in first, then the near edge,
        // measured against the view as the first step left it, so that a
        // span longer than the view ends aligned to its near edge.
        static float ScrollToShow(float scroll, float visibleStart, float visibleLength, float lo, float hi)
        {
            float start = visibleStart + scroll;
            float end = start + visibleLength;
            if (hi > end)
                scroll += hi - end;
            start = visibleStart + scroll;
            if (lo < start)
                scroll -= start - lo;
            return scroll;
        }

        // Asks the innermost open scroll view to scroll so that the rect (in
        // the current coordinates) shows; requests made before the view closes
        // add up to their union.
        public static void ScrollIntoView(Rect position)
        {
            ScrollViewState state = (ScrollViewState)s_ScrollViewStack.Peek();
            Vector2 lo = GUIClip.Unclip(new Vector2(position.left, position.top));
            Vector2 hi = GUIClip.Unclip(new Vector2(position.highX, position.highY));
            if (!state.hasTarget)
            {
                state.targetRect = new Rect(lo.x, lo.y, hi.x - lo.x, hi.y - lo.y);
                state.hasTarget = true;
                return;
            }
            Rect target = state.targetRect;
            float left = Mathf.Smaller(lo.x, target.left);
            float top = Mathf.Smaller(lo.y, target.top);
            float right = Mathf.Larger(hi.x, target.highX);
            float bottom = Mathf.Larger(hi.y, target.highY);
            state.targetRect = new Rect(left, top, right - left, bottom - top);
        }
    }
}
