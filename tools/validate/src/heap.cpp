// What the C allocator holds, to find memory a module keeps (see heap.hpp).
#include "heap.hpp"

#include <cstddef>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZVAL_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define ZVAL_ASAN 1
#endif

#ifdef ZVAL_ASAN
// Provided by the sanitizer runtime (not every compiler ships its header).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes(void);
#else
#include <zplat/platform.hpp>
#endif

namespace zorva::validate {

std::size_t heapInUse() {
#ifdef ZVAL_ASAN
    // The sanitizer's allocator replaces the C library's; ask it instead.
    return __sanitizer_get_current_allocated_bytes();
#else
    return zorva::platform::heapInUse();
#endif
}

double heapGrowthThreshold() {
#ifdef ZVAL_ASAN
    return 1.0;
#else
    return zorva::platform::kHeapGrowthThreshold;
#endif
}

}  // namespace zorva::validate
