/*
 * Tests how the quality settings pick, store, apply and correct their levels, and how they are
 * laid out when serialized. The level comes from a preference or from the loaded data, is clamped
 * to the selectable range 0 to 5, and its texture limits are then pushed to a service. The
 * QualityTest fixture controls the two pieces of shared state on that path: it empties the
 * preference store and installs a probe that records each push. The serialization tests work
 * without the fixture, on the type tree, the raw bytes and read copies.
 */
#include <cstring>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Misc/PlayerPrefs.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Utilities/Service.h"
#include "Runtime/Utilities/Word.h"
#include "Tests/BaseClasses/ObjectSerializationTestSupport.h"

namespace
{
// The tables below fill this type by position, so reordering its members would silently change
// what their rows mean.
typedef QualitySettings::QualitySetting Level;

// Unchecked cast: the object must have been produced with the QualitySettings class ID.
QualitySettings& AsQuality(Object& object)
{
    return static_cast<QualitySettings&>(object);
}

// Records what the settings push to the textures.
struct TextureLimits : TextureQualityLimits
{
    // Static, so tests can read the record without access to the probe object, which is local to
    // SetUp.
    static std::vector<std::pair<int, int>> ms_Applied; // (aniso, master)
    static int ms_PendingAniso;
    // Holds the value until SetMasterTextureLimit pairs it up, so one apply gives one entry. This
    // relies on the anisotropy being pushed first; in the other order an entry would carry the
    // value from the apply before.
    void SetAnisoLimit(int aniso) override { ms_PendingAniso = aniso; }
    void SetMasterTextureLimit(int master) override { ms_Applied.push_back(std::make_pair(ms_PendingAniso, master)); }
};
std::vector<std::pair<int, int>> TextureLimits::ms_Applied;
// No test here uses -100 as an anisotropy, so it would stand out if the master limit arrived
// first.
int TextureLimits::ms_PendingAniso = -100;

// A fresh preference store and the texture probe for each test.
class QualityTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PlayerPrefs::DeleteAll();
        TextureLimits::ms_Applied.clear();
        // A function static, so the installed pointer stays valid after SetUp returns and the same
        // probe serves each test.
        static TextureLimits textureLimits;
        // Returns the service that was installed before, which TearDown needs to put back.
        m_PreviousLimits = InstallService<TextureQualityLimits>(&textureLimits);
    }
    void TearDown() override
    {
        // Restores the earlier service even when the test itself replaced the probe, as the one
        // for Apply does with null.
        InstallService(m_PreviousLimits);
        PlayerPrefs::DeleteAll();
    }

    // Settings as read from data whose stored current level is `stored`.
    ObjectHandle MakeLoaded(int stored)
    {
        ObjectHandle settings(Object::Produce(ClassID(QualitySettings)));
        // Starting from the object's own output gives complete data in which only one number has
        // to be patched. The patch is a plain copy of an int, so it needs the data in the host's
        // byte order.
        Bytes data = WriteNative(*settings);
        // m_EditorQuality is the third int32 of the stored data.
        std::memcpy(&data[8], &stored, 4);
        // Must precede AwakeFromLoad, which settles the level in use and applies it on the basis
        // of what was read.
        ReadObjectFromVector(*settings, data);
        settings->AwakeFromLoad(kDidLoadFromDisk);
        return settings;
    }

    TextureQualityLimits* m_PreviousLimits = nullptr;
};

// Compares field by field, so a failure names the field that differs.
void ExpectLevel(const Level& expected, const Level& actual)
{
    EXPECT_EQ(expected.pixelLightCount, actual.pixelLightCount);
    EXPECT_EQ(expected.shadows, actual.shadows);
    EXPECT_EQ(expected.shadowResolution, actual.shadowResolution);
    EXPECT_EQ(expected.shadowCascades, actual.shadowCascades);
    EXPECT_EQ(expected.shadowDistance, actual.shadowDistance);
    EXPECT_EQ(expected.blendWeights, actual.blendWeights);
    EXPECT_EQ(expected.textureQuality, actual.textureQuality);
    EXPECT_EQ(expected.anisotropicTextures, actual.anisotropicTextures);
    EXPECT_EQ(expected.antiAliasing, actual.antiAliasing);
    EXPECT_EQ(expected.syncToVBL, actual.syncToVBL);
    EXPECT_EQ(expected.softVegetation, actual.softVegetation);
}
} // namespace

TEST_F(QualityTest, DefaultsAreTheSevenNamedLevelsWithGoodInUse)
{
    // Rows follow the level index and match the names below. Row 3, "Good", has 2 pixel lights, a
    // shadow distance of 100 and 2 blend weights.
    const Level expected[QualitySettings::kLevelCount] = {
        {0, 0, 0, 1, 30.0F, 1, 1, 0, 0, false, false}, {0, 0, 0, 1, 30.0F, 2, 0, 0, 0, false, false},
        {1, 1, 0, 1, 30.0F, 2, 0, 1, 0, false, false}, {2, 2, 1, 2, 100.0F, 2, 0, 1, 0, false, true},
        {3, 2, 2, 2, 150.0F, 4, 0, 2, 2, false, true}, {4, 2, 2, 4, 300.0F, 4, 0, 2, 2, false, true},
        {2, 1, 1, 1, 150.0F, 2, 0, 1, 2, false, true},
    };
    const char* const names[] = {"Fastest", "Fast", "Simple", "Good", "Beautiful", "Fantastic", "WebPlayer"};

    ObjectHandle settings(Object::Produce(ClassID(QualitySettings)));
    QualitySettings& quality = AsQuality(*settings);
    EXPECT_EQ(47, settings->GetClassID());
    // Index 3 is "Good", for the level in use and for both defaults.
    EXPECT_EQ(3, quality.GetCurrentIndex());
    EXPECT_EQ(3, quality.GetDefaultStandaloneQuality());
    EXPECT_EQ(3, quality.GetDefaultWebPlayerQuality());
    for (int i = 0; i < QualitySettings::kLevelCount; i++)
    {
        SCOPED_TRACE(names[i]);
        EXPECT_STREQ(names[i], QualitySettings::GetLevelName(i));
        ExpectLevel(expected[i], quality.GetQualityForIndex(i));
    }

    // Reset brings them all back.
    quality.GetQualityForIndex(5).pixelLightCount = 99;
    // Moves away from level 3 first, otherwise finding 3 after Reset would prove nothing.
    quality.SetCurrentIndex(1);
    settings->Reset();
    EXPECT_EQ(3, quality.GetCurrentIndex());
    ExpectLevel(expected[5], quality.GetQualityForIndex(5));
}

TEST_F(QualityTest, LoadingTakesTheStoredPreferenceOverTheData)
{
    const struct
    {
        const char* what;
        // A separate flag, because 0 is a valid preference and cannot stand for "not set". The
        // last case depends on this: preference 0 over stored level 5 must give 0.
        bool hasPreference;
        int preference;
        // With no preference, 6 gives 5, since the web player's level cannot be in use, and -4
        // gives 0. With a preference of 9, the stored 2 is ignored and 9 is clamped to 5.
        int stored;
        int expected;
    } cases[] = {
        {"no preference: the data's level", false, 0, 1, 1},
        {"no preference, data level too high", false, 0, 6, 5},
        {"no preference, data level negative", false, 0, -4, 0},
        {"preference wins", true, 4, 1, 4},
        {"preference of 9", true, 9, 2, 5},
        {"negative preference", true, -1, 2, 0},
        {"preference of 0", true, 0, 5, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // SetUp runs once for the whole table, so the store and the record have to be emptied
        // again for each case.
        PlayerPrefs::DeleteAll();
        TextureLimits::ms_Applied.clear();
        if (c.hasPreference)
            PlayerPrefs::SetInt("TorvuGraphicsQuality", c.preference);
        ObjectHandle settings = MakeLoaded(c.stored);
        const QualitySettings& quality = AsQuality(*settings);
        EXPECT_EQ(c.expected, quality.GetCurrentIndex());
        // Loading applies the level and stores no preference of its own.
        ASSERT_EQ(1u, TextureLimits::ms_Applied.size());
        EXPECT_EQ(quality.GetQualityForIndex(c.expected).anisotropicTextures, TextureLimits::ms_Applied[0].first);
        EXPECT_EQ(quality.GetQualityForIndex(c.expected).textureQuality, TextureLimits::ms_Applied[0].second);
        // If loading stored the level it took from the data, that level would pass for a
        // preference and win over the data on the next load.
        EXPECT_EQ(c.hasPreference, PlayerPrefs::HasKey("TorvuGraphicsQuality"));
    }
}

TEST_F(QualityTest, SelectingALevelClampsStoresAndApplies)
{
    // Index 6 exists but belongs to the web player, so it ends at 5 just as 100 does.
    const struct
    {
        int requested;
        int expected;
    } cases[] = {
        {-3, 0}, {0, 0}, {1, 1}, {4, 4}, {5, 5}, {6, 5}, {100, 5},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.requested);
        // A new object starts at level 3 and no case expects 3, so each request is a real change
        // that has to be stored and applied.
        ObjectHandle settings(Object::Produce(ClassID(QualitySettings)));
        QualitySettings& quality = AsQuality(*settings);
        PlayerPrefs::DeleteAll();
        TextureLimits::ms_Applied.clear();
        settings->ClearDirtyMarksInternal();

        quality.SetCurrentIndex(c.requested);
        EXPECT_EQ(c.expected, quality.GetCurrentIndex());
        // The fallback of -1 is no possible result of clamping, so a missing key cannot pass for a
        // stored level.
        EXPECT_EQ(c.expected, PlayerPrefs::GetInt("TorvuGraphicsQuality", -1));
        EXPECT_NE(0, settings->GetDirtyMarks());
        // Exactly one push: a second would mean that selecting a level applies it twice.
        ASSERT_EQ(1u, TextureLimits::ms_Applied.size());
        EXPECT_EQ(quality.GetQualityForIndex(c.expected).anisotropicTextures, TextureLimits::ms_Applied[0].first);
        EXPECT_EQ(quality.GetQualityForIndex(c.expected).textureQuality, TextureLimits::ms_Applied[0].second);
    }
}

TEST_F(QualityTest, SelectingTheCurrentLevelAgainDoesNothing)
{
    ObjectHandle settings(Object::Produce(ClassID(QualitySettings)));
    QualitySettings& quality = AsQuality(*settings);
    settings->ClearDirtyMarksInternal();

    // Level 3 is already in use here. The next request moves to 5 and leaves a preference, a push
    // and a dirty mark behind.
    quality.SetCurrentIndex(3);
    // A request clamped onto the current level is the same level.
    quality.SetCurrentIndex(5);
    // Wipes those traces, so anything found below can only come from the last request.
    PlayerPrefs::DeleteAll();
    TextureLimits::ms_Applied.clear();
    settings->ClearDirtyMarksInternal();
    // 9 becomes 5, the level in use. The clamp has to come before the comparison; comparing 9 with
    // 5 directly would store and apply the level again.
    quality.SetCurrentIndex(9);

    EXPECT_EQ(5, quality.GetCurrentIndex());
    EXPECT_FALSE(PlayerPrefs::HasKey("TorvuGraphicsQuality"));
    EXPECT_TRUE(TextureLimits::ms_Applied.empty());
    EXPECT_EQ(0, settings->GetDirtyMarks());
}

TEST_F(QualityTest, ApplyPushesTheCurrentTextureLimitsWhateverItsArgument)
{
    ObjectHandle settings(Object::Produce(ClassID(QualitySettings)));
    QualitySettings& quality = AsQuality(*settings);
    // Level 3 is in use. It and level 0 get different pairs, (3, 2) and (1, 3), so each recorded
    // entry tells which level was applied.
    quality.GetQualityForIndex(3).anisotropicTextures = 3;
    quality.GetQualityForIndex(3).textureQuality = 2;
    quality.GetQualityForIndex(0).anisotropicTextures = 1;
    quality.GetQualityForIndex(0).textureQuality = 3;

    quality.Apply(-1);
    // Used as a level index, the 0 would push (1, 3); the expected second entry is (3, 2), from
    // the level in use.
    quality.Apply(0);
    // Applies by itself, which accounts for the third entry without another call to Apply.
    quality.SetCurrentIndex(0);
    const std::vector<std::pair<int, int>> expected = {{3, 2}, {3, 2}, {1, 3}};
    EXPECT_EQ(expected, TextureLimits::ms_Applied);

    // Without textures to tell, applying is harmless.
    InstallService<TextureQualityLimits>(nullptr);
    // There is nothing left to record, so this step passes simply by returning.
    quality.Apply(-1);
}

TEST_F(QualityTest, FieldSettersChangeTheCurrentLevelUnclamped)
{
    ObjectHandle settings(Object::Produce(ClassID(QualitySettings)));
    QualitySettings& quality = AsQuality(*settings);
    // Any level but 3 would do: the setters must reach the level in use and not the default one.
    quality.SetCurrentIndex(1);
    // A copy, not a reference; a reference would make the later comparison check level 3 against
    // itself.
    const Level good = quality.GetQualityForIndex(3);

    const struct
    {
        const char* what;
        // Plain function pointers are enough because the lambdas capture nothing.
        void (*set)(QualitySettings&);
        bool (*check)(const Level&);
    } cases[] = {
        {"pixel lights", [](QualitySettings& q) { q.SetPixelLightCount(-1); },
         [](const Level& l) { return l.pixelLightCount == -1; }},
        {"cascades", [](QualitySettings& q) { q.SetShadowCascades(9); },
         [](const Level& l) { return l.shadowCascades == 9; }},
        {"distance", [](QualitySettings& q) { q.SetShadowDistance(-5.5F); },
         [](const Level& l) { return l.shadowDistance == -5.5F; }},
        {"soft vegetation", [](QualitySettings& q) { q.SetSoftVegetation(true); },
         [](const Level& l) { return l.softVegetation; }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Cleared for each case, so every setter has to leave a mark of its own.
        settings->ClearDirtyMarksInternal();
        c.set(quality);
        EXPECT_TRUE(c.check(quality.GetCurrent()));
        // The change must show both through GetCurrent and by index, so the setters write to the
        // stored level and not to a separate copy.
        EXPECT_TRUE(c.check(quality.GetQualityForIndex(1)));
        EXPECT_NE(0, settings->GetDirtyMarks());
    }
    ExpectLevel(good, quality.GetQualityForIndex(3));

    // Only checking the settings corrects the values.
    settings->CheckConsistency();
    // The -1 is raised to 0 and the 9 cascades are lowered to 4, while the distance of -5.5 stays
    // because it is not clamped.
    EXPECT_EQ(0, quality.GetCurrent().pixelLightCount);
    EXPECT_EQ(4, quality.GetCurrent().shadowCascades);
    EXPECT_EQ(-5.5F, quality.GetCurrent().shadowDistance);
}

TEST_F(QualityTest, CheckingClampsEveryLevel)
{
    // The rows show the limits: pixel lights are at least 0, with 50 left alone; shadows and their
    // resolution run from 0 to 2, cascades from 1 to 4, texture quality and anisotropy from 0 to
    // 3. Shadow distance and anti-aliasing stay as they are, even at -10 and -2. Blend weights end
    // as 1, 2 or 4, so 3 drops to 2 and 7 to 4, whereas 3 cascades are kept.
    const struct
    {
        const char* what;
        Level stored;
        Level expected;
    } cases[] = {
        {"in range stays", {2, 1, 2, 3, 50.0F, 4, 3, 3, 8, true, false}, {2, 1, 2, 3, 50.0F, 4, 3, 3, 8, true, false}},
        {"below range",
         {-3, -1, -2, 0, -10.0F, 0, -1, -7, -2, false, true},
         {0, 0, 0, 1, -10.0F, 1, 0, 0, -2, false, true}},
        {"above range", {50, 3, 9, 5, 1e9F, 5, 4, 4, 99, true, true}, {50, 2, 2, 4, 1e9F, 4, 3, 3, 99, true, true}},
        {"three blend weights",
         {0, 0, 0, 1, 1.0F, 3, 0, 0, 0, false, false},
         {0, 0, 0, 1, 1.0F, 2, 0, 0, 0, false, false}},
        {"seven blend weights",
         {0, 0, 0, 1, 1.0F, 7, 0, 0, 0, false, false},
         {0, 0, 0, 1, 1.0F, 4, 0, 0, 0, false, false}},
        {"two blend weights",
         {0, 0, 0, 1, 1.0F, 2, 0, 0, 0, false, false},
         {0, 0, 0, 1, 1.0F, 2, 0, 0, 0, false, false}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ObjectHandle settings(Object::Produce(ClassID(QualitySettings)));
        QualitySettings& quality = AsQuality(*settings);
        // Fills all seven levels, the web player's included, so a check that covered only the
        // level in use would fail.
        for (int i = 0; i < QualitySettings::kLevelCount; i++)
            quality.GetQualityForIndex(i) = c.stored;
        settings->CheckConsistency();
        for (int i = 0; i < QualitySettings::kLevelCount; i++)
        {
            // Adds the level index to the case name, since each case makes seven comparisons.
            SCOPED_TRACE(i);
            ExpectLevel(c.expected, quality.GetQualityForIndex(i));
        }
    }
}

TEST_F(QualityTest, LoadedBlendWeightsReadBackChecked)
{
    // Pairs of stored and checked blend weights: 3 falls to 2, 7 to 4, 0 rises to 1, and the valid
    // 1 and 4 stay.
    const int cases[][2] = {{3, 2}, {7, 4}, {0, 1}, {1, 1}, {4, 4}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c[0]);
        ObjectHandle stored(Object::Produce(ClassID(QualitySettings)));
        // Assigned through the reference, which does no clamping, so the bad value gets into the
        // data.
        AsQuality(*stored).GetQualityForIndex(2).blendWeights = c[0];
        const Bytes data = WriteNative(*stored);

        ObjectHandle loaded(Object::Produce(ClassID(QualitySettings)));
        ReadObjectFromVector(*loaded, data);
        // Called without AwakeFromLoad, so this covers the check by itself on data just read.
        loaded->CheckConsistency();
        EXPECT_EQ(c[1], AsQuality(*loaded).GetQualityForIndex(2).blendWeights);
    }
}

TEST_F(QualityTest, CheckingClampsTheCurrentLevelAndTheWebPlayerLevelIsNeverCurrent)
{
    // Pairs of stored index and the level that must be used for it: 6 and 42 give 5, -1 gives 0,
    // and 2 stays.
    const int cases[][2] = {{6, 5}, {42, 5}, {-1, 0}, {2, 2}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c[0]);
        ObjectHandle settings(Object::Produce(ClassID(QualitySettings)));
        Bytes data = WriteNative(*settings);
        // Bytes 8 to 11 hold the current level, after the two default levels of 4 bytes each.
        std::memcpy(&data[8], &c[0], 4);
        ReadObjectFromVector(*settings, data);
        // Neither AwakeFromLoad nor CheckConsistency has run yet. Used directly, an index of 42 or
        // -1 would reach outside the seven levels.
        QualitySettings& quality = AsQuality(*settings);
        // Before any check, the level in use is already a selectable one.
        const int selectable = c[1];
        // Writes by index and reads through the current level, then does the reverse with 78, so
        // both reading and writing are shown to use the same selectable level.
        quality.GetQualityForIndex(selectable).pixelLightCount = 77;
        EXPECT_EQ(77, quality.GetCurrent().pixelLightCount);
        quality.SetPixelLightCount(78);
        EXPECT_EQ(78, quality.GetQualityForIndex(selectable).pixelLightCount);

        settings->CheckConsistency();
        EXPECT_EQ(c[1], quality.GetCurrentIndex());
    }
}

TEST(QualitySettingsSerialization, StoresIndicesThenTheSevenLevels)
{
    ObjectHandle settings(Object::Produce(ClassID(QualitySettings)));
    TypeTree tree;
    GenerateTypeTree(*settings, tree);
    std::vector<std::string> lines;
    std::istringstream text(tree.DebugString());
    for (std::string line; std::getline(text, line);)
        lines.push_back(line);
    // The root and three indices make 4 lines. Each level adds 12, one for itself and one for each
    // of its 11 fields, giving 88.
    ASSERT_EQ(4u + 7u * 12u, lines.size());

    std::string head;
    // Covers the 4 leading lines and the 12 of the first level. getline dropped the line ends, so
    // they are added back.
    for (size_t i = 0; i < 16; i++)
        head += lines[i] + "\n";
    // A level counts 9 * 4 + 2 = 38 bytes, and the root 3 * 4 + 7 * 38 = 278. Padding is not part
    // of these sizes, so the data written below is longer.
    EXPECT_EQ("QualitySettings Base // ByteSize{278}, Index{0}, IsArray{0}, Version{2}, MetaFlags{0x8000}\n"
              "  int m_DefaultStandaloneQuality // ByteSize{4}, Index{1}, IsArray{0}, Version{1}, MetaFlags{0x800}\n"
              "  int m_DefaultWebPlayerQuality // ByteSize{4}, Index{2}, IsArray{0}, Version{1}, MetaFlags{0x800}\n"
              "  int m_EditorQuality // ByteSize{4}, Index{3}, IsArray{0}, Version{1}, MetaFlags{0x800}\n"
              "  QualitySetting Fastest // ByteSize{38}, Index{4}, IsArray{0}, Version{1}, MetaFlags{0x8800}\n"
              "    int pixelLightCount // ByteSize{4}, Index{5}, IsArray{0}, Version{1}, MetaFlags{0x800}\n"
              "    int shadows // ByteSize{4}, Index{6}, IsArray{0}, Version{1}, MetaFlags{0x800}\n"
              "    int shadowResolution // ByteSize{4}, Index{7}, IsArray{0}, Version{1}, MetaFlags{0x800}\n"
              "    int shadowCascades // ByteSize{4}, Index{8}, IsArray{0}, Version{1}, MetaFlags{0x800}\n"
              "    float shadowDistance // ByteSize{4}, Index{9}, IsArray{0}, Version{1}, MetaFlags{0x800}\n"
              "    int blendWeights // ByteSize{4}, Index{10}, IsArray{0}, Version{1}, MetaFlags{0x800}\n"
              "    int textureQuality // ByteSize{4}, Index{11}, IsArray{0}, Version{1}, MetaFlags{0x800}\n"
              "    int anisotropicTextures // ByteSize{4}, Index{12}, IsArray{0}, Version{1}, MetaFlags{0x800}\n"
              "    int antiAliasing // ByteSize{4}, Index{13}, IsArray{0}, Version{1}, MetaFlags{0x800}\n"
              "    bool softVegetation // ByteSize{1}, Index{14}, IsArray{0}, Version{1}, MetaFlags{0x800}\n"
              "    bool syncToVBL // ByteSize{1}, Index{15}, IsArray{0}, Version{1}, MetaFlags{0x4800}\n",
              head);

    // Every level has the same fields; the web player's level is hidden.
    const char* const names[] = {"Fastest", "Fast", "Simple", "Good", "Beautiful", "Fantastic", "WebPlayer"};
    for (int level = 0; level < 7; level++)
    {
        SCOPED_TRACE(names[level]);
        const size_t index = 4 + 12 * static_cast<size_t>(level);
        EXPECT_EQ(Format("  QualitySetting %s // ByteSize{38}, Index{%d}, IsArray{0}, Version{1}, MetaFlags{%s}",
                         names[level], static_cast<int>(index), level == 6 ? "0x8801" : "0x8800"),
                  lines[index]);
        for (size_t field = 1; field < 12; field++)
        {
            // The first level, compared in full above, serves as the pattern. Only the part before
            // " // " is taken, since the indices after it differ between levels.
            const std::string fastest = lines[4 + field];
            const std::string name = fastest.substr(0, fastest.find(" // "));
            // Position 0 means the line begins with the same indentation, type and name; the
            // separator at the end keeps a longer name from matching.
            EXPECT_EQ(0u, lines[index + field].find(name + " // ")) << lines[index + field];
            const size_t flags = lines[index + field].find("MetaFlags{");
            ASSERT_NE(std::string::npos, flags);
            // Skips the 10 characters of "MetaFlags{"; stoul accepts the 0x prefix in base 16 and
            // stops at the closing brace.
            const unsigned long metaFlags = std::stoul(lines[index + field].substr(flags + 10), nullptr, 16);
            // The mask keeps the low 12 bits, so syncToVBL's 0x4800 compares as 0x800 like the
            // other fields.
            EXPECT_EQ(level == 6 ? 0x801u : 0x800u, metaFlags & 0xFFFu) << lines[index + field];
        }
    }

    // 3 indices, then 7 levels of 9 four-byte values and 2 flags padded to 4.
    const Bytes data = WriteNative(*settings);
    // Comes to 12 + 7 * 40 = 292 bytes, 14 more than the type tree's 278, because each level is
    // padded by 2.
    EXPECT_EQ(static_cast<size_t>(3 * 4 + 7 * (9 * 4 + 4)), data.size());
}

TEST(QualitySettingsSerialization, StoresSoftVegetationBeforeSync)
{
    ObjectHandle settings(Object::Produce(ClassID(QualitySettings)));
    // Some default levels have a flag set, so all are cleared to leave just the two set below.
    for (int i = 0; i < QualitySettings::kLevelCount; i++)
    {
        AsQuality(*settings).GetQualityForIndex(i).softVegetation = false;
        AsQuality(*settings).GetQualityForIndex(i).syncToVBL = false;
    }
    // Each of the first two levels gets a different flag, so the position of the 1 shows which
    // flag is stored first.
    AsQuality(*settings).GetQualityForIndex(0).syncToVBL = true;
    AsQuality(*settings).GetQualityForIndex(1).softVegetation = true;
    const Bytes data = WriteNative(*settings);
    const size_t kLevelSize = 40;
    // The 12 bytes of indices and the first level's nine 4-byte values come before its flags,
    // which puts them at byte 48 and the second level's at 88.
    const size_t firstFlags = 12 + 36;
    // syncToVBL is the second byte; softVegetation comes before it and two bytes of padding
    // follow.
    EXPECT_EQ(PrintBytes({0x00, 0x01, 0x00, 0x00}),
              PrintBytes(Bytes(data.begin() + firstFlags, data.begin() + firstFlags + 4)));
    const size_t secondFlags = firstFlags + kLevelSize;
    EXPECT_EQ(PrintBytes({0x01, 0x00, 0x00, 0x00}),
              PrintBytes(Bytes(data.begin() + secondFlags, data.begin() + secondFlags + 4)));
}

TEST(QualitySettingsSerialization, RoundTripsThroughEveryReader)
{
    SerializedClassCase c;
    c.name = "QualitySettings";
    c.classID = ClassID(QualitySettings);
    c.make = []
    {
        QualitySettings* settings = static_cast<QualitySettings*>(Object::Produce(ClassID(QualitySettings)));
        // Makes every level different, so levels swapped or skipped by a reader would show. Level
        // 2, for example, gets 12 pixel lights, a distance of 25, anti-aliasing of -2 and sync
        // without soft vegetation. CheckConsistency leaves such values alone, so they survive a
        // reader that runs it.
        for (int i = 0; i < QualitySettings::kLevelCount; i++)
        {
            Level& level = settings->GetQualityForIndex(i);
            level.pixelLightCount = i + 10;
            level.shadowDistance = 12.5F * static_cast<float>(i);
            level.antiAliasing = -i;
            level.syncToVBL = (i % 2) == 0;
            level.softVegetation = (i % 3) == 0;
        }
        return settings;
    };
    // The loop includes the web player's level, which is stored although it cannot be the one in
    // use.
    c.expectSame = [](Object& original, Object& copy)
    {
        EXPECT_EQ(AsQuality(original).GetCurrentIndex(), AsQuality(copy).GetCurrentIndex());
        for (int i = 0; i < QualitySettings::kLevelCount; i++)
            ExpectLevel(AsQuality(original).GetQualityForIndex(i), AsQuality(copy).GetQualityForIndex(i));
    };
    ExpectRoundTrips(c);
}
