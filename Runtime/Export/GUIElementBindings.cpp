// Hand-written internal calls of TorvuEngine.GUIElement, GUIText, GUITexture
// and GUILayer.

#include "Runtime/Export/Generated/Graphics.h"

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/GUI/GUIElement.h"
#include "Runtime/GUI/GUILayer.h"
#include "Runtime/GUI/GUIText.h"
#include "Runtime/GUI/GUITexture.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Mono/MonoStrings.h"
#include "Runtime/Mono/MonoWrapper.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Text/Font.h"

using Torvu::Material;

namespace
{
// The material a text without any font material falls back to.
const char kBuiltinFontMaterialName[] = "Font.mat";
} // namespace

// GUIElement

ScriptingBoolResult GUIElement_CUSTOM_HitTest(Reference<GUIElement> self, const Vector3f& screenPosition,
                                              MonoObject* camera)
{
    GUIElement* element = self.GetReference();
    Camera* onCamera = GetOptionalReference<Camera>(camera);
    return element->HitTest(Vector2f(screenPosition.x, screenPosition.y), onCamera) ? 1 : 0;
}

// GUITexture

// GUIText

// The element's own copy of the material it draws with: its own material,
// else its font's, else the built-in font's, else the built-in font material.
// The copy becomes the element's material, so reading twice gives the same
// copy.
MonoObject* GUIText_Get_Custom_PropMaterial(Reference<GUIText> self)
{
    GUIText* text = self.GetReference();
    Material* material = text->GetMaterial();
    if (material == nullptr)
        material = static_cast<Material*>(
            GetBuiltinResourceManager().GetResource(ClassID(Material), kBuiltinFontMaterialName, 0));
    Material* instance = Material::GetInstantiatedMaterial(material, *text);
    if (instance != material)
        text->SetMaterial(PPtr<Material>(instance));
    return ObjectToMonoObjectImpl(instance);
}

void GUIText_Set_Custom_PropMaterial(Reference<GUIText> self, MonoObject* value)
{
    GUIText* text = self.GetReference();
    text->SetMaterial(PPtr<Material>(GetOptionalReference<Material>(value)));
}

void GUIText_CUSTOM_Internal_GetPixelOffset(Reference<GUIText> self, Vector2f* output)
{
    *output = self.GetReference()->GetPixelOffset();
}

void GUIText_CUSTOM_Internal_SetPixelOffset(Reference<GUIText> self, const Vector2f& p)
{
    GUIText* text = self.GetReference();
    text->SetPixelOffset(p);
    text->SetDirty();
}

// Anchor and alignment keep the low 16 bits of the value and read back
// sign-extended.
void GUIText_SetAlignment(Reference<GUIText> self, int value)
{
    GUIText* text = self.GetReference();
    text->SetAlignment(value);
    text->SetDirty();
}

void GUIText_SetAnchor(Reference<GUIText> self, int value)
{
    GUIText* text = self.GetReference();
    text->SetAnchor(value);
    text->SetDirty();
}

void GUIText_SetLineSpacing(Reference<GUIText> self, float value)
{
    GUIText* text = self.GetReference();
    text->SetLineSpacing(value);
    text->SetDirty();
}

void GUIText_SetTabSize(Reference<GUIText> self, float value)
{
    GUIText* text = self.GetReference();
    text->SetTabSize(value);
    text->SetDirty();
}

// GUILayer

MonoObject* GUILayer_CUSTOM_HitTest(Reference<GUILayer> self, const Vector3f& screenPosition)
{
    GUILayer* layer = self.GetReference();
    return ObjectToMonoObjectImpl(layer->HitTest(Vector2f(screenPosition.x, screenPosition.y)));
}
