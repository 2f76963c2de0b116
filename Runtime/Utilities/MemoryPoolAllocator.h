#pragma once

#include <cstddef>
#include <new>

#include "Runtime/Utilities/MemoryPool.h"

// One pool per node size, shared by every container whose nodes have that size.
// The pool is created on first use and never destroyed, so containers with
// static storage duration can still free their nodes during exit.
template<size_t size>
struct memory_pool_impl
{
    static MemoryPool& get_pool()
    {
        static MemoryPool* pool = new MemoryPool(static_cast<int>(size), 256, "mempoolalloc");
        return *pool;
    }
};

// Standard allocator for node containers (set, map, list): single nodes come
// from the pool of their size. Requests for several objects at once (which
// node containers never make) go to the heap. Main thread only, like the pools.
template<class T>
class memory_pool
{
public:
    typedef T value_type;
    typedef T* pointer;
    typedef const T* const_pointer;
    typedef T& reference;
    typedef const T& const_reference;
    typedef size_t size_type;
    typedef ptrdiff_t difference_type;

    template<class U>
    struct rebind
    {
        typedef memory_pool<U> other;
    };

    memory_pool() noexcept {}
    template<class U>
    memory_pool(const memory_pool<U>&) noexcept
    {
    }

    static_assert(alignof(T) <= alignof(std::max_align_t), "pool blocks are only aligned for fundamental types");

    T* allocate(size_t count)
    {
        if (count != 1)
            return static_cast<T*>(::operator new(count * sizeof(T)));
        // The pool has already reported; a container cannot carry on with null.
        void* block = memory_pool_impl<sizeof(T)>::get_pool().Allocate(sizeof(T));
        if (block == nullptr)
            throw std::bad_alloc();
        return static_cast<T*>(block);
    }

    void deallocate(T* block, size_t count)
    {
        if (count != 1)
            ::operator delete(block);
        else
            memory_pool_impl<sizeof(T)>::get_pool().Deallocate(block);
    }
};

template<class T, class U>
bool operator==(const memory_pool<T>&, const memory_pool<U>&) noexcept
{
    return true;
}

template<class T, class U>
bool operator!=(const memory_pool<T>&, const memory_pool<U>&) noexcept
{
    return false;
}
