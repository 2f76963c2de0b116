/*
 * Writes a parsed shader as indented text that can be compared as a string. DumpParsedShader walks
 * the shader from properties through subshaders and passes down to texture stages, with a line for
 * each. Subshaders and passes both go through DumpStateDifferences, which prints what departs from
 * a default ShaderState, so untouched settings leave no trace. The small helpers fix the spelling
 * of numbers, names and key=value fields, so a change to one of them alters the text everywhere it
 * is used.
 */
#include "Tests/External/facetlang/ParsedShaderDump.h"

#include <cstdio>

#include "External/facetlang/Library/GrabPass.h"
#include "External/facetlang/Library/IntShader.h"
#include "External/facetlang/Library/OffScreenPass.h"
#include "External/facetlang/Library/PropertyInfoSheet.h"
#include "External/facetlang/Library/ScriptPass.h"
#include "External/facetlang/Library/UsePass.h"

using namespace Facetlang;

namespace
{
// %g keeps six significant digits and drops trailing zeros: 1 prints as "1", 0.5 as "0.5" and a
// third as "0.333333". Floats that differ only beyond that print alike. The longest results stay
// well inside the 32 bytes.
std::string Number(float value)
{
    char text[32];
    snprintf(text, sizeof(text), "%g", static_cast<double>(value));
    return text;
}

// The brackets tell a property reference from a literal number in the output, and a lone dash
// stands for no name.
std::string Name(FastPropertyName name)
{
    return name.IsValid() ? std::string("[") + name.GetName() + "]" : std::string("-");
}

// A variable and a constant are never the same, whatever the variable would evaluate to. The kinds
// are compared first so that each side is read only as what it is. Constants are compared exactly,
// without a tolerance.
bool SameFloatVal(const FloatVal& a, const FloatVal& b)
{
    return a.IsVar() == b.IsVar() && (a.IsVar() ? a.GetVar() == b.GetVar() : a.GetVal() == b.GetVal());
}

bool SameVec4(const vec4& a, const vec4& b)
{
    if (a.IsVar() != b.IsVar())
        return false;
    if (a.IsVar())
        return a.GetVar() == b.GetVar();
    // Neither side is one variable for the whole vector, but a single component can still be a
    // variable, so each goes through SameFloatVal.
    for (int i = 0; i < 4; i++)
    {
        if (!SameFloatVal(a.GetComponent(i), b.GetComponent(i)))
            return false;
    }
    return true;
}

// The space goes before a field unless it is the first, so out must hold only fields; a string
// that already has other text in it would gain a space.
void Field(std::string& out, const char* name, const std::string& value)
{
    if (!out.empty())
        out += " ";
    out += name;
    out += "=";
    out += value;
}

// Goes row by row, with commas inside a row and semicolons between rows. The identity prints as
// (1,0,0,0; 0,1,0,0; 0,0,1,0; 0,0,0,1).
std::string DumpMatrix(const Matrix4x4f& m)
{
    std::string out = "(";
    for (int row = 0; row < 4; row++)
    {
        for (int column = 0; column < 4; column++)
        {
            out += Number(m.Get(row, column));
            if (column < 3)
                out += ",";
        }
        if (row < 3)
            out += "; ";
    }
    return out + ")";
}

std::string DumpProperty(const PropertyInfo& info, bool isStatic)
{
    // Indexed directly by info.type, so the order must follow the enum. A new property type needs
    // an entry here as well as a case below, or the index runs past the end.
    static const char* const kTypeNames[] = {"Color", "Vector", "Float", "Range", "Texture"};
    std::string out = std::string(isStatic ? "static " : "") + info.name.GetName() + " \"" + info.description + "\" " +
                      kTypeNames[info.type];
    switch (info.type)
    {
    case kColorPropertyInfo:
    case kVectorPropertyInfo:
        out += " (" + Number(info.value[0]) + "," + Number(info.value[1]) + "," + Number(info.value[2]) + "," +
               Number(info.value[3]) + ")";
        break;
    case kFloatPropertyInfo: out += " " + Number(info.value[0]); break;
    case kRangePropertyInfo:
        // A range from 0 to 1 with default 0.5 ends in "Range 0.5 in 0..1".
        out += " " + Number(info.value[0]) + " in " + Number(info.minimum) + ".." + Number(info.maximum);
        break;
    case kTexEnvPropertyInfo:
    {
        const TexEnvProperty& t = info.texEnv;
        // The declared dimension comes before the slash and the dimension in effect after it, so a
        // difference between the two stays visible.
        out += " default=" + Name(t.defaultTextureName) + " dim=" + std::to_string(t.declaredDimension) + "/" +
               std::to_string(t.dimension);
        if (t.texGen != 0)
            out += " texgen=" + std::to_string(t.texGen);
        // A matrix given by name prints as that name; otherwise its sixteen values are written
        // out.
        if (t.hasMatrix)
            out += " matrix=" + (t.matrixName.IsValid() ? Name(t.matrixName) : DumpMatrix(t.matrix));
        if (t.lightmapMode)
            out += " lightmap";
        break;
    }
    }
    return out;
}

void DumpProperties(std::string& out, const PropertyInfoSheet* sheet, bool isStatic)
{
    // A shader may have no sheet of this kind, in which case nothing is added.
    if (sheet == nullptr)
        return;
    for (const PropertyInfo* info : sheet->GetProperties())
        out += "  Property " + DumpProperty(*info, isStatic) + "\n";
}

// dynamic_cast also accepts derived classes, so if one of these types derives from another, the
// derived one has to be tested first. Whatever matches none of them is reported as a plain Pass.
std::string PassKind(const Pass& pass)
{
    if (dynamic_cast<const GrabPass*>(&pass) != nullptr)
        return "GrabPass";
    if (dynamic_cast<const OffScreenPass*>(&pass) != nullptr)
        return "OffscreenPass";
    if (dynamic_cast<const ScriptPass*>(&pass) != nullptr)
        return "ScriptPass";
    if (dynamic_cast<const UsePass*>(&pass) != nullptr)
        return "UsePass";
    return "Pass";
}

// The tests are independent rather than exclusive, so a pass that matches several types prints the
// fields of each, in this order. A pass that matches none gives an empty string, which the caller
// relies on to leave out the separator.
std::string DumpPassOptions(const Pass& pass)
{
    std::string out;
    if (const UsePass* use = dynamic_cast<const UsePass*>(&pass))
        Field(out, "use", "\"" + use->GetUseName() + "\"");
    if (const ScriptPass* script = dynamic_cast<const ScriptPass*>(&pass))
        Field(out, "script", "\"" + script->GetScriptName() + "\"");
    if (const R2TPass* r2t = dynamic_cast<const R2TPass*>(&pass))
    {
        Field(out, "size", std::to_string(r2t->GetTextureSize()));
        Field(out, "scale", Number(r2t->GetTextureScale()));
        Field(out, "border", DumpFloatVal(r2t->GetBorderScale()));
        Field(out, "texture", Name(r2t->GetTextureName()));
        Field(out, "slot", std::to_string(r2t->GetTextureSlot()));
    }
    if (const OffScreenPass* offscreen = dynamic_cast<const OffScreenPass*>(&pass))
    {
        if (offscreen->GetClearsColor())
            Field(out, "clearColor", DumpVec4(offscreen->GetClearColor()));
        if (offscreen->GetClearsDepth())
            Field(out, "clearDepth", "on");
    }
    return out;
}

std::string DumpStage(const TextureBinding& stage)
{
    std::string out = "SetTexture " + Name(stage.texEnvName) + " color=" + DumpCombiner(stage.colorCombiner) +
                      " alpha=" + DumpCombiner(stage.alphaCombiner);
    if (stage.hasConstantColor)
        out += " constant=" + DumpVec4(stage.constantColor);
    if (stage.matrixName.IsValid())
        out += " matrix=" + Name(stage.matrixName);
    return out;
}

// An empty rest adds no trailing space, which lets stage lines pass their whole text as the head.
void Line(std::string& out, const std::string& indent, const std::string& head, const std::string& rest)
{
    out += indent + head;
    if (!rest.empty())
        out += " " + rest;
    out += "\n";
}
} // namespace

std::string DumpFloatVal(const FloatVal& value)
{
    return value.IsVar() ? Name(value.GetVar()) : Number(value.GetVal());
}

std::string DumpVec4(const vec4& value)
{
    if (value.IsVar())
        return Name(value.GetVar());
    return "(" + DumpFloatVal(value.GetComponent(0)) + "," + DumpFloatVal(value.GetComponent(1)) + "," +
           DumpFloatVal(value.GetComponent(2)) + "," + DumpFloatVal(value.GetComponent(3)) + ")";
}

// Unpacks the combiner word with the library's own accessors. Parts of 1, 2, 3 and 4, in the order
// printed, read "A1 op2 B3 x4".
std::string DumpCombiner(uint32_t word)
{
    return "A" + std::to_string(GetCombinerSourceA(word)) + " op" + std::to_string(GetCombinerOperation(word)) + " B" +
           std::to_string(GetCombinerSourceB(word)) + " x" + std::to_string(GetCombinerScale(word));
}

std::string DumpStateDifferences(const ShaderState& state)
{
    // The yardstick for the comparisons below. A setting written out in the shader with its
    // default value cannot be told from one left out. Name, channels, tags and the unsupported
    // mark are not compared with it but shown whenever present.
    const ShaderState d;
    std::string out;
    if (!state.GetName().empty())
        Field(out, "name", "\"" + state.GetName() + "\"");
    if (state.GetDepthTest() != d.GetDepthTest())
        Field(out, "ztest", std::to_string(state.GetDepthTest()));
    if (state.GetAlphaTestFunc() != d.GetAlphaTestFunc())
        Field(out, "alphatest", std::to_string(state.GetAlphaTestFunc()));
    if (!SameFloatVal(state.GetAlphaTestRef(), d.GetAlphaTestRef()))
        Field(out, "alpharef", DumpFloatVal(state.GetAlphaTestRef()));
    if (!SameFloatVal(state.GetShininess(), d.GetShininess()))
        Field(out, "shininess", DumpFloatVal(state.GetShininess()));
    if (state.GetCullMode() != d.GetCullMode())
        Field(out, "cull", std::to_string(state.GetCullMode()));
    if (state.GetDepthWrite() != d.GetDepthWrite())
        Field(out, "zwrite", std::to_string(state.GetDepthWrite()));
    if (state.GetLighting() != d.GetLighting())
        Field(out, "lighting", state.GetLighting() ? "on" : "off");
    if (state.GetAlphaToMask() != d.GetAlphaToMask())
        Field(out, "alphatomask", state.GetAlphaToMask() ? "on" : "off");
    // The two factors are printed as a pair even when only one differs, since one alone would not
    // say which it is. Fog range and polygon offset do the same.
    if (state.GetSrcBlend() != d.GetSrcBlend() || state.GetDstBlend() != d.GetDstBlend())
        Field(out, "blend", std::to_string(state.GetSrcBlend()) + "," + std::to_string(state.GetDstBlend()));
    if (state.GetColorMask() != d.GetColorMask())
        Field(out, "colormask", std::to_string(state.GetColorMask()));
    if (!SameVec4(state.GetColor(), d.GetColor()))
        Field(out, "color", DumpVec4(state.GetColor()));
    if (!SameVec4(state.GetBlendColor(), d.GetBlendColor()))
        Field(out, "blendcolor", DumpVec4(state.GetBlendColor()));
    if (!SameVec4(state.GetDiffuse(), d.GetDiffuse()))
        Field(out, "diffuse", DumpVec4(state.GetDiffuse()));
    if (!SameVec4(state.GetAmbient(), d.GetAmbient()))
        Field(out, "ambient", DumpVec4(state.GetAmbient()));
    if (!SameVec4(state.GetSpecular(), d.GetSpecular()))
        Field(out, "specular", DumpVec4(state.GetSpecular()));
    if (!SameVec4(state.GetEmission(), d.GetEmission()))
        Field(out, "emission", DumpVec4(state.GetEmission()));
    if (state.GetShadeModel() != d.GetShadeModel())
        Field(out, "shademodel", std::to_string(state.GetShadeModel()));
    if (state.GetSeparateSpecular() != d.GetSeparateSpecular())
        Field(out, "separatespecular", state.GetSeparateSpecular() ? "on" : "off");
    if (!SameFloatVal(state.GetFogStart(), d.GetFogStart()) || !SameFloatVal(state.GetFogEnd(), d.GetFogEnd()))
        Field(out, "fogrange", DumpFloatVal(state.GetFogStart()) + "," + DumpFloatVal(state.GetFogEnd()));
    if (!SameFloatVal(state.GetFogDensity(), d.GetFogDensity()))
        Field(out, "fogdensity", DumpFloatVal(state.GetFogDensity()));
    // Checked before the comparison with the default: in this mode the real setting is in the mode
    // value, which can be a number or a property name, so the enum number alone would hide it.
    if (state.GetFogMode() == kFogModeFromValue)
        Field(out, "fogmode", DumpFloatVal(state.GetFogModeValue()));
    else if (state.GetFogMode() != d.GetFogMode())
        Field(out, "fogmode", std::to_string(state.GetFogMode()));
    if (!SameVec4(state.GetFogColor(), d.GetFogColor()))
        Field(out, "fogcolor", DumpVec4(state.GetFogColor()));
    if (!SameFloatVal(state.GetPolygonOffsetFactor(), d.GetPolygonOffsetFactor()) ||
        !SameFloatVal(state.GetPolygonOffsetUnits(), d.GetPolygonOffsetUnits()))
        Field(out, "offset",
              DumpFloatVal(state.GetPolygonOffsetFactor()) + "," + DumpFloatVal(state.GetPolygonOffsetUnits()));
    // The cast is there to call GetChannels on a const state. The result is bound to a const
    // reference and only read.
    ShaderState& mutableState = const_cast<ShaderState&>(state);
    const ChannelAssigns& channels = mutableState.GetChannels();
    if (!channels.IsEmpty())
    {
        std::string bindings;
        // Goes by target, so the bindings come out in component order however they were declared.
        // Unbound targets are skipped before the channel is used to index the name table.
        for (int component = 0; component < kVertexCompCount; component++)
        {
            const ShaderChannel channel = channels.GetSourceForTarget(component);
            if (channel == kShaderChannelNone)
                continue;
            if (!bindings.empty())
                bindings += ",";
            bindings += std::string(kShaderChannelName[channel]) + ">" + std::to_string(component);
        }
        Field(out, "bind", "{" + bindings + "}");
    }
    if (!state.GetTags().empty())
    {
        std::string tags;
        for (const auto& tag : state.GetTags())
        {
            if (!tags.empty())
                tags += ",";
            tags += tag.first + "=" + tag.second;
        }
        Field(out, "tags", "{" + tags + "}");
    }
    if (state.GetColorMaterial() != d.GetColorMaterial())
        Field(out, "colormaterial", std::to_string(state.GetColorMaterial()));
    if (state.GetLOD() != d.GetLOD())
        Field(out, "lod", std::to_string(state.GetLOD()));
    if (state.IsUnsupported())
        Field(out, "unsupported", "yes");
    return out;
}

std::string DumpParsedShader(const IntShader& shader)
{
    std::string out = "Shader \"" + shader.GetName() + "\"\n";
    DumpProperties(out, shader.GetPropertyInfo(), false);
    DumpProperties(out, shader.GetStaticPropertyInfo(), true);
    for (const SubShader* subShader : shader.GetSubShaders())
    {
        Line(out, "  ", "SubShader", DumpStateDifferences(*subShader));
        for (const Pass* pass : subShader->GetPasses())
        {
            std::string rest = DumpPassOptions(*pass);
            const std::string state = DumpStateDifferences(*pass);
            // The pass's own fields come first and the state after a bar. The bar appears only
            // when both are there, so neither half leaves a stray separator.
            if (!state.empty())
                rest += (rest.empty() ? "" : " | ") + state;
            Line(out, "    ", PassKind(*pass), rest);
            for (const TextureBinding& stage : pass->GetTexEnvs())
                Line(out, "      ", DumpStage(stage), "");
        }
    }
    if (!shader.GetFallbackName().empty())
        out += "  Fallback \"" + shader.GetFallbackName() + "\"\n";
    if (shader.GetFallbackOff())
        out += "  Fallback Off\n";
    // Only the number of programs is shown, so shaders that differ just in program contents dump
    // the same.
    if (!shader.GetPrograms().empty())
        out += "  Programs " + std::to_string(shader.GetPrograms().size()) + "\n";
    return out;
}
