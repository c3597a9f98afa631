#pragma once
// Small memory blocks kept for reuse. Timed routines start by the hundred in a battle (a flash
// at every hit, a chase at every engagement): their frames and states come from here, so once
// a few of each size have been made, starting one allocates nothing.
//
// Each thread keeps its own blocks; a block freed on another thread than the one that made it
// simply joins that thread's. Blocks are never given back to the heap. Sanitizer builds pass
// every request to the heap, so a block used after it was freed is still caught.
#include <cstddef>
#include <new>

namespace hs::block_pool {

void* Allocate(std::size_t size);
void Free(void* p, std::size_t size) noexcept;

// For std::allocate_shared and the like.
template <class T>
struct Allocator {
    using value_type = T;
    Allocator() = default;
    template <class U>
    Allocator(const Allocator<U>&) {}
    T* allocate(std::size_t n) { return static_cast<T*>(Allocate(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { Free(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const Allocator<U>&) const {
        return true;
    }
};

}  // namespace hs::block_pool
