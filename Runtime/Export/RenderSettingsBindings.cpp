// Hand-written internal calls of TorvuEngine.RenderSettings and
// TorvuEngine.LightmapSettings.

#include "Runtime/Export/Generated/Graphics.h"

#include <vector>

#include "Runtime/Camera/LightmapSettings.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Export/ScriptingConversions.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoStrings.h"
#include "Runtime/Mono/MonoWrapper.h"
#include "Runtime/Shaders/Material.h"

namespace
{
// TorvuEngine.LightmapPack and its first field, the lightmap texture
// (LightmapPack.cs); null (with the manager's error logged) when the engine
// assembly has no such class.
MonoClass* GetLightmapPackClass(MonoClassField*& lightmapField)
{
    MonoClass* packClass = GetMonoManagerPtr()->GetBuiltinMonoClass("LightmapPack");
    if (packClass == nullptr)
        return nullptr;
    void* iterator = nullptr;
    lightmapField = mono_class_get_fields(packClass, &iterator);
    return lightmapField != nullptr ? packClass : nullptr;
}
} // namespace

// Without render settings in the level the values read as off, black and 0.

void RenderSettings_Set_Custom_PropSkybox(MonoObject* value)
{
    Torvu::Material* material = GetOptionalReference<Torvu::Material>(value);
    if (RenderSettings* settings = GetRenderSettings())
        settings->SetSkyboxMaterial(material);
}

MonoArray* LightmapSettings_Get_Custom_PropLightmaps()
{
    MonoClassField* lightmapField = nullptr;
    MonoClass* packClass = GetLightmapPackClass(lightmapField);
    if (packClass == nullptr)
        return nullptr;
    LightmapSettings* settings = GetLightmapSettings();
    const int count = settings != nullptr ? static_cast<int>(settings->GetLightmaps().size()) : 0;
    MonoDomain* domain = mono_domain_get();
    MonoArray* array = mono_array_new(domain, packClass, count);
    for (int i = 0; i < count; i++)
    {
        MonoObject* pack = mono_object_new(domain, packClass);
        // A lightmap that is gone reads as null.
        Texture2D* texture = settings->GetLightmaps()[i].m_Lightmap;
        MonoObject* wrapper = ObjectToMonoObjectImpl(texture);
        mono_field_set_value(pack, lightmapField, wrapper);
        mono_array_setref(array, i, pack);
    }
    return array;
}

void LightmapSettings_Set_Custom_PropLightmaps(MonoArray* value)
{
    if (value == nullptr)
        RaiseNullException("");
    const int count = mono_array_length_safe(value);
    // Every element is checked before the list changes, so a null element
    // leaves the level's lightmaps as they were.
    for (int i = 0; i < count; i++)
    {
        if (mono_array_get(value, MonoObject*, i) == nullptr)
            RaiseNullException("");
    }
    MonoClassField* lightmapField = nullptr;
    if (GetLightmapPackClass(lightmapField) == nullptr)
        return;
    std::vector<LightmapData> lightmaps(count);
    for (int i = 0; i < count; i++)
    {
        MonoObject* texture = nullptr;
        mono_field_get_value(mono_array_get(value, MonoObject*, i), lightmapField, &texture);
        lightmaps[i].m_Lightmap = PPtr<Texture2D>(GetOptionalReference<Texture2D>(texture));
    }
    if (LightmapSettings* settings = GetLightmapSettings())
        settings->SetLightmaps(lightmaps);
}
