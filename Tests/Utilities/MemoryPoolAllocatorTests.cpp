/*
 * Runs standard containers on an allocator that takes single objects from a fixed-size pool chosen
 * by object size, and arrays from the heap. A container allocates nodes, not values, and the node
 * size depends on the standard library, so a probe allocator first measures it and the matching
 * pool is then looked up. Pools are shared by everything of the same size, so tests compare
 * allocation counts with the count taken before the container existed.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Utilities/MemoryPoolAllocator.h"

namespace
{
// Records the size of the last single-object request: the node size a
// container rebinds its allocator to.
size_t gLastNodeSize = 0;

// Serves memory like std::allocator but notes sizeof(T) on the way. A container rebinds it to its
// node type, so T is then the node and not the element.
template<class T>
struct NodeSizeProbe : std::allocator<T>
{
    // Keeps the probe in use after rebinding; a rebind inherited from std::allocator would name
    // std::allocator and bypass allocate below.
    template<class U>
    struct rebind
    {
        typedef NodeSizeProbe<U> other;
    };
    NodeSizeProbe() = default;
    template<class U>
    NodeSizeProbe(const NodeSizeProbe<U>&)
    {
    }
    T* allocate(size_t count)
    {
        if (count == 1)
            gLastNodeSize = sizeof(T);
        return std::allocator<T>::allocate(count);
    }
};

template<class T>
size_t SetNodeSize()
{
    std::set<T, std::less<T>, NodeSizeProbe<T>> set;
    // An empty set may not have allocated a node, so one element is inserted before the size is
    // read.
    set.insert(T());
    return gLastNodeSize;
}

template<class K, class V>
size_t MapNodeSize()
{
    std::map<K, V, std::less<K>, NodeSizeProbe<std::pair<const K, V>>> map;
    map[K()];
    return gLastNodeSize;
}

// Node sizes are multiples of the pointer size; only the matching pool is touched.
template<size_t... I>
MemoryPool* PoolForNodeSize(size_t size, std::index_sequence<I...>)
{
    // The fold tests every candidate at run time, and get_pool runs only for the match: size 40 is
    // met at I = 4. Without a match the result is null.
    MemoryPool* pool = nullptr;
    ((size == (I + 1) * 8 ? (void)(pool = &memory_pool_impl<(I + 1) * 8>::get_pool()) : (void)0), ...);
    return pool;
}

MemoryPool& PoolForNodeSize(size_t size)
{
    // The 32 indexes cover sizes 8 to 256 in steps of 8.
    MemoryPool* pool = PoolForNodeSize(size, std::make_index_sequence<32>());
    EXPECT_NE(nullptr, pool) << "node size " << size;
    return *pool;
}
} // namespace

TEST(memory_pool, SetNodesComeFromThePoolOfTheirSize)
{
    typedef std::set<int, std::less<int>, memory_pool<int>> IntSet;
    MemoryPool& pool = PoolForNodeSize(SetNodeSize<int>());
    EXPECT_STREQ("mempoolalloc", pool.GetName());
    EXPECT_EQ(256, pool.GetBlocksPerBubble());
    const int before = pool.GetAllocatedCount();
    {
        IntSet set;
        // 7919 shares no factor with 1000, so the values are 0 to 999, each once, in scattered
        // order. A repeat would make the counts below too low.
        for (int i = 0; i < 1000; ++i)
            set.insert((i * 7919) % 1000);
        EXPECT_EQ(1000u, set.size());
        EXPECT_EQ(before + 1000, pool.GetAllocatedCount());

        int expected = 0;
        for (int value : set)
            EXPECT_EQ(expected++, value);

        for (int i = 0; i < 1000; i += 2)
            set.erase(i);
        EXPECT_EQ(before + 500, pool.GetAllocatedCount());
    }
    EXPECT_EQ(before, pool.GetAllocatedCount());
}

TEST(memory_pool, MapOfStringsKeepsItsValues)
{
    typedef std::pair<const int, std::string> Value;
    typedef std::map<int, std::string, std::less<int>, memory_pool<Value>> StringMap;
    MemoryPool& pool = PoolForNodeSize(MapNodeSize<int, std::string>());
    const int before = pool.GetAllocatedCount();
    {
        StringMap map;
        // Lengths run from 0 to 49. Longer strings get their characters from std::string's own
        // allocator, so the pool counts one block per entry whatever the length.
        for (int i = 0; i < 600; ++i)
            map[i] = std::string(static_cast<size_t>(i % 50), 'a' + i % 26);
        EXPECT_EQ(before + 600, pool.GetAllocatedCount());
        for (int i = 0; i < 600; ++i)
            EXPECT_EQ(std::string(static_cast<size_t>(i % 50), 'a' + i % 26), map[i]);

        // The copy builds 600 nodes of its own, giving 1200; clearing the source returns just its
        // half.
        StringMap copy(map);
        EXPECT_EQ(before + 1200, pool.GetAllocatedCount());
        EXPECT_TRUE(copy == map);
        map.clear();
        EXPECT_EQ(before + 600, pool.GetAllocatedCount());
    }
    EXPECT_EQ(before, pool.GetAllocatedCount());
}

TEST(memory_pool, ContainersOfTheSameNodeSizeShareOnePool)
{
    EXPECT_EQ(&memory_pool_impl<40>::get_pool(), &memory_pool_impl<40>::get_pool());
    EXPECT_NE(&memory_pool_impl<40>::get_pool(), &memory_pool_impl<48>::get_pool());
}

TEST(memory_pool, NodesAreAlignedForAnyFundamentalType)
{
    std::set<long double, std::less<long double>, memory_pool<long double>> set;
    for (int i = 0; i < 300; ++i)
        set.insert(static_cast<long double>(i));
    // The value sits inside its node, so its address is aligned only if the pool block and the
    // node layout both are.
    for (const long double& value : set)
        EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(&value) % alignof(long double));
}

TEST(memory_pool, RequestsForSeveralObjectsUseTheHeap)
{
    // A vector asks for arrays; those never reach the fixed-size pool.
    std::vector<int, memory_pool<int>> vector;
    const int before = memory_pool_impl<sizeof(int)>::get_pool().GetAllocatedCount();
    for (int i = 0; i < 100; ++i)
        vector.push_back(i);
    EXPECT_EQ(100u, vector.size());
    EXPECT_EQ(99, vector[99]);
    // Only the growth from 0 to 1 element is a single-object request.
    EXPECT_LE(memory_pool_impl<sizeof(int)>::get_pool().GetAllocatedCount(), before + 1);
}

TEST(memory_pool, AllocatorsCompareEqual)
{
    memory_pool<int> a;
    memory_pool<std::string> b;
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a != b);
    // Containers need this conversion from an allocator of another element type when they rebind.
    memory_pool<int> rebound(b);
    EXPECT_TRUE(rebound == a);
}
