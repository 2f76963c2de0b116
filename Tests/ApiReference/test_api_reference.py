"""Tests of the scripting API reference: the reflector's signatures, the comments
read from sources and binding tables, and the staleness check."""

import io
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
from contextlib import redirect_stdout

REPO_ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
FIXTURE_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "Fixture")
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(REPO_ROOT, "Tools", "ApiReference"))

import make_api_reference as reference  # noqa: E402

FIXTURE = os.environ.get("TORVU_API_FIXTURE")
REFLECTOR = os.environ.get("TORVU_API_REFLECTOR")
MONO = os.environ.get("TORVU_MONO", "mono")


def fixture_arguments():
    return ["--assembly", FIXTURE, "--reflector", REFLECTOR, "--mono", MONO,
            "--sources", FIXTURE_DIR, "--bindings", os.path.join(FIXTURE_DIR, "Bindings")]


def sections(markdown):
    """{type heading: the text of its section}."""
    found = {}
    current = None
    for line in markdown.splitlines():
        if line.startswith("## "):
            current = line[3:]
            found[current] = []
        elif current is not None:
            found[current].append(line)
    return {name: "\n".join(lines) for name, lines in found.items()}


@unittest.skipUnless(FIXTURE and REFLECTOR, "run through ctest: needs the fixture assembly and the reflector")
class FixtureReferenceTests(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.markdown = reference.build_reference(FIXTURE, REFLECTOR, MONO, FIXTURE_DIR,
                                                 os.path.join(FIXTURE_DIR, "Bindings"))
        cls.sections = sections(cls.markdown)

    def test_every_public_type_and_no_other(self):
        types = set(self.sections) - {"Types"}
        self.assertEqual(types, {"Bits", "Gadget", "IPoked", "Mode", "Pair", "Shape", "Tools", "Widget",
                                 "Widget.Filter", "Widget.Part"})

    def test_type_declarations(self):
        cases = [
            ("Bits", "`[Flags] public enum Bits : byte`"),
            ("Gadget", "`public sealed class Gadget : Widget`"),
            ("Pair", "`public struct Pair`"),
            ("Shape", "`public abstract class Shape`"),
            ("Tools", "`public static class Tools`"),
            ("Widget", "`public class Widget : IEnumerable, IPoked`"),
            ("Widget.Filter", "`public delegate bool Filter(Widget widget, ref int score)`"),
            ("Widget.Part", "`public class Part`"),
        ]
        for name, declaration in cases:
            with self.subTest(name):
                self.assertIn(declaration, self.sections[name])

    def test_member_signatures(self):
        cases = [
            ("Widget", "- `const float kLimit = 0.25F`"),
            ("Widget", '- `const string kName = "say \\"hi\\""`'),
            ("Widget", "- `static readonly Pair origin`"),
            ("Widget", "- `Widget(string name, params object[] extra)`"),
            ("Widget", "- `int count { get; protected set; }`"),
            ("Widget", "- `Widget.Part this[int index] { get; }`"),
            ("Widget", "- `event Action changed`"),
            ("Widget", "- `void Move(float x, float y, Mode mode = Mode.On, string why = null, bool quick = true, "
                       "double by = 1.0)`"),
            ("Widget", "- `bool TryGet(out int value, ref Pair pair)`"),
            ("Widget", "- `T Find<T>(string name)`"),
            ("Widget", "- `protected virtual void OnChanged()`"),
            ("Widget", "- `protected static int Shared()`"),
            ("Widget", "- `int Native { get; }`"),
            ("Pair", "- `static Pair operator +(Pair x, Pair y)`"),
            ("Pair", "- `static Pair operator -(Pair x)`"),
            ("Pair", "- `static implicit operator Pair(float value)`"),
            ("Pair", "- `override string ToString()`"),
            ("Shape", "- `abstract float Area()`"),
            ("Tools", "- `static string Quote(string text, char mark = '\\'', float scale = 1.5F)`"),
            ("Mode", "- `On = 2`"),
            ("Bits", "- `High = 128`"),
        ]
        for name, line in cases:
            with self.subTest(line):
                # The signature alone or followed by its comment.
                listed = [entry.split("`: ")[0] + ("`" if "`: " in entry else "")
                          for entry in self.sections[name].splitlines()]
                self.assertIn(line, listed)

    def test_hidden_members_are_left_out(self):
        widget = self.sections["Widget"]
        for hidden in ("m_Hidden", "notListed", "Secret", "GetEnumerator"):
            with self.subTest(hidden):
                self.assertNotIn(hidden, widget)
        # The compiler's constructors; Widget declares its own.
        self.assertNotIn("Part()", self.sections["Widget.Part"])
        self.assertNotIn("Gadget()", self.sections["Gadget"])
        self.assertIn("- `Widget()`\n", widget)

    def test_enum_values_keep_their_order(self):
        mode = self.sections["Mode"]
        self.assertLess(mode.index("Off = 0"), mode.index("On = 2"))
        self.assertLess(mode.index("On = 2"), mode.index("Blink = 7"))

    def test_comments(self):
        cases = [
            # A line comment just above; one on each of several fields.
            ("Widget", "- `int count { get; protected set; }`: Reads the count; never negative."),
            ("Widget", "- `int width`: Shared by several fields."),
            ("Widget", "- `int height`: Shared by several fields."),
            # Above the attribute; and lent to the shorter overload that declares none.
            ("Widget", "- `void Move(float x, float y, Mode mode = Mode.On, string why = null, bool quick = true, "
                       "double by = 1.0)`: Moves the widget."),
            ("Widget", "- `void Move(float x, float y)`: Moves the widget."),
            # A binding table's row, and its shorter overload.
            ("Widget", "- `void Rebuild(int level, bool deep)`: Rebuilds the widget's mesh."),
            ("Widget", "- `void Rebuild(int level)`: Rebuilds the widget's mesh."),
            ("Widget", "- `Widget.Part this[int index] { get; }`: The part at the index."),
            # The table's class comment, its "TorvuEngine.Widget:" dropped, wins over the source's.
            ("Widget", "\nWhat the table says the widget is.\n"),
            # A doc comment, tags dropped; the first sentence only.
            ("Pair", "- `static Pair operator +(Pair x, Pair y)`: The sum of x and y."),
            ("Pair", "\nA small value with a few operators.\n"),
            ("Mode", "- `Off = 0`: The first mode."),
            ("IPoked", "- `void Poke(int strength)`: Called on a poke."),
            ("Widget.Part", "- `string label`: The part's label."),
            ("Widget.Filter", "\nWhether a widget counts.\n"),
        ]
        for name, text in cases:
            with self.subTest(text):
                self.assertIn(text, "\n" + self.sections[name] + "\n")

    def test_members_without_a_comment_of_their_own_get_none(self):
        cases = [
            # A parameterless overload says nothing about the longer one's parameters.
            "- `void Move()`\n",
            # A comment followed by a blank line is about what follows in general.
            "- `Widget()`\n",
            "- `static readonly Pair origin`\n",
            "- `const float kLimit = 0.25F`\n",
            "- `int Native { get; }`\n",
        ]
        for line in cases:
            with self.subTest(line):
                self.assertIn(line, self.sections["Widget"] + "\n")
        self.assertIn("- `On = 2`\n", self.sections["Mode"] + "\n")
        self.assertIn("- `Blink = 7`\n", self.sections["Mode"] + "\n")
        # Text in string literals is no comment and opens no scope.
        self.assertIn("- `override string ToString()`\n", self.sections["Pair"] + "\n")
        self.assertIn("- `override string ToString()`\n", self.sections["Gadget"] + "\n")

    def test_check_fails_on_a_stale_file_and_names_the_refresh_command(self):
        with tempfile.TemporaryDirectory() as scratch:
            committed = os.path.join(scratch, "committed.md")
            build = os.path.join(scratch, "build")
            arguments = fixture_arguments() + ["--committed", committed, "--build-dir", build, "--check"]

            stdout = io.StringIO()
            with redirect_stdout(stdout):
                self.assertEqual(reference.main(arguments), 1)
            self.assertIn("is missing", stdout.getvalue())
            self.assertIn("--target UpdateScriptingApiReference", stdout.getvalue())
            written = os.path.join(build, "docs", "ScriptingAPI.md")
            self.assertTrue(os.path.isfile(written))

            shutil.copyfile(written, committed)
            stdout = io.StringIO()
            with redirect_stdout(stdout):
                self.assertEqual(reference.main(arguments), 0)
            self.assertEqual(stdout.getvalue(), "")

            with open(committed, "a", encoding="utf-8") as handle:
                handle.write("- `void Gone()`\n")
            stdout = io.StringIO()
            with redirect_stdout(stdout):
                self.assertEqual(reference.main(arguments), 1)
            self.assertIn("-- `void Gone()`", stdout.getvalue())
            self.assertIn("cmake --build %s --target UpdateScriptingApiReference" % build, stdout.getvalue())

    def test_missing_assembly_is_an_error_not_an_empty_reference(self):
        with tempfile.TemporaryDirectory() as scratch:
            output = os.path.join(scratch, "out.md")
            arguments = fixture_arguments() + ["--output", output]
            arguments[1] = os.path.join(scratch, "Missing.dll")
            result = subprocess.run([sys.executable, "-B", os.path.join(REPO_ROOT, "Tools", "ApiReference",
                                                                       "make_api_reference.py")] + arguments,
                                    stdout=subprocess.PIPE, stderr=subprocess.PIPE, universal_newlines=True)
            self.assertEqual(result.returncode, 2)
            self.assertIn("Missing.dll is missing", result.stderr)
            self.assertFalse(os.path.exists(output))


class CommentReaderTests(unittest.TestCase):
    """The comment reader alone, over sources it must not be fooled by."""

    def read(self, text):
        declarations = reference.SourceDeclarations()
        declarations.add_file("Sample.cs", text)
        return declarations

    def test_cases(self):
        cases = [
            ("a block comment above",
             "class C {\n    /* Block text.\n     * More. */\n    public int x;\n}\n",
             ("C", "x", ()), "Block text."),
            ("a comment inside a body belongs to nothing after it",
             "class C {\n    void F() {\n        // inside\n    }\n    public int y;\n}\n",
             ("C", "y", ()), None),
            ("a brace in a string does not end the class",
             "class C {\n    string s = \"}\";\n    // After the string.\n    public int z;\n}\n",
             ("C", "z", ()), "After the string."),
            ("a brace in a character does not end the class",
             "class C {\n    char c = '{';\n    // After the character.\n    public int w;\n}\n",
             ("C", "w", ()), "After the character."),
            ("an expression body",
             "class C {\n    // Twice.\n    public int Twice(int v) => v * 2;\n    // Next.\n    public int n;\n}\n",
             ("C", "n", ()), "Next."),
            ("a generic method's parameters",
             "class C {\n    // Gets one.\n"
             "    public T Get<T>(Dictionary<string, int> map, int k = 1) { return default(T); }\n}\n",
             ("C", "Get", ("map", "k")), "Gets one."),
            ("nested types keep their path",
             "class C {\n    public class D {\n        // Inner.\n        public int i;\n    }\n}\n",
             ("C.D", "i", ()), "Inner."),
            ("a preprocessor line is skipped",
             "class C {\n#if X\n    // Guarded.\n    public int g;\n#endif\n}\n",
             ("C", "g", ()), "Guarded."),
            ("e.g. does not end a sentence",
             "class C {\n    // A name, e.g. Fred. Not this.\n    public int e;\n}\n",
             ("C", "e", ()), "A name, e.g. Fred."),
        ]
        for what, text, key, expected in cases:
            with self.subTest(what):
                declarations = self.read(text)
                self.assertIn(key, declarations.declared)
                self.assertEqual(declarations.members.get(key), expected)


class TableReaderTests(unittest.TestCase):
    def test_rows_and_class(self):
        tables = reference.TableComments()
        tables.add_table("# TorvuEngine.Thing: a thing.\n"
                         "class Thing : Object\n"
                         "native Thing\n"
                         "\n"
                         "# Its size,\n"
                         "# in metres.\n"
                         "property float size get=GetSize set=SetSize\n"
                         "property static int count get=GetCount\n"
                         "# Scales it.\n"
                         "method void Scale(float by, Vector3 pivot = Vector3.zero) custom overload=by\n"
                         "# Makes one.\n"
                         "constructor(string name) custom\n")
        self.assertEqual(tables.types, {"Thing": "A thing."})
        self.assertEqual(tables.members, {
            ("Thing", "size", ()): "Its size, in metres.",
            ("Thing", "Scale", ("by", "pivot")): "Scales it.",
            ("Thing", "Thing", ("name",)): "Makes one.",
        })


if __name__ == "__main__":
    unittest.main()
