#pragma once
// Counts heap allocations (operator new and C's malloc family alike, replaced in this
// program) while one counter is alive. A counter made with Attribute::ByCaller also tells
// whose they are, from each allocation's stack: this program's own code (the engine, the
// benchmark, the templates they instantiate) or a library it calls into — above all the GL
// driver, whose per-frame allocations no engine can avoid (the bare GL program's count, in
// the same run, is that floor). The first frame that lies neither in the allocator hooks
// nor in the C and C++ runtimes decides; frames of threads the driver runs on its own have
// no frame of this program at all.
#include <atomic>
#include <cstdint>

namespace poise_bench {

extern std::atomic<int64_t> g_allocations;
extern std::atomic<int64_t> g_programAllocations;
extern std::atomic<bool> g_counting;
extern std::atomic<bool> g_attributing;

class AllocCounter {
 public:
  enum class Attribute { No, ByCaller };
  explicit AllocCounter(Attribute attribute = Attribute::No);
  ~AllocCounter() {
    g_counting = false;
    g_attributing = false;
  }
  int64_t Count() const { return g_allocations.load(); }
  // With Attribute::ByCaller: those whose first caller outside the runtimes is this
  // program's code; the rest (Count() − Program()) are the libraries'.
  int64_t Program() const { return g_programAllocations.load(); }
};

}  // namespace poise_bench
