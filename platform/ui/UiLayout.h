#pragma once
// The UI room's layout pass. Each shown root canvas (a UiCanvas with no canvas above it)
// covers the screen: its rectangle is sized to the screen in canvas units and its node's
// local scale becomes the pixels per canvas unit, matched between the reference
// resolution's width and height by MatchHeight (in log space, so 0.5 splits the ratio
// evenly). Below it every shown element is placed from its UiRect and its node's local
// rotation and scale; an object without a UiRect is a plain group and takes its parent's
// rectangle. Drawing and hit-testing share the order produced here: canvases by
// SortOrder, each tree depth first with later siblings on top.
//
// A layout keeps what it built for the scene it laid out last (the tree of shown elements,
// rebuilt when the scene's structure changes, and each element's placement, recomputed only
// when its inputs change); each engine has one (Engine::Layout), used by its frame services
// and by whatever else lays out that engine's scenes.
#include <memory>
#include <vector>

#include "platform/math/Vec.h"

namespace platform {

class Scene;
class SceneObject;
class UiCanvas;
class UiRect;

struct UiElement {
  SceneObject* object = nullptr;
  UiRect* rect = nullptr;  // the element's rectangle, or its parent's for a plain group
  bool ownRect = false;
  bool dimmed = false;  // inside a button that is not interactable
};

class UiLayout {
 public:
  UiLayout();
  ~UiLayout();
  UiLayout(const UiLayout&) = delete;
  UiLayout& operator=(const UiLayout&) = delete;

  // Lays out every shown canvas of the scene for a screen of `screenPixels`; when `order`
  // is given it receives the shown elements in drawing order (valid until objects change).
  void Run(Scene& scene, Vec2 screenPixels, std::vector<UiElement>* order = nullptr);
  // Pixels per canvas unit for a screen size.
  static float CanvasScale(const UiCanvas& canvas, Vec2 screenPixels);

 private:
  struct Tree;
  std::unique_ptr<Tree> _tree;
};

}  // namespace platform
