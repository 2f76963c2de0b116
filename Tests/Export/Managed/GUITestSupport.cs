using System;
using System.Collections.Generic;
using System.Reflection;
using TorvuEngine;

namespace TorvuTests
{
    // What the GUI test scripts share: the lines they record for the native
    // test to read (GUIScriptTestSupport's TakeProbeLines), and clearing the
    // hot and keyboard controls between tests.
    public static class GUITestLog
    {
        static readonly List<string> s_Lines = new List<string>();

        public static void Record(string line) { s_Lines.Add(line); }

        // What the scripts recorded since the last call, one line each.
        public static string TakeLines()
        {
            string lines = string.Join("\n", s_Lines.ToArray());
            s_Lines.Clear();
            return lines;
        }

        // No control holds the pointer or the keyboard (a test that ended
        // with a control held must not leave it hot for the next).
        public static void ClearHotAndFocus()
        {
            GUIUtility.captureControl = 0;
            GUIUtility.focusedControl = 0;
        }
    }

    // The engine assembly's internal members the GUI tests drive, reached by
    // reflection as a script cannot name them. A member that is not there
    // fails the check naming it; a method's own exception is raised as is,
    // not wrapped in a TargetInvocationException.
    static class GUITestInternals
    {
        const BindingFlags kStatic = BindingFlags.Static | BindingFlags.Public | BindingFlags.NonPublic;
        const BindingFlags kInstance = BindingFlags.Instance | BindingFlags.Public | BindingFlags.NonPublic;

        // An engine type by its name in the engine's namespace.
        public static Type EngineType(string name)
        {
            Type type = typeof(GUI).Assembly.GetType("TorvuEngine." + name);
            Check.True(type != null, "TorvuEngine." + name + " exists");
            return type;
        }

        public static Type Nested(Type outer, string name)
        {
            Type type = outer.GetNestedType(name, BindingFlags.Public | BindingFlags.NonPublic);
            Check.True(type != null, outer.Name + "." + name + " exists");
            return type;
        }

        // The static method with exactly these parameter types; the arguments
        // array gets the values of out parameters back.
        public static object Call(Type type, string name, Type[] parameters, params object[] arguments)
        {
            MethodInfo method = type.GetMethod(name, kStatic, null, parameters, null);
            Check.True(method != null, type.Name + "." + name + " exists");
            return Invoke(method, null, arguments);
        }

        // The static method of this name, the only one it has.
        public static object CallNamed(Type type, string name, params object[] arguments)
        {
            MethodInfo method = type.GetMethod(name, kStatic);
            Check.True(method != null, type.Name + "." + name + " exists");
            return Invoke(method, null, arguments);
        }

        // The instance's method of this name, the only one it has.
        public static object CallOn(object instance, string name, params object[] arguments)
        {
            MethodInfo method = instance.GetType().GetMethod(name, kInstance);
            Check.True(method != null, instance.GetType().Name + "." + name + " exists");
            return Invoke(method, instance, arguments);
        }

        // A new object through the constructor these arguments select,
        // whether public or not.
        public static object Make(Type type, params object[] arguments)
        {
            try
            {
                return Activator.CreateInstance(type, kInstance, null, arguments, null);
            }
            catch (TargetInvocationException e)
            {
                throw e.InnerException;
            }
        }

        // The instance's field, or its property, of this name.
        public static object Get(object instance, string name)
        {
            return Read(instance.GetType(), instance, name, kInstance);
        }

        public static void Set(object instance, string name, object value)
        {
            Write(instance.GetType(), instance, name, value, kInstance);
        }

        // The type's static field, or its static property, of this name.
        public static object GetStatic(Type type, string name)
        {
            return Read(type, null, name, kStatic);
        }

        public static void SetStatic(Type type, string name, object value)
        {
            Write(type, null, name, value, kStatic);
        }

        // The declared type of the type's static field.
        public static Type StaticFieldType(Type type, string name)
        {
            FieldInfo field = type.GetField(name, kStatic);
            Check.True(field != null, type.Name + "." + name + " exists");
            return field.FieldType;
        }

        // Whether a GUI pass is running, as the controls that need one see it.
        public static bool InsideGUIPass()
        {
            try
            {
                Call(typeof(GUIUtility), "RequireGUIPass", Type.EmptyTypes);
                return true;
            }
            catch (ArgumentException)
            {
                return false;
            }
        }

        static object Read(Type type, object instance, string name, BindingFlags flags)
        {
            FieldInfo field = type.GetField(name, flags);
            if (field != null)
                return field.GetValue(instance);
            return Property(type, name, flags).GetValue(instance, null);
        }

        static void Write(Type type, object instance, string name, object value, BindingFlags flags)
        {
            FieldInfo field = type.GetField(name, flags);
            if (field != null)
                field.SetValue(instance, value);
            else
                Property(type, name, flags).SetValue(instance, value, null);
        }

        static PropertyInfo Property(Type type, string name, BindingFlags flags)
        {
            PropertyInfo property = type.GetProperty(name, flags);
            Check.True(property != null, type.Name + "." + name + " exists");
            return property;
        }

        static object Invoke(MethodInfo method, object instance, object[] arguments)
        {
            try
            {
                return method.Invoke(instance, arguments);
            }
            catch (TargetInvocationException e)
            {
                throw e.InnerException;
            }
        }
    }

    // Test textures and styles made by the scripts.
    static class GUITestSupport
    {
        // A style measuring with the font whose normal background is one
        // colour, and whose on background is another when one is given.
        public static GUIStyle SolidStyle(Font font, string name, Color normal, Color? on)
        {
            GUIStyle style = new GUIStyle();
            style.name = name;
            style.font = font;
            style.normal.background = SolidTexture(normal);
            if (on.HasValue)
                style.onNormal.background = SolidTexture(on.Value);
            return style;
        }

        // A 4 x 4 texture of one colour, sampled without filtering.
        public static Texture2D SolidTexture(Color color)
        {
            Texture2D texture = new Texture2D(4, 4, TextureFormat.ARGB32, false);
            Color[] pixels = new Color[16];
            for (int i = 0; i < pixels.Length; i++)
                pixels[i] = color;
            texture.SetPixels(pixels);
            texture.filterMode = FilterMode.Point;
            texture.Apply();
            return texture;
        }
    }
}
