using System;
using System.Reflection;
using System.Reflection.Emit;
using System.Threading;
using TorvuEngine;

namespace TorvuTests
{
    // The test bundle, and the names of what was loaded for the messages.
    static class Loaded
    {
        public static string Names(TorvuEngine.Object[] objects)
        {
            if (objects == null)
                return "(null)";
            string names = "";
            foreach (TorvuEngine.Object o in objects)
                names += (names.Length > 0 ? "," : "") + (o == null ? "null" : o.name);
            return names;
        }

        public static AssetBundle Bundle()
        {
            AssetBundle bundle = Resources.Load("bundles/test", typeof(AssetBundle)) as AssetBundle;
            Check.True(bundle != null, "the test bundle is in the resource folders");
            return bundle;
        }
    }

    // Run one by one from Tests/Export/ResourcesBindingsTests.cpp, which fills
    // the resource folders, the bundle, a serialized file and a built-in
    // resource (the list is there).
    public static class ResourcesTests
    {
        public static void LoadFindsAMixedCasePath()
        {
            TorvuEngine.Object found = Resources.Load("Folder/MixedCase", typeof(TextAsset));
            Check.True(found != null && found.name == "Mixed", "a mixed-case path finds the lower-case entry");
            Check.True(found is TextAsset, "as the asset's own class");
            Check.True(Resources.Load("folder/mixedcase") == found, "the one-argument form asks for any object");
            Check.True(Resources.Load("Folder/MixedCase", typeof(Material)) == null, "no match of another type");
            Check.True(Resources.Load("folder", typeof(TextAsset)) == null, "Load takes exactly the path");
        }

        public static void LoadAllTakesThePathAndWhatIsBelowIt()
        {
            string names = Loaded.Names(Resources.LoadAll("A", typeof(TextAsset)));
            Check.True(names == "A,A/B", "a and a/b but not ab, in catalogue order: " + names);
            TorvuEngine.Object[] all = Resources.LoadAll("", typeof(TextAsset));
            Check.True(all.Length == 6, "an empty path takes every live text asset: " + Loaded.Names(all));
            Check.True(all.GetType() == typeof(TorvuEngine.Object[]), "an array of the root class");
            Check.True(Resources.LoadAll("nothing/here", typeof(TextAsset)).Length == 0, "an empty array");
        }

        public static void LoadSkipsDeadAndNonMatchingEntries()
        {
            // Under "order/first": a destroyed text asset, a game object with
            // no text asset, then the text asset "Match".
            TorvuEngine.Object found = Resources.Load("order/first", typeof(TextAsset));
            Check.True(found != null && found.name == "Match", "the first live match: " + (found == null ? "null" : found.name));
            string names = Loaded.Names(Resources.LoadAll("order", typeof(TextAsset)));
            Check.True(names == "Match", "LoadAll skips them too: " + names);
            GameObject holder = Resources.Load("order/first", typeof(GameObject)) as GameObject;
            Check.True(holder != null && holder.name == "Holder", "the dead entry is passed for any type");
        }

        public static void GameObjectGivesItsFirstMatchingComponent()
        {
            TorvuEngine.Object[] components = Resources.LoadAll("go", typeof(Component));
            Check.True(components.Length == 1, "two matching components give one: " + Loaded.Names(components));
            Check.True(components[0] is Transform, "the first one");
            Check.True(Resources.Load("go", typeof(MeshFilter)) is MeshFilter, "Load gives the component too");
            GameObject go = Resources.Load("go", typeof(GameObject)) as GameObject;
            Check.True(go != null && go.name == "Two", "the game object itself");
            TorvuEngine.Object[] objects = Resources.LoadAll("go", typeof(TorvuEngine.Object));
            Check.True(objects.Length == 2 && objects[0] == go && objects[1] is Transform,
                          "any object: the game object, then its first component: " + Loaded.Names(objects));
            Check.True(Resources.LoadAll("go", typeof(GameObject)).Length == 1, "no component is a game object");
        }

        public static void NullTypeRaises()
        {
            AssetBundle bundle = Loaded.Bundle();
            Check.Raises(typeof(NullReferenceException), () => Resources.Load("a", null), "Load");
            Check.Raises(typeof(NullReferenceException), () => Resources.LoadAll("a", null), "LoadAll");
            Check.Raises(typeof(NullReferenceException), () => bundle.Load("text", null), "bundle Load");
            Check.Raises(typeof(NullReferenceException), () => bundle.LoadAll(null), "bundle LoadAll");
        }

        public static void LoadAssetAtPathFindsNothing()
        {
            Check.True(Resources.LoadAssetAtPath("a", typeof(TextAsset)) == null, "a resource path");
            Check.True(Resources.LoadAssetAtPath("Assets/a.txt", typeof(TorvuEngine.Object)) == null, "a project path");
        }

        public static void BuiltinResourceMustBeOfTheType()
        {
            const string name = "TorvuTests/Builtin Text";
            TorvuEngine.Object text = Resources.GetBuiltinResource(typeof(TextAsset), name, 0);
            Check.True(text is TextAsset && ((TextAsset)text).text == "built in", "its own class");
            Check.True(Resources.GetBuiltinResource(typeof(TorvuEngine.Object), name, 0) == text, "a base class");
            Check.True(Resources.GetBuiltinResource(typeof(Material), name, 0) == null, "another class");
            Check.True(Resources.GetBuiltinResource(typeof(TextAsset), "No Such Builtin", 0) == null, "another name");
        }

        public static void CreateEngineObjectByClassName()
        {
            TorvuEngine.Object made = AssetUtility.CreateEngineObject("TextAsset");
            Check.True(made is TextAsset, "a new text asset");
            Check.True(((TextAsset)made).text == "", "reset, empty");
            Check.True(AssetUtility.CreateEngineObject("TextAsset") != made, "a new one each time");
            Check.True(AssetUtility.CreateEngineObject("NoSuchEngineClass") == null, "an unknown class");
            Check.True(AssetUtility.CreateEngineObject(null) == null, "no name");
        }

        public static void ObjectsOfAFileByIndex()
        {
            const string path = "resources-tests/objects";
            Check.True(AssetUtility.GetObjectCountAtPath(path) == 3, "three objects in the file");
            string names = "";
            for (int i = 0; i < 3; i++)
            {
                TorvuEngine.Object o = AssetUtility.LoadWithPathAndFileID(path, i);
                Check.True(o is TextAsset, "object " + i + " loads");
                names += o.name + ";";
            }
            Check.True(names == "File One;File Two;File Three;", "by ascending instance ID: " + names);
            Check.True(AssetUtility.LoadWithPathAndFileID(path, 3) == null, "past the end");
            Check.True(AssetUtility.LoadWithPathAndFileID(path, -1) == null, "a negative index");
            Check.True(AssetUtility.LoadWithPathAndFileID(path, int.MinValue) == null, "the lowest index");
            Check.True(AssetUtility.GetObjectCountAtPath("resources-tests/missing") == 0, "no such file");
            Check.True(AssetUtility.LoadWithPathAndFileID("resources-tests/missing", 0) == null, "nothing in it");
        }

        public static void EditorAssetCallsAreRefused()
        {
            TorvuEngine.Object text = Resources.Load("a");
            AssetUtility.CreateAsset(text, "Assets/new.asset", typeof(TextAsset));
            AssetUtility.SaveAsset(text);
            AssetUtility.AddAssetToSameFile(text, null);
        }

        public static void TextEndsAtTheFirstZeroByte()
        {
            TextAsset text = Resources.Load("texts/zero", typeof(TextAsset)) as TextAsset;
            Check.True(text != null, "found");
            Check.True(text.text == "h\u00e9llo", "UTF-8 up to the zero byte: " + text.text);
            Check.True(text.ToString() == "h\u00e9llo", "ToString is the text");
            byte[] bytes = text.bytes;
            Check.True(bytes.Length == 11, "every byte: " + bytes.Length);
            Check.True(bytes[1] == 0xC3 && bytes[2] == 0xA9 && bytes[6] == 0 && bytes[7] == (byte)'t' &&
                              bytes[10] == (byte)'l',
                          "as stored");
            Check.True(text.bytes != bytes, "a new array each time");
        }

        public static void BundleFindsItsAssets()
        {
            AssetBundle bundle = Loaded.Bundle();
            TorvuEngine.Object main = bundle.mainAsset;
            Check.True(main is TextAsset && main.name == "Second", "the main asset");
            TorvuEngine.Object first = bundle.Load("TEXT", typeof(TextAsset));
            Check.True(first != null && first.name == "First", "the first of a name, found in any case");
            Check.True(bundle.Load("cube", typeof(MeshFilter)) is MeshFilter, "a game object's component");
            Check.True(bundle.Load("cube", typeof(Material)) == null, "nothing of the type");
            Check.True(bundle.Load("nothing") == null, "no such name");
            string texts = Loaded.Names(bundle.LoadAll(typeof(TextAsset)));
            Check.True(texts == "First,Second", "every text asset: " + texts);
            TorvuEngine.Object[] all = bundle.LoadAll();
            Check.True(all.Length == 4 && all[0].name == "Two" && all[1] is Transform,
                          "every asset, and a game object's first component: " + Loaded.Names(all));
            bundle.Preload("text");
        }

        public static void BundleWithoutMainAssetGivesNull()
        {
            AssetBundle bundle = Resources.Load("bundles/nomain", typeof(AssetBundle)) as AssetBundle;
            Check.True(bundle != null, "the bundle without a main asset is in the resource folders");
            Check.True(bundle.mainAsset == null, "no main asset");
            Check.True(bundle.LoadAll().Length == 0, "nor any other");
        }

        public static void BundleUnloadWithoutPlayerIsRefused()
        {
            AssetBundle bundle = Loaded.Bundle();
            bundle.Unload(false);
            Check.True(bundle != null, "the bundle stays");
        }

        public static void DestroyedBundleRaises()
        {
            AssetBundle bundle = Loaded.Bundle();
            TorvuEngine.Object.DestroyImmediate(bundle);
            Check.Raises(typeof(NullReferenceException), () => { TorvuEngine.Object o = bundle.mainAsset; }, "mainAsset");
            Check.Raises(typeof(NullReferenceException), () => bundle.Load("text"), "Load");
            Check.Raises(typeof(NullReferenceException), () => bundle.LoadAll(), "LoadAll");
            Check.Raises(typeof(NullReferenceException), () => bundle.Unload(true), "Unload");
        }
    }

    // Steps the engine-side checks drive.
    public static class ResourcesProbes
    {
        public static void UnloadBundle(bool unloadAllLoadedObjects)
        {
            Loaded.Bundle().Unload(unloadAllLoadedObjects);
        }

        // a and sameAsA hold one record, other another; releases a.
        public static void CompareWrappers(RefCounted a, RefCounted sameAsA, RefCounted other)
        {
            RefCounted none = null;
            Check.True(a == sameAsA && !(a != sameAsA), "one record");
            Check.True(a.Equals(sameAsA) && a.GetHashCode() == sameAsA.GetHashCode(), "equal, one hash");
            Check.True(a != other && !a.Equals(other), "two records");
            Check.True(a != null && null != a && !a.Equals(null) && !a.Equals("text"), "a live wrapper is not null");
            Check.True(none == null, "two nulls");
            a.Release();
            Check.True(a == null && null == a, "a released wrapper equals null");
            Check.True(a.Equals("text") && a.Equals(null), "and so does anything that is no wrapper");
            Check.True(a != sameAsA && !a.Equals(sameAsA), "but not a live one");
            Check.True(a.GetHashCode() == 0, "no record, no hash");
        }

        // Releases twice, then runs the finalizer as the runtime would.
        public static void ReleaseTwiceThenFinalize(RefCounted wrapper)
        {
            wrapper.Release();
            wrapper.Release();
            MethodInfo finalize = typeof(RefCounted).GetMethod("Finalize", BindingFlags.Instance | BindingFlags.NonPublic);
            Check.True(finalize != null, "the wrapper has a finalizer");
            finalize.Invoke(wrapper, null);
            Check.True(wrapper == null, "released");
        }

        // RefCounted's constructor is internal to the engine assembly, so no
        // script can derive from it; animation states do. A subclass with a
        // field of its own is made at run time instead: its wrappers are made
        // by native code, which runs no constructor.
        static Type derivedRecordType;

        public static Type DerivedRecordType()
        {
            if (derivedRecordType != null)
                return derivedRecordType;
            AssemblyBuilder assembly = AppDomain.CurrentDomain.DefineDynamicAssembly(
                new AssemblyName("ResourcesTestsDerivedRecords"), AssemblyBuilderAccess.Run);
            ModuleBuilder module = assembly.DefineDynamicModule("ResourcesTestsDerivedRecords");
            TypeBuilder type = module.DefineType("TorvuTests.DerivedRecord",
                                                 TypeAttributes.Public | TypeAttributes.Class | TypeAttributes.SequentialLayout,
                                                 typeof(RefCounted));
            // Pointer-sized, so that a release through the wrong field would show.
            type.DefineField("m_Own", typeof(IntPtr), FieldAttributes.Public);
            ConstructorBuilder constructor = type.DefineConstructor(MethodAttributes.Private, CallingConventions.Standard,
                                                                    Type.EmptyTypes);
            constructor.GetILGenerator().Emit(OpCodes.Ret);
            derivedRecordType = type.CreateType();
            return derivedRecordType;
        }

        public static void ReleaseOnAnotherThread(RefCounted wrapper)
        {
            Thread thread = new Thread(() => wrapper.Release());
            thread.Start();
            thread.Join();
            Check.True(wrapper == null, "released");
        }
    }
}
