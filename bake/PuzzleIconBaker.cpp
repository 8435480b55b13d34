/*
 * Bakes one icon for each puzzle of the settings' list. BakeAll makes a single offscreen baker and
 * passes it to BakeOne for each template, which builds the puzzle, finds the icon's file, frames
 * the meshes and writes the PNG if it changed. A failure is logged and remembered, and the loop
 * goes on to the next puzzle.
 */
#include "bake/PuzzleIconBaker.h"

#include <nlohmann/json.hpp>

#include "bake/OffscreenBake.h"
#include "platform/core/Log.h"
#include "platform/resources/ObjectBuilder.h"
#include "platform/resources/Resources.h"
#include "platform/resources/Template.h"
#include "puzzle/Puzzle.h"
#include "stage/PuzzleSettings.h"

namespace bake {

namespace {

constexpr const char* kWho = "PuzzleIconBaker.BakeAll";

// Builds the puzzle in a scene of its own, renders it framed with a strip of ground and
// writes the icon its Puzzle names.
bool BakeOne(OffscreenBaker& baker, const std::string& puzzlePath, IconBakeResult& out) {
  // Set before anything can fail, so a failed result still names its puzzle.
  out.puzzlePath = puzzlePath;
  auto tmpl = platform::Resources::Load<platform::Template>(puzzlePath);
  if (!tmpl) {
    platform::Log::Errorf("[{}] {}: the puzzle template does not load", kWho, puzzlePath);
    return false;
  }
  platform::Scene scene(baker.GetEngine(), "Bake");
  platform::SceneObject* root = platform::Instantiate(*tmpl, scene);
  Puzzle* puzzle = root ? root->GetComponent<Puzzle>() : nullptr;
  if (!puzzle) {
    platform::Log::Errorf("[{}] {}: the template's root has no Puzzle", kWho, puzzlePath);
    return false;
  }
  // The icon is written where the Puzzle's _icon points, so template and picture agree.
  std::string iconPath = platform::Resources::PathOf(puzzle->Icon().get());
  // When the built Puzzle yields no picture path, the authored text of _icon is read from the
  // template's description, so the target is known even if no picture was loaded from it.
  if (iconPath.empty() && tmpl->Description().contains("components")) {
    for (const auto& c : tmpl->Description()["components"])
      if (c.value("type", "") == "Puzzle" && c.contains("_icon") && c["_icon"].is_string())
        iconPath = c["_icon"].get<std::string>();
  }
  out.file = platform::Resources::FileFor(iconPath, ".png");
  if (iconPath.empty() || out.file.empty()) {
    platform::Log::Errorf("[{}] {}: _icon names no valid picture path", kWho, puzzlePath);
    return false;
  }
  Bounds b;
  // The defaults apply: meshes of children and of hidden objects count towards the frame.
  AddMeshBounds(*root, b);
  if (b.Empty()) {
    platform::Log::Errorf("[{}] {}: the puzzle has no meshes to show", kWho, puzzlePath);
    return false;
  }
  auto pixels = baker.RenderFramed(scene, b, PuzzleIconBaker::kIconSize, true);
  if (!pixels) {
    platform::Log::Errorf("[{}] {}: nothing was rendered", kWho, puzzlePath);
    return false;
  }
  return WritePngIfChanged(out.file, *pixels, out.written, kWho);
}

}  // namespace

bool PuzzleIconBaker::BakeAll(std::vector<IconBakeResult>* results) {
  auto baker = OffscreenBaker::Create(kWho);
  if (!baker) return false;
  auto settings = PuzzleSettings::Get();
  if (!settings) return false;
  bool ok = true;
  for (const auto& tmpl : settings->PuzzleList()) {
    std::string path = platform::Resources::PathOf(tmpl.get());
    IconBakeResult r;
    // The empty path is tested first, so BakeOne is not called for a list entry without a
    // template; that case is logged below.
    bool baked = !path.empty() && BakeOne(*baker, path, r);
    if (path.empty()) platform::Log::Errorf("[{}] a puzzle of the list has no template", kWho);
    if (baked)
      platform::Log::Infof("[{}] {} -> {} ({})", kWho, path, r.file.string(), r.written ? "written" : "unchanged");
    // `baked` is worked out before this line, so an earlier failure does not keep later puzzles
    // from being baked.
    ok = ok && baked;
    // Failed puzzles are added too, so the results match the puzzle list one to one and in order.
    if (results) results->push_back(r);
  }
  return ok;
}

}  // namespace bake
