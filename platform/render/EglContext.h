#pragma once
// An OpenGL ES 3 context without a window, for headless screenshots, answer pictures,
// tests and benchmarks. On Mesa it needs no display at all: the surfaceless platform
// first, then an EGL device, then the default display; it renders into framebuffer
// objects only (GlRenderer's offscreen target).
#include <memory>
#include <string>

namespace platform {

class EglContext {
 public:
  // Null with the reason in `error` when no context can be made.
  static std::unique_ptr<EglContext> Create(std::string* error);
  ~EglContext();
  EglContext(const EglContext&) = delete;
  EglContext& operator=(const EglContext&) = delete;

  bool MakeCurrent();
  const std::string& Description() const { return _description; }

 private:
  EglContext() = default;
  void* _display = nullptr;
  void* _context = nullptr;
  void* _surface = nullptr;  // a 1×1 pbuffer where surfaceless contexts are not offered
  std::string _description;
};

}  // namespace platform
