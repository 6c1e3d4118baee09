#include "app/Allocator.h"

#include <cstdint>
#include <cstdlib>  // brings in the C library's feature macros (__GLIBC__)
#include <new>

#if defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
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

// Sanitizers bring their own allocator, and a replacement would hide their checks.
#if defined(__GLIBC__) && defined(__linux__) && !defined(__SANITIZE_ADDRESS__)
namespace {

// From this size on a block is a text's buffer that is about to be written through.
constexpr std::size_t LargeBlock = std::size_t{4} << 20;

// Faults in the whole block at once, on 2 MB pages where the system allows them: written page by
// page, a 16 MB buffer takes 4,096 faults, which cost several times the copy itself on a
// virtual machine. Memory the heap holds already is mapped, so its second use costs nothing.
void PrepareLargeBlock(void* block, std::size_t size) {
  constexpr std::uintptr_t Page = 4096;
  const auto start = (reinterpret_cast<std::uintptr_t>(block) + Page - 1) & ~(Page - 1);
  const auto end = (reinterpret_cast<std::uintptr_t>(block) + size) & ~(Page - 1);
  if (end <= start) return;
  void* const first = reinterpret_cast<void*>(start);  // NOLINT(performance-no-int-to-ptr)
#if defined(MADV_HUGEPAGE)
  (void)::madvise(first, end - start, MADV_HUGEPAGE);
#endif
  // Older kernels refuse the advice; the block is then faulted in as it is written.
  constexpr int PopulateWrite = 23;  // MADV_POPULATE_WRITE (Linux 5.14), not in older headers
  (void)::madvise(first, end - start, PopulateWrite);
}

void* Allocate(std::size_t size) {
  if (size == 0) size = 1;
  while (true) {
    if (void* block = std::malloc(size)) {
      if (size >= LargeBlock) PrepareLargeBlock(block, size);
      return block;
    }
    std::new_handler handler = std::get_new_handler();
    if (handler == nullptr) throw std::bad_alloc();
    handler();
  }
}

}  // namespace

void* operator new(std::size_t size) {
  return Allocate(size);
}
void* operator new[](std::size_t size) {
  return Allocate(size);
}
void operator delete(void* block) noexcept {
  std::free(block);
}
void operator delete[](void* block) noexcept {
  std::free(block);
}
void operator delete(void* block, std::size_t /*size*/) noexcept {
  std::free(block);
}
void operator delete[](void* block, std::size_t /*size*/) noexcept {
  std::free(block);
}
#endif
