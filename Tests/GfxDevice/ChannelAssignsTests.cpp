/*
 * Checks how shader channels are bound to numbered vertex components: name lookup, the rule for
 * valid pairs, and the two bit maps that record bound targets and used sources. Bind refuses an
 * invalid pair and passes a message to the installed ChannelBindingReport, or logs an error if
 * there is none. The tests watch both routes, through RecordReport and LogCapture.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Service.h"
#include "Tests/TestSupport/LogCapture.h"

namespace
{
// Filled by RecordReport and shared by its instances, so it must be cleared before each case or
// older messages would spoil the comparison.
std::vector<std::string> gReported;

struct RecordReport : ChannelBindingReport
{
    void ReportInvalidBinding(const std::string& message) override { gReported.push_back(message); }
};

TEST(ChannelAssigns, ChannelNamesAreMatchedInCapitals)
{
    struct Case
    {
        const char* name;
        ShaderChannel channel;
    };
    // Case is ignored but the rest must match in full: a trailing space fails. The first
    // coordinate set is plain "texcoord", and "texcoord0" is not accepted for it.
    const Case cases[] = {
        {"vertex", kShaderChannelVertex},       {"Normal", kShaderChannelNormal},
        {"COLOR", kShaderChannelColor},         {"texcoord", kShaderChannelTexCoord0},
        {"TexCoord1", kShaderChannelTexCoord1}, {"tangent", kShaderChannelTangent},
        {"texcoord0", kShaderChannelNone},      {"", kShaderChannelNone},
        {"VERTEX ", kShaderChannelNone},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.channel, GetShaderChannelFromName(c.name)) << c.name;
}

// Every pair of channel and input, against the rule: attributes take anything,
// texture coordinate sets take coordinates and tangents, the rest only their own.
TEST(ChannelAssigns, ValidPairsFollowTheInputKind)
{
    // Both loops run one step past each end, so -1 and the count itself are shown to be refused.
    for (int channel = -1; channel <= kShaderChannelCount; ++channel)
    {
        for (int component = -1; component <= kVertexCompCount; ++component)
        {
            bool expected = false;
            if (channel >= 0 && channel < kShaderChannelCount && component >= 0 && component < kVertexCompCount)
            {
                // Components from 13 on are the attributes, and 4 to 12 take channels 3 and up.
                // Component 0 falls into the last branch, where no channel matches it.
                if (component >= 13)
                    expected = true;
                else if (component >= 4 && component <= 12)
                    expected = channel >= 3;
                else
                    expected = (channel == 0 && component == 1) || (channel == 1 && component == 3) ||
                               (channel == 2 && component == 2);
            }
            EXPECT_EQ(expected, IsValidChannelBinding(ShaderChannel(channel), component))
                << channel << " to " << component;
        }
    }
}

TEST(ChannelAssigns, InvalidPairsAreReportedAndNotBound)
{
    struct Case
    {
        ShaderChannel channel;
        int component;
        const char* message;
    };
    const Case cases[] = {
        {kShaderChannelNormal, 6, "Invalid channel binding (NORMAL to 6)"},
        {kShaderChannelVertex, 8, "Invalid channel binding (VERTEX to 8)"},
        {kShaderChannelNone, 1, "Invalid channel binding (<none> to 1)"},
        {kShaderChannelTangent, 29, "Invalid channel binding (TANGENT to 29)"},
    };
    for (const Case& c : cases)
    {
        // Through an installed report, which then gets the message alone.
        {
            gReported.clear();
            // Declared before the scope that installs it, so it is destroyed after that scope and
            // the service does not point to a dead object.
            RecordReport recording;
            ScopedService<ChannelBindingReport> hooks(&recording);
            LogCapture log;
            ChannelAssigns assigns;
            assigns.Bind(c.channel, c.component);
            EXPECT_EQ(std::vector<std::string>{c.message}, gReported);
            EXPECT_EQ(0u, log.Count()) << log.Dump();
            EXPECT_TRUE(assigns == ChannelAssigns());
        }
        // Without one, as a plain error.
        {
            // A null service stands for no report installed, whatever was set up before.
            ScopedService<ChannelBindingReport> none(nullptr);
            LogCapture log;
            ChannelAssigns assigns;
            assigns.Bind(c.channel, c.component);
            EXPECT_EQ(1, log.CountExact(c.message, kError)) << log.Dump();
            EXPECT_EQ(1u, log.Count()) << log.Dump();
            EXPECT_TRUE(assigns.IsEmpty());
        }
    }
}

TEST(ChannelAssigns, TangentFeedsTheThirdCoordinateSet)
{
    ChannelAssigns assigns;
    // Coordinate set 0 is component 5, so this is component 7. The target map uses bit 7 and the
    // source map bit 5, the tangent's channel number.
    assigns.Bind(kShaderChannelTangent, kVertexCompTexCoord0 + 2);
    EXPECT_EQ(kShaderChannelTangent, assigns.GetSourceForTarget(7));
    EXPECT_EQ(1u << 7, assigns.GetTargetMap());
    EXPECT_EQ(1u << 5, assigns.GetSourceMap());
    // Targets outside the range answer none instead of reading past the table.
    EXPECT_EQ(kShaderChannelNone, assigns.GetSourceForTarget(-1));
    EXPECT_EQ(kShaderChannelNone, assigns.GetSourceForTarget(kVertexCompCount));
}

TEST(ChannelAssigns, UnbindKeepsTheSourceBit)
{
    ChannelAssigns assigns;
    assigns.Bind(kShaderChannelTexCoord0, 5);
    assigns.Bind(kShaderChannelNormal, 3);
    // Afterwards the source map still names the first coordinate set though no component reads it.
    // It tells which channels were ever bound, not which are in use.
    assigns.Unbind(5);
    EXPECT_EQ(kShaderChannelNone, assigns.GetSourceForTarget(5));
    EXPECT_EQ(1u << 3, assigns.GetTargetMap());
    EXPECT_EQ((1u << kShaderChannelTexCoord0) | (1u << kShaderChannelNormal), assigns.GetSourceMap());
}

TEST(ChannelAssigns, MergeOverwritesBoundComponentsOnly)
{
    ChannelAssigns target;
    target.Bind(kShaderChannelVertex, 1);
    target.Bind(kShaderChannelTexCoord0, 5);
    ChannelAssigns other;
    other.Bind(kShaderChannelTexCoord1, 5);
    other.Bind(kShaderChannelColor, 2);

    // Component 1 is unbound in other and keeps its source, 5 is replaced and 2 is added.
    target.MergeWith(other);
    EXPECT_EQ(kShaderChannelVertex, target.GetSourceForTarget(1));
    EXPECT_EQ(kShaderChannelTexCoord1, target.GetSourceForTarget(5));
    EXPECT_EQ(kShaderChannelColor, target.GetSourceForTarget(2));
    EXPECT_EQ((1u << 1) | (1u << 2) | (1u << 5), target.GetTargetMap());
    // The replaced channel's bit stays, as with Unbind.
    EXPECT_EQ((1u << kShaderChannelVertex) | (1u << kShaderChannelTexCoord0) | (1u << kShaderChannelTexCoord1) |
                  (1u << kShaderChannelColor),
              target.GetSourceMap());
}
} // namespace
