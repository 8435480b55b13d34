#include "bake/PuzzleIconBaker.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include <nlohmann/json.hpp>

#include "platform/camera/Camera.h"
#include "platform/core/Log.h"
#include "platform/render/EglContext.h"
#include "platform/render/GlRenderer.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/PictureIo.h"
#include "platform/resources/ObjectBuilder.h"
#include "platform/resources/Resources.h"
#include "platform/resources/Template.h"
#include "platform/ui/UiDraw.h"
#include "puzzle/Puzzle.h"
#include "stage/PuzzleSettings.h"

namespace bake {

namespace {

using platform::Vec3;

constexpr float kFieldOfView = 30;
// Room around the arrangement, as a fraction of its larger half extent.
constexpr float kMargin = 1.18f;
const platform::Color kBackground{0.925f, 0.945f, 0.965f, 1};
const platform::Color kGround{0.788f, 0.718f, 0.612f, 1};

struct Bounds {
  Vec3 min{1e9f, 1e9f, 1e9f}, max{-1e9f, -1e9f, -1e9f};
  bool Empty() const { return min.x > max.x; }
  void Add(Vec3 p) {
    min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
    max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
  }
};

// The world bounds of every mesh of the tree, from each mesh's own bounds.
void AddMeshBounds(platform::SceneObject& o, Bounds& b) {
  if (auto* mr = o.GetComponent<platform::MeshRenderer>()) {
    if (const platform::Mesh* mesh = mr->GetMesh()) {
      Vec3 lo, hi;
      mesh->Bounds(lo, hi);
      for (int i = 0; i < 8; ++i) {
        Vec3 corner{(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z};
        b.Add(o.Node().TransformPoint(corner));
      }
    }
  }
  for (platform::SceneNode* child : o.Node().Children()) AddMeshBounds(child->Object(), b);
}

bool SameBytes(const std::filesystem::path& a, const std::filesystem::path& b) {
  std::ifstream fa(a, std::ios::binary), fb(b, std::ios::binary);
  if (!fa || !fb) return false;
  return std::equal(std::istreambuf_iterator<char>(fa), std::istreambuf_iterator<char>(),
                    std::istreambuf_iterator<char>(fb), std::istreambuf_iterator<char>());
}

// Builds the puzzle with a camera, a light and a strip of ground in a scene of its own,
// renders it and writes the icon its Puzzle names.
bool BakeOne(platform::GlRenderer& renderer, const std::string& puzzlePath, IconBakeResult& out) {
  out.puzzlePath = puzzlePath;
  auto tmpl = platform::Resources::Load<platform::Template>(puzzlePath);
  if (!tmpl) {
    platform::Log::Errorf("[PuzzleIconBaker.BakeAll] {}: the puzzle template does not load", puzzlePath);
    return false;
  }
  platform::Scene scene("Bake");
  platform::SceneObject* root = platform::Instantiate(*tmpl, scene);
  Puzzle* puzzle = root ? root->GetComponent<Puzzle>() : nullptr;
  if (!puzzle) {
    platform::Log::Errorf("[PuzzleIconBaker.BakeAll] {}: the template's root has no Puzzle", puzzlePath);
    return false;
  }
  // The icon is written where the Puzzle's _icon points, so template and picture agree.
  std::string iconPath = platform::Resources::PathOf(puzzle->Icon().get());
  if (iconPath.empty() && tmpl->Description().contains("components")) {
    for (const auto& c : tmpl->Description()["components"])
      if (c.value("type", "") == "Puzzle" && c.contains("_icon") && c["_icon"].is_string())
        iconPath = c["_icon"].get<std::string>();
  }
  out.file = platform::Resources::FileFor(iconPath, ".png");
  if (iconPath.empty() || out.file.empty()) {
    platform::Log::Errorf("[PuzzleIconBaker.BakeAll] {}: _icon names no valid picture path", puzzlePath);
    return false;
  }
  Bounds b;
  AddMeshBounds(*root, b);
  if (b.Empty()) {
    platform::Log::Errorf("[PuzzleIconBaker.BakeAll] {}: the puzzle has no meshes to show", puzzlePath);
    return false;
  }
  Vec3 centre = (b.min + b.max) * 0.5f;
  float half = std::max(b.max.x - b.min.x, b.max.y - b.min.y) * 0.5f * kMargin;
  float distance = half / std::tan(kFieldOfView * 0.5f * platform::kDeg2Rad) + (b.max.z - b.min.z) * 0.5f;

  platform::SceneObject* cam = scene.CreateObject("Icon Camera");
  cam->Node().SetPosition({centre.x, centre.y, b.min.z - distance});
  auto* camera = cam->AddComponent<platform::Camera>();
  camera->FieldOfView = kFieldOfView;
  camera->BackgroundColor = kBackground;
  platform::SceneObject* sun = scene.CreateObject("Sun");
  sun->Node().SetRotation(platform::DirectionalLight::DefaultRotation());
  auto* light = sun->AddComponent<platform::DirectionalLight>();
  light->ShadowStrength = 0.45f;
  platform::SceneObject* ground = scene.CreateObject("Ground");
  ground->Node().SetPosition({centre.x, b.min.y - 0.5f, centre.z});
  auto* groundMesh = ground->AddComponent<platform::MeshRenderer>();
  groundMesh->Size = {half * 6, 1, (b.max.z - b.min.z) + 2};
  groundMesh->Tint = kGround;
  groundMesh->CastShadows = false;

  platform::UiDrawList noUi;
  platform::SceneDrawList sceneList;
  platform::BuildSceneDrawList(scene, PuzzleIconBaker::kIconSize, PuzzleIconBaker::kIconSize, sceneList);
  renderer.Render(sceneList, noUi, PuzzleIconBaker::kIconSize, PuzzleIconBaker::kIconSize);
  auto pixels = renderer.ReadPixels();
  if (!pixels) {
    platform::Log::Errorf("[PuzzleIconBaker.BakeAll] {}: nothing was rendered", puzzlePath);
    return false;
  }
  std::error_code ec;
  std::filesystem::create_directories(out.file.parent_path(), ec);
  std::filesystem::path fresh = out.file;
  fresh += ".baking";
  std::string error;
  if (!platform::WritePng(fresh, *pixels, &error, true)) {
    platform::Log::Errorf("[PuzzleIconBaker.BakeAll] {}: {}", out.file.string(), error);
    return false;
  }
  if (SameBytes(fresh, out.file)) {
    std::filesystem::remove(fresh, ec);
    return true;
  }
  std::filesystem::rename(fresh, out.file, ec);
  if (ec) {
    platform::Log::Errorf("[PuzzleIconBaker.BakeAll] {}: {}", out.file.string(), ec.message());
    std::filesystem::remove(fresh, ec);
    return false;
  }
  out.written = true;
  return true;
}

}  // namespace

bool PuzzleIconBaker::BakeAll(std::vector<IconBakeResult>* results) {
  setenv("LP_NATIVE_VECTOR_WIDTH", "128", 0);
  std::string error;
  auto context = platform::EglContext::Create(&error);
  std::unique_ptr<platform::GlRenderer> renderer;
  // Icons are content: the same full look whatever renderer bakes them.
  if (context)
    renderer = platform::GlRenderer::Create(
        {.quality = platform::RenderQuality::Full, .samples = 4, .programCache = {}}, &error);
  if (!renderer) {
    platform::Log::Errorf("[PuzzleIconBaker.BakeAll] cannot render offscreen: {}", error);
    return false;
  }
  auto settings = PuzzleSettings::Instance();
  if (!settings) return false;
  bool ok = true;
  for (const auto& tmpl : settings->PuzzleList()) {
    std::string path = platform::Resources::PathOf(tmpl.get());
    IconBakeResult r;
    bool baked = !path.empty() && BakeOne(*renderer, path, r);
    if (path.empty()) platform::Log::Error("[PuzzleIconBaker.BakeAll] a puzzle of the list has no template");
    if (baked)
      platform::Log::Infof("[PuzzleIconBaker.BakeAll] {} -> {} ({})", path, r.file.string(),
                           r.written ? "written" : "unchanged");
    ok = ok && baked;
    if (results) results->push_back(r);
  }
  return ok;
}

}  // namespace bake
