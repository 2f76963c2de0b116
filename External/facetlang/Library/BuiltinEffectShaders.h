#pragma once

namespace Facetlang
{
// The names the flare and halo effect shaders go by.
extern const char* const kFlareShaderName;
extern const char* const kHaloShaderName;
// Texture properties their one texture stage reads.
extern const char* const kFlareTexturePropertyName;
extern const char* const kHaloFalloffPropertyName;

// The source of the two effect shaders, written from their state lists. The
// flare and halo code makes its material from these texts once, with hide
// flags 13 ("__Builtin/Flare", "__Builtin/Halo").
//
// Flare: one subshader tagged RenderType "Overlay"; ZWrite Off, ZTest Always,
// fog off, Cull Off, Blend One One, ColorMask RGB; bindings vertex, colour and
// texcoord to texcoord0; one pass whose one stage multiplies the previous
// stage by "_FlareTexture".
extern const char* const kFlareShaderText;

// Halo: tagged RenderType "Overlay"; ZWrite Off, Cull Off, black transparent
// fog colour (the halo adds light, so fog must add nothing; the fog mode still
// follows the scene), Blend OneMinusDstColor One, AlphaTest Greater 0,
// ColorMask RGB, depth test left as it is; the pass binds vertex, colour and
// texcoord to texcoord0 and takes primary colour times the alpha of
// "_HaloFalloff" for colour, that alpha for alpha.
extern const char* const kHaloShaderText;
} // namespace Facetlang
