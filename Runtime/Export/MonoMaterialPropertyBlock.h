#pragma once

#include "Runtime/Mono/MonoTypes.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"
#include "Runtime/Utilities/Mutex.h"

// A property block shared between a script's MaterialPropertyBlock and the
// native code that draws with it: a drawing call keeps a reference until its
// frame's draws are done, so a script letting go of its block never pulls the
// records from under a pending draw. The count is changed under the block's
// mutex; the last Release deletes the block.
class MonoMaterialPropertyBlock
{
public:
    MonoMaterialPropertyBlock();
    MonoMaterialPropertyBlock(const MonoMaterialPropertyBlock&) = delete;
    MonoMaterialPropertyBlock& operator=(const MonoMaterialPropertyBlock&) = delete;

    void Retain();
    void Release();
    int GetRefCount();

    MaterialPropertyBlock& GetBlock() { return m_Block; }

    // Blocks alive in the process, for leak checks.
    static int GetLiveCount();

private:
    ~MonoMaterialPropertyBlock();

    Mutex m_Mutex;
    int m_RefCount;
    MaterialPropertyBlock m_Block;
};

// The records of the native block a managed TorvuEngine.MaterialPropertyBlock
// refers to, or null (no object, constructor not run yet, or reference given back).
MaterialPropertyBlock* GetScriptPropertyBlock(MonoObject* block);

// Stores `native` in the managed block and returns the reference it held, in
// one atomic step, so that each reference is taken out (and released) once.
MonoMaterialPropertyBlock* ExchangeScriptPropertyBlock(MonoObject* block, MonoMaterialPropertyBlock* native);
