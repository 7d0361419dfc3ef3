/*
 * Counts the program's heap allocations by standing in for the global operator new and for the C
 * allocator. There are two running totals: one for operator new, and one for the C allocator,
 * which a call to new also raises because it gets its memory there. In AddressSanitizer builds the
 * second total is fed by a hook instead of replaced functions. Releases are not counted and the
 * totals never go down, so a test reads one before and after a piece of work and compares.
 */
#include "allocation_counter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
// The counter is constant-initialised, so it is ready before any static constructor allocates.
// Relaxed order is enough because the number guards no other data.
std::atomic<std::uint64_t> allocations{0};

void* allocate(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    // A request for 0 bytes asks for 1, because malloc(0) may return null while operator new has
    // to return a real pointer.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

void* allocateAligned(std::size_t size, std::align_val_t align) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    const auto a = static_cast<std::size_t>(align);
    // aligned_alloc expects a size that is a multiple of the alignment, so it is rounded up: 20
    // bytes at alignment 16 give (20 + 15) / 16 * 16 = 32.
    if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a)) return p;
    throw std::bad_alloc();
}
}  // namespace

std::uint64_t railhop::testing::allocationCount() {
    return allocations.load(std::memory_order_relaxed);
}

// ---- the C allocator ----
namespace {
std::atomic<std::uint64_t> heapAllocations{0};
// This runs inside malloc itself, so it must not allocate, or it would call itself without end.
void countHeap() { heapAllocations.fetch_add(1, std::memory_order_relaxed); }
}  // namespace

std::uint64_t railhop::testing::heapAllocationCount() {
    return heapAllocations.load(std::memory_order_relaxed);
}

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer owns malloc; it calls a hook for every allocation it makes for the program.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, std::size_t),
                                                         void (*free_hook)(const volatile void*));
namespace {
void onMalloc(const volatile void*, std::size_t) { countHeap(); }
void onFree(const volatile void*) {}
// The hook is installed by this constant's initialiser during start-up; the C allocator's total
// misses what was allocated earlier.
[[maybe_unused]] const int hooksInstalled = __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree);
}  // namespace
#else
// glibc's own entry points, under the names the program's calls now reach first.
extern "C" {
// The wrappers must go through these names: a plain malloc call inside them would land in the
// wrapper again.
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);

void* malloc(std::size_t size) {
    countHeap();
    return __libc_malloc(size);
}
void* calloc(std::size_t n, std::size_t size) {
    countHeap();
    return __libc_calloc(n, size);
}
// Every call counts as one, even if the block shrinks or stays where it is.
void* realloc(void* p, std::size_t size) {
    countHeap();
    return __libc_realloc(p, size);
}
void* memalign(std::size_t align, std::size_t size) {
    countHeap();
    return __libc_memalign(align, size);
}
void* aligned_alloc(std::size_t align, std::size_t size) {
    countHeap();
    return __libc_memalign(align, size);
}
int posix_memalign(void** out, std::size_t align, std::size_t size) {
    countHeap();
    void* p = __libc_memalign(align, size);
    // Failure is told by the return value, and the caller's pointer is left as it was.
    if (!p) return 12;  // ENOMEM
    *out = p;
    return 0;
}
}
#endif

// The replacements, out of line so the compiler never pairs a malloc with a delete it sees through.
[[gnu::noinline]] void* operator new(std::size_t size) { return allocate(size); }
[[gnu::noinline]] void* operator new[](std::size_t size) { return allocate(size); }
[[gnu::noinline]] void* operator new(std::size_t size, std::align_val_t align) { return allocateAligned(size, align); }
[[gnu::noinline]] void* operator new[](std::size_t size, std::align_val_t align) { return allocateAligned(size, align); }
// This form reports failure with null, so it can't share allocate, which throws, and does its own
// counting.
[[gnu::noinline]] void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size ? size : 1);
}
[[gnu::noinline]] void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
    // Passing the call on keeps the count at one per array.
    return operator new(size, tag);
}
// Memory from malloc and from aligned_alloc is released alike by free, so every form of delete
// does the same and ignores size and alignment.
[[gnu::noinline]] void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
