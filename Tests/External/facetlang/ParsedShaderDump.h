#pragma once

#include <cstdint>
#include <string>

namespace Facetlang
{
class IntShader;
class ShaderState;
class FloatVal;
class vec4;
} // namespace Facetlang

// A parsed shader as short canonical text, so that a test compares what the
// parser built against a small golden text. States list only the fields that
// differ from a default ShaderState, in declaration order.
std::string DumpParsedShader(const Facetlang::IntShader& shader);
std::string DumpStateDifferences(const Facetlang::ShaderState& state);
std::string DumpFloatVal(const Facetlang::FloatVal& value);
std::string DumpVec4(const Facetlang::vec4& value);
// "A1 op1 B3 x2".
std::string DumpCombiner(uint32_t word);
