// Hand-written internal calls of TorvuEngine.Texture2D.

#include "Runtime/Export/Generated/Graphics.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Graphics/ImageDecoding.h"
#include "Runtime/Graphics/PackTextureAtlas.h"
#include "Runtime/Mono/MonoExceptions.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScriptingAPI.h"
#include "Runtime/Mono/MonoStrings.h"
#include "Runtime/Mono/MonoWrapper.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const CommonMonoClasses& Common()
{
    return GetMonoManagerPtr()->GetCommonClasses();
}

// Rectangle coordinates come from scripts as floats: truncated like the C
// conversion, but a NaN or a value beyond int becomes 0 or the nearest end
// instead of undefined behaviour.
int TruncateToInt(float value)
{
    if (!(value == value))
        return 0;
    if (value <= -2147483648.0F)
        return INT32_MIN;
    if (value >= 2147483648.0F)
        return INT32_MAX;
    return static_cast<int>(value);
}

// Spacing beyond the largest texture side packs exactly as that side does;
// keeping it there keeps the layout's arithmetic within int.
const int kLargestPackingSpacing = 1 << 16;
} // namespace

void Texture2D_CUSTOM_Internal_Create(MonoObject* mono, int width, int height, int format, ScriptingBool mipmap)
{
    if (IsCompressedTextureFormat(format))
        RaiseMonoException("Failed to create texture (can't create with compressed format).");
    Texture2D* texture = static_cast<Texture2D*>(Object::Produce(ClassID(Texture2D)));
    if (!texture->InitTexture(width, height, format, mipmap != 0 ? Texture2D::kMipmapMask : 0, 1))
    {
        DestroyObject(texture);
        RaiseMonoException("Failed to create texture because of invalid parameters.");
    }
    LockObjectCreation();
    if (mono != nullptr)
        SetWrappedPtr(mono, texture);
    UnlockObjectCreation();
}

void Texture2D_CUSTOM_SetPixels(Reference<Texture2D> self, int x, int y, int blockWidth, int blockHeight,
                                MonoArray* colors, int miplevel)
{
    Texture2D* texture = self.GetReference();
    // A null array is an empty one; the texture logs that it is too short.
    const int count = mono_array_length_safe(colors);
    const ColorRGBAf* data =
        count > 0 ? reinterpret_cast<const ColorRGBAf*>(mono_array_addr_with_size(colors, sizeof(ColorRGBAf), 0))
                  : nullptr;
    texture->SetPixels(x, y, blockWidth, blockHeight, count, data, miplevel);
}

MonoArray* Texture2D_CUSTOM_GetPixels(Reference<Texture2D> self, int x, int y, int blockWidth, int blockHeight,
                                      int miplevel)
{
    Texture2D* texture = self.GetReference();
    MonoClass* colorClass = Common().color;
    // The answer to a refused read is an array of the size asked for, all
    // zeros. The size is the script's, though: it is checked before anything
    // is allocated. Negative sides, or more colours than the whole texture
    // has (no rectangle of the texture can be that large), get an empty
    // array; the product of two ints may not even fit the runtime's length.
    if (blockWidth < 0 || blockHeight < 0)
    {
        ErrorStringObject("Width and height must be positive", texture);
        return mono_array_new(mono_domain_get(), colorClass, 0);
    }
    const int64_t count = static_cast<int64_t>(blockWidth) * blockHeight;
    const int64_t capacity = static_cast<int64_t>(texture->GetDataWidth()) * texture->GetDataHeight();
    if (count > capacity)
    {
        ErrorStringObject("Texture rectangle is out of bounds", texture);
        return mono_array_new(mono_domain_get(), colorClass, 0);
    }
    MonoArray* colors = mono_array_new(mono_domain_get(), colorClass, static_cast<uintptr_t>(count));
    if (count > 0)
    {
        // Nothing between here and the read can run managed code, so the
        // array cannot move under the pointer.
        ColorRGBAf* data = reinterpret_cast<ColorRGBAf*>(mono_array_addr_with_size(colors, sizeof(ColorRGBAf), 0));
        texture->GetPixels(x, y, blockWidth, blockHeight, miplevel, data);
    }
    return colors;
}

void Texture2D_CUSTOM_Apply(Reference<Texture2D> self, ScriptingBool updateMipmaps)
{
    Texture2D* texture = self.GetReference();
    // Compressed levels cannot be rebuilt from the top one: they go up as stored.
    if (updateMipmaps != 0 && !IsCompressedTextureFormat(texture->GetTextureFormat()))
        texture->UpdateImageData();
    else
        texture->UpdateImageDataDontTouchMipmap();
}

ScriptingBoolResult Texture2D_CUSTOM_LoadImage(Reference<Texture2D> self, MonoArray* data)
{
    Texture2D* texture = self.GetReference();
    const int length = mono_array_length_safe(data);
    const void* bytes = length > 0 ? mono_array_addr_with_size(data, 1, 0) : nullptr;
    return LoadMemoryBufferIntoTexture(*texture, bytes, static_cast<size_t>(length)) ? 1 : 0;
}

MonoArray* Texture2D_CUSTOM_EncodeToPNG(Reference<Texture2D> self)
{
    // The one instance row that does not raise for a destroyed texture.
    Texture2D* texture = GetOptionalReference<Texture2D>(self.GetScriptingObject());
    if (texture == nullptr)
    {
        ErrorString("EncodeToPNG failed: texture is null");
        return nullptr;
    }
    std::vector<uint8_t> bytes;
    if (!texture->EncodeToPNG(bytes))
        return nullptr;
    return CreateStructArray(bytes.data(), static_cast<int>(bytes.size()), Common().byte);
}

void Texture2D_CUSTOM_ReadPixels(Reference<Texture2D> self, const Rectf& source, int destX, int destY,
                                 ScriptingBool recalculateMipMaps)
{
    Texture2D* texture = self.GetReference();
    texture->ReadPixels(0, TruncateToInt(source.x), TruncateToInt(source.y), TruncateToInt(source.width),
                        TruncateToInt(source.height), destX, destY, false, recalculateMipMaps != 0);
}

MonoArray* Texture2D_CUSTOM_PackTextures(Reference<Texture2D> self, MonoArray* textures, int padding,
                                         int maximumAtlasSize)
{
    Texture2D* atlas = self.GetReference();
    const int count = mono_array_length_safe(textures);
    MonoArray* rectangles = mono_array_new(mono_domain_get(), Common().rect, static_cast<uintptr_t>(count));

    std::vector<Texture2D*> inputs(static_cast<size_t>(count), nullptr);
    for (int i = 0; i < count; ++i)
    {
        MonoObject* element =
            *reinterpret_cast<MonoObject**>(mono_array_addr_with_size(textures, sizeof(MonoObject*), i));
        inputs[static_cast<size_t>(i)] = GetOptionalReference<Texture2D>(element);
    }
    std::vector<Rectf> packed(static_cast<size_t>(count));
    padding = std::max(-kLargestPackingSpacing, std::min(padding, kLargestPackingSpacing));
    if (!PackTextureAtlasSimple(atlas, maximumAtlasSize, count, inputs.data(), packed.data(), padding))
        return nullptr;
    if (count > 0)
        std::memcpy(mono_array_addr_with_size(rectangles, sizeof(Rectf), 0), packed.data(),
                    sizeof(Rectf) * packed.size());
    return rectangles;
}
