/*
 * Loads the game's script assemblies into the Mono runtime, finds behaviour classes in them by
 * name, and turns a scene description's JSON values for a script into a type tree and the bytes
 * that go with it. ScriptClasses::Load has to succeed before Find returns a class.
 * EncodeScriptFields then has the engine's own transfer code describe the class's fields, lets
 * Checker convert the values and prune the tree to the fields given, and hands both to the generic
 * field encoder, with ScriptReferences judging object references. Problems come back as a message,
 * with the field's path where one field is at fault.
 */
#include "Tools/DataBuilder/ScriptClasses.h"

#include <cstdint>
#include <limits>
#include <utility>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Mono/CommonMonoClasses.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoFieldTransfer.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Serialize/ProxyTransfer.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Tools/DataBuilder/CloseNames.h"
#include "Tools/DataBuilder/ObjectFields.h"

namespace
{
using Json = nlohmann::json;

// The identifier the engine assembly is known by in the script manager.
const char* const kEngineAssemblyIdentifier = "Torvu Engine Special";

std::string JoinNames(const std::vector<std::string>& names, const char* separator = ", ")
{
    std::string joined;
    for (const std::string& name : names)
        joined += (joined.empty() ? "" : separator) + name;
    return joined;
}

// The names come in the tree's order, not the JSON's, so elements written as {"x", "y"} and {"y",
// "x"} both give "x, y" when Array compares them.
std::string ChildNames(const TypeTree& node)
{
    std::vector<std::string> names;
    for (const TypeTree& child : node.m_Children)
        names.push_back(child.m_FieldName);
    return JoinNames(names);
}

// The pointer leads into `node`'s own child list, so it holds only until that list changes. Null
// when no child has the name.
const TypeTree* FindChild(const TypeTree& node, const std::string& name)
{
    for (const TypeTree& child : node.m_Children)
    {
        if (child.m_FieldName == name)
            return &child;
    }
    return nullptr;
}

// A script field as the engine's script serialization classifies it.
struct ManagedField
{
    std::string name;
    ScriptFieldInfo info;
    // The object walk the field belongs to (its class chain, nesting depth).
    TransferScriptInstance owner;
};

// The fields of `ti`'s class that the engine transfers, base classes first,
// as TransferScriptData walks them.
void CollectManagedFields(const TransferScriptInstance& ti, std::vector<ManagedField>& out)
{
    const CommonMonoClasses& common = *ti.commonClasses;
    MonoClass* parent = mono_class_get_parent(ti.klass);
    // The walk stops below the engine's base classes and System.Object, so their fields are not
    // taken for the script's. For C : B : MonoBehaviour it gives B's fields, then C's.
    if (parent != nullptr && parent != common.monoBehaviour && parent != common.scriptableObject &&
        parent != mono_get_object_class())
    {
        // The copy keeps the depth and the common classes; whether private fields are transferred
        // is worked out again, since that is decided class by class.
        TransferScriptInstance base = ti;
        base.klass = parent;
        base.transferPrivate = CalculateTransferPrivateVariables(parent);
        CollectManagedFields(base, out);
    }
    void* iterator = nullptr;
    while (MonoClassField* field = mono_class_get_fields(ti.klass, &iterator))
    {
        const ScriptFieldInfo info = ClassifyScriptField(field, ti);
        // Each field keeps a copy of the walk it was found in, which Value later needs for the
        // nesting depth of embedded objects.
        if (info.kind != kScriptFieldSkip)
            out.push_back({mono_field_get_name(field), info, ti});
    }
}

// The instance is null because the walk is after the types of the fields, not the values of an
// object. Depth is 0 for the script itself and one more for each embedded object.
TransferScriptInstance Describing(MonoClass* klass, const CommonMonoClasses& common, int depth)
{
    TransferScriptInstance ti;
    ti.instance = nullptr;
    ti.klass = klass;
    ti.transferPrivate = CalculateTransferPrivateVariables(klass);
    ti.commonClasses = &common;
    ti.depth = depth;
    return ti;
}

// A node with the given children only: sizes and alignment marks follow them.
TypeTree PrunedCopy(const TypeTree& node)
{
    TypeTree copy = node;
    copy.m_Children.clear();
    return copy;
}

void AddPrunedChild(TypeTree& parent, const TypeTree& child)
{
    parent.m_Children.push_back(child);
    parent.m_Children.back().m_Parent = &parent;
}

// Adds up the direct children, so inner nodes must be recounted before outer ones; Fields and
// Array do this by finishing each child before its parent. Array nodes and nodes without children
// are left as they are.
void Recount(TypeTree& node)
{
    if (node.m_IsArray != 0 || node.m_Children.empty())
        return;
    int size = 0;
    bool aligns = false;
    for (const TypeTree& child : node.m_Children)
    {
        // A size of -1 marks a node without a fixed size, and one such child makes the parent -1
        // too: children of 4, 4 and 1 bytes give 9, while 4 and -1 give -1.
        size = (size == -1 || child.m_ByteSize == -1) ? -1 : size + child.m_ByteSize;
        aligns = aligns || (child.m_MetaFlags & (kAlignBytesFlag | kAnyChildUsesAlignBytesFlag)) != 0;
    }
    node.m_ByteSize = size;
    // Cleared before it is set again, because the child that asked for alignment may be one that
    // was pruned away.
    node.m_MetaFlags &= ~kAnyChildUsesAlignBytesFlag;
    if (aligns)
        node.m_MetaFlags |= kAnyChildUsesAlignBytesFlag;
}

std::string ClassName(MonoClass* klass)
{
    // The placeholder lets error messages be put together even when a field has no class.
    return klass != nullptr ? mono_class_get_name(klass) : "?";
}

// Whether the class or one of its ancestors has that name.
bool ClassOrAncestorNamed(MonoClass* klass, const std::string& name)
{
    // Starts at the class itself, so an exact match counts as well. The names compared carry no
    // namespace.
    for (MonoClass* current = klass; current != nullptr; current = mono_class_get_parent(current))
    {
        if (name == mono_class_get_name(current))
            return true;
    }
    return false;
}

// The values an enum class declares, from its constants in the metadata (no
// code runs), and whether it is a set of flags ([Flags]), whose values
// combine.
struct EnumValues
{
    std::vector<std::pair<std::int64_t, std::string>> named;
    bool flags = false;
};

// False when a constant can't be read; the value is then left to the field's
// range check.
bool ReadEnumValues(MonoClass* klass, const ScriptFieldInfo& info, EnumValues& out)
{
    out = EnumValues();
    void* iterator = nullptr;
    while (MonoClassField* field = mono_class_get_fields(klass, &iterator))
    {
        const uint32_t flags = mono_field_get_flags(field);
        // An enum's constants are static literals. The class also has an ordinary instance field
        // that holds the value, and this test leaves it out.
        if ((flags & MONO_FIELD_ATTR_LITERAL) == 0 || (flags & MONO_FIELD_ATTR_STATIC) == 0)
            continue;
        const char* blob = mono_field_get_data(field);
        // The width must fit the 64-bit pattern assembled below, and a constant without data can't
        // be listed. One such constant gives up the whole enum, as a partial list would turn down
        // valid numbers.
        if (blob == nullptr || info.enumSize < 1 || info.enumSize > 8)
            return false;
        const char* bytes = blob;
        // The blob starts with its own length in a packed form; decoding it moves `bytes` on to
        // the constant and returns that length, which must cover the enum's width.
        if (mono_metadata_decode_blob_size(blob, &bytes) < static_cast<uint32_t>(info.enumSize))
            return false;
        // Little-endian, of the enum's underlying width and signedness.
        std::uint64_t pattern = 0;
        // The lowest byte comes first: for a two-byte enum the bytes 0x2C 0x01 give 0x2C + 0x01 *
        // 256 = 300.
        for (int i = 0; i < info.enumSize; i++)
            pattern |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[i])) << (8 * i);
        std::int64_t value = static_cast<std::int64_t>(pattern);
        const int bits = info.enumSize * 8;
        // Extends the sign of narrow enums. In a signed one-byte enum 0xFF has bit 7 set, so the
        // bits from 8 up are filled and the value becomes -1. Eight-byte values need no filling,
        // and a shift by 64 would be undefined.
        if (info.enumSigned && bits < 64 && (pattern & (std::uint64_t(1) << (bits - 1))) != 0)
            value = static_cast<std::int64_t>(pattern | (~std::uint64_t(0) << bits));
        out.named.emplace_back(value, mono_field_get_name(field));
    }
    MonoClass* flagsAttribute = mono_class_from_name(mono_get_corlib(), "System", "FlagsAttribute");
    // Null when the class carries no attributes, which leaves `flags` false. The list belongs to
    // the caller and is freed here.
    if (MonoCustomAttrInfo* attributes = mono_custom_attrs_from_class(klass))
    {
        out.flags = flagsAttribute != nullptr && mono_custom_attrs_has_attr(attributes, flagsAttribute);
        mono_custom_attrs_free(attributes);
    }
    return true;
}

// References in a script's fields: the scene's own resolution, and for a
// field declared as a script class, a behaviour running that class (or one
// derived from it).
class ScriptReferences : public FieldReferenceResolver
{
public:
    // Both arguments are kept by reference and must outlive this object.
    ScriptReferences(const ScriptClasses& classes, FieldReferenceResolver& scene)
        : m_Classes(classes)
        , m_Scene(scene)
    {
    }

    Object* ResolveReference(const Json& value, int wantedClassID, std::string& message) override
    {
        return m_Scene.ResolveReference(value, wantedClassID, message);
    }

    bool AcceptsTarget(const std::string& typeName, Object& target, std::string& message) override
    {
        // The scene's own rules come first; the script class is looked at only for targets they
        // accept.
        if (!m_Scene.AcceptsTarget(typeName, target, message))
            return false;
        // "PPtr<$Name>" whose name is no engine class: a script class.
        if (typeName.compare(0, 6, "PPtr<$") != 0 || ReferencedClassID(typeName) >= 0)
            return true;
        // Cuts off the six leading characters and the closing bracket: "PPtr<$Rider>" has 12
        // characters, so 12 - 7 = 5 are taken, "Rider".
        const std::string declared = typeName.substr(6, typeName.size() - 7);
        MonoClass* klass = nullptr;
        // This name is for the error message: the engine class, unless the target is a behaviour
        // with a script, whose class name then replaces it.
        std::string scriptName = target.GetClassName();
        if (target.IsDerivedFrom(ClassID(MonoBehaviour)))
        {
            if (MonoScript* script = static_cast<MonoBehaviour&>(target).GetScript())
            {
                scriptName = script->GetScriptClassName();
                std::string assembly, ignored;
                // Find's own message is dropped. A class it can't give stays null and ends in the
                // mismatch message below.
                klass = m_Classes.Find(scriptName, assembly, ignored);
            }
        }
        if (klass != nullptr && ClassOrAncestorNamed(klass, declared))
            return true;
        message = "expected a reference to a " + declared + ", got a " + scriptName;
        return false;
    }

private:
    const ScriptClasses& m_Classes;
    FieldReferenceResolver& m_Scene;
};

// Checks the description's values against the managed fields, turning them
// into what the generic field encoder takes (a bool's byte, say), and prunes
// the described nodes to the fields given.
class Checker
{
public:
    Checker(const CommonMonoClasses& common, FieldError& error)
        : m_Common(common)
        , m_Error(error)
    {
    }

    // Returns false so that a check can record its error and leave in one statement.
    bool Fail(const std::string& path, const std::string& message)
    {
        m_Error.field = path;
        m_Error.message = message;
        return false;
    }

    // The fields of one object: `described` lists them all, `values` gives
    // some; `pruned` gets those, `out` their values.
    bool Fields(const TransferScriptInstance& ti, const TypeTree& described, const Json& values,
                const std::string& prefix, const std::vector<std::string>& otherFields, TypeTree& pruned, Json& out)
    {
        std::vector<ManagedField> managed;
        CollectManagedFields(ti, managed);
        // Unknown names are looked for before any value is converted, so a misspelt field is
        // reported ahead of a wrong value in another.
        for (const auto& item : values.items())
        {
            if (FindChild(described, item.key()) != nullptr)
                continue;
            // These names only lengthen the list in the message; a key among them is still refused
            // here, so the caller must not pass such keys in `values`.
            std::vector<std::string> names = otherFields;
            for (const TypeTree& child : described.m_Children)
                names.push_back(child.m_FieldName);
            return Fail(prefix + item.key(), "unknown field (the fields of " + ClassName(ti.klass) + " are " +
                                                 (names.empty() ? std::string("none") : JoinNames(names)) + ")");
        }
        pruned = PrunedCopy(described);
        out = Json::object();
        // Goes by the described fields, not by the order of the JSON, so the pruned tree keeps the
        // script's field order. Fields not given get neither a node nor a value.
        for (const TypeTree& child : described.m_Children)
        {
            const auto given = values.find(child.m_FieldName);
            if (given == values.end())
                continue;
            const ManagedField* field = nullptr;
            for (const ManagedField& candidate : managed)
            {
                if (candidate.name == child.m_FieldName)
                {
                    field = &candidate;
                    break;
                }
            }
            // A described node without a classified field behind it has no kind to check the value
            // by, so it is refused.
            if (field == nullptr)
                return Fail(prefix + child.m_FieldName, "the field can't be set from a scene description");
            TypeTree node;
            Json value;
            if (!Value(child, field->info, field->info.kind, field->owner, *given, prefix + child.m_FieldName, node,
                       value))
                return false;
            AddPrunedChild(pruned, node);
            out[child.m_FieldName] = value;
        }
        // The children were recounted inside Value, so their sizes are final by now.
        Recount(pruned);
        return true;
    }

private:
    // One value of the kind `kind` (the field's, or its elements').
    bool Value(const TypeTree& node, const ScriptFieldInfo& info, ScriptFieldKind kind,
               const TransferScriptInstance& owner, const Json& value, const std::string& path, TypeTree& pruned,
               Json& out)
    {
        // The node and the value pass through unchanged unless a case below replaces them.
        pruned = node;
        out = value;
        switch (kind)
        {
        case kScriptFieldUInt8:
            // Bytes and bools share this kind. A plain byte is left to the encoder, while a bool
            // must be written as true or false and is stored as 1 or 0.
            if (!info.isBool)
                return true;
            if (!value.is_boolean())
                return Fail(path, "expected true or false, got " + DescribeJsonType(value));
            out = value.get<bool>() ? 1 : 0;
            return true;
        case kScriptFieldString:
            if (!value.is_string())
                return Fail(path, "expected a string, got " + DescribeJsonType(value));
            return true;
        case kScriptFieldAnimationCurve: return Fail(path, "an AnimationCurve can't be set from a scene description");
        case kScriptFieldEmbedded:
        {
            // For a list of objects `info` is still the list field's, and its class is taken as
            // that of the elements.
            const TransferScriptInstance child = Describing(info.klass, m_Common, owner.depth + 1);
            if (!value.is_object())
                return Fail(path, "expected an object of the fields of " + ClassName(info.klass) + " (" +
                                      ChildNames(node) + "), got " + DescribeJsonType(value));
            // The dot continues the path for errors, so a field inside a list element is reported
            // in the form "waves[2].count".
            return Fields(child, node, value, path + ".", {}, pruned, out);
        }
        case kScriptFieldArray: return Array(node, info, owner, value, path, pruned, out);
        case kScriptFieldEnum: return EnumValue(info, value, path);
        default:
            // Numbers, enums (by their number), the math values and references:
            // the field encoder checks them against the node.
            return true;
        }
    }

    // An enum takes a value it declares (or, for flags, a combination of
    // them) by its number.
    bool EnumValue(const ScriptFieldInfo& info, const Json& value, const std::string& path)
    {
        EnumValues values;
        // Whatever can't be judged here, such as a value that is no integer or an enum without
        // readable constants, is accepted and left to the field encoder.
        if (!value.is_number_integer() || info.klass == nullptr || !ReadEnumValues(info.klass, info, values) ||
            values.named.empty())
            return true;
        std::string names;
        std::uint64_t all = 0;
        for (const auto& named : values.named)
        {
            names += (names.empty() ? "" : ", ") + std::to_string(named.first) + " " + named.second;
            all |= static_cast<std::uint64_t>(named.first);
        }
        // Checked before the conversion below, which would wrap: 18446744073709551615 would turn
        // into -1 and could match a declared -1.
        if (value.is_number_unsigned() && value.get<std::uint64_t>() > std::numeric_limits<std::int64_t>::max())
            return Fail(path, value.dump() + " is not one of the field's values (" + names + ")");
        const std::int64_t number = value.get<std::int64_t>();
        if (values.flags)
        {
            // Accepts a number with no bits outside the declared ones. With values 1, 2 and 4 the
            // mask is 7, so 5 passes and 8 fails; 0 passes even when no constant declares it.
            if ((static_cast<std::uint64_t>(number) & ~all) == 0)
                return true;
            return Fail(path, value.dump() + " is not a combination of the field's values (" + names + ")");
        }
        for (const auto& named : values.named)
        {
            if (named.first == number)
                return true;
        }
        return Fail(path, value.dump() + " is not one of the field's values (" + names + ")");
    }

    bool Array(const TypeTree& node, const ScriptFieldInfo& info, const TransferScriptInstance& owner,
               const Json& value, const std::string& path, TypeTree& pruned, Json& out)
    {
        if (!value.is_array())
            return Fail(path, "expected a list, got " + DescribeJsonType(value));
        // Makes the front() and back() calls below valid: a list's node holds an array node first,
        // and the array node's last child describes one element.
        if (node.m_Children.empty() || node.m_Children.front().m_IsArray == 0 ||
            node.m_Children.front().m_Children.empty())
            return Fail(path, "the list's stored form is not one the builder knows");
        const TypeTree& arrayNode = node.m_Children.front();
        const TypeTree& element = arrayNode.m_Children.back();
        out = Json::array();
        // An empty list never enters the loop and so keeps the full element layout.
        TypeTree elementPruned = element;
        for (size_t i = 0; i < value.size(); i++)
        {
            const std::string elementPath = path + "[" + std::to_string(i) + "]";
            TypeTree elementNode;
            Json converted;
            // The same field info serves the elements, but with the element kind in place of the
            // list's own.
            if (!Value(element, info, info.elementKind, owner, value[i], elementPath, elementNode, converted))
                return false;
            // Every element is stored with one layout: embedded objects give
            // the same fields.
            if (info.elementKind == kScriptFieldEmbedded)
            {
                // Element 0 sets the layout that the later ones are compared with.
                if (i == 0)
                    elementPruned = elementNode;
                else if (ChildNames(elementNode) != ChildNames(elementPruned))
                    return Fail(elementPath, "gives the fields " + ChildNames(elementNode) + ", element 0 " +
                                                 ChildNames(elementPruned) +
                                                 " (every element of a list gives the same fields)");
            }
            out.push_back(converted);
        }
        pruned = PrunedCopy(node);
        TypeTree arrayPruned = PrunedCopy(arrayNode);
        // Rebuilds the array node with its other children unchanged and the pruned element in last
        // place, where the element was found.
        for (auto child = arrayNode.m_Children.begin(); child != arrayNode.m_Children.end(); ++child)
            AddPrunedChild(arrayPruned, std::next(child) == arrayNode.m_Children.end() ? elementPruned : *child);
        AddPrunedChild(pruned, arrayPruned);
        Recount(pruned);
        return true;
    }

    const CommonMonoClasses& m_Common;
    FieldError& m_Error;
};
} // namespace

bool ScriptClasses::Load(MonoManager& manager, const std::string& folder, const std::vector<std::string>& files,
                         std::string& error)
{
    // Stays null until the end, so after a failed load Find reports that the assemblies are not
    // loaded.
    m_Manager = nullptr;
    m_Files = files;
    // The runtime is started only if it isn't running yet, so a later Load in the same process
    // uses the one already there.
    if (!IsMonoInitialized() && !InitializeMonoFromMain(folder, folder))
    {
        error = "Could not start the script runtime on " + folder;
        return false;
    }
    // The names have to be registered before the load call below. Script file i takes slot
    // kScriptAssemblies + i, and RunnableClassNames relies on that numbering.
    manager.SetAssemblyName(MonoManager::kEngineAssembly, AppendPathName(folder, kEngineAssemblyName),
                            kEngineAssemblyIdentifier);
    for (size_t i = 0; i < files.size(); i++)
        manager.SetAssemblyName(MonoManager::kScriptAssemblies + static_cast<int>(i), AppendPathName(folder, files[i]),
                                files[i]);
    // The MonoBehaviour class is required too, since WhyNotRunnable measures script classes
    // against it.
    if (manager.LoadAllNecessaryAssemblies() != MonoManager::kEverythingLoaded ||
        manager.GetCommonClasses().monoBehaviour == nullptr)
    {
        error = "Could not load the assemblies of " + folder;
        return false;
    }
    for (size_t i = 0; i < files.size(); i++)
    {
        if (manager.GetAssemblyImage(MonoManager::kScriptAssemblies + static_cast<int>(i)) == nullptr)
        {
            error = "Could not load " + AppendPathName(folder, files[i]);
            return false;
        }
    }
    m_Manager = &manager;
    return true;
}

// Null means the class can run as a behaviour; otherwise the text finishes Find's sentence 'the
// class "X" ...'. Needs a loaded manager, which both callers check first.
const char* ScriptClasses::WhyNotRunnable(MonoClass* klass) const
{
    MonoClass* behaviour = m_Manager->GetCommonClasses().monoBehaviour;
    if (klass == behaviour || !mono_class_is_subclass_of(klass, behaviour, false))
        return "is not derived from MonoBehaviour";
    if ((mono_class_get_flags(klass) & MONO_TYPE_ATTR_ABSTRACT) != 0)
        return "is abstract";
    return nullptr;
}

std::vector<std::string> ScriptClasses::RunnableClassNames() const
{
    std::vector<std::string> names;
    if (m_Manager == nullptr)
        return names;
    for (size_t i = 0; i < m_Files.size(); i++)
    {
        MonoImage* image = m_Manager->GetAssemblyImage(MonoManager::kScriptAssemblies + static_cast<int>(i));
        // A missing image or table counts as zero rows, so that assembly adds no names.
        const MonoTableInfo* table = image != nullptr ? mono_image_get_table_info(image, MONO_TABLE_TYPEDEF) : nullptr;
        const int rows = table != nullptr ? mono_table_info_get_rows(table) : 0;
        for (int row = 0; row < rows; row++)
        {
            uint32_t columns[MONO_TYPEDEF_SIZE];
            // Decoding gives the name columns as offsets into the image's string heap, not as
            // text.
            mono_metadata_decode_row(table, row, columns, MONO_TYPEDEF_SIZE);
            const char* nameSpace = mono_metadata_string_heap(image, columns[MONO_TYPEDEF_NAMESPACE]);
            const char* name = mono_metadata_string_heap(image, columns[MONO_TYPEDEF_NAME]);
            // Scripts are named without a namespace, as Find looks them up.
            if (name == nullptr || nameSpace == nullptr || nameSpace[0] != '\0')
                continue;
            MonoClass* klass = mono_class_from_name(image, "", name);
            // Rows whose class isn't found by its plain name are passed over, and the same test
            // Find uses keeps out helper classes, so the suggestions are names Find would accept.
            if (klass != nullptr && WhyNotRunnable(klass) == nullptr)
                names.push_back(name);
        }
    }
    return names;
}

MonoClass* ScriptClasses::Find(const std::string& name, std::string& assembly, std::string& message) const
{
    if (m_Manager == nullptr)
    {
        message = "the script assemblies are not loaded";
        return nullptr;
    }
    MonoClass* klass = nullptr;
    for (const std::string& file : m_Files)
    {
        // Files are tried in the order given to Load, and the first one with the class wins, even
        // if that class then turns out not to be runnable.
        klass = m_Manager->GetMonoClassWithAssemblyIdentifier(name, "", file);
        if (klass != nullptr)
        {
            assembly = file;
            break;
        }
    }
    if (klass == nullptr)
    {
        // The class names are gathered only on this failure, because that means walking the type
        // table of each script assembly.
        message = "no script class \"" + name + "\" in " + JoinNames(m_Files, " or ") +
                  DidYouMean(CloseNames(name, RunnableClassNames()));
        return nullptr;
    }
    if (const char* reason = WhyNotRunnable(klass))
    {
        message = "the class \"" + name + "\" " + reason;
        return nullptr;
    }
    return klass;
}

void DescribeScriptFields(MonoClass* klass, const MonoManager& manager, TypeTree& tree)
{
    tree = TypeTree();
    // The proxy records the names, types and flags of what is transferred into `tree`, so running
    // the engine's normal transfer yields the layout without an object.
    ProxyTransfer proxy(tree, kSerializedFileTypeTree, nullptr, 0);
    // Opens the root node that the script's fields become children of; EndTransfer has to close it
    // after the walk.
    proxy.BeginTransfer("Base", "MonoBehaviour", nullptr, 0);
    TransferScriptInstance ti = Describing(klass, manager.GetCommonClasses(), 0);
    TransferScriptData(ti, proxy);
    proxy.EndTransfer();
}

// On success `out` holds the pruned tree and the bytes encoded from it, which belong together. On
// failure it may be partly filled and `error` says why.
bool EncodeScriptFields(const ScriptClasses& classes, MonoClass* klass, const Json& values,
                        const std::vector<std::string>& engineFields, FieldReferenceResolver& resolver,
                        ScriptFieldValues& out, FieldError& error)
{
    out = ScriptFieldValues();
    MonoManager* manager = classes.GetManager();
    if (manager == nullptr || klass == nullptr)
    {
        // No single field is to blame here, so the path is left empty.
        error.field.clear();
        error.message = "the script assemblies are not loaded";
        return false;
    }
    TypeTree described;
    DescribeScriptFields(klass, *manager, described);
    Checker checker(manager->GetCommonClasses(), error);
    Json converted;
    // Fills `out.fields` with the pruned tree, starting at depth 0 with an empty path prefix.
    if (!checker.Fields(Describing(klass, manager->GetCommonClasses(), 0), described, values, "", engineFields,
                        out.fields, converted))
        return false;
    ScriptReferences references(classes, resolver);
    // Encodes against the pruned tree rather than the full description, so fields that were not
    // given take no room in the data.
    return EncodeFieldValue(out.fields, converted, references, "", out.data, error);
}
