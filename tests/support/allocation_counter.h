#pragma once
// Counts heap allocations, for the tests and benchmarks that check a path allocates nothing.
// Linking railhop_allocation_counter replaces the global operator new and delete (every form,
// nothrow ones included, which GL drivers use) of that
// executable with one that counts; use it only in executables of their own.
#include <cstdint>

namespace railhop::testing {

/// Allocations through operator new since the program started.
std::uint64_t allocationCount();

}  // namespace railhop::testing
