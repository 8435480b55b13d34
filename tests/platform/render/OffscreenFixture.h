#pragma once
// Real frames through OpenGL ES 3 on Mesa's llvmpipe, offscreen: one context and renderer
// for a whole suite, a fresh engine per test, and pixel helpers. CTest sets
// LP_NATIVE_VECTOR_WIDTH=128 so llvmpipe gives the same pixels on every CPU; the fixture
// sets it too for runs by hand.
#include <cstdlib>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/app/Engine.h"
#include "platform/app/FrameServices.h"
#include "platform/camera/Camera.h"
#include "platform/core/Screen.h"
#include "platform/render/EglContext.h"
#include "platform/render/GlRenderer.h"
#include "platform/render/MeshRenderer.h"

namespace render_test {

using namespace platform;

struct Rgb {
  int r, g, b;
};
inline Rgb At(const Picture& p, int x, int yFromTop) {
  const uint8_t* px = p.PixelAt(x, yFromTop);
  return {px[0], px[1], px[2]};
}
inline bool Near(Rgb a, Rgb b, int tol) {
  return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
}
inline std::string Str(Rgb c) { return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b); }
inline float Luma(Rgb c) { return 0.299f * static_cast<float>(c.r) + 0.587f * static_cast<float>(c.g) + 0.114f * static_cast<float>(c.b); }

// What a software renderer gets by default, spelled out so that $POISE_MSAA cannot change
// the pictures these tests compare.
inline const GlRenderer::Options kLean{.quality = RenderQuality::Lean,
                                       .samples = 1,
                                       .shadowMapSize = 512,
                                       .shadowFilter = ShadowFilter::Single,
                                       .programCache = {}};

class OffscreenTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("LP_NATIVE_VECTOR_WIDTH", "128", 0);
    std::string error;
    context = EglContext::Create(&error).release();
    ASSERT_NE(context, nullptr) << "Mesa's EGL is a dependency (scripts/setup.sh): " << error;
    renderer = GlRenderer::Create(kLean, &error).release();
    ASSERT_NE(renderer, nullptr) << error;
  }
  static void TearDownTestSuite() {
    delete renderer;
    delete context;
    renderer = nullptr;
    context = nullptr;
  }
  void SetUp() override {
    ASSERT_NE(renderer, nullptr);
    context->MakeCurrent();
  }

  Scene& scene() { return engine.ActiveScene(); }
  Camera* AddCamera(Vec3 pos, Vec3 euler, Color bg) {
    SceneObject* o = scene().CreateObject("Camera");
    o->Node().SetPosition(pos);
    o->Node().SetEulerAngles(euler);
    auto* c = o->AddComponent<Camera>();
    c->BackgroundColor = bg;
    return c;
  }
  MeshRenderer* AddBox(Vec3 pos, Vec3 size, Color color, Vec3 euler = {}) {
    SceneObject* o = scene().CreateObject("Box");
    o->Node().SetPosition(pos);
    o->Node().SetEulerAngles(euler);
    auto* m = o->AddComponent<MeshRenderer>();
    m->Size = size;
    m->Tint = color;
    return m;
  }
  std::shared_ptr<Picture> Render(int w, int h) {
    engine.GetScreen().SetSize(w, h);
    services.SetRenderer(renderer);
    services.RenderNow(engine);
    services.SetRenderer(nullptr);
    return renderer->ReadPixels();
  }

  static inline EglContext* context = nullptr;
  static inline GlRenderer* renderer = nullptr;
  Engine engine;
  FrameServices services{engine};
};

}  // namespace render_test
