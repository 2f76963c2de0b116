using System;
using System.Collections.Generic;

namespace TorvuEngine
{
    // Control identity. A control runs anew in every pass and has no object of
    // its own: it asks for an integer ID, which stays the same from pass to
    // pass as long as the owner (a script, or a GUI window) asks in the same
    // order with the same hints. The hot control, the keyboard control, the
    // per-control state objects and the named controls are all keyed to it.
    public sealed partial class GUIUtility
    {
        // One ID list per owner: a script's instance ID or a GUI window's ID.
        static readonly Dictionary<int, IDList> s_ControlLists = new Dictionary<int, IDList>();
        // The list NextControlID draws from.
        static IDList s_CurrentList;
        static int s_CaptureControl;
        static int s_FocusedControl;

        // The control that has taken the mouse; 0 none.
        public static int captureControl
        {
            get { return s_CaptureControl; }
            set { s_CaptureControl = value; }
        }

        // The control that receives keyboard input; 0 none. Setting it, even
        // to the value it has, tells the state object of the old control that
        // it lost focus and the new one's that it gained it, and hands the
        // keyboard to the running script.
        public static int focusedControl
        {
            get { return s_FocusedControl; }
            set
            {
                IFocusListener losing = PeekStateObject(typeof(IFocusListener), s_FocusedControl) as IFocusListener;
                if (losing != null)
                    losing.OnFocusLost();
                s_FocusedControl = value;
                SetKeyboardScriptInstanceID(s_CurrentScriptID);
                IFocusListener gaining = PeekStateObject(typeof(IFocusListener), value) as IFocusListener;
                if (gaining != null)
                    gaining.OnFocusGained();
            }
        }

        // The ID of the next control, without a hint of its own.
        public static int NextControlID(FocusType focus)
        {
            return NextControlID(0, focus);
        }

        // The ID of the next control; the hint keeps controls of different
        // kinds apart, so that one that comes and goes does not shift the
        // IDs of the others. -1 while the event is used.
        public static int NextControlID(int hint, FocusType focus)
        {
            if (s_CurrentList == null)
            {
                // No pass has selected a list yet: outside a pass this is the
                // error of any GUI call made there.
                RequireGUIPass();
                throw new InvalidOperationException("No control ID list is selected: no GUI pass ran yet.");
            }
            return s_CurrentList.Next(hint, focus);
        }

        // The hint is derived from the content's text.
        public static int NextControlID(GUIContent content, FocusType focus)
        {
            return NextControlID(content.HintHash(), focus);
        }

        // The controls that follow draw their IDs from the owner's list (made
        // on first use), from its start; a layout pass rebuilds its list of
        // tabbable controls.
        internal static void SelectControlList(int ownerID, bool isWindow, bool isLayoutPass)
        {
            IDList list;
            if (!s_ControlLists.TryGetValue(ownerID, out list))
            {
                list = new IDList();
                s_ControlLists[ownerID] = list;
            }
            s_CurrentList = list;
            // The layout cache follows the owner.
            GUILayoutUtility.SelectCache(ownerID, isWindow);
            list.BeginPass(isLayoutPass);
        }

        // Called by the engine at a level load's clean-up with the instance
        // IDs of destroyed scripts that had OnGUI: their control-ID lists,
        // their controls' state objects and names, and their layout caches go.
        // Every load makes new scripts under new IDs, which would otherwise
        // leave all of this behind for the rest of the process.
        internal static void ReleaseScriptStates(int[] scriptIDs)
        {
            if (scriptIDs == null)
                return;
            List<string> names = null;
            foreach (int scriptID in scriptIDs)
            {
                IDList list;
                if (s_ControlLists.TryGetValue(scriptID, out list))
                {
                    foreach (IDList.Contents entry in list.m_Entries)
                        IDList.s_StateObjects.Remove(entry.id);
                    s_ControlLists.Remove(scriptID);
                    if (ReferenceEquals(s_CurrentList, list))
                        s_CurrentList = null;
                }
                GUILayoutUtility.ReleaseScriptCache(scriptID);
            }
            foreach (KeyValuePair<string, NamedControl> named in IDList.s_NamedControls)
            {
                if (Array.IndexOf(scriptIDs, named.Value.scriptID) < 0)
                    continue;
                if (names == null)
                    names = new List<string>();
                names.Add(named.Key);
            }
            if (names != null)
            {
                foreach (string name in names)
                    IDList.s_NamedControls.Remove(name);
            }
        }

        // The next control that takes an ID gets this name.
        public static void NameNextControl(string name)
        {
            IDList.s_PendingName = name;
        }

        // Gives keyboard focus to the control named so, and keystrokes to its
        // script. Unknown names are ignored.
        public static void FocusNamedControl(string name)
        {
            NamedControl named;
            if (name == null || !IDList.s_NamedControls.TryGetValue(name, out named))
                return;
            if (named.controlID == s_FocusedControl)
                return;
            focusedControl = named.controlID;
            // The control's window (none: -1) gets the keyboard, also when
            // asked outside a pass.
            GUI.s_FocusedWindowID = named.windowID;
            SetKeyboardScriptInstanceID(named.scriptID);
        }

        // The state object of a control, of exactly this type: made with the
        // type's parameterless constructor when there is none, or when the
        // control's object is of another type (which it replaces).
        public static object FetchStateObject(Type type, int controlID)
        {
            return IDList.FetchStateObject(type, controlID);
        }

        // The state object of a control when it is an instance of the type (a
        // derived type or an implementation counts); null otherwise. Never
        // makes one.
        public static object PeekStateObject(Type type, int controlID)
        {
            return IDList.PeekStateObject(type, controlID);
        }

        // The ID of the GUI window whose function runs; -1 outside windows.
        static int RunningWindowID()
        {
            GUI._Window running = GUI._Window.s_Current;
            return running != null ? running.m_ID : -1;
        }

        static int CurrentEventType()
        {
            Event current = Event.active;
            return current != null ? current.m_Type : -1;
        }

        // A control named with NameNextControl: where it was when it got its ID.
        internal sealed class NamedControl
        {
            // The GUI window that ran then; -1 outside windows.
            public int windowID;
            public int controlID;
            // The script whose OnGUI ran then.
            public int scriptID;

            public NamedControl(int windowID, int controlID, int scriptID)
            {
                this.windowID = windowID;
                this.controlID = controlID;
                this.scriptID = scriptID;
            }
        }

        // The control IDs of one owner.
        internal sealed class IDList
        {
            // The next fresh ID, shared by all lists: IDs are unique in the
            // process and never reused.
            internal static int s_NextID = 1;
            // State objects by control ID; they live as long as their owner.
            internal static readonly Dictionary<int, object> s_StateObjects = new Dictionary<int, object>();
            internal static readonly Dictionary<string, NamedControl> s_NamedControls =
                new Dictionary<string, NamedControl>();
            // The name of the next control that takes an ID, or null.
            internal static string s_PendingName;

            // The IDs of the owner's controls that take part in tab
            // navigation, in call order; rebuilt in every layout pass.
            internal readonly List<int> m_Focusable = new List<int>();
            // Every (hint, ID) pair the owner was given, in order of creation.
            internal readonly List<Contents> m_Entries = new List<Contents>();
            // Where the next lookup starts.
            internal int m_Cursor;

            internal struct Contents
            {
                public int hint;
                public int id;

                public Contents(int hint, int id)
                {
                    this.hint = hint;
                    this.id = id;
                }
            }

            internal void BeginPass(bool isLayoutPass)
            {
                m_Cursor = 0;
                if (isLayoutPass)
                    m_Focusable.Clear();
            }

            // The entry of this hint from the cursor on, skipping entries of
            // other hints; a miss makes a fresh ID at the end, so that this
            // control and every later one of the pass get fresh IDs, which the
            // next pass then matches again.
            internal int Next(int hint, FocusType focus)
            {
                int type = CurrentEventType();
                if (type == kUsedEventType)
                    return -1;

                int id = 0;
                bool found = false;
                for (int i = m_Cursor; i < m_Entries.Count; i++)
                {
                    if (m_Entries[i].hint != hint)
                        continue;
                    m_Cursor = i + 1;
                    id = m_Entries[i].id;
                    found = true;
                    break;
                }
                if (!found)
                {
                    id = s_NextID++;
                    m_Entries.Add(new Contents(hint, id));
                    m_Cursor = m_Entries.Count;
                }

                if (s_PendingName != null)
                {
                    s_NamedControls[s_PendingName] = new NamedControl(RunningWindowID(), id, s_CurrentScriptID);
                    s_PendingName = null;
                }
                if (type == kLayoutEventType && AcceptsKeyboard(focus))
                    m_Focusable.Add(id);
                return id;
            }

            internal static object FetchStateObject(Type type, int controlID)
            {
                object state;
                if (s_StateObjects.TryGetValue(controlID, out state) && state != null && state.GetType() == type)
                    return state;
                state = Activator.CreateInstance(type);
                s_StateObjects[controlID] = state;
                return state;
            }

            internal static object PeekStateObject(Type type, int controlID)
            {
                object state;
                if (!s_StateObjects.TryGetValue(controlID, out state))
                    return null;
                return type.IsInstanceOfType(state) ? state : null;
            }
        }
    }
}
