using System.Collections.Generic;

namespace TorvuEngine
{
    // The automatic layout's passes. The layout pass of an owner (a script or
    // a GUI window) builds a fresh tree of nodes under its top-level group; at
    // the end of that pass the tree is measured and placed; the other passes
    // of the owner read the cached tree and its rects. Main thread only; a
    // script's cache lives until the level load after the script's
    // destruction, a window's for the rest of the process.
    public sealed partial class GUILayoutUtility
    {
        // The layout state of one script or window.
        internal sealed class LayoutCache
        {
            internal GUILayoutGroup m_TopLevel;
            internal Stack<GUILayoutGroup> m_GroupStack;
            // Its entries are groups laid out on their own.
            internal GUILayoutGroup m_FreeGroups;

            internal LayoutCache()
            {
                m_TopLevel = new GUILayoutGroup();
                m_GroupStack = new Stack<GUILayoutGroup>();
                m_FreeGroups = new GUILayoutGroup();
                m_GroupStack.Push(m_TopLevel);
            }
        }

        const int kLayoutEventType = (int)EventType.Layout;

        static readonly Dictionary<int, LayoutCache> s_ScriptCaches = new Dictionary<int, LayoutCache>();
        static readonly Dictionary<int, LayoutCache> s_WindowCaches = new Dictionary<int, LayoutCache>();
        internal static int s_CurrentOwnerID = -1;
        internal static GUILayoutGroup s_TopLevel;
        internal static Stack<GUILayoutGroup> s_GroupStack = new Stack<GUILayoutGroup>();
        internal static GUILayoutGroup s_FreeGroups;
        internal static Rect s_UnitRect = new Rect(0.0F, 0.0F, 1.0F, 1.0F);
        // Marks an entry as a gap: space without margins.
        internal static GUIStyle s_GapStyle = new GUIStyle();

        GUILayoutUtility()
        {
        }

        internal static GUIStyle gapStyle
        {
            get
            {
                s_GapStyle.expandWidth = false;
                return s_GapStyle;
            }
        }

        // The owner's cache (made on first use) becomes the current one.
        internal static LayoutCache SelectCache(int ownerID, bool isWindow)
        {
            s_CurrentOwnerID = ownerID;
            Dictionary<int, LayoutCache> caches = isWindow ? s_WindowCaches : s_ScriptCaches;
            LayoutCache cache;
            if (!caches.TryGetValue(ownerID, out cache))
            {
                cache = new LayoutCache();
                caches[ownerID] = cache;
            }
            s_GroupStack = cache.m_GroupStack;
            s_TopLevel = cache.m_TopLevel;
            s_FreeGroups = cache.m_FreeGroups;
            return cache;
        }

        // A destroyed script's cache (GUIUtility.ReleaseScriptStates). The
        // current tree stays reachable through the statics until the next
        // pass selects another owner's.
        internal static void ReleaseScriptCache(int scriptID)
        {
            s_ScriptCaches.Remove(scriptID);
        }

        internal static void StartLayout(int scriptID)
        {
            Start(SelectCache(scriptID, false), null, null, -1);
        }

        // Before a window's function runs: its top-level group takes the
        // window's style and options and stands for the window.
        internal static void StartWindowLayout(int windowID, GUIStyle style, GUILayoutOption[] options)
        {
            Start(SelectCache(windowID, true), style, options, windowID);
        }

        // Before a window's function runs in any pass: a pass other than the
        // layout one reads the window's cached tree from its start and at its
        // top level, as a script's pass does; the layout pass's tree was
        // started by StartWindowLayout just before.
        internal static void ResumeWindowLayout(int windowID)
        {
            LayoutCache cache = SelectCache(windowID, true);
            if (!IsLayoutEvent())
                Start(cache, null, null, windowID);
        }

        static void Start(LayoutCache cache, GUIStyle style, GUILayoutOption[] options, int windowID)
        {
            if (IsLayoutEvent())
            {
                GUILayoutGroup topLevel = new GUILayoutGroup();
                if (windowID != -1)
                {
                    topLevel.style = style;
                    if (options != null)
                        topLevel.AdoptOptions(options);
                    topLevel.m_IsWindow = true;
                    topLevel.m_WindowID = windowID;
                }
                cache.m_TopLevel = topLevel;
                cache.m_FreeGroups = new GUILayoutGroup();
            }
            else
            {
                // A later pass reads the tree from its start, even when it is
                // not the first pass since the layout one.
                cache.m_TopLevel.ResetCursor();
                cache.m_FreeGroups.ResetCursor();
            }
            // Every pass starts at the top level, whatever the pass before
            // left on the stack.
            cache.m_GroupStack.Clear();
            cache.m_GroupStack.Push(cache.m_TopLevel);
            s_TopLevel = cache.m_TopLevel;
            s_GroupStack = cache.m_GroupStack;
            s_FreeGroups = cache.m_FreeGroups;
        }

        // At the end of a script's layout pass.
        internal static void FinishLayout()
        {
            if (IsLayoutEvent())
                ArrangeAll();
        }

        // Measures and places the current owner's tree and its free groups.
        internal static void ArrangeAll()
        {
            GUILayoutGroup topLevel = s_TopLevel;
            if (topLevel == null)
                return;
            if (topLevel.m_WindowID == -1)
            {
                topLevel.MeasureWidth();
                topLevel.PlaceX(0.0F, System.Math.Min((float)Screen.width, topLevel.m_MaxWidth));
                topLevel.MeasureHeight();
                topLevel.PlaceY(0.0F, System.Math.Min((float)Screen.height, topLevel.m_MaxHeight));
            }
            else
            {
                ArrangeGroup(topLevel);
            }
            if (s_FreeGroups != null)
                ArrangeFreeGroups(s_FreeGroups);
        }

        // A group laid out by itself: a window's group takes the window's
        // position and, within its limits, its size, and resizes the window
        // when they differ; any other group keeps its position and the limits
        // it had before measuring.
        internal static void ArrangeGroup(GUILayoutGroup group)
        {
            if (group.m_IsWindow)
            {
                GUI._Window window = GUI._Window.Find(group.m_WindowID);
                if (window != null)
                {
                    Rect frame = window.m_Rect;
                    group.MeasureWidth();
                    group.PlaceX(frame.left, LayoutNode.Clamp(frame.width, group.m_MinWidth, group.m_MaxWidth));
                    group.MeasureHeight();
                    group.PlaceY(frame.top, LayoutNode.Clamp(frame.height, group.m_MinHeight, group.m_MaxHeight));
                    if (!group.m_Rect.Equals(window.m_Rect))
                    {
                        window.m_Rect = group.m_Rect;
                        window.m_Moved = true;
                    }
                    return;
                }
                // A window that is gone: the group is laid out where it is.
            }
            float minWidth = group.m_MinWidth;
            float maxWidth = group.m_MaxWidth;
            group.MeasureWidth();
            group.PlaceX(group.m_Rect.left, LayoutNode.Clamp(group.m_MaxWidth, minWidth, maxWidth));
            float minHeight = group.m_MinHeight;
            float maxHeight = group.m_MaxHeight;
            group.MeasureHeight();
            group.PlaceY(group.m_Rect.top, LayoutNode.Clamp(group.m_MaxHeight, minHeight, maxHeight));
        }

        internal static void ArrangeFreeGroups(GUILayoutGroup holder)
        {
            foreach (LayoutNode entry in holder.m_Entries)
            {
                GUILayoutGroup group = entry as GUILayoutGroup;
                if (group != null)
                    ArrangeGroup(group);
            }
            holder.m_EntryCursor = 0;
        }

        static bool IsLayoutEvent()
        {
            Event current = Event.active;
            return current != null && current.m_Type == kLayoutEventType;
        }
    }
}
