/*
 * Makes an OpenGL ES 3 context that needs no window. `Create` walks through up to three displays
 * and returns the first context that can be made current, with the reason for the latest recorded
 * failure kept in case none can. Once the context exists, an `EglContext` owns it, so giving up on
 * an attempt releases it through the destructor. The new context is already current on the calling
 * thread when `Create` returns.
 */
#include "platform/render/EglContext.h"

#include <cstring>

#include <epoxy/egl.h>
#include <epoxy/gl.h>
#include <fmt/format.h>

namespace platform {

namespace {
// Matches whole words in a space-separated list: "EGL_KHR_image" is not found in
// "EGL_KHR_image_base", because the next character is neither a space nor the end. The `p == list`
// test keeps `p[-1]` from reading before the string.
bool HasExtension(const char* list, const char* name) {
  if (!list) return false;
  size_t n = std::strlen(name);
  for (const char* p = list; (p = std::strstr(p, name)); p += n)
    if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
  return false;
}

// The displays worth trying, best first.
EGLDisplay NextDisplay(int attempt) {
  // Without a display this asks for the client extensions. Where EGL cannot answer it returns
  // null, which counts as no extensions, so only the default display remains to be tried.
  const char* client = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  switch (attempt) {
    case 0:
      if (HasExtension(client, "EGL_MESA_platform_surfaceless"))
        return eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
      return EGL_NO_DISPLAY;
    case 1:
      if (HasExtension(client, "EGL_EXT_platform_device") && HasExtension(client, "EGL_EXT_device_enumeration")) {
        EGLDeviceEXT devices[4];
        EGLint count = 0;
        if (eglQueryDevicesEXT(4, devices, &count) && count > 0)
          return eglGetPlatformDisplayEXT(EGL_PLATFORM_DEVICE_EXT, devices[0], nullptr);
      }
      return EGL_NO_DISPLAY;
    default:
      return eglGetDisplay(EGL_DEFAULT_DISPLAY);
  }
}
}  // namespace

std::unique_ptr<EglContext> EglContext::Create(std::string* error) {
  std::string why = "no EGL display";
  for (int attempt = 0; attempt < 3; ++attempt) {
    EGLDisplay display = NextDisplay(attempt);
    // `why` is left alone here, so a reason from an earlier display survives.
    if (display == EGL_NO_DISPLAY) continue;
    EGLint major = 0, minor = 0;
    if (!eglInitialize(display, &major, &minor)) {
      why = fmt::format("eglInitialize failed (0x{:x})", eglGetError());
      continue;
    }
    const char* ext = eglQueryString(display, EGL_EXTENSIONS);
    // Without this extension a context needs some surface to become current, hence the pbuffer
    // configuration and the 1×1 surface below.
    bool surfaceless = HasExtension(ext, "EGL_KHR_surfaceless_context");
    eglBindAPI(EGL_OPENGL_ES_API);
    const EGLint configAttribs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT, EGL_SURFACE_TYPE,
                                    surfaceless ? 0 : EGL_PBUFFER_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (!eglChooseConfig(display, configAttribs, &config, 1, &count) || count < 1) {
      why = "no OpenGL ES 3 configuration";
      continue;
    }
    const EGLint contextAttribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttribs);
    if (context == EGL_NO_CONTEXT) {
      why = fmt::format("eglCreateContext failed (0x{:x})", eglGetError());
      continue;
    }
    // The constructor is private, which rules out `std::make_unique`.
    std::unique_ptr<EglContext> c(new EglContext());
    c->_display = display;
    c->_context = context;
    if (!surfaceless) {
      const EGLint pbuffer[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
      c->_surface = eglCreatePbufferSurface(display, config, pbuffer);
      if (c->_surface == EGL_NO_SURFACE) {
        why = "cannot make a pbuffer surface";
        continue;  // the destructor releases display and context
      }
    }
    if (!c->MakeCurrent()) {
      why = fmt::format("eglMakeCurrent failed (0x{:x})", eglGetError());
      continue;
    }
    // `glGetString` needs a current context, so this has to follow `MakeCurrent`.
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    c->_description = fmt::format("{} on {} (EGL {}.{})", version ? version : "?", renderer ? renderer : "?", major, minor);
    return c;
  }
  if (error) *error = why;
  return nullptr;
}

// `_surface` stays null for a surfaceless context, which EGL takes as no surface.
bool EglContext::MakeCurrent() {
  return eglMakeCurrent(_display, _surface, _surface, _context) == EGL_TRUE;
}

EglContext::~EglContext() {
  if (!_display) return;
  // EGL only marks a context for deletion while it is current, so it is unbound first to let the
  // destroy calls take effect.
  eglMakeCurrent(_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  if (_surface) eglDestroySurface(_display, _surface);
  if (_context) eglDestroyContext(_display, _context);
  // No eglTerminate: the display is shared by every context of the process, and
  // terminating it would pull the ground from under the others.
}

}  // namespace platform
