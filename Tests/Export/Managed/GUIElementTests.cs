using System;
using System.Reflection;
using TorvuEngine;

namespace TorvuTests
{
    // Run one by one from Tests/Export/GUIElementBindingsTests.cpp. The render
    // manager's window is 480 x 320 pixels.
    public static class GUIElementTests
    {
        static GUIText MakeText(string name)
        {
            return (GUIText)new GameObject(name).AddComponent("GUIText");
        }

        // A texture element of no size of its own at the middle of the
        // screen: only its pixel inset gives it an extent.
        static GUITexture MakeTexture(string name, Rect inset)
        {
            GUITexture texture = (GUITexture)new GameObject(name).AddComponent("GUITexture");
            texture.transform.position = new Vector3(0.5F, 0.5F, 0);
            texture.transform.localScale = new Vector3(0, 0, 1);
            texture.pixelInset = inset;
            return texture;
        }

        static void SameRect(Rect expected, Rect actual, string what)
        {
            Check.True(expected.left == actual.left && expected.top == actual.top && expected.width == actual.width &&
                           expected.height == actual.height,
                       what + ": expected (" + expected.left + ", " + expected.top + ", " + expected.width + ", " +
                           expected.height + "), got (" + actual.left + ", " + actual.top + ", " + actual.width + ", " +
                           actual.height + ")");
        }

        public static void TextRoundTrips()
        {
            GUIText text = MakeText("text");
            Check.Equal("", text.text, "a new element's text");
            text.text = "h\u00E9llo \u20AC";
            Check.Equal("h\u00E9llo \u20AC", text.text, "non-ASCII text");
            text.text = null;
            Check.Equal("", text.text, "null stores the empty text");
        }

        public static void SixteenBitSettingsReadBackSignExtended()
        {
            GUIText text = MakeText("settings");
            text.alignment = (TextAlignment)65538;
            Check.Equal(TextAlignment.Right, text.alignment, "alignment keeps the low 16 bits");
            text.anchor = (TextAnchor)0x1FFFF;
            Check.Equal((TextAnchor)(-1), text.anchor, "anchor reads back sign-extended");
            text.anchor = TextAnchor.LowerRight;
            Check.Equal(TextAnchor.LowerRight, text.anchor, "anchor");
            text.alignment = (TextAlignment)(-2);
            Check.Equal((TextAlignment)(-2), text.alignment, "a negative alignment");
        }

        public static void FloatSettingsAndPixelOffsetRoundTrip()
        {
            GUIText text = MakeText("floats");
            Check.Same(1, text.lineSpacing, "reset line spacing");
            Check.Same(4, text.tabSize, "reset tab size");
            text.lineSpacing = 1.75F;
            text.tabSize = -2.5F;
            Check.Same(1.75F, text.lineSpacing, "line spacing");
            Check.Same(-2.5F, text.tabSize, "tab size");
            Vector2 offset = text.pixelOffset;
            Check.True(offset.x == 0 && offset.y == 0, "reset pixel offset");
            text.pixelOffset = new Vector2(12.5F, -3);
            offset = text.pixelOffset;
            Check.True(offset.x == 12.5F && offset.y == -3, "pixel offset");
        }

        public static void TextureSettingsRoundTrip()
        {
            GUITexture texture = MakeTexture("settings", new Rect(0, 0, 0, 0));
            Check.True(texture.texture == null, "no texture at first");
            texture.texture = null;
            Check.True(texture.texture == null, "null texture reads back");
            Check.Same(new Color(0.5F, 0.5F, 0.5F, 0.5F), texture.color, "reset colour");
            texture.color = new Color(0.25F, 1, 0, 0.75F);
            Check.Same(new Color(0.25F, 1, 0, 0.75F), texture.color, "colour");
            texture.pixelInset = new Rect(1.5F, -2, 30, 40.25F);
            SameRect(new Rect(1.5F, -2, 30, 40.25F), texture.pixelInset, "pixel inset");
        }

        // Without a camera the screen is the render manager's window; the
        // rectangle's near edges are inside, its far edges outside.
        public static void ScreenRectAndHitTestWithoutCamera()
        {
            GUITexture texture = MakeTexture("no camera", new Rect(-10, -20, 20, 40));
            SameRect(new Rect(230, 140, 20, 40), texture.GetScreenRect(), "screen rect");
            SameRect(new Rect(230, 140, 20, 40), texture.GetScreenRect(null), "screen rect with null");
            Check.True(texture.HitTest(new Vector3(230, 140, 0)), "the lower left corner");
            Check.True(texture.HitTest(new Vector3(249.5F, 179.5F, 7)), "inside, whatever z");
            Check.True(!texture.HitTest(new Vector3(250, 150, 0)), "the right edge");
            Check.True(!texture.HitTest(new Vector3(240, 180, 0)), "the top edge");
            Check.True(!texture.HitTest(new Vector3(229.5F, 150, 0)), "left of it");
        }

        // With a camera the element is placed in the camera's viewport, and the
        // rectangle is relative to the viewport's origin.
        public static void ScreenRectAndHitTestWithCamera()
        {
            Camera camera = (Camera)new GameObject("camera").AddComponent("Camera");
            camera.rect = new Rect(0.5F, 0, 0.5F, 1);
            GUITexture texture = MakeTexture("camera", new Rect(-10, -20, 20, 40));
            SameRect(new Rect(110, 140, 20, 40), texture.GetScreenRect(camera), "screen rect");
            Check.True(texture.HitTest(new Vector3(115, 150, 0), camera), "inside for the camera");
            Check.True(!texture.HitTest(new Vector3(235, 150, 0), camera), "where the window would have it");
            Check.True(texture.HitTest(new Vector3(235, 150, 0)), "the window without the camera");

            // A destroyed camera counts as none.
            TorvuEngine.Object.DestroyImmediate(camera.gameObject);
            SameRect(new Rect(230, 140, 20, 40), texture.GetScreenRect(camera), "a destroyed camera");
        }

        public static void GizmosKeepNoState()
        {
            Gizmos.color = new Color(1, 0, 0, 1);
            Check.Same(new Color(1, 1, 1, 1), Gizmos.color, "colour after red");
            Matrix4x4 scaled = Matrix4x4.unitMatrix;
            scaled.m00 = 2;
            scaled.m03 = 5;
            Gizmos.matrix = scaled;
            Matrix4x4 read = Gizmos.matrix;
            Matrix4x4 identity = Matrix4x4.unitMatrix;
            Check.True(read.m00 == 1 && read.m11 == 1 && read.m22 == 1 && read.m33 == 1 && read.m03 == 0 &&
                           read.m10 == 0 && read.m30 == 0,
                       "the identity whatever was set");
            Check.Equal(identity, read, "the identity matrix");

            // Drawing does nothing and resolves no argument.
            Gizmos.DrawLine(new Vector3(0, 0, 0), new Vector3(1, 2, 3));
            Gizmos.DrawWireSphere(new Vector3(0, 0, 0), 1);
            Gizmos.DrawSphere(new Vector3(0, 0, 0), -1);
            Gizmos.DrawWireCube(new Vector3(0, 0, 0), new Vector3(1, 1, 1));
            Gizmos.DrawCube(new Vector3(0, 0, 0), new Vector3(1, 1, 1));
            Gizmos.DrawIcon(new Vector3(0, 0, 0), null);
            Gizmos.DrawGUITexture(new Rect(0, 0, 10, 10), null);
            Gizmos.DrawGUITexture(new Rect(0, 0, 10, 10), null, null);
            Gizmos.DrawGUITexture(new Rect(0, 0, 10, 10), null, 1, 2, 3, 4);
            Gizmos.DrawFrustum(new Vector3(0, 0, 0), 60, 100, 0.3F, 1.5F);
            Check.True(typeof(Gizmos).IsAbstract && typeof(Gizmos).IsSealed, "Gizmos is a static class");
        }

        // The event's support members belong to the engine assembly: scripts
        // see only the constructor.
        public static void EventSupportMembersAreNotPublic()
        {
            Type type = typeof(Event);
            foreach (string name in new string[] { "ConvertCStringToString", "INTERNAL_CALL_ConvertCStringToString",
                                                   "CopyInternal", "INTERNAL_CALL_CopyInternal" })
            {
                MethodInfo method = type.GetMethod(name, BindingFlags.Static | BindingFlags.NonPublic);
                Check.True(method != null, name + " exists");
                Check.True(!method.IsPublic && !method.IsFamily && !method.IsFamilyOrAssembly, name + " is not public");
                Check.True(type.GetMethod(name, BindingFlags.Static | BindingFlags.Public) == null,
                           name + " is not found among the public members");
            }
            Check.True(type.GetMethod("ConvertCStringToString", BindingFlags.Static | BindingFlags.NonPublic).IsPrivate,
                       "the text conversion is private to the class");
            PropertyInfo text = type.GetProperty("text", BindingFlags.Instance | BindingFlags.NonPublic);
            Check.True(text != null && !text.GetGetMethod(true).IsPublic, "the text getter is not public");
            Check.True(type.GetConstructor(Type.EmptyTypes) != null, "a public parameterless constructor");
            Check.True(type.IsSealed, "nothing can add fields after the record");

            Event made = new Event();
            Check.Equal("", EventText(made), "a new event has no text");
        }

        // Copying from or to no event does nothing and raises nothing.
        public static void CopyingFromOrToNullDoesNothing()
        {
            Event made = new Event();
            CopyEvent(null, made);
            CopyEvent(made, null);
            CopyEvent(null, null);
            CopyEvent(made, made);
            Check.Equal("", EventText(made), "still no text");
        }

        public static void NullElementsRaise()
        {
            GUIText text = null;
            GUITexture texture = null;
            GUIElement element = null;
            GUILayer layer = null;
            Check.NullReference(() => { string ignored = text.text; }, "text");
            Check.NullReference(() => { text.lineSpacing = 2; }, "line spacing");
            Check.NullReference(() => { Vector2 ignored = text.pixelOffset; }, "pixel offset");
            Check.NullReference(() => { Rect ignored = texture.pixelInset; }, "pixel inset");
            Check.NullReference(() => { texture.texture = null; }, "texture setter");
            Check.NullReference(() => { bool ignored = element.HitTest(new Vector3(0, 0, 0)); }, "element hit test");
            Check.NullReference(() => { Rect ignored = element.GetScreenRect(); }, "screen rect");
            Check.NullReference(() => { GUIElement ignored = layer.HitTest(new Vector3(0, 0, 0)); }, "layer hit test");
        }

        public static void DestroyedElementsRaise()
        {
            GUIText text = MakeText("gone text");
            GUITexture texture = MakeTexture("gone texture", new Rect(0, 0, 1, 1));
            GUILayer layer = (GUILayer)new GameObject("gone layer").AddComponent("GUILayer");
            TorvuEngine.Object.DestroyImmediate(text.gameObject);
            TorvuEngine.Object.DestroyImmediate(texture.gameObject);
            TorvuEngine.Object.DestroyImmediate(layer.gameObject);

            Check.RaisesNull(() => { string ignored = text.text; }, "text getter");
            Check.RaisesNull(() => { text.text = "x"; }, "text setter");
            Check.RaisesNull(() => { Material ignored = text.material; }, "material getter");
            Check.RaisesNull(() => { text.material = null; }, "material setter");
            Check.RaisesNull(() => { Font ignored = text.font; }, "font getter");
            Check.RaisesNull(() => { text.font = null; }, "font setter");
            Check.RaisesNull(() => { Vector2 ignored = text.pixelOffset; }, "pixel offset getter");
            Check.RaisesNull(() => { text.pixelOffset = new Vector2(0, 0); }, "pixel offset setter");
            Check.RaisesNull(() => { text.alignment = TextAlignment.Left; }, "alignment setter");
            Check.RaisesNull(() => { TextAnchor ignored = text.anchor; }, "anchor getter");
            Check.RaisesNull(() => { float ignored = text.tabSize; }, "tab size getter");
            Check.RaisesNull(() => { Color ignored = texture.color; }, "colour getter");
            Check.RaisesNull(() => { texture.texture = null; }, "texture setter");
            Check.RaisesNull(() => { texture.pixelInset = new Rect(0, 0, 1, 1); }, "pixel inset setter");
            Check.RaisesNull(() => { bool ignored = texture.HitTest(new Vector3(0, 0, 0), null); }, "hit test");
            Check.RaisesNull(() => { Rect ignored = texture.GetScreenRect(null); }, "screen rect");
            Check.RaisesNull(() => { GUIElement ignored = layer.HitTest(new Vector3(0, 0, 0)); }, "layer hit test");
        }

        internal static void CopyEvent(Event source, Event destination)
        {
            typeof(Event)
                .GetMethod("CopyInternal", BindingFlags.Static | BindingFlags.NonPublic)
                .Invoke(null, new object[] { source, destination });
        }

        internal static string EventText(Event e)
        {
            return (string)typeof(Event).GetProperty("text", BindingFlags.Instance | BindingFlags.NonPublic).GetValue(e, null);
        }
    }

    // Steps driven from the native tests, with objects the engine side made
    // or checks between the steps.
    public static class GUIElementProbes
    {
        static GUITexture s_Near;
        static GUITexture s_Hidden;

        // A camera with a GUI layer, two elements over the middle of the
        // screen (the nearer at z 1) and one on layer 2 in the lower left.
        public static GUILayer MakeLayerScene()
        {
            GameObject cameraObject = new GameObject("layer camera");
            cameraObject.AddComponent("Camera");
            GUILayer layer = (GUILayer)cameraObject.AddComponent("GUILayer");
            GUITexture far = MakeElement("far", new Vector3(0.5F, 0.5F, 0), new Rect(-20, -20, 40, 40));
            s_Near = MakeElement("near", new Vector3(0.5F, 0.5F, 1), new Rect(-10, -10, 20, 20));
            s_Hidden = MakeElement("hidden", new Vector3(0, 0, 5), new Rect(10, 10, 20, 20));
            s_Hidden.gameObject.layer = 2;
            Check.True(far != null, "far element");
            return layer;
        }

        static GUITexture MakeElement(string name, Vector3 position, Rect inset)
        {
            GUITexture texture = (GUITexture)new GameObject(name).AddComponent("GUITexture");
            texture.transform.position = position;
            texture.transform.localScale = new Vector3(0, 0, 1);
            texture.pixelInset = inset;
            return texture;
        }

        public static void LayerHitsTheNearestElement(GUILayer layer)
        {
            GUIElement hit = layer.HitTest(new Vector3(240, 160, 0));
            Check.True(hit == s_Near, "the nearer of two elements under the point");
            Check.True(hit is GUITexture, "the element's own wrapper class");
            GUIElement edge = layer.HitTest(new Vector3(225, 160, 0));
            Check.True(edge != null && edge != s_Near, "only the far element there");
            Check.True(s_Hidden.HitTest(new Vector3(20, 20, 0)), "the layer 2 element is under the point");
            Check.True(layer.HitTest(new Vector3(20, 20, 0)) == null, "layer 2 is never hit");
            Check.True(layer.HitTest(new Vector3(400, 300, 0)) == null, "nothing there");
            Check.True(layer.HitTest(new Vector3(-5, 160, 0)) == null, "outside the viewport");
        }

        // The element's font has no material: the element draws with the
        // built-in font's, and reading the material gives the element its
        // own copy of it.
        public static GUIText MaterialOfAFontWithoutMaterial(Font font, string builtinMaterialName)
        {
            GUIText text = (GUIText)new GameObject("font text").AddComponent("GUIText");
            text.font = font;
            Check.True(text.font == font, "the font reads back");
            Material first = text.material;
            Check.True(first != null, "a material");
            Check.Equal(builtinMaterialName + " (Instance)", first.name, "the instance's name");
            Check.True(text.material == first, "the same instance when read again");
            return text;
        }

        // The font getter falls back to the built-in font; the setter stores
        // the font by its instance ID.
        public static void FontFallsBackToTheBuiltinFont(Font font, Font builtin)
        {
            GUIText text = (GUIText)new GameObject("fallback text").AddComponent("GUIText");
            Check.True(text.font == builtin, "no font: the built-in font");
            text.font = font;
            Check.True(text.font == font, "the font set");
            text.font = null;
            Check.True(text.font == builtin, "cleared by null");
        }

        // A material set on the element is the one it copies.
        public static GUIText MaterialOfItsOwnMaterial(Material material)
        {
            GUIText text = (GUIText)new GameObject("material text").AddComponent("GUIText");
            text.material = material;
            Material copy = text.material;
            Check.True(copy != material, "a copy, not the shared material");
            Check.Equal(material.name + " (Instance)", copy.name, "the copy's name");
            Check.True(text.material == copy, "the copy stays the element's");
            return text;
        }

        public static void CopyEvent(Event source, Event destination)
        {
            GUIElementTests.CopyEvent(source, destination);
        }

        public static string EventText(Event e)
        {
            return GUIElementTests.EventText(e);
        }
    }
}
