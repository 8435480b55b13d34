#pragma once
// What the built-in player sees: objects by their authored path, whether they show, where
// UI elements lie on the screen as last laid out, and world points through the main
// camera. Reading only: nothing here changes the scene or calls into game classes.
#include <string>
#include <vector>

#include "platform/math/Vec.h"
#include "platform/scene/Scene.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/UiRect.h"

namespace autoplay {

class SceneView {
 public:
  explicit SceneView(platform::Scene& scene) : _scene(scene) {}

  // The object at "Root/Child/…" that is not being destroyed, or null. Of several roots
  // with the name the newest is taken (a puzzle being replaced lingers to the frame's end).
  platform::SceneObject* Find(const std::string& path) const;
  bool Shows(const std::string& path) const;
  // The element's on-screen rectangle from the last layout pass; empty (min = max = 0)
  // when it does not show or has no rectangle.
  platform::ScreenRect RectOf(const std::string& path) const;
  static platform::ScreenRect RectOf(const platform::SceneObject* o);
  // Whether a shown button can be pressed.
  bool Pressable(const std::string& path) const;
  // A world point on the screen (pixels, origin at the bottom-left), through the main camera.
  static platform::Vec2 ToScreen(platform::Vec3 world);
  // The gauge's value, read from the width of its fill (0..1).
  float Gauge() const;
  // What a finger at `p` would press: the topmost shown UI element there that takes
  // pointers, as the screen is laid out now; null for none.
  platform::SceneObject* HitAt(platform::Vec2 p) const;
  // The screen's size in pixels.
  platform::Vec2 ScreenSize() const;

  platform::Scene& GetScene() const { return _scene; }

 private:
  platform::Scene& _scene;
  mutable std::vector<platform::UiElement> _order;  // laid out at the first HitAt
  mutable bool _laidOut = false;
};

}  // namespace autoplay
