using System;
using System.Collections.Generic;
using System.Diagnostics;
using System.Reflection;
using System.Text;

namespace TorvuEngine
{
    // Turns the runtime's stack traces into the engine's one text form: a line
    // per frame, and "(at path:line)" at the end of every frame that knows its
    // source. The engine's exception logger takes the file and line of its log
    // entry from the first such location that is a project script.
    public class StackTraceUtility
    {
        private const string kLocationText = " (at ";
        private const string kLocationEnd = ")";
        private const string kLineTerminator = "\n";
        private const string kNamespaceSeparator = ".";
        private const string kMethodSeparator = ":";
        private const string kParametersOpen = "(";
        private const string kParametersClose = ")";
        private const string kParameterSeparator = ", ";
        private const string kPathLineSeparator = ":";
        private const string kMessageSeparator = ": ";
        private const string kMultiLineMessageEnd = "\n";
        private const string kHeaderEnd = "\n";
        private const string kFolderReplacement = "";

        // The runtime's own trace text: "  at Class.Method () [0x00012] in path:line".
        private const string kRuntimeFramePrefix = "at ";
        private const string kRuntimeOffsetOpen = "[0x";
        private const string kRuntimeOffsetClose = "] ";
        private const string kRuntimeLocationWord = " in ";
        private const string kDroppedLineStart = "at (wrapper";
        private static readonly string[] kDroppedLineParts =
        {
            "(wrapper managed-to-native)",
            "(wrapper delegate-invoke)",
            "System.Reflection.MonoMethod.InternalInvoke"
        };

        // Frames of the engine's own logging and invocation plumbing: of a run of
        // them only the outermost is kept.
        private static readonly string[] kHiddenFramePrefixes =
        {
            "TorvuEngine.Debug:Log",
            "TorvuEngine.Debug:LogError",
            "TorvuEngine.Debug:LogWarning",
            "TorvuEngine.Debug:Internal_Log",
            "TorvuEngine.MonoBehaviour:print",
            "TorvuEngine.StackTraceUtility:"
        };

        // The runtime's entry frames at the bottom of a trace.
        private const string kEntryFrame = "System.Reflection.RuntimeMethodInfo.Invoke";
        private const string kEntryFrameCaller = "System.Reflection.RuntimeType.InvokeMember";
        private const string kLateBoundEntryFrame = "TorvuEngine.SetupCoroutine.InvokeMember";
        // How the runtime names the file of a frame without debug symbols.
        private const string kNoSourceFile = "<";

        private static string projectFolder = "";

        public static void SetProjectFolder(string folder)
        {
            projectFolder = folder;
            if (projectFolder.Length > 0)
                projectFolder += "/";
        }

        public static string ExtractStackTrace()
        {
            return FormatFrames(new StackTrace(1, true));
        }

        public static string ExtractStringFromException(object exception)
        {
            Exception original = (Exception)exception;
            Exception shown = original.InnerException != null ? original.InnerException : original;

            string message = shown.Message != null ? shown.Message : "";
            string trace = shown.StackTrace != null ? shown.StackTrace : "";
            StringBuilder text = new StringBuilder(trace.Length + message.Length + 100);
            text.Append(shown.GetType().Name);
            if (message.Trim().Length != 0)
            {
                text.Append(kMessageSeparator);
                text.Append(message);
            }
            if (message.IndexOf('\n') >= 0)
                text.Append(kMultiLineMessageEnd);
            text.Append(kHeaderEnd);

            string traces = "";
            for (Exception current = original; current != null; current = current.InnerException)
            {
                string currentTrace = current.StackTrace != null ? current.StackTrace : "";
                if (traces.Length == 0)
                    traces = currentTrace;
                else
                    traces = traces + kLineTerminator + currentTrace;
            }

            text.Append(CleanTraceText(traces));
            text.Append(FormatFrames(new StackTrace(1, true)));
            return text.ToString();
        }

        public static string CleanTraceText(string trace)
        {
            List<string> lines = new List<string>();
            foreach (string rawLine in trace.Split('\n'))
            {
                if (rawLine.Length == 0)
                    continue;
                string line = rawLine.Trim();
                if (line.StartsWith(kDroppedLineStart, StringComparison.Ordinal) || ContainsAny(line, kDroppedLineParts))
                    continue;
                if (line.StartsWith(kRuntimeFramePrefix, StringComparison.Ordinal))
                    line = line.Substring(kRuntimeFramePrefix.Length);

                int open = line.IndexOf(kRuntimeOffsetOpen, StringComparison.Ordinal);
                int close = open >= 0 ? line.IndexOf(kRuntimeOffsetClose, open, StringComparison.Ordinal) : -1;
                if (open >= 0 && close > open)
                    line = line.Remove(open, close + kRuntimeOffsetClose.Length - open);

                if (projectFolder.Length != 0)
                    line = line.Replace(projectFolder, kFolderReplacement);

                int location = line.LastIndexOf(kRuntimeLocationWord, StringComparison.Ordinal);
                if (location >= 0 && string.CompareOrdinal(line, location + kRuntimeLocationWord.Length, kNoSourceFile, 0, kNoSourceFile.Length) == 0)
                {
                    // A frame without a source file gets no location.
                    line = line.Substring(0, location);
                }
                else if (location >= 0)
                {
                    line = line.Remove(location, kRuntimeLocationWord.Length);
                    line = line.Insert(location, kLocationText);
                    line += kLocationEnd;
                }
                lines.Add(line);
            }
            return PostprocessLines(lines);
        }

        public static string FormatFrames(StackTrace stackTrace)
        {
            List<string> lines = new List<string>();
            for (int i = 0; i < stackTrace.FrameCount; i++)
            {
                StackFrame frame = stackTrace.GetFrame(i);
                MethodBase method = frame.GetMethod();
                if (method == null || method.DeclaringType == null)
                    continue;
                Type declaringType = method.DeclaringType;

                StringBuilder line = new StringBuilder(255);
                if (!string.IsNullOrEmpty(declaringType.Namespace))
                {
                    line.Append(declaringType.Namespace);
                    line.Append(kNamespaceSeparator);
                }
                line.Append(declaringType.Name);
                line.Append(kMethodSeparator);
                line.Append(method.Name);
                line.Append(kParametersOpen);
                ParameterInfo[] parameters = method.GetParameters();
                for (int p = 0; p < parameters.Length; p++)
                {
                    if (p != 0)
                        line.Append(kParameterSeparator);
                    line.Append(parameters[p].ParameterType.Name);
                }
                line.Append(kParametersClose);

                string path = frame.GetFileName();
                if (path != null)
                {
                    if (projectFolder.Length != 0 && path.StartsWith(projectFolder, StringComparison.Ordinal))
                        path = path.Substring(projectFolder.Length);
                    line.Append(kLocationText);
                    line.Append(path);
                    line.Append(kPathLineSeparator);
                    line.Append(frame.GetFileLineNumber().ToString());
                    line.Append(kLocationEnd);
                }
                lines.Add(line.ToString());
            }
            return PostprocessLines(lines);
        }

        public static string PostprocessLines(List<string> lines)
        {
            if (lines.Count != 0)
            {
                string last = lines[lines.Count - 1];
                if (last.StartsWith(kEntryFrame, StringComparison.Ordinal))
                {
                    lines.RemoveAt(lines.Count - 1);
                    while (lines.Count != 0 && lines[lines.Count - 1].StartsWith(kEntryFrameCaller, StringComparison.Ordinal))
                        lines.RemoveAt(lines.Count - 1);
                }
                else if (last.StartsWith(kLateBoundEntryFrame, StringComparison.Ordinal))
                    lines.RemoveAt(lines.Count - 1);
            }

            for (int i = 0; i < lines.Count; i++)
            {
                if (!IsHiddenFrame(lines[i]))
                    continue;
                int end = i;
                while (end + 1 < lines.Count && IsHiddenFrame(lines[end + 1]))
                    end++;
                lines.RemoveRange(i, end - i);
            }

            StringBuilder text = new StringBuilder(lines.Count * 100);
            foreach (string line in lines)
            {
                text.Append(line);
                text.Append(kLineTerminator);
            }
            return text.ToString();
        }

        public static bool IsHiddenFrame(string line)
        {
            foreach (string prefix in kHiddenFramePrefixes)
            {
                if (line.StartsWith(prefix, StringComparison.Ordinal))
                    return true;
            }
            return false;
        }

        private static bool ContainsAny(string line, string[] parts)
        {
            foreach (string part in parts)
            {
                if (line.IndexOf(part, StringComparison.Ordinal) >= 0)
                    return true;
            }
            return false;
        }
    }
}
