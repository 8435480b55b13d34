/*
 * Replaces the global new and delete with malloc and free, and counts calls to new while
 * g_counting is set.
 */
#include "bench/AllocCounter.h"

#include <cstdlib>
#include <new>

namespace poise_bench {
std::atomic<int64_t> g_allocations{0};
std::atomic<bool> g_counting{false};
}  // namespace poise_bench

void* operator new(std::size_t size) {
  if (poise_bench::g_counting.load(std::memory_order_relaxed)) poise_bench::g_allocations.fetch_add(1, std::memory_order_relaxed);
  // malloc(0) may return null, which would look like running out of memory, so zero becomes one
  // byte.
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
// Forwards, so an array allocation counts once.
void* operator new[](std::size_t size) { return ::operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
