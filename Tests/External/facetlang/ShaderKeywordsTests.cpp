/*
 * Tests the table that gives each keyword name a bit index and the global set of enabled bits.
 * Names get indices in order of first use after the built-in ones; the fixture calls Cleanup
 * around each test, since the expected indices depend on a fresh start.
 */
#include <gtest/gtest.h>

#include <string>

#include "External/facetlang/Library/ShaderKeywords.h"

namespace shader_keywords_tests
{
using namespace Facetlang;

namespace
{
class ShaderKeywords : public ::testing::Test
{
protected:
    void SetUp() override { keywords::Cleanup(); }
    void TearDown() override { keywords::Cleanup(); }
};

TEST_F(ShaderKeywords, BuiltinNamesComeFirst)
{
    const char* const builtins[] = {
        "SPOT",        "DIRECTIONAL",    "DIRECTIONAL_COOKIE", "POINT",        "POINT_COOKIE", "POINT_NOATT",
        "SHADOWS_OFF", "SHADOWS_NATIVE", "SHADOWS_SCREEN",     "SHADOWS_CUBE", "SHADOWS_PCF4",
    };
    // Create initialises on first use.
    for (int i = 0; i < 11; i++)
        EXPECT_EQ(i, keywords::Create(builtins[i])) << builtins[i];
    EXPECT_EQ(11, keywords::Create("FOG_EXP"));
    EXPECT_EQ(11, keywords::Create("FOG_EXP"));
    // Names are compared exactly.
    EXPECT_EQ(12, keywords::Create("spot"));
}

// The eleven built-in names take 0 to 10, so KEYWORD_0 gets 11 and KEYWORD_51 gets 62, the last
// bit of its own. KEYWORD_52 and later ones share bit 63.
TEST_F(ShaderKeywords, NamesPastTheSixtyThirdShareTheLastBit)
{
    keywords::Initialize();
    int next = 11;
    for (int i = 0; i < 70; i++)
    {
        const std::string name = "KEYWORD_" + std::to_string(i);
        const int expected = next < kSharedShaderKeywordIndex ? next++ : kSharedShaderKeywordIndex;
        EXPECT_EQ(expected, keywords::Create(name)) << name;
    }
    EXPECT_EQ(62, keywords::Create("KEYWORD_51"));
    // Shared names are not stored, so they never claim a bit of their own.
    EXPECT_EQ(kSharedShaderKeywordIndex, keywords::Create("KEYWORD_69"));
    EXPECT_EQ(kSharedShaderKeywordIndex, keywords::Create("ANOTHER"));

    // A new start forgets them.
    keywords::Initialize();
    // After the restart even a name that shared the last bit gets the first free one.
    EXPECT_EQ(11, keywords::Create("KEYWORD_69"));
}

// Indices 64 and -1 fall outside the 64 bits and are ignored; 3 is POINT.
TEST_F(ShaderKeywords, EnableAndDisableSetBits)
{
    keywords::Enable(keywords::Create("POINT"));
    keywords::Enable(kSharedShaderKeywordIndex);
    keywords::Enable(64);
    keywords::Enable(-1);
    ShaderKeywordSet expected;
    expected.set(3);
    expected.set(63);
    EXPECT_EQ(expected, keywords::GetCurrentKeywords());

    keywords::Disable(3);
    keywords::Disable(64);
    expected.reset(3);
    EXPECT_EQ(expected, keywords::GetCurrentKeywords());

    keywords::Cleanup();
    EXPECT_TRUE(keywords::GetCurrentKeywords().none());
}
} // namespace

} // namespace shader_keywords_tests
