/*
 * Holds the names, texture property names and full source of two effect shaders as constant data.
 */
#include "External/facetlang/Library/BuiltinEffectShaders.h"

namespace Facetlang
{
const char* const kFlareShaderName = "__Builtin/Flare";
const char* const kHaloShaderName = "__Builtin/Halo";
// Each name is spelled again inside its shader's text, so a rename has to change both.
const char* const kFlareTexturePropertyName = "_FlareTexture";
const char* const kHaloFalloffPropertyName = "_HaloFalloff";

// The compiler joins these pieces into one string, so each needs its trailing space to keep words
// apart.
const char* const kFlareShaderText =
    "Shader \"__Builtin/Flare\" { SubShader { Tags { \"RenderType\" = \"Overlay\" } ZWrite Off ZTest Always "
    "Fog { Mode Off } Cull Off Blend One One ColorMask RGB "
    "BindChannels { Bind \"vertex\", vertex Bind \"color\", color Bind \"texcoord\", texcoord0 } "
    "Pass { SetTexture [_FlareTexture] { combine previous * texture } } } }";

const char* const kHaloShaderText =
    "Shader \"__Builtin/Halo\" { SubShader { Tags { \"RenderType\" = \"Overlay\" } ZWrite Off Cull Off "
    "Fog { Color (0,0,0,0) } Blend OneMinusDstColor One AlphaTest Greater 0 ColorMask RGB "
    "Pass { BindChannels { Bind \"Vertex\", vertex Bind \"Color\", color Bind \"TexCoord\", texcoord0 } "
    "SetTexture [_HaloFalloff] { combine primary * texture alpha, texture } } } }";
} // namespace Facetlang
