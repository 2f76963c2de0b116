using System;
using System.Collections.Generic;

namespace TorvuEngine
{
    // The state behind a text field: the edited text, the cursor and the
    // selection anchor, and the editing operations a field runs on them. A
    // field fetches one editor per control ID (GUIUtility.FetchStateObject),
    // loads it with its text, rectangle, style and flags before every event,
    // and lets it turn pointer and key events into cursor moves and edits.
    // Movement by characters, words and line feeds works on string indices;
    // movement by visual lines (up, down, start and end of a laid-out line)
    // asks the style to map between string indices and pixel positions.
    public sealed class TextEditor : IFocusListener
    {
        // The class of a character for run-wise movement.
        public enum CharacterType
        {
            // A letter, a decimal digit or the apostrophe.
            WordCharacter = 0,
            // Anything else that is not white space.
            Symbol = 1,
            WhiteSpace = 3
        }

        // Every editing operation, as RunOperation runs it. The values without
        // a name have no operation.
        public enum TextEditOp
        {
            MoveLeft = 0,
            MoveRight = 1,
            MoveUp = 2,
            MoveDown = 3,
            MoveLineStart = 4,
            MoveLineEnd = 5,
            MoveTextStart = 6,
            MoveTextEnd = 7,
            MoveVisualLineStart = 10,
            MoveVisualLineEnd = 11,
            MoveWordLeft = 12,
            MoveWordRight = 13,
            MoveParagraphEnd = 14,
            MoveParagraphStart = 15,
            MoveToNextRun = 16,
            MoveToPreviousRun = 17,
            SelectLeft = 18,
            SelectRight = 19,
            SelectUp = 20,
            SelectDown = 21,
            SelectToTextStart = 22,
            SelectToTextEnd = 23,
            ExtendToVisualLineStart = 26,
            ExtendToVisualLineEnd = 27,
            SelectToVisualLineStart = 28,
            SelectToVisualLineEnd = 29,
            SelectWordLeft = 30,
            SelectWordRight = 31,
            SelectToPreviousRun = 32,
            SelectToNextRun = 33,
            SelectToParagraphStart = 34,
            SelectToParagraphEnd = 35,
            Delete = 36,
            Backspace = 37,
            Cut = 39,
            Copy = 40,
            Paste = 41,
            SelectAll = 42,
            SelectNone = 43
        }

        // Holds the edited text; every edit replaces its text with a new
        // string. Fields write their text into this content, never replace it.
        public GUIContent m_Content = new GUIContent();
        // Draws the text and maps string indices to pixel positions and back.
        public GUIStyle m_Style;
        // What RecordBackup saw last.
        public string m_BackupText;
        // A string index from 0 to the text's length.
        public int m_CursorIndex;
        // The selection is the range between the anchor and the cursor.
        public int m_SelectIndex;
        // The owning field's ID, handed to the style when drawing.
        public int m_ControlID;
        // The field's rectangle in GUI coordinates.
        public Rect m_Position;
        public bool m_Multiline;
        // While true, m_VisualCursorPos is the remembered pixel position that
        // vertical steps move from, so that a run of them keeps its column.
        public bool m_HasVisualCursorPos;
        public Vector2 m_VisualCursorPos;
        public int m_BackupCursorIndex;
        public int m_BackupSelectIndex;

        // The default key bindings: key-down events (by kind, modifiers and
        // key) to operations. Built by the first key event any editor handles.
        static Dictionary<Event, TextEditOp> s_KeyActions;

        // A default binding: a key combination (Event.FromKeyCombination) and
        // its operation.
        struct KeyBinding
        {
            public readonly string combination;
            public readonly TextEditOp op;

            public KeyBinding(string combination, TextEditOp op)
            {
                this.combination = combination;
                this.op = op;
            }
        }

        // The default bindings in binding order ('#' shift, '^' control, '&'
        // alt, '%' command). Shift extends the selection; alt moves by words
        // and paragraphs; command and control move to the ends of visual
        // lines, command also to the ends of the text. Control gives select
        // all, the copy buffer and the one-letter keys of line editors, whose
        // line start and end are on command, as control+a selects all.
        static readonly KeyBinding[] s_DefaultBindings = {
            new KeyBinding("left", TextEditOp.MoveLeft),
            new KeyBinding("right", TextEditOp.MoveRight),
            new KeyBinding("up", TextEditOp.MoveUp),
            new KeyBinding("down", TextEditOp.MoveDown),
            new KeyBinding("#left", TextEditOp.SelectLeft),
            new KeyBinding("#right", TextEditOp.SelectRight),
            new KeyBinding("#up", TextEditOp.SelectUp),
            new KeyBinding("#down", TextEditOp.SelectDown),
            new KeyBinding("delete", TextEditOp.Delete),
            new KeyBinding("backspace", TextEditOp.Backspace),
            new KeyBinding("%left", TextEditOp.MoveVisualLineStart),
            new KeyBinding("%right", TextEditOp.MoveVisualLineEnd),
            new KeyBinding("&left", TextEditOp.MoveWordLeft),
            new KeyBinding("&right", TextEditOp.MoveWordRight),
            new KeyBinding("&up", TextEditOp.MoveParagraphStart),
            new KeyBinding("&down", TextEditOp.MoveParagraphEnd),
            new KeyBinding("^left", TextEditOp.MoveVisualLineStart),
            new KeyBinding("^right", TextEditOp.MoveVisualLineEnd),
            new KeyBinding("%up", TextEditOp.MoveTextStart),
            new KeyBinding("%down", TextEditOp.MoveTextEnd),
            new KeyBinding("#home", TextEditOp.SelectToTextStart),
            new KeyBinding("#end", TextEditOp.SelectToTextEnd),
            new KeyBinding("#%left", TextEditOp.ExtendToVisualLineStart),
            new KeyBinding("#%right", TextEditOp.ExtendToVisualLineEnd),
            new KeyBinding("#&up", TextEditOp.SelectToParagraphStart),
            new KeyBinding("#&down", TextEditOp.SelectToParagraphEnd),
            new KeyBinding("#&left", TextEditOp.SelectWordLeft),
            new KeyBinding("#&right", TextEditOp.SelectWordRight),
            new KeyBinding("#^up", TextEditOp.SelectToParagraphStart),
            new KeyBinding("#^down", TextEditOp.SelectToParagraphEnd),
            new KeyBinding("#^left", TextEditOp.ExtendToVisualLineStart),
            new KeyBinding("#^right", TextEditOp.ExtendToVisualLineEnd),
            new KeyBinding("#%up", TextEditOp.SelectToTextStart),
            new KeyBinding("#%down", TextEditOp.SelectToTextEnd),
            new KeyBinding("^a", TextEditOp.SelectAll),
            new KeyBinding("^x", TextEditOp.Cut),
            new KeyBinding("^c", TextEditOp.Copy),
            new KeyBinding("^v", TextEditOp.Paste),
            new KeyBinding("^d", TextEditOp.Delete),
            new KeyBinding("^h", TextEditOp.Backspace),
            new KeyBinding("^b", TextEditOp.MoveLeft),
            new KeyBinding("^f", TextEditOp.MoveRight),
            new KeyBinding("%a", TextEditOp.MoveLineStart),
            new KeyBinding("%e", TextEditOp.MoveLineEnd),
        };

        // A modifier bit that key lookups ignore.
        const int kIgnoredModifier = 32;
        // How far right of the cursor VisualLineEnd looks for the line's end.
        const float kFarRight = 5000.0F;
        const string kUnhandledText = "Unknown text edit operation: ";

        // A content given a null text edits the empty text.
        string text
        {
            get { return m_Content.text ?? ""; }
            set { m_Content.text = value; }
        }

        public bool hasSelection
        {
            get { return m_CursorIndex != m_SelectIndex; }
        }

        // ---- Key handling

        // Runs the operation bound to the key event; true when the event is
        // bound, whatever the operation did. The modifier bit 32 plays no part
        // in the look-up, and the event keeps it.
        public bool ApplyKeyEvent(Event e)
        {
            BuildKeyActions();
            Event.Modifiers saved = e.modifierBits;
            e.modifierBits = (Event.Modifiers)((int)saved & ~kIgnoredModifier);
            TextEditOp op;
            bool bound;
            try
            {
                bound = s_KeyActions.TryGetValue(e, out op);
            }
            finally
            {
                e.modifierBits = saved;
            }
            if (!bound)
                return false;
            RunOperation(op);
            return true;
        }

        // Builds the default key table, once.
        public static void BuildKeyActions()
        {
            if (s_KeyActions != null)
                return;
            s_KeyActions = new Dictionary<Event, TextEditOp>();
            foreach (KeyBinding binding in s_DefaultBindings)
                BindKey(binding.combination, binding.op);
        }

        // Binds a key combination (Event.FromKeyCombination) to an operation;
        // a later binding of an equal event replaces the earlier one. The
        // default table is built first, so that it never replaces a binding
        // made before the first key event.
        public static void BindKey(string combination, TextEditOp op)
        {
            BuildKeyActions();
            s_KeyActions[Event.FromKeyCombination(combination)] = op;
        }

        // Runs one operation; the result of Delete, Backspace, Cut and Paste,
        // false for every other one. A value without an operation is logged.
        public bool RunOperation(TextEditOp op)
        {
            // Indices a shorter text left behind are mended first, so that no
            // operation reads outside the text.
            ClampIndices();
            switch (op)
            {
                case TextEditOp.MoveLeft: MoveLeft(); break;
                case TextEditOp.MoveRight: MoveRight(); break;
                case TextEditOp.MoveUp: MoveUp(); break;
                case TextEditOp.MoveDown: MoveDown(); break;
                case TextEditOp.MoveLineStart: MoveLineStart(); break;
                case TextEditOp.MoveLineEnd: MoveLineEnd(); break;
                case TextEditOp.MoveTextStart: MoveTextStart(); break;
                case TextEditOp.MoveTextEnd: MoveTextEnd(); break;
                case TextEditOp.MoveVisualLineStart: MoveVisualLineStart(); break;
                case TextEditOp.MoveVisualLineEnd: MoveVisualLineEnd(); break;
                case TextEditOp.MoveWordLeft: MoveWordLeft(); break;
                case TextEditOp.MoveWordRight: MoveWordRight(); break;
                case TextEditOp.MoveParagraphEnd: MoveParagraphEnd(); break;
                case TextEditOp.MoveParagraphStart: MoveParagraphStart(); break;
                case TextEditOp.MoveToNextRun: MoveToNextRun(); break;
                case TextEditOp.MoveToPreviousRun: MoveToPreviousRun(); break;
                case TextEditOp.SelectLeft: SelectLeft(); break;
                case TextEditOp.SelectRight: SelectRight(); break;
                case TextEditOp.SelectUp: SelectUp(); break;
                case TextEditOp.SelectDown: SelectDown(); break;
                case TextEditOp.SelectToTextStart: SelectToTextStart(); break;
                case TextEditOp.SelectToTextEnd: SelectToTextEnd(); break;
                case TextEditOp.ExtendToVisualLineStart: ExtendToVisualLineStart(); break;
                case TextEditOp.ExtendToVisualLineEnd: ExtendToVisualLineEnd(); break;
                case TextEditOp.SelectToVisualLineStart: SelectToVisualLineStart(); break;
                case TextEditOp.SelectToVisualLineEnd: SelectToVisualLineEnd(); break;
                case TextEditOp.SelectWordLeft: SelectWordLeft(); break;
                case TextEditOp.SelectWordRight: SelectWordRight(); break;
                case TextEditOp.SelectToPreviousRun: SelectToPreviousRun(); break;
                case TextEditOp.SelectToNextRun: SelectToNextRun(); break;
                case TextEditOp.SelectToParagraphStart: SelectToParagraphStart(); break;
                case TextEditOp.SelectToParagraphEnd: SelectToParagraphEnd(); break;
                case TextEditOp.Delete: return Delete();
                case TextEditOp.Backspace: return Backspace();
                case TextEditOp.Cut: return Cut();
                case TextEditOp.Copy: Copy(); break;
                case TextEditOp.Paste: return Paste();
                case TextEditOp.SelectAll: SelectAll(); break;
                case TextEditOp.SelectNone: SelectNone(); break;
                default: Debug.Print(kUnhandledText + op); break;
            }
            return false;
        }

        // ---- Cursor movement (the anchor follows the cursor)

        public void MoveLeft()
        {
            if (hasSelection)
                m_CursorIndex = m_SelectIndex = SelectionStart();
            else
                m_CursorIndex = m_SelectIndex = Math.Max(m_CursorIndex - 1, 0);
            ForgetVisualCursorPos();
        }

        public void MoveRight()
        {
            if (hasSelection)
            {
                m_CursorIndex = m_SelectIndex = SelectionEnd();
            }
            else
            {
                m_CursorIndex++;
                ClampIndices();
                m_SelectIndex = m_CursorIndex;
            }
            ForgetVisualCursorPos();
        }

        // One visual line up from the selection's later end. The remembered
        // column goes only at the top of the text.
        public void MoveUp()
        {
            m_CursorIndex = m_SelectIndex = SelectionEnd();
            m_CursorIndex = m_SelectIndex = VerticalStep(-1);
            if (m_CursorIndex == 0)
                ForgetVisualCursorPos();
        }

        // One visual line down from the selection's earlier end. The
        // remembered column goes only at the end of the text.
        public void MoveDown()
        {
            m_CursorIndex = m_SelectIndex = SelectionStart();
            m_CursorIndex = m_SelectIndex = VerticalStep(+1);
            if (m_CursorIndex == text.Length)
                ForgetVisualCursorPos();
        }

        // After the nearest line feed before the selection, or the start.
        public void MoveLineStart()
        {
            int from = SelectionStart();
            m_CursorIndex = m_SelectIndex = from > 0 ? text.LastIndexOf('\n', from - 1) + 1 : 0;
        }

        // At the first line feed from the selection's later end on, or the end.
        public void MoveLineEnd()
        {
            string t = text;
            int found = t.IndexOf('\n', SelectionEnd());
            m_CursorIndex = m_SelectIndex = found >= 0 ? found : t.Length;
        }

        public void MoveTextStart()
        {
            m_CursorIndex = m_SelectIndex = 0;
        }

        public void MoveTextEnd()
        {
            m_CursorIndex = m_SelectIndex = text.Length;
        }

        public void MoveVisualLineStart()
        {
            m_CursorIndex = m_SelectIndex = VisualLineStart(SelectionStart());
        }

        public void MoveVisualLineEnd()
        {
            m_CursorIndex = m_SelectIndex = VisualLineEnd(SelectionEnd());
        }

        public void MoveWordLeft()
        {
            m_CursorIndex = m_SelectIndex = WordStartBefore(SelectionStart());
        }

        public void MoveWordRight()
        {
            m_CursorIndex = m_SelectIndex = WordEndAfter(SelectionEnd());
            ForgetVisualCursorPos();
        }

        // To the next line feed after the selection's later end, or the end.
        // Where that end is already the text's end, only the cursor goes there.
        public void MoveParagraphEnd()
        {
            string t = text;
            int from = SelectionEnd();
            if (from < t.Length)
            {
                int found = t.IndexOf('\n', from + 1);
                m_CursorIndex = m_SelectIndex = found >= 0 ? found : t.Length;
            }
            else
            {
                m_CursorIndex = from;
            }
        }

        // To the start of the paragraph before the selection, or the start of
        // this one where the selection does not begin right after a line feed.
        public void MoveParagraphStart()
        {
            m_CursorIndex = m_SelectIndex = ParagraphStartBefore(SelectionStart());
        }

        public void MoveToNextRun()
        {
            if (hasSelection)
                MoveRight();
            else
                m_CursorIndex = m_SelectIndex = NextRunStart(m_CursorIndex);
            ForgetVisualCursorPos();
        }

        public void MoveToPreviousRun()
        {
            if (hasSelection)
                MoveLeft();
            else
                m_CursorIndex = m_SelectIndex = PreviousRunStart(m_CursorIndex);
            ForgetVisualCursorPos();
        }

        // ---- Selection (the cursor moves, the anchor stays)

        public void SelectLeft()
        {
            m_CursorIndex = Math.Max(m_CursorIndex - 1, 0);
        }

        public void SelectRight()
        {
            m_CursorIndex = Math.Min(m_CursorIndex + 1, text.Length);
        }

        public void SelectUp()
        {
            m_CursorIndex = VerticalStep(-1);
        }

        public void SelectDown()
        {
            m_CursorIndex = VerticalStep(+1);
        }

        public void SelectToTextStart()
        {
            m_CursorIndex = 0;
        }

        public void SelectToTextEnd()
        {
            m_CursorIndex = text.Length;
        }

        // The selection grows to the start of the visual line of its earlier
        // end; the cursor ends there and the anchor at the later end.
        public void ExtendToVisualLineStart()
        {
            if (m_CursorIndex < m_SelectIndex)
            {
                m_CursorIndex = VisualLineStart(m_CursorIndex);
            }
            else
            {
                int oldCursor = m_CursorIndex;
                m_CursorIndex = VisualLineStart(m_SelectIndex);
                m_SelectIndex = oldCursor;
            }
            ForgetVisualCursorPos();
        }

        // The selection grows to the end of the visual line of its later end;
        // the cursor ends there and the anchor at the earlier end.
        public void ExtendToVisualLineEnd()
        {
            if (m_SelectIndex < m_CursorIndex)
            {
                m_CursorIndex = VisualLineEnd(m_CursorIndex);
            }
            else
            {
                int oldCursor = m_CursorIndex;
                m_CursorIndex = VisualLineEnd(m_SelectIndex);
                m_SelectIndex = oldCursor;
            }
            ForgetVisualCursorPos();
        }

        public void SelectToVisualLineStart()
        {
            m_CursorIndex = VisualLineStart(m_CursorIndex);
            ForgetVisualCursorPos();
        }

        public void SelectToVisualLineEnd()
        {
            m_CursorIndex = VisualLineEnd(m_CursorIndex);
            ForgetVisualCursorPos();
        }

        // A cursor after the anchor stops at the anchor.
        public void SelectWordLeft()
        {
            bool wasAfter = m_CursorIndex > m_SelectIndex;
            int found = WordStartBefore(m_CursorIndex);
            m_CursorIndex = wasAfter ? Math.Max(found, m_SelectIndex) : found;
            ForgetVisualCursorPos();
        }

        // A cursor before the anchor stops at the anchor.
        public void SelectWordRight()
        {
            bool wasBefore = m_CursorIndex < m_SelectIndex;
            int found = WordEndAfter(m_CursorIndex);
            m_CursorIndex = wasBefore ? Math.Min(found, m_SelectIndex) : found;
            ForgetVisualCursorPos();
        }

        public void SelectToPreviousRun()
        {
            m_CursorIndex = PreviousRunStart(m_CursorIndex);
            ForgetVisualCursorPos();
        }

        public void SelectToNextRun()
        {
            m_CursorIndex = NextRunStart(m_CursorIndex);
            ForgetVisualCursorPos();
        }

        // A cursor after the anchor stops at the anchor.
        public void SelectToParagraphStart()
        {
            if (m_CursorIndex <= 1)
            {
                m_CursorIndex = 0;
            }
            else
            {
                bool wasAfter = m_CursorIndex > m_SelectIndex;
                int found = ParagraphStartBefore(m_CursorIndex);
                m_CursorIndex = wasAfter ? Math.Max(found, m_SelectIndex) : found;
            }
            ForgetVisualCursorPos();
        }

        // A cursor before the anchor stops at the anchor.
        public void SelectToParagraphEnd()
        {
            string t = text;
            if (m_CursorIndex < t.Length)
            {
                bool wasBefore = m_CursorIndex < m_SelectIndex;
                int found = t.IndexOf('\n', m_CursorIndex + 1);
                if (found < 0)
                    found = t.Length;
                m_CursorIndex = wasBefore ? Math.Min(found, m_SelectIndex) : found;
            }
            ForgetVisualCursorPos();
        }

        public void SelectAll()
        {
            m_CursorIndex = 0;
            m_SelectIndex = text.Length;
            ForgetVisualCursorPos();
        }

        public void SelectNone()
        {
            m_SelectIndex = m_CursorIndex;
            ForgetVisualCursorPos();
        }

        // ---- Editing

        // The character after the cursor, or the selection; false when there
        // was nothing to delete.
        public bool Delete()
        {
            if (hasSelection)
                return RemoveSelection();
            string t = text;
            if (m_CursorIndex >= t.Length)
                return false;
            text = t.Remove(m_CursorIndex, 1);
            return true;
        }

        // The character before the cursor, or the selection; false when there
        // was nothing to delete.
        public bool Backspace()
        {
            if (hasSelection)
                return RemoveSelection();
            if (m_CursorIndex <= 0)
                return false;
            text = text.Remove(m_CursorIndex - 1, 1);
            m_CursorIndex = m_SelectIndex = m_CursorIndex - 1;
            ForgetVisualCursorPos();
            return true;
        }

        // The selected text, both indices at its start; false when nothing is
        // selected.
        public bool RemoveSelection()
        {
            // Also clamped up to 0: a negative index would cut outside the text.
            ClampIndices();
            if (m_CursorIndex == m_SelectIndex)
                return false;
            int start = SelectionStart();
            int end = SelectionEnd();
            string t = text;
            text = t.Substring(0, start) + t.Substring(end);
            m_CursorIndex = m_SelectIndex = start;
            ForgetVisualCursorPos();
            return true;
        }

        // Replaces the selection; the cursor ends after the inserted text.
        public void InsertText(string inserted)
        {
            if (inserted == null)
                inserted = "";
            RemoveSelection();
            text = text.Insert(m_CursorIndex, inserted);
            m_CursorIndex = m_SelectIndex = m_CursorIndex + inserted.Length;
            ForgetVisualCursorPos();
        }

        public void InsertChar(char c)
        {
            InsertText(c.ToString());
        }

        public bool Cut()
        {
            Copy();
            return RemoveSelection();
        }

        // The selected text to the system copy buffer; nothing without a
        // selection.
        public void Copy()
        {
            if (!hasSelection)
                return;
            string t = text;
            int start = Math.Min(SelectionStart(), t.Length);
            int end = Math.Min(SelectionEnd(), t.Length);
            GUIUtility.systemCopyBuffer = t.Substring(start, end - start);
        }

        // The system copy buffer replaces the selection; false, changing
        // nothing, when the buffer is empty.
        public bool Paste()
        {
            string buffer = GUIUtility.systemCopyBuffer;
            if (String.IsNullOrEmpty(buffer))
                return false;
            InsertText(buffer);
            return true;
        }

        // ---- What the text fields call

        // Cursor and anchor into 0 ... the text's length.
        public void ClampIndices()
        {
            int length = text.Length;
            m_CursorIndex = Math.Max(0, Math.Min(m_CursorIndex, length));
            m_SelectIndex = Math.Max(0, Math.Min(m_SelectIndex, length));
        }

        public void RecordBackup()
        {
            m_BackupText = text;
            m_BackupCursorIndex = m_CursorIndex;
            m_BackupSelectIndex = m_SelectIndex;
        }

        // Cursor and anchor to the string index under the pixel position.
        public void MoveCursorTo(Vector2 point)
        {
            m_CursorIndex = m_SelectIndex = m_Style.GetCursorStringIndex(m_Position, m_Content, point);
        }

        // The cursor alone to the string index under the pixel position.
        public void SelectTo(Vector2 point)
        {
            m_CursorIndex = m_Style.GetCursorStringIndex(m_Position, m_Content, point);
        }

        // Double click: the run of characters of one class around the cursor
        // (a cursor at the end takes the last run); the anchor ends at the
        // run's first character, the cursor after its last.
        public void SelectRunAtCursor()
        {
            ForgetVisualCursorPos();
            ClampIndices();
            m_SelectIndex = m_CursorIndex;
            int length = text.Length;
            if (length == 0)
                return;
            if (m_CursorIndex >= length)
                m_CursorIndex = length - 1;
            if (m_SelectIndex >= length)
                m_SelectIndex--;
            m_CursorIndex = RunBoundary(m_CursorIndex, +1);
            m_SelectIndex = RunBoundary(m_SelectIndex, -1);
        }

        // Triple click: from the start of the anchor's paragraph to just after
        // the cursor's paragraph's line feed (or the end of the text).
        public void SelectParagraphAtCursor()
        {
            ForgetVisualCursorPos();
            ClampIndices();
            string t = text;
            if (m_CursorIndex < t.Length)
            {
                int found = t.IndexOf('\n', m_CursorIndex);
                m_CursorIndex = found >= 0 ? found + 1 : t.Length;
            }
            if (m_SelectIndex != 0)
                m_SelectIndex = t.LastIndexOf('\n', m_SelectIndex - 1) + 1;
        }

        public void DrawWithSelection()
        {
            m_Style.DrawWithTextSelection(m_Position, m_Content, m_ControlID, m_CursorIndex, m_SelectIndex);
        }

        // A single-line field selects everything when it gains focus; a
        // multi-line one puts the cursor at the start.
        public void OnFocusGained()
        {
            if (!m_Multiline)
            {
                SelectAll();
            }
            else
            {
                m_CursorIndex = m_SelectIndex = 0;
            }
        }

        public void OnFocusLost() {}

        // ---- Words and runs

        public bool IsWordCharacter(char c)
        {
            return Char.IsLetterOrDigit(c) || c == '\'';
        }

        public CharacterType ClassifyChar(char c)
        {
            if (Char.IsWhiteSpace(c))
                return CharacterType.WhiteSpace;
            if (IsWordCharacter(c))
                return CharacterType.WordCharacter;
            return CharacterType.Symbol;
        }

        // After the end of the next word: any non-word characters are skipped
        // first.
        public int WordEndAfter(int index)
        {
            string t = text;
            int length = t.Length;
            while (index < length && !IsWordCharacter(t[index]))
                index++;
            while (index < length && IsWordCharacter(t[index]))
                index++;
            return index;
        }

        // The start of the word before the index: any non-word characters
        // before it are skipped first (down to index 1; the first character
        // is not looked at there).
        public int WordStartBefore(int index)
        {
            string t = text;
            int j = Math.Min(index, t.Length) - 1;
            while (j > 0 && !IsWordCharacter(t[j]))
                j--;
            while (j >= 0 && IsWordCharacter(t[j]))
                j--;
            return j + 1;
        }

        // The start of the next run: past the characters of the class at the
        // index, and past the white space after them where a space follows.
        // A tab or line feed is a run of its own; at other white space that
        // is not a space the index stays.
        public int NextRunStart(int index)
        {
            string t = text;
            int length = t.Length;
            if (index >= length)
                return index;
            char c = t[index];
            CharacterType kind = ClassifyChar(c);
            int j;
            if (kind == CharacterType.WhiteSpace)
            {
                if (c == '\t' || c == '\n')
                    return index + 1;
                j = index;
            }
            else
            {
                j = index + 1;
                while (j < length && ClassifyChar(t[j]) == kind)
                    j++;
            }
            if (j == length)
                return j;
            if (t[j] == ' ')
            {
                while (j < length && Char.IsWhiteSpace(t[j]))
                    j++;
            }
            return j;
        }

        // The start of the run before the index, spaces before it skipped;
        // other white space is a run of one character.
        public int PreviousRunStart(int index)
        {
            string t = text;
            if (index <= 0)
                return 0;
            int j = Math.Min(index, t.Length) - 1;
            if (j < 0)
                return 0;
            while (j > 0 && t[j] == ' ')
                j--;
            CharacterType kind = ClassifyChar(t[j]);
            if (kind == CharacterType.WhiteSpace)
                return j;
            while (j > 0 && ClassifyChar(t[j - 1]) == kind)
                j--;
            return j;
        }

        // Going in the direction (+1 or -1) from the character at the index,
        // where its run ends: the index after the run going right, the run's
        // first character going left; clamped to the text.
        public int RunBoundary(int index, int direction)
        {
            string t = text;
            int length = t.Length;
            if (length == 0)
                return 0;
            index = Math.Max(0, Math.Min(index, length - 1));
            CharacterType kind = ClassifyChar(t[index]);
            do
            {
                index += direction;
                if (index < 0)
                    return 0;
                if (index >= length)
                    return length;
            } while (ClassifyChar(t[index]) == kind);
            return direction > 0 ? index : index + 1;
        }

        // The paragraph start before the index: after the last line feed at
        // or before index - 2, or 0.
        int ParagraphStartBefore(int index)
        {
            if (index < 2)
                return 0;
            string t = text;
            return t.LastIndexOf('\n', Math.Min(index, t.Length) - 2) + 1;
        }

        int SelectionStart()
        {
            return Math.Min(m_CursorIndex, m_SelectIndex);
        }

        int SelectionEnd()
        {
            return Math.Max(m_CursorIndex, m_SelectIndex);
        }

        // ---- Visual lines

        public int VisualLineStart(int index)
        {
            Vector2 p = m_Style.GetCursorPixelPosition(m_Position, m_Content, index);
            p.x = 0.0F;
            return m_Style.GetCursorStringIndex(m_Position, m_Content, p);
        }

        public int VisualLineEnd(int index)
        {
            Vector2 p = m_Style.GetCursorPixelPosition(m_Position, m_Content, index);
            p.x += kFarRight;
            return m_Style.GetCursorStringIndex(m_Position, m_Content, p);
        }

        public void ForgetVisualCursorPos()
        {
            m_HasVisualCursorPos = false;
        }

        // Remembers where the cursor is drawn, unless a position is remembered
        // already.
        public void CacheVisualCursorPos()
        {
            if (m_HasVisualCursorPos)
                return;
            m_VisualCursorPos = m_Style.GetCursorPixelPosition(m_Position, m_Content, m_CursorIndex);
            m_HasVisualCursorPos = true;
        }

        // The remembered position one line up (-1) or down (+1), and the
        // string index there; the column stays as remembered.
        int VerticalStep(int direction)
        {
            CacheVisualCursorPos();
            m_VisualCursorPos.y += direction * m_Style.lineHeight;
            return m_Style.GetCursorStringIndex(m_Position, m_Content, m_VisualCursorPos);
        }
    }
}
