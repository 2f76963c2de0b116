/*
 * Checks the serialized form of a transform: its type tree, the bytes written, the values and
 * links read back, the remapping of references and the repair of broken values. Scene supplies a
 * live hierarchy to write from and LooseTransform an object to read into; the links that arrive
 * lead back to the scene's own objects. Some tests build the buffer by hand with Floats instead. A
 * LooseTransform has to be declared after the Scene it refers to, so that it is destroyed first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/ObjectSerialization.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Serialize/GenerateIDFunctor.h"
#include "Runtime/Serialize/ProxyTransfer.h"
#include "Runtime/Serialize/RemapPPtrTransfer.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Tests/Graphics/TransformTestSupport.h"

namespace transform_transfer_tests
{
namespace
{
// A transform made by the reader alone; its links point into the test's
// hierarchy without being listed there, so they are dropped before it dies.
struct LooseTransform
{
    Transform* transform;

    LooseTransform()
        : transform(static_cast<Transform*>(Object::Produce(ClassID(Transform))))
    {
    }
    ~LooseTransform()
    {
        // Cleared directly and not through SetParent, since the objects at the other ends do not
        // list this transform.
        transform->GetChildrenInternal().clear();
        transform->SetFatherInternal(nullptr);
        transform->SetGameObject(nullptr);
        DestroyObject(transform);
    }
};

// father -> t -> (c1, c2)
struct Scene
{
    // Owns the four objects, so the pointers below are valid only as long as the scene.
    HierarchyScope scope;
    Transform* father;
    Transform* t;
    Transform* c1;
    Transform* c2;

    Scene()
    {
        // Fathers are made before their children, and c1 before c2: the tests rely on them being
        // child 0 and child 1.
        father = scope.Make("father", nullptr, HierarchyScope::kDeaf);
        t = scope.Make("t", father, HierarchyScope::kDeaf);
        c1 = scope.Make("c1", t, HierarchyScope::kDeaf);
        c2 = scope.Make("c2", t, HierarchyScope::kDeaf);
        t->SetLocalPosition(Vector3f(1, 2, 3));
        t->SetLocalRotationSafe(AxisAngleDegrees(Vector3f(0, 1, 0), 30));
        t->SetLocalScale(Vector3f(2, 2, 2));
    }
};

class RecordingRemap : public GenerateIDFunctor
{
public:
    // Notes the ID as it is before mapping, then returns the mapped one; an ID without an entry
    // comes back unchanged.
    int GenerateInstanceID(int instanceID, int metaFlags) override
    {
        seen.push_back(std::make_pair(instanceID, metaFlags));
        std::map<int, int>::const_iterator found = remap.find(instanceID);
        return found != remap.end() ? found->second : instanceID;
    }

    std::map<int, int> remap;
    std::vector<std::pair<int, int>> seen;
};

// Raw bytes in the machine's own byte order. For a reader given kSkipGameObjectReference the order
// is rotation x, y, z, w, then position, then scale: ten floats, 40 bytes.
std::vector<std::uint8_t> Floats(std::initializer_list<float> values)
{
    std::vector<std::uint8_t> bytes(values.size() * sizeof(float));
    std::memcpy(bytes.data(), values.begin(), bytes.size());
    return bytes;
}
} // namespace

TEST(TransformTransfer, TypeTreeFieldsTypesAndFlags)
{
    Scene scene;
    TypeTree tree;
    GenerateTypeTreeForData(*scene.t, "Transform", tree);
    EXPECT_EQ("Transform", tree.m_TypeName);
    EXPECT_EQ("Base", tree.m_FieldName);

    struct Field
    {
        const char* name;
        const char* type;
        int metaFlags;
    };
    // Listed in the order of the tree's nodes, since the loop walks both in step. The flags are
    // bits a node must have; the comparison masks out the rest, so extra ones are allowed.
    const Field fields[] = {
        {"m_GameObject", "PPtr<GameObject>", 0x10061},
        {"m_LocalRotation", "Quaternionf", 0x800},
        {"m_LocalPosition", "Vector3f", 0x800},
        {"m_LocalScale", "Vector3f", 0x800},
        {"m_Children", "vector", 0x10061},
        {"m_Father", "PPtr<Transform>", 0x10081},
    };
    // The loop advances one node per entry without an end check, so the count has to be right
    // first.
    ASSERT_EQ(6u, tree.m_Children.size()) << tree.DebugString();
    TypeTree::const_iterator node = tree.m_Children.begin();
    for (const Field& field : fields)
    {
        SCOPED_TRACE(field.name);
        EXPECT_EQ(field.name, node->m_FieldName);
        EXPECT_EQ(field.type, node->m_TypeName);
        EXPECT_EQ(field.metaFlags, node->m_MetaFlags & field.metaFlags);
        ++node;
    }

    const TypeTree* array = FindAttributeInTypeTree(tree, "m_Children.Array");
    ASSERT_NE(nullptr, array) << tree.DebugString();
    EXPECT_EQ("Array", array->m_TypeName);
    const TypeTree* element = FindAttributeInTypeTree(tree, "m_Children.Array.data");
    ASSERT_NE(nullptr, element) << tree.DebugString();
    EXPECT_EQ("PPtr<Transform>", element->m_TypeName);
    // Two 4-byte IDs make up a reference, which gives the 8 bytes per reference in the size
    // checks.
    for (const char* path : {"m_Father.m_FileID", "m_Father.m_PathID", "m_Children.Array.data.m_PathID"})
    {
        const TypeTree* id = FindAttributeInTypeTree(tree, path);
        ASSERT_NE(nullptr, id) << path;
        EXPECT_EQ("SInt32", id->m_TypeName) << path;
    }
    const TypeTree* rotationW = FindAttributeInTypeTree(tree, "m_LocalRotation.w");
    ASSERT_NE(nullptr, rotationW);
    EXPECT_EQ("float", rotationW->m_TypeName);
}

// Through the object's own redirects, as the serialized-file reader and writer
// reach it: the generic helpers know nothing of Transform.
TEST(TransformTransfer, ObjectRedirectsWriteReadAndDescribeTheTransform)
{
    Scene scene;
    TypeTree tree;
    GenerateTypeTree(*scene.t, tree);
    EXPECT_EQ("Transform", tree.m_TypeName);
    EXPECT_EQ("m_GameObject", tree.m_Children.front().m_FieldName);

    std::vector<std::uint8_t> bytes;
    WriteObjectToVector(*scene.t, bytes);
    // The same size as WriteDataToVector gives for this scene, so the redirects add nothing of
    // their own.
    ASSERT_EQ(76u, bytes.size());

    LooseTransform copy;
    ReadObjectFromVector(*copy.transform, bytes);
    EXPECT_EQ(scene.t->GetLocalPosition(), copy.transform->GetLocalPosition());
    EXPECT_EQ(scene.t->GetLocalScale(), copy.transform->GetLocalScale());
    EXPECT_EQ(kUniformScaleTransform, copy.transform->GetTransformType());
    ASSERT_EQ(2, copy.transform->GetChildrenCount());
    // The very same object, not a copy: the reference was written as an ID and leads back to the
    // live child.
    EXPECT_EQ(scene.c1, &copy.transform->GetChild(0));
    EXPECT_EQ(scene.father, copy.transform->GetParent());

    LooseTransform safeCopy;
    SafeReadObjectFromBuffer(*safeCopy.transform, tree, bytes.data(), static_cast<int>(bytes.size()));
    EXPECT_EQ(scene.t->GetLocalPosition(), safeCopy.transform->GetLocalPosition());
    EXPECT_EQ(scene.c2, &safeCopy.transform->GetChild(1));
}

TEST(TransformTransfer, SkippingTheGameObjectReferenceAlsoSkipsTheLinks)
{
    Scene scene;
    TypeTree tree;
    GenerateTypeTreeForData(*scene.t, "Transform", tree, kSkipGameObjectReference);
    ASSERT_EQ(3u, tree.m_Children.size()) << tree.DebugString();
    EXPECT_EQ("m_LocalRotation", tree.m_Children.front().m_FieldName);
    EXPECT_EQ("m_LocalScale", tree.m_Children.back().m_FieldName);

    std::vector<std::uint8_t> buffer;
    // Rotation 16, position 12 and scale 12 bytes. The rotation comes first, so the buffer must
    // begin with it.
    EXPECT_EQ(40, WriteDataToVector(*scene.t, buffer, kSkipGameObjectReference));
    const Quaternionf rotation = scene.t->GetLocalRotation();
    EXPECT_EQ(0, std::memcmp(buffer.data(), &rotation, sizeof(rotation)));
}

TEST(TransformTransfer, StreamedRoundTripKeepsValuesAndLinks)
{
    Scene scene;
    std::vector<std::uint8_t> buffer;
    // Game object 8, three values 40, children 4 + 2 x 8, father 8.
    const int size = WriteDataToVector(*scene.t, buffer);
    ASSERT_EQ(76, size);

    LooseTransform copy;
    // The reader returns how much it consumed; anything but 76 would mean that it and the writer
    // disagree on the layout.
    EXPECT_EQ(size, ReadDataFromBuffer(*copy.transform, buffer.data(), size));
    Transform& read = *copy.transform;
    EXPECT_EQ(scene.t->GetLocalPosition(), read.GetLocalPosition());
    EXPECT_EQ(scene.t->GetLocalRotation(), read.GetLocalRotation());
    EXPECT_EQ(scene.t->GetLocalScale(), read.GetLocalScale());
    EXPECT_EQ(kUniformScaleTransform, read.GetTransformType());
    EXPECT_EQ(scene.t->GetGameObject().GetInstanceID(), read.GetGameObjectReferenceInternal().GetInstanceID());

    // Read references wait unresolved until first followed.
    ASSERT_EQ(2, read.GetChildrenCount());
    // Has to be checked before GetChild and GetParent, which follow the references and resolve
    // them.
    EXPECT_FALSE(read.GetChildrenInternal()[0].IsResolved());
    EXPECT_EQ(scene.c1->GetInstanceID(), read.GetChildrenInternal()[0].GetInstanceID());
    EXPECT_FALSE(read.GetFatherReferenceInternal().IsResolved());
    EXPECT_EQ(scene.c1, &read.GetChild(0));
    EXPECT_EQ(scene.c2, &read.GetChild(1));
    EXPECT_EQ(scene.father, read.GetParent());
}

TEST(TransformTransfer, ReadingRecalculatesTheScaleType)
{
    const Vector3f scales[] = {Vector3f(1, -1, 1), Vector3f(3, 3, 3), Vector3f(1, 1, 1), Vector3f(1, 2, 3)};
    const int types[] = {12, 2, 0, 4};
    // Read into four times, so the type must be replaced and not added to: 12, then 2, 0 and 4.
    LooseTransform copy;
    for (int i = 0; i < 4; i++)
    {
        std::vector<std::uint8_t> bytes = Floats({0, 0, 0, 1, 0, 0, 0, scales[i].x, scales[i].y, scales[i].z});
        ReadDataFromBuffer(*copy.transform, bytes.data(), static_cast<int>(bytes.size()), kSkipGameObjectReference);
        EXPECT_EQ(types[i], copy.transform->GetTransformType()) << i;
    }
}

TEST(TransformTransfer, RemappingVisitsEveryReferenceWhateverTheOptions)
{
    Scene scene;
    RecordingRemap functor;
    // Swaps the two children, so the list keeps its members but in the other order. The game
    // object and the father have no entry and keep their IDs.
    functor.remap[scene.c1->GetInstanceID()] = scene.c2->GetInstanceID();
    functor.remap[scene.c2->GetInstanceID()] = scene.c1->GetInstanceID();

    // The option that leaves the references out when writing must have no effect on remapping:
    // four are still visited.
    RemapPPtrTransfer remap(kSkipGameObjectReference);
    remap.SetGenerateIDFunctor(&functor);
    scene.t->Transfer(remap);

    const std::vector<std::pair<int, int>> expected = {
        {scene.t->GetGameObject().GetInstanceID(), 0x10061},
        {scene.c1->GetInstanceID(), 0x10061},
        {scene.c2->GetInstanceID(), 0x10061},
        {scene.father->GetInstanceID(), 0x10081},
    };
    ASSERT_EQ(expected.size(), functor.seen.size());
    for (size_t i = 0; i < expected.size(); i++)
    {
        EXPECT_EQ(expected[i].first, functor.seen[i].first) << i;
        EXPECT_EQ(expected[i].second, functor.seen[i].second & expected[i].second) << i;
    }

    // A rewritten reference has to be unresolved; a pointer kept from before would make GetChild
    // return the old child.
    EXPECT_FALSE(scene.t->GetChildrenInternal()[0].IsResolved());
    EXPECT_FALSE(scene.t->GetFatherReferenceInternal().IsResolved());
    EXPECT_EQ(scene.c2, &scene.t->GetChild(0));
    EXPECT_EQ(scene.c1, &scene.t->GetChild(1));
    EXPECT_EQ(scene.father, scene.t->GetParent());
}

TEST(TransformCheckConsistency, RepairsNonFiniteValuesAndADegenerateRotation)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    LooseTransform copy;
    // Rotation all 0, position (NaN, infinity, 1), scale (-infinity, 2, 2). A non-finite component
    // becomes 0 on its own while its finite neighbours stay; the rotation has no length to
    // normalize and becomes the identity.
    std::vector<std::uint8_t> bytes = Floats({0, 0, 0, 0, nan, inf, 1, -inf, 2, 2});
    ReadDataFromBuffer(*copy.transform, bytes.data(), static_cast<int>(bytes.size()), kSkipGameObjectReference);

    copy.transform->CheckConsistency();
    EXPECT_EQ(Quaternionf(0, 0, 0, 1), copy.transform->GetLocalRotation());
    EXPECT_EQ(Vector3f(0, 0, 1), copy.transform->GetLocalPosition());
    EXPECT_EQ(Vector3f(0, 2, 2), copy.transform->GetLocalScale());

    // A rotation that is merely long is brought back to unit length.
    bytes = Floats({0, 0, 3, 4, 0, 0, 0, 1, 1, 1});
    ReadDataFromBuffer(*copy.transform, bytes.data(), static_cast<int>(bytes.size()), kSkipGameObjectReference);
    copy.transform->CheckConsistency();
    EXPECT_TRUE(RotationNear(Quaternionf(0, 0, 0.6F, 0.8F), copy.transform->GetLocalRotation(), 1e-6F));
}

} // namespace transform_transfer_tests
