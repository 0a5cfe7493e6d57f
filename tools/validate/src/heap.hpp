// How much the C allocator has handed out and not taken back, to find memory a module keeps.
#pragma once

#include <cstddef>

namespace zval {

// Bytes currently allocated through malloc/new in this process.
std::size_t heapInUse();

}  // namespace zval
