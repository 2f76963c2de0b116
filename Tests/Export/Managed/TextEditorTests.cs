using System;
using System.Collections;
using System.Collections.Generic;
using TorvuEngine;
using Op = TorvuEngine.TextEditor.TextEditOp;

namespace TorvuTests
{
    // What the text editor tests share: the font the native test makes (the
    // test data has none; every glyph advances 10 pixels, lines are 12 apart),
    // editors on styles measuring with it, and the editor's statics.
    public static class TextEditorProbe
    {
        public static Font font;

        public static GUIStyle Style(bool wordWrap)
        {
            GUIStyle style = new GUIStyle();
            style.font = font;
            style.wordWrap = wordWrap;
            return style;
        }

        // A multi-line editor over 400 x 200 at the origin, so that index i
        // of line l is drawn at (10 i', 12 l) with i' its column.
        public static TextEditor Editor(string text, int cursor, int anchor)
        {
            TextEditor editor = new TextEditor();
            editor.m_Content.text = text;
            editor.m_Style = Style(false);
            editor.m_Position = new Rect(0, 0, 400, 200);
            editor.m_Multiline = true;
            editor.m_CursorIndex = cursor;
            editor.m_SelectIndex = anchor;
            return editor;
        }

        public static string State(TextEditor editor)
        {
            return "\"" + editor.m_Content.text + "\" cursor " + editor.m_CursorIndex + " anchor " +
                   editor.m_SelectIndex;
        }

        public static IDictionary KeyActions()
        {
            TextEditor.BuildKeyActions();
            return (IDictionary)GUITestInternals.GetStatic(typeof(TextEditor), "s_KeyActions");
        }

        // The default bindings in binding order: (combination, operation).
        public static List<KeyValuePair<string, Op>> DefaultBindings()
        {
            Array rows = (Array)GUITestInternals.GetStatic(typeof(TextEditor), "s_DefaultBindings");
            List<KeyValuePair<string, Op>> bindings = new List<KeyValuePair<string, Op>>();
            foreach (object row in rows)
                bindings.Add(new KeyValuePair<string, Op>((string)GUITestInternals.Get(row, "combination"),
                                                          (Op)GUITestInternals.Get(row, "op")));
            return bindings;
        }

        // Logs one line for each value without an operation (run by the
        // native test, which checks the log); nothing changes.
        public static void RunUnhandledOperations()
        {
            TextEditor editor = Editor("abc def", 2, 5);
            editor.m_HasVisualCursorPos = true;
            foreach (int value in new int[] { 8, 9, 24, 25, 38, 44, -1 })
            {
                Check.Equal(false, editor.RunOperation((Op)value), "value " + value + " runs nothing");
                Check.Equal("\"abc def\" cursor 2 anchor 5", State(editor), "value " + value + " changes nothing");
            }
            Check.True(editor.m_HasVisualCursorPos, "the remembered position stays");
        }
    }

    // The editor on its own: key bindings, operations, boundaries, clicks.
    public static class TextEditorTests
    {
        // "one two-three": o0 n1 e2 _3 t4 w5 o6 -7 t8 h9 r10 e11 e12, length 13.
        const string S = "one two-three";
        // Three lines: "abc def" 0..7 (line feed at 7), "xy" 8..10 (line feed
        // at 10), "longer line" 11..22.
        const string M = "abc def\nxy\nlonger line";

        class Row
        {
            public string keys;
            public Op op;
            public string text;
            public int cursor;
            public int anchor;
            public string buffer;
            public string expectedText;
            public int expectedCursor;
            public int expectedAnchor;
            public bool expectedResult;
            public string expectedBuffer;

            public override string ToString()
            {
                return (keys != null ? "key \"" + keys + "\"" : op.ToString()) + " on \"" + text.Replace("\n", "\\n") +
                       "\" cursor " + cursor + " anchor " + anchor;
            }
        }

        // A key combination on (text, cursor, anchor): the text, cursor,
        // anchor after it and what the bound operation returned; the text
        // stays where expectedText is null.
        static Row K(string keys, string text, int cursor, int anchor, int expectedCursor, int expectedAnchor,
                     bool expectedResult = false, string expectedText = null)
        {
            Row row = new Row();
            row.keys = keys;
            row.text = text;
            row.cursor = cursor;
            row.anchor = anchor;
            row.expectedText = expectedText ?? text;
            row.expectedCursor = expectedCursor;
            row.expectedAnchor = expectedAnchor;
            row.expectedResult = expectedResult;
            return row;
        }

        // The same for an operation run through RunOperation.
        static Row O(Op op, string text, int cursor, int anchor, int expectedCursor, int expectedAnchor,
                     bool expectedResult = false, string expectedText = null)
        {
            Row row = K(null, text, cursor, anchor, expectedCursor, expectedAnchor, expectedResult, expectedText);
            row.op = op;
            return row;
        }

        // With the copy buffer set before and expected after.
        static Row WithBuffer(Row row, string before, string after)
        {
            row.buffer = before;
            row.expectedBuffer = after;
            return row;
        }

        static void Expect(Row row, TextEditor editor, string what)
        {
            Check.Equal("\"" + row.expectedText + "\" cursor " + row.expectedCursor + " anchor " + row.expectedAnchor,
                        TextEditorProbe.State(editor), row + ": " + what);
            if (row.expectedBuffer != null)
                Check.Equal(row.expectedBuffer, GUIUtility.systemCopyBuffer, row + ": " + what + ", copy buffer");
        }

        static void RunRows(Row[] rows)
        {
            string savedBuffer = GUIUtility.systemCopyBuffer;
            try
            {
                IDictionary actions = TextEditorProbe.KeyActions();
                foreach (Row row in rows)
                {
                    Op op = row.op;
                    if (row.keys != null)
                    {
                        // Through the key table...
                        Event e = Event.FromKeyCombination(row.keys);
                        Check.True(actions.Contains(e), row + ": the key is bound");
                        op = (Op)actions[e];
                        if (row.buffer != null)
                            GUIUtility.systemCopyBuffer = row.buffer;
                        TextEditor byKey = TextEditorProbe.Editor(row.text, row.cursor, row.anchor);
                        Check.Equal(true, byKey.ApplyKeyEvent(e), row + ": the key is handled");
                        Expect(row, byKey, "by key");
                    }
                    // ... and the operation it is bound to.
                    if (row.buffer != null)
                        GUIUtility.systemCopyBuffer = row.buffer;
                    TextEditor editor = TextEditorProbe.Editor(row.text, row.cursor, row.anchor);
                    Check.Equal(row.expectedResult, editor.RunOperation(op), row + ": result");
                    Expect(row, editor, "by operation");
                }
            }
            finally
            {
                GUIUtility.systemCopyBuffer = savedBuffer;
            }
        }

        // The six plain key names, the number of characters of the others,
        // and each binding's event maps back to its operation.
        public static void KeyTableHasTheDefaultBindings()
        {
            int[] lengths = { 0, 0, 0, 0, 5, 6, 3, 5, 0, 0, 5, 6, 5, 6, 3, 5, 5, 6, 3, 5, 5, 4,
                              6, 7, 4, 6, 6, 7, 4, 6, 6, 7, 4, 6, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2 };
            Op[] ops = {
                Op.MoveLeft, Op.MoveRight, Op.MoveUp, Op.MoveDown, Op.SelectLeft, Op.SelectRight, Op.SelectUp,
                Op.SelectDown, Op.Delete, Op.Backspace, Op.MoveVisualLineStart, Op.MoveVisualLineEnd,
                Op.MoveWordLeft, Op.MoveWordRight, Op.MoveParagraphStart, Op.MoveParagraphEnd,
                Op.MoveVisualLineStart, Op.MoveVisualLineEnd, Op.MoveTextStart, Op.MoveTextEnd,
                Op.SelectToTextStart, Op.SelectToTextEnd, Op.ExtendToVisualLineStart, Op.ExtendToVisualLineEnd,
                Op.SelectToParagraphStart, Op.SelectToParagraphEnd, Op.SelectWordLeft, Op.SelectWordRight,
                Op.SelectToParagraphStart, Op.SelectToParagraphEnd, Op.ExtendToVisualLineStart,
                Op.ExtendToVisualLineEnd, Op.SelectToTextStart, Op.SelectToTextEnd, Op.SelectAll, Op.Cut, Op.Copy,
                Op.Paste, Op.Delete, Op.Backspace, Op.MoveLeft, Op.MoveRight, Op.MoveLineStart, Op.MoveLineEnd,
            };
            // The plain names: rows 1 to 4, 9 and 10.
            KeyCode[] plain = { KeyCode.Left, KeyCode.Right, KeyCode.Up, KeyCode.Down, 0, 0, 0, 0,
                                KeyCode.Delete, KeyCode.Backspace };

            List<KeyValuePair<string, Op>> bindings = TextEditorProbe.DefaultBindings();
            Check.Equal(44, bindings.Count, "bindings");
            IDictionary actions = TextEditorProbe.KeyActions();
            Check.Equal(44, actions.Count, "no two bindings share an event");
            for (int i = 0; i < bindings.Count; i++)
            {
                string text = bindings[i].Key;
                string what = "binding " + (i + 1) + " \"" + text + "\"";
                Check.Equal(ops[i], bindings[i].Value, what + ": operation");
                Event e = Event.FromKeyCombination(text);
                Check.Equal(EventType.KeyDown, e.kind, what + ": a key-down event");
                if (i < plain.Length && plain[i] != 0)
                {
                    Check.Equal(plain[i], e.keyId, what + ": the key");
                    Check.Equal(Event.Modifiers.FunctionKey, e.modifierBits, what + ": no modifier");
                    Check.True(text.Length > 0 && Char.IsLetter(text[0]), what + ": a plain name");
                }
                else
                {
                    Check.Equal(lengths[i], text.Length, what + ": characters");
                    Check.True(e.modifierBits != 0 && e.modifierBits != Event.Modifiers.FunctionKey,
                               what + ": with a modifier");
                }
                Check.True(actions.Contains(e), what + ": bound");
                Check.Equal(ops[i], actions[e], what + ": maps back to its operation");

                // And handled as such.
                TextEditor editor = TextEditorProbe.Editor(M, 13, 13);
                Check.Equal(true, editor.ApplyKeyEvent(e), what + ": handled");
            }
            foreach (Op op in new Op[] { Op.MoveToNextRun, Op.MoveToPreviousRun, Op.SelectToNextRun,
                                         Op.SelectToPreviousRun, Op.SelectToVisualLineStart,
                                         Op.SelectToVisualLineEnd, Op.SelectNone })
                Check.True(!new ArrayList(actions.Values).Contains(op), op + " has no default key");

            // Built once.
            TextEditor.BuildKeyActions();
            Check.True(ReferenceEquals(actions, TextEditorProbe.KeyActions()), "the table is built once");
        }

        // A later binding of an equal event replaces the earlier one.
        public static void BindKeyReplacesAnEqualBinding()
        {
            IDictionary actions = TextEditorProbe.KeyActions();
            Event key = Event.FromKeyCombination("^z");
            try
            {
                TextEditor.BindKey("^z", Op.SelectAll);
                TextEditor editor = TextEditorProbe.Editor(S, 4, 4);
                Check.True(editor.ApplyKeyEvent(Event.FromKeyCombination("^Z")), "bound");
                Check.Equal("\"" + S + "\" cursor 0 anchor 13", TextEditorProbe.State(editor), "selects all");
                TextEditor.BindKey("^z", Op.MoveTextEnd);
                Check.Equal(Op.MoveTextEnd, actions[key], "replaced");
                Check.Equal(45, actions.Count, "one binding more");
            }
            finally
            {
                actions.Remove(key);
            }
        }

        public static void KeysMoveSelectAndEdit()
        {
            RunRows(new Row[] {
                // Left and right by a character; a selection collapses to its
                // earlier or later end without moving further; the ends stay.
                K("left", S, 3, 3, 2, 2), K("left", S, 0, 0, 0, 0), K("left", S, 2, 6, 2, 2),
                K("left", S, 6, 2, 2, 2), K("^b", S, 5, 5, 4, 4),
                K("right", S, 3, 3, 4, 4), K("right", S, 13, 13, 13, 13), K("right", S, 2, 6, 6, 6),
                K("right", S, 6, 2, 6, 6), K("^f", S, 5, 5, 6, 6),
                // Extending the selection by a character.
                K("#left", S, 3, 3, 2, 3), K("#left", S, 0, 2, 0, 2), K("#right", S, 3, 3, 4, 3),
                K("#right", S, 13, 10, 13, 10),
                // Up from the selection's later end, down from its earlier end;
                // beyond the first line the start, beyond the last the end.
                K("up", M, 13, 13, 10, 10), K("up", M, 3, 13, 10, 10), K("up", M, 5, 5, 0, 0),
                K("down", M, 2, 2, 10, 10), K("down", M, 13, 2, 10, 10), K("down", M, 13, 13, 22, 22),
                K("#up", M, 13, 13, 10, 13), K("#down", M, 2, 2, 10, 2),
                // Delete and backspace: at the edges nothing, a selection goes.
                K("delete", S, 3, 3, 3, 3, true, "onetwo-three"), K("delete", S, 13, 13, 13, 13, false),
                K("delete", S, 1, 3, 1, 1, true, "o two-three"), K("delete", S, 13, 10, 10, 10, true, "one two-th"),
                K("^d", S, 0, 0, 0, 0, true, "ne two-three"),
                K("backspace", S, 3, 3, 2, 2, true, "on two-three"), K("backspace", S, 0, 0, 0, 0, false),
                K("backspace", S, 3, 1, 1, 1, true, "o two-three"), K("backspace", S, 0, 2, 0, 0, true, "e two-three"),
                K("^h", S, 13, 13, 12, 12, true, "one two-thre"),
                // Visual line start and end: from the selection's earlier and
                // later end.
                K("%left", M, 13, 13, 11, 11), K("%left", M, 16, 3, 0, 0), K("^left", M, 9, 9, 8, 8),
                K("%right", M, 13, 13, 22, 22), K("%right", M, 1, 9, 10, 10), K("^right", M, 0, 0, 7, 7),
                // Words.
                K("&left", S, 6, 6, 4, 4), K("&left", S, 4, 4, 0, 0), K("&left", S, 8, 8, 4, 4),
                K("&left", S, 10, 6, 4, 4), K("&right", S, 0, 0, 3, 3), K("&right", S, 3, 3, 7, 7),
                K("&right", S, 7, 7, 13, 13), K("&right", S, 1, 5, 7, 7),
                // Paragraphs.
                K("&up", M, 13, 13, 11, 11), K("&up", M, 11, 11, 8, 8), K("&up", M, 1, 1, 0, 0),
                K("&up", M, 16, 9, 8, 8),
                K("&down", M, 1, 1, 7, 7), K("&down", M, 7, 7, 10, 10), K("&down", M, 15, 15, 22, 22),
                // At the end only the cursor takes the later end.
                K("&down", M, 15, 22, 22, 22), K("&down", M, 22, 15, 22, 15),
                // The text's ends.
                K("%up", M, 13, 15, 0, 0), K("%down", M, 13, 15, 22, 22), K("#home", M, 13, 15, 0, 15),
                K("#end", M, 13, 15, 22, 15), K("#%up", M, 13, 15, 0, 15), K("#%down", M, 15, 13, 22, 13),
                // Extending to visual line ends: the selection grows at the
                // end the key points to.
                K("#%left", M, 3, 15, 0, 15), K("#%left", M, 15, 3, 0, 15), K("#^left", M, 15, 13, 11, 15),
                K("#%right", M, 3, 15, 22, 3), K("#%right", M, 15, 3, 22, 3), K("#^right", M, 1, 2, 7, 1),
                // Selecting by paragraphs stops at the anchor.
                K("#&up", M, 13, 20, 11, 20), K("#&up", M, 20, 13, 13, 13), K("#^up", M, 1, 5, 0, 5),
                K("#^up", M, 0, 5, 0, 5), K("#&up", M, 1, 0, 0, 0),
                K("#&down", M, 1, 1, 7, 1), K("#&down", M, 1, 5, 5, 5), K("#^down", M, 22, 3, 22, 3),
                K("#^down", M, 8, 0, 10, 0),
                // Selecting by words stops at the anchor.
                K("#&left", S, 8, 8, 4, 8), K("#&left", S, 8, 6, 6, 6), K("#&right", S, 0, 0, 3, 0),
                K("#&right", S, 0, 2, 2, 2), K("#&right", S, 4, 2, 7, 2),
                // Line start and end by line feeds.
                K("%a", M, 13, 13, 11, 11), K("%a", M, 9, 16, 8, 8), K("%a", M, 8, 8, 8, 8),
                K("%a", M, 5, 5, 0, 0),
                K("%e", M, 12, 12, 22, 22), K("%e", M, 1, 1, 7, 7), K("%e", M, 7, 7, 7, 7), K("%e", M, 1, 9, 10, 10),
                // Select all.
                K("^a", S, 5, 5, 0, 13),
                // The copy buffer.
                WithBuffer(K("^c", S, 4, 7, 4, 7), "zz", "two"), WithBuffer(K("^c", S, 7, 4, 7, 4), "zz", "two"),
                WithBuffer(K("^c", S, 4, 4, 4, 4), "zz", "zz"),
                WithBuffer(K("^x", S, 7, 4, 4, 4, true, "one -three"), "zz", "two"),
                WithBuffer(K("^x", S, 4, 4, 4, 4, false), "zz", "zz"),
                WithBuffer(K("^v", S, 3, 3, 5, 5, true, "oneXY two-three"), "XY", "XY"),
                WithBuffer(K("^v", S, 0, 3, 2, 2, true, "XY two-three"), "XY", "XY"),
                WithBuffer(K("^v", S, 3, 3, 3, 3, false), "", ""),
            });
        }

        // The operations without a default key, and a few more.
        public static void OperationsWithoutAKey()
        {
            RunRows(new Row[] {
                // Runs: a word and the spaces after it, a word up to a symbol,
                // a symbol run; a selection collapses instead.
                O(Op.MoveToNextRun, S, 0, 0, 4, 4), O(Op.MoveToNextRun, S, 4, 4, 7, 7),
                O(Op.MoveToNextRun, S, 7, 7, 8, 8), O(Op.MoveToNextRun, S, 13, 13, 13, 13),
                O(Op.MoveToNextRun, S, 2, 5, 5, 5),
                // A tab and a line feed are runs of their own; a carriage
                // return stops the cursor; spaces take all white space after.
                O(Op.MoveToNextRun, "ab\tcd", 2, 2, 3, 3), O(Op.MoveToNextRun, "ab\ncd", 2, 2, 3, 3),
                O(Op.MoveToNextRun, "ab\rcd", 2, 2, 2, 2), O(Op.MoveToNextRun, "ab  \r\ncd", 0, 0, 6, 6),
                O(Op.MoveToNextRun, "ab  \r\ncd", 2, 2, 6, 6),
                O(Op.MoveToPreviousRun, S, 7, 7, 4, 4), O(Op.MoveToPreviousRun, S, 4, 4, 0, 0),
                O(Op.MoveToPreviousRun, S, 8, 8, 7, 7), O(Op.MoveToPreviousRun, "ab\ncd", 3, 3, 2, 2),
                O(Op.MoveToPreviousRun, S, 0, 0, 0, 0), O(Op.MoveToPreviousRun, S, 5, 2, 2, 2),
                O(Op.SelectToNextRun, S, 0, 0, 4, 0), O(Op.SelectToNextRun, S, 2, 5, 4, 5),
                O(Op.SelectToPreviousRun, S, 7, 7, 4, 7), O(Op.SelectToPreviousRun, S, 7, 2, 4, 2),
                // Visual line ends, the cursor alone.
                O(Op.SelectToVisualLineStart, M, 13, 15, 11, 15), O(Op.SelectToVisualLineEnd, M, 13, 9, 22, 9),
                O(Op.SelectNone, S, 3, 7, 3, 3),
                // Operations that return what they did.
                O(Op.Delete, S, 12, 12, 12, 12, true, "one two-thre"), O(Op.Cut, S, 0, 0, 0, 0, false),
                O(Op.Copy, S, 0, 3, 0, 3, false),
                // Indices a shorter text left behind are mended first.
                O(Op.Backspace, "ab", 5, 5, 1, 1, true, "a"), O(Op.MoveLeft, "ab", 5, 9, 1, 1),
                O(Op.MoveToNextRun, "ab", 7, 7, 2, 2), O(Op.MoveWordLeft, "ab", 7, 7, 0, 0),
            });
        }

        // Which operations end the remembered column (and which keep it),
        // from a remembered position on the last line and a selection.
        public static void OperationsForgetTheColumnAsListed()
        {
            Op[] forgetting = {
                Op.MoveLeft, Op.MoveRight, Op.MoveDown, Op.MoveWordRight, Op.MoveToNextRun, Op.MoveToPreviousRun,
                Op.ExtendToVisualLineStart, Op.ExtendToVisualLineEnd, Op.SelectToVisualLineStart,
                Op.SelectToVisualLineEnd, Op.SelectWordLeft, Op.SelectWordRight, Op.SelectToPreviousRun,
                Op.SelectToNextRun, Op.SelectToParagraphStart, Op.SelectToParagraphEnd, Op.Delete, Op.Backspace,
                Op.Cut, Op.Paste, Op.SelectAll, Op.SelectNone,
            };
            string savedBuffer = GUIUtility.systemCopyBuffer;
            try
            {
                GUIUtility.systemCopyBuffer = "q";
                foreach (Op op in Enum.GetValues(typeof(Op)))
                {
                    TextEditor editor = TextEditorProbe.Editor(M, 13, 15);
                    editor.m_HasVisualCursorPos = true;
                    // Column 3 of the last line: up is "xy", down is the end.
                    editor.m_VisualCursorPos = new Vector2(30, 24);
                    editor.RunOperation(op);
                    bool forgets = Array.IndexOf(forgetting, op) >= 0;
                    Check.Equal(!forgets, editor.m_HasVisualCursorPos, op + " keeps the column");
                }

                // Without a selection: deleting forward keeps it, backward
                // ends it; nothing deleted keeps it, as does an empty paste.
                string[] names = { "Delete", "Backspace", "Backspace at 0", "Delete at the end", "Cut", "Paste" };
                Op[] ops = { Op.Delete, Op.Backspace, Op.Backspace, Op.Delete, Op.Cut, Op.Paste };
                int[] cursors = { 13, 13, 0, 22, 13, 13 };
                bool[] kept = { true, false, true, true, true, true };
                GUIUtility.systemCopyBuffer = "";
                for (int i = 0; i < ops.Length; i++)
                {
                    TextEditor editor = TextEditorProbe.Editor(M, cursors[i], cursors[i]);
                    editor.m_HasVisualCursorPos = true;
                    editor.RunOperation(ops[i]);
                    Check.Equal(kept[i], editor.m_HasVisualCursorPos, names[i] + " keeps the column");
                }
            }
            finally
            {
                GUIUtility.systemCopyBuffer = savedBuffer;
            }
        }

        // Two steps down through a short line come back to the column; a
        // move in between starts the next step from the new cursor.
        public static void VerticalStepsKeepTheColumn()
        {
            // "abcdef" 0..5 (line feed at 6), "ab" 7..8 (line feed at 9), "abcdef" 10..15.
            const string text = "abcdef\nab\nabcdef";
            TextEditor editor = TextEditorProbe.Editor(text, 5, 5);
            editor.RunOperation(Op.MoveDown);
            Check.Equal(9, editor.m_CursorIndex, "the end of the short line");
            Check.True(editor.m_HasVisualCursorPos, "the column is remembered");
            Check.Same(50.0F, editor.m_VisualCursorPos.x, "the remembered column");
            // A field reloads its editor before every event: the column stays.
            editor.m_Content.text = text;
            editor.RecordBackup();
            editor.m_Position = new Rect(0, 0, 400, 200);
            editor.ClampIndices();
            editor.RunOperation(Op.MoveDown);
            Check.Equal("\"" + text + "\" cursor 15 anchor 15", TextEditorProbe.State(editor), "back in column 5");
            // Up again the same way; the top forgets.
            editor.RunOperation(Op.MoveUp);
            Check.Equal(9, editor.m_CursorIndex, "up to the short line");
            editor.RunOperation(Op.MoveUp);
            Check.Equal(5, editor.m_CursorIndex, "up in column 5");
            Check.True(editor.m_HasVisualCursorPos, "still remembered");
            editor.RunOperation(Op.MoveUp);
            Check.Equal(0, editor.m_CursorIndex, "above the first line");
            Check.True(!editor.m_HasVisualCursorPos, "forgotten at the start");

            // A move left between the steps.
            editor = TextEditorProbe.Editor(text, 5, 5);
            editor.RunOperation(Op.MoveDown);
            editor.RunOperation(Op.MoveLeft);
            Check.Equal(8, editor.m_CursorIndex, "left on the short line");
            editor.RunOperation(Op.MoveDown);
            Check.Equal("\"" + text + "\" cursor 11 anchor 11", TextEditorProbe.State(editor), "down from column 1");

            // Selecting keeps the anchor and the column.
            editor = TextEditorProbe.Editor(text, 5, 5);
            editor.RunOperation(Op.SelectDown);
            editor.RunOperation(Op.SelectDown);
            Check.Equal("\"" + text + "\" cursor 15 anchor 5", TextEditorProbe.State(editor), "selected down");
            editor.RunOperation(Op.SelectUp);
            Check.Equal(9, editor.m_CursorIndex, "selected up");
        }

        // Visual lines follow the wrapped layout; line feeds do not.
        public static void VisualLinesFollowTheWrappedLayout()
        {
            // Six characters wide: "abc " / "def " / "ghi".
            const string text = "abc def ghi";
            TextEditor editor = TextEditorProbe.Editor(text, 9, 9);
            editor.m_Style = TextEditorProbe.Style(true);
            editor.m_Position = new Rect(0, 0, 60, 100);
            Check.Same(24.0F, editor.m_Style.GetCursorPixelPosition(editor.m_Position, editor.m_Content, 9).y,
                       "wrapped onto the third line");
            Check.Equal(8, editor.VisualLineStart(9), "visual line start");
            Check.Equal(11, editor.VisualLineEnd(9), "visual line end");
            Check.Equal(4, editor.VisualLineStart(5), "second line start");
            editor.RunOperation(Op.MoveVisualLineStart);
            Check.Equal(8, editor.m_CursorIndex, "moved to the visual start");
            editor.RunOperation(Op.MoveLineStart);
            Check.Equal(0, editor.m_CursorIndex, "the line start has no line feed before it");
            editor.m_CursorIndex = editor.m_SelectIndex = 9;
            editor.RunOperation(Op.MoveUp);
            Check.Equal(5, editor.m_CursorIndex, "up a wrapped line");
        }

        // Pointer positions through the style, inside the field's rectangle.
        public static void PointerPositionsPlaceTheCursor()
        {
            TextEditor editor = TextEditorProbe.Editor(M, 0, 0);
            editor.m_Position = new Rect(100, 50, 300, 100);
            editor.MoveCursorTo(new Vector2(109, 76));
            Check.Equal("\"" + M + "\" cursor 12 anchor 12", TextEditorProbe.State(editor), "line 3, column 1");
            editor.SelectTo(new Vector2(131, 52));
            Check.Equal("\"" + M + "\" cursor 3 anchor 12", TextEditorProbe.State(editor), "selected to line 1");
            editor.SelectTo(new Vector2(500, 63));
            Check.Equal(10, editor.m_CursorIndex, "right of line 2: its end");
            // Visual lines in a rectangle away from the origin.
            Check.Equal(8, editor.VisualLineStart(9), "visual line start");
            Check.Equal(10, editor.VisualLineEnd(9), "visual line end");
            // The pointer does not end a remembered column.
            editor.m_HasVisualCursorPos = true;
            editor.MoveCursorTo(new Vector2(100, 50));
            Check.True(editor.m_HasVisualCursorPos, "the column stays");
        }

        // Character classes, words and runs at the edges.
        public static void WordAndRunBoundaries()
        {
            TextEditor editor = TextEditorProbe.Editor("-ab", 1, 1);
            Check.Equal(1, editor.WordStartBefore(1), "a first character that is no word character stays");
            editor.RunOperation(Op.MoveWordLeft);
            Check.Equal(1, editor.m_CursorIndex, "moving a word left there");
            Check.Equal(0, editor.WordStartBefore(0), "from the start");

            editor = TextEditorProbe.Editor("don't stop", 0, 0);
            Check.Equal(5, editor.WordEndAfter(0), "an apostrophe belongs to the word");
            Check.Equal(10, editor.WordEndAfter(5), "then the next word");
            Check.Equal(6, editor.WordStartBefore(10), "the last word's start");

            editor = TextEditorProbe.Editor("ab\rcd", 2, 2);
            Check.Equal(2, editor.NextRunStart(2), "a carriage return");
            editor.RunOperation(Op.MoveToNextRun);
            Check.Equal(2, editor.m_CursorIndex, "no run move over a carriage return");
            Check.Equal(2, editor.PreviousRunStart(3), "the carriage return is a run of its own");

            TextEditor.CharacterType word = TextEditor.CharacterType.WordCharacter;
            TextEditor.CharacterType symbol = TextEditor.CharacterType.Symbol;
            TextEditor.CharacterType space = TextEditor.CharacterType.WhiteSpace;
            char[] chars = { 'a', 'Z', '7', '\'', '\u00e9', '-', '_', '.', ' ', '\t', '\n', '\r', '\u0085', '\u2028' };
            TextEditor.CharacterType[] kinds = { word, word, word, word, word, symbol, symbol, symbol,
                                                 space, space, space, space, space, space };
            for (int i = 0; i < chars.Length; i++)
                Check.Equal(kinds[i], editor.ClassifyChar(chars[i]), "class of character " + (int)chars[i]);
            Check.Equal(3, (int)space, "white space is 3");
            Check.Equal(1, (int)symbol, "symbols are 1");
        }

        // Double click selects the run of one class of characters around the
        // cursor.
        public static void DoubleClickSelectsARun()
        {
            string[] texts = { "", "hello world", "hello world", "ab   cd", "ab cd", "a--b", "ab", "hello world" };
            int[] cursors = { 0, 4, 6, 3, 5, 1, 0, 5 };
            int[] anchors = { 0, 0, 6, 2, 3, 1, 0, 5 };
            int[] ends = { 0, 5, 11, 5, 5, 3, 2, 6 };
            for (int i = 0; i < texts.Length; i++)
            {
                TextEditor editor = TextEditorProbe.Editor(texts[i], cursors[i], 0);
                editor.m_HasVisualCursorPos = true;
                editor.SelectRunAtCursor();
                Check.Equal("\"" + texts[i] + "\" cursor " + ends[i] + " anchor " + anchors[i],
                            TextEditorProbe.State(editor),
                            "double click at " + cursors[i] + " of \"" + texts[i] + "\"");
                Check.True(!editor.m_HasVisualCursorPos, "the column is forgotten");
            }
        }

        // Triple click selects the paragraph with its line feed.
        public static void TripleClickSelectsAParagraph()
        {
            const string text = "a\nbc\nd";
            int[] cursors = { 3, 0, 1, 2, 5, 6 };
            int[] anchors = { 2, 0, 0, 2, 5, 5 };
            int[] ends = { 5, 2, 2, 5, 6, 6 };
            for (int i = 0; i < cursors.Length; i++)
            {
                TextEditor editor = TextEditorProbe.Editor(text, cursors[i], cursors[i]);
                editor.SelectParagraphAtCursor();
                Check.Equal("\"" + text + "\" cursor " + ends[i] + " anchor " + anchors[i],
                            TextEditorProbe.State(editor), "triple click at " + cursors[i]);
            }
            TextEditor empty = TextEditorProbe.Editor("", 0, 0);
            empty.SelectParagraphAtCursor();
            Check.Equal("\"\" cursor 0 anchor 0", TextEditorProbe.State(empty), "the empty text");
        }

        // The modifier bit 32 plays no part in finding the binding, and the
        // event keeps it.
        public static void TheModifierBit32IsIgnoredAndKept()
        {
            Event e = Event.FromKeyCombination("#left");
            Event.Modifiers bits = e.modifierBits | (Event.Modifiers)32;
            e.modifierBits = bits;
            TextEditor editor = TextEditorProbe.Editor(S, 3, 3);
            Check.Equal(true, editor.ApplyKeyEvent(e), "bound");
            Check.Equal("\"" + S + "\" cursor 2 anchor 3", TextEditorProbe.State(editor), "selected left");
            Check.Equal(bits, e.modifierBits, "the bits afterwards");

            // An event as the input side makes it.
            Event left = new Event();
            left.kind = EventType.KeyDown;
            left.keyId = KeyCode.Left;
            left.modifierBits = Event.Modifiers.FunctionKey | (Event.Modifiers)32;
            Check.Equal(true, editor.ApplyKeyEvent(left), "left is bound");
            Check.Equal("\"" + S + "\" cursor 2 anchor 2", TextEditorProbe.State(editor), "moved left");

            Event unbound = Event.FromKeyCombination("^z");
            unbound.modifierBits |= (Event.Modifiers)32;
            Check.Equal(false, editor.ApplyKeyEvent(unbound), "not bound");
            Check.Equal(Event.Modifiers.Control | (Event.Modifiers)32, unbound.modifierBits, "kept when unbound");
            Check.Equal(false, editor.ApplyKeyEvent(Event.FromKeyCombination("a")), "a typed key is not bound");
            Check.Equal("\"" + S + "\" cursor 2 anchor 2", TextEditorProbe.State(editor), "nothing changed");

            // Another bit still counts.
            Event withAlt = Event.FromKeyCombination("left");
            withAlt.modifierBits |= Event.Modifiers.Control | Event.Modifiers.Alt;
            Check.Equal(false, editor.ApplyKeyEvent(withAlt), "control+alt+left is not bound");
        }

        // Inserting, removing, clamping and the backup.
        public static void EditingPrimitives()
        {
            TextEditor fresh = new TextEditor();
            Check.Equal("\"\" cursor 0 anchor 0", TextEditorProbe.State(fresh), "a new editor");
            Check.True(!fresh.m_HasVisualCursorPos, "remembers no column");
            Check.True(!fresh.hasSelection, "selects nothing");

            TextEditor editor = TextEditorProbe.Editor("hello", 1, 3);
            GUIContent content = editor.m_Content;
            Check.True(editor.hasSelection, "a selection");
            editor.InsertChar('X');
            Check.Equal("\"hXlo\" cursor 2 anchor 2", TextEditorProbe.State(editor), "a character over the selection");
            Check.True(ReferenceEquals(content, editor.m_Content), "the same content");
            editor.m_CursorIndex = 3;
            editor.m_SelectIndex = 1;
            editor.InsertText("AB");
            Check.Equal("\"hABo\" cursor 3 anchor 3", TextEditorProbe.State(editor), "a text over the selection");
            editor.InsertText("");
            Check.Equal("\"hABo\" cursor 3 anchor 3", TextEditorProbe.State(editor), "nothing inserted");
            Check.Equal(false, editor.RemoveSelection(), "no selection to remove");

            // A shorter text: RemoveSelection clamps on its own.
            editor = TextEditorProbe.Editor("abc", 5, 1);
            Check.Equal(true, editor.RemoveSelection(), "removed up to the end");
            Check.Equal("\"a\" cursor 1 anchor 1", TextEditorProbe.State(editor), "after the removal");
            editor = TextEditorProbe.Editor("abc", 7, 9);
            Check.Equal(false, editor.RemoveSelection(), "both beyond the end");
            Check.Equal("\"abc\" cursor 3 anchor 3", TextEditorProbe.State(editor), "clamped");
            editor = TextEditorProbe.Editor("abc", -2, 2);
            Check.Equal(true, editor.RemoveSelection(), "from before the start");
            Check.Equal("\"c\" cursor 0 anchor 0", TextEditorProbe.State(editor), "clamped to the start");

            editor = TextEditorProbe.Editor("abc", -1, 9);
            editor.ClampIndices();
            Check.Equal("\"abc\" cursor 0 anchor 3", TextEditorProbe.State(editor), "ClampIndices");

            editor = TextEditorProbe.Editor("abc", 1, 2);
            editor.RecordBackup();
            editor.InsertChar('z');
            Check.Equal("abc", editor.m_BackupText, "backup text");
            Check.Equal(1, editor.m_BackupCursorIndex, "backup cursor");
            Check.Equal(2, editor.m_BackupSelectIndex, "backup anchor");

            // A null text edits as the empty text.
            editor = TextEditorProbe.Editor(null, 0, 0);
            editor.InsertChar('q');
            Check.Equal("\"q\" cursor 1 anchor 1", TextEditorProbe.State(editor), "typed into no text");
        }

        // Focus: a single-line editor selects all, a multi-line one goes to
        // the start; losing focus changes nothing. Through GUIUtility's focus
        // notifications of the state object of a control.
        public static void FocusSelectsAllOnASingleLine()
        {
            const int id = 0x7ABC0001;
            Type lists = GUITestInternals.Nested(typeof(GUIUtility), "IDList");
            IDictionary states = (IDictionary)GUITestInternals.GetStatic(lists, "s_StateObjects");
            try
            {
                TextEditor editor = (TextEditor)GUIUtility.FetchStateObject(typeof(TextEditor), id);
                editor.m_Content.text = "hello";
                editor.m_CursorIndex = editor.m_SelectIndex = 2;
                editor.m_HasVisualCursorPos = true;
                GUIUtility.focusedControl = id;
                Check.Equal("\"hello\" cursor 0 anchor 5", TextEditorProbe.State(editor), "single line: all");
                Check.True(!editor.m_HasVisualCursorPos, "the column is forgotten");
                GUIUtility.focusedControl = 0;
                Check.Equal("\"hello\" cursor 0 anchor 5", TextEditorProbe.State(editor), "focus lost");

                editor.m_Multiline = true;
                editor.m_CursorIndex = 3;
                editor.m_SelectIndex = 1;
                GUIUtility.focusedControl = id;
                Check.Equal("\"hello\" cursor 0 anchor 0", TextEditorProbe.State(editor), "multi-line: the start");
            }
            finally
            {
                GUIUtility.focusedControl = 0;
                states.Remove(id);
            }
        }
    }

    // An editor drawn by a script's OnGUI: "abcdef" in a 100 x 12 field at
    // (4, 4), with the cursor and anchor the native test sets, focused while
    // `focused` is true.
    public class TextEditorDrawScript : MonoBehaviour
    {
        public static int cursor;
        public static int anchor;
        public static bool focused;
        public static int repaints;
        static GUISkin s_Skin;
        static GUIStyle s_Style;

        TextEditor m_Editor = new TextEditor();

        public static void Forget()
        {
            s_Skin = null;
            s_Style = null;
            repaints = 0;
            focused = false;
        }

        void OnGUI()
        {
            if (s_Skin == null)
            {
                // A skin of default settings: the selection is (0.5, 0.5, 1).
                s_Skin = new GUISkin();
                s_Style = TextEditorProbe.Style(false);
            }
            GUI.SetActiveSkin(s_Skin);
            int id = GUIUtility.NextControlID(FocusType.Tabbable);
            if (focused && GUIUtility.focusedControl != id)
                GUIUtility.focusedControl = id;
            if (!focused && GUIUtility.focusedControl == id)
                GUIUtility.focusedControl = 0;
            m_Editor.m_Content.text = "abcdef";
            m_Editor.m_Style = s_Style;
            m_Editor.m_Position = new Rect(4, 4, 100, 12);
            m_Editor.m_ControlID = id;
            m_Editor.m_CursorIndex = cursor;
            m_Editor.m_SelectIndex = anchor;
            if (Event.active.kind == EventType.Repaint)
            {
                m_Editor.DrawWithSelection();
                repaints++;
            }
        }
    }
}
