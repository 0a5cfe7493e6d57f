// How much the C allocator has handed out and not taken back, to find memory a module keeps.
#pragma once

#include <cstddef>

namespace zorva::validate {

// Bytes currently allocated through malloc/new in this process.
std::size_t heapInUse();

// The smallest average growth per cycle of heapInUse() that means memory is kept: 1 byte with the
// sanitizer's exact allocator, else the platform's (zorva::platform::kHeapGrowthThreshold).
double heapGrowthThreshold();

}  // namespace zorva::validate
