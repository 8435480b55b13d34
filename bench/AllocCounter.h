#pragma once
// Counts heap allocations (operator new and C's malloc family alike, replaced in this
// program) while one counter is alive.
#include <atomic>
#include <cstdint>

namespace poise_bench {

extern std::atomic<int64_t> g_allocations;
extern std::atomic<bool> g_counting;

class AllocCounter {
 public:
  AllocCounter() {
    g_allocations = 0;
    g_counting = true;
  }
  ~AllocCounter() { g_counting = false; }
  int64_t Count() const { return g_allocations.load(); }
};

}  // namespace poise_bench
