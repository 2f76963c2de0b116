"""Unit tests of the bindings generator: descriptions in, C++ and C# out."""

import os
import subprocess
import sys
import tempfile
import textwrap
import unittest

REPO_ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", ".."))
GENERATOR_DIR = os.path.join(REPO_ROOT, "Tools", "BindingsGenerator")
sys.dont_write_bytecode = True
sys.path.insert(0, GENERATOR_DIR)

from bindings_generator import cpp_writer, cs_writer  # noqa: E402
from bindings_generator.model import BindingError  # noqa: E402
from bindings_generator.table import read_bindings  # noqa: E402

REGISTRATIONS = """
ExportBaseClass
    Object 10
    GameObject 10
    Transform 5
    Time 14
ExportMath
    Vector3 4
"""

TYPES = """
value Vector3 Vector3f 12 Runtime/Math/Vector3.h
enum HideFlags
"""

OBJECT = """
class Object
native Object
include Runtime/BaseClasses/BaseObject.h
method private static bool CompareBaseObjects(Object? lhs, Object? rhs) custom
method static void Destroy(Object? obj, float t = 0.0F) custom
property HideFlags hideFlags get=GetHideFlags set=SetHideFlags
"""

GAMEOBJECT = """
class GameObject : Object   # the scene object
native Torvu::GameObject
include Runtime/BaseClasses/GameObject.h
property int layer get=GetLayer set=SetLayer
property bool active get=custom set=custom
property string tag get=custom
method bool CompareTag(string tag) custom
method static GameObject Find(string name) custom
"""

TRANSFORM = """
class Transform : Component
native Transform
include Runtime/Graphics/Transform/Transform.h
property Vector3 position get=GetPosition set=SetPosition
method Vector3 TransformPoint(Vector3 position) TransformPoint
method void RotateAround(Vector3 axis, float angle) custom
property Transform parent get=GetParent
"""

COMPONENT = """
class Component : Object
native Torvu::Component
"""


def write_tables(folder, classes, registrations=REGISTRATIONS, types=TYPES):
    with open(os.path.join(folder, "Registrations.txt"), "w") as handle:
        handle.write(textwrap.dedent(registrations))
    with open(os.path.join(folder, "Types.txt"), "w") as handle:
        handle.write(textwrap.dedent(types))
    for name, text in classes.items():
        with open(os.path.join(folder, name + ".txt"), "w") as handle:
            handle.write(textwrap.dedent(text))


class TableTest(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.TemporaryDirectory()
        self.folder = self.scratch.name

    def tearDown(self):
        self.scratch.cleanup()

    def read(self, classes, **kwargs):
        # A fresh folder per description, so that no class file of an earlier case lingers.
        self.folder = tempfile.mkdtemp(dir=self.scratch.name)
        write_tables(self.folder, classes, **kwargs)
        return read_bindings(self.folder)

    def standard(self):
        return self.read({"Object": OBJECT, "GameObject": GAMEOBJECT, "Transform": TRANSFORM,
                          "Component": COMPONENT})

    def assertError(self, classes, fragment, **kwargs):
        with self.assertRaises(BindingError) as caught:
            self.read(classes, **kwargs)
        self.assertIn(fragment, str(caught.exception))


class GeneratedCppTest(TableTest):
    def test_rows_are_registered_in_class_then_row_order(self):
        source = cpp_writer.write_source(self.standard(), self.standard().registrations[0])
        names = [line.strip().strip('",') for line in source.splitlines() if line.strip().startswith('"TorvuEngine.')]
        self.assertEqual(names, [
            "TorvuEngine.Object::INTERNAL_CALL_CompareBaseObjects",
            "TorvuEngine.Object::INTERNAL_CALL_Destroy",
            "TorvuEngine.Object::get_hideFlags",
            "TorvuEngine.Object::set_hideFlags",
            "TorvuEngine.GameObject::get_layer",
            "TorvuEngine.GameObject::set_layer",
            "TorvuEngine.GameObject::get_active",
            "TorvuEngine.GameObject::set_active",
            "TorvuEngine.GameObject::get_tag",
            "TorvuEngine.GameObject::INTERNAL_CALL_CompareTag",
            "TorvuEngine.GameObject::INTERNAL_CALL_Find",
            "TorvuEngine.Transform::get_position",
            "TorvuEngine.Transform::set_position",
            "TorvuEngine.Transform::INTERNAL_CALL_TransformPoint",
            "TorvuEngine.Transform::INTERNAL_CALL_RotateAround",
            "TorvuEngine.Transform::get_parent",
        ])
        entries = [line.strip() for line in source.splitlines() if "reinterpret_cast<InternalCallEntry>" in line]
        self.assertEqual(entries[0], "reinterpret_cast<InternalCallEntry>(&Object_CUSTOM_CompareBaseObjects),")
        self.assertEqual(entries[2], "reinterpret_cast<InternalCallEntry>(&Object_GetHideFlags),")
        self.assertEqual(entries[6], "reinterpret_cast<InternalCallEntry>(&GameObject_Get_Custom_PropActive),")
        self.assertEqual(entries[7], "reinterpret_cast<InternalCallEntry>(&GameObject_Set_Custom_PropActive),")
        self.assertEqual(len(entries), 16)
        self.assertIn("// ExportBaseClass: 16 of its 39 internal calls are bound.", source)
        self.assertIn("extern const InternalCallTable gExportBaseClassTable = {kEntryPoints, kNames, 16};", source)
        self.assertIn("void ExportBaseClass()\n{\n    RegisterInternalCallTable(gExportBaseClassTable);\n}", source)

    def test_forwarding_bodies_resolve_first_and_convert(self):
        source = cpp_writer.write_source(self.standard(), self.standard().registrations[0])
        expected = [
            # enum result as its integer, instance resolved through Reference
            "int Object_GetHideFlags(Reference<Object> self)\n"
            "{\n"
            "    Object* self_ = self.GetReference();\n"
            "    return self_->GetHideFlags();\n"
            "}\n",
            "void GameObject_SetLayer(Reference<Torvu::GameObject> self, int value)\n"
            "{\n"
            "    Torvu::GameObject* self_ = self.GetReference();\n"
            "    self_->SetLayer(value);\n"
            "}\n",
            # value type by value in a setter
            "void Transform_SetPosition(Reference<Transform> self, Vector3f value)\n"
            "{\n"
            "    Transform* self_ = self.GetReference();\n"
            "    self_->SetPosition(value);\n"
            "}\n",
            # value type by reference in a method, result by value
            "Vector3f Transform_TransformPoint(Reference<Transform> self, const Vector3f& position)\n"
            "{\n"
            "    Transform* self_ = self.GetReference();\n"
            "    return self_->TransformPoint(position);\n"
            "}\n",
            # engine object result through its wrapper
            "MonoObject* Transform_GetParent(Reference<Transform> self)\n"
            "{\n"
            "    Transform* self_ = self.GetReference();\n"
            "    return ObjectToMonoObjectImpl(self_->GetParent());\n"
            "}\n",
        ]
        for snippet in expected:
            self.assertIn(snippet, source)
        # Hand-written rows get no body here.
        self.assertNotIn("GameObject_Get_Custom_PropActive(Reference<Torvu::GameObject> self)\n{", source)

    def test_custom_rows_are_declared_in_the_header(self):
        bindings = self.standard()
        header = cpp_writer.write_header(bindings, bindings.registrations[0])
        for declaration in [
            "ScriptingBoolResult Object_CUSTOM_CompareBaseObjects(MonoObject* lhs, MonoObject* rhs);",
            "void Object_CUSTOM_Destroy(MonoObject* obj, float t);",
            "ScriptingBoolResult GameObject_Get_Custom_PropActive(Reference<Torvu::GameObject> self);",
            "void GameObject_Set_Custom_PropActive(Reference<Torvu::GameObject> self, ScriptingBool value);",
            "MonoString* GameObject_Get_Custom_PropTag(Reference<Torvu::GameObject> self);",
            "ScriptingBoolResult GameObject_CUSTOM_CompareTag(Reference<Torvu::GameObject> self, MonoString* tag);",
            "MonoObject* GameObject_CUSTOM_Find(MonoString* name);",
            "void Transform_CUSTOM_RotateAround(Reference<Transform> self, const Vector3f& axis, float angle);",
        ]:
            self.assertIn(declaration, header)
        self.assertNotIn("GetHideFlags", header)
        self.assertIn("#include \"Runtime/Math/Vector3.h\"", header)
        self.assertIn("static_assert(sizeof(Vector3f) == 12 && std::is_trivially_copyable<Vector3f>::value,", header)

    def test_forwarding_bool_and_string_conversions(self):
        bindings = self.read({"Object": OBJECT, "GameObject": """
            class GameObject : Object
            native Torvu::GameObject
            property bool isStatic get=GetIsStatic set=SetIsStatic
            property string name2 get=GetName2 set=SetName2
            method bool Has(Object other, Object? maybe) Has
            """})
        source = cpp_writer.write_source(bindings, bindings.registrations[0])
        self.assertIn("    return self_->GetIsStatic() ? 1 : 0;\n", source)
        self.assertIn("void GameObject_SetIsStatic(Reference<Torvu::GameObject> self, ScriptingBool value)", source)
        self.assertIn("    self_->SetIsStatic(value != 0);\n", source)
        self.assertIn("    return MonoStringNew(self_->GetName2());\n", source)
        self.assertIn("    self_->SetName2(ICallString(value));\n", source)
        self.assertIn("ScriptingBoolResult GameObject_Has(Reference<Torvu::GameObject> self, "
                      "Reference<Object> other, MonoObject* maybe)\n"
                      "{\n"
                      "    Torvu::GameObject* self_ = self.GetReference();\n"
                      "    Object* other_ = other.GetReference();\n"
                      "    Object* maybe_ = GetOptionalReference<Object>(maybe);\n"
                      "    return self_->Has(other_, maybe_) ? 1 : 0;\n"
                      "}\n", source)

    def test_hand_written_rows_named_like_forwards(self):
        bindings = self.read({"Object": OBJECT, "Component": COMPONENT, "Transform": """
            class Transform : Component
            native Transform
            property Transform? parent get=GetParent set=custom:SetParent
            method Transform GetChild(int index) custom:GetChildChecked
            """})
        header = cpp_writer.write_header(bindings, bindings.registrations[0])
        self.assertIn("void Transform_SetParent(Reference<Transform> self, MonoObject* value);", header)
        self.assertIn("MonoObject* Transform_GetChildChecked(Reference<Transform> self, int index);", header)
        self.assertNotIn("Transform_GetParent", header)
        source = cpp_writer.write_source(bindings, bindings.registrations[0])
        self.assertIn('"TorvuEngine.Transform::set_parent",', source)
        self.assertIn('"TorvuEngine.Transform::INTERNAL_CALL_GetChild",', source)
        self.assertIn("(&Transform_GetChildChecked)", source)
        self.assertNotIn("Transform_SetParent(Reference<Transform> self, MonoObject* value)\n{", source)
        text = cs_writer.write_class(bindings, bindings.classes["Transform"])
        self.assertIn("        public extern Transform parent\n", text)

    def test_static_rows_forward_to_the_receiver_or_a_free_function(self):
        bindings = self.read({"Time": """
            class Time
            receiver GetTimeManager()
            property static float deltaTime get=GetDeltaTime
            method static float Now() CurrentTime
            """}, registrations="ExportBaseClass\n    Time 2\n")
        source = cpp_writer.write_source(bindings, bindings.registrations[0])
        self.assertIn("float Time_GetDeltaTime()\n{\n    return GetTimeManager().GetDeltaTime();\n}\n", source)
        self.assertIn("float Time_CurrentTime()\n{\n    return GetTimeManager().CurrentTime();\n}\n", source)

    def test_each_receiver_form_reaches_its_members(self):
        cases = [
            ("GetTimeManager()", "GetTimeManager().GetDeltaTime()"),      # a reference
            ("gClock", "gClock.GetDeltaTime()"),                          # a global object
            ("GetTimeManager()->", "GetTimeManager()->GetDeltaTime()"),   # a pointer
            ("::Torvu::Clock::", "::Torvu::Clock::GetDeltaTime()"),       # a namespace or static class
        ]
        for receiver, call in cases:
            with self.subTest(receiver=receiver):
                bindings = self.read({"Time": """
                    class Time
                    receiver %s
                    property static float deltaTime get=GetDeltaTime set=SetDeltaTime
                    """ % receiver}, registrations="ExportBaseClass\n    Time 2\n")
                source = cpp_writer.write_source(bindings, bindings.registrations[0])
                self.assertIn("float Time_GetDeltaTime()\n{\n    return %s;\n}\n" % call, source)
                self.assertIn("void Time_SetDeltaTime(float value)\n{\n    %s;\n}\n"
                              % call.replace("GetDeltaTime()", "SetDeltaTime(value)"), source)

    def test_static_rows_forward_to_qualified_free_functions(self):
        bindings = self.read({"LayerMask": """
            class LayerMask
            receiver GetTagManager()->
            method static int NameToLayer(string layerName) ::StringToLayer
            method static string LayerToName(int layer) tags::LayerToString
            property static bool ready get=IsReady
            """}, registrations="ExportBaseClass\n    LayerMask 3\n")
        source = cpp_writer.write_source(bindings, bindings.registrations[0])
        # The receiver is for unqualified names only.
        self.assertIn("int LayerMask_StringToLayer(MonoString* layerName)\n"
                      "{\n    return ::StringToLayer(ICallString(layerName));\n}\n", source)
        self.assertIn("MonoString* LayerMask_LayerToString(int layer)\n"
                      "{\n    return MonoStringNew(tags::LayerToString(layer));\n}\n", source)
        self.assertIn("    return GetTagManager()->IsReady() ? 1 : 0;\n", source)
        self.assertIn('"TorvuEngine.LayerMask::INTERNAL_CALL_NameToLayer",', source)

    def test_forwards_to_overloads_of_one_member_are_told_apart_by_type(self):
        bindings = self.read({"Object": OBJECT, "Component": COMPONENT, "Transform": """
            class Transform : Component
            native Transform
            method void Reset(int depth) Clear
            method void ResetAll() Clear
            method int GetChildCount() ChildCount
            """})
        source = cpp_writer.write_source(bindings, bindings.registrations[0])
        self.assertIn("void Transform_Clear(Reference<Transform> self, int depth)\n{", source)
        self.assertIn("void Transform_Clear(Reference<Transform> self)\n{", source)
        self.assertIn("reinterpret_cast<InternalCallEntry>(static_cast<void (*)(Reference<Transform>, int)>(&Transform_Clear)),",
                      source)
        self.assertIn("reinterpret_cast<InternalCallEntry>(static_cast<void (*)(Reference<Transform>)>(&Transform_Clear)),",
                      source)
        # Names used once stay plain.
        self.assertIn("reinterpret_cast<InternalCallEntry>(&Transform_ChildCount),", source)

    def test_an_empty_registration_still_registers_nothing(self):
        bindings = self.standard()
        source = cpp_writer.write_source(bindings, bindings.registrations[1])
        self.assertIn("extern const InternalCallTable gExportMathTable = {nullptr, nullptr, 0};", source)
        self.assertIn("void ExportMath()", source)
        self.assertNotIn("kEntryPoints", source)

    def test_every_registration_gets_a_source_and_a_header(self):
        files = cpp_writer.write_all(self.standard())
        self.assertEqual(sorted(files), ["BaseClass.cpp", "BaseClass.h", "Math.cpp", "Math.h"])
        self.assertIn("#include \"Runtime/Export/Generated/BaseClass.h\"", files["BaseClass.cpp"])
        files = cpp_writer.write_all(self.standard(), include_prefix="Probe/Generated")
        self.assertIn("#include \"Probe/Generated/BaseClass.h\"", files["BaseClass.cpp"])


class GeneratedCsTest(TableTest):
    def test_properties_are_the_internal_calls(self):
        text = cs_writer.write_class(self.standard(), self.standard().classes["GameObject"])
        self.assertIn("    public partial class GameObject : Object\n", text)
        self.assertIn(
            "        public extern int layer\n"
            "        {\n"
            "            [MethodImpl(MethodImplOptions.InternalCall)]\n"
            "            get;\n"
            "            [MethodImpl(MethodImplOptions.InternalCall)]\n"
            "            set;\n"
            "        }\n", text)
        self.assertIn(
            "        public extern string tag\n"
            "        {\n"
            "            [MethodImpl(MethodImplOptions.InternalCall)]\n"
            "            get;\n"
            "        }\n", text)

    def test_methods_forward_to_a_private_static_internal_call(self):
        bindings = self.standard()
        text = cs_writer.write_class(bindings, bindings.classes["GameObject"])
        self.assertIn(
            "        public bool CompareTag(string tag)\n"
            "        {\n"
            "            return INTERNAL_CALL_CompareTag(this, tag);\n"
            "        }\n"
            "\n"
            "        [MethodImpl(MethodImplOptions.InternalCall)]\n"
            "        private static extern bool INTERNAL_CALL_CompareTag(GameObject self, string tag);\n", text)
        self.assertIn(
            "        public static GameObject Find(string name)\n"
            "        {\n"
            "            return INTERNAL_CALL_Find(name);\n"
            "        }\n", text)

    def test_value_types_go_by_reference_to_methods(self):
        bindings = self.standard()
        text = cs_writer.write_class(bindings, bindings.classes["Transform"])
        self.assertIn("            return INTERNAL_CALL_TransformPoint(this, ref position);\n", text)
        self.assertIn("        private static extern Vector3 INTERNAL_CALL_TransformPoint(Transform self, "
                      "ref Vector3 position);\n", text)
        self.assertIn("            INTERNAL_CALL_RotateAround(this, ref axis, angle);\n", text)
        self.assertIn("        public extern Vector3 position\n", text)

    def test_defaults_make_shorter_overloads(self):
        bindings = self.standard()
        text = cs_writer.write_class(bindings, bindings.classes["Object"])
        self.assertIn(
            "        public static void Destroy(Object obj, float t)\n"
            "        {\n"
            "            INTERNAL_CALL_Destroy(obj, t);\n"
            "        }\n"
            "\n"
            "        public static void Destroy(Object obj)\n"
            "        {\n"
            "            Destroy(obj, 0.0F);\n"
            "        }\n", text)
        self.assertIn("        private static bool CompareBaseObjects(Object lhs, Object rhs)\n", text)
        self.assertIn("    public partial class Object\n", text)

    def test_enum_defaults_and_named_overloads(self):
        bindings = self.read({"Object": OBJECT, "GameObject": """
            class GameObject : Object
            native Torvu::GameObject
            method void SendMessage(string methodName, object value = null, HideFlags options = HideFlags.None) custom overload=methodName,options
            """})
        text = cs_writer.write_class(bindings, bindings.classes["GameObject"])
        expected = [
            ("string methodName, object value, HideFlags options", "INTERNAL_CALL_SendMessage(this, methodName, value, options)"),
            ("string methodName, object value", "SendMessage(methodName, value, HideFlags.None)"),
            ("string methodName", "SendMessage(methodName, null, HideFlags.None)"),
            ("string methodName, HideFlags options", "SendMessage(methodName, null, options)"),
        ]
        positions = []
        for params, call in expected:
            block = "        public void SendMessage(%s)\n        {\n            %s;\n        }\n" % (params, call)
            self.assertIn(block, text)
            positions.append(text.index(block))
        # In this order: the full form, the trailing cuts, the named ones.
        self.assertEqual(positions, sorted(positions))
        self.assertEqual(text.count("public void SendMessage("), len(expected))
        self.assertIn("private static extern void INTERNAL_CALL_SendMessage(GameObject self, string methodName, "
                      "object value, HideFlags options);", text)
        header = cpp_writer.write_header(bindings, bindings.registrations[0])
        self.assertIn("void GameObject_CUSTOM_SendMessage(Reference<Torvu::GameObject> self, MonoString* methodName, "
                      "MonoObject* value, int options);", header)

    def test_native_constructor(self):
        bindings = self.read({"Object": OBJECT, "Component": COMPONENT,
                              "Behaviour": "class Behaviour : Component\n",
                              "MonoBehaviour": "class MonoBehaviour : Behaviour\nconstructor custom\n"},
                             registrations="ExportBaseClass\n    Object 10\n    MonoBehaviour 1\n")
        text = cs_writer.write_class(bindings, bindings.classes["MonoBehaviour"])
        self.assertIn("        [MethodImpl(MethodImplOptions.InternalCall)]\n"
                      "        public extern MonoBehaviour();\n", text)
        source = cpp_writer.write_source(bindings, bindings.registrations[0])
        self.assertIn('"TorvuEngine.MonoBehaviour::.ctor",', source)
        self.assertIn("(&MonoBehaviour_CUSTOM_MonoBehaviour)", source)
        header = cpp_writer.write_header(bindings, bindings.registrations[0])
        self.assertIn("void MonoBehaviour_CUSTOM_MonoBehaviour(MonoObject* self);", header)

    def test_sources_list(self):
        text = cs_writer.write_sources_cmake(self.standard())
        self.assertIn("set(TORVU_ENGINE_GENERATED_SOURCES\n"
                      "  ${CMAKE_CURRENT_LIST_DIR}/Component.gen.cs\n"
                      "  ${CMAKE_CURRENT_LIST_DIR}/GameObject.gen.cs\n"
                      "  ${CMAKE_CURRENT_LIST_DIR}/Object.gen.cs\n"
                      "  ${CMAKE_CURRENT_LIST_DIR}/Transform.gen.cs\n"
                      ")\n", text)


VALUE_REGISTRATIONS = """
ExportMath
    Vector3 4
    Matrix4x4 4
"""

VALUE_TYPES = """
value Vector3 Vector3f 12 Runtime/Math/Vector3.h
value Matrix4x4 Matrix4x4f 64 Runtime/Math/Matrix4x4.h
"""

VECTOR3 = """
class Vector3
method private static void Internal_OrthoNormalize2(ref Vector3 a, ref Vector3 b) custom
method static bool Split(Vector3 v, out Vector3 axis, out float angle, int mode = 0) custom
"""

MATRIX = """
class Matrix4x4
property private bool isIdentity get=custom
method float Determinant() GetDeterminant
method Vector3 Apply(Vector3 point) custom
"""


class ValueTypeRowsTest(TableTest):
    def value_bindings(self):
        return self.read({"Vector3": VECTOR3, "Matrix4x4": MATRIX},
                         registrations=VALUE_REGISTRATIONS, types=VALUE_TYPES)

    def test_value_types_get_partial_structs(self):
        bindings = self.value_bindings()
        text = cs_writer.write_class(bindings, bindings.classes["Matrix4x4"])
        self.assertIn("    public partial struct Matrix4x4\n", text)
        self.assertIn("        private extern bool isIdentity\n", text)

    def test_instance_rows_receive_the_value_by_address(self):
        bindings = self.value_bindings()
        header = cpp_writer.write_header(bindings, bindings.registrations[0])
        self.assertIn("ScriptingBoolResult Matrix4x4_Get_Custom_PropIsIdentity(const Matrix4x4f& self);", header)
        self.assertIn("Vector3f Matrix4x4_CUSTOM_Apply(const Matrix4x4f& self, const Vector3f& point);", header)
        self.assertIn("static_assert(sizeof(Matrix4x4f) == 64", header)
        source = cpp_writer.write_source(bindings, bindings.registrations[0])
        self.assertIn("float Matrix4x4_GetDeterminant(const Matrix4x4f& self)\n{\n    return self.GetDeterminant();\n}", source)
        text = cs_writer.write_class(bindings, bindings.classes["Matrix4x4"])
        self.assertIn("            return INTERNAL_CALL_Apply(ref this, ref point);\n", text)
        self.assertIn("        private static extern Vector3 INTERNAL_CALL_Apply(ref Matrix4x4 self, ref Vector3 point);\n", text)

    def test_ref_and_out_parameters_cross_as_writable_addresses(self):
        bindings = self.value_bindings()
        header = cpp_writer.write_header(bindings, bindings.registrations[0])
        self.assertIn("void Vector3_CUSTOM_Internal_OrthoNormalize2(Vector3f& a, Vector3f& b);", header)
        self.assertIn("ScriptingBoolResult Vector3_CUSTOM_Split(const Vector3f& v, Vector3f* axis, float* angle, int mode);",
                      header)
        text = cs_writer.write_class(bindings, bindings.classes["Vector3"])
        self.assertIn("        private static void Internal_OrthoNormalize2(ref Vector3 a, ref Vector3 b)\n"
                      "        {\n"
                      "            INTERNAL_CALL_Internal_OrthoNormalize2(ref a, ref b);\n"
                      "        }\n", text)
        self.assertIn("        public static bool Split(Vector3 v, out Vector3 axis, out float angle)\n"
                      "        {\n"
                      "            return Split(v, out axis, out angle, 0);\n"
                      "        }\n", text)
        self.assertIn("private static extern bool INTERNAL_CALL_Split(ref Vector3 v, out Vector3 axis, out float angle, int mode);",
                      text)

    def test_value_type_row_errors(self):
        cases = [
            ("method static void Get(out bool b) custom\n", "only value types and numbers can be out parameters"),
            ("method static void Get(ref string s) custom\n", "only value types and numbers can be ref parameters"),
            ("method static void Get(out float f = 0.0F) custom\n", "out parameters can be neither optional nor defaulted"),
        ]
        for line, fragment in cases:
            with self.subTest(line=line):
                self.assertError({"Vector3": "class Vector3\n" + line}, fragment,
                                 registrations=VALUE_REGISTRATIONS, types=VALUE_TYPES)
        self.assertError({"Vector3": "class Vector3 : Matrix4x4\nmethod static void A() custom\n", "Matrix4x4": MATRIX},
                         "value type Vector3 cannot have a base class",
                         registrations=VALUE_REGISTRATIONS, types=VALUE_TYPES)
        self.assertError({"Time": "class Time\nproperty int frame get=custom\n"},
                         "instance members need an engine-object class, a record class or a value type",
                         registrations="ExportBaseClass\n    Time 1\n")


RECORD_REGISTRATIONS = """
ExportUtils
    Download 5
"""

DOWNLOAD = """
class Download   # a native record behind a managed wrapper
record
method private static void Init(object self, string url) custom
method void Destroy() custom
property bool isDone get=custom
property float progress get=custom set=custom
"""


class RecordRowsTest(TableTest):
    def test_instance_rows_receive_the_managed_object(self):
        bindings = self.read({"Download": DOWNLOAD}, registrations=RECORD_REGISTRATIONS)
        header = cpp_writer.write_header(bindings, bindings.registrations[0])
        for declaration in [
            "void Download_CUSTOM_Init(MonoObject* self, MonoString* url);",
            "void Download_CUSTOM_Destroy(MonoObject* self);",
            "ScriptingBoolResult Download_Get_Custom_PropIsDone(MonoObject* self);",
            "void Download_Set_Custom_PropProgress(MonoObject* self, float value);",
        ]:
            self.assertIn(declaration, header)
        text = cs_writer.write_class(bindings, bindings.classes["Download"])
        self.assertIn("            INTERNAL_CALL_Destroy(this);\n", text)
        self.assertIn("        private static extern void INTERNAL_CALL_Destroy(Download self);\n", text)
        self.assertIn("        public extern bool isDone\n", text)

    def test_a_record_constructor_takes_its_arguments(self):
        bindings = self.read({"Download": "class Download\nrecord\nconstructor(string url, int retries) custom\n"},
                             registrations=RECORD_REGISTRATIONS)
        header = cpp_writer.write_header(bindings, bindings.registrations[0])
        self.assertIn("void Download_CUSTOM_Download(MonoObject* self, MonoString* url, int retries);", header)
        source = cpp_writer.write_source(bindings, bindings.registrations[0])
        self.assertIn('"TorvuEngine.Download::.ctor",', source)
        text = cs_writer.write_class(bindings, bindings.classes["Download"])
        self.assertIn("        [MethodImpl(MethodImplOptions.InternalCall)]\n"
                      "        public extern Download(string url, int retries);\n", text)

    def test_constructor_errors(self):
        cases = [
            ({"Time": "class Time\nconstructor custom\n"},
             "only engine-object classes and record classes have native constructors", "ExportBaseClass\n    Time 1\n"),
            ({"Download": "class Download\nrecord\nconstructor(int a = 1) custom\n"},
             "constructor parameters take no defaults", RECORD_REGISTRATIONS),
            ({"Download": "class Download\nrecord\nconstructor(Vector3 at) custom\n"},
             "constructor parameters cannot be value types", RECORD_REGISTRATIONS),
            ({"Download": "class Download\nrecord\nconstructor(int a) Make\n"},
             "a constructor is written 'constructor custom'", RECORD_REGISTRATIONS),
            ({"Object": OBJECT, "Component": COMPONENT, "Behaviour": "class Behaviour : Component\n",
              "MonoBehaviour": "class MonoBehaviour : Behaviour\nconstructor(string name) custom\n"},
             "MonoBehaviour.txt:2: constructor parameters are for record classes only",
             "ExportBaseClass\n    Object 10\n    MonoBehaviour 1\n"),
        ]
        for classes, fragment, registrations in cases:
            with self.subTest(fragment=fragment):
                self.assertError(classes, fragment, registrations=registrations)

    def test_record_errors(self):
        cases = [
            ("method void Destroy() Destroy\n", "the instance rows of a record class are custom"),
            ("property bool isDone get=IsDone\n", "the instance rows of a record class are custom"),
        ]
        for line, fragment in cases:
            with self.subTest(line=line):
                self.assertError({"Download": "class Download\nrecord\n" + line}, fragment,
                                 registrations=RECORD_REGISTRATIONS)
        # Checked per class: a record class without rows is checked too.
        for classes, name, registrations in [
            ({"Object": OBJECT, "Download": "class Download : Object\nrecord\nmethod static void A() custom\n"},
             "Download", "ExportBaseClass\n    Object 10\n    Download 1\n"),
            ({"Object": OBJECT, "Download": "class Download : Object\nrecord\n"}, "Download",
             "ExportBaseClass\n    Object 10\n"),
            ({"Vector3": "class Vector3\nrecord\n"}, "Vector3", "ExportBaseClass\n"),
        ]:
            with self.subTest(classes=sorted(classes)):
                self.assertError(classes, name + ".txt: a record class is neither an engine-object class nor a "
                                 "value type", registrations=registrations)


SHORTCUTS = """
transform  Transform  4
parent     GameObject 1
"""


class ShortcutTest(TableTest):
    def shortcut_bindings(self):
        return self.read({"Object": OBJECT, "Shortcuts": SHORTCUTS, "Transform": TRANSFORM, "GameObject": """
            class GameObject : Object
            native Torvu::GameObject
            method Component GetComponent(Type type) custom
            shortcuts QueryComponentShortcut
            property int layer get=GetLayer
            """, "Component": """
            class Component : Object
            native Torvu::Component
            shortcuts QueryComponentShortcut
            """}, registrations=REGISTRATIONS + "    Component 2\n")

    def test_one_list_makes_the_properties_of_every_class_that_places_it(self):
        bindings = self.shortcut_bindings()
        source = "".join(cpp_writer.write_source(bindings, registration) for registration in bindings.registrations)
        names = [line.strip().strip('",') for line in source.splitlines()
                 if line.strip().startswith('"TorvuEngine.GameObject') or line.strip().startswith('"TorvuEngine.Component')]
        self.assertEqual(names, [
            "TorvuEngine.GameObject::INTERNAL_CALL_GetComponent",
            "TorvuEngine.GameObject::get_transform",
            "TorvuEngine.GameObject::get_parent",
            "TorvuEngine.GameObject::get_layer",
            "TorvuEngine.Component::get_transform",
            "TorvuEngine.Component::get_parent",
        ])
        # The function gets the unresolved reference: it decides what raises.
        self.assertIn("MonoObject* GameObject_Get_ShortcutTransform(Reference<Torvu::GameObject> self)\n"
                      "{\n    return ObjectToMonoObjectImpl(QueryComponentShortcut(self, 4));\n}\n", source)
        self.assertIn("MonoObject* Component_Get_ShortcutParent(Reference<Torvu::Component> self)\n"
                      "{\n    return ObjectToMonoObjectImpl(QueryComponentShortcut(self, 1));\n}\n", source)
        for registration in bindings.registrations:
            self.assertNotIn("Shortcut", cpp_writer.write_header(bindings, registration))
        for name in ("GameObject", "Component"):
            text = cs_writer.write_class(bindings, bindings.classes[name])
            self.assertIn("        public extern Transform transform\n        {\n"
                          "            [MethodImpl(MethodImplOptions.InternalCall)]\n            get;\n        }\n", text)
            self.assertIn("        public extern GameObject parent\n", text)

    def test_shortcut_errors(self):
        cases = [
            ({"Object": OBJECT, "GameObject": "class GameObject : Object\nnative Torvu::GameObject\nshortcuts Query\n"},
             "'shortcuts' needs the list in Shortcuts.txt"),
            ({"Object": OBJECT, "Shortcuts": "transform Transform\n"}, "expected '<property> <managed class> <class ID>'"),
            ({"Object": OBJECT, "Shortcuts": "a Object 1\na Object 2\n"}, "the shortcut a is listed twice"),
            ({"Object": OBJECT, "Shortcuts": "v Vector3 1\n",
              "GameObject": "class GameObject : Object\nnative Torvu::GameObject\nshortcuts Query\n"},
             "the shortcut v names Vector3, which is no engine-object class"),
            ({"Object": OBJECT, "Shortcuts": "o Object 1\n", "Time": "class Time\nshortcuts Query\n"},
             "shortcuts need an engine-object class with a 'native' line"),
            ({"Object": OBJECT, "Shortcuts": "o Object 1\n",
              "GameObject": "class GameObject : Object\nnative Torvu::GameObject\nshortcuts Query\nshortcuts Query\n"},
             "the shortcuts are placed once"),
        ]
        for classes, fragment in cases:
            with self.subTest(fragment=fragment):
                self.assertError(classes, fragment)


class TableErrorTest(TableTest):
    def test_errors_name_the_problem(self):
        cases = [
            ({"Object": OBJECT + "method static void Destroy(Object? obj) custom\n"},
             "TorvuEngine.Object::INTERNAL_CALL_Destroy is bound twice"),
            ({"Object": OBJECT + "property int a get=Foo\nproperty int b get=Foo\n"},
             "the native entry point Object_Foo is used twice"),
            ({"Object": OBJECT + "method void Move(Vector9 v) custom\n"}, "unknown type Vector9"),
            ({"Object": OBJECT + "method void Move(int? v) custom\n"}, "only engine-object parameters can be optional"),
            ({"Object": OBJECT + "property int? v get=custom\n"}, "only engine-object properties can be optional"),
            ({"Object": OBJECT + "method void Move(int v) custom:\n"}, "a body is 'custom', 'custom:<Name>'"),
            ({"Object": OBJECT + "method void Move(int a = 1, int b) custom\n"}, "only trailing parameters"),
            ({"Object": OBJECT + "method Object[] All() All\n"}, "array results need a custom body"),
            ({"Object": OBJECT + "property int a\n"}, "property [static] <type> <name>"),
            ({"Object": OBJECT + "property int a got=Foo\n"}, "expected get=<body> or set=<body>"),
            ({"Object": OBJECT + "method void Move(int a) do-it\n"}, "a body is 'custom', 'custom:<Name>' or an engine member name"),
            ({"Object": OBJECT + "field int a\n"}, "unknown line 'field int a'"),
            ({"Object": OBJECT, "Loose": "class Loose : Object\nproperty int a get=custom\n"},
             "class Loose has internal calls but no registration function"),
            ({"Object": OBJECT, "Time": "class Time\nproperty int frame get=custom\n"},
             "instance members need an engine-object class"),
            ({"Object": OBJECT, "Time": "class Time\nproperty static int frame get=GetFrame\n"},
             "a static property that forwards needs a 'receiver' line"),
            ({"Object": OBJECT, "GameObject": "class GameObject : Object\nproperty int layer get=GetLayer\n"},
             "class GameObject needs a 'native' line"),
            ({"Object": OBJECT, "GameObject": "class GameObject : Thing\n"}, "base class Thing has no description"),
            ({"Object": OBJECT, "Time": "class Time\nmethod static int Frame() GetFrame\n"},
             "a static method that forwards needs a 'receiver' line or a qualified function name"),
            ({"Object": OBJECT + "method int Count() ::CountAll\n"},
             "an instance row forwards to a member of Object, not to ::CountAll"),
            ({"Object": OBJECT, "Time": "class Time\nreceiver GetTime(Now())\n"},
             "a receiver is '<expression>', '<expression>->' or '<namespace>::', not 'GetTime(Now())'"),
            ({"Object": OBJECT, "Time": "class Time\nreceiver A::\nreceiver B::\n"}, "a class has one receiver"),
            ({"Object": OBJECT + "method void Hide(HideFlags f = 1) custom\n"},
             "the default of HideFlags f is written HideFlags.<Member>, not '1'"),
            ({"Object": OBJECT + "method void Hide(HideFlags f = Other.None) custom\n"},
             "the default of HideFlags f is written HideFlags.<Member>"),
            ({"Object": OBJECT + "method void Hide(int f = HideFlags.None) custom\n"},
             "HideFlags.None is no default for int f"),
            ({"Object": OBJECT + "method void Hide(int a, int b = 1) custom overload=a,c\n"},
             "overload=a,c names no parameter c"),
            ({"Object": OBJECT + "method void Hide(int a = 0, int b = 1) custom overload=b,a\n"},
             "overload=b,a keeps the parameters out of order"),
            ({"Object": OBJECT + "method void Hide(int a, int b = 1) custom overload=b\n"},
             "overload=b leaves out a, which has no default"),
            ({"Object": OBJECT + "method void Hide(int a, int b = 1) custom overload=a\n"},
             "overload=a is written already"),
            ({"Object": OBJECT + "method void Hide(int a) custom overload=\n"}, "expected overload=<parameter>"),
            ({"Object": "class Object\nnative Object\n" + "".join("property int p%d get=custom\n" % i for i in range(11))},
             "class Object has 11 rows, more than the 10 of Registrations.txt"),
        ]
        for classes, fragment in cases:
            with self.subTest(fragment=fragment):
                self.assertError(classes, fragment)

    def test_a_file_must_be_named_after_its_class(self):
        self.assertError({"Object": OBJECT, "Thing": "class GameObject : Object\n"}, "must be named GameObject.txt")

    def test_errors_carry_file_and_line(self):
        with self.assertRaises(BindingError) as caught:
            self.read({"Object": OBJECT + "\n\nmethod void Move(Vector9 v) custom\n"})
        self.assertRegex(str(caught.exception), r"Object\.txt:\d+: ")
        self.assertIn("Object.txt:%d:" % (OBJECT.count("\n") + 3), str(caught.exception))

    def test_a_class_under_two_registrations(self):
        self.assertError({"Object": OBJECT}, "class Object is listed under both ExportBaseClass and ExportMath",
                         registrations="ExportBaseClass\n    Object 10\nExportMath\n    Object 1\n")


GENERATED_REGISTRATIONS = """
ExportBaseClass
    Object 10
    GameObject 20
    Time 14
    Settings 20
    Curve 10
    Texture 10
"""

SETTINGS = """
class Settings
receiver GetSettings()?->
property static float fogDensity get=custom(GetFogDensity) set=custom(SetFogDensity)
property static bool fog get=custom(GetUseFog)
property static string name get=custom(GetName)
property static GameObject owner get=custom(GetOwner)
property static Vector3 wind get=custom(GetWind)
property static int port get=custom(=0) set=custom()
property static string address get=custom(="127.0.0.1")
method static int Level() custom(GetLevel) receiver=GetOther()
method static float Now() custom(::NowSeconds)
"""

CURVE = """
class Curve
record
resolver GetCurveThrow
include Runtime/Curves.h
property int length get=custom(GetKeyCount)
method float Evaluate(float time) Evaluate
method static void Copy(Curve source, int flags) custom(::CopyCurve)
"""

TEXTURE = """
class Texture : Object
native Texture
method private static int Internal_GetWidth(Texture mono) custom(GetDataWidth) receiver=mono->
method bool IsReadable() custom:IsReadable(=0)
method void Play() custom()
"""


class GeneratedBodiesTest(TableTest):
    def bindings(self, **extra):
        classes = {"Object": OBJECT, "GameObject": GAMEOBJECT, "Settings": SETTINGS, "Curve": CURVE,
                   "Texture": TEXTURE}
        classes.update(extra)
        return self.read(classes, registrations=GENERATED_REGISTRATIONS)

    def test_rows_keep_the_names_of_hand_written_rows(self):
        bindings = self.bindings()
        source = cpp_writer.write_source(bindings, bindings.registrations[0])
        header = cpp_writer.write_header(bindings, bindings.registrations[0])
        # Declared in the header, defined by the generator outside the
        # anonymous namespace, so that other code can still call them.
        named = header[header.index("// Named like hand-written rows, written by the generator."):]
        for declaration in ["float Settings_Get_Custom_PropFogDensity();",
                            "int Settings_CUSTOM_Level();",
                            "ScriptingBoolResult Texture_IsReadable(Reference<Texture> self);",
                            "void Texture_CUSTOM_Play(Reference<Texture> self);"]:
            self.assertIn(declaration, named)
        self.assertIn("// Declared in the header: named like hand-written rows.", source)
        self.assertLess(source.index("} // namespace"), source.index("float Settings_Get_Custom_PropFogDensity()"))
        self.assertIn("reinterpret_cast<InternalCallEntry>(&Settings_Get_Custom_PropFogDensity),", source)

    def test_nullable_receivers_return_the_zero_of_the_result(self):
        bindings = self.bindings()
        source = cpp_writer.write_source(bindings, bindings.registrations[0])
        for name, zero, call in [
            ("float Settings_Get_Custom_PropFogDensity()", "0.0F", "return receiver->GetFogDensity();"),
            ("ScriptingBoolResult Settings_Get_Custom_PropFog()", "0", "return receiver->GetUseFog() ? 1 : 0;"),
            ("MonoString* Settings_Get_Custom_PropName()", 'MonoStringNew("")',
             "return MonoStringNew(receiver->GetName());"),
            ("MonoObject* Settings_Get_Custom_PropOwner()", "nullptr",
             "return ObjectToMonoObjectImpl(receiver->GetOwner());"),
            ("Vector3f Settings_Get_Custom_PropWind()", "Vector3f()", "return receiver->GetWind();"),
        ]:
            self.assertIn("%s\n{\n    auto* receiver = GetSettings();\n    if (receiver == nullptr)\n"
                          "        return %s;\n    %s\n}\n" % (name, zero, call), source)
        # A setter does nothing without its receiver.
        self.assertIn("void Settings_Set_Custom_PropFogDensity(float value)\n{\n"
                      "    auto* receiver = GetSettings();\n    if (receiver == nullptr)\n        return;\n"
                      "    receiver->SetFogDensity(value);\n}\n", source)

    def test_row_receivers_free_functions_and_parameters(self):
        bindings = self.bindings()
        source = cpp_writer.write_source(bindings, bindings.registrations[0])
        self.assertIn("int Settings_CUSTOM_Level()\n{\n    return GetOther().GetLevel();\n}\n", source)
        self.assertIn("float Settings_CUSTOM_Now()\n{\n    return ::NowSeconds();\n}\n", source)
        # A parameter named as the receiver: the row calls its member.
        self.assertIn("int Texture_CUSTOM_Internal_GetWidth(Reference<Texture> mono)\n{\n"
                      "    Texture* mono_ = mono.GetReference();\n    return mono_->GetDataWidth();\n}\n", source)

    def test_constant_rows_still_check_the_engine_objects_they_require(self):
        bindings = self.bindings()
        source = cpp_writer.write_source(bindings, bindings.registrations[0])
        self.assertIn("int Settings_Get_Custom_PropPort()\n{\n    return 0;\n}\n", source)
        self.assertIn("void Settings_Set_Custom_PropPort(int value)\n{\n}\n", source)
        self.assertIn('MonoString* Settings_Get_Custom_PropAddress()\n{\n    return MonoStringNew("127.0.0.1");\n}\n',
                      source)
        self.assertIn("ScriptingBoolResult Texture_IsReadable(Reference<Texture> self)\n{\n"
                      "    self.GetReference();\n    return 0;\n}\n", source)
        self.assertIn("void Texture_CUSTOM_Play(Reference<Texture> self)\n{\n    self.GetReference();\n}\n", source)

    def test_record_resolvers_reach_the_record_of_self_and_of_parameters(self):
        bindings = self.bindings()
        source = cpp_writer.write_source(bindings, bindings.registrations[0])
        self.assertIn("int Curve_Get_Custom_PropLength(MonoObject* self)\n{\n"
                      "    auto& self_ = GetCurveThrow(self);\n    return self_.GetKeyCount();\n}\n", source)
        self.assertIn("float Curve_Evaluate(MonoObject* self, float time)\n{\n"
                      "    auto& self_ = GetCurveThrow(self);\n    return self_.Evaluate(time);\n}\n", source)
        self.assertIn("void Curve_CUSTOM_Copy(MonoObject* source, int flags)\n{\n"
                      "    auto& source_ = GetCurveThrow(source);\n    ::CopyCurve(source_, flags);\n}\n", source)
        self.assertIn('#include "Runtime/Curves.h"', cpp_writer.write_header(bindings, bindings.registrations[0]))

    def test_errors(self):
        cases = [
            ("class Settings\nproperty static int port set=custom(=0)\n", "it returns no 0"),
            ("class Settings\nproperty static int port get=custom()\n", "needs a value ('custom(=<value>)')"),
            ("class Settings\nproperty static int port get=custom(=0)\n", None),
            ("class Settings\nproperty static int port get==0\n", "a body is 'custom'"),
            ("class Settings\nproperty static int port get=custom(GetPort)\n", "needs a 'receiver' line"),
            ("class Settings\nreceiver GetSettings()?\n", "a receiver is"),
            ("class Settings\nrecord\nresolver GetA\nresolver GetB\n", "a class has one resolver"),
            ("class Settings\nresolver GetA\n", "only record classes have a resolver"),
            ("class Settings\nrecord\nproperty int length get=GetKeyCount\n", "unless the class has a 'resolver' line"),
            ("class Settings\nproperty static int port get=custom(GetPort) receiver=A() receiver=B()\n",
             "a row has one receiver"),
            ("class Settings\nproperty static int port get=custom(GetPort) sideways=1\n",
             "expected get=<body> or set=<body>"),
        ]
        for text, fragment in cases:
            with self.subTest(text=text):
                if fragment is None:
                    self.bindings(Settings=text)
                else:
                    with self.assertRaises(BindingError) as caught:
                        self.bindings(Settings=text)
                    self.assertIn(fragment, str(caught.exception))
        with self.assertRaises(BindingError) as caught:
            self.bindings(Texture="class Texture : Object\nnative Texture\n"
                                  "property int width get=custom(GetWidth) receiver=GetA()\n")
        self.assertIn("only static rows have a receiver", str(caught.exception))


ARGUMENTS_REGISTRATIONS = """
ExportBaseClass
    Object 10
    Texture 20
    Settings 10
    Curve 10
"""

ARGUMENTS_TYPES = """
value Vector3 Vector3f 12 Runtime/Math/Vector3.h
value Color ColorRGBAf 16 Runtime/Math/Color.h
enum HideFlags
"""

ARGUMENTS_TEXTURE = """
class Texture : Object
native Texture
method Color GetPixel(int x, int y) custom(GetPixel(0,x,y))
method void SetColor(string name, Color color) custom(SetColor(PropertyOf(name),color.r,color.g,color.b,color.a))
method void Blend(Texture other, Texture? mask, bool fast) custom(::BlendInto(*self,*other,mask,fast,kBlendAll))
property float width get=custom(GetRect().width)
property int depth set=custom(SetDepthFormat(DepthBitsToFormat(value)))
property string label get=custom(GetLabel(std::string()))
method void Fill(Texture other) custom(Fill(Check(other)))
property Object? link set=custom(SetLink(PPtrOfWrapper<Object>(value)))
method static Texture[] FindAll(Type type) custom(::FindFromScript(type,kFindAssets))
"""

ARGUMENTS_SETTINGS = """
class Settings
receiver GetSettings()?->
property static int level get=custom(GetCurrent().level)
method static void Load(int index) custom(Load(index,false)) receiver=RequireLoader("Settings.Load")?->
method static float Axis(string name) custom(::QueryAxis(name,true))
method static int Random(int top) custom(::RandomBelow(gRandom,top))
"""

ARGUMENTS_CURVE = """
class Curve
record
method void SetKeys(Vector3[] keys) custom(::AssignKeys(CurveOf(self),keys))
"""


class ArgumentsTest(TableTest):
    """Bodies that give their arguments: 'Member(a,b)', 'ns::Function(a,b)', then '.field'."""

    def source(self, **extra):
        classes = {"Object": OBJECT, "Texture": ARGUMENTS_TEXTURE, "Settings": ARGUMENTS_SETTINGS,
                   "Curve": ARGUMENTS_CURVE}
        classes.update(extra)
        bindings = self.read(classes, registrations=ARGUMENTS_REGISTRATIONS, types=ARGUMENTS_TYPES)
        return cpp_writer.write_source(bindings, bindings.registrations[0])

    def test_each_argument_form(self):
        source = self.source()
        for expected in [
            # Constants beside parameters.
            "ColorRGBAf Texture_CUSTOM_GetPixel(Reference<Texture> self, int x, int y)\n{\n"
            "    Texture* self_ = self.GetReference();\n    return self_->GetPixel(0, x, y);\n}\n",
            # A converter receives the parameter as the entry point did; members of a value type.
            "void Texture_CUSTOM_SetColor(Reference<Texture> self, MonoString* name, const ColorRGBAf& color)\n{\n"
            "    Texture* self_ = self.GetReference();\n"
            "    self_->SetColor(PropertyOf(name), color.r, color.g, color.b, color.a);\n}\n",
            # An instance row calling a free function: self and engine objects dereferenced, an
            # optional one as its pointer, bool converted, every reference resolved first.
            "void Texture_CUSTOM_Blend(Reference<Texture> self, Reference<Texture> other, MonoObject* mask, "
            "ScriptingBool fast)\n{\n    Texture* self_ = self.GetReference();\n"
            "    Texture* other_ = other.GetReference();\n    Texture* mask_ = GetOptionalReference<Texture>(mask);\n"
            "    ::BlendInto(*self_, *other_, mask_, fast != 0, kBlendAll);\n}\n",
            # A field of the result.
            "float Texture_Get_Custom_PropWidth(Reference<Texture> self)\n{\n"
            "    Texture* self_ = self.GetReference();\n    return self_->GetRect().width;\n}\n",
            "void Texture_Set_Custom_PropDepth(Reference<Texture> self, int value)\n{\n"
            "    Texture* self_ = self.GetReference();\n    self_->SetDepthFormat(DepthBitsToFormat(value));\n}\n",
            "return MonoStringNew(self_->GetLabel(std::string()));",
            # A parameter only handed to a converter is the converter's to check.
            "void Texture_CUSTOM_Fill(Reference<Texture> self, Reference<Texture> other)\n{\n"
            "    Texture* self_ = self.GetReference();\n    self_->Fill(Check(other));\n}\n",
            # A converter may be a template.
            "void Texture_Set_Custom_PropLink(Reference<Texture> self, MonoObject* value)\n{\n"
            "    Texture* self_ = self.GetReference();\n    self_->SetLink(PPtrOfWrapper<Object>(value));\n}\n",
            # A function given its arguments may make an array result.
            "MonoArray* Texture_CUSTOM_FindAll(MonoReflectionType* type)\n{\n"
            "    return ::FindFromScript(type, kFindAssets);\n}\n",
            # Through a receiver that may be null, and one called with a constant.
            "int Settings_Get_Custom_PropLevel()\n{\n    auto* receiver = GetSettings();\n"
            "    if (receiver == nullptr)\n        return 0;\n    return receiver->GetCurrent().level;\n}\n",
            "void Settings_CUSTOM_Load(int index)\n{\n    auto* receiver = RequireLoader(\"Settings.Load\");\n"
            "    if (receiver == nullptr)\n        return;\n    receiver->Load(index, false);\n}\n",
            # Free functions: a string converted as in any forward, a global object.
            "return ::QueryAxis(ICallString(name), true);",
            "return ::RandomBelow(gRandom, top);",
            # A record class without a resolver hands its managed object to a converter.
            "void Curve_CUSTOM_SetKeys(MonoObject* self, MonoArray* keys)\n{\n"
            "    ::AssignKeys(CurveOf(self), keys);\n}\n",
        ]:
            with self.subTest(expected=expected.split("\n", 1)[0]):
                self.assertIn(expected, source)

    def test_argument_errors(self):
        cases = [
            ("method void Add(int amount) custom(Add(amount+1))", "the argument 'amount+1' is none of"),
            ("method void Add(int amount) custom(Add(count))", "the argument 'count' is none of"),
            ("method void Add(int amount) custom(Add(*amount))", "only engine objects are dereferenced"),
            ("method void Add(int amount) custom(Add(amount.x))", "only value types give members"),
            ("method void Add(string name, int amount) custom(Add(name,Check(amount)))",
             "a row that converts an argument cannot also pass a string"),
            ("method void Add(int amount) custom(::Add(amount))", None),
            ("method void Add(int amount) custom(::Add)", "an instance row forwards to a member of Texture"),
            ("method Texture[] All() custom(GetAll)", "array results need a custom body"),
        ]
        for row, fragment in cases:
            with self.subTest(row=row):
                texture = "class Texture : Object\nnative Texture\n" + row + "\n"
                if fragment is None:
                    self.source(Texture=texture)
                    continue
                with self.assertRaises(BindingError) as caught:
                    self.source(Texture=texture)
                self.assertIn(fragment, str(caught.exception))
        with self.assertRaises(BindingError) as caught:
            self.source(Curve="class Curve\nrecord\nmethod int Count() custom(Count(self))\n")
        self.assertIn("unless the class has a 'resolver' line", str(caught.exception))


class CommandLineTest(TableTest):
    def run_generator(self, *args):
        return subprocess.run([sys.executable, os.path.join(GENERATOR_DIR, "generate_bindings.py"),
                               "--bindings", self.folder,
                               "--cpp-out", os.path.join(self.folder, "cpp"),
                               "--cs-out", os.path.join(self.folder, "cs")] + list(args),
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, universal_newlines=True)

    def test_check_passes_after_generation_and_fails_on_any_difference(self):
        write_tables(self.folder, {"Object": OBJECT, "GameObject": GAMEOBJECT, "Transform": TRANSFORM,
                                   "Component": COMPONENT})
        self.assertEqual(self.run_generator("--check").returncode, 1)   # nothing generated yet
        self.assertEqual(self.run_generator().returncode, 0)
        self.assertEqual(self.run_generator("--check").returncode, 0)

        # A hand edit of a generated file.
        path = os.path.join(self.folder, "cs", "GameObject.gen.cs")
        with open(path, "a") as handle:
            handle.write("// edited\n")
        result = self.run_generator("--check")
        self.assertEqual(result.returncode, 1)
        self.assertIn("+++ Managed/TorvuEngine/Generated/GameObject.gen.cs (generated)", result.stdout)
        self.assertIn("-// edited", result.stdout)
        self.run_generator()

        # A table edit that was not regenerated.
        with open(os.path.join(self.folder, "GameObject.txt"), "a") as handle:
            handle.write("property bool isStatic get=GetIsStatic set=SetIsStatic\n")
        result = self.run_generator("--check")
        self.assertEqual(result.returncode, 1)
        self.assertIn("+ScriptingBoolResult GameObject_GetIsStatic", result.stdout)
        self.run_generator()
        self.assertEqual(self.run_generator("--check").returncode, 0)

        # A generated file that a removed class left behind.
        os.remove(os.path.join(self.folder, "Transform.txt"))
        result = self.run_generator("--check")
        self.assertEqual(result.returncode, 1)
        self.assertIn("Transform.gen.cs is no longer generated", result.stdout)
        self.run_generator()
        self.assertFalse(os.path.exists(os.path.join(self.folder, "cs", "Transform.gen.cs")))

    def test_check_fails_on_hand_written_bodies_that_only_forward(self):
        thing = ("class Thing : Object\nnative Thing\n"
                 "property int count get=custom\nmethod void Add(int amount) custom\n"
                 "method static int Total() custom\nproperty static string label get=custom\n")
        write_tables(self.folder, {"Object": OBJECT, "Thing": thing},
                     registrations="ExportBaseClass\n    Object 10\n    Thing 10\n")
        self.assertEqual(self.run_generator().returncode, 0)
        sources = os.path.join(self.folder, "src")
        os.makedirs(sources)
        signatures = {
            "count": "int Thing_Get_Custom_PropCount(Reference<Thing> self)",
            "add": "void Thing_CUSTOM_Add(Reference<Thing> self, int amount)",
            "total": "int Thing_CUSTOM_Total()",
            "label": "MonoString* Thing_Get_Custom_PropLabel()",
        }
        cases = [
            # (row, hand-written body, what the check suggests instead, or None when it is real logic)
            ("count", "return self.GetReference()->GetCount();", "as custom(GetCount)"),
            ("count", "Thing* thing = self.GetReference();\n    // The count.\n    return thing->GetCount();",
             "as custom(GetCount)"),
            ("count", "Thing* thing = self.GetReference();\n    if (thing->IsEmpty())\n"
                      "        RaiseMonoException(\"empty\");\n    return thing->GetCount();", None),
            ("count", "return self.GetReference()->GetCount() + 1;", None),
            ("add", "self.GetReference()->Add(amount);", "as custom(Add)"),
            ("add", "self.GetReference()->Add(amount * 2);", None),
            ("add", "self.GetReference();", "as custom()"),
            ("add", "", None),   # unlike a generated row, it does not check the thing
            ("total", "Counters* counters = GetCounters();\n    return counters != nullptr ? counters->GetTotal() : 0;",
             "as custom(GetTotal) receiver=GetCounters()?->"),
            ("total", "if (Counters* counters = GetCounters())\n        return counters->GetTotal();\n    return 1;", None),
            ("total", "return GetCounters().GetTotal();", "as custom(GetTotal) receiver=GetCounters()"),
            ("total", "return 0;", "as custom(=0)"),
            ("label", "return MonoStringNew(\"none\");", 'as custom(="none")'),
            ("label", "return MonoStringNew(BuildLabel(3));", "as custom(::BuildLabel(3))"),
            # Arguments the row gives itself: converters, constants, dereferenced
            # engine objects, fields of the result.
            ("add", "self.GetReference()->Add(Clamp(amount), kTwice);", "as custom(Add(Clamp(amount),kTwice))"),
            ("add", "Grow(*self.GetReference(), amount, 0.5F);", "as custom(::Grow(*self,amount,0.5F))"),
            ("count", "return self.GetReference()->GetRange().second;", "as custom(GetRange().second)"),
            ("total", "Counters* counters = GetCounters();\n    return counters != nullptr ? "
                      "counters->Sum(kAll).count : 0;",
             "as custom(Sum(kAll).count) receiver=GetCounters()?->"),
            # What a table cannot write stays: arithmetic in an argument, a string with spaces.
            ("add", "self.GetReference()->Add(amount + 1, kTwice);", None),
            ("label", "return MonoStringNew(BuildLabel(\"a b\"));", None),
        ]
        for row, body, suggestion in cases:
            with self.subTest(row=row, body=body):
                with open(os.path.join(sources, "ThingBindings.cpp"), "w") as handle:
                    handle.write("// Hand-written rows.\n\n%s\n{\n    %s\n}\n" % (signatures[row], body))
                result = self.run_generator("--check", "--sources", sources)
                if suggestion is None:
                    self.assertEqual(result.returncode, 0, result.stdout)
                else:
                    self.assertEqual(result.returncode, 1)
                    self.assertIn("ThingBindings.cpp:3: ", result.stdout)
                    self.assertIn("is a plain forwarder written by hand; describe it in Thing.txt " + suggestion + "\n",
                                  result.stdout)
        # The descriptions of a test are not compared with the engine's sources unless asked.
        self.assertEqual(self.run_generator("--check").returncode, 0)

    def test_a_bad_description_is_an_error_exit(self):
        write_tables(self.folder, {"Object": OBJECT + "method void Move(Vector9 v) custom\n"})
        result = self.run_generator()
        self.assertEqual(result.returncode, 2)
        self.assertIn("unknown type Vector9", result.stderr)


if __name__ == "__main__":
    unittest.main()
