#pragma once
// What the stage and stage-input tests share: a headless engine over a content folder (the
// shipped one unless a test brings its own) with the frame services (touch script, UI
// pointer dispatch, UI layout), a camera where the in-game scene has it, a light, and a UI
// canvas with a HUD root as the in-game screen has them. Stages are loaded by id and
// prepared with the shipped HUD template, as stage play does.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "input/BObjHUD.h"
#include "input/TouchController_WithStage.h"
#include "platform/app/Engine.h"
#include "platform/app/FrameServices.h"
#include "platform/camera/Camera.h"
#include "platform/core/Screen.h"
#include "platform/input/TouchScript.h"
#include "platform/math/Random.h"
#include "platform/physics/CollisionMatrix.h"
#include "platform/resources/ObjectBuilder.h"
#include "platform/resources/Resources.h"
#include "platform/resources/Template.h"
#include "platform/scene/Layers.h"
#include "platform/ui/UiRect.h"
#include "stage/BalancingStage.h"
#include "stage/PuzzleSettings.h"
#include "stage/StageSettings.h"
#include "support/LogCapture.h"
#include "support/TempContent.h"
#include "tests/game/GameTestSupport.h"
#include "util/ObjectUtil.h"

namespace stagetest {

using platform::Vec2;
using platform::Vec3;

// The in-game scene's camera.
inline const Vec3 kSceneCameraPosition{0, 2.6f, -9};
constexpr float kSceneFieldOfView = 60;
// The plane the shipped stages stand on.
constexpr float kStageZ = 30;

// A copy of the shipped content that a test may change: settings fields, stage templates
// of its own. Make it before the rig, which takes its root.
class StageContent {
 public:
  StageContent() {
    std::filesystem::copy(gametest::kContent, _content.Root(), std::filesystem::copy_options::recursive);
  }
  const std::filesystem::path& Root() const { return _content.Root(); }
  void Write(const std::string& rel, const std::string& text) { _content.Write(rel, text); }
  // Sets fields of a settings file (e.g. "Settings/PuzzleSettings"), keeping the others;
  // the next access of the asset reads them.
  void Set(const std::string& settings, const nlohmann::json& fields) {
    std::filesystem::path file = _content.Root() / (settings + ".json");
    nlohmann::json doc = nlohmann::json::parse(std::ifstream(file));
    doc.merge_patch(fields);
    _content.Write(settings + ".json", doc.dump(2));
    platform::Resources::ClearCache();  // the file changed under what was loaded from it
  }
  // A stage template of this content, to be changed and written under another id.
  nlohmann::json ReadStage(int id) const {
    return nlohmann::json::parse(std::ifstream(Root() / fmt::format("Stage/Stage_{:03}.json", id)));
  }
  // Writes `stage` as the template of stage `id`, named and numbered for it.
  void WriteStage(int id, nlohmann::json stage) {
    stage["name"] = fmt::format("Stage_{:03}", id);
    stage["components"][0]["_id"] = id;
    Write(fmt::format("Stage/Stage_{:03}.json", id), stage.dump(1));
  }
  // Finishes that always or never succeed, whatever the score and the roll.
  void EveryFinishSucceeds() {
    Set("Settings/PuzzleSettings", {{"_star1Percent", 0}, {"_star2Percent", 0}, {"_star3Percent", 0},
                                    {"_star1SuccessPercent", 1}, {"_star2SuccessPercent", 1},
                                    {"_star3SuccessPercent", 1}});
  }
  void NoFinishSucceeds() {
    Set("Settings/PuzzleSettings", {{"_star1Percent", 1}, {"_star2Percent", 1}, {"_star3Percent", 1},
                                    {"_star1SuccessPercent", 0}, {"_star2SuccessPercent", 0},
                                    {"_star3SuccessPercent", 0}});
  }

 private:
  poise_test::TempContent _content;
};

class StageRig {
 public:
  explicit StageRig(const std::filesystem::path& content = gametest::kContent)
      : engine({.headless = true}), services(engine) {
    platform::Resources::SetRoot(content);
    platform::Random::Seed(20261224);
    Build(R"({"name": "Main Camera", "position": [0, 2.6, -9],
              "components": [{"type": "Camera", "FieldOfView": 60, "BackgroundColor": "#DCE3EC"}]})");
    Build(R"({"name": "Sun", "rotation": [50, -30, 0],
              "components": [{"type": "DirectionalLight", "Intensity": 1.0, "ShadowStrength": 0.5}]})");
    platform::SceneObject* ui = Build(R"({"name": "UI", "components": [
        {"type": "UiCanvas", "ReferenceResolution": [720, 1280], "MatchHeight": 0.5},
        {"type": "UiRect", "AnchorMin": [0, 0], "AnchorMax": [1, 1], "Size": [0, 0]}],
      "children": [{"name": "HUDRoot", "components": [
        {"type": "UiRect", "AnchorMin": [0, 0], "AnchorMax": [1, 1], "Size": [0, 0]}]}]})");
    hudRoot = &ui->Node().Find("HUDRoot")->Object();
    hudTemplate = platform::Resources::Load<platform::Template>("UI/BObjHUD");
    EXPECT_NE(hudTemplate, nullptr);
    Frames(1);  // the first layout pass gives the canvas its scale
  }
  ~StageRig() {
    platform::CollisionMatrix::Reset();
  }
  StageRig(const StageRig&) = delete;
  StageRig& operator=(const StageRig&) = delete;

  platform::SceneObject* Build(const char* json) {
    platform::Template t(nlohmann::json::parse(json), "rig.json");
    return platform::Instantiate(t, engine.ActiveScene());
  }
  platform::Scene& Scene() { return engine.ActiveScene(); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Tick(1.0f / 60.0f);
  }
  // Runs frames until `done` holds, at most `limit`; false when it never did.
  template <typename F>
  bool FramesUntil(F done, int limit = 900) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      Frames(1);
    }
    return done();
  }
  platform::TouchScript& Script() { return services.Script(); }
  // Plays the script to its end, then two more frames: at least one fixed step (the
  // touch controller's) and one layout pass come after its last event.
  void Play() {
    FramesUntil([this] { return Script().Done(); }, 3000);
    Frames(2);
  }

  // A stage by id, as stage play loads it.
  BalancingStage* Load(int id) {
    return Quarvendo::Util::ObjectUtil::LoadAndInstantiate<BalancingStage>(fmt::format("Stage/Stage_{:03}", id),
                                                                           nullptr);
  }
  void Prepare(BalancingStage* stage) { stage->InitForIngame(hudTemplate, &hudRoot->Node()); }
  // Loads and prepares a stage and plays its appearance show to its end.
  BalancingStage* Ready(int id) {
    BalancingStage* stage = Load(id);
    EXPECT_NE(stage, nullptr) << "Stage " << id;
    if (!stage) return nullptr;
    Frames(1);  // started, as stage play waits a frame
    Prepare(stage);
    bool appeared = false;
    stage->ShowAppearanceDirecting([&appeared] { appeared = true; });
    EXPECT_TRUE(FramesUntil([&] { return appeared; })) << "the appearance show of stage " << id << " never ended";
    Frames(1);  // laid out where the HUDs now stand
    return stage;
  }
  void Destroy(BalancingStage* stage) {
    Scene().Destroy(&stage->GetObject());
    Frames(1);
  }

  static platform::Camera* Camera() { return platform::Camera::Main(); }
  static Vec2 ScreenOf(Vec3 world) {
    Vec3 p = Camera()->WorldToScreenPoint(world);
    return {p.x, p.y};
  }
  // Where the ray through a screen point meets the plane z = `z`.
  static Vec3 OnPlane(Vec2 screen, float z = kStageZ) {
    platform::Ray ray = Camera()->ScreenPointToRay({screen.x, screen.y, 0});
    float t = (z - ray.origin.z) / ray.direction.z;
    return ray.origin + ray.direction * t;
  }
  static Vec2 CentreOf(const platform::Component* c) {
    auto* r = c ? c->GetComponent<platform::UiRect>() : nullptr;
    if (!r) ADD_FAILURE() << "no UI rectangle";
    return r ? r->OnScreen().Center() : Vec2{};
  }
  // A tap on a HUD's centre handle, through the input path.
  void TapCentre(BObjHUD* hud, int finger = 0) {
    Script().Tap(CentreOf(hud->Center()), finger);
    Play();
  }
  static BObjHUD* Hud(BalancingStage* stage, size_t i) {
    return stage && i < stage->HUDs().size() ? stage->HUDs()[i].Get() : nullptr;
  }
  static bool Shows(const platform::SceneObject* o) { return o && o->ActiveInHierarchy(); }
  // Every node of the scene stands at finite numbers.
  bool AllNodesFinite() {
    for (const auto& o : Scene().Objects()) {
      Vec3 p = o->Node().Position();
      auto q = o->Node().Rotation();
      if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z) || !std::isfinite(q.x) ||
          !std::isfinite(q.y) || !std::isfinite(q.z) || !std::isfinite(q.w)) {
        ADD_FAILURE() << o->Name() << " stands at a number that is not finite";
        return false;
      }
      if (auto* r = o->GetComponent<platform::UiRect>();
          r && (!std::isfinite(r->AnchoredPosition.x) || !std::isfinite(r->AnchoredPosition.y))) {
        ADD_FAILURE() << o->Name() << " is anchored at a number that is not finite";
        return false;
      }
    }
    return true;
  }

  poise_test::LogRecorder log;
  platform::Engine engine;
  platform::FrameServices services;
  platform::SceneObject* hudRoot = nullptr;
  std::shared_ptr<platform::Template> hudTemplate;
};

// A stage made ready on the rig, with its first HUD and that HUD's object.
class StageHudTest : public ::testing::Test {
 protected:
  void Open(int id) {
    stage = rig.Ready(id);
    ASSERT_NE(stage, nullptr);
    hud = StageRig::Hud(stage, 0);
    ASSERT_NE(hud, nullptr);
    object = hud->GetBalancingObject();
    ASSERT_NE(object, nullptr);
  }

  StageRig rig;
  BalancingStage* stage = nullptr;
  BObjHUD* hud = nullptr;
  BalancingObject* object = nullptr;
};

}  // namespace stagetest
