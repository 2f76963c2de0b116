// Hand-written internal calls of TorvuEngine.Shader.

#include "Runtime/Export/Generated/Graphics.h"

#include <string>

#include "External/facetlang/Library/IntShader.h"
#include "External/facetlang/Library/PropertySheet.h"
#include "External/facetlang/Library/ShaderKeywords.h"
#include "External/facetlang/Library/TexEnv.h"
#include "Runtime/Export/ScriptingPropertyName.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Mono/MonoStrings.h"
#include "Runtime/Mono/MonoWrapper.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
// Global sheet 0 exists from the shader language's start until its clean-up.
Facetlang::PropertySheet* GlobalSheet()
{
    return Facetlang::GetGlobalProperties(Facetlang::kGlobalSheetDefault);
}

// The environment a global texture left in sheet 0; null when none was set.
Facetlang::TexEnv* GlobalTexEnv(MonoString* name)
{
    Facetlang::PropertySheet* sheet = GlobalSheet();
    // The name is interned before the sheet is searched, so a lookup that finds no texture can
    // still add a new name to the table.
    return sheet != nullptr ? sheet->GetTexEnv(MonoStringToProperty(name)) : nullptr;
}
} // namespace

MonoObject* Shader_CUSTOM_Find(MonoString* name)
{
    // Without a script mapper there is nothing to search by name, so the script gets null.
    ScriptMapper* mapper = GetScriptMapperPtr();
    if (mapper == nullptr)
        return nullptr;
    return ObjectToMonoObjectImpl(mapper->GetShader(MonoStringToCpp(name)));
}

int Shader_Get_Custom_PropMaximumLOD(Reference<Shader> self)
{
    Facetlang::IntShader* parsed = self.GetReference()->GetFacetlangShader();
    // A shader object can be without a parsed shader: this then reads -1, and the setter below
    // does nothing, so a value set in that state is lost.
    return parsed != nullptr ? parsed->GetMaximumLOD() : -1;
}

void Shader_Set_Custom_PropMaximumLOD(Reference<Shader> self, int value)
{
    if (Facetlang::IntShader* parsed = self.GetReference()->GetFacetlangShader())
        parsed->SetMaximumShaderLOD(value);
}

int Shader_Get_Custom_PropRenderQueue(Reference<Shader> self)
{
    Facetlang::IntShader* parsed = self.GetReference()->GetFacetlangShader();
    // Without a parsed shader this answers with the geometry queue, a real queue value, where the
    // LOD getter answers -1.
    return parsed != nullptr ? parsed->GetRenderQueue() : Facetlang::kQueueGeometry;
}

int Shader_CUSTOM_PropertyToID(MonoString* name)
{
    // The ID is the name's index in the shader language's name table, so equal strings give equal
    // IDs, and asking for a name not seen before adds it.
    return MonoStringToProperty(name).index;
}

// Both work on a texture a script set globally before; a name sheet 0 holds
// no texture for is ignored.
void Shader_CUSTOM_SetGlobalTexGenMode(MonoString* propertyName, int mode)
{
    if (Facetlang::TexEnv* env = GlobalTexEnv(propertyName))
        env->SetTexGen(mode);
}

void Shader_CUSTOM_SetGlobalTextureMatrixName(MonoString* textureName, MonoString* matrixName)
{
    // The matrix name is interned only once the texture's environment is found, so a miss on the
    // texture does not add it.
    if (Facetlang::TexEnv* env = GlobalTexEnv(textureName))
        env->SetMatrixName(MonoStringToProperty(matrixName));
}

void Shader_CUSTOM_EnableKeyword(MonoString* keyword)
{
    Facetlang::keywords::Enable(Facetlang::keywords::Create(MonoStringToCpp(keyword)));
}

void Shader_CUSTOM_DisableKeyword(MonoString* keyword)
{
    // Disabling goes through Create as well, so the keyword need not have been enabled first.
    Facetlang::keywords::Disable(Facetlang::keywords::Create(MonoStringToCpp(keyword)));
}
