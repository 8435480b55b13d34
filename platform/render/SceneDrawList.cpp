/*
 * Gathers one frame's draw list from a scene: the list is reset, then filled from the main camera,
 * the first enabled light and the visible meshes. Without a main camera it stops after the reset,
 * leaving the defaults and no meshes.
 */
#include "platform/render/SceneDrawList.h"

#include <algorithm>

#include "platform/camera/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Scene.h"

namespace platform {

void SceneDrawList::Clear() {
  hasCamera = false;
  background = {0.08f, 0.08f, 0.10f, 1};
  sky = {0, 0, 0, 0};
  hazeStart = hazeEnd = 0;
  view = projection = Mat4();
  eye = viewBack = {};
  orthographic = false;
  light = LightSetup{};
  meshes.clear();
}

void BuildSceneDrawList(Scene& scene, int width, int height, SceneDrawList& out) {
  out.Clear();
  Camera* cam = Camera::MainOf(scene);
  if (!cam) return;
  out.hasCamera = true;
  out.background = cam->BackgroundColor;
  out.background.a = 1;
  out.sky = cam->SkyColor;
  out.hazeStart = cam->HazeStart;
  out.hazeEnd = cam->HazeEnd;
  out.view = cam->ViewMatrix();
  // A side of zero or less counts as one pixel, so the aspect never divides by zero.
  const float aspect = static_cast<float>(std::max(width, 1)) / static_cast<float>(std::max(height, 1));
  out.projection = cam->ProjectionMatrix(aspect);
  out.eye = cam->Node().Position();
  out.viewBack = -cam->Node().Forward();
  out.orthographic = cam->Orthographic;

  // Found into lists that keep their room: a steady frame gathers without allocating.
  static thread_local std::vector<DirectionalLight*> lights;
  static thread_local std::vector<MeshRenderer*> renderers;
  scene.FindComponents(lights);
  scene.FindComponents(renderers);
  // Only the turn is set: the default sun's colours and shadow settings are already there from
  // Clear().
  out.light.rotation = DirectionalLight::DefaultRotation();
  for (DirectionalLight* l : lights) {
    if (!l->Enabled()) continue;
    out.light.rotation = l->Node().Rotation();
    // Ambient is not scaled by this, so an intensity of 0 still leaves ambient light.
    float k = std::max(l->Intensity, 0.0f);
    out.light.color = {l->LightColor.r * k, l->LightColor.g * k, l->LightColor.b * k};
    out.light.ambient = {l->Ambient.r, l->Ambient.g, l->Ambient.b};
    out.light.shadows = l->Shadows;
    out.light.shadowStrength = std::clamp(l->ShadowStrength, 0.0f, 1.0f);
    break;
  }

  for (MeshRenderer* r : renderers) {
    // Tested before SharedMesh(), so a hidden mesh is not built.
    if (!r->Enabled() || r->Tint.a <= 0) continue;
    std::shared_ptr<const Mesh> mesh = r->SharedMesh();
    if (!mesh || mesh->Empty()) continue;
    const SceneNode& n = r->Node();
    // A mesh given through SetMesh() is Custom and may be open, so it is not marked solid.
    out.meshes.push_back({std::move(mesh), Mat4::TRS(n.Position(), n.Rotation(), n.LossyScale()), r->Tint, r->Texture,
                          r->CastShadows, r->Shape != MeshShape::Custom, r->Shape == MeshShape::Box});
  }
}

}  // namespace platform
