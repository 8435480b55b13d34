#pragma once
// The engine's per-frame services, as one frame hook: at the input step the touches are
// brought up to date from every source (the window's fingers and mouse, the touch script)
// and their presses, drags and releases go to the UI, then the key presses go to the UI's
// shortcuts (UiShortcut: a tap on a button, or a request to quit); at the render step the
// UI is laid out for the screen and, when a renderer is set, the frame is drawn — unless it
// would look exactly like the frame drawn last (FrameKey), in which case nothing is drawn
// and the window keeps showing that one. Headless runs and tests use it without a
// renderer, so UI layout and pointer dispatch behave exactly as in a window.
//
// Nothing in the game has to announce a change: whatever moves a node, sets a colour,
// text or picture, turns the camera or resizes the screen changes the draw lists, and so
// the next frame is drawn. Only a change that bypasses them — pixels written into a
// picture already drawn, say — goes unseen; pictures are not changed in place.
#include <vector>

#include "platform/app/Engine.h"
#include "platform/app/FrameKey.h"
#include "platform/input/Keys.h"
#include "platform/input/TouchScript.h"
#include "platform/render/Renderer.h"
#include "platform/ui/TextLayout.h"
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

  // Not owned; null draws nothing. Another renderer draws its first frame in any case.
  void SetRenderer(Renderer* renderer) {
    if (renderer != _renderer) _presented.Clear();
    _renderer = renderer;
  }
  Renderer* GetRenderer() const { return _renderer; }
  TouchScript& Script() { return _script; }
  // Draws a soft dot where each scripted finger is, over everything, darker and larger while
  // it presses: a person watching the built-in player in a window sees where it touches.
  void SetShowScriptFingers(bool show) { _showFingers = show; }
  bool ShowsScriptFingers() const { return _showFingers; }
  UiEvents& Events() { return _events; }
  const UiDrawList& DrawList() const { return _drawList; }

  void OnInput(Engine& engine) override;
  // Lays out the UI and draws the frame if it differs from the one drawn last.
  void OnRender(Engine& engine) override;
  // Lays out and draws the scene as it stands, changed or not, outside the frame steps
  // (a window to repaint, a screenshot of a run of no frames).
  void RenderNow(Engine& engine);
  // The next frame is drawn even if nothing changed: the window's picture was lost, or the
  // frame is to be read back.
  void RequestRedraw() { _presented.Clear(); }
  // This frame's key presses that neither a focus group nor a shortcut took: the game's to
  // use (the arrows and Q/E in play).
  const std::vector<Key>& UnclaimedKeys() const { return _unclaimed; }
  // Whether the last render step drew a frame, which the window then presents.
  bool FrameDrawn() const { return _drawn; }

 private:
  // Lays out the UI and draws, if `always` or the frame differs from the last one drawn.
  void Render(Engine& engine, bool always);
  // Lays out the UI of the scene for the screen, the drawing order into _order.
  void LayOut(Scene& scene, bool withOrder = true);
  // Builds both draw lists and the key of the frame they make.
  void Gather(Scene& scene);
  void AddFingerDots();
  void Draw();

  Engine& _engine;
  Renderer* _renderer = nullptr;
  TouchScript _script;
  UiEvents _events;
  std::vector<PointerChange> _changes;
  std::vector<Key> _keys, _unclaimed;
  std::vector<UiElement> _order;
  // The screen and the scene's shape of the last layout.
  Vec2 _laidOutScreen{-1, -1};
  uint64_t _laidOutVersion = 0;
  UiDrawList _drawList;
  TextLayoutCache _textLayouts;
  SceneDrawList _sceneList;
  class Font* _font = nullptr;  // of the texts gathered last
  FrameKey _key, _presented;
  bool _showFingers = false;
  std::shared_ptr<class Picture> _dot;
  bool _drawn = false;
};

}  // namespace platform
