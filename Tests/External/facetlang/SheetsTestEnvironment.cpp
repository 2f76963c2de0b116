#include <gtest/gtest.h>

#include "External/facetlang/Library/FacetlangRuntime.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/BaseClasses/RegisterBaseClasses.h"
#include "Runtime/GfxDevice/opengles/GraphicsCaps.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/RegisterGraphicsClasses.h"

namespace
{
// Once per process: the object model with the texture classes, the shader
// language initialised (global sheet 0), then the built-in textures of a
// device with cube maps, which publish themselves into that sheet.
class SheetsEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        InitializeObjectModel({&RegisterBaseClassesClasses, &RegisterGraphicsClasses}, kObjectModelRunning);
        gGraphicsCaps.InitGLES();
        gGraphicsCaps.supports[GraphicsCaps::kSupportCubeMaps] = true;
        Facetlang::InitFacetlang();
        builtintex::GenerateBuiltinTextures();
    }
    void TearDown() override { Facetlang::CleanupFacetlang(); }
};

::testing::Environment* const gEnvironment = ::testing::AddGlobalTestEnvironment(new SheetsEnvironment());
} // namespace
