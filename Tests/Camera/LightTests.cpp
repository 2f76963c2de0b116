/*
 * Tests Light components against a recording GL device, from default values and the stored form to
 * per-pixel and per-vertex set-up, the active-light set, halos and generated cube cookies. A test
 * changes a light through its setters, then reads the effect from the light's getters, its
 * property sheet, the render settings, the device state or the recorded GL calls. Lights from
 * MakeLight sit on a game object and go at tear-down, while lights produced directly have no game
 * object and are destroyed by the test itself. Where GL calls are counted, the record is cleared
 * just before the call under test, because set-up also reaches the device. The halo tests install
 * a fake service that writes to two file-wide logs, which their fixture resets before each test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "External/facetlang/Library/FacetlangRuntime.h"
#include "External/facetlang/Library/PropertySheet.h"
#include "External/facetlang/Library/ShaderKeywords.h"
#include "External/facetlang/Library/TexEnv.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectSerialization.h"
#include "Runtime/Camera/CameraEffects.h"
#include "Runtime/Camera/Culler.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/GfxDevice/opengles/DeviceStateGL.h"
#include "Runtime/GfxDevice/opengles/GraphicsCaps.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Serialize/ProxyTransfer.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/SerializeFiles/SerializedFile.h"
#include "Runtime/SerializeWriter/SerializedFileWriter.h"
#include "Runtime/Utilities/Service.h"
#include "Tests/Camera/CameraTestEnvironment.h"
#include "Tests/Camera/LightTestSupport.h"
#include "Tests/GfxDevice/RecordedDeviceTest.h"
#include "Tests/TestSupport/LogCapture.h"

namespace light_tests
{
using Facetlang::GlobalPropertySheet;

namespace
{
// The counter lasts for the whole process, so no two calls return the same ID: first 500002, then
// 500004.
int NextInstanceID()
{
    static int next = 500000;
    next += 2;
    return next;
}

// Multiplies matrix by column vector, with Get taking row, then column. The result is not divided
// by w, so a caller with a projective matrix must do that itself.
Vector4f Apply(const Matrix4x4f& m, const Vector4f& v)
{
    Vector4f r;
    r.x = m.Get(0, 0) * v.x + m.Get(0, 1) * v.y + m.Get(0, 2) * v.z + m.Get(0, 3) * v.w;
    r.y = m.Get(1, 0) * v.x + m.Get(1, 1) * v.y + m.Get(1, 2) * v.z + m.Get(1, 3) * v.w;
    r.z = m.Get(2, 0) * v.x + m.Get(2, 1) * v.y + m.Get(2, 2) * v.z + m.Get(2, 3) * v.w;
    r.w = m.Get(3, 0) * v.x + m.Get(3, 1) * v.y + m.Get(3, 2) * v.z + m.Get(3, 3) * v.w;
    return r;
}

// Textures made by a test, destroyed with it.
struct TextureScope
{
    // Owns these objects; the destructor destroys them in the order they were made.
    std::vector<Object*> made;

    // Produces the object by T's class ID, which is what makes the cast to T valid. The scope
    // keeps ownership, so a caller must not destroy the returned texture.
    template<class T>
    T* Make(int width, int height)
    {
        T* texture = static_cast<T*>(Object::Produce(T::GetClassIDStatic()));
        texture->InitTexture(width, height, kTexFormatRGBA32, 0, 1);
        made.push_back(texture);
        return texture;
    }
    // Runs when the test body ends, before TearDown. Lights from MakeLight therefore outlive the
    // textures they were given as cookies.
    ~TextureScope()
    {
        for (Object* object : made)
            DestroyObject(object);
    }
};

// What the installed halo and flare service was told.
struct EffectLog
{
    // Incremented before use, so the first handle after a reset is 41. No handle is ever 0, the
    // value a light reports when it has no halo or flare.
    int nextHandle = 40;
    // Handles in the order they were issued. Deleting does not remove them from here, so the
    // number of live effects is the size of this list less that of the deleted one.
    std::vector<int> added;
    std::vector<int> deleted;
    // The last values are overwritten by each update, so they show the final call; the update
    // count tells how many there were.
    int lastHandle = 0;
    Vector3f lastPosition;
    ColorRGBA32 lastColor;
    float lastSize = 0;
    uint32_t lastLayerMask = 0;
    int updates = 0;
    // This and the brightness are written by flare updates alone; in the halo log they keep their
    // initial values. The size, in turn, is written by halo updates alone.
    bool lastDirectional = false;
    float lastBrightness = 0;
};
// The logs live outside the fake service, so tests can read them directly. They survive from test
// to test and have to be reset in SetUp.
EffectLog gHalos;
EffectLog gFlares;

// Draws nothing and holds no state: halo calls go to one log and flare calls to the other. Handles
// are not checked, so an update or a deletion with a wrong handle is recorded as it came and shows
// up in the test's comparison.
class FakeEffects : public CameraEffects
{
public:
    int AddHalo() override;
    void UpdateHalo(int handle, const Vector3f& position, const ColorRGBA32& color, float size,
                    uint32_t layerMask) override;
    void DeleteHalo(int handle) override;
    int AddFlare() override;
    void UpdateFlare(int handle, Object& flare, const Vector3f& where, bool directional, float brightness,
                     const ColorRGBA32& color, uint32_t layerMask) override;
    void DeleteFlare(int handle) override;
};

// Stores and returns the same new handle, so a test can compare the first entry in the log with
// the handle the light kept.
int FakeEffects::AddHalo()
{
    gHalos.added.push_back(++gHalos.nextHandle);
    return gHalos.nextHandle;
}
void FakeEffects::UpdateHalo(int handle, const Vector3f& position, const ColorRGBA32& color, float size,
                             uint32_t layerMask)
{
    gHalos.updates++;
    gHalos.lastHandle = handle;
    gHalos.lastPosition = position;
    gHalos.lastColor = color;
    gHalos.lastSize = size;
    gHalos.lastLayerMask = layerMask;
}
// A handle deleted twice appears twice, so comparing the whole list also catches a repeated
// deletion.
void FakeEffects::DeleteHalo(int handle)
{
    gHalos.deleted.push_back(handle);
}
// Flares count separately from halos, so the first of either kind gets 41. Equal numbers in the
// two logs say nothing about the effects being related.
int FakeEffects::AddFlare()
{
    gFlares.added.push_back(++gFlares.nextHandle);
    return gFlares.nextHandle;
}
// The flare object is left unnamed and is not recorded; the other arguments are.
void FakeEffects::UpdateFlare(int handle, Object&, const Vector3f& where, bool directional, float brightness,
                              const ColorRGBA32& color, uint32_t layerMask)
{
    gFlares.updates++;
    gFlares.lastHandle = handle;
    gFlares.lastPosition = where;
    gFlares.lastDirectional = directional;
    gFlares.lastBrightness = brightness;
    gFlares.lastColor = color;
    gFlares.lastLayerMask = layerMask;
}
void FakeEffects::DeleteFlare(int handle)
{
    gFlares.deleted.push_back(handle);
}
// One shared instance is enough because all the state is in the logs.
FakeEffects gFakeEffects;
} // namespace

// The light fixture, with no light keyword set yet.
class LightTest : public LightTestBase
{
protected:
    // The current keyword belongs to the class and not to a light, so without the reset a test
    // would start with whatever the previous one left set. The base set-up comes first because it
    // brings up the device and the shader globals.
    void SetUp() override
    {
        LightTestBase::SetUp();
        Light::ResetCurrentLightKeyword();
    }

    // Looks for the light by address, so an equal but different light does not count. An empty set
    // gives false.
    bool InActiveSet(const Light& light) const
    {
        for (const RenderSettings::LightInfo& info : settings->GetLights())
            if (info.light == &light)
                return true;
        return false;
    }
};

// ---------------------------------------------------------------------------
// Values and the stored form

TEST_F(LightTest, ConstructionAndResetGiveTheDefaults)
{
    // Produced without a game object, so the fixture does not know of it and the test has to
    // destroy it at the end.
    Light& light = *static_cast<Light*>(Object::Produce(ClassID(Light)));
    EXPECT_EQ(Light::kKeywordDirectional, light.GetKeywordIndex());
    EXPECT_EQ(Light::kTexModeNone, light.GetFirstTextureMode());
    EXPECT_EQ(-1, light.GetShadows().m_Resolution);
    // The first pass sees the constructed values, then the end of the loop body changes them and
    // calls Reset. The second pass must find the same defaults again.
    for (int pass = 0; pass < 2; pass++)
    {
        SCOPED_TRACE(pass == 0 ? "constructed" : "reset");
        EXPECT_EQ(Light::kLightPoint, light.GetType());
        EXPECT_EQ(ColorRGBAf(1, 1, 1, 1), light.GetColor());
        EXPECT_EQ(1.0F, light.GetIntensity());
        EXPECT_EQ(10.0F, light.GetRange());
        EXPECT_EQ(30.0F, light.GetSpotAngle());
        EXPECT_TRUE(light.GetAttenuate());
        EXPECT_FALSE(light.GetDrawHalo());
        EXPECT_EQ(0, light.GetRenderMode());
        EXPECT_EQ(0xFFFFFFFFu, light.GetCullingMask());
        EXPECT_EQ(0, light.GetCookieInstanceID());
        EXPECT_EQ(0, light.GetFlareInstanceID());
        const ShadowSettings& shadows = light.GetShadows();
        EXPECT_EQ(0, shadows.m_Type);
        EXPECT_EQ(-1, shadows.m_Resolution);
        EXPECT_EQ(0.8F, shadows.m_Strength);
        EXPECT_EQ(1, shadows.m_Projection);
        EXPECT_EQ(0.07F, shadows.m_ConstantBias);
        EXPECT_EQ(0.01F, shadows.m_ObjectSizeBias);

        // Each value set here differs from its default, so a field that Reset left alone would
        // fail in the second pass.
        light.SetType(Light::kLightSpot);
        light.SetColor(ColorRGBAf(0.5F, 0, 0, 1));
        light.SetIntensity(3);
        light.SetRange(4);
        light.SetSpotAngle(70);
        light.SetAttenuate(false);
        light.SetRenderMode(2);
        light.SetCullingMask(5);
        light.GetShadowsWriteable().m_Strength = 0.1F;
        light.Reset();
    }
    // The sheet exists from the start with the light's common properties.
    GlobalPropertySheet& sheet = light.GetPropertySheet();
    // Walks the enumerators from first to last, so it relies on their being consecutive. A
    // property added between the two ends is covered without a change here.
    for (int i = Facetlang::kCommonLightColor0; i <= Facetlang::kCommonObjectCenterModelLightColor0; i++)
        EXPECT_NE(nullptr, sheet.GetCommonColor(i)) << i;
    for (int i = Facetlang::kCommonObject2Light0; i <= Facetlang::kCommonSpotlightProjectionMatrixB0; i++)
        EXPECT_NE(nullptr, sheet.GetCommonMatrix(i)) << i;
    DestroyObject(&light);
}

TEST_F(LightTest, IntensityFromScriptsIsClampedAndEveryLightingChangeBumpsTheVersion)
{
    Light& light = MakeLight(Light::kLightPoint);
    // Differences are compared, not absolute versions, so the test does not depend on how far
    // set-up has already advanced the number.
    int version = light.GetLightVersion();
    // Intensity is held to 0 through 8: 9 becomes 8 and -1 becomes 0. Both calls count as changes,
    // hence the version rises by 2.
    light.SetIntensity(9);
    EXPECT_EQ(8.0F, light.GetIntensity());
    light.SetIntensity(-1);
    EXPECT_EQ(0.0F, light.GetIntensity());
    EXPECT_EQ(version + 2, light.GetLightVersion());
    version = light.GetLightVersion();
    // Five setters, one step each. A setter that did not advance the version would let a vertex
    // light slot keep outdated values.
    light.SetColor(ColorRGBAf(1, 0, 0, 1));
    light.SetRange(3);
    light.SetSpotAngle(20);
    light.SetAttenuate(false);
    light.SetType(Light::kLightSpot);
    EXPECT_EQ(version + 5, light.GetLightVersion());
    version = light.GetLightVersion();
    // No method of the light is called here. The move has to reach the light through its transform
    // and must count once.
    light.GetGameObject().QueryComponent<Transform>()->SetPosition(Vector3f(1, 0, 0));
    EXPECT_EQ(version + 1, light.GetLightVersion());
}

TEST_F(LightTest, TypeTreeHasTheStoredFieldsInOrder)
{
    Light& light = *static_cast<Light*>(Object::Produce(ClassID(Light)));
    TypeTree tree;
    GenerateTypeTree(light, tree);
    EXPECT_EQ("Light", tree.m_TypeName);
    EXPECT_EQ(2, tree.m_Version);

    struct Field
    {
        const char* name;
        const char* type;
        int metaFlags;
    };
    // The order matters as much as the content, because the loop below walks this table and the
    // tree's children in step.
    const Field fields[] = {
        {"m_GameObject", "PPtr<GameObject>", 0x10061},
        {"m_Enabled", "UInt8", 0x4001},
        {"m_Type", "int", 0x800},
        {"m_Color", "ColorRGBA", 0x2800},
        {"m_Attenuate", "bool", 0x4000},
        {"m_Intensity", "float", 0},
        {"m_Range", "float", 0x800},
        {"m_SpotAngle", "float", 0x800},
        {"m_Shadows", "ShadowSettings", 0},
        {"m_Cookie", "PPtr<Texture>", 0},
        {"m_DrawHalo", "bool", 0x4800},
        {"m_Flare", "PPtr<Flare>", 0},
        {"m_RenderMode", "int", 0},
        {"m_CullingMask", "BitField", 0},
    };
    // Asserted before the loop, which advances the node once per expected field and would run past
    // the end of a shorter tree.
    ASSERT_EQ(sizeof(fields) / sizeof(fields[0]), tree.m_Children.size()) << tree.DebugString();
    TypeTree::const_iterator node = tree.m_Children.begin();
    for (const Field& field : fields)
    {
        SCOPED_TRACE(field.name);
        EXPECT_EQ(field.name, node->m_FieldName);
        // The type name of m_Enabled is left out of the comparison; its field name and flags are
        // still checked.
        if (std::strcmp(field.name, "m_Enabled") != 0)
        {
            EXPECT_EQ(field.type, node->m_TypeName);
        }
        // The mask holds the expected bits plus 0x4800. Bits 0x4000 and 0x800 must therefore match
        // exactly, and other bits count only where the table expects them. For m_Color, 0x2800
        // gives the mask 0x6800: 0x2000 and 0x800 must be set and 0x4000 must be clear.
        EXPECT_EQ(field.metaFlags, node->m_MetaFlags & (field.metaFlags | 0x4800));
        ++node;
    }

    const char* shadowFields[] = {"m_Type",       "m_Resolution",   "m_Strength",
                                  "m_Projection", "m_ConstantBias", "m_ObjectSizeBias"};
    const TypeTree* shadows = FindAttributeInTypeTree(tree, "m_Shadows");
    // Stops here on a missing node, since the next lines dereference it.
    ASSERT_NE(nullptr, shadows);
    ASSERT_EQ(6u, shadows->m_Children.size());
    TypeTree::const_iterator child = shadows->m_Children.begin();
    for (const char* name : shadowFields)
    {
        EXPECT_EQ(name, child->m_FieldName);
        // Among the shadow fields m_Type must have bit 0x800 set and the others must have it
        // clear. Bits outside that one are not looked at.
        EXPECT_EQ(std::strcmp(name, "m_Type") == 0 ? 0x800 : 0, child->m_MetaFlags & 0x800) << name;
        ++child;
    }
    DestroyObject(&light);
}

// Runs the same body once for each byte order, so a field that is not swapped properly fails in
// one of the two runs.
class LightFileRoundTrip : public LightTest, public testing::WithParamInterface<SerializedFileWriter::ByteOrder>
{
};

TEST_P(LightFileRoundTrip, WrittenLightReadsBackWithEveryField)
{
    TextureScope textures;
    // Square on purpose: a spot light drops a cookie whose width and height differ, and the
    // reference would then be lost before anything is written.
    Texture2D* cookie = textures.Make<Texture2D>(8, 8);
    Light& light = *static_cast<Light*>(Object::Produce(ClassID(Light)));
    // The type has to be set before the cookie. A new light is a point light, and a point light
    // drops a 2D cookie.
    light.SetType(Light::kLightSpot);
    light.SetColor(ColorRGBAf(0.25F, 0.5F, 0.75F, 0.5F));
    light.SetAttenuate(false);
    light.SetIntensity(2.5F);
    light.SetRange(42);
    light.SetSpotAngle(55);
    // The shadow values all differ from the defaults, so a field that was not read back would
    // show. The biases 1.5 and 0.5 also lie inside the limits of 10 and 1, so the consistency
    // check leaves them as they are.
    ShadowSettings& shadows = light.GetShadowsWriteable();
    shadows.m_Type = 2;
    shadows.m_Resolution = 3;
    shadows.m_Strength = 0.25F;
    shadows.m_Projection = 0;
    shadows.m_ConstantBias = 1.5F;
    shadows.m_ObjectSizeBias = 0.5F;
    light.SetCookie(cookie);
    light.SetDrawHalo(true);
    light.SetRenderMode(Light::kRenderImportant);
    light.SetCullingMask(0x00FF00F0u);

    SerializedFileWriter writer;
    // File IDs follow the order of adding: the light is object 1 and the cookie object 2. The
    // cookie check after reading relies on that 2.
    ASSERT_EQ(1, writer.AddObject(light));
    ASSERT_EQ(2, writer.AddObject(*cookie));
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(writer.WriteToMemory(bytes, GetParam()));

    SerializedFile file;
    ASSERT_TRUE(file.InitializeMemory("light", bytes.data(), static_cast<int>(bytes.size()), 0));
    // Capturing starts after writing and opening the file, so the count covers just the reading of
    // the object.
    LogCapture log;
    // The original light is still loaded, so the copy needs an instance ID of its own.
    Light* read = static_cast<Light*>(file.ReadObject(1, NextInstanceID(), kCreateObjectDefault));
    ASSERT_NE(nullptr, read);
    EXPECT_EQ(0u, log.Count()) << log.Dump();
    EXPECT_EQ(Light::kLightSpot, read->GetType());
    EXPECT_EQ(light.GetColor(), read->GetColor());
    EXPECT_FALSE(read->GetAttenuate());
    EXPECT_EQ(2.5F, read->GetIntensity());
    EXPECT_EQ(42.0F, read->GetRange());
    EXPECT_EQ(55.0F, read->GetSpotAngle());
    EXPECT_EQ(2, read->GetShadows().m_Type);
    EXPECT_EQ(3, read->GetShadows().m_Resolution);
    EXPECT_EQ(0.25F, read->GetShadows().m_Strength);
    EXPECT_EQ(0, read->GetShadows().m_Projection);
    EXPECT_EQ(1.5F, read->GetShadows().m_ConstantBias);
    EXPECT_EQ(0.5F, read->GetShadows().m_ObjectSizeBias);
    // Without a persistent manager a reference within the file reads as its file ID.
    EXPECT_EQ(2, read->GetCookieInstanceID());
    EXPECT_TRUE(read->GetDrawHalo());
    EXPECT_EQ(Light::kRenderImportant, read->GetRenderMode());
    EXPECT_EQ(0x00FF00F0u, read->GetCullingMask());
    // Neither light has a game object, so both are destroyed here and not by the fixture.
    DestroyObject(read);
    DestroyObject(&light);
}

INSTANTIATE_TEST_SUITE_P(ByteOrders, LightFileRoundTrip,
                         testing::Values(SerializedFileWriter::kLittleEndian, SerializedFileWriter::kBigEndian));

// ---------------------------------------------------------------------------
// Consistency

TEST_F(LightTest, CheckConsistencyDropsCookiesOfTheWrongKind)
{
    TextureScope textures;
    Texture2D* square = textures.Make<Texture2D>(8, 8);
    Texture2D* wide = textures.Make<Texture2D>(16, 8);
    Cubemap* cube = textures.Make<Cubemap>(8, 8);
    // The cookie is offered to a light of the given type. When it is not kept, the light's cookie
    // ID must be 0, and a report is expected only where the shape, not the class, was the reason.
    struct Case
    {
        int type;
        Texture* cookie;
        bool kept;
        bool reportsNotSquare;
    };
    // Point lights take cube maps and spots take square 2D textures, while a directional light
    // accepts a 2D texture of any shape. The 16 × 8 texture is thus kept on a directional light
    // but dropped with a message on a spot. A texture of the wrong class is dropped without that
    // message.
    const Case cases[] = {
        {Light::kLightPoint, cube, true, false},        {Light::kLightPoint, square, false, false},
        {Light::kLightSpot, square, true, false},       {Light::kLightSpot, cube, false, false},
        {Light::kLightSpot, wide, false, true},         {Light::kLightDirectional, wide, true, false},
        {Light::kLightDirectional, cube, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " cookie " << c.cookie->GetClassName());
        // A new light for each row, so no cookie or type is carried over from the row before.
        Light& light = *static_cast<Light*>(Object::Produce(ClassID(Light)));
        // Comes before SetCookie, which judges the cookie by the type the light has at that
        // moment.
        light.SetType(c.type);
        LogCapture log;
        light.SetCookie(c.cookie);
        EXPECT_EQ(c.kept ? c.cookie->GetInstanceID() : 0, light.GetCookieInstanceID());
        const int reported =
            log.CountExact("Spotlight cookies must be square (width and height must be equal)", kError);
        EXPECT_EQ(c.reportsNotSquare ? 1 : 0, reported) << log.Dump();
        // The first log entry is read only when the message was found, so an empty log is never
        // indexed.
        if (reported == 1)
        {
            EXPECT_EQ("Runtime/Camera/Light", log.Entries()[0].file);
            EXPECT_EQ(191, log.Entries()[0].line);
            EXPECT_EQ(&light, log.Entries()[0].context);
        }
        DestroyObject(&light);
    }
}

TEST_F(LightTest, CheckConsistencyClampsRangeAngleAndShadowBiases)
{
    struct Case
    {
        float range, angle, constantBias, sizeBias;
        float expectRange, expectAngle, expectConstantBias, expectSizeBias;
    };
    // The rows lie below the limits, above them, exactly on them and inside them. The limits are 1
    // to 179 for the angle, 0 to 10 for the constant bias and 0 to 1 for the size bias. The range
    // has a lower limit of 0, and no row tests an upper one.
    const Case cases[] = {
        {-1, 0, -1, -1, 0, 1, 0, 0},
        {5, 180, 11, 2, 5, 179, 10, 1},
        {0, 1, 10, 1, 0, 1, 10, 1},
        {3, 90, 0.5F, 0.5F, 3, 90, 0.5F, 0.5F},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "range " << c.range << " angle " << c.angle);
        Light& light = *static_cast<Light*>(Object::Produce(ClassID(Light)));
        light.SetRange(c.range);
        light.SetSpotAngle(c.angle);
        // The biases are written straight into the struct, past any setter, so it takes the
        // CheckConsistency call below to bring them into their limits.
        light.GetShadowsWriteable().m_ConstantBias = c.constantBias;
        light.GetShadowsWriteable().m_ObjectSizeBias = c.sizeBias;
        light.CheckConsistency();
        EXPECT_EQ(c.expectRange, light.GetRange());
        EXPECT_EQ(c.expectAngle, light.GetSpotAngle());
        EXPECT_EQ(c.expectConstantBias, light.GetShadows().m_ConstantBias);
        EXPECT_EQ(c.expectSizeBias, light.GetShadows().m_ObjectSizeBias);
        DestroyObject(&light);
    }
}

// ---------------------------------------------------------------------------
// Attenuation, colour, importance, bounds

TEST_F(LightTest, AttenuationAndColourAtKnownDistances)
{
    Light& point = MakeLight(Light::kLightPoint, Vector3f(1, 2, 3));
    point.SetRange(10);
    point.SetColor(ColorRGBAf(1, 0.5F, 0.25F, 1));
    point.SetIntensity(2);
    // The factor is 25 / range²: 25 / 100 = 0.25 for range 10, and 25 for range 1.
    EXPECT_FLOAT_EQ(0.25F, Light::CalcQuadFac(10));
    EXPECT_FLOAT_EQ(25.0F, Light::CalcQuadFac(1));
    struct Case
    {
        float distance;
        float attenuation;
    };
    // 1 / (1 + 25 / range² × d²)
    const Case cases[] = {{0, 1.0F}, {2, 0.5F}, {6, 1.0F / 10.0F}, {10, 1.0F / 26.0F}, {20, 1.0F / 101.0F}};
    // With the factor 0.25, distance 6 gives 1 / (1 + 0.25 × 36) = 1/10. At the range itself the
    // light is not yet dark: 1 / (1 + 0.25 × 100) = 1/26.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.distance);
        // Attenuate takes the squared distance, while the table lists plain distances.
        EXPECT_FLOAT_EQ(c.attenuation, point.Attenuate(c.distance * c.distance));
        // Moves away from the light along Z alone, so the distance is exactly the one in the
        // table. The intensity 2 scales all four channels, alpha too: at distance 2 the result is
        // (1, 0.5, 0.25, 1).
        const ColorRGBAf color = point.CalculateColor(Vector3f(1, 2, 3 + c.distance));
        EXPECT_FLOAT_EQ(2.0F * c.attenuation, color.r);
        EXPECT_FLOAT_EQ(1.0F * c.attenuation, color.g);
        EXPECT_FLOAT_EQ(0.5F * c.attenuation, color.b);
        EXPECT_FLOAT_EQ(2.0F * c.attenuation, color.a);
    }
    point.SetAttenuate(false);
    // The argument is again squared, so this is distance 20. With attenuation off, neither the
    // distance nor the range matters.
    EXPECT_EQ(1.0F, point.Attenuate(400));
    EXPECT_EQ(ColorRGBAf(2, 1, 0.5F, 2), point.CalculateColor(Vector3f(100, 0, 0)));

    Light& sun = MakeLight(Light::kLightDirectional, Vector3f(50, 0, 0));
    // A directional light gives its full colour everywhere, however far the point is from its
    // transform.
    EXPECT_EQ(ColorRGBAf(1, 1, 1, 1), sun.CalculateColor(Vector3f(-1000, 0, 0)));
    // A type that is none of the known ones lights nothing, and its alpha is 0 as well.
    sun.SetType(5);
    EXPECT_EQ(ColorRGBAf(0, 0, 0, 0), sun.CalculateColor(Vector3f(0, 0, 0)));
}

TEST_F(LightTest, ImportanceAndBoundsByType)
{
    TextureScope textures;
    Light& light = MakeLight(Light::kLightDirectional, Vector3f(4, 5, 6));
    light.SetRange(3);
    struct Case
    {
        int type;
        Texture* cookie;
        float importance;
    };
    Cubemap* cube = textures.Make<Cubemap>(8, 8);
    Texture2D* flat = textures.Make<Texture2D>(8, 8);
    // A cookie raises a directional light from 1.4 to 2 and a point light from 1 to 2. A spot
    // reaches 2 without one, and an unknown type ranks like a plain point light.
    const Case cases[] = {
        {Light::kLightDirectional, nullptr, 1.4F}, {Light::kLightDirectional, flat, 2.0F},
        {Light::kLightPoint, nullptr, 1.0F},       {Light::kLightPoint, cube, 2.0F},
        {Light::kLightSpot, nullptr, 2.0F},        {7, nullptr, 1.0F},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        // Taken off before the type changes, so the last row's cookie never meets a type that
        // would drop it. The new cookie follows the new type for the same reason.
        light.SetCookie(nullptr);
        light.SetType(c.type);
        light.SetCookie(c.cookie);
        EXPECT_FLOAT_EQ(c.importance, light.GetImportance());
    }

    light.SetCookie(nullptr);
    light.SetType(Light::kLightDirectional);
    // The box is centred on the origin although the light stands at (4, 5, 6): a directional
    // light's reach does not depend on its position.
    EXPECT_EQ(Vector3f(0, 0, 0), light.GetWorldBoundingBox().GetCenter());
    EXPECT_EQ(Vector3f(1000000, 1000000, 1000000), light.GetWorldBoundingBox().GetExtent());
    // A spot gets the same box as a point light, its range in each direction from its position.
    // The box does not narrow with the cone.
    for (int type : {Light::kLightPoint, Light::kLightSpot})
    {
        light.SetType(type);
        EXPECT_EQ(Vector3f(4, 5, 6), light.GetWorldBoundingBox().GetCenter());
        EXPECT_EQ(Vector3f(3, 3, 3), light.GetWorldBoundingBox().GetExtent());
    }
}

// ---------------------------------------------------------------------------
// Precalc and texture addressing

TEST_F(LightTest, PrecalcPicksTexturesModesKeywordAndDeviceAttenuationByType)
{
    TextureScope textures;
    Cubemap* cube = textures.Make<Cubemap>(8, 8);
    Texture2D* flat = textures.Make<Texture2D>(8, 8);
    Texture2D* spotCookie = textures.Make<Texture2D>(4, 4);
    // Set before the light is made, so the spot row without a cookie of its own can fall back on
    // it.
    settings->SetSpotCookie(spotCookie);
    Texture* white = builtintex::GetWhiteTexture();
    Texture* falloff2D = builtintex::GetFalloffTexture(builtintex::kFalloff2D);
    Texture* falloff1D = builtintex::GetFalloffTexture(builtintex::kFalloff1D);
    Texture* spotAtten = builtintex::GetSpotFalloffTexture(builtintex::kSpotFalloffAttenuated);
    Texture* spotNoAtten = builtintex::GetSpotFalloffTexture(builtintex::kSpotFalloffNoAttenuation);
    ASSERT_NE(nullptr, white);
    ASSERT_NE(nullptr, falloff2D);

    // One row gives the light's settings and then what must be derived from them: a texture and a
    // mode for each of the two slots, the keyword, the device flag and the texture count.
    struct Case
    {
        const char* what;
        int type;
        Texture* cookie;
        bool attenuate;
        Texture* first;
        int firstMode;
        Texture* second;
        int secondMode;
        int keyword;
        // The flag is 0 in a single row, the attenuated point light with a cookie. No falloff
        // texture is in use there, so the device has to attenuate; the pixel pass test further
        // down checks the resulting factor.
        int deviceFlag;
        // White is a filler and is not counted. A point light with both falloff textures has 2,
        // one with a cookie and white has 1, and one with white twice has 0.
        int textureCount;
    };
    const Case cases[] = {
        {"directional with cookie", Light::kLightDirectional, flat, true, flat, 7, white, 8,
         Light::kKeywordDirectionalCookie, 1, 1},
        {"directional", Light::kLightDirectional, nullptr, true, white, 8, white, 8, Light::kKeywordDirectional, 1, 0},
        {"point with cookie", Light::kLightPoint, cube, true, cube, 0, white, 8, Light::kKeywordPointCookie, 0, 1},
        {"point with cookie, no attenuation", Light::kLightPoint, cube, false, cube, 0, white, 8,
         Light::kKeywordPointCookie, 1, 1},
        {"point", Light::kLightPoint, nullptr, true, falloff2D, 4, falloff1D, 5, Light::kKeywordPoint, 1, 2},
        {"point, no attenuation", Light::kLightPoint, nullptr, false, white, 8, white, 8, Light::kKeywordPointNoAtten,
         1, 0},
        {"spot with cookie", Light::kLightSpot, flat, true, flat, 2, spotAtten, 6, Light::kKeywordSpot, 1, 2},
        {"spot, default cookie", Light::kLightSpot, nullptr, false, spotCookie, 2, spotNoAtten, 6, Light::kKeywordSpot,
         1, 2},
    };
    Light& light = MakeLight(Light::kLightPoint);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Cleared first, so the type change does not meet a cookie of the previous kind. Nothing
        // here asks for a recalculation, so the derived values must follow from the setters and
        // getters alone.
        light.SetCookie(nullptr);
        light.SetType(c.type);
        light.SetAttenuate(c.attenuate);
        light.SetCookie(c.cookie);
        EXPECT_EQ(c.firstMode, light.GetFirstTextureMode());
        EXPECT_EQ(c.secondMode, light.GetSecondTextureMode());
        EXPECT_EQ(c.keyword, light.GetKeywordIndex());
        EXPECT_EQ(c.deviceFlag, light.GetDeviceAttenuationFlag());
        EXPECT_EQ(c.textureCount, light.GetTextureCount());
        GlobalPropertySheet& sheet = light.GetPropertySheet();
        Facetlang::TexEnv* first = sheet.GetTexEnv(Facetlang::FastPropertyName("_LightTexture0"));
        Facetlang::TexEnv* second = sheet.GetTexEnv(Facetlang::FastPropertyName("_LightTextureB0"));
        ASSERT_NE(nullptr, first);
        ASSERT_NE(nullptr, second);
        EXPECT_EQ(c.first->GetInstanceID(), first->GetTextureID());
        EXPECT_EQ(c.second->GetInstanceID(), second->GetTextureID());
        // Both slots generate their coordinates from object space, even where the texture is plain
        // white.
        EXPECT_EQ(kTexGenObject, first->GetTexGen());
        EXPECT_EQ(kTexGenObject, second->GetTexGen());
    }
}

TEST_F(LightTest, PrecalcWritesColoursAndWorldToLightMatrices)
{
    settings->SetAmbientLight(ColorRGBAf(0.2F, 0.4F, 0.6F, 1));
    Light& light = MakeLight(Light::kLightPoint, Vector3f(1, 2, 3));
    light.SetColor(ColorRGBAf(0.5F, 0.25F, 1, 1));
    light.SetIntensity(2);
    GlobalPropertySheet& sheet = light.GetPropertySheet();
    // The colour times intensity 2, with alpha scaled too: (0.5, 0.25, 1, 1) becomes (1, 0.5, 2,
    // 2).
    ExpectVector(Vector4f(1, 0.5F, 2, 2), *sheet.GetCommonColor(Facetlang::kCommonLightColor0), "_LightColor0");
    // The brightness of the ambient light: 0.06 + 0.236 + 0.066 = 0.362. The diffuse value below
    // is light colour plus ambient minus this, so red is 1 + 0.2 - 0.362 = 0.838, and alpha holds
    // the brightness itself.
    const float l = 0.3F * 0.2F + 0.59F * 0.4F + 0.11F * 0.6F;
    ExpectVector(Vector4f(1 + 0.2F - l, 0.5F + 0.4F - l, 2 + 0.6F - l, l),
                 *sheet.GetCommonColor(Facetlang::kCommonLightHackedDiffuse0), "_LightHackedDiffuse0");
    const Matrix4x4f* worldToLight = sheet.GetMatrix(Facetlang::FastPropertyName("_World2Light0"));
    const Matrix4x4f* lightToWorld = sheet.GetMatrix(Facetlang::FastPropertyName("_Light2World0"));
    ASSERT_NE(nullptr, worldToLight);
    ASSERT_NE(nullptr, lightToWorld);
    // The two matrices are tested in opposite directions: the light's position goes to the origin
    // in light space, and the origin goes back to the position.
    ExpectVector(Vector4f(0, 0, 0, 1), Apply(*worldToLight, Vector4f(1, 2, 3, 1)), "light position in light space");
    ExpectVector(Vector4f(1, 2, 3, 1), Apply(*lightToWorld, Vector4f(0, 0, 0, 1)), "light origin in the world");
}

TEST_F(LightTest, TextureMatricesByMode)
{
    Light& light = *static_cast<Light*>(Object::Produce(ClassID(Light)));
    light.SetRange(10);
    // Range 10 and a right-angled cone keep the numbers simple. The tangent of half the angle is
    // 1, so a point with x equal to z lies on the cone's edge.
    light.SetSpotAngle(90);
    Matrix4x4f identity;
    identity.SetIdentity();
    struct Case
    {
        int mode;
        Vector4f lightSpace;
        Vector4f expected; // after the divide by w
    };
    // The 3D falloff maps -10 to 10 onto 0 to 1: x = 10 gives 10 / 20 + 0.5 = 1, and z = -10 gives
    // 0. The directional cookie does likewise with the angle 90 as its half width: x = 90 gives 90
    // / 180 + 0.5 = 1, and y = -45 gives 0.25.
    const Case cases[] = {
        {Light::kTexModePointCookie, Vector4f(1, 2, 3, 1), Vector4f(1, 2, 3, 1)},
        {Light::kTexModeSpotCubeCookie, Vector4f(1, 2, 3, 1), Vector4f(1, 2, 3, 1)},
        // On the spot's axis: the cookie's centre; at the cone's edge: its border.
        {Light::kTexModeSpotCookie, Vector4f(0, 0, 5, 1), Vector4f(0.5F, 0.5F, NAN, 1)},
        {Light::kTexModeSpotCookie, Vector4f(5, 0, 5, 1), Vector4f(1, 0.5F, NAN, 1)},
        {Light::kTexModeSpotCookie, Vector4f(0, -5, 5, 1), Vector4f(0.5F, 0, NAN, 1)},
        {Light::kTexModePointAtten3D, Vector4f(10, 0, -10, 1), Vector4f(1, 0.5F, 0, 1)},
        {Light::kTexModePointAttenPlanar, Vector4f(0, -10, 3, 1), Vector4f(0.5F, 0, 0, 1)},
        {Light::kTexModePointAttenDepth, Vector4f(7, 8, -10, 1), Vector4f(0, 0.9F, 0, 1)},
        {Light::kTexModeSpotAttenAxis, Vector4f(3, 4, 5, 1), Vector4f(0.5F, 0.4F, 0.5F, 1)},
        // A directional cookie's size is the spot angle in world units.
        {Light::kTexModeDirectionalCookie, Vector4f(90, -45, 7, 1), Vector4f(1, 0.25F, 0, 1)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        Matrix4x4f m;
        ASSERT_TRUE(light.GetMatrix(c.mode, identity, m));
        // The spot cookie's matrix is projective, so the coordinates mean something only after the
        // division by w below.
        Vector4f r = Apply(m, c.lightSpace);
        EXPECT_NEAR(c.expected.x, r.x / r.w, 1e-5F);
        EXPECT_NEAR(c.expected.y, r.y / r.w, 1e-5F);
        // NAN in the table marks a depth that is not compared. Comparing with it would fail for
        // any result.
        if (!std::isnan(c.expected.z))
        {
            EXPECT_NEAR(c.expected.z, r.z / r.w, 1e-5F);
        }
    }
    // With no texture mode there is no matrix. The call returns false and must leave the output
    // alone, which the zero put in beforehand shows.
    Matrix4x4f untouched;
    untouched.SetZero();
    EXPECT_FALSE(light.GetMatrix(Light::kTexModeNone, identity, untouched));
    EXPECT_EQ(0.0F, untouched.Get(0, 0));

    // The object-to-light matrix is applied first.
    Matrix4x4f objectToLight;
    // Moves the object's origin to x = 10 in light space, which the falloff maps to 10 / 20 + 0.5
    // = 1. With the two steps swapped, the shift would come after the scaling and x would be 10.5.
    objectToLight.SetTranslate(Vector3f(10, 0, 0));
    Matrix4x4f m;
    ASSERT_TRUE(light.GetMatrix(Light::kTexModePointAtten3D, objectToLight, m));
    ExpectVector(Vector4f(1, 0.5F, 0.5F, 1), Apply(m, Vector4f(0, 0, 0, 1)), "translated");
    DestroyObject(&light);
}

// ---------------------------------------------------------------------------
// Per-pixel set-up

TEST_F(LightTest, PixelLightWritesObjectValuesDeviceLightKeywordAndSheet)
{
    Light& light = MakeLight(Light::kLightPoint, Vector3f(1, 2, 3));
    light.SetColor(ColorRGBAf(1, 0.5F, 0.25F, 1));
    light.SetIntensity(2);
    SceneSlot slot;
    // The object stands two units from the light along Z alone. The light-space position, the
    // light direction and the attenuation expected below all follow from that.
    slot.objectMatrix.SetTranslate(Vector3f(1, 2, 1));
    RendererNode node;
    node.slot = &slot;
    gl.Clear();

    // The first colour multiplies the diffuse value and the second the specular one; the three
    // null arguments are the shadow map, its matrices and the splits. The final 0.5 is the fade,
    // which cancels the intensity of 2.
    light.SetupPixelLight(node, ColorRGBAf(0.5F, 1, 1, 1), ColorRGBAf(1, 1, 1, 0.5F), nullptr, nullptr, nullptr, 0,
                          0.5F);

    GlobalPropertySheet& sheet = light.GetPropertySheet();
    // The light's own sheet is put in the global slot, not a copy of it. A destroyed light must
    // therefore not stay there.
    EXPECT_EQ(&sheet, Facetlang::GetGlobalProperties(Facetlang::kGlobalSheetLight));
    const Matrix4x4f& objectToLight = *sheet.GetCommonMatrix(Facetlang::kCommonObject2Light0);
    ExpectVector(Vector4f(0, 0, -2, 1), Apply(objectToLight, Vector4f(0, 0, 0, 1)), "_Object2Light0");
    // K = colour × intensity × fade = (1, 0.5, 0.25, 1).
    ExpectVector(Vector4f(0.5F, 0.5F, 0.25F, 1), *sheet.GetCommonColor(Facetlang::kCommonModelLightColor0),
                 "_ModelLightColor0");
    ExpectVector(Vector4f(1, 0.5F, 0.25F, 0.5F), *sheet.GetCommonColor(Facetlang::kCommonSpecularLightColor0),
                 "_SpecularLightColor0");
    ExpectVector(Vector4f(0, 0, 2, 1), *sheet.GetCommonColor(Facetlang::kCommonObjectSpaceLightPos0),
                 "_ObjectSpaceLightPos0");
    // Two units away: attenuation 1 / (1 + 0.25 × 4) = 0.5.
    ExpectVector(Vector4f(0.5F, 0.25F, 0.125F, 0.5F),
                 *sheet.GetCommonColor(Facetlang::kCommonObjectCenterModelLightColor0),
                 "_ObjectCenterModelLightColor0");
    // The planar falloff addresses the object's origin two units in front.
    Matrix4x4f expected;
    // Computed from the object-to-light matrix found in the sheet, so a mistake in that matrix
    // would go unseen here. It is checked against known numbers above.
    ASSERT_TRUE(light.GetMatrix(Light::kTexModePointAttenPlanar, objectToLight, expected));
    const Matrix4x4f& projection = *sheet.GetCommonMatrix(Facetlang::kCommonSpotlightProjectionMatrix0);
    const Facetlang::TexEnv* first = sheet.GetTexEnv(Facetlang::FastPropertyName("_LightTexture0"));
    ASSERT_NE(nullptr, first);
    // The same matrix must be in two places, the common property and the first texture's own
    // matrix. All 16 elements are compared.
    for (int i = 0; i < 16; i++)
    {
        EXPECT_FLOAT_EQ(expected[i], projection[i]) << i;
        EXPECT_FLOAT_EQ(expected[i], first->GetMatrix()[i]) << i;
    }

    // The keyword is kept twice, as the class's current index and as a bit in the global keyword
    // set, and the two must agree.
    EXPECT_EQ(Light::kKeywordPoint, Light::GetCurrentLightKeyword());
    EXPECT_TRUE(Facetlang::keywords::GetCurrentKeywords().test(Light::GetLightKeyword(Light::kKeywordPoint)));

    EXPECT_EQ(1, gl.Count(GLCall("glLightfv", GL_LIGHT0, GL_POSITION, GLFloats{1, 2, 3, 1}))) << gl.Dump();
    EXPECT_EQ(1, gl.Count(GLCall("glLightfv", GL_LIGHT0, GL_DIFFUSE, GLFloats{1, 0.5F, 0.25F, 1}))) << gl.Dump();
    // A pixel light uses device slot 0.
    EXPECT_EQ(1, device->GetState().lights[0].enabled);
    EXPECT_EQ(0.0F, device->GetState().lights[0].attenQuad) << "the falloff textures attenuate";
    EXPECT_EQ(-1.0F, device->GetState().lights[0].spotAngle);

    // The next light switches the keyword over.
    Light& sun = MakeLight(Light::kLightDirectional);
    // Half a turn about Y (exact in floats): it shines along -Z.
    sun.GetGameObject().QueryComponent<Transform>()->SetRotation(Quaternionf(0, 1, 0, 0));
    // Drops the first light's calls, so the position counted below can only come from the second
    // light.
    gl.Clear();
    sun.SetupPixelLight(node, ColorRGBAf(1, 1, 1, 1), ColorRGBAf(1, 1, 1, 1), nullptr, nullptr, nullptr, 0, 1);
    EXPECT_EQ(Light::kKeywordDirectional, Light::GetCurrentLightKeyword());
    // The old keyword must be switched off as well as the new one switched on, or shaders would
    // see two light types at once.
    EXPECT_FALSE(Facetlang::keywords::GetCurrentKeywords().test(Light::GetLightKeyword(Light::kKeywordPoint)));
    EXPECT_TRUE(Facetlang::keywords::GetCurrentKeywords().test(Light::GetLightKeyword(Light::kKeywordDirectional)));
    // Towards the light is +Z, in object space too; GL is told the same.
    ExpectVector(Vector4f(0, 0, 1, 0), *sun.GetPropertySheet().GetCommonColor(Facetlang::kCommonObjectSpaceLightPos0),
                 "directional _ObjectSpaceLightPos0");
    EXPECT_EQ(1, gl.Count(GLCall("glLightfv", GL_LIGHT0, GL_POSITION, GLFloats{0, 0, 1, 0}))) << gl.Dump();
    EXPECT_EQ(&sun.GetPropertySheet(), Facetlang::GetGlobalProperties(Facetlang::kGlobalSheetLight));

    // Destroying the light whose sheet is global sheet 1 clears the slot.
    Destroy(sun);
    EXPECT_EQ(nullptr, Facetlang::GetGlobalProperties(Facetlang::kGlobalSheetLight));
}

TEST_F(LightTest, PixelPassDeviceAttenuationFollowsTheLightsTextures)
{
    TextureScope textures;
    Cubemap* cube = textures.Make<Cubemap>(8, 8);
    RendererNode node;
    struct Case
    {
        const char* what;
        Texture* cookie;
        bool attenuate;
        float quadAtten;
    };
    // Range 10: 25 / range² = 0.25.
    const Case cases[] = {
        {"cookie, attenuated", cube, true, 0.25F},
        {"cookie, not attenuated", cube, false, 0.0F},
        {"no cookie, not attenuated", nullptr, false, 0.0F},
        {"no cookie, attenuated", nullptr, true, 0.0F},
    };
    // One light serves all rows, with its default range of 10.
    Light& light = MakeLight(Light::kLightPoint);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        light.SetCookie(c.cookie);
        light.SetAttenuate(c.attenuate);
        light.SetupPixelLight(node, ColorRGBAf(1, 1, 1, 1), ColorRGBAf(1, 1, 1, 1), nullptr, nullptr, nullptr, 0, 1);
        // Only the attenuated light with a cookie needs the device to attenuate. Without a cookie
        // the falloff textures do it, and a device factor on top would darken the light twice.
        EXPECT_FLOAT_EQ(c.quadAtten, device->GetState().lights[0].attenQuad);
    }
}

TEST_F(LightTest, ShadowCollectValuesGoIntoTheLightsSheet)
{
    TextureScope textures;
    // Width and height differ so that swapping them in the texel offsets would show.
    Texture2D* shadowMap = textures.Make<Texture2D>(256, 128);
    Light& light = MakeLight(Light::kLightSpot);
    light.GetShadowsWriteable().m_Strength = 0.75F;
    // Each matrix gets its own X scale, 1 to 4, so element (0, 0) tells which one reached a given
    // property. The third must show 3.
    Matrix4x4f matrices[4];
    for (int i = 0; i < 4; i++)
        matrices[i].SetScale(Vector3f(float(i + 1), 1, 1));
    // Five edges bound four splits. The near values take the first four and the far values the
    // last four, so each split ends where the next begins.
    const float splits[5] = {1, 2, 3, 4, 5};
    RendererNode node;
    light.SetupPixelLight(node, ColorRGBAf(1, 1, 1, 1), ColorRGBAf(1, 1, 1, 1), shadowMap, matrices, splits, 10, 1);
    GlobalPropertySheet& sheet = light.GetPropertySheet();
    // The first component is one minus the shadow strength: 1 - 0.75 = 0.25.
    ExpectVector(Vector4f(0.25F, 0.1F, 0.5F, -4), sheet.GetVector(Facetlang::FastPropertyName("_LightShadowData")),
                 "_LightShadowData");
    // Half a texel in each direction, with the map's width for X and its height for Y. Offsets 0
    // and 3 are opposite corners around the sample point.
    ExpectVector(Vector4f(-0.5F / 256, -0.5F / 128, 0, 0),
                 sheet.GetVector(Facetlang::FastPropertyName("_ShadowOffsets0")), "_ShadowOffsets0");
    ExpectVector(Vector4f(0.5F / 256, 0.5F / 128, 0, 0),
                 sheet.GetVector(Facetlang::FastPropertyName("_ShadowOffsets3")), "_ShadowOffsets3");
    ExpectVector(Vector4f(1, 2, 3, 4), sheet.GetVector(Facetlang::FastPropertyName("_LightSplitsNear")), "near");
    ExpectVector(Vector4f(2, 3, 4, 5), sheet.GetVector(Facetlang::FastPropertyName("_LightSplitsFar")), "far");
    const Matrix4x4f* third = sheet.GetMatrix(Facetlang::FastPropertyName("_World2Shadow2"));
    ASSERT_NE(nullptr, third);
    EXPECT_EQ(3.0F, third->Get(0, 0));
    const Facetlang::TexEnv* map = sheet.GetTexEnv(Facetlang::FastPropertyName("_ShadowMapTexture"));
    ASSERT_NE(nullptr, map);
    EXPECT_EQ(shadowMap->GetInstanceID(), map->GetTextureID());
}

// ---------------------------------------------------------------------------
// Per-vertex set-up

TEST_F(LightTest, VertexLightProgramsTheSlotByType)
{
    // Half a turn about X: exact in floats, and +Z becomes -Z.
    const Quaternionf turned(1, 0, 0, 0);
    struct Case
    {
        const char* what;
        int type;
        bool attenuate;
        GLFloats position;
        float quadAtten;
        float spotAngle;
    };
    // At range 5 the quadratic factor is 25 / 25 = 1. It is 0 for a directional light even with
    // attenuation on, and the spot angle is -1 for anything but a spot.
    const Case cases[] = {
        {"point", Light::kLightPoint, true, GLFloats{0, 1, 0, 1}, 1.0F, -1.0F},
        {"point, not attenuated", Light::kLightPoint, false, GLFloats{0, 1, 0, 1}, 0.0F, -1.0F},
        {"spot", Light::kLightSpot, true, GLFloats{0, 1, 0, 1}, 1.0F, 40.0F},
        // GL is told the direction towards a directional light.
        {"directional", Light::kLightDirectional, true, GLFloats{0, 0, 1, 0}, 0.0F, -1.0F},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Light& light = MakeLight(c.type, Vector3f(0, 1, 0));
        light.GetGameObject().QueryComponent<Transform>()->SetRotation(turned);
        light.SetRange(5);
        light.SetSpotAngle(40);
        light.SetAttenuate(c.attenuate);
        light.SetColor(ColorRGBAf(1, 0.5F, 1, 1));
        gl.Clear();
        // The fade 0.5 scales all four channels of the colour: (1, 0.5, 1, 1) becomes (0.5, 0.25,
        // 0.5, 0.5).
        light.SetupVertexLight(2, 0.5F);
        EXPECT_EQ(1, gl.Count(GLCall("glLightfv", GL_LIGHT2, GL_POSITION, c.position))) << gl.Dump();
        EXPECT_EQ(1, gl.Count(GLCall("glLightfv", GL_LIGHT2, GL_DIFFUSE, GLFloats{0.5F, 0.25F, 0.5F, 0.5F})))
            << gl.Dump();
        // The direction is sent along the turned forward axis, which points along -Z after the
        // half turn.
        if (c.type == Light::kLightSpot)
        {
            EXPECT_EQ(1, gl.Count(GLCall("glLightfv", GL_LIGHT2, GL_SPOT_DIRECTION, GLFloats{0, 0, -1}))) << gl.Dump();
        }
        const DeviceStateGL::LightState& state = device->GetState().lights[2];
        EXPECT_EQ(1, state.enabled);
        EXPECT_NEAR(c.quadAtten, state.attenQuad, 1e-6F);
        EXPECT_EQ(c.spotAngle, state.spotAngle);
        // The slot remembers which light it holds and in which version. The next test shows what
        // this is for: an unchanged light is not sent again.
        EXPECT_EQ(light.GetInstanceID(), device->GetLightTag(2).identity);
        EXPECT_EQ(light.GetLightVersion(), device->GetLightTag(2).version);
        Light::ClearVertexLight(2);
        EXPECT_EQ(0, device->GetState().lights[2].enabled);
    }
}

TEST_F(LightTest, UnchangedLightProgramsItsSlotOnce)
{
    Light& light = MakeLight(Light::kLightPoint, Vector3f(0, 1, 0));
    light.SetupVertexLight(1, 1);
    gl.Clear();
    // A second object lit by the same light in the same state.
    light.SetupVertexLight(1, 1);
    // Neither the values nor the enabling is repeated, since the slot already holds this light
    // with the same version and fade.
    EXPECT_TRUE(gl.CallsNamed("glLightfv").empty()) << gl.Dump();
    EXPECT_TRUE(gl.CallsNamed("glEnable").empty()) << gl.Dump();

    struct Step
    {
        const char* what;
        // A plain function pointer, so the lambdas cannot capture anything and have to work
        // through the light they are given.
        void (*change)(Light&);
        float fade;
    };
    // The steps build on each other. The fade drops to 0.5 in the first and stays there, so in the
    // later ones the named change is the only reason to program the slot again.
    const Step steps[] = {
        {"another fade", [](Light&) {}, 0.5F},
        {"a new colour", [](Light& l) { l.SetColor(ColorRGBAf(0, 1, 0, 1)); }, 0.5F},
        {"the slot switched off", [](Light&) { Light::ClearVertexLight(1); }, 0.5F},
        {"the light moved",
         [](Light& l) { l.GetGameObject().QueryComponent<Transform>()->SetPosition(Vector3f(3, 0, 0)); }, 0.5F},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        step.change(light);
        // Cleared after the change, because the change may reach the device itself. What is
        // recorded next comes from SetupVertexLight.
        gl.Clear();
        light.SetupVertexLight(1, step.fade);
        EXPECT_FALSE(gl.CallsNamed("glLightfv").empty()) << gl.Dump();
        EXPECT_EQ(1, device->GetState().lights[1].enabled);
        gl.Clear();
        // A second call with nothing changed must be silent again, which shows that the new state
        // was remembered.
        light.SetupVertexLight(1, step.fade);
        EXPECT_TRUE(gl.CallsNamed("glLightfv").empty()) << gl.Dump();
    }

    // Another light in the slot, then this one again: programmed again.
    Light& other = MakeLight(Light::kLightPoint);
    // The first light does not change here. It has to be sent again because the slot now belongs
    // to another one.
    other.SetupVertexLight(1, 0.5F);
    gl.Clear();
    light.SetupVertexLight(1, 0.5F);
    EXPECT_FALSE(gl.CallsNamed("glLightfv").empty()) << gl.Dump();
}

TEST_F(LightTest, VertexLightOfAnUnknownTypeIsReportedAndStillProgrammed)
{
    Light& light = MakeLight(Light::kLightPoint);
    light.SetType(9);
    LogCapture log;
    gl.Clear();
    light.SetupVertexLight(0, 1);
    // Asserted because the lines below read the first log entry.
    ASSERT_EQ(1, log.CountExact("Unsupported light type", kError)) << log.Dump();
    EXPECT_EQ("Runtime/Camera/Light", log.Entries()[0].file);
    EXPECT_EQ(711, log.Entries()[0].line);
    // The unknown type stops nothing: the colour is still sent and the slot is still enabled.
    EXPECT_EQ(1, gl.Count(GLCall("glLightfv", GL_LIGHT0, GL_DIFFUSE, GLFloats{1, 1, 1, 1}))) << gl.Dump();
    EXPECT_EQ(1, device->GetState().lights[0].enabled);
    // Out-of-range slots are reported and program nothing.
    log.Clear();
    gl.Clear();
    // The valid slots run from 0 to one below the maximum, so these are the nearest values outside
    // on either side.
    light.SetupVertexLight(-1, 1);
    light.SetupVertexLight(kMaxSupportedVertexLights, 1);
    EXPECT_EQ(2, log.CountExact("Vertex light slot out of range", kError)) << log.Dump();
    // Compares the whole record and not just the light calls, so no GL call of any kind may have
    // been made.
    EXPECT_EQ(std::vector<std::string>(), gl.Calls());
}

// ---------------------------------------------------------------------------
// The active-light set

TEST_F(LightTest, LightsJoinAndLeaveTheActiveSetAsTheyAreEnabled)
{
    Light& light = MakeLight(Light::kLightPoint, Vector3f(1, 2, 3));
    // MakeLight alone is enough to register the light; the test does not add it to the set itself.
    ASSERT_TRUE(InActiveSet(light));
    EXPECT_EQ(1u, settings->GetLights().size());

    light.SetEnabled(false);
    EXPECT_FALSE(InActiveSet(light));
    light.SetEnabled(true);
    EXPECT_TRUE(InActiveSet(light));

    // Deactivating the game object takes the light out just as disabling the component does,
    // although the component itself stays enabled.
    light.GetGameObject().Deactivate();
    EXPECT_FALSE(InActiveSet(light));
    light.GetGameObject().Activate();
    EXPECT_TRUE(InActiveSet(light));

    Light& second = MakeLight(Light::kLightDirectional);
    EXPECT_EQ(2u, settings->GetLights().size());
    // The reference to the first light is dead after this, so the checks that follow use the
    // second one and the count.
    Destroy(light);
    EXPECT_EQ(1u, settings->GetLights().size());
    EXPECT_TRUE(InActiveSet(second));
}

TEST_F(LightTest, StoredBoundsFollowTheTransformAndTheRange)
{
    Light& light = MakeLight(Light::kLightPoint, Vector3f(1, 2, 3));
    light.SetRange(4);
    // A reference to the stored entry, taken once and read again after the move. The bounds must
    // therefore be updated in place, not in a new entry.
    const RenderSettings::LightInfo& info = *settings->GetLights().begin();
    EXPECT_EQ(Vector3f(1, 2, 3), info.bounds.GetCenter());

    light.GetGameObject().QueryComponent<Transform>()->SetPosition(Vector3f(-5, 0, 0));
    EXPECT_EQ(Vector3f(-5, 0, 0), info.bounds.GetCenter());
    EXPECT_EQ(Vector3f(4, 4, 4), info.bounds.GetExtent());
    // The precalculated matrices moved with it.
    const Matrix4x4f* worldToLight = light.GetPropertySheet().GetMatrix(Facetlang::FastPropertyName("_World2Light0"));
    ExpectVector(Vector4f(0, 0, 0, 1), Apply(*worldToLight, Vector4f(-5, 0, 0, 1)), "moved light");

    // A light deleted without being deactivated first leaves the set too.
    Light* loose = static_cast<Light*>(Object::Produce(ClassID(Light)));
    // Added by hand, because without a game object nothing activates this light. Its destructor is
    // then the only thing left to take it out.
    settings->AddLight(*loose);
    EXPECT_EQ(2u, settings->GetLights().size());
    DestroyObject(loose);
    EXPECT_EQ(1u, settings->GetLights().size());
}

// ---------------------------------------------------------------------------
// Halos and flares

class LightEffectsTest : public LightTest
{
protected:
    // Replaces both logs with new ones, so handles start again at 41 and nothing from an earlier
    // test is counted.
    void SetUp() override
    {
        LightTest::SetUp();
        gHalos = EffectLog();
        gFlares = EffectLog();
    }

    // Built with the fixture, before SetUp, and destroyed after TearDown. The lights destroyed at
    // tear-down still find the fake service in place.
    ScopedService<CameraEffects> m_Effects{&gFakeEffects};
};

TEST_F(LightEffectsTest, HaloFollowsDrawHaloStrengthAndActivation)
{
    Light& light = MakeLight(Light::kLightPoint, Vector3f(1, 2, 3));
    EXPECT_TRUE(gHalos.added.empty());
    light.GetGameObject().SetLayer(4);
    light.SetRange(10);
    light.SetIntensity(1);
    light.SetColor(ColorRGBAf(1, 0.5F, 0, 0.5F));
    // Switched on last, when range, colour and layer are set, so the new halo starts with the
    // values checked below.
    light.SetDrawHalo(true);
    ASSERT_EQ(1u, gHalos.added.size());
    EXPECT_EQ(gHalos.added[0], light.GetHaloHandle());
    EXPECT_EQ(Vector3f(1, 2, 3), gHalos.lastPosition);
    // H = 0.5: each channel × 0.5 × intensity 1 × alpha 0.5 = × 0.25.
    EXPECT_EQ(ColorRGBA32(ColorRGBAf(0.25F, 0.125F, 0, 0.125F)), gHalos.lastColor);
    // The size is range times halo strength: 10 × 0.5 = 5. With the strength raised to 1 below, it
    // becomes 10.
    EXPECT_EQ(5.0F, gHalos.lastSize);
    EXPECT_EQ(1u << 4, gHalos.lastLayerMask);

    // A new halo strength reaches every loaded light at once.
    const int updates = gHalos.updates;
    settings->SetHaloStrength(1);
    EXPECT_EQ(updates + 1, gHalos.updates);
    EXPECT_EQ(10.0F, gHalos.lastSize);
    // The existing halo was updated, not replaced by a second one.
    EXPECT_EQ(1u, gHalos.added.size());

    light.SetEnabled(false);
    EXPECT_EQ(std::vector<int>{gHalos.added[0]}, gHalos.deleted);
    // The handle must go back to 0, or the light would go on using a halo the service has deleted.
    EXPECT_EQ(0, light.GetHaloHandle());
    // Enabling again asks for a new halo; the old handle is not used again.
    light.SetEnabled(true);
    EXPECT_EQ(2u, gHalos.added.size());
    light.SetDrawHalo(false);
    EXPECT_EQ(2u, gHalos.deleted.size());
    EXPECT_EQ(0, light.GetHaloHandle());
}

TEST_F(LightEffectsTest, FlareIsAddedForAResolvingFlareOnly)
{
    // Until the flare asset class exists no object resolves as one.
    TextureScope textures;
    Light& light = MakeLight(Light::kLightDirectional);
    // The texture stands in for an object of the wrong class. Its ID is stored, but it does not
    // resolve to a flare, so the service is never asked for one.
    light.SetFlare(textures.Make<Texture2D>(4, 4));
    EXPECT_NE(0, light.GetFlareInstanceID());
    EXPECT_EQ(nullptr, light.GetFlare());
    EXPECT_TRUE(gFlares.added.empty());
    EXPECT_EQ(0, light.GetFlareHandle());
}

// ---------------------------------------------------------------------------
// Cube cookies

TEST_F(LightTest, CubeCookieCarriesTheSpotImageOnItsFrontFace)
{
    TextureScope textures;
    Texture2D* cookie = textures.Make<Texture2D>(4, 4);
    // Fills the whole image, 4 × 4 pixels of 4 bytes, with a value that cannot be mistaken for the
    // zeros expected on the other faces.
    std::memset(cookie->GetRawImageData(0), 0xAB, 4 * 4 * 4);
    Cubemap* cube = Light::CreateCubeCookie(cookie);
    ASSERT_NE(nullptr, cube);
    EXPECT_EQ(kHideAndDontSave, cube->GetHideFlags());
    EXPECT_EQ(4, cube->GetDataWidth());
    EXPECT_EQ(kTexFormatRGBA32, cube->GetTextureFormat());
    for (int face = 0; face < 6; face++)
    {
        const uint8_t* pixels = cube->GetRawImageData(face);
        ASSERT_NE(nullptr, pixels);
        // Uses an assertion so that the first wrong byte ends the test instead of reporting up to
        // 64 of them per face.
        for (int i = 0; i < 4 * 4 * 4; i++)
            ASSERT_EQ(face == 4 ? 0xAB : 0, pixels[i]) << "face " << face << " byte " << i;
    }
    EXPECT_EQ(cube, Light::CreateCubeCookie(cookie)) << "made once per cookie";
    // A null cookie and the 3D falloff texture both give null, so a caller has to be ready for no
    // cube at all.
    EXPECT_EQ(nullptr, Light::CreateCubeCookie(nullptr));
    EXPECT_EQ(nullptr, Light::CreateCubeCookie(builtintex::GetFalloffTexture(builtintex::kFalloff3D)));

    // A device that lights spots through cube maps addresses them as such.
    gGraphicsCaps.usesCubeSpotCookies = true;
    Light& spot = MakeLight(Light::kLightSpot);
    spot.SetCookie(cookie);
    gGraphicsCaps.usesCubeSpotCookies = false;
    EXPECT_EQ(Light::kTexModeSpotCubeCookie, spot.GetFirstTextureMode());
    const Facetlang::TexEnv* first = spot.GetPropertySheet().GetTexEnv(Facetlang::FastPropertyName("_LightTexture0"));
    // The sheet names the cube and not the flat cookie the light was given, and it is the same
    // cube as made above.
    EXPECT_EQ(cube->GetInstanceID(), first->GetTextureID());

    // The ID is taken first because the cleanup destroys the cube and leaves the pointer dangling.
    // The cube is not in the texture scope, so the cleanup call is what frees it.
    const int cubeID = cube->GetInstanceID();
    Light::CleanupGeneratedCubeCookies();
    EXPECT_EQ(nullptr, Object::IDToPointer(cubeID));
}

} // namespace light_tests
