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
    return sheet != nullptr ? sheet->GetTexEnv(MonoStringToProperty(name)) : nullptr;
}
} // namespace

MonoObject* Shader_CUSTOM_Find(MonoString* name)
{
    ScriptMapper* mapper = GetScriptMapperPtr();
    if (mapper == nullptr)
        return nullptr;
    return ObjectToMonoObjectImpl(mapper->GetShader(MonoStringToCpp(name)));
}

int Shader_Get_Custom_PropMaximumLOD(Reference<Shader> self)
{
    Facetlang::IntShader* parsed = self.GetReference()->GetFacetlangShader();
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
    return parsed != nullptr ? parsed->GetRenderQueue() : Facetlang::kQueueGeometry;
}

int Shader_CUSTOM_PropertyToID(MonoString* name)
{
    return MonoStringToProperty(name).index;
}

float Shader_CUSTOM_GetStaticFloat(Reference<Shader> self, MonoString* propertyName)
{
    Shader* shader = self.GetReference();
    return shader->GetStaticFloat(MonoStringToProperty(propertyName));
}

void Shader_CUSTOM_SetStaticFloat(Reference<Shader> self, MonoString* propertyName, float value)
{
    Shader* shader = self.GetReference();
    shader->SetStaticFloat(MonoStringToProperty(propertyName), value);
}

ColorRGBAf Shader_CUSTOM_GetStaticColor(Reference<Shader> self, MonoString* propertyName)
{
    Shader* shader = self.GetReference();
    return shader->GetStaticColor(MonoStringToProperty(propertyName));
}

void Shader_CUSTOM_SetStaticColor(Reference<Shader> self, MonoString* propertyName, const ColorRGBAf& color)
{
    Shader* shader = self.GetReference();
    shader->SetStaticColor(MonoStringToProperty(propertyName), color);
}

MonoObject* Shader_CUSTOM_GetStaticTexture(Reference<Shader> self, MonoString* propertyName)
{
    Shader* shader = self.GetReference();
    return ObjectToMonoObjectImpl(shader->GetStaticTexture(MonoStringToProperty(propertyName)));
}

void Shader_CUSTOM_SetStaticTexture(Reference<Shader> self, MonoString* propertyName, MonoObject* texture)
{
    Shader* shader = self.GetReference();
    shader->SetStaticTexture(MonoStringToProperty(propertyName), GetOptionalReference<Texture>(texture));
}

void Shader_CUSTOM_SetGlobalFloat(MonoString* propertyName, float value)
{
    if (Facetlang::PropertySheet* sheet = GlobalSheet())
        sheet->SetFloat(MonoStringToProperty(propertyName), value);
}

void Shader_CUSTOM_SetGlobalColor(MonoString* propertyName, const ColorRGBAf& color)
{
    if (Facetlang::PropertySheet* sheet = GlobalSheet())
        sheet->SetVector(MonoStringToProperty(propertyName), color.r, color.g, color.b, color.a);
}

void Shader_CUSTOM_SetGlobalMatrix(MonoString* propertyName, const Matrix4x4f& matrix)
{
    if (Facetlang::PropertySheet* sheet = GlobalSheet())
        sheet->SetMatrix(MonoStringToProperty(propertyName), matrix);
}

void Shader_CUSTOM_SetGlobalTexture(MonoString* propertyName, Reference<Texture> texture)
{
    Texture* value = texture.GetReference();
    if (Facetlang::PropertySheet* sheet = GlobalSheet())
        sheet->SetTexture(MonoStringToProperty(propertyName), value);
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
    if (Facetlang::TexEnv* env = GlobalTexEnv(textureName))
        env->SetMatrixName(MonoStringToProperty(matrixName));
}

void Shader_CUSTOM_EnableKeyword(MonoString* keyword)
{
    Facetlang::keywords::Enable(Facetlang::keywords::Create(MonoStringToCpp(keyword)));
}

void Shader_CUSTOM_DisableKeyword(MonoString* keyword)
{
    Facetlang::keywords::Disable(Facetlang::keywords::Create(MonoStringToCpp(keyword)));
}
