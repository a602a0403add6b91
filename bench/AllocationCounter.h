#pragma once
// Counts heap allocations made through the global operator new (replaced in
// AllocationCounter.cpp for the whole benchmark binary).
#include <cstdint>

namespace bench_support {
std::uint64_t allocations();
}
