/*
 * Binds one shader channel to one vertex component at a time and checks both outcomes. An accepted
 * pair shows up in the source lookup and in both bit maps; a refused one logs its error, raises
 * the parse-error flag and leaves the bindings as in a new object. That flag outlives a case, so
 * each case sets a marker first.
 */
#include <gtest/gtest.h>

#include "External/facetlang/Library/FacetlangErrors.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tests/TestSupport/LogCapture.h"

namespace channel_assigns_tests
{
using namespace Facetlang;

namespace
{
// The device's bindings report through the language's parse errors once the
// language is linked: "Facetlang error: " and the has-errors flag.
TEST(ChannelAssigns, BindsOnlyValidPairs)
{
    struct Case
    {
        ShaderChannel channel;
        int component;
        const char* error; // null when the pair is valid
    };
    const Case cases[] = {
        {kShaderChannelVertex, 1, nullptr},
        {kShaderChannelNormal, 3, nullptr},
        {kShaderChannelColor, 2, nullptr},
        {kShaderChannelTexCoord0, 4, nullptr},
        {kShaderChannelTexCoord1, 12, nullptr},
        {kShaderChannelTangent, 7, nullptr},
        {kShaderChannelNormal, 13, nullptr},
        {kShaderChannelVertex, 28, nullptr},
        {kShaderChannelNormal, 6, "Facetlang error: Invalid channel binding (NORMAL to 6)"},
        {kShaderChannelVertex, 3, "Facetlang error: Invalid channel binding (VERTEX to 3)"},
        {kShaderChannelColor, 4, "Facetlang error: Invalid channel binding (COLOR to 4)"},
        {kShaderChannelTexCoord0, 3, "Facetlang error: Invalid channel binding (TEXCOORD to 3)"},
        {kShaderChannelTangent, 0, "Facetlang error: Invalid channel binding (TANGENT to 0)"},
        {kShaderChannelNone, 1, "Facetlang error: Invalid channel binding (<none> to 1)"},
        {kShaderChannelVertex, 29, "Facetlang error: Invalid channel binding (VERTEX to 29)"},
    };
    for (const Case& c : cases)
    {
        // A new capture for each case keeps one case's messages out of the next one's count.
        LogCapture log;
        SetParseErrorMarker();
        ChannelAssigns assigns;
        assigns.Bind(c.channel, c.component);
        if (c.error == nullptr)
        {
            EXPECT_EQ(0u, log.Count()) << log.Dump();
            EXPECT_EQ(c.channel, assigns.GetSourceForTarget(c.component));
            // The whole map is compared, so exactly one bit may be set: component 12, for example,
            // gives 4096.
            EXPECT_EQ(1u << c.component, assigns.GetTargetMap());
            EXPECT_EQ(1u << c.channel, assigns.GetSourceMap());
        }
        else
        {
            // Text and severity must both match, and the message must come exactly once.
            EXPECT_EQ(1, log.CountExact(c.error, kError)) << log.Dump();
            EXPECT_TRUE(HasParseErrorsSinceMarker());
            EXPECT_TRUE(assigns == ChannelAssigns());
        }
    }
    // The refused pairs have left the flag raised; clearing it keeps later tests from seeing these
    // errors.
    ClearParseErrors();
}

} // namespace

} // namespace channel_assigns_tests
