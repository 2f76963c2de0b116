using System;
using TorvuEngine;

namespace TorvuTests
{
    public class MaterialCheckFailed : Exception
    {
        public MaterialCheckFailed(string message)
            : base(message)
        {
        }
    }

    static class Check
    {
        public static void True(bool condition, string what)
        {
            if (!condition)
                throw new MaterialCheckFailed(what);
        }

        public static void Near(float expected, float actual, string what)
        {
            if (!(Math.Abs(expected - actual) <= 1e-6F))
                throw new MaterialCheckFailed(what + ": expected " + expected.ToString("R") + ", got " + actual.ToString("R"));
        }

        public static void Same(Color expected, Color actual, string what)
        {
            Near(expected.r, actual.r, what + " (red)");
            Near(expected.g, actual.g, what + " (green)");
            Near(expected.b, actual.b, what + " (blue)");
            Near(expected.a, actual.a, what + " (alpha)");
        }
    }

    // Run one by one from Tests/Export/MaterialBindingsTests.cpp; a name
    // "Diffuse" is known to the shader lookup there.
    public static class MaterialTests
    {
        public const string PropsText =
            "Shader \"Props\" {\n" +
            "  Properties {\n" +
            "    _Color (\"Main Color\", Color) = (1, 0.5, 0.25, 1)\n" +
            "    _Shininess (\"Shininess\", Range (0.01, 1)) = 0.75\n" +
            "    _MainTex (\"Base\", 2D) = \"white\" {}\n" +
            "  }\n" +
            "  SubShader {\n" +
            "    Tags { \"Queue\" = \"Transparent\" }\n" +
            "    Pass { SetTexture [_MainTex] { combine texture } }\n" +
            "  }\n" +
            "  SubShader { Tags { \"Late\" = \"yes\" } Pass { } }\n" +
            "}\n";

        public static void MaterialFromTextTakesTheDeclaredDefaults()
        {
            Material material = new Material(PropsText);
            Check.True(material.shader != null, "a shader was made");
            Check.True(material.shader.isSupported, "the text parses");
            Check.True(material.passCount == 1, "one pass");
            Check.True(material.renderQueue == 3000, "the shader's queue, got " + material.renderQueue);
            Check.True(material.shader.renderQueue == 3000, "the shader's own queue");
            Check.Near(0.75F, material.GetFloat("_Shininess"), "declared range default");
            Check.Same(new Color(1, 0.5F, 0.25F, 1), material.color, "declared colour");
            Check.True(material.HasProperty("_MainTex"), "declared texture");
            Check.True(!material.HasProperty("_Nothing"), "undeclared");
            Check.Near(0, material.GetFloat("_Nothing"), "neutral float");
            Check.True(material.GetMatrix("_Nothing").m33 == 1 && material.GetMatrix("_Nothing").m01 == 0, "identity");
        }

        public static void MaterialFromAShaderAndFromAMaterial()
        {
            Material first = new Material(PropsText);
            first.SetFloat("_Shininess", 0.5F);
            Material onShader = new Material(first.shader);
            Check.True(onShader.shader == first.shader, "same shader");
            Check.Near(0.75F, onShader.GetFloat("_Shininess"), "defaults, not the other material's value");
            Material copy = new Material(first);
            Check.True(copy.name == first.name, "copied name");
            Check.Near(0.5F, copy.GetFloat("_Shininess"), "copied saved value");
            Check.True(new Material(Shader.Find("Diffuse")).shader == Shader.Find("Diffuse"), "shader from the lookup");
        }

        public static void ColoursAndFloatsAreReadBack()
        {
            Material material = new Material(PropsText);
            material.color = new Color(0, 1, 0, 0.5F);
            Check.Same(new Color(0, 1, 0, 0.5F), material.GetColor("_Color"), "color property");
            material.SetColor("_Tint", new Color(0.25F, 0.5F, 0.75F, 1));
            Check.Same(new Color(0.25F, 0.5F, 0.75F, 1), material.GetColor("_Tint"), "a colour nobody declared");
            material.SetFloat("_Wind", 3);
            Check.Near(3, material.GetFloat("_Wind"), "a float nobody declared");
            Matrix4x4 m = Matrix4x4.unitMatrix;
            m.m03 = 7;
            material.SetMatrix("_Placement", m);
            Check.Near(7, material.GetMatrix("_Placement").m03, "matrix");
            // A rebuild keeps only what the material was saved with.
            material.shader = material.shader;
            Check.Near(0, material.GetFloat("_Wind"), "live-only value dropped");
            Check.Same(new Color(0, 1, 0, 0.5F), material.color, "saved colour kept");
        }

        public static void TexturesAndTheirPlacement()
        {
            Material material = new Material(PropsText);
            Texture2D texture = new Texture2D(2, 2);
            material.mainTexture = texture;
            Check.True(material.mainTexture == texture, "saved texture");
            material.SetTexture("_Detail", texture);
            Check.True(material.GetTexture("_Detail") == null, "a texture only the live sheet has reads null");
            material.mainTextureScale = new Vector2(2, 3);
            material.mainTextureOffset = new Vector2(0.5F, 0.25F);
            Check.True(material.mainTextureScale.Equals(new Vector2(2, 3)), "scale");
            Check.True(material.GetTextureOffset("_MainTex").Equals(new Vector2(0.5F, 0.25F)), "offset");
            Check.True(material.GetTextureScale("_Nothing").Equals(new Vector2(1, 1)), "neutral scale");
            Check.True(material.GetTextureOffset("_Nothing").Equals(new Vector2(0, 0)), "neutral offset");
            material.mainTexture = null;
            Check.True(material.mainTexture == null, "cleared");
            Shader.SetGlobalTexture("_ScriptGlobalTex", texture);
            Shader.SetGlobalTexGenMode("_ScriptGlobalTex", TexGenMode.EyeLinear);
            Shader.SetGlobalTextureMatrixName("_ScriptGlobalTex", "_ScriptGlobalMatrix");
            Shader.SetGlobalTexGenMode("_NeverSet", TexGenMode.EyeLinear);
        }

        public static void RenderQueueSetByScriptStaysSet()
        {
            Material material = new Material(PropsText);
            material.renderQueue = 2500;
            Check.True(material.renderQueue == 2500, "read back without the script bit");
            material.shader = Shader.Find("Diffuse");
            Check.True(material.renderQueue == 2500, "kept across a shader change");
        }

        public static void ShadersAreFoundByOldNamesButNotByCaseVariants()
        {
            Shader diffuse = Shader.Find("Diffuse");
            Check.True(diffuse != null, "Diffuse");
            Check.True(Shader.Find(" Diffuse") == diffuse, "the old name with its space");
            Check.True(Shader.Find("diffuse") == null, "case matters");
            Check.True(Shader.Find("Glossy") == null, "no such old name");
            Check.True(Shader.Find("Props") == null, "shaders made from text have no name to find");
        }

        public static void GlobalsKeywordsAndLevelOfDetail()
        {
            int id = Shader.PropertyToID("_ScriptGlobal");
            Check.True(id == Shader.PropertyToID("_ScriptGlobal"), "the same index every time");
            Shader.SetGlobalFloat("_ScriptGlobal", 2.5F);
            Shader.SetGlobalColor("_ScriptGlobalColor", new Color(1, 0, 1, 1));
            Matrix4x4 m = Matrix4x4.unitMatrix;
            m.m13 = 4;
            Shader.SetGlobalMatrix("_ScriptGlobalMatrix", m);
            Shader.EnableKeyword("SCRIPT_KEYWORD");
            Shader.EnableKeyword("SCRIPT_OTHER");
            Shader.DisableKeyword("SCRIPT_OTHER");

            Shader shader = new Material(PropsText).shader;
            Check.True(shader.maximumLOD == -1, "the global limit applies");
            shader.maximumLOD = 100;
            Check.True(shader.maximumLOD == 100, "own limit");
            int global = Shader.globalMaximumLOD;
            Shader.globalMaximumLOD = 300;
            Check.True(Shader.globalMaximumLOD == 300, "global limit");
            Shader.globalMaximumLOD = global;
        }

        public static void StaticPropertiesReachTheMaterials()
        {
            Material material = new Material(PropsText);
            Shader shader = material.shader;
            shader.SetStaticFloat("_Wind", 4);
            Check.Near(4, material.GetFloat("_Wind"), "a static float reaches the users");
            Check.Near(0, shader.GetStaticFloat("_Wind"), "the shader declares no such static");
            Check.True(shader.GetStaticTexture("_Nothing") == null, "no static texture");
            Check.Same(new Color(0, 0, 0, 0), shader.GetStaticColor("_Nothing"), "no static colour");
        }

        public static void LerpAndCopyBlendTheLiveSheets()
        {
            Material start = new Material(PropsText);
            Material end = new Material(PropsText);
            Material blended = new Material(PropsText);
            start.SetFloat("_Shininess", 0.25F);
            end.SetFloat("_Shininess", 0.75F);
            blended.Lerp(start, end, 0.5F);
            Check.Near(0.5F, blended.GetFloat("_Shininess"), "half way");
            blended.Lerp(start, end, 1.5F);
            Check.Near(0.75F, blended.GetFloat("_Shininess"), "t beyond 1 is the end");
            end.SetFloat("_Extra", 9);
            blended.CopyPropertiesFromMaterial(end);
            Check.Near(9, blended.GetFloat("_Extra"), "copied live value");
        }

        public static void TagsOfLaterSubshadersOnlyWithFallbacks()
        {
            Material material = new Material(PropsText);
            Check.True(material.GetTag("Queue", false) == "Transparent", "first subshader");
            Check.True(material.GetTag("Late", false, "none") == "none", "only a later subshader has it");
            Check.True(material.GetTag("Late", true, "none") == "yes", "searching on");
        }

        public static void PropertyBlocksTakeWhatFits()
        {
            MaterialPropertyBlock block = new MaterialPropertyBlock();
            for (int i = 0; i < 13; i++)
                block.AddFloat("_F", i);
            block.Clear();
            block.AddMatrix("_M", Matrix4x4.unitMatrix);
            block.AddMatrix(Shader.PropertyToID("_M"), Matrix4x4.unitMatrix);
            block.AddColor("_C", new Color(1, 1, 1, 1));
            Vector4 v;
            v.x = 1;
            v.y = 2;
            v.z = 3;
            v.w = 4;
            block.AddVector("_V", v);
        }

        public static MaterialPropertyBlock MakeBlockWithTwelveFloatsAndOneMore()
        {
            MaterialPropertyBlock block = new MaterialPropertyBlock();
            for (int i = 0; i < 13; i++)
                block.AddFloat(Shader.PropertyToID("_F"), i);
            return block;
        }

        public static Material MakeQueuedMaterial()
        {
            Material material = new Material(PropsText);
            material.renderQueue = 3000;
            return material;
        }

        public static void MakeGarbageBlocks()
        {
            for (int i = 0; i < 3; i++)
                new MaterialPropertyBlock().AddFloat("_F", i);
        }

        public static void CollectGarbage()
        {
            GC.Collect();
            GC.WaitForPendingFinalizers();
        }

        public static void NullArgumentsRaise()
        {
            Material material = new Material(PropsText);
            bool raised = false;
            try
            {
                material.Lerp(null, material, 0.5F);
            }
            catch (NullReferenceException)
            {
                raised = true;
            }
            Check.True(raised, "Lerp from null");
            material.shader = null;
            Check.True(material.shader != null, "without a shader the default answers");
            Check.True(material.passCount == 2, "the default shader's two passes");
        }
    }
}
