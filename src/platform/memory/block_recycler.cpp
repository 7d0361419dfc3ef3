#include "platform/memory/block_recycler.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define RAILHOP_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define RAILHOP_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define RAILHOP_POISON(p, n) ((void)(p), (void)(n))
#define RAILHOP_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace railhop::recycled {

namespace {

constexpr std::size_t kSmallest = 16;
constexpr int kClasses = 13;  // 16 B .. 64 KiB
constexpr std::size_t kLargest = kSmallest << (kClasses - 1);
constexpr std::size_t kSlabBytes = 64 * 1024;
constexpr std::size_t kLeastPerSlab = 2;
constexpr std::uint32_t kLarge = 0xffffffffu;

// Before every block, keeping it 16-byte aligned: its class (or kLarge and its size) and, while
// it is kept, the next kept block of its class. Only the block itself is poisoned while kept.
struct alignas(16) Header {
    std::uint32_t sizeClass;
    std::size_t largeSize;
    Header* next;
};
static_assert(sizeof(Header) % 16 == 0);

std::size_t classSize(int c) { return kSmallest << c; }

int classOf(std::size_t size) {
    int c = 0;
    while (classSize(c) < size) ++c;
    return c;
}

void* payload(Header* h) { return h + 1; }
Header* headerOf(void* block) { return static_cast<Header*>(block) - 1; }
const Header* headerOf(const void* block) { return static_cast<const Header*>(block) - 1; }

struct Kept {
    std::mutex lock;
    Header* free[kClasses] = {};
};

Header* fillClass(Kept& k, int c);

// Every class gets its first slab at once, when the first block is asked for (about 1 MiB in
// all): a list that first grows to a new size while a level runs finds its block kept.
// Never destroyed: blocks may be released by destructors that run after static ones.
Kept& kept() {
    static Kept* k = [] {
        auto* made = new Kept;
        for (int c = 0; c < kClasses; ++c)
            if (Header* first = fillClass(*made, c)) {
                first->next = made->free[c];
                made->free[c] = first;
                RAILHOP_POISON(payload(first), classSize(c));
            }
        return made;
    }();
    return *k;
}

// A slab of blocks of class `c`; all but the one returned go on the free list. Lock held.
Header* fillClass(Kept& k, int c) {
    const std::size_t stride = sizeof(Header) + classSize(c);
    const std::size_t count = std::max(kSlabBytes / stride, kLeastPerSlab);
    auto* slab = static_cast<unsigned char*>(std::aligned_alloc(16, (stride * count + 15) / 16 * 16));
    if (!slab) return nullptr;
    for (std::size_t i = 1; i < count; ++i) {
        auto* h = reinterpret_cast<Header*>(slab + i * stride);
        h->sizeClass = static_cast<std::uint32_t>(c);
        h->next = k.free[c];
        k.free[c] = h;
        RAILHOP_POISON(payload(h), classSize(c));
    }
    auto* first = reinterpret_cast<Header*>(slab);
    first->sizeClass = static_cast<std::uint32_t>(c);
    return first;
}

}  // namespace

std::size_t roundUp(std::size_t size) noexcept { return size > kLargest ? size : classSize(classOf(size ? size : 1)); }

void* tryAllocate(std::size_t size) noexcept {
    if (size == 0) size = 1;
    if (size > kLargest) {
        auto* h = static_cast<Header*>(std::aligned_alloc(16, (sizeof(Header) + size + 15) / 16 * 16));
        if (!h) return nullptr;
        h->sizeClass = kLarge;
        h->largeSize = size;
        return payload(h);
    }
    const int c = classOf(size);
    Kept& k = kept();
    std::lock_guard<std::mutex> guard(k.lock);
    Header* h = k.free[c];
    if (h) {
        k.free[c] = h->next;
        RAILHOP_UNPOISON(payload(h), classSize(c));
    } else if (!(h = fillClass(k, c))) {
        return nullptr;
    }
    return payload(h);
}

void* allocate(std::size_t size) {
    if (void* p = tryAllocate(size)) return p;
    throw std::bad_alloc();
}

void release(void* block) noexcept {
    if (!block) return;
    Header* h = headerOf(block);
    if (h->sizeClass == kLarge) {
        std::free(h);
        return;
    }
    const int c = static_cast<int>(h->sizeClass);
    Kept& k = kept();
    std::lock_guard<std::mutex> guard(k.lock);
    h->next = k.free[c];
    k.free[c] = h;
    RAILHOP_POISON(block, classSize(c));
}

std::size_t capacity(const void* block) noexcept {
    const Header* h = headerOf(block);
    return h->sizeClass == kLarge ? h->largeSize : classSize(static_cast<int>(h->sizeClass));
}

}  // namespace railhop::recycled
