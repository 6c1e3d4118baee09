#include "app/Allocator.h"

#include <cstdlib>  // brings in the C library's feature macros (__GLIBC__)

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace karvolin {

void TuneAllocatorForLargeTexts() {
#if defined(__GLIBC__)
  // The mapping threshold cannot be raised past 32 MB, so mappings are turned off instead;
  // the heap then keeps freed blocks, and trimming waits for a gigabyte of free space.
  mallopt(M_MMAP_MAX, 0);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  mallopt(M_TOP_PAD, 16 << 20);
#endif
}

}  // namespace karvolin
