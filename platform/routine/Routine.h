#pragma once
// Routines: work that spans frames, written as C++20 coroutines.
//
//   Routine Co_Show() {
//     co_await NextFrame{};          // resume in the next frame
//     co_await Seconds{0.125f};      // resume once that much game time has passed
//     Routine inner = Co_Inner();
//     co_await inner;                // run another routine to its end
//   }
//
// A routine is started on a component (Component::StartRoutine), which runs its first step
// inside the call. Hiding or destroying the component's object stops it and frees its frame.
// Keep every co_await a plain statement: GCC 12 miscompiles awaits inside larger
// expressions that hold temporaries or capturing lambdas.
#include <coroutine>
#include <cstdint>
#include <limits>

namespace platform {

class RoutineScheduler;

struct NextFrame {};
struct Seconds {
  float seconds = 0;
};

struct RoutineHandle {
  static constexpr uint32_t kNone = std::numeric_limits<uint32_t>::max();
  uint32_t index = kNone;
  uint32_t generation = 0;
  bool Valid() const { return index != kNone; }
  bool operator==(const RoutineHandle&) const = default;
};

class Routine {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct FinalAwaiter {
    bool await_ready() noexcept { return false; }
    std::coroutine_handle<> await_suspend(Handle h) noexcept;
    void await_resume() noexcept {}
  };
  struct FrameAwaiter {
    bool await_ready() noexcept { return false; }
    void await_suspend(Handle h) noexcept;
    void await_resume() noexcept {}
  };
  struct SecondsAwaiter {
    float seconds;
    bool await_ready() noexcept { return false; }
    void await_suspend(Handle h) noexcept;
    void await_resume() noexcept {}
  };
  struct ChildAwaiter {
    Handle child;
    bool await_ready() noexcept { return !child || child.done(); }
    std::coroutine_handle<> await_suspend(Handle parent) noexcept;
    void await_resume() noexcept {}
  };

  struct promise_type {
    uint32_t record = RoutineHandle::kNone;  // the top-level routine this frame runs under
    RoutineScheduler* scheduler = nullptr;   // the engine's scheduler that record lives in
    std::coroutine_handle<> continuation;    // the routine waiting for this one, if any
    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept;
    FrameAwaiter await_transform(NextFrame) noexcept { return {}; }
    SecondsAwaiter await_transform(Seconds s) noexcept { return {s.seconds}; }
    ChildAwaiter await_transform(Routine& r) noexcept { return {r._h}; }
    ChildAwaiter await_transform(Routine&& r) noexcept { return {r._h}; }
  };

  Routine() = default;
  Routine(Routine&& o) noexcept : _h(o._h) { o._h = nullptr; }
  Routine& operator=(Routine&& o) noexcept;
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine();

  bool Valid() const { return static_cast<bool>(_h); }
  bool Done() const { return !_h || _h.done(); }
  Handle RawHandle() const { return _h; }

 private:
  explicit Routine(Handle h) : _h(h) {}
  Handle _h;
};

}  // namespace platform
