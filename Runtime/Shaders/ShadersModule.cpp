/*
 * Connects the shader system to the engine: GetShadersModule hands out one record holding the
 * class list, the graphics start-up function and two tear-down steps, each tied to a player phase.
 */
#include "Runtime/Shaders/ShadersModule.h"

#include "External/facetlang/Library/FacetlangRuntime.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/RegisterShadersClasses.h"
#include "Runtime/Shaders/Shader.h"

#include <vector>

bool InitializeShaders()
{
    // The default shader's text can be parsed only once the language has started.
    Facetlang::InitFacetlang();
    Shader* shader = Shader::GetDefault();
    return shader != nullptr && shader->GetFacetlangShader() != nullptr;
}

void ClearAllMaterialProperties()
{
    std::vector<Object*> materials;
    Object::FindObjectsOfType(ClassID(Material), &materials);
    for (Object* material : materials)
        static_cast<Torvu::Material*>(material)->ClearProperties();
}

const RuntimeModule& GetShadersModule()
{
    // Built on the first call and shared by later callers.
    static const RuntimeModule kModule = []
    {
        RuntimeModule module;
        module.name = "Shaders";
        module.classes = &GetShadersClasses;
        module.initializeGraphics = &InitializeShaders;
        module.steps = {
            {PlayerPhase::kClearMaterialProperties, &ClearAllMaterialProperties},
            {PlayerPhase::kCleanupShaders, &CleanupShaders},
        };
        return module;
    }();
    return kModule;
}
