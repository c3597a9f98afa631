#include "engine/core/block_pool.h"

#include <cstdint>

namespace hs::block_pool {

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif
#else
constexpr bool kPooled = true;
#endif

// Sizes are rounded up to a multiple of the grain; larger requests go to the heap.
constexpr std::size_t kGrain = 64;
constexpr std::size_t kLargest = 4096;
constexpr std::size_t kClasses = kLargest / kGrain;

struct FreeBlock {
    FreeBlock* next;
};

// Trivially destructible, so it is there for routines freed while the program ends; the blocks
// it holds then go with the process.
struct Pools {
    FreeBlock* free[kClasses] = {};
};

thread_local Pools tPools;

std::size_t ClassOf(std::size_t size) {
    return size == 0 ? 0 : (size - 1) / kGrain;
}

}  // namespace

void* Allocate(std::size_t size) {
    if (!kPooled || size > kLargest) return ::operator new(size);
    const std::size_t c = ClassOf(size);
    if (FreeBlock* block = tPools.free[c]) {
        tPools.free[c] = block->next;
        return block;
    }
    return ::operator new((c + 1) * kGrain);
}

void Free(void* p, std::size_t size) noexcept {
    if (!p) return;
    if (!kPooled || size > kLargest) {
        ::operator delete(p);
        return;
    }
    auto* block = static_cast<FreeBlock*>(p);
    const std::size_t c = ClassOf(size);
    block->next = tPools.free[c];
    tPools.free[c] = block;
}

}  // namespace hs::block_pool
