#pragma once
// What the 3D pass draws, gathered from a scene once per frame: the main camera's view,
// the light, and each shown mesh with its placement, colour and picture. Renderers draw
// from this list and the frame loop compares it between frames (platform/app/FrameKey),
// so both read the scene in the one way written here.
#include <memory>
#include <vector>

#include "platform/geometry/Mesh.h"
#include "platform/math/Color.h"
#include "platform/math/Mat4.h"
#include "platform/math/Quat.h"
#include "platform/math/Vec.h"

namespace platform {

class Picture;
class Scene;

struct MeshDraw {
  std::shared_ptr<const Mesh> mesh;
  Mat4 model;
  Color color;
  std::shared_ptr<const Picture> texture;
  bool castsShadow = true;
  // A closed surface (the built-in shapes): its faces turned from the camera are always
  // behind its others, so they need not be drawn.
  bool solid = false;
  // A box: its edges catch the light (a narrow bevel drawn by the mesh programs).
  bool box = false;
};

// The first enabled DirectionalLight, or the default sun.
struct LightSetup {
  Quat rotation;
  Vec3 color{1.0f, 0.97f, 0.92f};  // times the intensity
  Vec3 ambient{0.36f, 0.38f, 0.44f};
  bool shadows = true;
  float shadowStrength = 0.65f;
};

struct SceneDrawList {
  bool hasCamera = false;  // without a camera only the background is drawn
  Color background{0.08f, 0.08f, 0.10f, 1};
  Color sky{0, 0, 0, 0};          // overhead; clear: the background alone (Camera::SkyColor)
  float hazeStart = 0, hazeEnd = 0;  // into the background; end <= start: none
  Mat4 view, projection;
  Vec3 eye;       // the camera's position
  Vec3 viewBack;  // towards the camera from far along its view: minus its forward axis
  bool orthographic = false;
  LightSetup light;
  std::vector<MeshDraw> meshes;  // shown meshes with some opacity, in scene order

  void Clear();
};

// Fills `out` for a target of width × height pixels (the projection's aspect).
void BuildSceneDrawList(Scene& scene, int width, int height, SceneDrawList& out);

}  // namespace platform
