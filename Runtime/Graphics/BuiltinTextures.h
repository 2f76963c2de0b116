#pragma once

#include <cstdint>
#include <vector>

class Texture;
class Texture2D;

// Small textures the engine computes at start-up instead of loading: plain
// colours and a flat normal for properties without a texture, ramps, light
// attenuation and spot falloff tables, a specular falloff table, a normalizer
// cube map and one neutral default per texture dimension. They live for the
// whole run and are never saved (hide flags 13).
namespace builtintex
{
enum FalloffType
{
    kFalloff1D = 0,
    kFalloff2D = 1,
    kFalloff3D = 2,
    kFalloffTypeCount = 3
};

enum SpotFalloffType
{
    kSpotFalloffAttenuated = 0,
    kSpotFalloffNoAttenuation = 1,
    kSpotFalloffTypeCount = 2
};

// Slots of the default-texture table: the texture dimensions (2 to 6, 6 the
// same texture as 2) and two extra slots.
enum
{
    kDefaultSpecularFalloffSlot = 7,
    kDefaultNormalizerCubeSlot = 8,
    kDefaultTextureSlotCount = 9
};

// Makes every texture the device can hold; only the first call does anything.
// Runs when the render settings class initialises, during graphics start-up.
void GenerateBuiltinTextures();

// Null for slots without a texture (cube, volume and rectangle defaults on a
// device without them) and for indices outside the table.
Texture* GetDefaultTexture(int dimension);
Texture2D* GetWhiteTexture();
// Null for a type outside the enum, and for the 3-D table on a device without
// volume textures.
Texture* GetFalloffTexture(int type);
Texture2D* GetSpotFalloffTexture(int type);

// A built-in texture that shaders reach by name through the global property
// sheet. `texGen` -1 leaves the environment's texture-coordinate generation
// as it is; `lightmapMode` switches the environment to lightmap sampling.
struct PublishedTexture
{
    const char* name;
    int instanceID;
    int texGen;
    bool lightmapMode;
};

// Every texture published so far, in the order published; the property sheets
// can take them from here when they are made after the textures.
const std::vector<PublishedTexture>& GetPublishedTextures();

// The texel rules that take more than a line, exposed so they can be checked
// on their own. Face order +X, -X, +Y, -Y, +Z, -Z; (i, j) is column, row.
void NormalizerCubeTexel(int face, int i, int j, uint8_t rgb[3]);
// Attenuation of a point light of range 1 at the centre of texel (x, y, z),
// faded to 0 towards the volume's border; 0 to 1.
float FallOff3D(int x, int y, int z, int width, int height, int depth);
// The engine's rounding of a texel value: halves away from zero.
int RoundToInt(float value);
} // namespace builtintex

// The global property sheet belongs to the shader layer above this one; it
// installs this service to receive the built-in textures as they are
// published (Runtime/Utilities/Service.h). Without it the textures are only
// recorded in GetPublishedTextures.
class BuiltinTexturePublishing
{
public:
    virtual ~BuiltinTexturePublishing() = default;
    virtual void SetGlobalTexture(const builtintex::PublishedTexture& /*published*/, Texture& /*texture*/) {}
};
