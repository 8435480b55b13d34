// Puzzle mode's per-frame and per-step work, with heap allocations counted:
//   BM_PuzzleScore/N      — GetCurrentScore over N pieces of a live puzzle (each with a
//                           support fixture and a Y check, so three checks a piece);
//   BM_PuzzleScoreBare/N  — the same arithmetic over plain arrays of the same angles and
//                           offsets, the floor under it;
//   BM_PuzzleTouchStep    — one fixed step while a piece is dragged by its move handle:
//                           the touch controller's ray, the move and the physics step.
#include <benchmark/benchmark.h>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "bench/AllocCounter.h"
#include "platform/app/Engine.h"
#include "platform/camera/Camera.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider.h"
#include "platform/resources/ObjectBuilder.h"
#include "platform/resources/Resources.h"
#include "platform/scene/Layers.h"
#include "puzzle/PuzzleAnswer.h"
#include "puzzle/TouchController.h"
#include "util/CommonUtil.h"

namespace {

using nlohmann::json;

// N pieces in a tower, each resting on the one before and turning about Y.
json Tower(int n) {
  json list = json::array(), children = json::array();
  for (int i = 0; i < n; ++i) {
    std::string id = fmt::format("p{}", i);
    list.push_back({{"Stuff", id}, {"SupportFixture", i ? json(fmt::format("p{}", i - 1)) : json(nullptr)},
                    {"UseRotationY", true}});
    children.push_back(
        {{"name", fmt::format("Piece{}", i)},
         {"id", id},
         {"position", {0.05 * (i % 3), 0.3 + 0.6 * i, 0}},
         {"rotation", {0, 0, 3 * (i % 5)}},
         {"components",
          {{{"type", "Stuff"}, {"_id", i + 1}, {"_model", id + "m"}, {"_center", id + "m"}, {"_rotY", id + "m"},
            {"_rotZ", id + "m"}, {"_rigidbody", id}},
           {{"type", "PhysicsBody"}}}},
         {"children",
          {{{"name", "Model"},
            {"id", id + "m"},
            {"rotation", {0, 10 * (i % 7), 0}},
            {"components", {{{"type", "BoxCollider"}, {"Size", {0.6, 0.6, 0.6}}}}}}}}});
  }
  return {{"name", "Tower"},
          {"components", {{{"type", "Puzzle"}, {"_pieceList", list}}}},
          {"children", children}};
}

struct PuzzleScene {
  explicit PuzzleScene(int n) {
    platform::Resources::SetRoot(POISE_SOURCE_DIR "/content");
    platform::Log::SetStderr(false);
    platform::Template t(Tower(n), "bench");
    root = platform::Instantiate(t, engine.ActiveScene());
    puzzle = root->GetComponent<Puzzle>();
    answer.Init(&puzzle->PieceList());
    // Everything a little off its answer, so every branch of the scores runs.
    for (const auto& p : puzzle->PieceList()) {
      p.Stuff->RotationZ(p.Stuff->ZAngle() + 4);
      p.Stuff->RotationY(6);
    }
    platform::Log::SetStderr(true);
  }
  platform::Engine engine;
  platform::SceneObject* root = nullptr;
  Puzzle* puzzle = nullptr;
  PuzzleAnswer answer;
};

void BM_PuzzleScore(benchmark::State& state) {
  PuzzleScene s(static_cast<int>(state.range(0)));
  benchmark::DoNotOptimize(s.answer.GetCurrentScore());
  int64_t calls = 0;
  poise_bench::AllocCounter counter;
  for (auto _ : state) {
    benchmark::DoNotOptimize(s.answer.GetCurrentScore());
    ++calls;
  }
  // Read before the counter's own name is made: a name too long for the string's inline
  // buffer and the map node are allocations of the report, not of the loop.
  const int64_t allocations = counter.Count();
  state.counters["allocs_per_call"] = static_cast<double>(allocations) / static_cast<double>(calls);
  state.counters["pieces"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_PuzzleScore)->Arg(4)->Arg(32);

void BM_PuzzleScoreBare(benchmark::State& state) {
  // The same three checks a piece over values already read off the nodes.
  int n = static_cast<int>(state.range(0));
  std::vector<float> answerZ(n), answerY(n), z(n), y(n);
  std::vector<platform::Vec3> answerOffset(n), offset(n);
  for (int i = 0; i < n; ++i) {
    answerZ[i] = 3.0f * (i % 5), z[i] = answerZ[i] + 4;
    answerY[i] = 10.0f * (i % 7), y[i] = 6;
    answerOffset[i] = {0.05f, -0.6f, 0}, offset[i] = {0.04f, -0.62f, 0};
  }
  float d = PuzzleScore::DirectionThreshold(20);
  auto angle = [](float r, float a) {
    return PuzzleScore::Angle(PuzzleScore::AngularDistance(r, Quarvendo::Util::CommonUtil::To360Angle(a)), 15, 0.6f);
  };
  for (auto _ : state) {
    float sum = 0;
    for (int i = 0; i < n; ++i) {
      platform::Vec3 v = offset[i];
      float dot = platform::Vec3::Dot(v.Normalized(), answerOffset[i].Normalized()) + 1;
      sum += 0.5f * PuzzleScore::Direction(dot, d, 0.6f) +
             PuzzleScore::DistanceHalf(v.Length(), answerOffset[i].Length(), 0.05f, 0.6f);
      sum += angle(answerY[i], y[i]) + angle(answerZ[i], z[i]);
    }
    benchmark::DoNotOptimize(sum / static_cast<float>(3 * n));
  }
  state.counters["pieces"] = static_cast<double>(n);
}
BENCHMARK(BM_PuzzleScoreBare)->Arg(4)->Arg(32);

void BM_PuzzleTouchStep(benchmark::State& state) {
  PuzzleScene s(4);
  platform::Scene& scene = s.engine.ActiveScene();
  platform::SceneObject* cam = scene.CreateObject("Camera");
  cam->Node().SetPosition({0, 2.6f, -9});
  cam->AddComponent<platform::Camera>();
  platform::SceneObject* plane = scene.CreateObject("PickingPlane");
  plane->SetLayer(platform::Layers::kPickingPlane);
  plane->AddComponent<platform::BoxCollider>()->SetSize({40, 40, 0.01f});
  Stuff* piece = s.puzzle->PieceList().back().Stuff.Get();
  for (const auto& p : s.puzzle->PieceList()) p.Stuff->ChangePhysicState(EStuffPhysicState::EditingPosition);
  TouchController::Of(scene)->StartHandling(piece, EStuffHandleType::Translate);
  platform::Input::Push({platform::TouchEvent::Kind::Down, 0, {360, 700}});
  std::vector<platform::PointerChange> changes;
  platform::Input::Update(changes);
  s.engine.RunFrames(5);
  int64_t steps = 0;
  float x = 300;
  poise_bench::AllocCounter counter;
  for (auto _ : state) {
    // The finger moves a little every step, as a drag does. The input step belongs to the
    // frame, not to the fixed step measured here: its allocations are not counted.
    x = x > 420 ? 300 : x + 1;
    poise_bench::g_counting = false;
    platform::Input::Push({platform::TouchEvent::Kind::Move, 0, {x, 700}});
    platform::Input::Update(changes);
    poise_bench::g_counting = true;
    scene.RunFixedStep(platform::Time::kFixedDeltaTime);
    ++steps;
  }
  // Read before the counter's own name is made: a name too long for the string's inline
  // buffer and the map node are allocations of the report, not of the loop.
  const int64_t allocations = counter.Count();
  state.counters["allocs_per_step"] = static_cast<double>(allocations) / static_cast<double>(steps);
  TouchController::Of(scene)->StopHandling();
  platform::Input::Reset();
}
BENCHMARK(BM_PuzzleTouchStep);

}  // namespace
