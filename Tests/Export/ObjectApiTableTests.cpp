// The rows of the object, game object, component, behaviour and script
// classes in the first registration table.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Runtime/Export/InternalCallTable.h"

namespace
{
// The managed names of the class's rows in table order.
std::vector<std::string> RowsOf(const std::string& className)
{
    // The "::" at the end makes the class name match as a whole, and the namespace in front keeps
    // "Object" from picking up the rows of "GameObject".
    const std::string prefix = "TorvuEngine." + className + "::";
    std::vector<std::string> rows;
    const InternalCallTable& table = gExportBaseClassTable;
    for (int i = 0; i < table.count; i++)
    {
        // For "Object", the row "TorvuEngine.Object::get_name" passes the prefix test and is
        // returned as "get_name".
        const std::string name = table.names[i];
        if (name.compare(0, prefix.size(), prefix) == 0)
            rows.push_back(name.substr(prefix.size()));
    }
    // A class without rows gives an empty list, which then differs from any expected list that has
    // entries.
    return rows;
}

// GameObject and Component both register these 15 getters in this same order, so the two tests
// share one list. A getter added to only one of the classes would have to move out of it.
const char* const kShortcutGetters[] = {
    "get_transform",     "get_rigidbody",  "get_camera",   "get_light",      "get_animation",
    "get_constantForce", "get_renderer",   "get_audio",    "get_guiText",    "get_networkView",
    "get_guiElement",    "get_guiTexture", "get_collider", "get_hingeJoint", "get_particleEmitter",
};
} // namespace

TEST(ObjectApiTable, ObjectRowsInOrder)
{
    const std::vector<std::string> expected = {
        "INTERNAL_CALL_CompareBaseObjects",
        "INTERNAL_CALL_Internal_CloneSingle",
        "INTERNAL_CALL_Internal_InstantiateSingle",
        "INTERNAL_CALL_Destroy",
        "INTERNAL_CALL_DestroyObject",
        "INTERNAL_CALL_DestroyImmediate",
        "INTERNAL_CALL_FindObjectsOfType",
        "INTERNAL_CALL_FindSceneObjectsOfType",
        "INTERNAL_CALL_FindObjectsOfTypeIncludingAssets",
        "INTERNAL_CALL_FindObjectsOfTypeAll",
        "get_name",
        "set_name",
        "get_hideFlags",
        "set_hideFlags",
        "INTERNAL_CALL_DontDestroyOnLoad",
    };
    // Vector equality covers names, order and number at once: a missing, extra or swapped row
    // fails the test.
    EXPECT_EQ(expected, RowsOf("Object"));
    // RowsOf drops the position in the table, so this pins separately that the whole table begins
    // with Object.
    EXPECT_STREQ(gExportBaseClassTable.names[0], "TorvuEngine.Object::INTERNAL_CALL_CompareBaseObjects");
}

TEST(ObjectApiTable, GameObjectRowsInOrder)
{
    std::vector<std::string> expected = {
        "INTERNAL_CALL_Internal_CreateGameObject",
        "INTERNAL_CALL_CreatePrimitive",
        "INTERNAL_CALL_GetComponent",
        "INTERNAL_CALL_GetComponents",
        "INTERNAL_CALL_GetComponentByName",
    };
    // The shortcut getters sit between the component lookups and the static flag, so the list is
    // put together in three parts.
    expected.insert(expected.end(), std::begin(kShortcutGetters), std::end(kShortcutGetters));
    const char* const rest[] = {
        "get_isStatic",
        "set_isStatic",
        "get_layer",
        "set_layer",
        "get_active",
        "set_active",
        "get_tag",
        "set_tag",
        "INTERNAL_CALL_CompareTag",
        "INTERNAL_CALL_FindGameObjectWithTag",
        "INTERNAL_CALL_FindGameObjectsWithTag",
        "INTERNAL_CALL_SendMessage",
        "INTERNAL_CALL_SendMessageUpwards",
        "INTERNAL_CALL_BroadcastMessage",
        "INTERNAL_CALL_AddComponent",
        "INTERNAL_CALL_SampleAnimation",
        "INTERNAL_CALL_PlayAnimation",
        "INTERNAL_CALL_StopAnimation",
        "INTERNAL_CALL_Find",
    };
    expected.insert(expected.end(), std::begin(rest), std::end(rest));
    EXPECT_EQ(expected, RowsOf("GameObject"));
    // 5 leading rows, 15 shortcuts and 19 others. The fixed number also catches a change made
    // alike to the list and the table.
    EXPECT_EQ(39u, expected.size());
}

TEST(ObjectApiTable, ComponentRowsInOrder)
{
    // Here the shortcuts come first, ahead of get_gameObject, unlike in GameObject, where five
    // rows precede them.
    std::vector<std::string> expected(std::begin(kShortcutGetters), std::end(kShortcutGetters));
    const char* const rest[] = {
        "get_gameObject",
        "INTERNAL_CALL_GetComponent",
        "INTERNAL_CALL_GetComponents",
        "get_active",
        "set_active",
        "get_tag",
        "set_tag",
        "INTERNAL_CALL_CompareTag",
        "INTERNAL_CALL_SendMessage",
        "INTERNAL_CALL_SendMessageUpwards",
        "INTERNAL_CALL_BroadcastMessage",
    };
    expected.insert(expected.end(), std::begin(rest), std::end(rest));
    // 15 shortcuts and 11 further rows.
    EXPECT_EQ(26u, expected.size());
    EXPECT_EQ(expected, RowsOf("Component"));
}

TEST(ObjectApiTable, BehaviourScriptAndCoroutineRowsInOrder)
{
    // The map sorts its keys, so the order of the classes means nothing here and is left to the
    // next test; the order inside each list is what counts.
    const std::map<std::string, std::vector<std::string>> expected = {
        {"Behaviour", {"get_enabled", "set_enabled"}},
        {"MonoBehaviour",
         {".ctor", "INTERNAL_CALL_Invoke", "INTERNAL_CALL_InvokeRepeating", "INTERNAL_CALL_CancelInvoke",
          "INTERNAL_CALL_Internal_CancelInvokeAll", "INTERNAL_CALL_IsInvoking", "INTERNAL_CALL_Internal_IsInvokingAll",
          "INTERNAL_CALL_StartCoroutine_Auto", "INTERNAL_CALL_StartCoroutine", "INTERNAL_CALL_StopCoroutine",
          "INTERNAL_CALL_StopAllCoroutines", "get_useGUILayout", "set_useGUILayout"}},
        {"Coroutine", {"INTERNAL_CALL_ReleaseCoroutine"}},
        {"ScriptableObject", {".ctor", "INTERNAL_CALL_SetDirty", "INTERNAL_CALL_CreateInstance"}},
    };
    for (const auto& entry : expected)
    {
        SCOPED_TRACE(entry.first);
        // An exact comparison, so adding an internal call to one of these classes means adding it
        // here at the same place.
        EXPECT_EQ(entry.second, RowsOf(entry.first));
    }
    // Uses at() because the map is const and its operator[] could insert.
    EXPECT_EQ(13u, expected.at("MonoBehaviour").size());
}

TEST(ObjectApiTable, ClassesFollowEachOtherInRegistrationOrder)
{
    // Object, GameObject, Component, Behaviour, (Transform), MonoBehaviour lead
    // the first table; Coroutine and ScriptableObject come later, in that order.
    const std::vector<std::string> order = {"Object",        "GameObject", "Component",       "Behaviour",
                                            "MonoBehaviour", "Coroutine",  "ScriptableObject"};
    // Starts below the first index, so that Object, whose rows begin at 0, passes the greater-than
    // check.
    int previousLast = -1;
    const InternalCallTable& table = gExportBaseClassTable;
    for (const std::string& className : order)
    {
        SCOPED_TRACE(className);
        const std::string prefix = "TorvuEngine." + className + "::";
        // -1 stands for not found; the first match sets it and later matches move only the last
        // index.
        int first = -1;
        int last = -1;
        for (int i = 0; i < table.count; i++)
        {
            if (std::string(table.names[i]).compare(0, prefix.size(), prefix) != 0)
                continue;
            if (first == -1)
                first = i;
            // Ends on the final match even if foreign rows lie between, which is how a gap shows:
            // 15 Object rows starting at 0 must end at 14, and a stranger among them would push
            // the last index to 15.
            last = i;
        }
        // Leaves the test for a class without rows, as its -1 would otherwise become the bound for
        // the next class.
        ASSERT_NE(first, -1);
        EXPECT_GT(first, previousLast);
        // A class's rows are contiguous.
        EXPECT_EQ(last - first + 1, static_cast<int>(RowsOf(className).size()));
        // The next class has to start beyond this row, though not directly after it, so other
        // classes such as Transform may lie between.
        previousLast = last;
    }
}
