#pragma once
// Heap blocks that are kept when freed and handed out again, so that code which allocates and
// frees while a level runs (Bullet's broadphase nodes and solver arrays, SQLite's statements,
// the frames of routines) stops reaching malloc once it has had its blocks.
//
//   void* p = recycled::allocate(200);   // a 256-byte block, from the kept ones when it can
//   recycled::release(p);                // kept for the next request of that size class
//
// Requests are rounded up to a power of two from 16 to 64 KiB. Every class gets a slab of blocks
// (64 KiB, or two blocks) with the first request, about 1 MiB in all, and another slab whenever
// it runs out. Larger requests go straight to malloc and back.
// Blocks are 16-byte aligned. Kept blocks are never given back to the system: the memory in use
// is the most ever held of each class. Safe to call from several threads.
#include <cstddef>

namespace railhop::recycled {

/// A block of at least `size` bytes (at least 1); throws std::bad_alloc when the system has none.
void* allocate(std::size_t size);
/// The same, null instead of throwing.
void* tryAllocate(std::size_t size) noexcept;
/// Takes back a block of allocate (null is ignored).
void release(void* block) noexcept;
/// Bytes the block can hold: its class's size, at least what was asked for.
std::size_t capacity(const void* block) noexcept;
/// What a request of `size` bytes gets.
std::size_t roundUp(std::size_t size) noexcept;

/// A standard allocator over the recycled blocks, for std::allocate_shared and containers made
/// and dropped while a level runs.
template <typename T>
struct Allocator {
    using value_type = T;
    Allocator() = default;
    template <typename U>
    Allocator(const Allocator<U>&) noexcept {}
    T* allocate(std::size_t n) { return static_cast<T*>(recycled::allocate(n * sizeof(T))); }
    void deallocate(T* p, std::size_t) noexcept { recycled::release(p); }
    template <typename U>
    bool operator==(const Allocator<U>&) const noexcept { return true; }
};

}  // namespace railhop::recycled
