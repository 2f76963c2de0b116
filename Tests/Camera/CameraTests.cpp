/*
 * Tests a camera against a recorded graphics device, from its stored form through viewport,
 * projection, culling, rendering and clearing to its registration with the render manager. Tests
 * that follow a frame call DoCull and then RenderCamera on a camera whose game object also carries
 * a message probe. Probe, layers and fake sky append to two global logs, and tests compare those
 * logs, the recorded device calls and the camera's getters with expected values. The logs outlive
 * a single test, so SetUp empties them, and a test that checks a later render by itself clears
 * them again first. Many expected numbers rest on a 480 x 320 window, which SetUp asserts and
 * TearDown puts back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "External/facetlang/Library/FacetlangRuntime.h"
#include "External/facetlang/Library/FastPropertyName.h"
#include "External/facetlang/Library/PropertySheet.h"
#include "Fixtures/Camera/FakeRenderer.h"
#include "Runtime/BaseClasses/BitField.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/ObjectSerialization.h"
#include "Runtime/BaseClasses/SerializePPtr.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraEffects.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/RenderLayers/RenderLayer.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/GfxDevice/opengles/GraphicsCaps.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Math/MathUtility.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Serialize/ProxyTransfer.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Serialize/TransferFunctions/SerializeMath.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/SerializeFiles/SerializedFile.h"
#include "Runtime/SerializeWriter/SerializedFileWriter.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Utilities/Service.h"
#include "Tests/Camera/CameraTestEnvironment.h"
#include "Tests/Camera/StoredObjectFile.h"
#include "Tests/GfxDevice/RecordedDeviceTest.h"
#include "Tests/TestSupport/LogCapture.h"

// What the camera's messages and its layers' calls reach, in order.
std::vector<std::string> gCameraEvents;

// Receives the camera's three messages on the camera's game object.
class CameraMessageProbe : public Torvu::Component
{
    REGISTER_DERIVED_CLASS_WITH_ID(CameraMessageProbe, Torvu::Component, 340)
public:
    explicit CameraMessageProbe(ObjectCreationMode mode)
        : Super(mode)
    {
    }
    virtual ~CameraMessageProbe() {}

    // Runs through the pointer given to IMPLEMENT_CLASS below. It ties the three messages to the
    // handlers; a handler added to this class needs its own line here, or its message has no route
    // to it.
    static void InitializeClass()
    {
        REGISTER_MESSAGE_VOID(CameraMessageProbe, kPreCull, OnPreCull);
        REGISTER_MESSAGE_VOID(CameraMessageProbe, kPreRender, OnPreRender);
        REGISTER_MESSAGE_VOID(CameraMessageProbe, kPostRender, OnPostRender);
    }
    void OnPreCull() { gCameraEvents.push_back("OnPreCull"); }
    void OnPreRender() { gCameraEvents.push_back("OnPreRender"); }
    void OnPostRender() { gCameraEvents.push_back("OnPostRender"); }
};
IMPLEMENT_CLASS(CameraMessageProbe, &CameraMessageProbe::InitializeClass, nullptr)

// A render layer that records its calls under its game object's name.
class RecordingLayer : public RenderLayer
{
    REGISTER_DERIVED_CLASS_WITH_ID(RecordingLayer, RenderLayer, 341)
public:
    explicit RecordingLayer(ObjectCreationMode mode)
        : Super(mode)
    {
    }
    virtual ~RecordingLayer() {}

    void PreRender(Shader* shader, const std::string& tag) override
    {
        // The tag is recorded only together with a shader, since it means nothing without one.
        // Label "layer" with a shader and tag "RenderType" gives "layer.PreRender RenderType";
        // without a shader it gives "layer.PreRender", whatever the tag holds.
        gCameraEvents.push_back(label + ".PreRender" + (shader != nullptr ? " " + tag : ""));
    }
    void PostRender(Shader* shader, const std::string& tag) override
    {
        gCameraEvents.push_back(label + ".PostRender" + (shader != nullptr ? " " + tag : ""));
    }

    // Filled in by AddLayer after the component has joined its game object, so a call recorded
    // during joining would carry an empty label.
    std::string label;
};
// There is no initializer because this class registers no messages; the camera reaches it through
// the overridden layer calls.
IMPLEMENT_CLASS(RecordingLayer, nullptr, nullptr)

namespace
{
const char* const kWindowRectError = "the environment's window is 480 x 320";

// The stored form of a camera from before the projection had fields of its own.
struct OldViewport
{
    static const char* GetTypeString() { return "Viewport"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(nearClip);
        TRANSFER(farClip);
        TRANSFER(fov);
        TRANSFER(aspect);
        // The stored names contain spaces and odd spellings, so they are passed as text instead of
        // being taken from the member. They are part of the stored form: correcting the spelling
        // would make a record that old data does not match.
        transfer.Transfer(ortho, "is ortho graphic");
        // The flag is shorter than the float that follows, so the stream is padded here. The
        // reader expects the same padding after the flag.
        transfer.Align();
        transfer.Transfer(orthoSize, "orthgraphic size");
    }
    float nearClip = 0.1F;
    float farClip = 1000.0F;
    float fov = 47.0F;
    float aspect = 1.0F;
    bool ortho = false;
    float orthoSize = 100.0F;
};

struct OldCamera
{
    static const char* GetTypeString() { return "Camera"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The member is a pointer to a plain Object, but it is stored under the type name
        // PPtr<GameObject>, the same type the camera's own layout gives this field.
        transfer.TransferWithTypeString(m_GameObject, "m_GameObject", "PPtr<GameObject>");
        TRANSFER(m_Enabled);
        transfer.Align();
        TRANSFER(m_ClearFlags);
        // The rectangle comes before the colour here, while in the version two layout the colour
        // comes first. Keep this order, as it is what makes the record differ from the current one
        // in more than its projection.
        TRANSFER(m_NormalizedViewPortRect);
        TRANSFER(m_BackGroundColor);
        TRANSFER(m_Viewport);
        TRANSFER(m_Depth);
        TRANSFER(m_CullingMask);
    }
    PPtr<Object> m_GameObject;
    bool m_Enabled = true;
    // 16640 is 0x4100, the OpenGL colour bit 0x4000 (16384) plus the depth bit 0x100 (256). It is
    // a set of clear bits, not one of the camera's background modes.
    unsigned int m_ClearFlags = 16640;
    Rectf m_NormalizedViewPortRect = Rectf(0, 0, 1, 1);
    ColorRGBAf m_BackGroundColor = ColorRGBAf(0.25F, 0.5F, 0.75F, 1.0F);
    OldViewport m_Viewport;
    float m_Depth = 3.0F;
    BitField m_CullingMask = BitField(0x0000FFFFu);
};

// A stored camera of the current version whose orthographic flag still
// carries its old name.
struct RenamedFieldCamera
{
    static const char* GetTypeString() { return "Camera"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // OldCamera sets no version and so is read as version one. Without this call the record
        // would be too, and its projection would be looked for in a viewport record it does not
        // have.
        transfer.SetVersion(2);
        transfer.TransferWithTypeString(m_GameObject, "m_GameObject", "PPtr<GameObject>");
        TRANSFER(m_Enabled);
        transfer.Align();
        transfer.Transfer(orthographic, "is ortho graphic");
        transfer.Align();
        // The remaining projection fields are left out on purpose, so that the test can see which
        // values a camera keeps for fields its record lacks.
        transfer.Transfer(farClip, "far clip plane");
    }
    PPtr<Object> m_GameObject;
    bool m_Enabled = true;
    bool orthographic = true;
    float farClip = 250.0F;
};

// Gives every object read back its own instance id. The counter is raised before it is returned,
// so the first id is 410002, the next 410004, and 410000 itself is not handed out.
int NextInstanceID()
{
    static int next = 410000;
    next += 2;
    return next;
}

// Reads object 1 from a file held in memory and passes ownership to the caller, with DestroyObject
// as the deleter because engine objects are not released by plain delete. The cast gives null when
// nothing was read or the object is not a camera, so callers assert on the result before using it.
// The camera comes back as read, without AwakeFromLoad; a test that needs that step calls it
// itself.
std::unique_ptr<Camera, void (*)(Camera*)> ReadCamera(const std::vector<std::uint8_t>& bytes)
{
    SerializedFile file;
    EXPECT_TRUE(file.InitializeMemory("camera", bytes.data(), static_cast<int>(bytes.size()), 0))
        << file.GetLastError();
    Object* object = file.ReadObject(1, NextInstanceID(), kCreateObjectDefault);
    return std::unique_ptr<Camera, void (*)(Camera*)>(dynamic_cast<Camera*>(object),
                                                      [](Camera* camera) { DestroyObject(camera); });
}

void ExpectNear(const Vector3f& expected, const Vector3f& actual, float tolerance)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

// Compares the sixteen elements one by one with an absolute tolerance, so matrices holding large
// numbers may need a wider one than the default, as the copy test passes.
void ExpectMatrix(const Matrix4x4f& expected, const Matrix4x4f& actual, float tolerance = 1e-5F)
{
    for (int i = 0; i < 16; i++)
        EXPECT_NEAR(expected.m_Data[i], actual.m_Data[i], tolerance) << "element " << i;
}

// Allows for float rounding, unlike EXPECT_EQ on whole rectangles. Use it where the rectangle
// comes from a division or from clipping.
void ExpectRect(const Rectf& expected, const Rectf& actual)
{
    EXPECT_FLOAT_EQ(expected.x, actual.x);
    EXPECT_FLOAT_EQ(expected.y, actual.y);
    EXPECT_FLOAT_EQ(expected.width, actual.width);
    EXPECT_FLOAT_EQ(expected.height, actual.height);
}

// Stands in for the skybox component: a sky material on every camera and a
// draw that is recorded.
Torvu::Material* const kFakeSkyMaterial = reinterpret_cast<Torvu::Material*>(0x1000);
// Filled by FakeSky::RenderSkybox and emptied in SetUp; the skybox test also empties it between
// its two clears.
std::vector<std::string> gSkyDraws;
class FakeSky : public CameraEffects
{
public:
    // The returned address has no material behind it. It may be compared or passed along, but
    // reading through it would touch invalid memory.
    Torvu::Material* GetComponentSkyboxMaterial(const Camera&) override { return kFakeSkyMaterial; }
    bool HasEnabledSkyboxComponent(const Camera&) override { return true; }
    bool CanRenderSkybox() const override { return true; }
    void RenderSkybox(Torvu::Material* material, bool clearDepth, Shader*, const std::string&) override
    {
        // One entry tells two things: whether the material was the one this fake hands out, and
        // whether the sky was asked to clear depth itself. The results are "sky clearing depth"
        // and "sky over the clear", with "?" in place of "sky" for a foreign material.
        gSkyDraws.push_back(std::string(material == kFakeSkyMaterial ? "sky" : "?") +
                            (clearDepth ? " clearing depth" : " over the clear"));
    }
};
// Takes effect only while a ScopedService installs it. Tests that do not install it run with no
// sky component, which is why skybox mode clears like a solid colour in them.
FakeSky gFakeSky;

// A camera layer that records its calls and may act from inside them, as a
// script's layer can.
class CallbackLayer : public CameraRenderable
{
public:
    explicit CallbackLayer(const char* name)
        : name(name)
    {
    }
    void PreRender(Shader*, const std::string&) override
    {
        gCameraEvents.push_back(name + ".Pre");
        // Calling an empty std::function throws, so the callback is checked first. The event is
        // recorded before the callback runs, so a layer that removes itself from inside still
        // shows that it was called.
        if (onPreRender)
            onPreRender();
    }
    void PostRender(Shader*, const std::string&) override
    {
        gCameraEvents.push_back(name + ".Post");
        if (onPostRender)
            onPostRender();
    }

    std::string name;
    // Callbacks keep references to the camera and to layers that are locals of a test, so they
    // must not run after those have gone out of scope.
    std::function<void()> onPreRender;
    std::function<void()> onPostRender;
};

// Compared as a whole through CountExact, so any change in the camera's wording has to be made
// here as well.
const char* const kRecursiveRenderError = "Recursive rendering with the same camera is not possible";
} // namespace

class CameraTest : public RecordedDeviceTest
{
protected:
    void SetUp() override
    {
        RecordedDeviceTest::SetUp();
        Facetlang::InitFacetlang();
        gCameraEvents.clear();
        gSkyDraws.clear();
        // A fatal failure in SetUp makes gtest skip the test body, so a wrong window size is
        // reported once here and not as many wrong aspects and pixel positions. TearDown still
        // runs.
        ASSERT_EQ(Rectf(0, 0, 480, 320), GetRenderManager().GetWindowRect()) << kWindowRectError;
    }

    void TearDown() override
    {
        // Destroys in the reverse order of creation. The test comes before the decrement, so an
        // unsigned index works: two objects give 1 and then 0, and an empty list skips the loop.
        for (size_t i = m_GameObjects.size(); i-- > 0;)
            DestroyGameObject(*m_GameObjects[i]);
        // The render manager outlives the test, so its state is put back: the window for the next
        // SetUp's check, and the current camera because it may point at one just destroyed.
        GetRenderManager().SetWindowRect(Rectf(0, 0, 480, 320));
        GetRenderManager().SetCurrentCamera(nullptr);
        RecordedDeviceTest::TearDown();
    }

    // Objects made here belong to the fixture and are destroyed in TearDown, so a test must not
    // destroy them itself. A test that has to choose the moment calls MakeGameObject directly.
    Torvu::GameObject& MakeObject(const char* name, const char* c1, const char* c2 = nullptr, const char* c3 = nullptr)
    {
        Torvu::GameObject& go = MakeGameObject(name, c1, c2, c3);
        m_GameObjects.push_back(&go);
        return go;
    }

    Camera& MakeCamera(const char* name = "Camera")
    {
        return *MakeObject(name, "Camera", "CameraMessageProbe").QueryComponent<Camera>();
    }

    // Builds the layer by hand: produced by class id, reset, then added to the camera's game
    // object. Nothing here calls AddRenderable; joining the game object is what puts the layer in
    // the camera's list, so the order of AddLayer calls is the order of that list.
    RecordingLayer& AddLayer(Camera& camera, const char* label)
    {
        Torvu::GameObject& go = camera.GetGameObject();
        Torvu::Component* layer = static_cast<Torvu::Component*>(Object::Produce(RecordingLayer::GetClassIDStatic()));
        layer->Reset();
        go.AddComponent(layer);
        RecordingLayer& recording = static_cast<RecordingLayer&>(*layer);
        recording.label = label;
        return recording;
    }

    static Transform& TransformOf(Camera& camera) { return *camera.QueryComponent<Transform>(); }

    // Matches by prefix and keeps the order of the calls. Callers include the opening bracket, as
    // in "glClear(", because "glClear" alone would also match glClearColor.
    std::vector<std::string> GLCallsNamed(const char* prefix) const
    {
        std::vector<std::string> found;
        for (const std::string& call : gl.Calls())
        {
            if (call.compare(0, std::string(prefix).size(), prefix) == 0)
                found.push_back(call);
        }
        return found;
    }

private:
    std::vector<Torvu::GameObject*> m_GameObjects;
};

// ---------------------------------------------------------------------------
// Stored form

TEST_F(CameraTest, ResetGivesTheDefaultCamera)
{
    Camera& camera = MakeCamera();
    // The setters first move the fields away from their defaults, so that the expectations below
    // show the work of Reset and not values left from construction.
    camera.SetClearFlags(3);
    camera.SetFov(20);
    camera.SetNormalizedViewportRect(Rectf(0.5F, 0, 0.5F, 1));
    camera.SetCullingMask(0x0F);
    camera.Reset();

    EXPECT_EQ(Camera::kSkybox, camera.GetClearFlags());
    const ColorRGBAf& background = camera.GetBackgroundColor();
    // The colour components are bytes over 255: 49, 77, 121 and 5 give 0.19215687, 0.3019608,
    // 0.4745098 and 0.019607844.
    EXPECT_FLOAT_EQ(0.19215687F, background.r);
    EXPECT_FLOAT_EQ(0.3019608F, background.g);
    EXPECT_FLOAT_EQ(0.4745098F, background.b);
    EXPECT_FLOAT_EQ(0.019607844F, background.a);
    EXPECT_EQ(Rectf(0, 0, 1, 1), camera.GetNormalizedViewportRect());
    EXPECT_FLOAT_EQ(0.3F, camera.GetNear());
    EXPECT_FLOAT_EQ(1000.0F, camera.GetFar());
    EXPECT_FLOAT_EQ(60.0F, camera.GetFov());
    EXPECT_FALSE(camera.GetOrthographic());
    EXPECT_FLOAT_EQ(100.0F, camera.GetOrthographicSize());
    EXPECT_FLOAT_EQ(0.0F, camera.GetDepth());
    EXPECT_EQ(0x0Fu, camera.GetCullingMask()) << "Reset keeps the culling mask";
    EXPECT_FLOAT_EQ(1.5F, camera.GetAspect()) << "an implicit aspect follows the viewport";

    camera.SetAspect(3.0F);
    camera.Reset();
    // The 480 x 320 window would give 1.5. Getting 1 shows that Reset leaves the aspect explicit
    // and only changes its value; ResetAspect is the call that makes it follow the viewport again.
    EXPECT_FLOAT_EQ(1.0F, camera.GetAspect()) << "an explicit aspect is reset to 1";
}

// Builds the type tree from a live camera and walks its children beside the expected list. A field
// that is added, moved or renamed fails here, as a reminder that files already stored use the old
// layout.
TEST_F(CameraTest, StoredLayoutIsVersionTwoWithTheFieldsInOrder)
{
    Camera& camera = MakeCamera();
    TypeTree tree;
    GenerateTypeTree(camera, tree);
    EXPECT_EQ("Camera", tree.m_TypeName);
    EXPECT_EQ(2, tree.m_Version);

    struct Field
    {
        const char* name;
        const char* type;
        int metaFlags; // -1: not checked
    };
    const Field expected[] = {
        {"m_GameObject", "PPtr<GameObject>", -1},
        {"m_Enabled", "bool", -1},
        {"m_ClearFlags", "unsigned int", 2048},
        {"m_BackGroundColor", "ColorRGBA", 2048 | kValueTypeMask},
        {"m_NormalizedViewPortRect", "Rectf", -1},
        {"near clip plane", "float", 0},
        {"far clip plane", "float", 0},
        {"field of view", "float", 2048},
        {"orthographic", "bool", kAlignBytesFlag},
        {"orthographic size", "float", 0},
        {"m_Depth", "float", 0},
        {"m_CullingMask", "BitField", -1},
        {"m_TargetTexture", "PPtr<RenderTexture>", 0},
    };
    // The count is asserted before the walk because the loop advances the child iterator once per
    // expected field and would run past the end of a shorter tree.
    ASSERT_EQ(sizeof(expected) / sizeof(expected[0]), tree.m_Children.size()) << tree.DebugString();
    TypeTree::const_iterator child = tree.m_Children.begin();
    for (const Field& field : expected)
    {
        EXPECT_EQ(field.name, child->m_FieldName);
        EXPECT_EQ(field.type, child->m_TypeName) << field.name;
        if (field.metaFlags != -1)
        {
            EXPECT_EQ(field.metaFlags, child->m_MetaFlags) << field.name;
        }
        ++child;
    }
}

class CameraRoundTrip : public CameraTest, public testing::WithParamInterface<SerializedFileWriter::ByteOrder>
{
};

// Writes a camera with changed fields to memory and reads it into a new one, once per byte order.
// The floats are compared exactly, since storing a value must return the same bits.
TEST_P(CameraRoundTrip, EveryStoredFieldReadsBack)
{
    Camera& camera = MakeCamera();
    camera.SetClearFlags(Camera::kDepthOnly);
    camera.SetBackgroundColor(ColorRGBAf(0.1F, 0.2F, 0.3F, 0.4F));
    camera.SetNormalizedViewportRect(Rectf(0.25F, 0.125F, 0.5F, 0.75F));
    camera.SetNear(2.5F);
    camera.SetFar(750.0F);
    camera.SetFov(35.0F);
    camera.SetOrthographic(true);
    camera.SetOrthographicSize(12.0F);
    camera.SetDepth(-4.0F);
    // Bits 0, 8 and 31 are set, so the four bytes are 80 00 01 01. They read differently in
    // reverse, and the top bit would show a mask that was cut short or treated as signed.
    camera.SetCullingMask(0x80000101u);

    std::vector<std::uint8_t> bytes;
    {
        // The camera's game object stays out of the file.
        LogCapture writeLog;
        SerializedFileWriter writer;
        // The id has to be 1, because that is the object ReadCamera asks the file for.
        ASSERT_EQ(1, writer.AddObject(camera));
        ASSERT_TRUE(writer.WriteToMemory(bytes, GetParam()));
    }

    // A new capture starts only after the writing block has ended, so what the writer logs about
    // the game object left out does not count against a read that must log nothing.
    LogCapture log;
    auto read = ReadCamera(bytes);
    ASSERT_NE(nullptr, read);
    EXPECT_EQ(0u, log.Count()) << log.Dump();
    EXPECT_EQ(Camera::kDepthOnly, read->GetClearFlags());
    EXPECT_EQ(ColorRGBAf(0.1F, 0.2F, 0.3F, 0.4F), read->GetBackgroundColor());
    EXPECT_EQ(Rectf(0.25F, 0.125F, 0.5F, 0.75F), read->GetNormalizedViewportRect());
    EXPECT_EQ(2.5F, read->GetNear());
    EXPECT_EQ(750.0F, read->GetFar());
    EXPECT_EQ(35.0F, read->GetFov());
    EXPECT_TRUE(read->GetOrthographic());
    EXPECT_EQ(12.0F, read->GetOrthographicSize());
    EXPECT_EQ(-4.0F, read->GetDepth());
    EXPECT_EQ(0x80000101u, read->GetCullingMask());
    EXPECT_EQ(nullptr, read->GetTargetTexture());
}

INSTANTIATE_TEST_SUITE_P(BothByteOrders, CameraRoundTrip,
                         testing::Values(SerializedFileWriter::kLittleEndian, SerializedFileWriter::kBigEndian));

TEST_F(CameraTest, VersionOneProjectionComesFromTheViewportRecord)
{
    OldCamera old;
    // Each projection value differs from the defaults of both OldViewport and a reset camera, so a
    // match can only come from the stored record. The aspect of 9 is there to show that it is not
    // taken over.
    old.m_Viewport.farClip = 500.0F;
    old.m_Viewport.nearClip = 2.0F;
    old.m_Viewport.fov = 33.0F;
    old.m_Viewport.ortho = true;
    old.m_Viewport.orthoSize = 7.0F;
    old.m_Viewport.aspect = 9.0F;
    const std::vector<std::uint8_t> bytes = WriteStoredObject(old, "Camera", ClassID(Camera));

    LogCapture log;
    auto read = ReadCamera(bytes);
    ASSERT_NE(nullptr, read);
    EXPECT_EQ(0u, log.Count()) << log.Dump();
    EXPECT_TRUE(read->GetOrthographic());
    EXPECT_EQ(500.0F, read->GetFar());
    EXPECT_EQ(2.0F, read->GetNear());
    EXPECT_EQ(33.0F, read->GetFov());
    EXPECT_EQ(7.0F, read->GetOrthographicSize());
    EXPECT_NE(9.0F, read->GetAspect()) << "the stored aspect is dropped";
    EXPECT_EQ(3.0F, read->GetDepth());
    EXPECT_EQ(0x0000FFFFu, read->GetCullingMask());
    EXPECT_EQ(ColorRGBAf(0.25F, 0.5F, 0.75F, 1.0F), read->GetBackgroundColor());

    // Loading finishes with the old clear bits turned into a background mode.
    EXPECT_EQ(16640, read->GetClearFlags());
    // Reading leaves the raw bits as they are; AwakeFromLoad converts them. No sky component is
    // installed here, so 0x4100 becomes a solid colour, while the skybox test gets another mode
    // from the same bits.
    read->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(Camera::kSolidColor, read->GetClearFlags());
}

TEST_F(CameraTest, OldNameOfTheOrthographicFlagStillReads)
{
    RenamedFieldCamera stored;
    LogCapture log;
    auto read = ReadCamera(WriteStoredObject(stored, "Camera", ClassID(Camera)));
    ASSERT_NE(nullptr, read);
    EXPECT_EQ(0u, log.Count()) << log.Dump();
    EXPECT_TRUE(read->GetOrthographic());
    EXPECT_EQ(250.0F, read->GetFar());
    // The record holds neither a near plane nor a viewport, so 0.3 is the camera's own default. A
    // path meant for version one would have shown up as a different value.
    EXPECT_FLOAT_EQ(0.3F, read->GetNear()) << "a current-version camera takes nothing from a viewport record";
}

TEST_F(CameraTest, OldClearFlagsBecomeBackgroundModes)
{
    Camera& camera = MakeCamera();
    struct Case
    {
        int stored;
        int mode;
    };
    // With the colour bit set (16640 or 16384) the result is mode 2, the depth bit alone (256)
    // gives 3, and no bits give 4. The values 1 to 4 are already modes and stay as they are, so
    // converting a camera twice does no harm. Other values, such as 5 and 7, end up as 1.
    const Case cases[] = {{16640, 2}, {16384, 2}, {0, 4}, {256, 3}, {7, 1}, {5, 1}, {1, 1}, {2, 2}, {3, 3}, {4, 4}};
    for (const Case& c : cases)
    {
        camera.SetClearFlags(c.stored);
        camera.HandleClearFlagsBackwardsCompatibility();
        EXPECT_EQ(c.mode, camera.GetClearFlags()) << "stored " << c.stored;
    }
}

// ---------------------------------------------------------------------------
// Viewport and aspect

TEST_F(CameraTest, NormalizedRectangleIsClampedToTheUnitSquare)
{
    Camera& camera = MakeCamera();
    // Clipping works on the edges. In the first case the right edge at 1.5 is cut to 1, leaving a
    // width of 0.5. In the second the left edge moves from -0.5 to 0 and the right edge stays at
    // 0.5. In the third the rectangle starts past the square, so its width becomes 0 while x stays
    // 2.
    const Rectf cases[][2] = {
        {Rectf(0.5F, 0.5F, 1, 1), Rectf(0.5F, 0.5F, 0.5F, 0.5F)},
        {Rectf(-0.5F, 0, 1, 1), Rectf(0, 0, 0.5F, 1)},
        {Rectf(2, 0, 1, 1), Rectf(2, 0, 0, 1)},
    };
    for (const auto& c : cases)
    {
        camera.SetNormalizedViewportRect(c[0]);
        ExpectRect(c[1], camera.GetNormalizedViewportRect());
    }
}

TEST_F(CameraTest, HalfWidthViewportOfTheWindowAndItsAspect)
{
    Camera& camera = MakeCamera();
    // Half of 480 is 240 pixels, so the implicit aspect is 240 / 320 = 0.75 and no longer the
    // window's 1.5.
    camera.SetNormalizedViewportRect(Rectf(0, 0, 0.5F, 1));
    EXPECT_EQ(Rectf(0, 0, 240, 320), camera.GetScreenViewportRect());
    EXPECT_FLOAT_EQ(0.75F, camera.GetAspect());
    EXPECT_EQ(Rectf(0, 0, 240, 320), camera.GetRenderRectangle());

    // The reverse direction divides by the window: 120 / 480 and 80 / 320 give 0.25, and 240 / 480
    // and 160 / 320 give 0.5.
    camera.SetScreenViewportRect(Rectf(120, 80, 240, 160));
    ExpectRect(Rectf(0.25F, 0.25F, 0.5F, 0.5F), camera.GetNormalizedViewportRect());
    EXPECT_EQ(Rectf(120, 80, 240, 160), camera.GetScreenViewportRect());
}

TEST_F(CameraTest, ExplicitAspectSurvivesWindowChangesUntilReset)
{
    Camera& camera = MakeCamera();
    EXPECT_FLOAT_EQ(1.5F, camera.GetAspect());
    camera.SetAspect(2.0F);
    // Turning the window upright would change an implicit aspect to 320 / 480, about 0.67, so an
    // unchanged 2 shows that the explicit value is held.
    GetRenderManager().SetWindowRect(Rectf(0, 0, 320, 480));
    EXPECT_FLOAT_EQ(2.0F, camera.GetAspect());
    EXPECT_FALSE(camera.IsImplicitAspect());

    camera.ResetAspect();
    EXPECT_FLOAT_EQ(320.0F / 480.0F, camera.GetAspect());
    GetRenderManager().SetWindowRect(Rectf(0, 0, 480, 320));
    EXPECT_FLOAT_EQ(1.5F, camera.GetAspect()) << "implicit again: follows the window";
}

TEST_F(CameraTest, ExplicitProjectionSurvivesFieldOfViewChangesUntilReset)
{
    Camera& camera = MakeCamera();
    Matrix4x4f explicitMatrix;
    explicitMatrix.SetOrtho(-1, 1, -1, 1, 0, 10);
    camera.SetProjectionMatrix(explicitMatrix);
    camera.SetFov(20);
    ExpectMatrix(explicitMatrix, camera.GetProjectionMatrix());
    // The clip matrix has the projection on the left of the view. It is checked both under the
    // explicit matrix and after the reset, because a cached product that missed either change
    // would show here.
    ExpectMatrix(explicitMatrix * camera.GetWorldToCameraMatrix(), camera.GetWorldToClipMatrix());

    camera.ResetProjectionMatrix();
    Matrix4x4f implicitMatrix;
    implicitMatrix.SetPerspective(20, 1.5F, 0.3F, 1000);
    ExpectMatrix(implicitMatrix, camera.GetProjectionMatrix());
    ExpectMatrix(implicitMatrix * camera.GetWorldToCameraMatrix(), camera.GetWorldToClipMatrix());

    camera.SetOrthographic(true);
    camera.SetOrthographicSize(5);
    // The orthographic size is half the height of the view: 5 up and down, and 5 * 1.5 = 7.5 to
    // each side with the window's aspect.
    implicitMatrix.SetOrtho(-7.5F, 7.5F, -5, 5, 0.3F, 1000);
    ExpectMatrix(implicitMatrix, camera.GetProjectionMatrix());
}

TEST_F(CameraTest, ViewFollowsTheTransformUntilSetExplicitly)
{
    Camera& camera = MakeCamera();
    Transform& transform = TransformOf(camera);
    transform.SetPosition(Vector3f(0, 0, -10));
    // View space looks down -z: a point ahead of the camera has negative z.
    ExpectNear(Vector3f(0, 0, -10), camera.GetWorldToCameraMatrix().MultiplyPoint3(Vector3f(0, 0, 0)), 1e-5F);
    transform.SetPosition(Vector3f(1, 0, -4));
    // From (1, 0, -4) the world origin lies one unit to the left and four ahead, which is (-1, 0,
    // -4) in view space.
    ExpectNear(Vector3f(-1, 0, -4), camera.GetWorldToCameraMatrix().MultiplyPoint3(Vector3f(0, 0, 0)), 1e-5F);
    ExpectNear(Vector3f(1, 0, -4), camera.GetCameraToWorldMatrix().GetPosition(), 1e-5F);

    Matrix4x4f fixed;
    fixed.SetTranslate(Vector3f(5, 5, 5));
    camera.SetWorldToCameraMatrix(fixed);
    // The transform moves while the view is explicit, and the move counts only after the reset
    // below. The camera then stands at x = 100, so the origin appears at -100; the tolerance is
    // wider there because the numbers are larger.
    transform.SetPosition(Vector3f(100, 0, 0));
    ExpectMatrix(fixed, camera.GetWorldToCameraMatrix());
    camera.ResetWorldToCameraMatrix();
    ExpectNear(Vector3f(-100, 0, 0), camera.GetWorldToCameraMatrix().MultiplyPoint3(Vector3f(0, 0, 0)), 1e-4F);
}

// ---------------------------------------------------------------------------
// Conversions

TEST_F(CameraTest, PointsConvertBetweenWorldScreenAndViewport)
{
    Camera& camera = MakeCamera();
    TransformOf(camera).SetPosition(Vector3f(0, 0, -10));

    bool ok = false;
    // A point in the middle of the view lands in the middle of the window, at (240, 160). The z
    // that comes back is the distance in front of the camera in world units, 10 here, and the
    // reverse conversions expect that same distance as their z.
    const Vector3f screen = camera.WorldToScreenPoint(Vector3f(0, 0, 0), &ok);
    EXPECT_TRUE(ok);
    ExpectNear(Vector3f(240, 160, 10), screen, 1e-3F);
    ExpectNear(Vector3f(0.5F, 0.5F, 10), camera.WorldToViewportPoint(Vector3f(0, 0, 0)), 1e-5F);
    ExpectNear(Vector3f(0, 0, 0), camera.ScreenToWorldPoint(Vector3f(240, 160, 10)), 1e-3F);
    ExpectNear(Vector3f(0, 0, 0), camera.ViewportToWorldPoint(Vector3f(0.5F, 0.5F, 10)), 1e-3F);

    // The top-right corner at distance d lies d * tan(fov / 2) up and that
    // times the aspect to the right.
    const float up = 10.0F * std::tan(30.0F * 3.14159265F / 180.0F);
    // With a 60 degree field of view the half angle is 30 degrees, so at distance 10 the corner is
    // about 5.77 up and 5.77 * 1.5 = 8.66 to the right. The camera stands at z = -10, so that
    // plane is z = 0.
    ExpectNear(Vector3f(up * 1.5F, up, 0), camera.ViewportToWorldPoint(Vector3f(1, 1, 10)), 1e-3F);

    camera.SetNormalizedViewportRect(Rectf(0.5F, 0, 0.5F, 1));
    // The viewport now covers the right half of the window, from pixel 240 with a width of 240. A
    // quarter across is 240 + 60 = 300, a quarter up is 80, and the distance passes through
    // unchanged.
    ExpectNear(Vector3f(240 + 60, 320 * 0.25F, 3), camera.ViewportToScreenPoint(Vector3f(0.25F, 0.25F, 3)), 1e-4F);
    ExpectNear(Vector3f(0.25F, 0.25F, 3), camera.ScreenToViewportPoint(Vector3f(300, 80, 3)), 1e-5F);
}

TEST_F(CameraTest, RaysStartOnTheNearPlane)
{
    Camera& camera = MakeCamera();
    TransformOf(camera).SetPosition(Vector3f(0, 0, -10));
    Ray centre = camera.ScreenPointToRay(Vector2f(240, 160));
    // The origin lies on the near plane and not at the eye: -10 + 0.3 = -9.7.
    ExpectNear(Vector3f(0, 0, -9.7F), centre.GetOrigin(), 1e-3F);
    ExpectNear(Vector3f(0, 0, 1), centre.GetDirection(), 1e-4F);

    Ray corner = camera.ViewportPointToRay(Vector2f(1, 1));
    EXPECT_GT(corner.GetDirection().x, 0.0F);
    EXPECT_GT(corner.GetDirection().y, 0.0F);
    EXPECT_NEAR(1.0F, Magnitude(corner.GetDirection()), 1e-5F);

    camera.SetOrthographic(true);
    camera.SetOrthographicSize(5);
    Ray parallel = camera.ViewportPointToRay(Vector2f(1, 0.5F));
    // In an orthographic view the rays are parallel, so the viewport position moves the origin and
    // not the direction. The right edge at half height starts 5 * 1.5 = 7.5 units to the side.
    ExpectNear(Vector3f(7.5F, 0, -9.7F), parallel.GetOrigin(), 1e-3F);
    ExpectNear(Vector3f(0, 0, 1), parallel.GetDirection(), 1e-4F);
}

TEST_F(CameraTest, RayFromAnEmptyViewportStartsAtTheCameraAlongZ)
{
    Camera& camera = MakeCamera();
    TransformOf(camera).SetPosition(Vector3f(1, 2, 3));
    // Looking along +x: the fallback is not the view direction.
    TransformOf(camera).SetRotation(AxisAngleToQuaternion(Vector3f(0, 1, 0), kPI / 2));
    // An implicit aspect would be worked out from a viewport with no width or no height and give
    // no usable ratio. Setting it keeps the projection valid, so the empty rectangle is the only
    // thing that sets these cases apart.
    camera.SetAspect(1.5F);
    const Rectf rects[] = {Rectf(0, 0, 0, 1), Rectf(0, 0, 1, 0)};
    for (const Rectf& rect : rects)
    {
        camera.SetNormalizedViewportRect(rect);
        const Ray ray = camera.ScreenPointToRay(Vector2f(0, 0));
        ExpectNear(Vector3f(1, 2, 3), ray.GetOrigin(), 1e-5F);
        EXPECT_EQ(Vector3f(0, 0, 1), ray.GetDirection());
    }
    // The same camera with a viewport unprojects as usual.
    camera.SetNormalizedViewportRect(Rectf(0, 0, 1, 1));
    const Ray ray = camera.ScreenPointToRay(Vector2f(240, 160));
    // The quarter turn about y points the camera along +x, so the near plane is met at x = 1 + 0.3
    // and the direction is +x, unlike the fixed +z of the empty viewport.
    ExpectNear(Vector3f(1.3F, 2, 3), ray.GetOrigin(), 1e-4F);
    ExpectNear(Vector3f(1, 0, 0), ray.GetDirection(), 1e-4F);
}

TEST_F(CameraTest, FarPlaneWidthInWorldUnits)
{
    Camera& camera = MakeCamera();
    // Full height at the far plane times the aspect: 2 * 1000 * tan(30 degrees) * 1.5, about 1732.
    // The orthographic width below does not depend on distance: 2 * 10 * 1.5 = 30.
    const float expected = 2.0F * 1000.0F * std::tan(30.0F * 3.14159265F / 180.0F) * 1.5F;
    EXPECT_NEAR(expected, camera.CalculateFarPlaneWorldSpaceLength(), expected * 1e-4F);
    camera.SetOrthographic(true);
    camera.SetOrthographicSize(10);
    EXPECT_NEAR(30.0F, camera.CalculateFarPlaneWorldSpaceLength(), 1e-2F);
}

// ---------------------------------------------------------------------------
// Culling

TEST_F(CameraTest, DegenerateCamerasNeitherCullNorRender)
{
    Camera& camera = MakeCamera();
    struct Case
    {
        const char* what;
        bool ortho;
        float nearClip;
        float farClip;
        Rectf rect;
        bool culls;
    };
    // A perspective view divides by distance, so a near plane at or behind the eye is rejected,
    // while an orthographic one accepts 0 and -1. Both kinds need depth between the planes and an
    // area to draw into; 0.00001 of 480 pixels is well below one pixel.
    const Case cases[] = {
        {"perspective", false, 0.3F, 1000, Rectf(0, 0, 1, 1), true},
        {"perspective, near 0", false, 0.0F, 1000, Rectf(0, 0, 1, 1), false},
        {"perspective, near -1", false, -1.0F, 1000, Rectf(0, 0, 1, 1), false},
        {"orthographic, near 0", true, 0.0F, 1000, Rectf(0, 0, 1, 1), true},
        {"orthographic, near -1", true, -1.0F, 1000, Rectf(0, 0, 1, 1), true},
        {"far equal to near", false, 5.0F, 5.0F, Rectf(0, 0, 1, 1), false},
        {"width 0.00001", false, 0.3F, 1000, Rectf(0, 0, 0.00001F, 1), false},
        {"height 0", false, 0.3F, 1000, Rectf(0, 0, 1, 0), false},
    };
    for (const Case& c : cases)
    {
        camera.SetOrthographic(c.ortho);
        camera.SetNear(c.nearClip);
        camera.SetFar(c.farClip);
        camera.SetNormalizedViewportRect(c.rect);
        // Cleared before DoCull, because OnPreCull comes from the cull and not from the render.
        // The camera is reused, so each case sets every field it depends on instead of relying on
        // the one before.
        gCameraEvents.clear();
        gl.Clear();
        camera.DoCull(false, camera.GetPosition(), true);
        camera.RenderCamera(Camera::kRenderFlagSetRenderTarget, nullptr, std::string());
        if (c.culls)
            EXPECT_EQ((std::vector<std::string>{"OnPreCull", "OnPreRender", "OnPostRender"}), gCameraEvents) << c.what;
        else
        {
            EXPECT_TRUE(gCameraEvents.empty()) << c.what;
            EXPECT_TRUE(GLCallsNamed("glClear(").empty()) << c.what;
        }
    }
}

TEST_F(CameraTest, RelativeLayerDistancesAreMeasuredFromTheFarPlane)
{
    Camera& camera = MakeCamera();
    float distances[Camera::kNumLayers] = {};
    distances[3] = 50;
    distances[5] = 2000;
    camera.SetLayerCullDistances(distances);
    float relative[Camera::kNumLayers];
    camera.GetRelativeCullDistances(relative);
    // Zero stands for a layer with no distance of its own and stays 0; it does not become -1000. A
    // set distance has the far plane subtracted: 50 - 1000 = -950 and 2000 - 1000 = 1000.
    EXPECT_EQ(0.0F, relative[0]);
    EXPECT_EQ(-950.0F, relative[3]);
    EXPECT_EQ(1000.0F, relative[5]);
}

TEST_F(CameraTest, LayerDistancesCullRenderersBeforeTheFarPlane)
{
    Camera& camera = MakeCamera();
    camera.SetFar(1000);
    FakeRenderer nearLayer3(Vector3f(0, 0, 100), 1, 3);
    FakeRenderer farLayer3(Vector3f(0, 0, 600), 1, 3);
    FakeRenderer farLayer0(Vector3f(0, 0, 600), 1, 0);
    FakeRenderer beyondFar(Vector3f(0, 0, 1100), 1, 0);
    nearLayer3.Join();
    farLayer3.Join();
    farLayer0.Join();
    beyondFar.Join();

    camera.DoCull(false, camera.GetPosition(), false);
    EXPECT_EQ(3u, camera.GetVisibleList().size()) << "all zeros: every layer ends at the far plane";

    float distances[Camera::kNumLayers] = {};
    // Layer 3 now ends at 500, so its renderer at 600 drops out while the one at 100 stays. The
    // renderer at 600 on layer 0 has no distance set and is still seen.
    distances[3] = 500;
    camera.SetLayerCullDistances(distances);
    camera.DoCull(false, camera.GetPosition(), false);
    EXPECT_EQ(2u, camera.GetVisibleList().size());
    EXPECT_EQ(nullptr, farLayer3.Slot()) << "layer 3 ends at 500";
    EXPECT_NE(nullptr, nearLayer3.Slot());
    EXPECT_NE(nullptr, farLayer0.Slot());

    // The mask and the distances apply together: only layer 3 is left, and of its two renderers
    // only the one within 500.
    camera.SetCullingMask(1u << 3);
    camera.DoCull(false, camera.GetPosition(), false);
    ASSERT_EQ(1u, camera.GetVisibleList().size());
    EXPECT_EQ(nearLayer3.Slot(), camera.GetVisibleList()[0]);
    // The renderers are locals and go away before TearDown destroys the camera, so the culler has
    // to let go of their slots first.
    camera.GetCuller().Flush();
}

TEST_F(CameraTest, DisabledCameraCullsOnlyWhenForced)
{
    Camera& camera = MakeCamera();
    FakeRenderer box(Vector3f(0, 0, 10), 1, 0);
    box.Join();
    camera.SetEnabled(false);
    camera.DoCull(false, camera.GetPosition(), false);
    EXPECT_TRUE(camera.GetVisibleList().empty());
    EXPECT_EQ((std::vector<std::string>{"OnPreCull"}), gCameraEvents) << "the message still goes out";
    // The first argument forces the cull. Without it a disabled camera still sends OnPreCull but
    // finds nothing visible.
    camera.DoCull(true, camera.GetPosition(), false);
    EXPECT_EQ(1u, camera.GetVisibleList().size());
    camera.GetCuller().Flush();
}

TEST_F(CameraTest, OneFrameRenderersAreCulledThenDroppedAfterTheRender)
{
    Camera& camera = MakeCamera();
    TransformOf(camera).SetPosition(Vector3f(0, 0, -10));
    Matrix4x4f placement;
    placement.SetIdentity();
    // The test never deletes this renderer, and it leaves the pointer alone after RenderCamera,
    // which empties the camera's list of one-frame renderers.
    IntermediateRenderer* renderer =
        new IntermediateRenderer(placement, nullptr, PPtr<Torvu::Material>(), 0, false, false, 0);
    AddIntermediateRenderer(renderer, &camera);
    camera.DoCull(false, camera.GetPosition(), true);
    ASSERT_EQ(1u, camera.GetVisibleList().size());
    EXPECT_EQ(&renderer->GetSlot(), camera.GetVisibleList()[0]);
    camera.RenderCamera(Camera::kRenderFlagSetRenderTarget, nullptr, std::string());
    EXPECT_TRUE(camera.GetIntermediateRenderers().empty());
}

// ---------------------------------------------------------------------------
// Rendering: order of messages and layers, clearing

TEST_F(CameraTest, MessagesAndLayersRunInRenderOrder)
{
    Camera& camera = MakeCamera();
    AddLayer(camera, "first");
    AddLayer(camera, "second");
    camera.DoCull(false, camera.GetPosition(), true);
    camera.RenderCamera(Camera::kRenderFlagSetRenderTarget, nullptr, std::string());
    // Layers nest around the scene: before it they run from the last added to the first, after it
    // from the first to the last. The layer added last therefore encloses the others, and
    // OnPreCull comes first because it belongs to the separate cull.
    const std::vector<std::string> expected = {"OnPreCull",    "second.PreRender", "first.PreRender",  "OnPreRender",
                                               "OnPostRender", "first.PostRender", "second.PostRender"};
    EXPECT_EQ(expected, gCameraEvents);
    // RenderCamera leaves its camera current. Putting the earlier one back is done by
    // StandaloneRender, tested further down.
    EXPECT_EQ(&camera, GetRenderManager().GetCurrentCamera());
}

TEST_F(CameraTest, ReplacementShaderRenderSendsNoMessagesButGivesLayersTheShader)
{
    Camera& camera = MakeCamera();
    AddLayer(camera, "layer");
    Shader* shader = static_cast<Shader*>(Object::Produce(ClassID(Shader)));
    // A shader passed in as an argument suppresses OnPreRender and OnPostRender but still reaches
    // the layers with its tag. OnPreCull is absent in both halves of this test because nothing
    // calls DoCull.
    camera.RenderCamera(Camera::kRenderFlagSetRenderTarget, shader, "RenderType");
    EXPECT_EQ((std::vector<std::string>{"layer.PreRender RenderType", "layer.PostRender RenderType"}), gCameraEvents);

    // The camera's own replacement is used when none is passed, messages and all.
    gCameraEvents.clear();
    camera.SetReplacementShader(shader, "Own");
    camera.RenderCamera(Camera::kRenderFlagSetRenderTarget, nullptr, std::string());
    EXPECT_EQ((std::vector<std::string>{"layer.PreRender Own", "OnPreRender", "OnPostRender", "layer.PostRender Own"}),
              gCameraEvents);
    // The camera's replacement is cleared before the shader is destroyed, so the camera does not
    // keep pointing at an object that is gone.
    camera.ResetReplacementShader();
    DestroyObject(shader);
}

TEST_F(CameraTest, DisabledCameraRunsItsPostLayersOnlyWhenAsked)
{
    Camera& camera = MakeCamera();
    AddLayer(camera, "layer");
    camera.SetEnabled(false);
    // A disabled camera left its layers' list alone; its layer is still registered.
    camera.RenderCamera(Camera::kRenderFlagSetRenderTarget, nullptr, std::string());
    EXPECT_EQ((std::vector<std::string>{"layer.PreRender", "OnPreRender", "OnPostRender"}), gCameraEvents);
    gCameraEvents.clear();
    // The flag affects only the calls after the scene. The layer's PreRender and the camera's
    // messages run for a disabled camera in both renders.
    camera.RenderCamera(Camera::kRenderFlagSetRenderTarget | Camera::kRenderFlagForcePostLayers, nullptr,
                        std::string());
    EXPECT_EQ((std::vector<std::string>{"layer.PreRender", "OnPreRender", "OnPostRender", "layer.PostRender"}),
              gCameraEvents);
}

TEST_F(CameraTest, DisablingALayerRemovesItAndEnablingAppendsIt)
{
    Camera& camera = MakeCamera();
    RecordingLayer& a = AddLayer(camera, "a");
    RecordingLayer& b = AddLayer(camera, "b");
    EXPECT_EQ((std::vector<CameraRenderable*>{&a, &b}), camera.GetRenderables());
    a.SetEnabled(false);
    EXPECT_EQ((std::vector<CameraRenderable*>{&b}), camera.GetRenderables());
    // Enabling appends and does not return the layer to its old place, so a layer that is turned
    // off and on changes its position in the render order.
    a.SetEnabled(true);
    EXPECT_EQ((std::vector<CameraRenderable*>{&b, &a}), camera.GetRenderables());

    // Only the first equal entry goes.
    camera.AddRenderable(&b);
    // The list was {b, a} and became {b, a, b}. Removing b takes the entry at the front and leaves
    // {a, b}; taking the last one would have left {b, a}.
    camera.RemoveRenderable(&b);
    EXPECT_EQ((std::vector<CameraRenderable*>{&a, &b}), camera.GetRenderables());
    camera.RemoveRenderable(&b);
}

TEST_F(CameraTest, LayersAddedOrRemovedFromTheirCallbacksRunAtMostOnce)
{
    Camera& camera = MakeCamera();
    typedef std::vector<std::string> Events;
    const Events pre = {"c.Pre", "b.Pre", "a.Pre", "OnPreRender", "OnPostRender"};
    struct Case
    {
        const char* what;
        // Layers a, b, c were added in that order; d is not a layer yet.
        std::function<void(Camera&, CallbackLayer& a, CallbackLayer& b, CallbackLayer& c, CallbackLayer& d)> act;
        Events events;
        Events nextRender;
    };
    // One walk over the layers covers those listed when it began, less any removed before their
    // turn. A layer removed after its call does not make a neighbour skip or repeat. When b adds d
    // before the scene, d misses that walk but is in the next one, so d.Post appears without
    // d.Pre; when a adds d after the scene, d is first heard in the next render.
    const Case cases[] = {
        {"c removes itself before the scene",
         [](Camera& camera, CallbackLayer&, CallbackLayer&, CallbackLayer& c, CallbackLayer&)
         { c.onPreRender = [&camera, &c]() { camera.RemoveRenderable(&c); }; },
         {"c.Pre", "b.Pre", "a.Pre", "OnPreRender", "OnPostRender", "a.Post", "b.Post"},
         {"b.Pre", "a.Pre", "OnPreRender", "OnPostRender", "a.Post", "b.Post"}},
        {"b removes itself after the scene",
         [](Camera& camera, CallbackLayer&, CallbackLayer& b, CallbackLayer&, CallbackLayer&)
         { b.onPostRender = [&camera, &b]() { camera.RemoveRenderable(&b); }; },
         {"c.Pre", "b.Pre", "a.Pre", "OnPreRender", "OnPostRender", "a.Post", "b.Post", "c.Post"},
         {"c.Pre", "a.Pre", "OnPreRender", "OnPostRender", "a.Post", "c.Post"}},
        {"c removes a, not called yet, before the scene",
         [](Camera& camera, CallbackLayer& a, CallbackLayer&, CallbackLayer& c, CallbackLayer&)
         { c.onPreRender = [&camera, &a]() { camera.RemoveRenderable(&a); }; },
         {"c.Pre", "b.Pre", "OnPreRender", "OnPostRender", "b.Post", "c.Post"},
         {"c.Pre", "b.Pre", "OnPreRender", "OnPostRender", "b.Post", "c.Post"}},
        {"b removes a, called already, after the scene",
         [](Camera& camera, CallbackLayer& a, CallbackLayer& b, CallbackLayer&, CallbackLayer&)
         { b.onPostRender = [&camera, &a]() { camera.RemoveRenderable(&a); }; },
         {"c.Pre", "b.Pre", "a.Pre", "OnPreRender", "OnPostRender", "a.Post", "b.Post", "c.Post"},
         {"c.Pre", "b.Pre", "OnPreRender", "OnPostRender", "b.Post", "c.Post"}},
        {"b adds d before the scene: d joins from the next walk, the post layers",
         [](Camera& camera, CallbackLayer&, CallbackLayer& b, CallbackLayer&, CallbackLayer& d)
         { b.onPreRender = [&camera, &d]() { camera.AddRenderable(&d); }; },
         {"c.Pre", "b.Pre", "a.Pre", "OnPreRender", "OnPostRender", "a.Post", "b.Post", "c.Post", "d.Post"},
         {"d.Pre", "c.Pre", "b.Pre", "a.Pre", "OnPreRender", "OnPostRender", "a.Post", "b.Post", "c.Post", "d.Post"}},
        {"a adds d after the scene",
         [](Camera& camera, CallbackLayer& a, CallbackLayer&, CallbackLayer&, CallbackLayer& d)
         { a.onPostRender = [&camera, &d]() { camera.AddRenderable(&d); }; },
         {"c.Pre", "b.Pre", "a.Pre", "OnPreRender", "OnPostRender", "a.Post", "b.Post", "c.Post"},
         {"d.Pre", "c.Pre", "b.Pre", "a.Pre", "OnPreRender", "OnPostRender", "a.Post", "b.Post", "c.Post", "d.Post"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CallbackLayer layerA("a"), layerB("b"), layerC("c"), layerD("d");
        for (CallbackLayer* layer : {&layerA, &layerB, &layerC})
            camera.AddRenderable(layer);
        // This only installs the callbacks; they act during the RenderCamera below. They capture
        // references to the layers of this iteration, not to the lambda's parameters, and so
        // remain usable after act returns.
        c.act(camera, layerA, layerB, layerC, layerD);
        gCameraEvents.clear();
        camera.RenderCamera(Camera::kRenderFlagSetRenderTarget, nullptr, std::string());
        EXPECT_EQ(c.events, gCameraEvents);

        for (CallbackLayer* layer : {&layerA, &layerB, &layerC, &layerD})
        {
            // With the callbacks emptied, the second render shows just the list that the first one
            // left behind, without further changes.
            layer->onPreRender = nullptr;
            layer->onPostRender = nullptr;
        }
        gCameraEvents.clear();
        camera.RenderCamera(Camera::kRenderFlagSetRenderTarget, nullptr, std::string());
        EXPECT_EQ(c.nextRender, gCameraEvents);
        // The camera holds plain pointers to layers that end with this iteration, so they have to
        // be taken out here. Removing one that is no longer listed changes nothing, which lets the
        // loop name all four in every case.
        for (CallbackLayer* layer : {&layerA, &layerB, &layerC, &layerD})
            camera.RemoveRenderable(layer);
        ASSERT_TRUE(camera.GetRenderables().empty());
    }
}

TEST_F(CameraTest, RenderingTheSameCameraFromInsideItsRenderIsRefused)
{
    Camera& camera = MakeCamera();
    Camera& other = MakeCamera("Other");
    FakeRenderer box(Vector3f(0, 0, 10), 1, 0);
    box.Join();
    camera.DoCull(false, camera.GetPosition(), false);
    ASSERT_EQ(1u, camera.GetVisibleList().size());
    // Remembered so that the end of the test can tell whether the visible list and the renderer's
    // slot are the same ones as before the refused calls.
    SceneSlot* const slot = box.Slot();
    ASSERT_NE(nullptr, slot);

    // From a layer, as a script's OnPostRender would: every way of rendering
    // or culling this camera again is refused and changes nothing; another
    // camera may render.
    CallbackLayer layer("layer");
    layer.onPreRender = [&]()
    {
        camera.DoCull(true, camera.GetPosition(), true);
        camera.RenderCamera(Camera::kRenderFlagSetRenderTarget, nullptr, std::string());
    };
    layer.onPostRender = [&]()
    {
        camera.StandaloneRender(0, nullptr, std::string());
        camera.StandaloneRender(1, nullptr, std::string());
        other.StandaloneRender(0, nullptr, std::string());
    };
    camera.AddRenderable(&layer);
    // The cull above has already recorded an OnPreCull, which would otherwise stand at the front
    // of the expected events.
    gCameraEvents.clear();
    {
        LogCapture log;
        camera.RenderCamera(Camera::kRenderFlagSetRenderTarget, nullptr, std::string());
        // Two refusals come from onPreRender, by DoCull and RenderCamera, and two from
        // onPostRender, by the two StandaloneRender calls. The render of the other camera adds
        // none, and the total count below shows that nothing else was logged.
        EXPECT_EQ(4, log.CountExact(kRecursiveRenderError, kError)) << log.Dump();
        EXPECT_EQ(4u, log.Count()) << log.Dump();
    }
    // The probe writes no camera name, so the order tells the two cameras apart: this camera's
    // cull was cleared from the log, which makes the trailing OnPreCull and the two messages after
    // it the other camera's.
    EXPECT_EQ((std::vector<std::string>{"layer.Pre", "OnPreRender", "OnPostRender", "layer.Post", "OnPreCull",
                                        "OnPreRender", "OnPostRender"}),
              gCameraEvents)
        << "only the other camera's render comes after the layer";
    ASSERT_EQ(1u, camera.GetVisibleList().size());
    EXPECT_EQ(slot, camera.GetVisibleList()[0]);
    EXPECT_EQ(slot, box.Slot()) << "the slot the render held was not released";
    EXPECT_EQ(&camera, GetRenderManager().GetCurrentCamera());
    EXPECT_FALSE(camera.IsRendering());

    // Once done, the camera renders again.
    camera.RemoveRenderable(&layer);
    LogCapture log;
    camera.StandaloneRender(0, nullptr, std::string());
    EXPECT_EQ(0u, log.Count()) << log.Dump();
    // Both cameras have culled, and the renderer is a local that ends before either is destroyed,
    // so both cullers release what they hold.
    camera.GetCuller().Flush();
    other.GetCuller().Flush();
}

TEST_F(CameraTest, BackgroundModesClearInsideTheViewport)
{
    Camera& camera = MakeCamera();
    camera.SetNormalizedViewportRect(Rectf(0, 0, 0.5F, 1));
    struct Case
    {
        int mode;
        std::vector<std::string> clears;
    };
    // The clear masks in OpenGL terms: 0x4100 is colour and depth together, 0x100 is depth alone.
    const std::string both = GLCall("glClear", 0x4100);
    const std::string depth = GLCall("glClear", 0x100);
    const Case cases[] = {
        {Camera::kSkybox, {both}}, // no sky material: as a solid colour
        {Camera::kSolidColor, {both}},
        {Camera::kDepthOnly, {depth}},
        {Camera::kDontClear, {}},
    };
    for (const Case& c : cases)
    {
        camera.SetClearFlags(c.mode);
        gl.Clear();
        camera.DoClear();
        EXPECT_EQ(c.clears, GLCallsNamed("glClear(")) << "mode " << c.mode;
        // Skybox mode is the first case, so it is the one that sends the scissor rectangle: half
        // of 480 by the full 320. Putting another mode in front of it would move the glScissor
        // call to that case.
        if (c.mode == Camera::kSkybox) // the device sends an unchanged rectangle only once
        {
            EXPECT_EQ((std::vector<std::string>{GLCall("glScissor", 0, 0, 240, 320)}), GLCallsNamed("glScissor("));
        }
        if (!c.clears.empty())
        {
            // 0x0C11 is GL_SCISSOR_TEST, 3089 in decimal, which is how the recorded calls spell it
            // and why the search below looks for "(3089)". Exactly one enable followed by one
            // disable is expected, so the test is not left on for later drawing.
            const std::vector<std::string> scissorTest = {GLCall("glEnable", 0x0C11), GLCall("glDisable", 0x0C11)};
            std::vector<std::string> toggles;
            for (const std::string& call : gl.Calls())
            {
                if (call.find("(3089)") != std::string::npos)
                    toggles.push_back(call);
            }
            EXPECT_EQ(scissorTest, toggles) << "mode " << c.mode;
        }
    }
}

TEST_F(CameraTest, SkyboxModeWithASkyClearsDepthThenDrawsTheSky)
{
    ScopedService<CameraEffects> sky(&gFakeSky);
    Camera& camera = MakeCamera();
    camera.SetClearFlags(Camera::kSkybox);
    // The two asserted capabilities decide the result: something is cleared before the sky, but
    // not the colour. That gives a depth-only clear, 0x100, and a sky that need not clear depth
    // itself.
    ASSERT_TRUE(gGraphicsCaps.clearsBeforeSkybox);
    ASSERT_FALSE(gGraphicsCaps.clearsColorBeforeSkybox);
    gl.Clear();
    camera.DoClear();
    EXPECT_EQ((std::vector<std::string>{GLCall("glClear", 0x100)}), GLCallsNamed("glClear("));
    EXPECT_EQ((std::vector<std::string>{"sky over the clear"}), gSkyDraws);

    // A device that clears nothing first lets the sky replace the depth clear.
    GraphicsCaps saved = gGraphicsCaps;
    // The capabilities are global, so they are restored straight after the one DoClear that needs
    // the change and before any result is checked.
    gGraphicsCaps.clearsBeforeSkybox = false;
    gSkyDraws.clear();
    gl.Clear();
    camera.DoClear();
    gGraphicsCaps = saved;
    EXPECT_TRUE(GLCallsNamed("glClear(").empty());
    EXPECT_EQ((std::vector<std::string>{"sky clearing depth"}), gSkyDraws);

    // Old clear bits become the skybox mode only with a sky component, a
    // scene sky material and a perspective camera.
    camera.SetClearFlags(16640);
    camera.HandleClearFlagsBackwardsCompatibility();
    EXPECT_EQ(Camera::kSolidColor, camera.GetClearFlags()) << "no scene sky material yet";

    RenderSettings* settings = static_cast<RenderSettings*>(Object::Produce(ClassID(RenderSettings)));
    settings->Reset();
    // The converter finds the scene's sky through the manager context, so the settings have to be
    // registered there before the material can count.
    SetManagerPtrInContext(ManagerContext::kRenderSettings, settings);
    Torvu::Material* sceneSky = Torvu::Material::CreateMaterial(*Shader::GetDefault(), 0);
    settings->SetSkyboxMaterial(sceneSky);
    camera.SetClearFlags(16640);
    camera.HandleClearFlagsBackwardsCompatibility();
    EXPECT_EQ(Camera::kSkybox, camera.GetClearFlags());
    // Sky component and scene material are both present now, so the projection is the only
    // difference from the case above.
    camera.SetOrthographic(true);
    camera.SetClearFlags(16640);
    camera.HandleClearFlagsBackwardsCompatibility();
    EXPECT_EQ(Camera::kSolidColor, camera.GetClearFlags());

    // The component's sky comes first; without a component, the scene's.
    EXPECT_EQ(kFakeSkyMaterial, camera.GetSkyboxMaterial());
    {
        // Replaces the fake sky with no component for the length of this block, which leaves the
        // scene's material as the only one to find.
        ScopedService<CameraEffects> noSky(nullptr);
        EXPECT_EQ(sceneSky, camera.GetSkyboxMaterial());
        // A sky material without anything to draw it: a solid-colour clear.
        camera.SetClearFlags(Camera::kSkybox);
        gl.Clear();
        camera.DoClear();
        EXPECT_EQ((std::vector<std::string>{GLCall("glClear", 0x4100)}), GLCallsNamed("glClear("));
    }
    // The settings leave the context before they are destroyed, so nothing can look them up
    // afterwards, and the material goes last because the settings refer to it.
    SetManagerPtrInContext(ManagerContext::kRenderSettings, nullptr);
    DestroyObject(settings);
    DestroyObject(sceneSky);
}

TEST_F(CameraTest, SetupLoadsTheViewportAndMatricesOnTheDevice)
{
    Camera& camera = MakeCamera();
    camera.SetNormalizedViewportRect(Rectf(0.5F, 0, 0.5F, 1));
    gl.Clear();
    camera.StandaloneSetup();
    EXPECT_EQ(&camera, GetRenderManager().GetCurrentCamera());
    const int* viewport = GetRenderManager().GetCurrentViewPort();
    // The right half of a 480 pixel window starts at 240 and is 240 wide. The render manager and
    // the device each keep a viewport of their own, so both are checked.
    EXPECT_EQ(240, viewport[0]);
    EXPECT_EQ(0, viewport[1]);
    EXPECT_EQ(240, viewport[2]);
    EXPECT_EQ(320, viewport[3]);
    int deviceViewport[4];
    device->GetViewport(deviceViewport);
    EXPECT_EQ(240, deviceViewport[0]);
    EXPECT_EQ(240, deviceViewport[2]);
    EXPECT_EQ(320, deviceViewport[3]);
}

TEST_F(CameraTest, InvertedProjectionFlipsTheDeviceViewportAndTheProjectionSign)
{
    Camera& camera = MakeCamera();
    camera.SetScreenViewportRect(Rectf(0, 20, 100, 50));
    Facetlang::GlobalPropertySheet* props = Facetlang::GetGlobalProperties(0);
    ASSERT_NE(nullptr, props);
    struct Case
    {
        bool invert;
        int deviceY;
        float sign;
    };
    // Window height 320: rows 20 to 70 from the bottom are rows 250 to 300
    // from the top.
    const Case cases[] = {{true, 250, -1.0F}, {false, 20, 1.0F}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.invert ? "inverted" : "upright");
        // The upright case comes second, so the device is left without inversion when the test
        // ends.
        device->SetInvertProjectionMatrix(c.invert);
        camera.DoSetup(Camera::kRenderFlagSetRenderTarget);
        const int* current = GetRenderManager().GetCurrentViewPort();
        EXPECT_EQ((std::vector<int>{0, 20, 100, 50}), std::vector<int>(current, current + 4)) << "the camera's own";
        int viewport[4];
        device->GetViewport(viewport);
        // On an inverted device y counts from the top: 320 - (20 + 50) = 250. The render manager
        // keeps the camera's own rectangle in both cases, so code that reads it sees no flip.
        EXPECT_EQ((std::vector<int>{0, c.deviceY, 100, 50}), std::vector<int>(viewport, viewport + 4));
        EXPECT_EQ(c.sign, props->GetVector(Facetlang::FastPropertyName("_ProjectionParams")).x);
    }
}

TEST_F(CameraTest, CameraShaderPropertiesGoToTheGlobalSheet)
{
    Camera& camera = MakeCamera();
    TransformOf(camera).SetPosition(Vector3f(3, 4, 5));
    camera.SetCameraShaderProps();
    Facetlang::GlobalPropertySheet* props = Facetlang::GetGlobalProperties(0);
    ASSERT_NE(nullptr, props);

    const Vector4f z = props->GetVector(Facetlang::FastPropertyName("_ZBufferParams"));
    // With near 0.3 and far 1000, far / near is 3333.3333. The four values are 1 - far / near, far
    // / near, and those two divided by the far distance, the last being 1 / near.
    EXPECT_NEAR(-3332.3333F, z.x, 1e-2F);
    EXPECT_NEAR(3333.3333F, z.y, 1e-2F);
    EXPECT_NEAR(-3.3323333F, z.z, 1e-5F);
    EXPECT_NEAR(3.3333333F, z.w, 1e-5F);

    const Vector4f p = props->GetVector(Facetlang::FastPropertyName("_ProjectionParams"));
    // The components are the sign of the projection, the near distance, the far distance and 1 /
    // far; the sign is 1 here because the device is not inverted.
    EXPECT_EQ(1.0F, p.x);
    EXPECT_FLOAT_EQ(0.3F, p.y);
    EXPECT_EQ(1000.0F, p.z);
    EXPECT_FLOAT_EQ(0.001F, p.w);

    // Rotation only: the camera's position does not reach the matrices.
    const Matrix4x4f* worldToCamera = props->GetMatrix(Facetlang::FastPropertyName("_WorldToCamera"));
    ASSERT_NE(nullptr, worldToCamera);
    // The camera stands at (3, 4, 5), so an identity here proves that the translation was removed
    // before the matrix was stored.
    ExpectMatrix(Matrix4x4f::identity, *worldToCamera);
    Matrix4x4f flipY;
    flipY.SetScale(Vector3f(1, -1, 1));
    const Matrix4x4f* cameraToWorld = props->GetMatrix(Facetlang::FastPropertyName("_CameraToWorld"));
    const Matrix4x4f* reflection = props->GetMatrix(Facetlang::FastPropertyName("_Reflection"));
    ASSERT_NE(nullptr, cameraToWorld);
    ASSERT_NE(nullptr, reflection);
    ExpectMatrix(flipY, *cameraToWorld);
    ExpectMatrix(flipY, *reflection);

    // No time manager in this environment: time 0.
    EXPECT_EQ(Vector4f(0, 0, 0, 0), props->GetVector(Facetlang::FastPropertyName("_Time")));
    // The cosine of 0 is 1, so all four components are 1 whatever factor the time is scaled by.
    EXPECT_EQ(Vector4f(1, 1, 1, 1), props->GetVector(Facetlang::FastPropertyName("_CosTime")));
}

TEST_F(CameraTest, VelocityAndShaderTimeFollowTheTimeManager)
{
    TimeManager* time = static_cast<TimeManager*>(Object::Produce(ClassID(TimeManager)));
    time->Reset();
    SetManagerPtrInContext(ManagerContext::kTimeManager, time);
    time->SetTime(1.0);
    time->SetTime(1.5); // half a second: inverse delta time 2

    Camera& camera = MakeCamera();
    TransformOf(camera).SetPosition(Vector3f(1, 0, -2));
    camera.RenderCamera(Camera::kRenderFlagSetRenderTarget, nullptr, std::string());
    // The movement since the last known position, the origin, times the inverse delta time: (1, 0,
    // -2) * 2 = (2, 0, -4). The second render finds the camera where the first left it, so its
    // velocity is zero.
    ExpectNear(Vector3f(2, 0, -4), camera.GetVelocity(), 1e-5F);
    camera.RenderCamera(Camera::kRenderFlagSetRenderTarget, nullptr, std::string());
    ExpectNear(Vector3f(0, 0, 0), camera.GetVelocity(), 1e-5F);

    Facetlang::GlobalPropertySheet* props = Facetlang::GetGlobalProperties(0);
    ASSERT_NE(nullptr, props);
    const float t = 1.5F;
    // The factors are 1/20, 1, 2 and 3, giving 0.075, 1.5, 3 and 4.5. The values are built with
    // the same float operations because they are compared exactly.
    const Vector4f expectedTime(t * 0.05F, t, t * 2, t * 3);
    EXPECT_EQ(expectedTime, props->GetVector(Facetlang::FastPropertyName("_Time")));
    const Vector4f sinTime = props->GetVector(Facetlang::FastPropertyName("_SinTime"));
    EXPECT_FLOAT_EQ(std::sin(t / 8), sinTime.x);
    EXPECT_FLOAT_EQ(std::sin(t), sinTime.w);
    const Vector4f piTime = props->GetVector(Facetlang::FastPropertyName("_PiTime"));
    EXPECT_FLOAT_EQ(t, piTime.x);
    // These components have pi taken off once they pass it: 3t = 4.5 becomes about 1.358 and 4t =
    // 6 about 2.858, while t = 1.5 is below pi and stays as it is.
    EXPECT_NEAR(3 * t - 3.14159265F, piTime.z, 1e-5F);
    EXPECT_NEAR(4 * t - 3.14159265F, piTime.w, 1e-5F);

    // The manager leaves the context before it is destroyed. Other tests here count on having no
    // time manager, where the shader time is 0.
    SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
    DestroyObject(time);
}

TEST_F(CameraTest, StandaloneRenderRestoresTheViewportAndCurrentCamera)
{
    Camera& other = MakeCamera("Other");
    Camera& camera = MakeCamera();
    camera.SetNormalizedViewportRect(Rectf(0, 0, 0.5F, 0.5F));
    GetRenderManager().SetCurrentCamera(&other);
    // Four different small numbers that no camera here would set, so finding them after the render
    // shows that the viewport was put back.
    device->SetViewport(1, 2, 3, 4);

    camera.StandaloneRender(0, nullptr, std::string());
    EXPECT_EQ((std::vector<std::string>{"OnPreCull", "OnPreRender", "OnPostRender"}), gCameraEvents);
    EXPECT_EQ(&other, GetRenderManager().GetCurrentCamera());
    int viewport[4];
    device->GetViewport(viewport);
    EXPECT_EQ(1, viewport[0]);
    EXPECT_EQ(2, viewport[1]);
    EXPECT_EQ(3, viewport[2]);
    EXPECT_EQ(4, viewport[3]);

    // The first argument is the only difference from the call above: with 1 the rendered camera
    // stays current instead of the one set before.
    camera.StandaloneRender(1, nullptr, std::string());
    EXPECT_EQ(&camera, GetRenderManager().GetCurrentCamera()) << "not restored";
}

TEST_F(CameraTest, RenderingIntoACubemapIsRefusedOnThisDevice)
{
    Camera& camera = MakeCamera();
    {
        LogCapture log;
        EXPECT_FALSE(camera.StandaloneRenderToCubemap(static_cast<Cubemap*>(nullptr), 63));
        EXPECT_EQ(1, log.CountExact("Cubemap is null", kError)) << log.Dump();
    }
    Cubemap* cubemap = static_cast<Cubemap*>(Object::Produce(ClassID(Cubemap)));
    struct Case
    {
        int format;
        int errors;
    };
    // Only the first format is reported as unsupported. The other two pass the format check and
    // are still refused, without a message, so callers have to look at the return value and not at
    // the log.
    const Case cases[] = {{kTexFormatAlpha8, 1}, {kTexFormatRGB24, 0}, {kTexFormatARGB32, 0}};
    for (const Case& c : cases)
    {
        ASSERT_TRUE(cubemap->InitTexture(4, 4, c.format));
        // The capture begins after InitTexture, so anything logged while the texture is set up is
        // not counted as an error of the render.
        LogCapture log;
        gCameraEvents.clear();
        EXPECT_FALSE(camera.StandaloneRenderToCubemap(cubemap, 63));
        EXPECT_EQ(c.errors, log.CountExact("Unsupported cubemap format - needs to be ARGB32 or RGB24", kError))
            << log.Dump();
        EXPECT_EQ(c.errors, static_cast<int>(log.Count())) << log.Dump();
        EXPECT_TRUE(gCameraEvents.empty()) << "nothing rendered";
    }
    DestroyObject(cubemap);
}

TEST_F(CameraTest, CubeFacesLookAlongTheSixAxes)
{
    // Face 4 (+z) from (1, 2, 3): the point 5 ahead lies on the view axis.
    const Vector3f ahead[] = {Vector3f(1, 0, 0),  Vector3f(-1, 0, 0), Vector3f(0, 1, 0),
                              Vector3f(0, -1, 0), Vector3f(0, 0, 1),  Vector3f(0, 0, -1)};
    const Vector3f eye(1, 2, 3);
    for (int face = 0; face < 6; face++)
    {
        const Matrix4x4f view = Camera::CalcCubeFaceWorldToCamera(face, eye);
        // The faces run +x, -x, +y, -y, +z, -z. For face 0 the point is (6, 2, 3), and since view
        // space looks down -z it has to come out as (0, 0, -5).
        const Vector3f p = view.MultiplyPoint3(eye + ahead[face] * 5.0F);
        ExpectNear(Vector3f(0, 0, -5), p, 1e-5F);
    }
}

// ---------------------------------------------------------------------------
// Registration with the render manager

TEST_F(CameraTest, DepthAndEnablingDecideTheRenderManagersOrder)
{
    Camera& a = MakeCamera("A");
    Camera& b = MakeCamera("B");
    auto onscreen = []()
    {
        std::vector<Camera*> cameras;
        for (const PPtr<Camera>& camera : GetRenderManager().GetOnscreenCameras())
            cameras.push_back(camera);
        return cameras;
    };
    EXPECT_EQ((std::vector<Camera*>{&a, &b}), onscreen());
    // Cameras are drawn from the lowest depth to the highest, and equal depths keep the order in
    // which they were registered. Changing the depth of a registered camera sorts it again at
    // once, so a moves behind b.
    a.SetDepth(5);
    EXPECT_EQ((std::vector<Camera*>{&b, &a}), onscreen());
    b.SetEnabled(false);
    EXPECT_EQ((std::vector<Camera*>{&a}), onscreen());
    b.SetDepth(10); // not registered: nothing to re-sort
    EXPECT_EQ((std::vector<Camera*>{&a}), onscreen());
    b.SetEnabled(true);
    // The depth of 10 set while b was disabled counts when it registers again, which puts it after
    // a at 5.
    EXPECT_EQ((std::vector<Camera*>{&a, &b}), onscreen());

    // A texture that is not a render texture is no target.
    Texture2D* texture = static_cast<Texture2D*>(Object::Produce(ClassID(Texture2D)));
    // The setter accepts a texture of any kind, but this one leaves the target null, and the
    // camera stays in the onscreen list.
    a.SetTargetTexture(texture);
    EXPECT_EQ(nullptr, a.GetTargetTexture());
    EXPECT_EQ((std::vector<Camera*>{&a, &b}), onscreen());
    DestroyObject(texture);
}

TEST_F(CameraTest, CreatedCamerasAreResortedOnAwakeButLoadedOnesAreNot)
{
    Camera& a = MakeCamera("A");
    Camera& b = MakeCamera("B");
    Camera& deep = MakeCamera("Deep");
    deep.SetDepth(5);
    auto onscreen = []()
    {
        std::vector<Camera*> cameras;
        for (const PPtr<Camera>& camera : GetRenderManager().GetOnscreenCameras())
            cameras.push_back(camera);
        return cameras;
    };
    ASSERT_EQ((std::vector<Camera*>{&a, &b, &deep}), onscreen());

    // As a clone's fields are written after it joined the manager: the depth
    // changes without re-sorting.
    a.CopyFrom(deep);
    EXPECT_EQ(5.0F, a.GetDepth());
    EXPECT_EQ((std::vector<Camera*>{&a, &b, &deep}), onscreen());
    a.AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ((std::vector<Camera*>{&a, &b, &deep}), onscreen()) << "loaded: sorted when it was added";
    a.AwakeFromLoad(kDefaultAwakeFromLoad);
    // Now at depth 5, a leaves the list and is added again. It lands behind deep, which has the
    // same depth but was registered earlier.
    EXPECT_EQ((std::vector<Camera*>{&b, &deep, &a}), onscreen()) << "created or cloned: removed and added again";

    // Not registered (disabled): nothing to re-sort, and it stays out.
    b.SetEnabled(false);
    b.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ((std::vector<Camera*>{&deep, &a}), onscreen());
}

TEST_F(CameraTest, CamerasCanBeMadeWithoutARenderManager)
{
    // The data builder makes scenes without one.
    Object* manager = GetRenderManagerPtr();
    SetManagerPtrInContext(ManagerContext::kRenderManager, nullptr);
    // Made without MakeObject, so the fixture does not own it. It has to be destroyed further down
    // while there is still no render manager, since it never registered with one.
    Torvu::GameObject& go = MakeGameObject("Tool camera", "Camera", "CameraMessageProbe");
    Camera& camera = *go.QueryComponent<Camera>();
    camera.SetDepth(2);
    camera.AwakeFromLoad(kDefaultAwakeFromLoad);

    // Culling and rendering do nothing there; nothing breaks.
    FakeRenderer box(Vector3f(0, 0, 10), 1, 0);
    box.Join();
    gl.Clear();
    camera.DoCull(true, camera.GetPosition(), false);
    camera.RenderCamera(Camera::kRenderFlagSetRenderTarget, nullptr, std::string());
    camera.StandaloneSetup();
    camera.StandaloneRender(0, nullptr, std::string());
    camera.StandaloneRender(1, nullptr, std::string());
    EXPECT_TRUE(camera.GetVisibleList().empty());
    EXPECT_EQ(nullptr, box.Slot());
    EXPECT_TRUE(gCameraEvents.empty());
    EXPECT_TRUE(gl.Calls().empty()) << gl.Dump();

    camera.SetEnabled(false);
    DestroyGameObject(go);
    // TearDown calls GetRenderManager, so the manager has to be back in the context before the
    // test ends, and only after the tool camera is gone.
    SetManagerPtrInContext(ManagerContext::kRenderManager, manager);
}

TEST_F(CameraTest, CopyFromTakesEverythingButLayerDistancesAndProjectionKind)
{
    Camera& source = MakeCamera("Source");
    Camera& camera = MakeCamera();
    TransformOf(source).SetPosition(Vector3f(1, 2, 3));
    TransformOf(source).SetLocalScale(Vector3f(2, 2, 2));
    source.GetGameObject().SetLayer(9);
    source.SetClearFlags(Camera::kDepthOnly);
    source.SetBackgroundColor(ColorRGBAf(1, 0, 0, 1));
    source.SetNormalizedViewportRect(Rectf(0, 0, 0.5F, 0.5F));
    source.SetFov(10);
    source.SetOrthographic(true);
    Matrix4x4f explicitProjection;
    explicitProjection.SetScale(Vector3f(3, 3, 3));
    // An explicit matrix on the source, so that the copy could take over either the matrix or the
    // fact that it is explicit; the checks below show it takes over neither.
    source.SetProjectionMatrix(explicitProjection);
    float distances[Camera::kNumLayers] = {};
    distances[1] = 7;
    source.SetLayerCullDistances(distances);

    camera.CopyFrom(source);
    ExpectNear(Vector3f(1, 2, 3), TransformOf(camera).GetPosition(), 1e-5F);
    EXPECT_EQ(Vector3f(2, 2, 2), TransformOf(camera).GetLocalScale());
    EXPECT_EQ(9, camera.GetGameObject().GetLayer());
    EXPECT_EQ(Camera::kDepthOnly, camera.GetClearFlags());
    EXPECT_EQ(ColorRGBAf(1, 0, 0, 1), camera.GetBackgroundColor());
    EXPECT_EQ(Rectf(0, 0, 0.5F, 0.5F), camera.GetNormalizedViewportRect());
    EXPECT_EQ(10.0F, camera.GetFov());
    EXPECT_TRUE(camera.GetOrthographic());
    // The source has 7 for this layer. The copy keeps its own 0, which means the layer ends at the
    // far plane.
    EXPECT_EQ(0.0F, camera.GetLayerCullDistances()[1]);
    EXPECT_TRUE(camera.IsImplicitProjectionMatrix()) << "keeps its own projection kind";
    // The copied projection is marked dirty, so this camera, implicit, builds
    // its own from the copied values.
    Matrix4x4f ortho;
    // The copied viewport is half the window both ways, 240 x 160, so the aspect is still 1.5. The
    // orthographic size was left at 100, which gives 100 up and down and 150 to each side.
    ortho.SetOrtho(-150, 150, -100, 100, 0.3F, 1000);
    ExpectMatrix(ortho, camera.GetProjectionMatrix(), 1e-4F);
}
