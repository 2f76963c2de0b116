// Hand-written internal calls of TorvuEngine.MaterialPropertyBlock.

#include "Runtime/Export/Generated/Graphics.h"

#include "External/facetlang/Library/FastPropertyName.h"
#include "Runtime/Export/MonoMaterialPropertyBlock.h"
#include "Runtime/Mono/MainThreadCleanupQueue.h"

namespace
{
void ReleaseBlock(void* block)
{
    static_cast<MonoMaterialPropertyBlock*>(block)->Release();
}

Facetlang::FastPropertyName NameFromID(int nameID)
{
    Facetlang::FastPropertyName name;
    name.index = nameID;
    return name;
}
} // namespace

void MaterialPropertyBlock_CUSTOM_InitBlock(MonoObject* block)
{
    if (block == nullptr)
        return;
    MonoMaterialPropertyBlock* native = new MonoMaterialPropertyBlock();
    MonoMaterialPropertyBlock* previous = ExchangeScriptPropertyBlock(block, native);
    if (previous != nullptr)
        previous->Release();
}

void MaterialPropertyBlock_CUSTOM_DestroyBlock(MonoObject* block)
{
    // Called by the finalizer on the runtime's own thread, and possibly by
    // the script too: taking the pointer out of the managed block makes the
    // release happen once, and the main thread performs it, since drawing
    // code on the main thread may hold the block right now.
    if (block == nullptr)
        return;
    MonoMaterialPropertyBlock* native = ExchangeScriptPropertyBlock(block, nullptr);
    if (native != nullptr)
        QueueMainThreadCleanup(&ReleaseBlock, native);
}

void MaterialPropertyBlock_CUSTOM_Clear(MonoObject* block)
{
    if (MaterialPropertyBlock* native = GetScriptPropertyBlock(block))
        native->Clear();
}

void MaterialPropertyBlock_CUSTOM_AddFloat(MonoObject* block, int nameID, float value)
{
    if (MaterialPropertyBlock* native = GetScriptPropertyBlock(block))
        native->AddFloat(NameFromID(nameID), value);
}

void MaterialPropertyBlock_CUSTOM_AddVector(MonoObject* block, int nameID, const Vector4f& vector)
{
    const float value[4] = {vector.x, vector.y, vector.z, vector.w};
    if (MaterialPropertyBlock* native = GetScriptPropertyBlock(block))
        native->AddVector(NameFromID(nameID), value);
}

void MaterialPropertyBlock_CUSTOM_AddColor(MonoObject* block, int nameID, const ColorRGBAf& color)
{
    const float value[4] = {color.r, color.g, color.b, color.a};
    if (MaterialPropertyBlock* native = GetScriptPropertyBlock(block))
        native->AddVector(NameFromID(nameID), value);
}

void MaterialPropertyBlock_CUSTOM_AddMatrix(MonoObject* block, int nameID, const Matrix4x4f& matrix)
{
    if (MaterialPropertyBlock* native = GetScriptPropertyBlock(block))
        native->AddMatrix(NameFromID(nameID), matrix);
}
