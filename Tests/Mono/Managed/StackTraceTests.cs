using System;
using TorvuEngine;

namespace TorvuTests
{
    public class StackTraceTests
    {
        [System.Runtime.CompilerServices.MethodImpl(System.Runtime.CompilerServices.MethodImplOptions.NoInlining)]
        static void Thrower()
        {
            throw new InvalidOperationException("outer trouble");
        }

        [Test]
        void ExceptionTextNamesClassMessageAndLocation()
        {
            StackTraceUtility.SetProjectFolder("");
            string text = null;
            try
            {
                Thrower();
            }
            catch (Exception e)
            {
                text = StackTraceUtility.ExtractStringFromException(e);
            }
            Assert.IsTrue(text.StartsWith("InvalidOperationException: outer trouble\n", StringComparison.Ordinal), "header: " + text);
            Assert.Contains("(at ", text, "a located frame");
            Assert.Contains("Managed/StackTraceTests.cs:11)", text, "the throwing line");
        }

        [Test]
        void InnerExceptionHeadsTheText()
        {
            Exception outer = new InvalidOperationException("outer", new ArgumentException("inner cause"));
            string text = StackTraceUtility.ExtractStringFromException(outer);
            Assert.IsTrue(text.StartsWith("ArgumentException: inner cause", StringComparison.Ordinal), "header: " + text);
        }

        [Test]
        void ProjectFolderIsRemovedFromPaths()
        {
            StackTraceUtility.SetProjectFolder("/some/project");
            string cleaned = StackTraceUtility.CleanTraceText("  at Foo.Bar () [0x00012] in /some/project/Scripts/Foo.cs:42 \n");
            StackTraceUtility.SetProjectFolder("");
            Assert.AreEqual("Foo.Bar () (at Scripts/Foo.cs:42)\n", cleaned, "cleaned runtime frame");
        }

        [Test]
        void RunsOfHiddenFramesKeepTheOutermost()
        {
            System.Collections.Generic.List<string> lines = new System.Collections.Generic.List<string>();
            lines.Add("TorvuEngine.Debug:Internal_Log()");
            lines.Add("TorvuEngine.Debug:LogError(Object)");
            lines.Add("TorvuEngine.Debug:Log(Object)");
            lines.Add("Game:Update()");
            Assert.AreEqual("TorvuEngine.Debug:Log(Object)\nGame:Update()\n", StackTraceUtility.PostprocessLines(lines), "one hidden line stays");
        }

        [Test]
        void FramesOfClassesWithoutNamespaceStartWithTheClass()
        {
            string trace = GlobalHelper.Trace();
            Assert.IsTrue(trace.StartsWith("GlobalHelper:Trace()", StringComparison.Ordinal), "frame line: " + trace);
        }
    }
}

public static class GlobalHelper
{
    public static string Trace()
    {
        return TorvuEngine.StackTraceUtility.FormatFrames(new System.Diagnostics.StackTrace(0, true));
    }
}
