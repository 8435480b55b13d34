#pragma once
// Builds small UI trees in code for the UI tests.
#include <string>

#include "platform/scene/Scene.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiCanvas.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiText.h"

namespace poise_test {

inline platform::SceneObject* MakeCanvas(platform::Scene& scene, const std::string& name = "Canvas") {
  platform::SceneObject* o = scene.CreateObject(name);
  o->AddComponent<platform::UiCanvas>();
  o->AddComponent<platform::UiRect>();
  return o;
}

// An element with a rectangle; anchors, pivot, position and size in canvas units.
inline platform::SceneObject* MakeRect(platform::Scene& scene, platform::SceneObject* parent, const std::string& name,
                                       platform::Vec2 anchorMin, platform::Vec2 anchorMax, platform::Vec2 pivot,
                                       platform::Vec2 pos, platform::Vec2 size) {
  platform::SceneObject* o = scene.CreateObject(name, &parent->Node());
  auto* r = o->AddComponent<platform::UiRect>();
  r->AnchorMin = anchorMin;
  r->AnchorMax = anchorMax;
  r->Pivot = pivot;
  r->AnchoredPosition = pos;
  r->Size = size;
  return o;
}

// A centred square image of `size` at `pos` from the parent's centre.
inline platform::SceneObject* MakeImage(platform::Scene& scene, platform::SceneObject* parent, const std::string& name,
                                        platform::Vec2 pos, platform::Vec2 size) {
  platform::SceneObject* o = MakeRect(scene, parent, name, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, pos, size);
  o->AddComponent<platform::UiImage>();
  return o;
}

}  // namespace poise_test
