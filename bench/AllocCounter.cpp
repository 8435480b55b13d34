#include "bench/AllocCounter.h"

#include <execinfo.h>
#include <link.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

namespace poise_bench {
std::atomic<int64_t> g_allocations{0};
std::atomic<int64_t> g_programAllocations{0};
std::atomic<bool> g_counting{false};
std::atomic<bool> g_attributing{false};
}  // namespace poise_bench

// The hooks below live in a section of their own, so that a stack walk knows their frames.
#define POISE_ALLOC_HOOK __attribute__((noinline, section("poise_alloc_hooks")))
extern "C" const char __start_poise_alloc_hooks[];
extern "C" const char __stop_poise_alloc_hooks[];

namespace {

// Address ranges of the loaded modules, taken when an attributing counter starts.
struct Range {
  uintptr_t begin, end;
  bool program;  // this executable; else a runtime (skipped) when `runtime`, else a library
  bool runtime;
};
constexpr int kMaxRanges = 512;
Range g_ranges[kMaxRanges];
int g_rangeCount = 0;

bool IsRuntime(const char* name) {
  for (const char* r : {"/libc.so", "/libstdc++.so", "/libgcc_s.so", "/libm.so", "/ld-linux"})
    if (std::strstr(name, r)) return true;
  return false;
}

int AddModule(dl_phdr_info* info, size_t, void*) {
  const bool program = !info->dlpi_name || !info->dlpi_name[0];
  const bool runtime = !program && IsRuntime(info->dlpi_name);
  for (int i = 0; i < info->dlpi_phnum && g_rangeCount < kMaxRanges; ++i) {
    const ElfW(Phdr)& ph = info->dlpi_phdr[i];
    if (ph.p_type != PT_LOAD || !(ph.p_flags & PF_X)) continue;
    const uintptr_t begin = info->dlpi_addr + ph.p_vaddr;
    g_ranges[g_rangeCount++] = {begin, begin + ph.p_memsz, program, runtime};
  }
  return 0;
}

thread_local bool t_walking = false;

// Whether the allocation being made was asked for by this program's own code.
POISE_ALLOC_HOOK bool ByProgram() {
  void* frames[48];
  const int n = backtrace(frames, 48);
  const auto hooksBegin = reinterpret_cast<uintptr_t>(__start_poise_alloc_hooks);
  const auto hooksEnd = reinterpret_cast<uintptr_t>(__stop_poise_alloc_hooks);
  for (int i = 0; i < n; ++i) {
    const auto pc = reinterpret_cast<uintptr_t>(frames[i]) - 1;  // inside the call
    if (pc >= hooksBegin && pc < hooksEnd) continue;
    const Range* found = nullptr;
    for (int k = 0; k < g_rangeCount && !found; ++k)
      if (pc >= g_ranges[k].begin && pc < g_ranges[k].end) found = &g_ranges[k];
    if (found && found->runtime) continue;
    return found && found->program;
  }
  return false;
}

POISE_ALLOC_HOOK void Count() {
  if (!poise_bench::g_counting.load(std::memory_order_relaxed)) return;
  poise_bench::g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (!poise_bench::g_attributing.load(std::memory_order_relaxed) || t_walking) return;
  t_walking = true;  // the unwinder may allocate
  if (ByProgram()) poise_bench::g_programAllocations.fetch_add(1, std::memory_order_relaxed);
  t_walking = false;
}

}  // namespace

poise_bench::AllocCounter::AllocCounter(Attribute attribute) {
  g_allocations = 0;
  g_programAllocations = 0;
  if (attribute == Attribute::ByCaller) {
    // The unwinder loads itself on its first walk: done here, before anything is counted.
    void* warm[4];
    backtrace(warm, 4);
    g_rangeCount = 0;
    dl_iterate_phdr(AddModule, nullptr);
  }
  g_attributing = attribute == Attribute::ByCaller;
  g_counting = true;
}

// Counted where every allocation ends up, C's allocator: libraries written in C (the audio
// mixer's, the physics' aligned allocator) allocate there without an operator new. The C
// library's own entry points do the work.
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void __libc_free(void*);

POISE_ALLOC_HOOK void* malloc(std::size_t size) {
  Count();
  return __libc_malloc(size);
}
POISE_ALLOC_HOOK void* calloc(std::size_t n, std::size_t size) {
  Count();
  return __libc_calloc(n, size);
}
POISE_ALLOC_HOOK void* realloc(void* p, std::size_t size) {
  Count();
  return __libc_realloc(p, size);
}
void free(void* p) { __libc_free(p); }
POISE_ALLOC_HOOK void* memalign(std::size_t alignment, std::size_t size) {
  Count();
  return __libc_memalign(alignment, size);
}
POISE_ALLOC_HOOK void* aligned_alloc(std::size_t alignment, std::size_t size) {
  Count();
  return __libc_memalign(alignment, size);
}
POISE_ALLOC_HOOK int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
  Count();
  void* p = __libc_memalign(alignment, size);
  if (!p) return ENOMEM;
  *out = p;
  return 0;
}
}

// operator new goes through malloc above, and is counted there.
POISE_ALLOC_HOOK void* operator new(std::size_t size) {
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
POISE_ALLOC_HOOK void* operator new[](std::size_t size) { return ::operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
