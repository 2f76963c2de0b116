/*
 * Starts the shader language, checks that the default shader got a parsed form, and on request
 * clears the live properties of the materials it finds.
 */
#include "Runtime/Shaders/ShaderStartup.h"

#include <vector>

#include "External/facetlang/Library/FacetlangRuntime.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"

bool InitializeShaders()
{
    // Has to come before GetDefault, which needs the language running.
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
