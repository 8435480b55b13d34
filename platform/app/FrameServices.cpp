#include "platform/app/FrameServices.h"

#include "platform/core/Screen.h"
#include "platform/input/Input.h"
#include "platform/input/Keys.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Font.h"
#include "platform/ui/UiShortcut.h"
#include "platform/ui/UiText.h"

namespace platform {

namespace {
FrameServices* g_current = nullptr;

Vec2 ScreenPixels() { return {static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())}; }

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
    UiLayout::Run(engine.ActiveScene(), ScreenPixels(), &_order);
    if (UiShortcut::Dispatch(_order, _events, key) == UiShortcut::Outcome::Quit) engine.RequestQuit();
  }
  _order.clear();
}

void FrameServices::OnRender(Engine& engine) { RenderNow(engine); }

void FrameServices::RenderNow(Engine& engine) {
  Scene& scene = engine.ActiveScene();
  UiLayout::Run(scene, ScreenPixels(), &_order);
  if (_renderer) {
    _drawList.Clear();
    Font* font = HasText(_order) ? Font::Default() : nullptr;
    BuildUiDrawList(_order, font, _drawList);
    _renderer->Render(scene, _drawList, Screen::Width(), Screen::Height());
    if (font) font->TrimIfFull();
  }
  _order.clear();
}

}  // namespace platform
