/*
 * Hands out blocks of one fixed size, cut from larger malloc'd bubbles. Free blocks form a singly
 * linked list through their own first bytes: Allocate takes the head, Deallocate puts a block back
 * there, and an empty list brings in a new bubble. Bubbles go back to the system only all
 * together.
 */
#include "Runtime/Utilities/MemoryPool.h"

#include <cstdint>
#include <cstdlib>

#include "Runtime/Utilities/LogAssert.h"

namespace
{
const size_t kBlockAlignment = alignof(std::max_align_t);

// A bubble starts with its 32-bit byte size; the header is padded to the block
// alignment so that the first block (and hence every block) is aligned. malloc
// returns memory aligned for max_align_t.
const size_t kBubbleHeaderSize = kBlockAlignment;
static_assert(kBubbleHeaderSize >= sizeof(uint32_t), "bubble header must hold its size word");

// Overlays a free block, so the list costs no extra memory, but returning a block overwrites its
// first bytes.
struct FreeBlock
{
    FreeBlock* next;
};
} // namespace

int MemoryPool::GetRoundedBlockSize(int blockSize)
{
    // A block must at least hold the list's pointer. With 8-byte pointers and an alignment of 16,
    // a size of 0 becomes 16 and 20 becomes 32.
    size_t size = blockSize < static_cast<int>(sizeof(void*)) ? sizeof(void*) : static_cast<size_t>(blockSize);
    size = (size + kBlockAlignment - 1) / kBlockAlignment * kBlockAlignment;
    return static_cast<int>(size);
}

MemoryPool::MemoryPool(int blockSize, int blocksPerBubble, const char* name)
    : m_BlockSize(GetRoundedBlockSize(blockSize))
    , m_BlocksPerBubble(blocksPerBubble)
    , m_HeadOfFreeList(nullptr)
    , m_AllocatedCount(0)
    , m_PeakAllocatedCount(0)
    , m_Name(name)
{
    AllocNewBubble();
}

MemoryPool::~MemoryPool()
{
    // Frees raw memory only; no destructor runs for objects still in the blocks.
    DeallocateAll();
}

void* MemoryPool::Allocate()
{
    return Allocate(static_cast<size_t>(m_BlockSize));
}

void* MemoryPool::Allocate(size_t amount)
{
    // A smaller amount still takes a whole block.
    if (amount > static_cast<size_t>(m_BlockSize))
    {
        ErrorString("requested larger amount than block size!");
        return nullptr;
    }

    if (m_HeadOfFreeList == nullptr)
    {
        AllocNewBubble();
        if (m_HeadOfFreeList == nullptr)
        {
            ErrorString("out of memory!");
            return nullptr;
        }
    }

    // Counted only once a block is certain, so failed requests change neither the count nor the
    // peak.
    m_AllocatedCount++;
    if (m_AllocatedCount > m_PeakAllocatedCount)
        m_PeakAllocatedCount = m_AllocatedCount;

    FreeBlock* block = static_cast<FreeBlock*>(m_HeadOfFreeList);
    m_HeadOfFreeList = block->next;
    return block;
}

void MemoryPool::Deallocate(void* block)
{
    if (block == nullptr)
        return;
    // The block must come from this pool and be given back once; nothing here checks it. It is the
    // next one handed out.
    m_AllocatedCount--;
    FreeBlock* freed = static_cast<FreeBlock*>(block);
    freed->next = static_cast<FreeBlock*>(m_HeadOfFreeList);
    m_HeadOfFreeList = freed;
}

void MemoryPool::DeallocateAll()
{
    for (void* bubble : m_Bubbles)
        std::free(bubble);
    m_Bubbles.clear();
    // The peak is kept. Pointers handed out earlier are now invalid, and the next Allocate starts
    // again with a bubble of the first size.
    m_AllocatedCount = 0;
    m_HeadOfFreeList = nullptr;
}

int MemoryPool::GetBubbleBlockCount(int bubbleIndex) const
{
    if (bubbleIndex < 0 || bubbleIndex >= GetBubbleCount())
        return 0;
    // The size word leaves out the header, so the division is exact: 320 bytes of 32-byte blocks
    // give 10.
    const uint32_t byteSize = *static_cast<const uint32_t*>(m_Bubbles[bubbleIndex]);
    return static_cast<int>(byteSize / static_cast<uint32_t>(m_BlockSize));
}

void MemoryPool::AllocNewBubble()
{
    if (m_BlocksPerBubble <= 0)
        return;

    // Bubbles grow with their number: with 100 blocks per bubble they hold 100, 200, then 300.
    const size_t blockCount = (m_Bubbles.size() + 1) * static_cast<size_t>(m_BlocksPerBubble);
    const size_t byteSize = blockCount * static_cast<size_t>(m_BlockSize);
    // The size word is 32-bit; a bubble it cannot describe is treated like a
    // failed allocation.
    if (byteSize > UINT32_MAX)
        return;

    char* bubble = static_cast<char*>(std::malloc(kBubbleHeaderSize + byteSize));
    if (bubble == nullptr)
        return;
    *reinterpret_cast<uint32_t*>(bubble) = static_cast<uint32_t>(byteSize);
    m_Bubbles.push_back(bubble);

    char* first = bubble + kBubbleHeaderSize;
    for (size_t i = 0; i + 1 < blockCount; ++i)
        reinterpret_cast<FreeBlock*>(first + i * m_BlockSize)->next =
            reinterpret_cast<FreeBlock*>(first + (i + 1) * m_BlockSize);
    reinterpret_cast<FreeBlock*>(first + (blockCount - 1) * m_BlockSize)->next = nullptr;
    // Replaces the head without joining the old list, so call this only when the list is empty;
    // blocks still on it would be lost until DeallocateAll.
    m_HeadOfFreeList = first;
}
