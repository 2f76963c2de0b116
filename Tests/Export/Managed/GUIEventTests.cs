using System;
using System.Collections;
using System.Reflection;
using System.Runtime.Serialization;
using System.Text;
using TorvuEngine;

namespace TorvuTests
{
    // Run one by one from Tests/Export/GUIEventTests.cpp.
    public static class GUIEventTests
    {
        const int kPointerDown = 0, kPointerUp = 1, kPointerMove = 2, kPointerDrag = 3, kKeyDown = 4, kKeyUp = 5;
        const int kScrollWheel = 6, kRepaint = 7, kLayout = 8, kIgnore = 11, kUsed = 12;
        // Every stored kind the enumeration has.
        static readonly int[] kAllKinds = { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 15 };

        static Event MakeEvent(int type, float x, float y)
        {
            Event e = new Event();
            GUITestInternals.Set(e, "m_Type", type);
            GUITestInternals.Set(e, "m_MousePosition", new Vector2(x, y));
            return e;
        }

        static Event MakeKey(int type, KeyCode key, char typed, Event.Modifiers modifiers)
        {
            Event e = new Event();
            e.kind = (EventType)type;
            e.keyId = key;
            e.typedCharacter = typed;
            e.modifierBits = modifiers;
            return e;
        }

        static int StoredKind(Event e)
        {
            return (int)GUITestInternals.Get(e, "m_Type");
        }

        static Event Copy(Event source)
        {
            Event copy = new Event();
            GUITestInternals.Call(typeof(Event), "CopyInternal", new[] { typeof(Event), typeof(Event) },
                                  new object[] { source, copy });
            return copy;
        }

        static void RequirePass()
        {
            GUITestInternals.Call(typeof(GUIUtility), "RequireGUIPass", Type.EmptyTypes, new object[0]);
        }

        static void ResetPassState()
        {
            GUITestInternals.Call(typeof(GUI), "ResetPassState", Type.EmptyTypes, new object[0]);
        }

        static Event BeginPass()
        {
            Event e = MakeEvent(kRepaint, 30, 40);
            GUITestInternals.Call(typeof(GUIUtility), "BeginGUI",
                                  new[] { typeof(Event), typeof(int), typeof(int), typeof(int) },
                                  new object[] { e, 0, 4321, 0 });
            return e;
        }

        static void EndPass()
        {
            GUITestInternals.Call(typeof(GUIUtility), "EndGUI", new[] { typeof(int), typeof(int) },
                                  new object[] { 0, 0 });
        }

        // The GUI state the kind filters read, put back afterwards.
        struct SavedFilterState
        {
            public Event active;
            public bool inputEnabled;
            public bool clipEnabled;
            public int hot;
            public int keyboard;
        }

        static SavedFilterState SaveFilterState()
        {
            SavedFilterState saved = new SavedFilterState();
            saved.active = Event.active;
            saved.inputEnabled = GUI.GetInputEnabled();
            saved.clipEnabled = GUIClip.enabled;
            saved.hot = (int)GUITestInternals.GetStatic(typeof(GUIUtility), "captureControl");
            saved.keyboard = (int)GUITestInternals.GetStatic(typeof(GUIUtility), "s_FocusedControl");
            return saved;
        }

        static void Restore(SavedFilterState saved)
        {
            Event.active = saved.active;
            GUI.SetInputEnabled(saved.inputEnabled);
            GUIClip.enabled = saved.clipEnabled;
            GUITestInternals.SetStatic(typeof(GUIUtility), "captureControl", saved.hot);
            // The field, so that no focus listener hears of the test.
            GUITestInternals.SetStatic(typeof(GUIUtility), "s_FocusedControl", saved.keyboard);
        }

        public static void RecordAccessorsReadAndWriteTheRecord()
        {
            Event e = new Event();
            Check.Equal(EventType.PointerDown, e.kind, "a new event is a pointer down");
            Check.Equal(Event.Modifiers.None, e.modifierBits, "no modifiers");
            Check.Equal('\0', e.typedCharacter, "no character");
            Check.Equal(KeyCode.None, e.keyId, "no key");

            GUITestInternals.Set(e, "m_MousePosition", new Vector2(1.5F, -2));
            GUITestInternals.Set(e, "m_Delta", new Vector2(3, 4));
            GUITestInternals.Set(e, "m_ClickCount", 2);
            Check.Equal(new Vector2(1.5F, -2), e.pointerPosition, "pointer position");
            Check.Equal(new Vector2(3, 4), e.pointerDelta, "pointer delta");
            Check.Equal(2, e.clickTally, "click tally");

            e.modifierBits = Event.Modifiers.Control | Event.Modifiers.FunctionKey;
            Check.Equal(66, (int)GUITestInternals.Get(e, "m_Modifiers"), "modifier bits in the record");
            Check.True(!e.shiftHeld, "shift is not held");
            e.modifierBits = Event.Modifiers.Shift | Event.Modifiers.Alt;
            Check.True(e.shiftHeld, "shift is held");

            e.typedCharacter = '\u20AC';
            Check.Equal((ushort)0x20AC, (ushort)GUITestInternals.Get(e, "m_Character"), "typed character");
            e.keyId = KeyCode.F15;
            Check.Equal((short)296, (short)GUITestInternals.Get(e, "m_KeyCode"), "key id");
            // Sixteen bits, read back sign-extended.
            e.keyId = (KeyCode)0x1FFFF;
            Check.Equal((KeyCode)(-1), e.keyId, "key id keeps the low 16 bits");

            e.Consume();
            Check.Equal(kUsed, StoredKind(e), "a consumed event is used");
            e.kind = EventType.Layout;
            Check.Equal(kLayout, StoredKind(e), "kind setter");
        }

        // The active event reads filtered; any other event reads what it
        // stores.
        public static void ActiveEventKindIsFiltered()
        {
            SavedFilterState saved = SaveFilterState();
            try
            {
                Event other = new Event();
                foreach (bool inputEnabled in new[] { true, false })
                {
                    foreach (bool clipEnabled in new[] { true, false })
                    {
                        GUI.SetInputEnabled(inputEnabled);
                        GUIClip.enabled = clipEnabled;
                        foreach (int stored in kAllKinds)
                        {
                            int expected = stored;
                            if (!inputEnabled)
                                expected =
                                    stored == kRepaint || stored == kLayout || stored == kUsed ? stored : kIgnore;
                            else if (!clipEnabled && (stored == kPointerDown || stored == kPointerUp))
                                expected = kIgnore;
                            string what = "input " + inputEnabled + ", clip " + clipEnabled + ", stored " + stored;
                            Event e = MakeEvent(stored, 1, 2);
                            Event.active = e;
                            Check.Equal((EventType)expected, e.kind, what + ": the active event");
                            bool key = expected == kKeyDown || expected == kKeyUp;
                            bool pointer = expected >= kPointerDown && expected <= kPointerDrag;
                            Check.Equal(key, e.isKeyKind, what + ": key kind");
                            Check.Equal(pointer, e.isPointerKind, what + ": pointer kind");
                            Check.Equal(stored, StoredKind(e), what + ": the record keeps its kind");

                            GUITestInternals.Set(other, "m_Type", stored);
                            Check.Equal((EventType)stored, other.kind, what + ": another event");
                        }
                    }
                }

                // Stored as given, even where it would read filtered.
                GUI.SetInputEnabled(false);
                Event active = MakeEvent(kRepaint, 0, 0);
                Event.active = active;
                active.kind = EventType.KeyDown;
                Check.Equal(kKeyDown, StoredKind(active), "the setter stores unfiltered");
                Check.Equal(EventType.Ignore, active.kind, "and the getter filters");
            }
            finally
            {
                Restore(saved);
            }
        }

        // While a control is hot and the pointer lies outside the innermost
        // clip area, pointer events reach only the hot control, key and wheel
        // events the hot control and the keyboard control.
        public static void KindForControlWithAHotControl()
        {
            const int hot = 5, keyboard = 9, other = 7;
            SavedFilterState saved = SaveFilterState();
            try
            {
                GUITestInternals.SetStatic(typeof(GUIUtility), "s_FocusedControl", keyboard);
                // Stored kind, then what controls hot, keyboard and other see
                // with the clip stack disabled and input enabled.
                int[,] table = {
                    { kPointerDown, kPointerDown, kIgnore, kIgnore },
                    { kPointerUp, kPointerUp, kIgnore, kIgnore },
                    { kPointerMove, kPointerMove, kIgnore, kIgnore },
                    { kPointerDrag, kPointerDrag, kIgnore, kIgnore },
                    { kKeyDown, kKeyDown, kKeyDown, kIgnore },
                    { kKeyUp, kKeyUp, kKeyUp, kIgnore },
                    { kScrollWheel, kScrollWheel, kScrollWheel, kIgnore },
                    { kRepaint, kRepaint, kRepaint, kRepaint },
                    { kLayout, kLayout, kLayout, kLayout },
                    { kUsed, kUsed, kUsed, kUsed },
                    { 15, 15, 15, 15 },
                };
                int[] ids = { hot, keyboard, other };
                for (int row = 0; row < table.GetLength(0); row++)
                {
                    int stored = table[row, 0];
                    Event e = MakeEvent(stored, 1, 2);
                    Event.active = e;
                    for (int column = 0; column < ids.Length; column++)
                    {
                        string what = "stored " + stored + ", control " + ids[column];
                        GUITestInternals.SetStatic(typeof(GUIUtility), "captureControl", hot);
                        GUI.SetInputEnabled(true);
                        GUIClip.enabled = false;
                        Check.Equal((EventType)table[row, column + 1], e.KindForControl(ids[column]),
                                    what + ": outside the clip area");

                        GUIClip.enabled = true;
                        Check.Equal((EventType)stored, e.KindForControl(ids[column]), what + ": inside the clip area");

                        GUI.SetInputEnabled(false);
                        bool input = stored <= kScrollWheel;
                        Check.Equal((EventType)(input ? kIgnore : stored), e.KindForControl(ids[column]),
                                    what + ": input disabled");

                        // Without a hot control every control sees the
                        // filtered kind.
                        GUITestInternals.SetStatic(typeof(GUIUtility), "captureControl", 0);
                        GUI.SetInputEnabled(true);
                        GUIClip.enabled = false;
                        Check.Equal(e.kind, e.KindForControl(ids[column]), what + ": no hot control");
                    }
                }

                // An event that is not the active one is not filtered when no
                // control is hot.
                Event.active = null;
                GUI.SetInputEnabled(false);
                Check.Equal(EventType.PointerDown, MakeEvent(kPointerDown, 0, 0).KindForControl(other),
                            "an event that is not active");
            }
            finally
            {
                Restore(saved);
            }
        }

        // A key-down event: modifier bits, typed character and key id.
        static void ExpectKey(string combination, int modifiers, int typed, int key)
        {
            Event e = Event.FromKeyCombination(combination);
            string what = "\"" + combination + "\"";
            Check.Equal(kKeyDown, StoredKind(e), what + ": a key down");
            Check.Equal(modifiers, (int)e.modifierBits, what + ": modifier bits");
            Check.Equal(typed, (int)e.typedCharacter, what + ": typed character");
            Check.Equal(key, (int)e.keyId, what + ": key id");
            Check.Equal(Vector2.allZero, e.pointerPosition, what + ": no position");
        }

        public static void KeyCombinationsBuildKeyDownEvents()
        {
            const int kFunction = 64;
            // Prefixes: '#' shift, '^' control, '&' alt, '%' command; a
            // modifier takes the character away.
            ExpectKey("a", 0, 'a', 'a');
            ExpectKey("^#a", 3, 0, 'a');
            ExpectKey("#^&%a", 15, 0, 'a');
            ExpectKey("##a", 1, 0, 'a');
            ExpectKey("A", 0, 'a', 'a');
            ExpectKey("#1", 1, 0, '1');
            // Key names, in any case.
            ExpectKey("up", kFunction, 0, 273);
            ExpectKey("^DOWN", 2 | kFunction, 0, 274);
            ExpectKey("Left", kFunction, 0, 276);
            ExpectKey("right", kFunction, 0, 275);
            ExpectKey("insert", kFunction, 0, 277);
            ExpectKey("home", kFunction, 0, 278);
            ExpectKey("end", kFunction, 0, 279);
            ExpectKey("page up", kFunction, 0, 280);
            ExpectKey("PgUp", kFunction, 0, 280);
            ExpectKey("page down", kFunction, 0, 281);
            ExpectKey("pgdown", kFunction, 0, 281);
            ExpectKey("backspace", kFunction, 0, 8);
            ExpectKey("#delete", 1 | kFunction, 0, 127);
            ExpectKey("tab", 0, 0, 9);
            ExpectKey("#tab", 1, 0, 9);
            ExpectKey("escape", 0, 0, 27);
            ExpectKey("F1", kFunction, 0, 282);
            ExpectKey("%f15", 8 | kFunction, 0, 296);
            // Return types a line feed and is no function key; space types a
            // blank without a key id.
            ExpectKey("return", 0, 10, 13);
            ExpectKey("&Return", 4, 10, 13);
            ExpectKey("space", 0, 32, 0);
            ExpectKey("^SPACE", 2, 32, 0);
            // The keypad types its characters, modifiers or not.
            ExpectKey("[0]", 0, '0', 256);
            ExpectKey("^[9]", 2, '9', 265);
            ExpectKey("[.]", 0, '.', 266);
            ExpectKey("[/]", 0, '/', 267);
            ExpectKey("[-]", 0, '-', 269);
            ExpectKey("[+]", 0, '+', 270);
            ExpectKey("[=]", 0, '=', 272);
            ExpectKey("equals", 0, '=', 272);
            ExpectKey("Enter", 0, 10, 271);
            // Not a prefix, and not a name: logged, then the first character.
            ExpectKey("$x", 0, '$', '$');
            ExpectKey("^bogus", 2, 0, 'b');
        }

        // The name is logged before the missing character is asked for.
        public static void KeyCombinationWithoutAKeyRaises()
        {
            Check.Raises(typeof(IndexOutOfRangeException), () => Event.FromKeyCombination("^#"), "prefixes alone");
            Check.Raises(typeof(IndexOutOfRangeException), () => Event.FromKeyCombination(""), "nothing");
        }

        static void ExpectEqual(Event a, Event b, string what)
        {
            Check.True(a.Equals(b) && b.Equals(a), what + ": equal both ways");
            Check.Equal(a.GetHashCode(), b.GetHashCode(), what + ": the same hash");
        }

        static void ExpectDifferent(Event a, Event b, string what)
        {
            Check.True(!a.Equals(b) && !b.Equals(a), what + ": not equal either way");
        }

        public static void EqualityAndHashCodes()
        {
            SavedFilterState saved = SaveFilterState();
            try
            {
                Event.active = null;
                Event down = MakeEvent(kPointerDown, 10, 20);
                down.modifierBits = Event.Modifiers.Alt;
                Event same = MakeEvent(kPointerDown, 10, 20);
                same.modifierBits = Event.Modifiers.Alt;
                GUITestInternals.Set(same, "m_Delta", new Vector2(5, 5));
                GUITestInternals.Set(same, "m_ClickCount", 2);
                ExpectEqual(down, same, "pointer downs at one position");
                Check.Equal(new Vector2(10, 20).GetHashCode() * 37 | 4, down.GetHashCode(), "a pointer event's hash");
                ExpectEqual(down, Copy(down), "a copy of a pointer event");
                Check.True(down.Equals(down), "the event itself");
                Event near = MakeEvent(kPointerDown, 10, 20.000002F);
                near.modifierBits = Event.Modifiers.Alt;
                Check.True(!near.pointerPosition.Equals(down.pointerPosition), "a position a little apart");
                Check.True(down.Equals(near), "positions as close as Vector2 counts the same");
                ExpectDifferent(down, MakeEvent(kPointerDown, 10, 21), "another position");
                ExpectDifferent(down, MakeEvent(kPointerDown, 10, 20), "other modifiers");
                Event up = MakeEvent(kPointerUp, 10, 20);
                up.modifierBits = Event.Modifiers.Alt;
                ExpectDifferent(down, up, "another kind");

                Event key = MakeKey(kKeyDown, KeyCode.A, 'a', Event.Modifiers.Control);
                Event keyElsewhere = MakeKey(kKeyDown, KeyCode.A, '\0', Event.Modifiers.Control);
                GUITestInternals.Set(keyElsewhere, "m_MousePosition", new Vector2(3, 3));
                ExpectEqual(key, keyElsewhere, "keys: same key and modifiers, whatever else");
                Check.Equal(97 * 37 | 2, key.GetHashCode(), "a key event's hash");
                ExpectEqual(key, Event.FromKeyCombination("^A"), "a key combination");
                ExpectDifferent(key, MakeKey(kKeyDown, KeyCode.B, 'a', Event.Modifiers.Control), "another key");
                ExpectDifferent(key, MakeKey(kKeyUp, KeyCode.A, 'a', Event.Modifiers.Control), "a key up");
                ExpectDifferent(key, MakeKey(kKeyDown, KeyCode.A, 'a', Event.Modifiers.Shift), "other modifiers");

                // Other kinds equal no other event, not even their copies.
                foreach (int kind in new[] { kScrollWheel, kRepaint, kLayout, kUsed })
                {
                    Event e = MakeEvent(kind, 10, 20);
                    Check.True(e.Equals(e), kind + " equals itself");
                    ExpectDifferent(e, Copy(e), kind + " and its copy");
                    Check.Equal(37, e.GetHashCode(), kind + ": the hash");
                }
                Check.True(!down.Equals(null), "null");
                Check.True(!down.Equals(new Vector2(10, 20)), "not an event");

                // The active event compares by its filtered kind.
                GUIClip.enabled = false;
                GUI.SetInputEnabled(true);
                Event active = MakeEvent(kPointerDown, 10, 20);
                active.modifierBits = Event.Modifiers.Alt;
                Event.active = active;
                ExpectDifferent(active, down, "a filtered pointer down");
                Check.Equal(37 | 4, active.GetHashCode(), "a filtered pointer down's hash");
            }
            finally
            {
                Restore(saved);
            }
        }

        public static void TextForms()
        {
            SavedFilterState saved = SaveFilterState();
            try
            {
                Event.active = null;
                Event brace = MakeKey(kKeyDown, KeyCode.LeftBracket, '{', Event.Modifiers.Shift);
                Check.Equal("Event:KeyDown   Character:{   Modifiers:Shift   KeyCode:LeftBracket", brace.ToString(),
                            "a key that typed a brace");
                Check.Equal("Event:KeyUp   Character:}   Modifiers:None   KeyCode:125",
                            MakeKey(kKeyUp, (KeyCode)125, '}', 0).ToString(), "a closing brace, an unnamed key");
                Check.Equal("Event:KeyDown   Modifiers:Control, FunctionKey   KeyCode:Up",
                            Event.FromKeyCombination("^up").ToString(), "a key without a character");
                Event pointer = MakeEvent(kPointerDrag, 3, 4.5F);
                Check.Equal("Event:PointerDrag   Position:(3.0, 4.5)   Modifiers:None", pointer.ToString(),
                            "a pointer event");
                Check.Equal("Repaint", MakeEvent(kRepaint, 3, 4).ToString(), "a repaint");
                Check.Equal("DragExit", MakeEvent(15, 3, 4).ToString(), "a further pointer kind");

                // The active event shows its filtered kind.
                GUI.SetInputEnabled(false);
                Event.active = brace;
                Check.Equal("Ignore", brace.ToString(), "a filtered key event");
            }
            finally
            {
                Restore(saved);
            }
        }

        // Each control kind has its own hint, computed once.
        public static void ControlHintsDifferPerKind()
        {
            string[] names = { "s_PanelHint", "s_ButtonHint", "s_HoldButtonHint", "s_ToggleHint",
                               "s_GridHint",  "s_SliderHint", "s_GroupHint",      "s_ScrollViewHint" };
            Hashtable seen = new Hashtable();
            foreach (string name in names)
            {
                int hint = (int)GUITestInternals.GetStatic(typeof(GUI), name);
                Check.True(hint != 0, name + " is not the plain hint 0");
                Check.True(!seen.ContainsKey(hint), name + " differs from " + seen[hint]);
                seen[hint] = name;
                Check.True(typeof(GUI).GetField(name, BindingFlags.Static | BindingFlags.NonPublic).IsInitOnly,
                           name + " is fixed");
            }
            Check.Equal(10.0F, (float)GUITestInternals.GetStatic(typeof(GUI), "s_ScrollStep"), "scroll step");
            Check.True(GUITestInternals.GetStatic(typeof(GUI), "s_ScrollViewStack") is Stack,
                       "a stack of scroll views");
            Check.Equal(-1, (int)GUITestInternals.GetStatic(typeof(GUI), "s_FocusedWindowID"), "no focused window");
            Check.True(typeof(GUI).GetConstructor(Type.EmptyTypes) == null, "scripts make no GUI object");
        }

        // What the pass reset touches and what it leaves: the skin, the
        // changed flag and the depth stay.
        public static void ResetPassStateLeavesSkinChangedFlagAndDepth()
        {
            Type skinType = GUITestInternals.StaticFieldType(typeof(GUI), "s_Skin");
            object before = GUITestInternals.GetStatic(typeof(GUI), "s_Skin");
            int depthBefore = GUI.depth;
            object skin = FormatterServices.GetUninitializedObject(skinType);
            try
            {
                GUITestInternals.SetStatic(typeof(GUI), "s_Skin", skin);
                GUI.SetChangedFlag(true);
                GUI.depth = 17;
                GUI.SetTintColor(new Color(0.5F, 0, 0, 1));
                GUI.SetBackdropColor(new Color(0, 0.5F, 0, 1));
                GUI.SetInkColor(new Color(0, 0, 0.5F, 1));
                GUI.SetInputEnabled(false);
                GUITestInternals.SetStatic(typeof(GUI), "s_HintTextA", "a");
                GUITestInternals.SetStatic(typeof(GUI), "s_HintTextB", "b");
                Check.Equal("a", GUI.GetHintText(), "hint text A comes first");

                ResetPassState();
                Check.True(ReferenceEquals(GUITestInternals.GetStatic(typeof(GUI), "s_Skin"), skin), "the skin stays");
                Check.True(GUI.GetChangedFlag(), "the changed flag stays");
                Check.Equal(17, GUI.depth, "the depth stays");
                Check.Same(new Color(1, 1, 1, 1), GUI.GetTintColor(), "tint");
                Check.Same(new Color(1, 1, 1, 1), GUI.GetBackdropColor(), "backdrop");
                Check.Same(new Color(1, 1, 1, 1), GUI.GetInkColor(), "ink");
                Check.True(GUI.GetInputEnabled(), "input enabled");
                Check.Equal("", GUI.GetHintText(), "no hint text");

                GUITestInternals.SetStatic(typeof(GUI), "s_HintTextB", "b");
                Check.Equal("b", GUI.GetHintText(), "hint text B without A");
            }
            finally
            {
                GUITestInternals.SetStatic(typeof(GUI), "s_Skin", before);
                GUITestInternals.SetStatic(typeof(GUI), "s_HintTextB", "");
                GUI.SetChangedFlag(false);
                GUI.depth = depthBefore;
            }
        }

        // The skin accessors, like the controls, need a running pass.
        public static void SkinAccessorsNeedAPass()
        {
            Type passError = null;
            try
            {
                RequirePass();
            }
            catch (Exception e)
            {
                passError = e.GetType();
            }
            Check.True(passError != null, "no pass is running");
            Check.Raises(passError, () => GUI.GetActiveSkin(), "GetActiveSkin");
            Check.Raises(passError, () => GUI.SetActiveSkin(null), "SetActiveSkin");
        }

        static int s_Switches;

        static void CountSwitch()
        {
            s_Switches++;
        }

        // Null and destroyed skins select the built-in skin; the callback
        // hears of every switch; a skin a script set is gone at the next pass.
        public static void SkinSwitchesInsideAPass()
        {
            Type skinType = GUITestInternals.StaticFieldType(typeof(GUI), "s_Skin");
            Type callbackType = GUITestInternals.StaticFieldType(typeof(GUI), "s_SkinSwitched");
            object callbackBefore = GUITestInternals.GetStatic(typeof(GUI), "s_SkinSwitched");
            MethodInfo count =
                typeof(GUIEventTests).GetMethod("CountSwitch", BindingFlags.Static | BindingFlags.NonPublic);
            // A skin object the engine never made: to the engine object's truth
            // test it is a destroyed one.
            GUISkin dead = (GUISkin)FormatterServices.GetUninitializedObject(skinType);
            BeginPass();
            try
            {
                GUISkin builtin =
                    (GUISkin)GUITestInternals.Call(typeof(GUIUtility), "CurrentBuiltinSkin", Type.EmptyTypes);
                Check.True(ReferenceEquals(GUI.GetActiveSkin(), builtin), "the pass starts with the built-in skin");
                GUITestInternals.SetStatic(typeof(GUI), "s_SkinSwitched", Delegate.CreateDelegate(callbackType, count));
                s_Switches = 0;

                GUI.SetActiveSkin(dead);
                Check.True(ReferenceEquals(GUI.GetActiveSkin(), builtin), "a destroyed skin selects the built-in skin");
                Check.Equal(1, s_Switches, "the callback after the switch");
                GUI.SetActiveSkin(null);
                Check.True(ReferenceEquals(GUI.GetActiveSkin(), builtin), "null selects the built-in skin");
                Check.Equal(2, s_Switches, "the callback after every switch");
                if ((object)builtin != null)
                {
                    FieldInfo current =
                        typeof(GUISkin).GetField("s_CurrentSkin", BindingFlags.Static | BindingFlags.NonPublic);
                    Check.True(ReferenceEquals(current.GetValue(null), builtin),
                               "the built-in skin is the current skin");
                }

                // As a script that kept a skin of its own.
                GUITestInternals.SetStatic(typeof(GUI), "s_Skin", dead);
                EndPass();
                GUITestInternals.SetStatic(typeof(GUI), "s_SkinSwitched", null);
                BeginPass();
                Check.True(ReferenceEquals(GUI.GetActiveSkin(), builtin),
                           "the next pass starts with the built-in skin");
            }
            finally
            {
                GUITestInternals.SetStatic(typeof(GUI), "s_SkinSwitched", callbackBefore);
                EndPass();
            }
        }

        // A skin of the script's own is kept and made current until the next
        // pass starts, or until it is destroyed.
        public static void ALiveSkinIsKeptUntilTheNextPass()
        {
            Type callbackType = GUITestInternals.StaticFieldType(typeof(GUI), "s_SkinSwitched");
            object callbackBefore = GUITestInternals.GetStatic(typeof(GUI), "s_SkinSwitched");
            MethodInfo count =
                typeof(GUIEventTests).GetMethod("CountSwitch", BindingFlags.Static | BindingFlags.NonPublic);
            FieldInfo current = typeof(GUISkin).GetField("s_CurrentSkin", BindingFlags.Static | BindingFlags.NonPublic);
            GUISkin mine = (GUISkin)ScriptableObject.CreateInstance("GUISkin");
            Check.True(mine, "a skin of the script's own");
            GUITestInternals.Set(mine, "m_Font", GUIEventProbe.skinFont);
            BeginPass();
            try
            {
                GUISkin builtin =
                    (GUISkin)GUITestInternals.Call(typeof(GUIUtility), "CurrentBuiltinSkin", Type.EmptyTypes);
                GUITestInternals.SetStatic(typeof(GUI), "s_SkinSwitched", Delegate.CreateDelegate(callbackType, count));
                s_Switches = 0;
                GUI.SetActiveSkin(mine);
                Check.True(ReferenceEquals(GUI.GetActiveSkin(), mine), "the script's skin is active");
                Check.True(ReferenceEquals(current.GetValue(null), mine), "and current");
                Check.Equal(1, s_Switches, "the callback after the switch");

                EndPass();
                BeginPass();
                Check.True(ReferenceEquals(GUI.GetActiveSkin(), builtin), "the next pass starts with the built-in one");
                Check.Equal(2, s_Switches, "the pass start switches too");

                GUI.SetActiveSkin(mine);
                Check.True(ReferenceEquals(GUI.GetActiveSkin(), mine), "the script's skin again");
                TorvuEngine.Object.DestroyImmediate(mine);
                GUI.SetActiveSkin(mine);
                Check.True(ReferenceEquals(GUI.GetActiveSkin(), builtin), "a destroyed skin selects the built-in skin");
                Check.Equal(4, s_Switches, "the callback after every switch");
            }
            finally
            {
                GUITestInternals.SetStatic(typeof(GUI), "s_SkinSwitched", callbackBefore);
                EndPass();
            }
        }

        static void SameMatrix(Matrix4x4 expected, Matrix4x4 actual, string what)
        {
            Check.True(expected.Equals(actual), what + ": expected " + expected.m00 + ", " + expected.m11 + ", got " +
                                                    actual.m00 + ", " + actual.m11);
        }

        // The matrix goes to the clip stack, which moves the active event's
        // pointer into the new space.
        public static void TransformMovesTheActiveEvent()
        {
            Event e = BeginPass();
            try
            {
                SameMatrix(Matrix4x4.unitMatrix, GUI.GetTransform(), "the pass starts untransformed");
                Matrix4x4 scale = Matrix4x4.unitMatrix;
                scale.m00 = 2;
                scale.m11 = 2;
                GUI.SetTransform(scale);
                SameMatrix(scale, GUI.GetTransform(), "the matrix is stored");
                Check.Equal(new Vector2(15, 20), e.pointerPosition, "the pointer in the scaled space");
                GUI.SetTransform(Matrix4x4.unitMatrix);
                Check.Equal(new Vector2(30, 40), e.pointerPosition, "back in screen space");
            }
            finally
            {
                GUI.SetTransform(Matrix4x4.unitMatrix);
                EndPass();
            }
        }

        // A named control is focused through GUI as through GUIUtility.
        public static void NamedControlsAreFocusedByName()
        {
            SavedFilterState saved = SaveFilterState();
            BeginPass();
            try
            {
                GUI.NameNextControl("name field");
                int named = (int)GUITestInternals.Call(typeof(GUIUtility), "NextControlID", new[] { typeof(FocusType) },
                                                       new object[] { FocusType.Tabbable });
                int unnamed =
                    (int)GUITestInternals.Call(typeof(GUIUtility), "NextControlID", new[] { typeof(FocusType) },
                                               new object[] { FocusType.Tabbable });
                Check.True(named != unnamed, "two controls");
                GUITestInternals.SetStatic(typeof(GUIUtility), "s_FocusedControl", unnamed);
                GUI.FocusNamedControl("name field");
                Check.Equal(named, (int)GUITestInternals.GetStatic(typeof(GUIUtility), "focusedControl"),
                            "the named control");
                GUI.FocusNamedControl("no such control");
                Check.Equal(named, (int)GUITestInternals.GetStatic(typeof(GUIUtility), "focusedControl"),
                            "an unknown name");
            }
            finally
            {
                EndPass();
                Restore(saved);
            }
        }
    }

    // Steps of the native tests.
    public static class GUIEventProbe
    {
        static Event[] s_Copies;

        // The font of the skins the tests make.
        public static Font skinFont;

        public static void UseSkinFont(Font font)
        {
            skinFont = font;
        }

        // Every key id has a name in the native key table.
        public static string KeyCodesAndNames()
        {
            StringBuilder text = new StringBuilder();
            foreach (KeyCode key in Enum.GetValues(typeof(KeyCode)))
                text.Append((int)key).Append(' ').Append(key).Append('\n');
            return text.ToString();
        }

        // Copies of an event, each with a text of its own, kept until
        // DropCopies.
        public static void MakeCopies(Event source, int count)
        {
            s_Copies = new Event[count];
            for (int i = 0; i < count; i++)
            {
                s_Copies[i] = new Event();
                GUITestInternals.Call(typeof(Event), "CopyInternal", new[] { typeof(Event), typeof(Event) },
                                      new object[] { source, s_Copies[i] });
            }
        }

        public static void DropCopies()
        {
            s_Copies = null;
            GC.Collect();
            GC.WaitForPendingFinalizers();
            GC.Collect();
            GC.WaitForPendingFinalizers();
        }
    }
}
