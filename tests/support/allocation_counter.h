#pragma once
// Counts heap allocations, for the tests and benchmarks that check a path allocates nothing.
// Linking railhop_allocation_counter replaces the global operator new and delete (every form,
// nothrow ones included, which GL drivers use) of that
// executable with one that counts; use it only in executables of their own.
#include <cstdint>

namespace railhop::testing {

/// Allocations through operator new since the program started.
std::uint64_t allocationCount();

/// Every heap allocation since the program started, at the C level: malloc, calloc, realloc and
/// the aligned forms, which operator new allocates through too (libraries such as Bullet call
/// malloc directly). Under the address sanitizer the sanitizer's allocator reports them.
std::uint64_t heapAllocationCount();

}  // namespace railhop::testing
