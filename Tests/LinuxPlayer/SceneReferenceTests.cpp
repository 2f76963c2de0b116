#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ObjectSerialization.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Tests/LinuxPlayer/ProcessRunner.h"
#include "Tests/TestSupport/LogCapture.h"
#include "Tests/TestSupport/TempFolder.h"
#include "Tools/DataBuilder/CloseNames.h"
#include "Tools/DataBuilder/EnumeratedFields.h"
#include "Tools/DataBuilder/MadeObjects.h"
#include "Tools/DataBuilder/ObjectFields.h"

// The data builder's environment (InitializeDataBuilderClasses) is set up
// by DataBuilderTests.cpp in the same program.

namespace scene_reference_tests
{
namespace
{
const double kTimeoutSeconds = 120.0;

// References are not this file's subject.
class NoReferences : public FieldReferenceResolver
{
public:
    Object* ResolveReference(const nlohmann::json&, int, std::string& message) override
    {
        message = "no references here";
        return nullptr;
    }
};

std::vector<std::string> PathParts(const std::string& path)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t dot = path.find('.'); dot != std::string::npos; start = dot + 1, dot = path.find('.', start))
        parts.push_back(path.substr(start, dot - start));
    parts.push_back(path.substr(start));
    return parts;
}

// A vector's or a string's node: one child, the array.
bool IsListNode(const TypeTree& node)
{
    return node.m_Children.size() == 1 && node.m_Children.front().m_IsArray != 0 &&
           !node.m_Children.front().m_Children.empty();
}

// The fields that set the leaf at `parts` below `node` to `value`, as a
// description writes them: {"a": {"b": value}}, with a list of one element
// where the path goes through a list ({"a": [{"b": value}]}). Null when the
// path names no field; `leaf` is the leaf's node.
nlohmann::json FieldsAt(const TypeTree& node, const std::vector<std::string>& parts, size_t at, std::int64_t value,
                        const TypeTree*& leaf)
{
    if (IsListNode(node))
    {
        nlohmann::json element = FieldsAt(node.m_Children.front().m_Children.back(), parts, at, value, leaf);
        return element.is_null() ? element : nlohmann::json::array({element});
    }
    if (at == parts.size())
    {
        leaf = &node;
        return value;
    }
    for (const TypeTree& child : node.m_Children)
    {
        if (child.m_FieldName != parts[at])
            continue;
        nlohmann::json inner = FieldsAt(child, parts, at + 1, value, leaf);
        return inner.is_null() ? inner : nlohmann::json{{parts[at], inner}};
    }
    return nullptr;
}

// "m_Events[0].messageOptions" -> "m_Events.messageOptions".
std::string WithoutIndices(const std::string& path)
{
    std::string stripped;
    bool inIndex = false;
    for (char c : path)
    {
        if (c == '[' || c == ']')
            inIndex = c == '[';
        else if (!inIndex)
            stripped += c;
    }
    return stripped;
}

const std::set<std::string> kIntegerTypes = {"int",    "unsigned int", "SInt16", "UInt16",
                                             "SInt32", "UInt32",       "UInt8",  "SInt8"};
} // namespace

// The committed docs/SceneReference.md is what the builder lists.
TEST(SceneReference, CommittedFileIsUpToDate)
{
    const ProcessResult run = RunProcess({TORVU_DATABUILDER_PATH, "--content", TORVU_CONTENT_DIR, "--shaders",
                                          TORVU_BUILTIN_SHADER_DIR, "--list-reference", "-"},
                                         kTimeoutSeconds);
    ASSERT_EQ(0, run.exitStatus) << run.errors;
    EXPECT_EQ("", run.errors);
    EXPECT_NE(std::string::npos, run.output.find("| `Cube.mb` | Mesh |"));
    EXPECT_NE(std::string::npos, run.output.find("| Light | `m_Type` | 0 Spot, 1 Directional, 2 Point |"));
    EXPECT_TRUE(run.output == TempFolder::ReadFile(TORVU_SCENE_REFERENCE))
        << "docs/SceneReference.md is out of date; rewrite it with: cmake --build build --target UpdateSceneReference";

    // Into a file as well; it builds nothing, so it takes no output folder.
    TempFolder temp("torvu-reference");
    const ProcessResult written = RunProcess({TORVU_DATABUILDER_PATH, "--content", TORVU_CONTENT_DIR, "--shaders",
                                              TORVU_BUILTIN_SHADER_DIR, "--list-reference", temp / "Reference.md"},
                                             kTimeoutSeconds);
    ASSERT_EQ(0, written.exitStatus) << written.errors;
    EXPECT_EQ("", written.output);
    EXPECT_EQ(run.output, TempFolder::ReadFile(temp / "Reference.md"));
    const ProcessResult both =
        RunProcess({TORVU_DATABUILDER_PATH, "--list-reference", "-", temp / "Data"}, kTimeoutSeconds);
    EXPECT_EQ(2, both.exitStatus);
    EXPECT_EQ("Reference.md", TempFolder::ListFolder(temp.Path()));
}

// Every enumerated field is an integer field of its class (and of every class
// made from it) that takes each of its values, the ends of its ranges
// included, and refuses the numbers just outside them with one message that
// lists them.
TEST(EnumeratedFields, EachTakesItsValuesAndRefusesTheNumbersBesideThem)
{
    for (const EnumeratedField& field : GetEnumeratedFields())
    {
        SCOPED_TRACE(std::string(field.className) + " " + field.path);
        const int classID = Object::StringToClassID(field.className);
        ASSERT_GE(classID, 0);
        std::vector<int> classes;
        Object::FindAllDerivedClasses(classID, classes, true);
        ASSERT_FALSE(classes.empty());
        ASSERT_FALSE(field.values.empty());

        std::vector<std::int64_t> accepted, refused;
        for (size_t i = 0; i < field.values.size(); i++)
        {
            const EnumeratedFieldValue& value = field.values[i];
            ASSERT_LE(value.low, value.high);
            if (i > 0)
            {
                ASSERT_GT(value.low, field.values[i - 1].high) << "values in order";
            }
            accepted.push_back(value.low);
            accepted.push_back(value.high < value.low + 1000 ? value.high : value.low + 1000);
        }
        refused.push_back(field.values.front().low - 1);
        if (field.values.back().high < std::numeric_limits<std::int32_t>::max())
            refused.push_back(field.values.back().high + 1);

        for (int concrete : classes)
        {
            SCOPED_TRACE(Object::ClassIDToString(concrete));
            MadeObjects made;
            Object* object = made.MakeOfClass(concrete, made.m_Assets);
            ASSERT_NE(nullptr, object);
            TypeTree tree;
            GenerateTypeTree(*object, tree);
            const TypeTree* node = nullptr;
            ASSERT_FALSE(FieldsAt(tree, PathParts(field.path), 0, 0, node).is_null());
            ASSERT_NE(nullptr, node);
            EXPECT_TRUE(node->m_Children.empty() && kIntegerTypes.count(node->m_TypeName) != 0) << node->m_TypeName;
            EXPECT_EQ(&field, FindEnumeratedField(concrete, field.path));

            NoReferences references;
            // A texture made empty refuses to read its own data back, which
            // is not the subject here.
            LogCapture log;
            for (std::int64_t value : accepted)
            {
                FieldError error;
                EXPECT_TRUE(SetObjectFields(*object, FieldsAt(tree, PathParts(field.path), 0, value, node), references,
                                            {}, error))
                    << value << ": " << error.message;
            }
            for (std::int64_t value : refused)
            {
                FieldError error;
                EXPECT_FALSE(SetObjectFields(*object, FieldsAt(tree, PathParts(field.path), 0, value, node), references,
                                             {}, error))
                    << value;
                EXPECT_EQ(field.path, WithoutIndices(error.field));
                EXPECT_EQ(std::to_string(value) + " is not one of the field's values (" +
                              DescribeEnumeratedFieldValues(field) + ")",
                          error.message);
            }
        }
    }
    // Fields of the same name elsewhere, and a script's own, are not enumerated.
    EXPECT_EQ(nullptr, FindEnumeratedField(Object::StringToClassID("Camera"), "m_Type"));
    EXPECT_EQ(nullptr, FindEnumeratedField(-1, "m_Type"));
    EXPECT_NE(nullptr, FindEnumeratedField(Object::StringToClassID("ConfigurableJoint"), "m_XDrive[0].mode"));
}

TEST(CloseNames, FindWhatAMistypedNameMeant)
{
    const std::vector<std::string> names = {"Spinner",    "OrbitCamera",         "Cube.mb",
                                            "Capsule.mb", "Default-Diffuse.mat", "Default-Particle.mat",
                                            "Bobber",     "BoxFollower"};
    struct Case
    {
        std::string name;
        std::vector<std::string> close;
    };
    const std::vector<Case> cases = {
        {"Spiner", {"Spinner"}},
        {"spinner", {"Spinner"}},
        {"Spinnre", {"Spinner"}},
        {"Cube.mesh", {"Cube.mb"}},
        {"cube", {"Cube.mb"}},
        {"Orbit", {"OrbitCamera"}},
        {"Default", {"Default-Diffuse.mat", "Default-Particle.mat"}},
        {"Boxer", {}},
        {"Xyzzy", {}},
        {"", {}},
        // The name itself is no suggestion.
        {"Spinner", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.close, CloseNames(c.name, names)) << c.name;

    // The closest first, as many as asked for.
    EXPECT_EQ((std::vector<std::string>{"Bobber", "Bobbers"}),
              CloseNames("bobber", {"Bobbers", "Bobber", "Robber"}, 2));
    EXPECT_EQ(" (did you mean A?)", DidYouMean({"A"}));
    EXPECT_EQ(" (did you mean A or B?)", DidYouMean({"A", "B"}));
    EXPECT_EQ(" (did you mean A, B or C?)", DidYouMean({"A", "B", "C"}));
    EXPECT_EQ("", DidYouMean({}));
    // Long names are compared by case, stem and beginning only.
    EXPECT_EQ(
        (std::vector<std::string>{std::string(5000, 'a'), std::string(4999, 'a')}),
        CloseNames(std::string(5000, 'A'), {std::string(5000, 'a'), std::string(4999, 'a'), std::string(5000, 'b')}));
}

} // namespace scene_reference_tests
