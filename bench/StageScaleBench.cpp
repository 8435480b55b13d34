// How the stage frame grows with the number of objects. Stages of N objects are made here,
// not shipped: the seven objects of Stage_012 (with their start points and answers) repeated
// in layers 2 units apart along Z, which their bodies never leave, the first N of them; the
// board, the goal and the walls reach through every layer. The stage is played through the
// lobby like a shipped one, the object under the first centre handle lifted by it into free
// air and then moved back and forth there, while every other object rests, asleep:
//   BM_StageFrameN/N  one headless frame of that stage in play (input, UI, HUDs, the touch
//                     controller, physics, the gauge's score);
//   BM_StageBareN/N   the same bodies stepped on bare Bullet, the held one moved as the
//                     controller moves it.
// Both report awake bodies and touching pairs: the pair does the same work. The state of a
// frame depends only on where on its path the held object is, never on what ran before.
// Goal: StageFrameN / StageBareN <= 1.5 at every N, allocs_per_frame 0.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <unistd.h>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "bench/AllocCounter.h"
#include "bench/StagePlay.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using poise_bench::BareStage;
using poise_bench::kFrame;
using poise_bench::StageInPlay;

constexpr float kLayerGap = 2;
constexpr float kLiftPixels = 260;

// A content folder of links to the shipped content, with one more stage (N objects) that is
// the only one listed.
class LayeredContent {
 public:
  explicit LayeredContent(int n) : id(1000 + n) {
    const fs::path content = POISE_SOURCE_DIR "/content";
    root = fs::temp_directory_path() / ("poise_bench_stage_" + std::to_string(n) + "_" + std::to_string(getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "Stage");
    fs::create_directories(root / "Settings");
    for (const auto& e : fs::directory_iterator(content))
      if (e.path().filename() != "Stage" && e.path().filename() != "Settings")
        fs::create_symlink(e.path(), root / e.path().filename());
    for (const char* dir : {"Stage", "Settings"})
      for (const auto& e : fs::directory_iterator(content / dir)) fs::create_symlink(e.path(), root / dir / e.path().filename());
    json settings = Read(content / "Settings/StageSettings.json");
    settings["_stageIds"] = json::array({id});
    fs::remove(root / "Settings/StageSettings.json");
    std::ofstream(root / "Settings/StageSettings.json") << settings.dump();
    std::ofstream(root / "Stage" / ("Stage_" + std::to_string(id) + ".json")) << Layered(Read(content / "Stage/Stage_012.json"), n).dump();
  }
  ~LayeredContent() {
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }
  LayeredContent(const LayeredContent&) = delete;
  LayeredContent& operator=(const LayeredContent&) = delete;

  fs::path root;
  int id;

 private:
  static json Read(const fs::path& file) { return json::parse(std::ifstream(file)); }

  json Layered(json stage, int n) const {
    json* balancing = nullptr;
    for (json& c : stage["components"])
      if (c["type"] == "BalancingStage") balancing = &c;
    json& b = *balancing;
    b["_id"] = id;
    const int layers = (n + 6) / 7;
    const float depth = kLayerGap * static_cast<float>(layers - 1);
    auto named = [&](const std::string& tid) -> json {
      for (const json& c : stage["children"])
        if (c.value("id", "") == tid) return c;
      return nullptr;
    };
    auto layerId = [](const std::string& tid, int layer) { return layer == 0 ? tid : tid + "_" + std::to_string(layer); };
    const json objects = b["_balancingObjects"], starts = b["_startPoints"], answers = b["_answers"];
    json children = json::array();
    // What stands on the plane reaches through the layers.
    for (json c : stage["children"]) {
      const std::string tid = c.value("id", "");
      bool isObjectOrStart = false;
      for (const json& o : objects) isObjectOrStart |= o == tid;
      for (const json& s : starts) isObjectOrStart |= s == tid;
      if (isObjectOrStart) continue;
      if (tid == "board" || tid == "goal" || tid == "wallL" || tid == "wallR") {
        c["position"][2] = c["position"][2].get<float>() + depth / 2;
        auto stretch = [&](json& node) {
          for (json& comp : node["components"])
            if (comp.contains("Size")) comp["Size"][2] = comp["Size"][2].get<float>() + depth;
        };
        stretch(c);
        if (c.contains("children"))
          for (json& child : c["children"]) stretch(child);
      }
      children.push_back(c);
    }
    json newObjects = json::array(), newStarts = json::array(), newAnswers = json::array();
    auto included = [&](int layer, const std::string& tid) {
      for (size_t i = 0; i < objects.size(); ++i)
        if (objects[i] == tid) return layer * 7 + static_cast<int>(i) < n;
      return false;
    };
    for (int layer = 0; layer < layers; ++layer) {
      for (size_t i = 0; i < objects.size() && layer * 7 + static_cast<int>(i) < n; ++i) {
        for (const json& list : {objects, starts}) {
          json c = named(list[i].get<std::string>());
          c["id"] = layerId(list[i].get<std::string>(), layer);
          c["name"] = c["name"].get<std::string>() + "_" + std::to_string(layer);
          c["position"][2] = c["position"][2].get<float>() + kLayerGap * static_cast<float>(layer);
          children.push_back(c);
        }
        newObjects.push_back(layerId(objects[i].get<std::string>(), layer));
        newStarts.push_back(layerId(starts[i].get<std::string>(), layer));
      }
      for (json a : answers) {
        const std::string own = a["Balancingobject"].get<std::string>();
        if (!included(layer, own)) continue;
        a["AnswerIndex"] = newAnswers.size();
        a["Balancingobject"] = layerId(own, layer);
        a["AnswerPosition"][2] = a["AnswerPosition"][2].get<float>() + kLayerGap * static_cast<float>(layer);
        if (a.contains("LinkedBalancingObject")) {
          const std::string linked = a["LinkedBalancingObject"].get<std::string>();
          a["LinkedBalancingObject"] = layerId(linked, included(layer, linked) ? layer : 0);
        }
        newAnswers.push_back(a);
      }
    }
    b["_balancingObjects"] = newObjects;
    b["_startPoints"] = newStarts;
    b["_answers"] = newAnswers;
    stage["children"] = children;
    return stage;
  }
};

// What Bullet has to do in the engine's world.
void CountWork(benchmark::State& state, StageInPlay& play) {
  int awake = 0;
  for (const platform::PhysicsBody* b : play.engine.ActiveScene().FindComponents<platform::PhysicsBody>())
    awake += b->IsSimulated() && !b->IsKinematic() && !b->IsSleeping();
  state.counters["awake_bodies"] = awake;
  state.counters["touching_pairs"] = play.engine.ActiveScene().System<platform::PhysicsWorld>().TouchingPairCount();
}

// The layered stage in play, its first object held up in free air and swaying; false (with
// the benchmark skipped) when that did not come about.
bool Prepare(benchmark::State& state, StageInPlay& play, int n) {
  if (!play.playing || play.stage.objects != static_cast<size_t>(n) || !play.Hold()) {
    state.SkipWithError("the layered stage did not come into play");
    return false;
  }
  play.Lift(kLiftPixels, 30);
  // Long enough for everything the lift disturbed to settle and sleep again.
  for (int i = 0; i < 400; ++i) play.MoveFrame();
  return true;
}

void BM_StageFrameN(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  LayeredContent content(n);
  StageInPlay play(content.root);
  if (!Prepare(state, play, n)) return;
  int64_t frames = 0;
  poise_bench::AllocCounter counter;
  for (auto _ : state) {
    play.MoveFrame();
    ++frames;
  }
  const int64_t allocations = counter.Count();
  state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
  CountWork(state, play);
  state.counters["objects"] = n;
}
BENCHMARK(BM_StageFrameN)->Arg(8)->Arg(32)->Arg(128)->Arg(256)->Unit(benchmark::kMicrosecond);

void BM_StageBareN(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  LayeredContent content(n);
  StageInPlay play(content.root);
  if (!Prepare(state, play, n)) return;
  // The handles of the layers lie over one another on the screen: the finger holds the top
  // one's object.
  BalancingObject& object = *TouchController_WithStage::Instance()->HandlingObject();
  const platform::PhysicsBody* held = nullptr;
  if (platform::SceneObject* main = object.MainBasicModel()) held = main->GetComponent<platform::PhysicsBody>();
  // How far the engine moves the held object in a frame of the finger's path, and where on
  // the path it is.
  const float x0 = object.MainModelPosition().x;
  play.MoveFrame();
  const float perFrame = std::abs(object.MainModelPosition().x - x0);
  const int step = play.step;
  BareStage bare(play.engine.ActiveScene(), held);
  const float perStep = perFrame * kFrame / platform::Time::kFixedDeltaTime;
  // The path of the engine's finger, from the same place on it.
  int at = step;
  auto frame = [&] {
    at = at >= 40 ? -40 : at + 1;
    bare.Frame(at < 0 ? -perStep : perStep);
  };
  for (int i = 0; i < 400; ++i) frame();
  for (auto _ : state) frame();
  state.counters["awake_bodies"] = bare.Awake();
  state.counters["touching_pairs"] = bare.TouchingPairs();
  state.counters["objects"] = n;
}
BENCHMARK(BM_StageBareN)->Arg(8)->Arg(32)->Arg(128)->Arg(256)->Unit(benchmark::kMicrosecond);

}  // namespace
