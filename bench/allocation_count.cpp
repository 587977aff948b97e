/*
 * Defines the C allocation functions over glibc's, adding one to a shared total for each request
 * made while a flag is on. A build with the address sanitizer leaves the allocator alone and has
 * no count to give.
 */
#include "bench/allocation_count.h"

#include <atomic>
#include <cerrno>
#include <cstddef>

namespace {
std::atomic<bool> counting{false};
// Switching counting off or on again doesn't reset this total. Both atomics are initialised at
// compile time, so they are ready for allocations made before main.
std::atomic<std::int64_t> allocations{0};
}  // namespace

void CountAllocations(bool on) {
  counting.store(on, std::memory_order_relaxed);
}

#if defined(__SANITIZE_ADDRESS__)

std::int64_t AllocationsCounted() {
  return -1;
}

#else

std::int64_t AllocationsCounted() {
  return allocations.load(std::memory_order_relaxed);
}

namespace {
// Runs inside malloc, so it must not allocate. Relaxed order is enough, as no other data depends
// on the total.
void CountOne() {
  if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace

// glibc's allocator under the names it exports for exactly this purpose.
extern "C" {
void* __libc_malloc(std::size_t size) noexcept;
void* __libc_calloc(std::size_t count, std::size_t size) noexcept;
void* __libc_realloc(void* block, std::size_t size) noexcept;
void* __libc_memalign(std::size_t alignment, std::size_t size) noexcept;
void __libc_free(void* block) noexcept;

void* malloc(std::size_t size) noexcept {
  CountOne();
  return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) noexcept {
  CountOne();
  return __libc_calloc(count, size);
}
void* realloc(void* block, std::size_t size) noexcept {
  CountOne();
  return __libc_realloc(block, size);
}
void free(void* block) noexcept {
  __libc_free(block);
}
void* memalign(std::size_t alignment, std::size_t size) noexcept {
  CountOne();
  return __libc_memalign(alignment, size);
}
void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept {
  // Counted once, inside memalign; posix_memalign works the same way.
  return memalign(alignment, size);
}
int posix_memalign(void** block, std::size_t alignment, std::size_t size) noexcept {
  void* allocated = memalign(alignment, size);
  // The error is the return value, and the caller's pointer stays unwritten.
  if (allocated == nullptr) return ENOMEM;
  *block = allocated;
  return 0;
}
}

#endif
