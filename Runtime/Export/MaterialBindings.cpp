// Hand-written internal calls of TorvuEngine.Material.

#include "Runtime/Export/Generated/Graphics.h"

#include <algorithm>
#include <string>

#include "External/facetlang/Library/PropertySheet.h"
#include "Runtime/Camera/RenderQueue.h"
#include "Runtime/Export/MathBindingsShared.h"
#include "Runtime/Export/ScriptingPropertyName.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Mono/MonoStrings.h"
#include "Runtime/Mono/MonoWrapper.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"

using Torvu::Material;

namespace
{
// Ties a newly created native material to the managed object that is being constructed. The
// pointer is stored while object creation is locked; with a null managed object the material stays
// without a wrapper.
void BindNewMaterial(MonoObject* mono, Material* material)
{
    LockObjectCreation();
    if (mono != nullptr)
        SetWrappedPtr(mono, material);
    UnlockObjectCreation();
}
} // namespace

void Material_CUSTOM_Internal_CreateWithString(MonoObject* mono, MonoString* contents)
{
    // The text needs a named local because CreateMaterial receives a bare pointer into it.
    const std::string text = MonoStringToCpp(contents);
    BindNewMaterial(mono, Material::CreateMaterial(text.c_str(), 0));
}

void Material_CUSTOM_Internal_CreateWithShader(MonoObject* mono, Reference<Shader> shader)
{
    Shader* source = shader.GetReference();
    // The shader is dereferenced, so a live one is required here, whereas Material_SetShader also
    // accepts null.
    BindNewMaterial(mono, Material::CreateMaterial(*source, 0));
}

void Material_CUSTOM_Internal_CreateWithMaterial(MonoObject* mono, Reference<Material> source)
{
    Material* material = source.GetReference();
    BindNewMaterial(mono, Material::CreateMaterial(*material, 0));
}

void Material_SetShader(Reference<Material> self, Reference<Shader> value)
{
    Material* material = self.GetReference();
    // Null clears the shader; so does one that is gone.
    material->SetShader(GetOptionalReference<Shader>(value.GetScriptingObject()));
}

ScriptingBoolResult Material_CUSTOM_SetPass(Reference<Material> self, int pass)
{
    Material* material = self.GetReference();
    // The first-pass state of immediate drawing, with the material's "_Color".
    HandlePassSetup(pass, *material);
    // Comes after HandlePassSetup, so the immediate drawing state is prepared whether or not the
    // pass can be set. The result is reduced to exactly 1 or 0 for the managed side.
    return material->SetPass(pass) ? 1 : 0;
}

void Material_CUSTOM_Lerp(Reference<Material> self, Reference<Material> start, Reference<Material> end, float t)
{
    Material* material = self.GetReference();
    Material* from = start.GetReference();
    Material* to = end.GetReference();
    Facetlang::PropertySheet& sheet = material->GetProperties();
    // The blend is written into this material's own property sheet. The factor is clamped first:
    // 1.5 acts as 1 and gives the end values, -0.2 acts as 0 and gives the start values.
    sheet.LerpProperties(from->GetProperties(), to->GetProperties(), ClampBlendFactor(t));
}

MonoString* Material_CUSTOM_GetTag(Reference<Material> self, MonoString* tag, ScriptingBool searchFallbacks,
                                   MonoString* defaultValue)
{
    Material* material = self.GetReference();
    // The native flag has the opposite sense to the script's: searchFallbacks of 1 is passed as
    // false, and 0 as true. Passing it straight through would invert the search.
    const std::string value =
        material->GetTag(MonoStringToCpp(tag), searchFallbacks == 0, MonoStringToCpp(defaultValue));
    return MonoStringNew(value);
}

void Material_CUSTOM_Internal_GetTextureScale(Reference<Material> self, MonoString* propertyName, Vector2f* output)
{
    // The result goes back through the output pointer, which the caller must supply; it is written
    // without a null test.
    Material* material = self.GetReference();
    *output = material->GetTextureScale(MonoStringToProperty(propertyName));
}

void Material_CUSTOM_Internal_GetTextureOffset(Reference<Material> self, MonoString* propertyName, Vector2f* output)
{
    Material* material = self.GetReference();
    *output = material->GetTextureOffset(MonoStringToProperty(propertyName));
}
