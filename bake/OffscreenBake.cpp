/*
 * Draws a scene into a square picture without a window and puts pictures and other files on disk
 * only when their bytes differ. A caller creates an OffscreenBaker, builds a scene in its engine,
 * gathers the extent with AddMeshBounds and hands both to RenderFramed. The picture then goes to
 * WritePngIfChanged, which encodes it to a side file and leaves the comparison and the final write
 * to WriteIfChanged.
 */
#include "bake/OffscreenBake.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>

#include "platform/camera/Camera.h"
#include "platform/core/FileIo.h"
#include "platform/core/Log.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/PictureIo.h"
#include "platform/ui/UiDraw.h"

namespace bake {

namespace {

using platform::Vec3;

constexpr float kFieldOfView = 30;
// Room around the bounds, as a fraction of their larger half extent.
constexpr float kMargin = 1.18f;
const platform::Color kBackground{0.925f, 0.945f, 0.965f, 1};
const platform::Color kGround{0.788f, 0.718f, 0.612f, 1};

// A regular file only (a named pipe would block), within the picture limit.
std::string ReadBytes(const std::filesystem::path& f, bool& found) {
  // `found` tells a file that is there but empty from one that could not be read.
  platform::FileRead read = platform::ReadRegularFile(f, platform::PngLimits{}.maxFileBytes);
  found = static_cast<bool>(read);
  return std::move(read.data);
}

}  // namespace

// Empty bounds start with min above max, so the first point added becomes both corners.
void Bounds::Add(Vec3 p) {
  min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
  max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
}

void AddMeshBounds(platform::SceneObject& o, Bounds& b, bool recursive, bool hiddenToo) {
  // Returns before the children are visited, so a hidden object takes its whole subtree out of the
  // bounds.
  if (!hiddenToo && !o.ActiveInHierarchy()) return;
  if (auto* mr = o.GetComponent<platform::MeshRenderer>()) {
    if (const platform::Mesh* mesh = mr->GetMesh()) {
      Vec3 lo, hi;
      mesh->Bounds(lo, hi);
      // The bits of i choose the corner: 5 is high x, low y, high z. All eight are transformed
      // because under a rotation any of them can become the outermost in world space.
      for (int i = 0; i < 8; ++i) {
        Vec3 corner{(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z};
        b.Add(o.Node().TransformPoint(corner));
      }
    }
  }
  if (!recursive) return;
  for (platform::SceneNode* child : o.Node().Children()) AddMeshBounds(child->Object(), b, true, hiddenToo);
}

std::unique_ptr<OffscreenBaker> OffscreenBaker::Create(std::string_view who) {
  setenv("LP_NATIVE_VECTOR_WIDTH", "128", 0);
  // The constructor is private, so std::make_unique cannot be used here.
  std::unique_ptr<OffscreenBaker> baker(new OffscreenBaker());
  std::string error;
  baker->_context = platform::EglContext::Create(&error);
  // Baked pictures are content: the same full look whatever renderer bakes them.
  if (baker->_context)
    baker->_renderer = platform::GlRenderer::Create(
        {.quality = platform::RenderQuality::Full, .samples = 4, .programCache = {}}, &error);
  // Covers both failures: without a context the renderer was never made, and `error` holds the
  // text of whichever step failed.
  if (!baker->_renderer) {
    platform::Log::Errorf("[{}] cannot render offscreen: {}", who, error);
    return nullptr;
  }
  return baker;
}

// Adds its camera, sun and ground to the scene and leaves them there, so it is meant for one call
// on a scene built for the bake.
std::shared_ptr<platform::Picture> OffscreenBaker::RenderFramed(platform::Scene& scene, const Bounds& b, int size,
                                                                bool ground) {
  Vec3 centre = (b.min + b.max) * 0.5f;
  // Bounds 2 wide, 1 high and 1 deep give half = 1.18 and a distance of 1.18 / tan(15°) + 0.5,
  // about 4.9. The camera stands that far before the near face, b.min.z, so the part closest to it
  // fits as well.
  float half = std::max(b.max.x - b.min.x, b.max.y - b.min.y) * 0.5f * kMargin;
  float distance = half / std::tan(kFieldOfView * 0.5f * platform::kDeg2Rad) + (b.max.z - b.min.z) * 0.5f;

  platform::SceneObject* cam = scene.CreateObject("Bake Camera");
  cam->Node().SetPosition({centre.x, centre.y, b.min.z - distance});
  auto* camera = cam->AddComponent<platform::Camera>();
  camera->FieldOfView = kFieldOfView;
  camera->BackgroundColor = kBackground;
  platform::SceneObject* sun = scene.CreateObject("Sun");
  sun->Node().SetRotation(platform::DirectionalLight::DefaultRotation());
  auto* light = sun->AddComponent<platform::DirectionalLight>();
  light->ShadowStrength = 0.45f;
  if (ground) {
    platform::SceneObject* strip = scene.CreateObject("Ground");
    // The strip is 1 high and centred half a unit below the lowest point, so its top face just
    // touches the bounds.
    strip->Node().SetPosition({centre.x, b.min.y - 0.5f, centre.z});
    auto* mesh = strip->AddComponent<platform::MeshRenderer>();
    mesh->Size = {half * 6, 1, (b.max.z - b.min.z) + 2};
    mesh->Tint = kGround;
    mesh->CastShadows = false;
  }
  platform::UiDrawList noUi;
  platform::SceneDrawList sceneList;
  platform::BuildSceneDrawList(scene, size, size, sceneList);
  _renderer->Render(sceneList, noUi, size, size);
  return _renderer->ReadPixels();
}

bool WriteIfChanged(const std::filesystem::path& file, std::string_view bytes, bool& written, std::string_view who) {
  written = false;
  bool found = false;
  // `found` is needed too: a missing file could otherwise pass for one that already holds empty
  // bytes.
  if (ReadBytes(file, found) == bytes && found) return true;
  std::error_code ec;
  // The error code is not read, because a folder that could not be made shows up as a failure of
  // the write that follows.
  std::filesystem::create_directories(file.parent_path(), ec);
  if (platform::FileWrite w = platform::WriteFileAtomic(file, bytes); !w) {
    platform::Log::Errorf("[{}] {}", who, w.error);
    return false;
  }
  written = true;
  return true;
}

bool WritePngIfChanged(const std::filesystem::path& file, const platform::Picture& picture, bool& written,
                       std::string_view who) {
  written = false;
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  std::filesystem::path encoded = file;
  // The suffix is appended to the full name, so icon.png is encoded as icon.png.png-encoding in
  // the same folder and the real file stays untouched until the bytes are compared.
  encoded += ".png-encoding";
  std::string error;
  if (!platform::WritePng(encoded, picture, &error, true)) {
    platform::Log::Errorf("[{}] {}: {}", who, file.string(), error);
    return false;
  }
  bool found = false;
  std::string bytes = ReadBytes(encoded, found);
  // Removed before the check, so the side file does not stay behind when reading it back failed.
  std::filesystem::remove(encoded, ec);
  if (!found) {
    platform::Log::Errorf("[{}] {}: the encoded picture cannot be read back", who, file.string());
    return false;
  }
  return WriteIfChanged(file, bytes, written, who);
}

}  // namespace bake
