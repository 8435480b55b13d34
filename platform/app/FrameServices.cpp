#include "platform/app/FrameServices.h"

#include "platform/app/ReplaySession.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/Screen.h"
#include "platform/input/Input.h"
#include "platform/render/Picture.h"
#include "platform/input/Keys.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Font.h"
#include "platform/ui/UiFocusGroup.h"
#include "platform/ui/UiShortcut.h"
#include "platform/ui/UiText.h"

namespace platform {

namespace {
Vec2 ScreenPixels(const Screen& screen) {
  return {static_cast<float>(screen.Width()), static_cast<float>(screen.Height())};
}

// Whether an upright, opaque quad of the UI covers the whole screen: then nothing of the 3D
// pass shows (the lobby over the stage behind it).
bool HidesTheScene(const UiDrawList& ui, float w, float h) {
  for (const UiQuad& q : ui.quads) {
    const bool upright = q.pos[0].y == q.pos[1].y && q.pos[1].x == q.pos[2].x && q.pos[2].y == q.pos[3].y &&
                         q.pos[3].x == q.pos[0].x;
    const bool opaque = q.glyphPage < 0 && q.color.a >= 1 && q.BottomColor().a >= 1 &&
                        (!q.picture || q.picture->IsOpaque());
    if (upright && opaque && std::min(q.pos[0].x, q.pos[2].x) <= 0 && std::min(q.pos[0].y, q.pos[2].y) <= 0 &&
        std::max(q.pos[0].x, q.pos[2].x) >= w && std::max(q.pos[0].y, q.pos[2].y) >= h)
      return true;
  }
  return false;
}

bool HasText(const std::vector<UiElement>& order) {
  for (const UiElement& e : order)
    if (e.object->GetComponent<UiText>()) return true;
  return false;
}
}  // namespace

FrameServices::FrameServices(Engine& engine) : _engine(engine) {
  Input::Reset();
  Keyboard::Reset();
  engine.AddHook(this);
  engine.SetFrameServices(this);
}

FrameServices::~FrameServices() {
  _engine.RemoveHook(this);
  if (_engine.GetFrameServices() == this) _engine.SetFrameServices(nullptr);
}

void FrameServices::OnInput(Engine& engine) {
  _script.Step();
  // Every source has queued this frame's input by now: the replay notes or replaces it here.
  engine.Replays().AtInputStep();
  Input::Update(_changes);
  Keyboard::Take(_keys);
  _unclaimed.clear();
  if (!_changes.empty()) {
    // Hit-test what the player saw: the layout as it stands after the last frame's updates.
    // A drag goes to the element its press found and reads no placement, so a frame of
    // drags alone keeps the placements the render step left, unless the screen or the
    // scene's shape changed since.
    Scene& scene = engine.ActiveScene();
    const bool dragsOnly = std::all_of(_changes.begin(), _changes.end(),
                                       [](const PointerChange& c) { return c.kind == PointerChange::Kind::Drag; });
    if (!dragsOnly || !(ScreenPixels(_engine.GetScreen()) == _laidOutScreen) || scene.StructureVersion() != _laidOutVersion)
      LayOut(scene);
    for (const PointerChange& c : _changes) {
      switch (c.kind) {
        case PointerChange::Kind::Down: _events.PointerDown(_order, c.fingerId, c.position); break;
        case PointerChange::Kind::Drag: _events.PointerDrag(c.fingerId, c.position, c.delta); break;
        case PointerChange::Kind::Up: _events.PointerUp(c.fingerId, c.position); break;
        case PointerChange::Kind::Cancel: _events.PointerCancel(c.fingerId, c.position); break;
      }
    }
  }
  // Keys after fingers, each on the screen as the press before it left it.
  for (Key key : _keys) {
    if (key == Key::Mute) {
      Audio& audio = engine.GetAudio();
      audio.SetMuted(!audio.Muted());
      Log::Infof("[Audio] sound {}", audio.Muted() ? "muted" : "unmuted");
      continue;
    }
    LayOut(engine.ActiveScene());
    if (UiFocusGroup::Dispatch(_order, _events, key)) continue;
    const UiShortcut::Outcome outcome = UiShortcut::Dispatch(_order, _events, key);
    if (outcome == UiShortcut::Outcome::Quit) engine.RequestQuit();
    else if (outcome == UiShortcut::Outcome::Nothing) _unclaimed.push_back(key);
  }
  _order.clear();
}

void FrameServices::LayOut(Scene& scene, bool withOrder) {
  _laidOutScreen = ScreenPixels(_engine.GetScreen());
  _engine.Layout().Run(scene, _laidOutScreen, withOrder ? &_order : nullptr);
  _laidOutVersion = scene.StructureVersion();
}

void FrameServices::Gather(Scene& scene) {
  _drawList.Clear();
  _font = HasText(_order) ? Font::Default() : nullptr;
  BuildUiDrawList(_order, _font, _drawList, &_textLayouts);
  if (_showFingers) AddFingerDots();
  // What the UI hides is neither drawn nor compared: the stage may move behind the lobby.
  const Screen& screen = _engine.GetScreen();
  if (HidesTheScene(_drawList, static_cast<float>(screen.Width()), static_cast<float>(screen.Height())))
    _sceneList.Clear();
  else
    BuildSceneDrawList(scene, screen.Width(), screen.Height(), _sceneList);
  _key.Build(_sceneList, _drawList, screen.Width(), screen.Height());
}

void FrameServices::AddFingerDots() {
  if (!_dot) {
    // A white disc whose edge fades out: the soft dot, tinted per finger.
    constexpr int kSize = 64;
    std::vector<uint8_t> px(kSize * kSize * 4, 255);
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) {
        const float dx = (static_cast<float>(x) + 0.5f) / kSize * 2 - 1, dy = (static_cast<float>(y) + 0.5f) / kSize * 2 - 1;
        const float r = std::sqrt(dx * dx + dy * dy);
        const float a = std::clamp((1.0f - r) / 0.45f, 0.0f, 1.0f);
        px[static_cast<size_t>((y * kSize + x) * 4 + 3)] = static_cast<uint8_t>(std::lround(a * a * 255));
      }
    _dot = std::make_shared<Picture>(kSize, kSize, std::move(px), "finger dot");
  }
  // A finger's width on this display: 9 mm where the density is known, else 48 px.
  const float dpi = _engine.GetScreen().Dpi();
  const float finger = dpi > 0 ? 9.0f / 25.4f * dpi : 48.0f;
  for (const TouchScript::Finger& f : _script.Fingers()) {
    const float r = (f.down ? 0.55f : 0.4f) * finger;
    UiQuad q;
    q.pos[0] = {f.p.x - r, f.p.y - r};
    q.pos[1] = {f.p.x + r, f.p.y - r};
    q.pos[2] = {f.p.x + r, f.p.y + r};
    q.pos[3] = {f.p.x - r, f.p.y + r};
    q.uv[0] = {0, 1};
    q.uv[1] = {1, 1};
    q.uv[2] = {1, 0};
    q.uv[3] = {0, 0};
    q.color = f.down ? Color{0.12f, 0.16f, 0.24f, 0.55f} : Color{0.12f, 0.16f, 0.24f, 0.22f};
    q.picture = _dot;
    _drawList.quads.push_back(q);
  }
}

void FrameServices::Draw() {
  _renderer->Render(_sceneList, _drawList, _engine.GetScreen().Width(), _engine.GetScreen().Height());
  if (_font) _font->TrimIfFull();
  _presented.Swap(_key);
  _drawn = true;
}

void FrameServices::OnRender(Engine& engine) { Render(engine, false); }

void FrameServices::RenderNow(Engine& engine) { Render(engine, true); }

void FrameServices::Render(Engine& engine, bool always) {
  Scene& scene = engine.ActiveScene();
  _drawn = false;
  // Without a renderer nothing reads the drawing order: the placements are what stays.
  LayOut(scene, _renderer != nullptr);
  if (_renderer) {
    Gather(scene);
    if (always || _presented.Empty() || !(_key == _presented)) Draw();
  }
  _order.clear();
}

}  // namespace platform
