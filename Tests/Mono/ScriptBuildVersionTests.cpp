/*
 * Checks how script version texts pack into one ordered integer, and which version is reported
 * with and without a build-settings service installed.
 */
#include <gtest/gtest.h>

#include "Runtime/Mono/ScriptBuildVersion.h"
#include "Runtime/Utilities/Service.h"

namespace script_build_version_tests
{
namespace
{
uint32_t gVersion = 0;

struct TestVersion : DataBuildVersion
{
    uint32_t GetNumericVersion() override { return gVersion; }
};
} // namespace

TEST(ScriptBuildVersion, VersionTextsPackSoThatLaterVersionsAreLarger)
{
    // Decimal digits are kept as hex digits: "10.2.3b12" gives 10, 2, 3, then 6 for b and 012, so
    // 0x10236012. The letter digits d=2, a=4, b=6, f=8 give the order. Without a suffix the text
    // packs like f0, and missing parts are zero.
    const struct
    {
        const char* text;
        uint32_t packed;
    } cases[] = {
        {"2.1a1", 0x02104001u},     {"1.6.0", 0x01608000u}, {"2.1f3", 0x02108003u},
        {"10.2.3b12", 0x10236012u}, {"2.1d5", 0x02102005u}, {"3", 0x03008000u},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.packed, PackScriptVersionText(c.text));
    }
    EXPECT_LT(PackScriptVersionText("2.1d5"), PackScriptVersionText("2.1a1"));
    EXPECT_LT(PackScriptVersionText("2.1a1"), PackScriptVersionText("2.1b1"));
    EXPECT_LT(PackScriptVersionText("2.1b1"), PackScriptVersionText("2.1"));
    EXPECT_LT(PackScriptVersionText("2.0.9"), PackScriptVersionText("2.1a1"));
}

TEST(ScriptBuildVersion, TheBuildSettingsVersionDefaultsTo160)
{
    ScopedService<DataBuildVersion> none(nullptr);
    EXPECT_EQ(PackScriptVersionText("1.6.0"), GetScriptBuildNumericVersion());
    // TestVersion reads this global when called, so it must be set before the query below.
    gVersion = PackScriptVersionText("2.1a1");
    TestVersion testVersion;
    ScopedService<DataBuildVersion> installed(&testVersion);
    EXPECT_EQ(gVersion, GetScriptBuildNumericVersion());
}

} // namespace script_build_version_tests
