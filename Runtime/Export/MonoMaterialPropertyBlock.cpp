#include "Runtime/Export/MonoMaterialPropertyBlock.h"

#include <atomic>

namespace
{
std::atomic<int> gLiveBlocks(0);

// A managed TorvuEngine.MaterialPropertyBlock: the runtime's two header
// words, then the native block it holds a reference to (MaterialPropertyBlock.cs);
// null before its constructor ran and once the reference was given back.
struct ManagedPropertyBlockLayout
{
    void* vtable;
    void* synchronisation;
    MonoMaterialPropertyBlock* block;
};

ManagedPropertyBlockLayout* Layout(MonoObject* block)
{
    return reinterpret_cast<ManagedPropertyBlockLayout*>(block);
}
} // namespace

MonoMaterialPropertyBlock::MonoMaterialPropertyBlock()
    : m_RefCount(1)
{
    gLiveBlocks++;
}

MonoMaterialPropertyBlock::~MonoMaterialPropertyBlock()
{
    gLiveBlocks--;
}

void MonoMaterialPropertyBlock::Retain()
{
    Mutex::AutoLock lock(m_Mutex);
    m_RefCount++;
}

void MonoMaterialPropertyBlock::Release()
{
    bool last;
    {
        Mutex::AutoLock lock(m_Mutex);
        m_RefCount--;
        last = m_RefCount == 0;
    }
    if (last)
        delete this;
}

int MonoMaterialPropertyBlock::GetRefCount()
{
    Mutex::AutoLock lock(m_Mutex);
    return m_RefCount;
}

int MonoMaterialPropertyBlock::GetLiveCount()
{
    return gLiveBlocks;
}

MaterialPropertyBlock* GetScriptPropertyBlock(MonoObject* block)
{
    if (block == nullptr)
        return nullptr;
    MonoMaterialPropertyBlock* native = __atomic_load_n(&Layout(block)->block, __ATOMIC_ACQUIRE);
    return native != nullptr ? &native->GetBlock() : nullptr;
}

MonoMaterialPropertyBlock* ExchangeScriptPropertyBlock(MonoObject* block, MonoMaterialPropertyBlock* native)
{
    return __atomic_exchange_n(&Layout(block)->block, native, __ATOMIC_ACQ_REL);
}
