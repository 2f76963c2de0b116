using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;
using TorvuEngine;

namespace TorvuTests
{
    public class StackTraceTextTests
    {
        static string Clean(string folder, string trace)
        {
            StackTraceUtility.SetProjectFolder(folder);
            try
            {
                return StackTraceUtility.CleanTraceText(trace);
            }
            finally
            {
                StackTraceUtility.SetProjectFolder("");
            }
        }

        static string Postprocess(params string[] lines)
        {
            return StackTraceUtility.PostprocessLines(new List<string>(lines));
        }

        [Test]
        void RuntimeTraceLinesBecomeFrameLines()
        {
            string[,] cases =
            {
                // runtime line, project folder, frame line
                { "  at Foo.Bar () [0x00012] in /p/Scripts/Foo.cs:42 ", "/p", "Foo.Bar () (at Scripts/Foo.cs:42)\n" },
                { "  at Foo.Bar () [0x00012] in /p/Scripts/Foo.cs:42 ", "", "Foo.Bar () (at /p/Scripts/Foo.cs:42)\n" },
                { "at Foo.Bar (System.Int32 a) in Foo.cs:7", "", "Foo.Bar (System.Int32 a) (at Foo.cs:7)\n" },
                // Frames without debug information get no location.
                { "  at System.Number.Parse () [0x00000] in <8f2c484307284b51944a1a13a14c0266>:0 ", "", "System.Number.Parse ()\n" },
                { "  at Foo.Bar () <0x00012>", "", "Foo.Bar () <0x00012>\n" },
                // The runtime's plumbing frames are dropped.
                { "  at (wrapper managed-to-native) System.Reflection.MonoMethod.InternalInvoke (object,object[])", "", "" },
                { "  at System.Reflection.MonoMethod.InternalInvoke (object) [0x0] in <abc>:0", "", "" },
                { "\n\n", "", "" },
            };
            for (int i = 0; i < cases.GetLength(0); i++)
                Assert.AreEqual(cases[i, 2], Clean(cases[i, 1], cases[i, 0]), "line " + i);
        }

        [Test]
        void SeveralLinesKeepTheirOrder()
        {
            string cleaned = Clean("", "  at A.B () [0x1] in a.cs:1 \n  at C.D () [0x2] in c.cs:2 \n");
            Assert.AreEqual("A.B () (at a.cs:1)\nC.D () (at c.cs:2)\n", cleaned, "two frames");
        }

        [Test]
        void ProjectFolderGetsASlashOnlyWhenNotEmpty()
        {
            // Seen through the folder's removal from paths.
            Assert.AreEqual("F.G () (at x/F.cs:3)\n", Clean("/proj", "at F.G () in /proj/x/F.cs:3"), "with slash");
            Assert.AreEqual("F.G () (at /projx/F.cs:3)\n", Clean("/proj", "at F.G () in /projx/F.cs:3"), "other folder");
            Assert.AreEqual("F.G () (at /proj/x/F.cs:3)\n", Clean("", "at F.G () in /proj/x/F.cs:3"), "empty folder");
        }

        [Test]
        void EntryFramesAtTheBottomAreTrimmed()
        {
            Assert.AreEqual("Game:Run()\n",
                Postprocess("Game:Run()", "System.Reflection.RuntimeType.InvokeMember(x)", "System.Reflection.RuntimeMethodInfo.Invoke(y)"),
                "reflection entry");
            Assert.AreEqual("Game:Run()\n", Postprocess("Game:Run()", "TorvuEngine.SetupCoroutine.InvokeMember(z)"), "late-bound entry");
            Assert.AreEqual("", Postprocess("System.Reflection.RuntimeMethodInfo.Invoke(y)"), "nothing else");
            Assert.AreEqual("", Postprocess(), "empty list");
            // Only at the bottom.
            Assert.AreEqual("TorvuEngine.SetupCoroutine.InvokeMember(z)\nGame:Run()\n",
                Postprocess("TorvuEngine.SetupCoroutine.InvokeMember(z)", "Game:Run()"), "not last");
        }

        [Test]
        void EachRunOfHiddenFramesKeepsItsLastLine()
        {
            string text = Postprocess(
                "TorvuEngine.Debug:Internal_Log(Int32, String, Object)",
                "TorvuEngine.Debug:Log(Object)",
                "Game:Update() (at Game.cs:3)",
                "TorvuEngine.MonoBehaviour:print(Object)",
                "Other:Run() (at Other.cs:9)");
            Assert.AreEqual("TorvuEngine.Debug:Log(Object)\nGame:Update() (at Game.cs:3)\nTorvuEngine.MonoBehaviour:print(Object)\nOther:Run() (at Other.cs:9)\n",
                text, "runs");
        }

        [MethodImpl(MethodImplOptions.NoInlining)]
        static string TraceHere(int unused, string other)
        {
            return StackTraceUtility.FormatFrames(new System.Diagnostics.StackTrace(0, true));
        }

        [Test]
        void FrameLinesNameNamespaceClassMethodParametersAndLocation()
        {
            string trace = TraceHere(1, "x");
            string first = trace.Substring(0, trace.IndexOf('\n'));
            Assert.IsTrue(first.StartsWith("TorvuTests.StackTraceTextTests:TraceHere(Int32, String) (at ", StringComparison.Ordinal), "frame line: " + first);
            Assert.IsTrue(first.EndsWith("Managed/StackTraceTextTests.cs:95)", StringComparison.Ordinal), "location: " + first);
        }

        [Test]
        void MultiLineMessagesEndTheirHeaderTwice()
        {
            string text = StackTraceUtility.ExtractStringFromException(new InvalidOperationException("first\nsecond"));
            Assert.IsTrue(text.StartsWith("InvalidOperationException: first\nsecond\n\n", StringComparison.Ordinal), "header: " + text);
            string blank = StackTraceUtility.ExtractStringFromException(new InvalidOperationException("  "));
            Assert.IsTrue(blank.StartsWith("InvalidOperationException\n", StringComparison.Ordinal), "blank message: " + blank);
        }

        [Test]
        void ExtractStackTraceStartsAtItsCaller()
        {
            string trace = StackTraceUtility.ExtractStackTrace();
            Assert.IsTrue(trace.StartsWith("TorvuTests.StackTraceTextTests:ExtractStackTraceStartsAtItsCaller()", StringComparison.Ordinal), "trace: " + trace);
        }
    }
}
