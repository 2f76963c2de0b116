using System;
using TorvuEngine;

namespace TorvuTests
{
    static class Make
    {
        public static LineRenderer Line(string name)
        {
            GameObject go = new GameObject(name);
            return (LineRenderer)go.AddComponent("LineRenderer");
        }

        public static TrailRenderer Trail(string name)
        {
            GameObject go = new GameObject(name);
            return (TrailRenderer)go.AddComponent("TrailRenderer");
        }
    }

    // Run one by one from Tests/Export/LineTrailBindingsTests.cpp.
    public static class LineTrailTests
    {
        public static void LinesAndTrailsAreTheirObjectsRenderers()
        {
            LineRenderer line = Make.Line("line");
            Check.True(line.gameObject.renderer == line, "the line is the renderer");
            Check.True(line.enabled, "enabled");
            TrailRenderer trail = Make.Trail("trail");
            Check.True(trail.gameObject.renderer == trail, "the trail is the renderer");
        }

        public static void UseWorldSpaceReadsBack()
        {
            LineRenderer line = Make.Line("space");
            Check.True(line.useWorldSpace, "a new line is in world space");
            line.useWorldSpace = false;
            Check.True(!line.useWorldSpace, "local");
            line.useWorldSpace = true;
            Check.True(line.useWorldSpace, "world again");
        }

        // Width, colours and points take any values; the points are checked
        // by the engine, which logs and goes on.
        public static void SetPositionOutsideThePointsLogs()
        {
            LineRenderer line = Make.Line("points");
            line.SetWidth(0.5F, 2);
            line.SetColors(Color.opaqueRed, new Color(0, 0, 1, 0));
            line.SetVertexCount(3);
            line.SetPosition(2, new Vector3(1, 2, 3));
            line.SetPosition(3, new Vector3(1, 2, 3));
            line.SetPosition(-1, Vector3.allZero);
            line.SetVertexCount(0);
            line.SetPosition(0, Vector3.allZero);
        }

        public static void TrailValuesReadBack()
        {
            TrailRenderer trail = Make.Trail("values");
            Check.Same(5, trail.time, "time");
            Check.Same(1, trail.startWidth, "startWidth");
            Check.Same(1, trail.endWidth, "endWidth");
            Check.True(!trail.autodestruct, "autodestruct off");
            trail.time = 0.25F;
            trail.startWidth = 3.5F;
            trail.endWidth = 0.125F;
            trail.autodestruct = true;
            Check.Same(0.25F, trail.time, "time set");
            Check.Same(3.5F, trail.startWidth, "startWidth set");
            Check.Same(0.125F, trail.endWidth, "endWidth set");
            Check.True(trail.autodestruct, "autodestruct on");
            trail.autodestruct = false;
            Check.True(!trail.autodestruct, "autodestruct off again");
        }

        public static void DestroyedLineAndTrailRaise()
        {
            LineRenderer line = Make.Line("gone line");
            TrailRenderer trail = Make.Trail("gone trail");
            TorvuEngine.Object.DestroyImmediate(line);
            TorvuEngine.Object.DestroyImmediate(trail);
            Check.NullReference(delegate { line.SetWidth(1, 1); }, "SetWidth");
            Check.NullReference(delegate { line.SetColors(Color.opaqueRed, Color.opaqueRed); }, "SetColors");
            Check.NullReference(delegate { line.SetVertexCount(2); }, "SetVertexCount");
            Check.NullReference(delegate { line.SetPosition(0, Vector3.allZero); }, "SetPosition");
            Check.NullReference(delegate { bool b = line.useWorldSpace; }, "useWorldSpace");
            Check.NullReference(delegate { trail.time = 1; }, "time");
            Check.NullReference(delegate { float w = trail.startWidth; }, "startWidth");
            Check.NullReference(delegate { trail.autodestruct = true; }, "autodestruct");
        }
    }

    // Called from the native tests, which check what the engine holds.
    public static class LineTrailProbes
    {
        public static LineRenderer MakeLine()
        {
            return Make.Line("probe line");
        }

        public static TrailRenderer MakeTrail()
        {
            return Make.Trail("probe trail");
        }

        public static void ShapeLine(LineRenderer line)
        {
            line.SetWidth(0.5F, 2);
            line.SetColors(new Color(1, 0, 0, 1), new Color(0, 0.5F, 1, 0.25F));
            line.SetVertexCount(3);
            line.SetPosition(1, new Vector3(1, 2, 3));
            line.useWorldSpace = false;
        }

        public static void SetWidth(LineRenderer line, float start, float end)
        {
            line.SetWidth(start, end);
        }

        public static void SetColors(LineRenderer line, Color start, Color end)
        {
            line.SetColors(start, end);
        }

        public static void SetTrail(TrailRenderer trail, float time, float startWidth, float endWidth, bool autodestruct)
        {
            trail.time = time;
            trail.startWidth = startWidth;
            trail.endWidth = endWidth;
            trail.autodestruct = autodestruct;
        }
    }
}
