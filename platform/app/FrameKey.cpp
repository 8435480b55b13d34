/*
 * Flattens the screen size and a frame's two draw lists into 32-bit words, so that comparing
 * frames is comparing vectors. Build empties the key, then appends scene, UI and font state in a
 * fixed order through the Add overloads. Counts and flags go in ahead of the parts they govern, so
 * lists of different lengths do not line up. Meshes and pictures go in by address and are held
 * alongside.
 */
#include "platform/app/FrameKey.h"

#include <cstring>
#include <iterator>

#include "platform/render/DrawList.h"
#include "platform/render/Picture.h"
#include "platform/render/SceneDrawList.h"

namespace platform {

// The key reads these as runs of floats.
static_assert(sizeof(Vec2) == 2 * sizeof(float) && sizeof(Vec3) == 3 * sizeof(float));
static_assert(sizeof(Color) == 4 * sizeof(float));

void FrameKey::Add(uint64_t v) {
  _words.push_back(static_cast<uint32_t>(v));
  _words.push_back(static_cast<uint32_t>(v >> 32));
}

void FrameKey::Add(const void* p) { Add(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p))); }

// Copies the bits as they are, so 0.0 and -0.0 count as different. n must be at least 1, since the
// address of the first new word is taken.
void FrameKey::Add(const float* f, int n) {
  const size_t at = _words.size();
  _words.resize(at + static_cast<size_t>(n));
  std::memcpy(&_words[at], f, sizeof(float) * static_cast<size_t>(n));
}

void FrameKey::Build(const SceneDrawList& scene, const UiDrawList& ui, int width, int height) {
  Clear();
  // Each size passes through uint32_t so that a sign cannot spill into the other half: 1280 by 720
  // gives the words 1280, 720.
  Add(static_cast<uint64_t>(static_cast<uint32_t>(width)) | static_cast<uint64_t>(static_cast<uint32_t>(height)) << 32);

  Add(static_cast<uint64_t>(scene.hasCamera));
  Add(&scene.background.r, 4);
  Add(&scene.sky.r, 4);
  const float haze[] = {scene.hazeStart, scene.hazeEnd};
  Add(haze, 2);
  // Without a camera, the view, light and meshes stay out of the key, so changes to them leave it
  // equal.
  if (scene.hasCamera) {
    Add(scene.view.m, 16);
    Add(scene.projection.m, 16);
    Add(&scene.eye.x, 3);
    Add(&scene.viewBack.x, 3);
    Add(static_cast<uint64_t>(scene.orthographic));
    const LightSetup& l = scene.light;
    const float light[] = {l.rotation.x, l.rotation.y, l.rotation.z, l.rotation.w, l.color.x, l.color.y, l.color.z,
                           l.ambient.x, l.ambient.y, l.ambient.z, l.shadows ? 1.0f : 0.0f, l.shadowStrength};
    Add(light, static_cast<int>(std::size(light)));
    Add(static_cast<uint64_t>(scene.meshes.size()));
    for (const MeshDraw& m : scene.meshes) {
      Add(m.mesh.get());
      Add(m.texture.get());
      Add(m.model.m, 16);
      Add(&m.color.r, 4);
      Add(static_cast<uint64_t>(m.castsShadow));
      Add(static_cast<uint64_t>(m.solid));
      _held.push_back(m.mesh);
      if (m.texture) _held.push_back(m.texture);
    }
  }

  Add(static_cast<uint64_t>(ui.quads.size()));
  bool glyphs = false;
  for (const UiQuad& q : ui.quads) {
    Add(&q.pos[0].x, 8);
    Add(&q.uv[0].x, 8);
    Add(&q.color.r, 4);
    const Color bottom = q.BottomColor();
    Add(&bottom.r, 4);
    Add(q.picture.get());
    Add(static_cast<uint64_t>(static_cast<int64_t>(q.glyphPage)));
    if (q.picture) _held.push_back(q.picture);
    glyphs = glyphs || q.glyphPage >= 0;
  }
  // Glyph quads point into the atlas; a page redrawn or a cache refilled changes what
  // the same coordinates show.
  if (glyphs && ui.font) {
    Add(ui.font);
    Add(ui.font->Generation());
    for (int p = 0; p < ui.font->PageCount(); ++p) Add(ui.font->PageVersion(p));
  }
}

}  // namespace platform
