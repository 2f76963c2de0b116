/*
 * Checks the values, the stored form and the shader output of the render settings, then the
 * texture lookup of the lightmap settings. The fixture builds fresh settings for a test and puts
 * them in the manager context. A test then drives them through setters, a load from an in-memory
 * file or AwakeFromLoad, and reads the outcome from getters, the recording device or the shader
 * runtime's default global sheet. Objects a test makes are handed to Keep or destroyed in the test
 * itself, and TearDown clears the context slots before it destroys what was kept.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "External/facetlang/Library/FacetlangRuntime.h"
#include "External/facetlang/Library/PropertySheet.h"
#include "External/facetlang/Library/TexEnv.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectSerialization.h"
#include "Runtime/Camera/LightmapSettings.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/GfxDevice/opengles/DeviceStateGL.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Serialize/GenerateIDFunctor.h"
#include "Runtime/Serialize/ProxyTransfer.h"
#include "Runtime/Serialize/RemapPPtrTransfer.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/SerializeFiles/SerializedFile.h"
#include "Runtime/SerializeWriter/SerializedFileWriter.h"
#include "Tests/Camera/StoredObjectFile.h"
#include "Tests/GfxDevice/RecordedDeviceTest.h"
#include "Tests/TestSupport/LogCapture.h"

namespace render_settings_tests
{
using Facetlang::FastPropertyName;

namespace
{
// IDs for objects read from files. The counter is static, so it runs on across tests in one
// process: the first call gives 600002, the next 600004, and no ID is handed out twice.
int NextInstanceID()
{
    static int next = 600000;
    next += 2;
    return next;
}

Facetlang::GlobalPropertySheet& GlobalSheet()
{
    return *Facetlang::GetGlobalProperties(Facetlang::kGlobalSheetDefault);
}

// The caller owns the texture and must pass it to Keep or destroy it, but not both.
Texture2D* MakeTexture()
{
    Texture2D* texture = static_cast<Texture2D*>(Object::Produce(ClassID(Texture2D)));
    texture->InitTexture(4, 4, kTexFormatRGBA32, 0, 1);
    return texture;
}

// Reads one object out of an in-memory file. File ID 1 is what the writer gives the first object
// added, hence the default. The function returns a value, so it can use EXPECT but not ASSERT:
// after a failed initialisation it still goes on to the read, and callers test the result for
// null. The cast is unchecked, so T must match the class stored under that ID.
template<class T>
T* ReadBack(const std::vector<std::uint8_t>& bytes, SerializedFile& file, int fileID = 1)
{
    EXPECT_TRUE(file.InitializeMemory("settings", bytes.data(), static_cast<int>(bytes.size()), 0));
    return static_cast<T*>(file.ReadObject(fileID, NextInstanceID(), kCreateObjectDefault));
}

// Render settings as files stored them before the ambient colour was
// renamed; read through the type-tree reader because its shape differs.
struct OldRenderSettings
{
    // The type name is that of the current class, although the struct has another name, so the
    // type tree in the file describes a RenderSettings.
    static const char* GetTypeString() { return "RenderSettings"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Fog);
        // The flag is followed by an alignment step before the floats, and the current layout
        // marks m_Fog in a similar way. Leaving it out would shift the fields after it.
        transfer.Align();
        TRANSFER(m_FogDensity);
        TRANSFER(m_Ambient);
        TRANSFER(m_HaloStrength);
    }
    // These values differ from the defaults (density 0.25 against 0.01, halo strength 0.75 against
    // 0.5, fog on against off), so a field that was skipped on load shows up as a mismatch.
    bool m_Fog = true;
    float m_FogDensity = 0.25F;
    ColorRGBAf m_Ambient = ColorRGBAf(0.1F, 0.2F, 0.3F, 0.4F);
    float m_HaloStrength = 0.75F;
};

// Notes the instance IDs a remap transfer visits, in visiting order, and hands each back
// unchanged, so the object that is walked keeps its references.
class RecordingRemap : public GenerateIDFunctor
{
public:
    int GenerateInstanceID(int instanceID, int metaFlags) override
    {
        seen.push_back(instanceID);
        return instanceID;
    }
    std::vector<int> seen;
};
} // namespace

// A recording device and the shader language's global sheets; the settings
// under test sit in slot 23 (the lightmap settings in slot 25) while it runs.
class RenderSettingsTest : public RecordedDeviceTest
{
protected:
    void SetUp() override
    {
        RecordedDeviceTest::SetUp();
        // The shader runtime is started before the settings exist because their setters write into
        // its global sheet.
        Facetlang::InitFacetlang();
        settings = Make();
        SetManagerPtrInContext(ManagerContext::kRenderSettings, settings);
    }

    void TearDown() override
    {
        // The slot is emptied first, so the context does not point at settings that the loop below
        // has destroyed. The device goes last, after the objects that were made while it was up.
        SetManagerPtrInContext(ManagerContext::kRenderSettings, nullptr);
        for (Object* object : m_Made)
            DestroyObject(object);
        RecordedDeviceTest::TearDown();
    }

    // The settings come back already reset and registered for destruction in TearDown. Callers
    // must not destroy them.
    RenderSettings* Make()
    {
        RenderSettings* made = static_cast<RenderSettings*>(Object::Produce(ClassID(RenderSettings)));
        made->Reset();
        m_Made.push_back(made);
        return made;
    }

    // Hands an object over to the fixture and returns the same pointer, so it can wrap the
    // expression that makes the object. An object kept here must not be destroyed by the test too,
    // or TearDown would destroy it a second time.
    template<class T>
    T* Keep(T* object)
    {
        m_Made.push_back(object);
        return object;
    }

    // Plain alias for the object in the kRenderSettings slot; its lifetime is managed through
    // m_Made.
    RenderSettings* settings = nullptr;

private:
    std::vector<Object*> m_Made;
};

// ---------------------------------------------------------------------------
// Values and the stored form

TEST_F(RenderSettingsTest, ConstructionAndResetGiveTheDefaults)
{
    // The first pass sees the object as Make left it. The end of the loop body then changes six
    // values and calls Reset, so the second pass proves that Reset brings those six back.
    for (int pass = 0; pass < 2; pass++)
    {
        SCOPED_TRACE(pass == 0 ? "constructed" : "reset");
        EXPECT_FALSE(settings->GetUseFog());
        EXPECT_EQ(ColorRGBAf(0.5F, 0.5F, 0.5F, 1), settings->GetFogColor());
        EXPECT_EQ(0.01F, settings->GetFogDensity());
        EXPECT_EQ(0.0F, settings->GetFogStart());
        EXPECT_EQ(1000.0F, settings->GetFogEnd());
        EXPECT_EQ(ColorRGBAf(0.2F, 0.2F, 0.2F, 1), settings->GetAmbientLight());
        EXPECT_EQ(0.5F, settings->GetHaloStrength());
        EXPECT_EQ(1.0F, settings->GetFlareStrength());
        EXPECT_EQ(nullptr, settings->GetSkyboxMaterial());
        EXPECT_TRUE(settings->GetLights().empty());
        settings->SetUseFog(true);
        settings->SetFogColor(ColorRGBAf(1, 0, 0, 1));
        settings->SetFogDensity(0.5F);
        settings->SetAmbientLight(ColorRGBAf(1, 1, 1, 1));
        settings->SetHaloStrength(0.1F);
        settings->SetFlareStrength(3);
        settings->Reset();
    }
    // Reset leaves the fog mode as the last setter made it.
    EXPECT_EQ(RenderSettings::kFogExp2, settings->GetFogMode());
    // The flag is already false after Reset, yet this call still moves the mode to kFogOff. The
    // setter therefore has to update the mode even when the flag does not change.
    settings->SetUseFog(false);
    EXPECT_EQ(RenderSettings::kFogOff, settings->GetFogMode());
}

TEST_F(RenderSettingsTest, TypeTreeHasTheStoredFieldsInOrder)
{
    TypeTree tree;
    GenerateTypeTree(*settings, tree);
    EXPECT_EQ("RenderSettings", tree.m_TypeName);
    struct Field
    {
        const char* name;
        const char* type;
        int metaFlags;
    };
    // The order here is the order in the stored stream, which the loop below walks in step with
    // the tree. Moving, adding or renaming a field in the class changes the layout and must be
    // matched here.
    const Field fields[] = {
        {"m_Fog", "bool", 0x4800},
        {"m_FogColor", "ColorRGBA", 0x800},
        {"m_FogDensity", "float", 0x800},
        {"m_AmbientLight", "ColorRGBA", 0x800},
        {"m_SkyboxMaterial", "PPtr<Material>", 0x800},
        {"m_HaloStrength", "float", 0},
        {"m_FlareStrength", "float", 0},
        {"m_HaloTexture", "PPtr<Texture2D>", 0},
        {"m_SpotCookie", "PPtr<Texture2D>", 0},
    };
    // The count is asserted before the walk, since with fewer children than fields the iterator
    // would run past the end.
    ASSERT_EQ(sizeof(fields) / sizeof(fields[0]), tree.m_Children.size()) << tree.DebugString();
    TypeTree::const_iterator node = tree.m_Children.begin();
    for (const Field& field : fields)
    {
        SCOPED_TRACE(field.name);
        EXPECT_EQ(field.name, node->m_FieldName);
        EXPECT_EQ(field.type, node->m_TypeName);
        // Just the bits of 0x4800 are compared and others are ignored. m_Fog carries both bits,
        // the next four fields carry 0x800 alone, and the last four carry neither.
        EXPECT_EQ(field.metaFlags, node->m_MetaFlags & 0x4800);
        ++node;
    }
}

// Runs its tests once for each byte order listed in the instantiation below.
class RenderSettingsFileRoundTrip : public RenderSettingsTest,
                                    public testing::WithParamInterface<SerializedFileWriter::ByteOrder>
{
};

TEST_P(RenderSettingsFileRoundTrip, WrittenSettingsReadBackAndFogModeFollowsTheFogFlag)
{
    Texture2D* halo = Keep(MakeTexture());
    Texture2D* cookie = Keep(MakeTexture());
    settings->SetUseFog(true);
    settings->SetFogColor(ColorRGBAf(0.1F, 0.2F, 0.3F, 0.4F));
    settings->SetFogDensity(0.125F);
    settings->SetAmbientLight(ColorRGBAf(0.5F, 0.25F, 0.125F, 1));
    settings->SetHaloStrength(0.75F);
    settings->SetFlareStrength(2.5F);
    settings->SetHaloTexture(halo);
    settings->SetSpotCookie(cookie);

    SerializedFileWriter writer;
    // File IDs count up from 1 in the order of adding. The settings must go first, because
    // ReadBack fetches ID 1 unless told otherwise.
    ASSERT_EQ(1, writer.AddObject(*settings));
    ASSERT_EQ(2, writer.AddObject(*halo));
    ASSERT_EQ(3, writer.AddObject(*cookie));
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(writer.WriteToMemory(bytes, GetParam()));

    SerializedFile file;
    // Capturing starts before the read, so a message logged while loading makes the count below
    // fail.
    LogCapture log;
    RenderSettings* read = Keep(ReadBack<RenderSettings>(bytes, file));
    ASSERT_NE(nullptr, read);
    EXPECT_EQ(0u, log.Count()) << log.Dump();
    EXPECT_TRUE(read->GetUseFog());
    // The fog mode is not among the stored fields. It has to be worked out from m_Fog during the
    // read, before AwakeFromLoad has run.
    EXPECT_EQ(RenderSettings::kFogExp2, read->GetFogMode());
    EXPECT_EQ(ColorRGBAf(0.1F, 0.2F, 0.3F, 0.4F), read->GetFogColor());
    EXPECT_EQ(0.125F, read->GetFogDensity());
    EXPECT_EQ(ColorRGBAf(0.5F, 0.25F, 0.125F, 1), read->GetAmbientLight());
    EXPECT_EQ(0.75F, read->GetHaloStrength());
    EXPECT_EQ(2.5F, read->GetFlareStrength());
    EXPECT_EQ(0, read->GetSkyboxMaterialInstanceID());

    // Loading the level applies what was read.
    SetManagerPtrInContext(ManagerContext::kRenderSettings, read);
    read->AwakeFromLoad(kDidLoadFromDisk);
    // The sheet holds the mode as a float: 3 while the mode is kFogExp2 and 0 while fog is off.
    EXPECT_EQ(3.0F, GlobalSheet().GetFloat(FastPropertyName("_FogMode")));
    EXPECT_EQ(0.125F, GlobalSheet().GetFloat(FastPropertyName("_FogDensity")));
}

INSTANTIATE_TEST_SUITE_P(ByteOrders, RenderSettingsFileRoundTrip,
                         testing::Values(SerializedFileWriter::kLittleEndian, SerializedFileWriter::kBigEndian));

// The stored struct has m_Ambient where the current class has m_AmbientLight, and it lacks the fog
// colour, the flare strength and the references. The read must match fields by name through the
// stored type tree and carry the old ambient over to the new field.
TEST_F(RenderSettingsTest, OldFilesStoringTheAmbientAsAmbientLoadIntoAmbientLight)
{
    OldRenderSettings stored;
    const std::vector<std::uint8_t> bytes = WriteStoredObject(stored, "RenderSettings", ClassID(RenderSettings));
    SerializedFile file;
    RenderSettings* read = Keep(ReadBack<RenderSettings>(bytes, file));
    ASSERT_NE(nullptr, read);
    EXPECT_EQ(ColorRGBAf(0.1F, 0.2F, 0.3F, 0.4F), read->GetAmbientLight());
    EXPECT_EQ(0.25F, read->GetFogDensity());
    EXPECT_EQ(0.75F, read->GetHaloStrength());
    EXPECT_TRUE(read->GetUseFog());
    EXPECT_EQ(RenderSettings::kFogExp2, read->GetFogMode());
    // Fields the file lacks keep their defaults.
    EXPECT_EQ(1.0F, read->GetFlareStrength());
}

TEST_F(RenderSettingsTest, CheckConsistencyClampsDensityAndHaloStrengthOnly)
{
    struct Case
    {
        float density, halo, flare;
        float expectDensity, expectHalo;
    };
    // Density and halo strength are limited to the range 0 to 1: a density of -1 becomes 0 and 2
    // becomes 1, a halo strength of -0.5 becomes 0 and 3 becomes 1. Flare strengths of -2 and 5
    // pass through untouched. The last row lies within range and must not change.
    const Case cases[] = {
        {-1, -0.5F, -2, 0, 0},
        {2, 3, 5, 1, 1},
        {0.5F, 0.25F, 0.5F, 0.5F, 0.25F},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.density);
        settings->SetFogDensity(c.density);
        settings->SetHaloStrength(c.halo);
        settings->SetFlareStrength(c.flare);
        settings->CheckConsistency();
        EXPECT_EQ(c.expectDensity, settings->GetFogDensity());
        EXPECT_EQ(c.expectHalo, settings->GetHaloStrength());
        EXPECT_EQ(c.flare, settings->GetFlareStrength());
    }
}

// ---------------------------------------------------------------------------
// What reaches the shaders

TEST_F(RenderSettingsTest, SettersPushFogAndAmbientIntoTheGlobalSheet)
{
    Facetlang::GlobalPropertySheet& sheet = GlobalSheet();
    settings->SetAmbientLight(ColorRGBAf(0.3F, 0.4F, 0.5F, 1));
    // The ambient colour is published twice, as a common colour looked up by index and as the
    // vector _SceneAmbient looked up by name. Both are checked, since a shader may read either.
    const Vector4f* sceneAmbient = sheet.GetCommonColor(Facetlang::kCommonSceneAmbient);
    ASSERT_NE(nullptr, sceneAmbient);
    EXPECT_EQ(Vector4f(0.3F, 0.4F, 0.5F, 1), *sceneAmbient);
    EXPECT_EQ(Vector4f(0.3F, 0.4F, 0.5F, 1), sheet.GetVector(FastPropertyName("_SceneAmbient")));
    // This test sets neither the fog range nor the fog flag beforehand, so the sheet must hold the
    // defaults: 0 to 1000, and mode 0 for no fog.
    EXPECT_EQ(0.0F, sheet.GetFloat(FastPropertyName("_FogStart")));
    EXPECT_EQ(1000.0F, sheet.GetFloat(FastPropertyName("_FogEnd")));
    EXPECT_EQ(0.0F, sheet.GetFloat(FastPropertyName("_FogMode")));

    settings->SetUseFog(true);
    EXPECT_EQ(3.0F, sheet.GetFloat(FastPropertyName("_FogMode")));
    settings->SetFogColor(ColorRGBAf(0.25F, 0.5F, 0.75F, 1));
    EXPECT_EQ(Vector4f(0.25F, 0.5F, 0.75F, 1), sheet.GetVector(FastPropertyName("_FogColor")));
    settings->SetFogDensity(0.04F);
    EXPECT_EQ(0.04F, sheet.GetFloat(FastPropertyName("_FogDensity")));
    settings->SetUseFog(false);
    EXPECT_EQ(0.0F, sheet.GetFloat(FastPropertyName("_FogMode")));
}

TEST_F(RenderSettingsTest, AwakeAppliesEverythingAndSwitchesTheFirstDeviceLightOff)
{
    // The light is switched on first and that is asserted, as otherwise the 0 after waking would
    // prove nothing.
    device->EnableLight(0);
    ASSERT_EQ(1, device->GetState().lights[0].enabled);
    settings->AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(0, device->GetState().lights[0].enabled);

    Facetlang::GlobalPropertySheet& sheet = GlobalSheet();
    // No halo texture has been set, so the falloff slot must name the built-in falloff texture.
    // Once a texture is set, the same slot changes at once, without another AwakeFromLoad.
    const Facetlang::TexEnv* effect = sheet.GetTexEnv(FastPropertyName("_EffectTexture"));
    ASSERT_NE(nullptr, effect);
    EXPECT_EQ(builtintex::GetWhiteTexture()->GetInstanceID(), effect->GetTextureID());
    const Facetlang::TexEnv* halo = sheet.GetTexEnv(FastPropertyName("_HaloFalloff"));
    ASSERT_NE(nullptr, halo);
    EXPECT_EQ(builtintex::GetFalloffTexture(builtintex::kFalloff2D)->GetInstanceID(), halo->GetTextureID());

    Texture2D* own = Keep(MakeTexture());
    settings->SetHaloTexture(own);
    EXPECT_EQ(own->GetInstanceID(), sheet.GetTexEnv(FastPropertyName("_HaloFalloff"))->GetTextureID());
}

TEST_F(RenderSettingsTest, FogFactorByDistance)
{
    settings->SetFogDensity(0.1F);
    EXPECT_EQ(0.0F, settings->CalcFogFactor(10)) << "no fog";
    settings->SetUseFog(true);
    struct Case
    {
        float distance;
        float factor;
    };
    // The factor is 1 - exp(-(density * distance)^2). With density 0.1, distance 10 gives an
    // exponent of -1 and about 0.632, distance 20 gives -4 and about 0.982, and at 1000 the
    // exponential vanishes, leaving 1.
    const Case cases[] = {{0, 0}, {10, 1 - std::exp(-1.0F)}, {20, 1 - std::exp(-4.0F)}, {1000, 1}};
    for (const Case& c : cases)
        EXPECT_NEAR(c.factor, settings->CalcFogFactor(c.distance), 1e-6F) << c.distance;
}

TEST_F(RenderSettingsTest, SpotCookieIsTheDefaultWhileItResolves)
{
    Texture2D* cookie = Keep(MakeTexture());
    settings->SetSpotCookie(cookie);
    EXPECT_EQ(cookie, settings->GetDefaultSpotCookie());
}

// ---------------------------------------------------------------------------
// Lightmap settings

class LightmapSettingsTest : public RenderSettingsTest
{
protected:
    void SetUp() override
    {
        RenderSettingsTest::SetUp();
        lightmaps = Keep(static_cast<LightmapSettings*>(Object::Produce(ClassID(LightmapSettings))));
        SetManagerPtrInContext(ManagerContext::kLightmapSettings, lightmaps);
    }
    // The lightmap slot is cleared before the base class destroys the kept objects, of which
    // `lightmaps` is one.
    void TearDown() override
    {
        SetManagerPtrInContext(ManagerContext::kLightmapSettings, nullptr);
        RenderSettingsTest::TearDown();
    }

    // Builds a list entry that refers to the texture by instance ID. A null texture gives ID 0,
    // which stands for no lightmap.
    static LightmapData Entry(Object* texture)
    {
        LightmapData data;
        data.m_Lightmap.SetInstanceID(texture != nullptr ? texture->GetInstanceID() : 0);
        return data;
    }

    LightmapSettings* lightmaps = nullptr;
};

TEST_F(LightmapSettingsTest, LookupGivesTextureNamesAndZeroForNone)
{
    EXPECT_EQ(lightmaps, GetLightmapSettings());
    EXPECT_EQ(0u, lightmaps->GetLightmapCount());
    EXPECT_EQ(0, lightmaps->GetLightmapTextureName(0)) << "an empty list draws without lightmaps";

    Texture2D* first = Keep(MakeTexture());
    Texture2D* third = Keep(MakeTexture());
    // This texture is destroyed while its ID is kept, which gives an entry with a non-zero ID that
    // no longer resolves.
    Texture2D* gone = MakeTexture();
    const int goneID = gone->GetInstanceID();
    DestroyObject(gone);
    LightmapData missing;
    missing.m_Lightmap.SetInstanceID(goneID);
    lightmaps->SetLightmaps({Entry(first), missing, Entry(third)});

    ASSERT_EQ(3u, lightmaps->GetLightmapCount());
    // The dead entry yields 0 but still takes up index 1, so the third texture stays at index 2.
    // Index 3 is one past the end, and -1 and 255 are also out of range; these give 0 and do not
    // read outside the list.
    const std::pair<int, int> cases[] = {
        {0, first->GetInstanceID()}, {1, 0}, {2, third->GetInstanceID()}, {3, 0}, {-1, 0}, {255, 0},
    };
    for (const std::pair<int, int>& c : cases)
        EXPECT_EQ(c.second, lightmaps->GetLightmapTextureName(c.first)) << "index " << c.first;
    EXPECT_EQ(first->GetInstanceID(), lightmaps->GetLightmapTextureNames()[0]);
}

TEST_F(LightmapSettingsTest, IndexNoneSelectsNothingEvenWithMoreThan255Lightmaps)
{
    Texture2D* shared = Keep(MakeTexture());
    Texture2D* at254 = Keep(MakeTexture());
    Texture2D* at255 = Keep(MakeTexture());
    // With 300 entries, 254 and 255 are both valid positions and hold textures of their own. The
    // reserved index must still give 0, while the entry at 254 stays reachable and the count is
    // not cut down.
    std::vector<LightmapData> list(300, Entry(shared));
    list[254] = Entry(at254);
    list[255] = Entry(at255);
    lightmaps->SetLightmaps(list);
    ASSERT_EQ(300u, lightmaps->GetLightmapCount());
    EXPECT_EQ(at254->GetInstanceID(), lightmaps->GetLightmapTextureName(254));
    EXPECT_EQ(0, lightmaps->GetLightmapTextureName(LightmapSettings::kNoLightmapIndex));
    EXPECT_EQ(shared->GetInstanceID(), lightmaps->GetLightmapTextureName(0));
}

// SetLightmaps resolves the references once and stores the texture names. Destroying a texture
// later does not touch the stored name, so the old ID is still returned until AwakeFromLoad or
// another SetLightmaps rebuilds the lookup.
TEST_F(LightmapSettingsTest, LookupIsASnapshotRebuiltOnLoadAndReplace)
{
    Texture2D* texture = MakeTexture();
    const int id = texture->GetInstanceID();
    lightmaps->SetLightmaps({Entry(texture)});
    DestroyObject(texture);
    EXPECT_EQ(id, lightmaps->GetLightmapTextureName(0));
    lightmaps->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(0, lightmaps->GetLightmapTextureName(0));

    Texture2D* replacement = Keep(MakeTexture());
    lightmaps->SetLightmaps({Entry(replacement), Entry(nullptr)});
    EXPECT_EQ(2u, lightmaps->GetLightmapCount());
    EXPECT_EQ(replacement->GetInstanceID(), lightmaps->GetLightmapTextureName(0));
    EXPECT_EQ(0, lightmaps->GetLightmapTextureName(1));
}

TEST_F(LightmapSettingsTest, StoredFormRoundTripsAndRemappingVisitsEveryLightmap)
{
    Texture2D* a = Keep(MakeTexture());
    Texture2D* b = Keep(MakeTexture());
    lightmaps->SetLightmaps({Entry(a), Entry(nullptr), Entry(b)});

    TypeTree tree;
    GenerateTypeTree(*lightmaps, tree);
    EXPECT_EQ("LightmapSettings", tree.m_TypeName);
    ASSERT_EQ(1u, tree.m_Children.size()) << tree.DebugString();
    // The path goes through the array node and its element node, so it describes one element
    // whatever the length of the list.
    const TypeTree* element = FindAttributeInTypeTree(tree, "m_Lightmaps.Array.data");
    ASSERT_NE(nullptr, element) << tree.DebugString();
    EXPECT_EQ("LightmapData", element->m_TypeName);
    const TypeTree* reference = FindAttributeInTypeTree(tree, "m_Lightmaps.Array.data.m_Lightmap");
    ASSERT_NE(nullptr, reference) << tree.DebugString();
    EXPECT_EQ("PPtr<Texture2D>", reference->m_TypeName);

    RecordingRemap functor;
    RemapPPtrTransfer remap(0);
    remap.SetGenerateIDFunctor(&functor);
    lightmaps->VirtualRedirectTransfer(remap);
    // The empty reference is visited as well and shows up as 0, in its place in the list. The
    // functor returned the IDs as they were, so the object can be written unchanged below.
    EXPECT_EQ((std::vector<int>{a->GetInstanceID(), 0, b->GetInstanceID()}), functor.seen);

    SerializedFileWriter writer;
    ASSERT_EQ(1, writer.AddObject(*lightmaps));
    ASSERT_EQ(2, writer.AddObject(*a));
    ASSERT_EQ(3, writer.AddObject(*b));
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(writer.WriteToMemory(bytes, SerializedFileWriter::kBigEndian));
    SerializedFile file;
    LightmapSettings* read = Keep(ReadBack<LightmapSettings>(bytes, file));
    ASSERT_NE(nullptr, read);
    ASSERT_EQ(3u, read->GetLightmaps().size());
    // Without a persistent manager a reference within the file reads as its file ID.
    EXPECT_EQ(2, read->GetLightmaps()[0].m_Lightmap.GetInstanceID());
    EXPECT_EQ(0, read->GetLightmaps()[1].m_Lightmap.GetInstanceID());
    EXPECT_EQ(3, read->GetLightmaps()[2].m_Lightmap.GetInstanceID());
    // Reading fills the list of three but not the lookup. GetLightmapCount reports the size of the
    // lookup, hence 0 here.
    EXPECT_EQ(0u, read->GetLightmapCount()) << "the lookup is built when the settings wake";
}

} // namespace render_settings_tests
