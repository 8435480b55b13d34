#include "platform/app/FrameServices.h"

#include <algorithm>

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
FrameServices* g_current = nullptr;

Vec2 ScreenPixels() { return {static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())}; }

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
  g_current = this;
}

FrameServices::~FrameServices() {
  _engine.RemoveHook(this);
  if (g_current == this) g_current = nullptr;
}

FrameServices* FrameServices::Current() { return g_current; }

void FrameServices::OnInput(Engine& engine) {
  _script.Step();
  Input::Update(_changes);
  Keyboard::Take(_keys);
  _unclaimed.clear();
  if (!_changes.empty()) {
    // Hit-test what the player saw: the layout as it stands after the last frame's updates.
    UiLayout::Run(engine.ActiveScene(), ScreenPixels(), &_order);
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
    UiLayout::Run(engine.ActiveScene(), ScreenPixels(), &_order);
    if (UiFocusGroup::Dispatch(_order, _events, key)) continue;
    const UiShortcut::Outcome outcome = UiShortcut::Dispatch(_order, _events, key);
    if (outcome == UiShortcut::Outcome::Quit) engine.RequestQuit();
    else if (outcome == UiShortcut::Outcome::Nothing) _unclaimed.push_back(key);
  }
  _order.clear();
}

void FrameServices::Gather(Scene& scene) {
  _drawList.Clear();
  _font = HasText(_order) ? Font::Default() : nullptr;
  BuildUiDrawList(_order, _font, _drawList, &_textLayouts);
  // What the UI hides is neither drawn nor compared: the stage may move behind the lobby.
  if (HidesTheScene(_drawList, static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())))
    _sceneList.Clear();
  else
    BuildSceneDrawList(scene, Screen::Width(), Screen::Height(), _sceneList);
  _key.Build(_sceneList, _drawList, Screen::Width(), Screen::Height());
}

void FrameServices::Draw() {
  _renderer->Render(_sceneList, _drawList, Screen::Width(), Screen::Height());
  if (_font) _font->TrimIfFull();
  _presented.Swap(_key);
  _drawn = true;
}

void FrameServices::OnRender(Engine& engine) { Render(engine, false); }

void FrameServices::RenderNow(Engine& engine) { Render(engine, true); }

void FrameServices::Render(Engine& engine, bool always) {
  Scene& scene = engine.ActiveScene();
  _drawn = false;
  UiLayout::Run(scene, ScreenPixels(), &_order);
  if (_renderer) {
    Gather(scene);
    if (always || _presented.Empty() || !(_key == _presented)) Draw();
  }
  _order.clear();
}

}  // namespace platform
