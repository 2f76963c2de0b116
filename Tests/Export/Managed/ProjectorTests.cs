using System;
using TorvuEngine;

namespace TorvuTests
{
    static class Make
    {
        public static Projector Projector(string name)
        {
            GameObject go = new GameObject(name);
            return (Projector)go.AddComponent("Projector");
        }

        public static Material Decal()
        {
            return new Material("Shader \"Decal\" { SubShader { Pass { } } }");
        }
    }

    // Run one by one from Tests/Export/ProjectorBindingsTests.cpp.
    public static class ProjectorTests
    {
        public static void NewProjectorHasTheDefaults()
        {
            Projector p = Make.Projector("defaults");
            Check.Same(0.1F, p.nearClipPlane, "near");
            Check.Same(100, p.farClipPlane, "far");
            Check.Same(60, p.fieldOfView, "field of view");
            Check.Same(1, p.aspectRatio, "aspect");
            Check.Same(10, p.orthographicSize, "orthographic size");
            Check.True(!p.orthographic, "perspective");
            Check.Equal(0, p.ignoreLayers, "no layer ignored");
            Check.True(p.material == null, "no material");
        }

        public static void FloatSettingsReadBack()
        {
            Projector p = Make.Projector("floats");
            p.nearClipPlane = 0.25F;
            p.farClipPlane = 75.5F;
            p.fieldOfView = 35;
            p.aspectRatio = 1.5F;
            p.orthographicSize = 2;
            Check.Same(0.25F, p.nearClipPlane, "near");
            Check.Same(75.5F, p.farClipPlane, "far");
            Check.Same(35, p.fieldOfView, "field of view");
            Check.Same(1.5F, p.aspectRatio, "aspect");
            Check.Same(2, p.orthographicSize, "orthographic size");
            // Stored as given: nothing is clamped.
            p.nearClipPlane = -3;
            Check.Same(-3, p.nearClipPlane, "negative near");
        }

        public static void OrthographicSwitchesBothWays()
        {
            Projector p = Make.Projector("orthographic");
            p.orthographic = true;
            Check.True(p.orthographic, "on");
            Check.Same(10, p.orthographicSize, "size untouched");
            p.orthographic = false;
            Check.True(!p.orthographic, "off");
        }

        public static void IgnoreLayersKeepEveryBit()
        {
            Projector p = Make.Projector("layers");
            p.ignoreLayers = 1 << 8;
            Check.Equal(256, p.ignoreLayers, "layer 8");
            p.ignoreLayers = -1;
            Check.Equal(-1, p.ignoreLayers, "every layer");
            p.ignoreLayers = (1 << 31) | 1;
            Check.Equal(int.MinValue + 1, p.ignoreLayers, "layers 0 and 31");
        }

        public static void MaterialIsSetAndCleared()
        {
            Projector p = Make.Projector("material");
            Material decal = Make.Decal();
            p.material = decal;
            Check.True(p.material == decal, "the decal");
            Check.Equal(decal.GetInstanceID(), p.material.GetInstanceID(), "same object");
            p.material = null;
            Check.True(p.material == null, "cleared");
        }

        public static void DestroyedProjectorRaises()
        {
            Projector p = Make.Projector("gone");
            TorvuEngine.Object.DestroyImmediate(p.gameObject);
            Check.Raises(typeof(NullReferenceException), "", () => { float ignored = p.fieldOfView; }, "getter");
            Check.Raises(typeof(NullReferenceException), "", () => { p.orthographic = true; }, "setter");
            Check.Raises(typeof(NullReferenceException), "", () => { p.material = null; }, "material setter");
        }

        // The component alone: its game object stays, without it.
        public static void DestroyedComponentRaisesAndLeavesItsGameObject()
        {
            Projector p = Make.Projector("component gone");
            GameObject go = p.gameObject;
            TorvuEngine.Object.DestroyImmediate(p);
            Check.True(go != null, "the game object stays");
            Check.True(go.GetComponent(typeof(Projector)) == null, "without a projector");
            Check.Raises(typeof(NullReferenceException), "", () => { float ignored = p.nearClipPlane; }, "getter");
            Check.Raises(typeof(NullReferenceException), "", () => { p.ignoreLayers = 1; }, "setter");
        }
    }

    // Called by the native side, which looks at the engine objects.
    public static class ProjectorProbes
    {
        public static Projector MakeProjector()
        {
            return Make.Projector("probe projector");
        }

        // Sets a material that no longer exists; returns its instance ID.
        public static int SetDestroyedMaterial(Projector p)
        {
            Material decal = Make.Decal();
            int id = decal.GetInstanceID();
            TorvuEngine.Object.DestroyImmediate(decal);
            p.material = decal;
            return id;
        }

        public static Material SetMaterial(Projector p)
        {
            Material decal = Make.Decal();
            p.material = decal;
            return decal;
        }
    }
}
