#pragma once
// The engine's per-frame services, as one frame hook: at the input step the touches are
// brought up to date from every source (the window's fingers and mouse, the touch script)
// and their presses, drags and releases go to the UI, then the key presses go to the UI's
// shortcuts (UiShortcut: a tap on a button, or a request to quit); at the render step the
// UI is laid out for the screen and, when a renderer is set, the frame is drawn. Headless
// runs and tests use it without a renderer, so UI layout and pointer dispatch behave
// exactly as in a window.
#include <vector>

#include "platform/app/Engine.h"
#include "platform/input/Keys.h"
#include "platform/input/TouchScript.h"
#include "platform/render/Renderer.h"
#include "platform/ui/UiDraw.h"
#include "platform/ui/UiEvents.h"
#include "platform/ui/UiLayout.h"

namespace platform {

class FrameServices : public FrameHook {
 public:
  // Adds itself to the engine's hooks (and takes itself off again when it goes).
  explicit FrameServices(Engine& engine);
  ~FrameServices() override;
  FrameServices(const FrameServices&) = delete;
  FrameServices& operator=(const FrameServices&) = delete;

  // The services of the running engine, or null.
  static FrameServices* Current();

  // Not owned; null draws nothing.
  void SetRenderer(Renderer* renderer) { _renderer = renderer; }
  Renderer* GetRenderer() const { return _renderer; }
  TouchScript& Script() { return _script; }
  UiEvents& Events() { return _events; }
  const UiDrawList& DrawList() const { return _drawList; }

  void OnInput(Engine& engine) override;
  void OnRender(Engine& engine) override;
  // Lays out and draws the scene as it stands, outside the frame steps (a window to
  // repaint, a screenshot of a run of no frames).
  void RenderNow(Engine& engine);

 private:
  Engine& _engine;
  Renderer* _renderer = nullptr;
  TouchScript _script;
  UiEvents _events;
  std::vector<PointerChange> _changes;
  std::vector<Key> _keys;
  std::vector<UiElement> _order;
  UiDrawList _drawList;
};

}  // namespace platform
