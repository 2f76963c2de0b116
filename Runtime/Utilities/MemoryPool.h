#pragma once

#include <cstddef>
#include <vector>

// Fixed-size blocks carved from "bubbles" that grow linearly: the n-th bubble
// holds n × blocksPerBubble blocks. Freed blocks are reused last-freed first and
// bubbles are only given back by DeallocateAll. No lock: main thread only.
//
// Every block is aligned for any fundamental type, so the block size is raised
// to at least a pointer (a free block holds the link to the next one) and
// rounded up to a multiple of alignof(std::max_align_t).
class MemoryPool
{
public:
    MemoryPool(int blockSize, int blocksPerBubble, const char* name);
    ~MemoryPool();
    MemoryPool(const MemoryPool&) = delete;
    MemoryPool& operator=(const MemoryPool&) = delete;

    void* Allocate();
    // Null, reported, when amount exceeds the block size or memory runs out.
    void* Allocate(size_t amount);
    // Null is ignored.
    void Deallocate(void* block);
    // Frees every bubble. Outstanding blocks become invalid; the peak count is kept.
    void DeallocateAll();

    int GetBlockSize() const { return m_BlockSize; }
    int GetBlocksPerBubble() const { return m_BlocksPerBubble; }
    int GetAllocatedCount() const { return m_AllocatedCount; }
    int GetPeakAllocatedCount() const { return m_PeakAllocatedCount; }
    int GetBubbleCount() const { return static_cast<int>(m_Bubbles.size()); }
    int GetBubbleBlockCount(int bubbleIndex) const;
    const char* GetName() const { return m_Name; }

    static int GetRoundedBlockSize(int blockSize);

private:
    void AllocNewBubble();

    int m_BlockSize;
    int m_BlocksPerBubble;
    std::vector<void*> m_Bubbles;
    void* m_HeadOfFreeList;
    int m_AllocatedCount;
    int m_PeakAllocatedCount;
    const char* m_Name;
};
