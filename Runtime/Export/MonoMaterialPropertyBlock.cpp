#include "Runtime/Export/MonoMaterialPropertyBlock.h"

#include <atomic>

namespace
{
std::atomic<int> gLiveBlocks(0);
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
