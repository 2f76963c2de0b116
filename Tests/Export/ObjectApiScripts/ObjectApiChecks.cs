using System;
using TorvuEngine;
using Object = TorvuEngine.Object;

public class ObjectApiCheckFailed : Exception
{
    public ObjectApiCheckFailed(string message)
        : base(message)
    {
    }
}

// Checks of the object API written as scripts use it. Each throws
// ObjectApiCheckFailed with what differed; the test program runs them one by
// one (ObjectApiScriptTests.cpp).
public static class ObjectApiChecks
{
    static void IsTrue(bool condition, string what)
    {
        if (!condition)
            throw new ObjectApiCheckFailed("expected true: " + what);
    }

    static void AreEqual(object expected, object actual, string what)
    {
        if (!object.Equals(expected, actual))
            throw new ObjectApiCheckFailed(what + ": expected <" + expected + "> but was <" + actual + ">");
    }

    static void AreSame(object expected, object actual, string what)
    {
        if (!object.ReferenceEquals(expected, actual))
            throw new ObjectApiCheckFailed(what + ": expected <" + expected + "> but was <" + actual + ">");
    }

    // Runs the action and returns the exception it throws (null when none).
    static Exception Catch(Action action)
    {
        try
        {
            action();
        }
        catch (Exception e)
        {
            return e;
        }
        return null;
    }

    static void ThrowsNullReference(Action action, string what)
    {
        Exception e = Catch(action);
        IsTrue(e is NullReferenceException, what + " raises NullReferenceException (got " + e + ")");
        AreEqual("", e.Message, what + ": the message is empty");
    }

    static void ThrowsTorvuException(Action action, string message, string what)
    {
        Exception e = Catch(action);
        IsTrue(e is TorvuException, what + " raises TorvuException (got " + e + ")");
        AreEqual(message, e.Message, what);
    }

    public static void DestroyedWrapperComparesEqualToNull()
    {
        GameObject live = new GameObject("Live");
        GameObject gone = new GameObject("Gone");
        int goneID = gone.GetInstanceID();
        IsTrue(Object.IsAlive(gone), "a live wrapper is alive");
        IsTrue(Object.Differs(gone, null), "a live wrapper differs from null");
        IsTrue(!gone.Equals("text"), "a live wrapper does not equal a string");

        Object.DestroyImmediate(gone);
        IsTrue(!Object.IsAlive(gone), "a destroyed wrapper is not alive");
        IsTrue(!gone, "and converts to false");
        IsTrue(Object.Same(gone, null), "Same(dead, null)");
        IsTrue(Object.Same(null, gone), "Same(null, dead)");
        IsTrue(!Object.Differs(gone, null), "Differs(dead, null) is false");
        IsTrue(gone == null, "== null");
        IsTrue(gone.Equals(null), "Equals(null)");
        IsTrue(gone.Equals("text"), "a dead wrapper equals a string, which counts as null");
        IsTrue(!Object.Same(gone, live), "a dead wrapper differs from a live one");
        AreEqual(goneID, gone.GetHashCode(), "the hash stays the old instance ID");
        IsTrue(Object.IsAlive(live), "the other object lives on");
        IsTrue(!Object.IsAlive(null), "null is not alive");
        IsTrue(Object.Same(null, null), "null equals null");
    }

    public static void MembersOfADestroyedWrapperRaiseWithAnEmptyMessage()
    {
        GameObject gone = new GameObject("Gone");
        Transform transform = gone.transform;
        Object.DestroyImmediate(gone);
        ThrowsNullReference(delegate { string n = gone.name; }, "name");
        ThrowsNullReference(delegate { gone.SendMessage("Ping"); }, "GameObject.SendMessage");
        ThrowsNullReference(delegate { gone.SendMessage(""); }, "GameObject.SendMessage with an empty name");
        ThrowsNullReference(delegate { gone.BroadcastMessage("Ping", null, SendMessageOptions.DontRequireReceiver); }, "BroadcastMessage");
        ThrowsNullReference(delegate { transform.SendMessageUpwards("Ping"); }, "Component.SendMessageUpwards");
        ThrowsNullReference(delegate { gone.GetComponent(typeof(Transform)); }, "GetComponent");
        ThrowsNullReference(delegate { Object.Instantiate(gone); }, "Instantiate");
    }

    public static void SendMessageWithAnEmptyNameCallsNothing()
    {
        GameObject receiver = new GameObject("Receiver");
        receiver.AddComponent("ObjectApiReceiver");
        receiver.SendMessage("");
        receiver.SendMessage("", null, SendMessageOptions.DontRequireReceiver);
        receiver.BroadcastMessage("");
        receiver.transform.SendMessageUpwards("");
        receiver.SendMessage("Ping");
        receiver.transform.SendMessage("PingWith", 3);
        receiver.BroadcastMessage("PingWith", "all");
        receiver.transform.SendMessageUpwards("Ping", SendMessageOptions.DontRequireReceiver);
        receiver.SendMessage(null);
    }

    public static void NewGameObjectsHaveATransformAndAName()
    {
        GameObject unnamed = new GameObject();
        AreEqual("New Game Object", unnamed.name, "the default name");
        IsTrue(unnamed.transform != null, "a transform comes with it");
        IsTrue(unnamed.GetInstanceID() != 0, "bound to its engine object");
        GameObject named = new GameObject("Named");
        AreEqual("Named", named.name, "the given name");
        AreSame(named, named.transform.gameObject, "the transform answers with the same wrapper");
        IsTrue(named.active, "new game objects are active");
    }

    public static void CloneOfACloneAppendsCloneTwice()
    {
        GameObject hero = new GameObject("Hero");
        hero.AddComponent("ObjectApiDerivedProbe");
        GameObject clone = (GameObject)Object.Instantiate(hero);
        AreEqual("Hero(Clone)", clone.name, "the clone's name");
        IsTrue(clone != hero, "a new object");
        IsTrue(clone.GetComponent(typeof(ObjectApiDerivedProbe)) != null, "with a copy of the script");
        IsTrue(clone.GetComponent(typeof(ObjectApiDerivedProbe)) != hero.GetComponent(typeof(ObjectApiDerivedProbe)),
               "which is not the source's script");
        GameObject second = (GameObject)Object.Instantiate(clone);
        AreEqual("Hero(Clone)(Clone)", second.name, "a clone of a clone");
        AreEqual("Hero", hero.name, "the source keeps its name");

        // Cloning a component copies its game object and answers with the copy's component.
        ObjectApiDerivedProbe probe = (ObjectApiDerivedProbe)hero.GetComponent(typeof(ObjectApiDerivedProbe));
        ObjectApiDerivedProbe probeCopy = (ObjectApiDerivedProbe)Object.Instantiate(probe);
        IsTrue(probeCopy != probe, "a new script");
        AreEqual("Hero(Clone)", probeCopy.gameObject.name, "on a copy of the game object");
    }

    public static GameObject InstantiateAt(GameObject original, float x, float y, float z, float qx, float qy, float qz, float qw)
    {
        return (GameObject)Object.Instantiate(original, new Vector3(x, y, z), new Quaternion(qx, qy, qz, qw));
    }

    public static void FindObjectsOfTypeModes()
    {
        GameObject active = new GameObject("FindActive");
        GameObject inactive = new GameObject("FindInactive");
        inactive.active = false;
        GameObject hidden = new GameObject("FindHidden");
        hidden.hideFlags = (HideFlags)4;

        Object[] scene = Object.FindObjectsOfType(typeof(GameObject));
        AreEqual("GameObject[]", scene.GetType().Name, "an array of the asked class");
        IsTrue(Array.IndexOf(scene, active) >= 0, "FindObjectsOfType has the active object");
        IsTrue(Array.IndexOf(scene, inactive) < 0, "but not the inactive one");
        IsTrue(Array.IndexOf(scene, hidden) < 0, "nor the hidden one");

        Object[] sceneToo = Object.FindSceneObjectsOfType(typeof(GameObject));
        AreEqual(scene.Length, sceneToo.Length, "FindSceneObjectsOfType finds the same");

        Object[] assets = Object.FindObjectsOfTypeIncludingAssets(typeof(GameObject));
        IsTrue(Array.IndexOf(assets, inactive) >= 0, "IncludingAssets has the inactive object");
        IsTrue(Array.IndexOf(assets, hidden) < 0, "but not the hidden one");

        Object[] all = Object.FindObjectsOfTypeAll(typeof(GameObject));
        IsTrue(Array.IndexOf(all, hidden) >= 0, "FindObjectsOfTypeAll has the hidden object");
        IsTrue(Array.IndexOf(all, inactive) >= 0, "and the inactive one");

        Object[] transforms = Object.FindObjectsOfType(typeof(Transform));
        AreEqual("Transform[]", transforms.GetType().Name, "transforms come as Transform[]");
        IsTrue(Array.IndexOf(transforms, active.transform) >= 0, "the active object's transform");
        IsTrue(Array.IndexOf(transforms, inactive.transform) < 0, "not the inactive object's");
    }

    public static void FindObjectsOfTypeOfScripts()
    {
        GameObject holder = new GameObject("Scripts");
        Component derived = holder.AddComponent("ObjectApiDerivedProbe");
        Component other = holder.AddComponent("ObjectApiOtherScript");
        Object[] probes = Object.FindObjectsOfType(typeof(ObjectApiBaseProbe));
        AreEqual(1, probes.Length, "one behaviour derives from the base class");
        AreSame(derived, probes[0], "the derived script");
        AreSame(derived, Object.FirstObjectOfType(typeof(ObjectApiBaseProbe)), "FirstObjectOfType");
        AreSame(other, Object.FirstObjectOfType(typeof(ObjectApiOtherScript)), "FirstObjectOfType of another class");
        IsTrue(Object.FirstObjectOfType(typeof(ObjectApiInvoker)) == null, "FirstObjectOfType gives null when none");
    }

    public static object FindObjectsOfTypeOfString()
    {
        return Object.FindObjectsOfType(typeof(string));
    }

    public static void FindObjectsOfTypeOfNullRaises()
    {
        ThrowsNullReference(delegate { Object.FindObjectsOfType(null); }, "FindObjectsOfType(null)");
        ThrowsNullReference(delegate { Object.FindObjectsOfTypeAll(null); }, "FindObjectsOfTypeAll(null)");
    }

    public static void GetComponentByTypeInterfaceAndName()
    {
        GameObject holder = new GameObject("Lookup");
        Component other = holder.AddComponent("ObjectApiOtherScript");
        Component derived = holder.AddComponent("ObjectApiDerivedProbe");
        Component baseProbe = holder.AddComponent("ObjectApiBaseProbe");
        IsTrue(derived is ObjectApiDerivedProbe, "AddComponent answers with the script instance");
        Transform transform = holder.transform;

        AreSame(derived, holder.GetComponent(typeof(ObjectApiBaseProbe)), "a base class finds the derived script first");
        AreSame(derived, holder.GetComponent(typeof(IObjectApiProbe)), "an interface finds the script implementing it");
        AreSame(derived, holder.GetComponent(typeof(ObjectApiDerivedProbe)), "the derived class itself");
        AreSame(other, holder.GetComponent(typeof(MonoBehaviour)), "MonoBehaviour finds the first script");
        AreSame(transform, holder.GetComponent(typeof(Transform)), "an engine class");
        AreSame(transform, holder.GetComponent(typeof(Component)), "Component finds the transform first");
        AreSame(other, holder.GetComponent(typeof(Behaviour)), "Behaviour finds the first script");
        IsTrue(holder.GetComponent(typeof(ObjectApiInvoker)) == null, "a script class that is not there");
        AreSame(derived, transform.GetComponent(typeof(IObjectApiProbe)), "Component.GetComponent forwards");

        Component[] probes = holder.GetComponents(typeof(IObjectApiProbe));
        AreEqual(2, probes.Length, "both scripts implement the interface");
        AreSame(derived, probes[0], "in component order");
        AreSame(baseProbe, probes[1], "in component order");
        AreEqual(4, holder.GetComponents(typeof(Component)).Length, "all components");
        AreEqual(0, transform.GetComponents(typeof(ObjectApiInvoker)).Length, "an empty array, not null");

        AreSame(derived, holder.GetComponentByName("ObjectApiBaseProbe"), "by the name of a base script class");
        AreSame(derived, holder.GetComponentByName("ObjectApiDerivedProbe"), "by the script's own name");
        AreSame(transform, holder.GetComponentByName("Transform"), "by engine class name");
        AreSame(transform, holder.GetComponentByName("Component"), "by the name of an engine base class");
        AreSame(other, transform.gameObject.GetComponentByName("ObjectApiOtherScript"), "a script that is not a probe");
        IsTrue(holder.GetComponentByName("NoSuchClass") == null, "an unknown name");
        IsTrue(holder.GetComponentByName("GameObject") == null, "an engine class that is not a component");
    }

    public static void AddComponentOfAnUnknownClassGivesNull()
    {
        GameObject holder = new GameObject("Adder");
        IsTrue(holder.AddComponent("NoSuchScriptAnywhere") == null, "nothing added");
        AreEqual(1, holder.GetComponents(typeof(Component)).Length, "only the transform");
    }

    public static void Tags()
    {
        GameObject tagged = new GameObject("Tagged");
        AreEqual("Untagged", tagged.tag, "a new object is untagged");
        tagged.tag = "Player";
        AreEqual("Player", tagged.tag, "the tag by name");
        AreEqual("Player", tagged.transform.tag, "seen from a component");
        IsTrue(tagged.CompareTag("Player"), "CompareTag");
        IsTrue(!tagged.transform.CompareTag("Respawn"), "Component.CompareTag");
        tagged.transform.tag = "Respawn";
        IsTrue(tagged.CompareTag("Respawn"), "set through a component");

        ThrowsTorvuException(delegate { tagged.tag = "Nope"; }, "Tag: Nope is not defined!", "setting an unknown tag");
        ThrowsTorvuException(delegate { tagged.CompareTag("Nope"); }, "Tag: Nope is not defined!", "comparing with an unknown tag");
        ThrowsTorvuException(delegate { GameObject.FindGameObjectsWithTag("Nope"); }, "Tag: Nope is not defined!", "finding by an unknown tag");
        ThrowsTorvuException(delegate { tagged.transform.CompareTag(""); }, "Tag:  is not defined!", "the empty tag name");
        AreEqual("Respawn", tagged.tag, "a refused tag leaves the old one");

        AreSame(tagged, GameObject.FindGameObjectWithTag("Respawn"), "FindGameObjectWithTag");
        AreSame(tagged, GameObject.FindOneWithTag("Respawn"), "FindOneWithTag");
        GameObject[] players = GameObject.FindGameObjectsWithTag("Player");
        IsTrue(players != null, "an array, not null");
        AreEqual(0, players.Length, "when nothing carries the tag");
        IsTrue(GameObject.FindOneWithTag("Player") == null, "FindOneWithTag gives null");

        tagged.active = false;
        IsTrue(GameObject.FindGameObjectWithTag("Respawn") == null, "inactive objects are not found");
    }

    public static void StaticFlagAndLayer()
    {
        GameObject holder = new GameObject("Flags");
        holder.isStatic = true;
        IsTrue(!holder.isStatic, "isStatic reads back false");
        holder.layer = 9;
        AreEqual(9, holder.layer, "the layer");
    }

    public static void ActiveThroughComponents()
    {
        GameObject holder = new GameObject("Active");
        holder.transform.active = false;
        IsTrue(!holder.active, "deactivated through a component");
        IsTrue(!holder.transform.active, "read through a component");
        holder.active = true;
        IsTrue(holder.transform.active, "activated");
    }

    public static GameObject Find(string path)
    {
        return GameObject.Find(path);
    }

    public static void ScriptableObjects()
    {
        ObjectApiData made = (ObjectApiData)ScriptableObject.CreateInstance("ObjectApiData");
        IsTrue(made != null, "CreateInstance makes the script object");
        AreEqual(7, made.value, "with its field initialisers run");
        made.SetDirty();

        ObjectApiData constructed = new ObjectApiData();
        IsTrue(constructed.GetInstanceID() != 0, "a constructed script object is bound");
        IsTrue(Object.IsAlive(constructed), "and alive");
        IsTrue(constructed != made, "a second object");
        IsTrue(Array.IndexOf(Object.FindObjectsOfTypeAll(typeof(ObjectApiData)), constructed) >= 0, "found by its class");
    }

    public static object CreateInstanceOf(string className)
    {
        return ScriptableObject.CreateInstance(className);
    }

    public static object NewUnlistedScriptObject()
    {
        return new ObjectApiUnlisted.UnlistedData();
    }

    public static object NewBehaviourScript()
    {
        return new ObjectApiOtherScript();
    }

    public static void RequiredComponents()
    {
        IsTrue(AttributeHelperEngine.GetRequiredComponents(typeof(ObjectApiNoRequirement)) == null, "no attribute: null");

        Type[] one = AttributeHelperEngine.GetRequiredComponents(typeof(ObjectApiOneRequirement));
        AreEqual(3, one.Length, "one attribute on a direct script class: three slots");
        AreSame(typeof(Transform), one[0], "the required type");
        IsTrue(one[1] == null && one[2] == null, "and two nulls");

        Type[] two = AttributeHelperEngine.GetRequiredComponents(typeof(ObjectApiTwoRequirements));
        AreEqual(3, two.Length, "two attributes: the non-null types only");
        IsTrue(Array.IndexOf(two, null) < 0, "no nulls");
        IsTrue(Array.IndexOf(two, typeof(Transform)) >= 0 && Array.IndexOf(two, typeof(Behaviour)) >= 0 &&
               Array.IndexOf(two, typeof(Component)) >= 0, "every type");

        Type[] inherited = AttributeHelperEngine.GetRequiredComponents(typeof(ObjectApiRequiringDerived));
        AreEqual(2, inherited.Length, "a class further down: the non-null types only");
        AreSame(typeof(Transform), inherited[0], "the nearer class first");
        AreSame(typeof(Behaviour), inherited[1], "then its base");

        IsTrue(AttributeHelperEngine.CheckIsEditorScript(typeof(ObjectApiEditorBase)), "the marked class");
        IsTrue(AttributeHelperEngine.CheckIsEditorScript(typeof(ObjectApiEditorDerived)), "a class below the marked one");
        IsTrue(!AttributeHelperEngine.CheckIsEditorScript(typeof(ObjectApiNoRequirement)), "an unmarked class");
    }

    public static void InvokeMemberByReflection()
    {
        GameObject holder = new GameObject("Reflect");
        ObjectApiInvoker invoker = (ObjectApiInvoker)holder.AddComponent("ObjectApiInvoker");
        SetupCoroutine.InvokeMember(invoker, "Tick", null);
        AreEqual(1, invoker.ticks, "a null argument calls the parameterless method");
        SetupCoroutine.InvokeMember(invoker, "Add", 5);
        AreEqual(6, invoker.ticks, "an argument calls the method of one parameter");
        Exception wrongCount = Catch(delegate { SetupCoroutine.InvokeMember(invoker, "Tick", 5); });
        IsTrue(wrongCount != null, "an argument does not match a parameterless method");
        AreEqual(Math.Abs(-3), SetupCoroutine.InvokeStatic(typeof(Math), "Abs", -3), "InvokeStatic with one argument");
    }

    public static void UseGUILayout()
    {
        GameObject holder = new GameObject("Layout");
        ObjectApiOtherScript script = (ObjectApiOtherScript)holder.AddComponent("ObjectApiOtherScript");
        IsTrue(script.useGUILayout, "on by default");
        script.useGUILayout = false;
        IsTrue(!script.useGUILayout, "switched off");
        script.enabled = false;
        IsTrue(!script.enabled, "Behaviour.enabled");
    }

    public static void DontDestroyOnLoad(Object target)
    {
        Object.DontDestroyOnLoad(target);
    }
}
