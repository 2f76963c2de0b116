using TorvuEngine;

namespace TorvuTests
{
    // What the script passes below saw, one line per call; read and emptied by
    // Tests/Export/ScriptPassBindingsTests.cpp.
    public static class ScriptPassLog
    {
        static string s_Text = "";

        public static void Add(string line)
        {
            s_Text += line + "\n";
        }

        public static string Take()
        {
            string text = s_Text;
            s_Text = "";
            return text;
        }

        public static string Describe(Object obj)
        {
            return obj == null ? "null" : obj.name;
        }
    }

    // A shader script pass: the engine gives it the material and the renderer
    // being drawn in its first two fields and asks it by method name.
    public class WaterScriptPass : ScriptableObject
    {
        public Material material;
        public Renderer renderer;

        bool OnIsSupported()
        {
            ScriptPassLog.Add("supported renderer=" + ScriptPassLog.Describe(renderer));
            return true;
        }

        bool OnApply()
        {
            ScriptPassLog.Add("apply material=" + ScriptPassLog.Describe(material) + " renderer=" +
                              ScriptPassLog.Describe(renderer));
            return true;
        }

        bool OnCleanup()
        {
            ScriptPassLog.Add("cleanup");
            return false;
        }

        bool OnBecameVisible()
        {
            ScriptPassLog.Add("visible renderer=" + ScriptPassLog.Describe(renderer));
            return false;
        }
    }

    public class RefusingScriptPass : ScriptableObject
    {
        bool OnIsSupported()
        {
            return false;
        }
    }

    // Its first fields are no object references: they keep their values.
    public class MisfitScriptPass : ScriptableObject
    {
        public int count = 7;
        public string text = "kept";

        bool OnApply()
        {
            ScriptPassLog.Add("misfit " + count + " " + text);
            return count == 7 && text == "kept";
        }
    }

    // A behaviour, not a scriptable object: no script pass can be made of it.
    public class BehaviourScriptPass : MonoBehaviour
    {
    }
}
