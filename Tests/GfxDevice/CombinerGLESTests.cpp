/*
 * Tests how packed 32-bit combiner words become fixed-function OpenGL ES texture environment
 * calls, first on the bare functions and then through the device's sets of texture stages. Small
 * builders assemble a word from its bit fields, the code under test decodes it, and the recorded
 * GL calls are compared as strings with the expected ones. The stage tests create a handle over an
 * array of bindings, apply it from a first unit and delete it. They also read the device's cached
 * unit state, because that cache decides whether a combiner word is sent again.
 */
#include "Runtime/GfxDevice/opengles/CombinerGLES.h"
#include "Runtime/GfxDevice/opengles/DeviceStateGL.h"
#include "Runtime/GfxDevice/opengles/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/TextureBinding.h"
#include "Runtime/Utilities/Service.h"
#include "Tests/GfxDevice/RecordedDeviceTest.h"
#include "Tests/TestSupport/LogCapture.h"

#include <string>
#include <vector>

namespace combiner_gles_tests
{
namespace
{
typedef std::vector<std::string> Calls;

// Builders for the fields of a combiner word.
unsigned int Scale(unsigned int s)
{
    // The scale is a plain integer in the top byte: Scale(2) is 0x02000000 and is expected to
    // reach GL as 2.0.
    return s << 24;
}
unsigned int Arg0(unsigned int source, unsigned int operand = 0)
{
    // Argument 0 has its source in bits 16-17 and its operand in bits 18-19, so Arg0(kPrimary) is
    // 0x30000.
    return (source << 16) | (operand << 18);
}
unsigned int Arg1(unsigned int source, unsigned int operand = 0)
{
    // Argument 1 uses the same two-bit fields at the bottom of the word: Arg1(kConstant, 3) is 2 |
    // 12 = 0x0E.
    return source | (operand << 2);
}
unsigned int Func(unsigned int f)
{
    // In the two-argument form the function starts at bit 8. The tables below pair 0 with replace,
    // 1 with modulate, 2 with add and 7 with dot3.
    return f << 8;
}
// Three-argument form: factor source and operand, and the function (0 lerp).
unsigned int Lerp(unsigned int source, unsigned int operand, unsigned int function = 0)
{
    // The factor takes over bits 8-11, where the two-argument form keeps its function, so the flag
    // bit is what tells the two readings apart. Lerp(kConstant, 0, 1) sets 0x200 for the source
    // and 0x2000 for the function.
    return kCombinerThreeArgumentBit | (source << 8) | (operand << 10) | (function << 13);
}

// Values of the two-bit source fields. They are the numbers stored in the word, so their order
// must not change.
enum
{
    kPrevious = 0,
    kTexture = 1,
    kConstant = 2,
    kPrimary = 3
};

std::string Env(GLenum pname, GLint value)
{
    return GLCall("glTexEnvi", GL_TEXTURE_ENV, pname, value);
}
std::string EnvScale(GLenum pname, float value)
{
    return GLCall("glTexEnvf", GL_TEXTURE_ENV, pname, value);
}

typedef RecordedDeviceTest Combiner;

// Adds replaceable texture stage hooks to the recorded device. The hooks are declared before the
// scope object because its initializer takes their address, and members are destroyed in reverse
// order, so the scope ends while the hooks still exist.
class TextureStages : public RecordedDeviceTest
{
protected:
    TextureUnitStateGLES& Unit(int unit) { return device->GetState().textures[unit]; }

    TextureStageProbe stageHooks;

private:
    ScopedService<TextureStageSetup> m_StageScope{&stageHooks};
};

// The hook lambdas below capture nothing, so they reach the data of the running test through these
// two globals.
const TextureBinding* gUnsupportedBinding = nullptr;
std::vector<int>* gAppliedUnits = nullptr;
} // namespace

// Each row gives a word and the exact call sequence for it. For colour arguments the operands 0 to
// 3 mean colour, alpha, one minus colour and one minus alpha. The lerp factor is read as alpha
// even with a colour operand: operand 0 gives GL_SRC_ALPHA and operand 2 gives
// GL_ONE_MINUS_SRC_ALPHA.
TEST_F(Combiner, ColorWordsBecomeCombineState)
{
    const struct
    {
        const char* name;
        unsigned int word;
        Calls expected;
    } cases[] = {
        {"texture x previous",
         Scale(1) | Func(1) | Arg0(kTexture) | Arg1(kPrevious),
         {Env(GL_TEXTURE_ENV_MODE, GL_COMBINE), Env(GL_COMBINE_RGB, GL_MODULATE), Env(GL_SRC0_RGB, GL_TEXTURE),
          Env(GL_OPERAND0_RGB, GL_SRC_COLOR), Env(GL_SRC1_RGB, GL_PREVIOUS), Env(GL_OPERAND1_RGB, GL_SRC_COLOR),
          EnvScale(GL_RGB_SCALE, 1.0F)}},
        {"primary + one minus constant alpha, doubled",
         Scale(2) | Func(2) | Arg0(kPrimary) | Arg1(kConstant, 3),
         {Env(GL_TEXTURE_ENV_MODE, GL_COMBINE), Env(GL_COMBINE_RGB, GL_ADD), Env(GL_SRC0_RGB, GL_PRIMARY_COLOR),
          Env(GL_OPERAND0_RGB, GL_SRC_COLOR), Env(GL_SRC1_RGB, GL_CONSTANT),
          Env(GL_OPERAND1_RGB, GL_ONE_MINUS_SRC_ALPHA), EnvScale(GL_RGB_SCALE, 2.0F)}},
        {"dot3 of texture alpha and one minus previous colour, x4",
         Scale(4) | Func(7) | Arg0(kTexture, 1) | Arg1(kPrevious, 2),
         {Env(GL_TEXTURE_ENV_MODE, GL_COMBINE), Env(GL_COMBINE_RGB, GL_DOT3_RGBA), Env(GL_SRC0_RGB, GL_TEXTURE),
          Env(GL_OPERAND0_RGB, GL_SRC_ALPHA), Env(GL_SRC1_RGB, GL_PREVIOUS),
          Env(GL_OPERAND1_RGB, GL_ONE_MINUS_SRC_COLOR), EnvScale(GL_RGB_SCALE, 4.0F)}},
        {"lerp by constant alpha",
         Scale(1) | Lerp(kConstant, 0) | Arg0(kTexture) | Arg1(kPrevious),
         {Env(GL_TEXTURE_ENV_MODE, GL_COMBINE), Env(GL_COMBINE_RGB, GL_INTERPOLATE), Env(GL_SRC0_RGB, GL_TEXTURE),
          Env(GL_OPERAND0_RGB, GL_SRC_COLOR), Env(GL_SRC1_RGB, GL_PREVIOUS), Env(GL_OPERAND1_RGB, GL_SRC_COLOR),
          Env(GL_SRC2_RGB, GL_CONSTANT), Env(GL_OPERAND2_RGB, GL_SRC_ALPHA), EnvScale(GL_RGB_SCALE, 1.0F)}},
        {"lerp by one minus texture alpha",
         Scale(1) | Lerp(kTexture, 2) | Arg0(kPrimary) | Arg1(kConstant),
         {Env(GL_TEXTURE_ENV_MODE, GL_COMBINE), Env(GL_COMBINE_RGB, GL_INTERPOLATE), Env(GL_SRC0_RGB, GL_PRIMARY_COLOR),
          Env(GL_OPERAND0_RGB, GL_SRC_COLOR), Env(GL_SRC1_RGB, GL_CONSTANT), Env(GL_OPERAND1_RGB, GL_SRC_COLOR),
          Env(GL_SRC2_RGB, GL_TEXTURE), Env(GL_OPERAND2_RGB, GL_ONE_MINUS_SRC_ALPHA), EnvScale(GL_RGB_SCALE, 1.0F)}},
        {"advanced three-argument function: scale only",
         Scale(2) | Lerp(kConstant, 0, 1) | Arg0(kTexture),
         {Env(GL_TEXTURE_ENV_MODE, GL_COMBINE), EnvScale(GL_RGB_SCALE, 2.0F)}},
    };
    for (const auto& c : cases)
    {
        // Recording and log start afresh for each row, so one row's calls or error cannot count
        // for the next.
        gl.Clear();
        LogCapture log;
        ApplyRGBCombiner(c.word);
        EXPECT_EQ(gl.Calls(), c.expected) << c.name << "\n" << gl.Dump();
        // The row for the unsupported function is recognised by its length: it expects just the
        // environment mode and the scale. A new row with two expected calls would therefore also
        // have to expect the error.
        const bool advanced = c.expected.size() == 2;
        EXPECT_EQ(log.CountExact(
                      "Advanced 3 arguments combiner functions are not supported by OpenGLES (only LERP is supported)!",
                      kError),
                  advanced ? 1 : 0)
            << c.name;
    }
}

// In an alpha word operand 0 means the same as 1 (alpha), and operand 2 becomes one minus alpha.
// Replace still sends its second argument, although GL does not use it. GL_TEXTURE_ENV_MODE is
// missing from these lists because the colour half sends it.
TEST_F(Combiner, AlphaWordsTakeEveryOperandAsAlpha)
{
    const struct
    {
        const char* name;
        unsigned int word;
        Calls expected;
    } cases[] = {
        {"texture alpha replaces",
         Scale(1) | Func(0) | Arg0(kTexture, 0) | Arg1(kPrevious, 2),
         {Env(GL_COMBINE_ALPHA, GL_REPLACE), Env(GL_SRC0_ALPHA, GL_TEXTURE), Env(GL_OPERAND0_ALPHA, GL_SRC_ALPHA),
          Env(GL_SRC1_ALPHA, GL_PREVIOUS), Env(GL_OPERAND1_ALPHA, GL_ONE_MINUS_SRC_ALPHA),
          EnvScale(GL_ALPHA_SCALE, 1.0F)}},
        {"lerp",
         Scale(2) | Lerp(kPrimary, 2) | Arg0(kConstant, 1) | Arg1(kTexture, 0),
         {Env(GL_COMBINE_ALPHA, GL_INTERPOLATE), Env(GL_SRC0_ALPHA, GL_CONSTANT), Env(GL_OPERAND0_ALPHA, GL_SRC_ALPHA),
          Env(GL_SRC1_ALPHA, GL_TEXTURE), Env(GL_OPERAND1_ALPHA, GL_SRC_ALPHA), Env(GL_SRC2_ALPHA, GL_PRIMARY_COLOR),
          Env(GL_OPERAND2_ALPHA, GL_ONE_MINUS_SRC_ALPHA), EnvScale(GL_ALPHA_SCALE, 2.0F)}},
    };
    for (const auto& c : cases)
    {
        gl.Clear();
        ApplyAlphaCombiner(c.word);
        EXPECT_EQ(gl.Calls(), c.expected) << c.name << "\n" << gl.Dump();
    }
}

TEST_F(Combiner, CachedWordsAreNotSentAgain)
{
    // All bits set differs from both words used here, so the first call has to send both halves.
    unsigned int cachedColor = 0xFFFFFFFF;
    unsigned int cachedAlpha = 0xFFFFFFFF;
    const unsigned int color = Scale(2) | Func(1) | Arg0(kTexture) | Arg1(kPrevious);
    const unsigned int alpha = TextureBinding::kDefaultAlphaCombiner;
    ApplyCombinerGLES(cachedColor, cachedAlpha, color, alpha);
    EXPECT_EQ(gl.Count(EnvScale(GL_RGB_SCALE, 2.0F)), 1);
    // One scale call for colour and one for alpha show that both halves went out.
    EXPECT_EQ(gl.CallsNamed("glTexEnvf").size(), 2u);
    EXPECT_EQ(cachedColor, color);
    EXPECT_EQ(cachedAlpha, alpha);

    gl.Clear();
    ApplyCombinerGLES(cachedColor, cachedAlpha, color, alpha);
    EXPECT_TRUE(gl.Calls().empty()) << gl.Dump();

    // Only the half that changed goes out.
    ApplyCombinerGLES(cachedColor, cachedAlpha, color, alpha | Scale(4));
    // Five integer calls are the function plus source and operand of two arguments. The missing
    // GL_COMBINE mode call shows that the colour half was skipped.
    EXPECT_TRUE(gl.CallsNamed("glTexEnvi").size() == 5u && gl.Count(Env(GL_TEXTURE_ENV_MODE, GL_COMBINE)) == 0)
        << gl.Dump();
}

// GL_DOT3_RGBA writes its result to alpha as well, so the alpha word is neither sent nor stored in
// the cache while such a colour word is active. Because the alpha cache keeps its old value, the
// next ordinary colour word brings the alpha word with it.
TEST_F(Combiner, Dot3ColorWordLeavesAlphaAlone)
{
    unsigned int cachedColor = 0xFFFFFFFF;
    unsigned int cachedAlpha = 0xFFFFFFFF;
    const unsigned int dot3 = Scale(1) | Func(kCombinerFuncDot3RGBA) | Arg0(kTexture) | Arg1(kPrimary);
    ApplyCombinerGLES(cachedColor, cachedAlpha, dot3, TextureBinding::kDefaultAlphaCombiner);
    EXPECT_EQ(cachedColor, dot3);
    EXPECT_EQ(cachedAlpha, 0xFFFFFFFFu);
    EXPECT_TRUE(gl.CallsNamed("glTexEnvf").size() == 1u) << gl.Dump();
    EXPECT_EQ(gl.Count(Env(GL_COMBINE_ALPHA, GL_REPLACE)), 0);

    // A lerp word whose factor bits happen to read 6 is no dot3.
    cachedColor = 0xFFFFFFFF;
    gl.Clear();
    // Source 2 at bit 8 and operand 1 at bit 10 give 0x200 | 0x400 = 0x600, which reads as 6 in
    // the function field. The alpha cache is still unset from above, so finding the default word
    // in it proves that alpha was sent this time.
    ApplyCombinerGLES(cachedColor, cachedAlpha, Scale(1) | Lerp(kConstant, 1) | Arg0(kTexture),
                      TextureBinding::kDefaultAlphaCombiner);
    EXPECT_EQ(cachedAlpha, unsigned(TextureBinding::kDefaultAlphaCombiner));
}

TEST_F(TextureStages, CreateRefusesWhatTheDeviceCannotDraw)
{
    // Three stages are one more than this device accepts; the same array passes with a count of
    // two.
    std::vector<TextureBinding> stages(3);
    EXPECT_FALSE(device->CreateSetTextures(3, stages.data(), false, false).IsValid());

    TextureCombinersHandle two = device->CreateSetTextures(2, stages.data(), false, false);
    ASSERT_TRUE(two.IsValid());
    const TextureCombinersGLES* record = static_cast<const TextureCombinersGLES*>(two.object);
    EXPECT_EQ(record->count, 2);
    // The record points at the caller's array and does not copy it. The array must stay in place
    // for as long as the handle is used.
    EXPECT_EQ(record->bindings, stages.data());
    device->DeleteSetTextures(two);
    EXPECT_FALSE(two.IsValid());

    // An advanced three-argument colour word is refused; as alpha word it passes.
    stages[1].combColor = Scale(1) | Lerp(kConstant, 0, 2);
    EXPECT_FALSE(device->CreateSetTextures(2, stages.data(), false, false).IsValid());
    stages[1].combColor = TextureBinding::kDefaultColorCombiner;
    stages[1].combAlpha = Scale(1) | Lerp(kConstant, 0, 2);
    TextureCombinersHandle alphaOnly = device->CreateSetTextures(2, stages.data(), false, false);
    EXPECT_TRUE(alphaOnly.IsValid());
    device->DeleteSetTextures(alphaOnly);

    // The shader language refuses textures the device cannot sample.
    gUnsupportedBinding = &stages[1];
    // Bindings are told apart by address, so the set of two fails on its second stage while a set
    // holding just the first stage is accepted.
    stageHooks.isTexEnvSupported = [](const TextureBinding& binding) { return &binding != gUnsupportedBinding; };
    EXPECT_FALSE(device->CreateSetTextures(2, stages.data(), false, false).IsValid());
    TextureCombinersHandle first = device->CreateSetTextures(1, stages.data(), false, false);
    EXPECT_TRUE(first.IsValid());
    device->DeleteSetTextures(first);
}

// Applies the same one-stage set twice. The constant colour goes out both times and the hook runs
// both times, while the combiner words are sent the first time only.
TEST_F(TextureStages, ApplySendsConstantColorAlwaysAndCombinersWhenChanged)
{
    std::vector<TextureBinding> stages(1);
    stages[0].constantColor[0] = 0.25F;
    stages[0].constantColor[3] = 0.5F;
    stages[0].combColor = Scale(1) | Func(1) | Arg0(kTexture) | Arg1(kConstant);
    std::vector<int> applied;
    gAppliedUnits = &applied;
    stageHooks.applyTexEnv = [](const TextureBinding&, int unit)
    {
        gAppliedUnits->push_back(unit);
        GetGfxDevice().SetTexture(unit, 77, kTexDim2D, false);
    };
    // Switches unit 1 on beforehand, so that applying a single stage has a surplus unit to
    // disable.
    device->SetTexture(1, 5, kTexDim2D, false);

    TextureCombinersHandle handle = device->CreateSetTextures(1, stages.data(), false, false);
    gl.Clear();
    device->ApplySetTextures(handle, 0);
    const std::string envColor =
        GLCall("glTexEnvfv", GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, GLFloats{0.25F, 0, 0, 0.5F});
    EXPECT_EQ(gl.Count(envColor), 1) << gl.Dump();
    EXPECT_EQ(gl.Count(Env(GL_COMBINE_RGB, GL_MODULATE)), 1);
    EXPECT_EQ(gl.Count(Env(GL_COMBINE_ALPHA, GL_REPLACE)), 1);
    // Unit 1 is switched off and unit 0 selected last.
    EXPECT_EQ(gl.Count(GLCall("glDisable", GL_TEXTURE_2D)), 1);
    EXPECT_EQ(gl.Calls().back(), GLCall("glActiveTexture", GL_TEXTURE0));
    EXPECT_FALSE(Unit(1).enabled);
    EXPECT_EQ(Unit(0).combColor, stages[0].combColor);
    EXPECT_EQ(Unit(0).color[0], 0.25F);

    gl.Clear();
    device->ApplySetTextures(handle, 0);
    EXPECT_EQ(gl.Count(envColor), 1) << gl.Dump();
    // No integer environment call at all means that both cached words matched.
    EXPECT_TRUE(gl.CallsNamed("glTexEnvi").empty()) << gl.Dump();
    EXPECT_EQ(applied, (std::vector<int>{0, 0}));

    device->DeleteSetTextures(handle);
    // The vector is local to this test, so the global must not keep pointing at it.
    gAppliedUnits = nullptr;
}

// The second argument of ApplySetTextures is the unit to start from, and it also indexes the
// bindings: unit 1 takes stages[1], not stages[0]. Unit 0 keeps the all-ones word that stands for
// nothing sent yet.
TEST_F(TextureStages, ApplyFromAFirstUnitUsesThatUnitsBinding)
{
    std::vector<TextureBinding> stages(2);
    stages[1].combColor = Scale(2) | Func(2) | Arg0(kTexture) | Arg1(kPrevious);
    TextureCombinersHandle handle = device->CreateSetTextures(2, stages.data(), false, false);
    device->ApplySetTextures(handle, 1);
    EXPECT_EQ(Unit(1).combColor, stages[1].combColor);
    EXPECT_EQ(Unit(0).combColor, 0xFFFFFFFFu);
    device->DeleteSetTextures(handle);
}

// An empty handle counts as zero stages, so both units switched on here are surplus and get
// disabled.
TEST_F(TextureStages, NoStagesDisablesEveryUnit)
{
    device->SetTexture(0, 3, kTexDim2D, false);
    device->SetTexture(1, 4, kTexDim2D, false);
    gl.Clear();
    device->ApplySetTextures(TextureCombinersHandle(), 0);
    EXPECT_EQ(gl.Count(GLCall("glDisable", GL_TEXTURE_2D)), 2) << gl.Dump();
    EXPECT_FALSE(Unit(0).enabled);
    EXPECT_FALSE(Unit(1).enabled);
}

} // namespace combiner_gles_tests
