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
//   BM_BreakFrameN/N  the frame in which every object of that stage breaks apart: voro++
//                     cells, fragment objects with their shapes, bodies and meshes, one frame;
//   BM_BreakBareN/N   voro++ making the same cells (same solids, same seeds, cut by the same
//                     faces) and Bullet a hull shape and body for each, added to a world with
//                     the stage's other bodies and stepped once.
// Goal: BreakFrameN / BreakBareN <= 1.3 at every N.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>
#include <unistd.h>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <voro++/voro++.hh>

#include "bench/AllocCounter.h"
#include "bench/StagePlay.h"
#include "objects/BalancingBasicRigidModel.h"
#include "objects/BalancingFractureRigidModel.h"
#include "platform/physics/Fracture.h"
#include "platform/physics/FractureRigid.h"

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

// What Bullet has to do, frame by frame over one swing of the finger (81 frames, after the
// timed ones and not timed): the mean and the most of the awake bodies and touching pairs.
struct Work {
  double awake = 0, touching = 0;
  int awakeMost = 0, touchingMost = 0;
  int frames = 0;
  void Add(int a, int t) {
    awake += a;
    touching += t;
    awakeMost = std::max(awakeMost, a);
    touchingMost = std::max(touchingMost, t);
    ++frames;
  }
  void Report(benchmark::State& state) const {
    state.counters["awake_bodies"] = frames ? awake / frames : 0;
    state.counters["awake_most"] = awakeMost;
    state.counters["touching_pairs"] = frames ? touching / frames : 0;
    state.counters["touching_most"] = touchingMost;
  }
};
constexpr int kSwing = 81;

int AwakeBodies(StageInPlay& play) {
  int awake = 0;
  for (const platform::PhysicsBody* b : play.engine.ActiveScene().FindComponents<platform::PhysicsBody>()) {
    const bool on = b->IsSimulated() && !b->IsKinematic() && !b->IsSleeping();
    awake += on;
    if (on && std::getenv("POISE_BENCH_AWAKE")) {
      std::string path;
      for (const platform::SceneNode* n = &b->Node(); n; n = n->Parent()) path = n->Object().Name() + "/" + path;
      std::fprintf(stderr, "engine awake %s\n", path.c_str());
    }
  }
  return awake;
}

void CountWork(benchmark::State& state, StageInPlay& play) {
  Work work;
  for (int i = 0; i < kSwing; ++i) {
    play.MoveFrame();
    work.Add(AwakeBodies(play), play.engine.ActiveScene().System<platform::PhysicsWorld>().TouchingPairCount());
  }
  work.Report(state);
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
  BalancingObject& object = *TouchController_WithStage::Of(play.engine.ActiveScene())->HandlingObject();
  const platform::PhysicsBody* held = nullptr;
  if (platform::SceneObject* main = object.MainBasicModel()) held = main->GetComponent<platform::PhysicsBody>();
  // The controller's ray at each place of the finger's path, and the place the engine's
  // finger is at.
  int layers = 0;
  const std::vector<StageInPlay::HoldRay> path = play.HoldPath(layers);
  if (path.size() != 81) {
    state.SkipWithError("no touch controller or camera to cast the finger's ray");
    return;
  }
  BareStage bare(play.engine.ActiveScene(), held);
  int at = play.step;
  auto frame = [&] {
    at = StageInPlay::NextStep(at);
    const StageInPlay::HoldRay& ray = path[static_cast<size_t>(at + 40)];
    bare.FrameTo(ray.from, ray.to, layers);
  };
  for (int i = 0; i < 400; ++i) frame();
  for (auto _ : state) frame();
  Work work;
  for (int i = 0; i < kSwing; ++i) {
    frame();
    work.Add(bare.Awake(), bare.TouchingPairs());
  }
  work.Report(state);
  state.counters["objects"] = n;
}
BENCHMARK(BM_StageBareN)->Arg(8)->Arg(32)->Arg(128)->Arg(256)->Unit(benchmark::kMicrosecond);

void BM_BreakFrameN(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  LayeredContent content(n);
  int64_t fragments = 0, bodies = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto play = std::make_unique<StageInPlay>(content.root);
    if (!play->playing || play->stage.objects != static_cast<size_t>(n)) {
      state.SkipWithError("the layered stage did not come into play");
      return;
    }
    BalancingStage* stage = play->Stage();
    state.ResumeTiming();
    stage->TryCheckAnswer();  // every object breaks apart
    play->engine.Tick(kFrame);
    state.PauseTiming();
    fragments = 0;
    for (const platform::FractureRigid* f : play->engine.ActiveScene().FindComponents<platform::FractureRigid>())
      fragments += static_cast<int64_t>(f->Fragments().size());
    bodies = play->engine.ActiveScene().System<platform::PhysicsWorld>().SimulatedBodyCount();
    play.reset();
    state.ResumeTiming();
  }
  state.counters["objects"] = n;
  state.counters["fragments"] = static_cast<double>(fragments);
  state.counters["bodies"] = static_cast<double>(bodies);
}
BENCHMARK(BM_BreakFrameN)->Arg(8)->Arg(32)->Arg(128)->Arg(256)->Unit(benchmark::kMillisecond)->Iterations(4);

// One solid to break as the engine breaks it, read from the scene before the break.
struct Breakable {
  platform::ConvexHull solid;
  std::vector<platform::Vec3> seeds;
  btTransform pose;
  float mass, friction, bounciness;
  int group, mask;
};

std::vector<Breakable> ReadBreakables(platform::Scene& scene) {
  std::vector<Breakable> out;
  for (BalancingBasicRigidModel* model : scene.FindComponents<BalancingBasicRigidModel>()) {
    BalancingFractureRigidModel* fracture = model->FractureRigidModel();
    if (!fracture) continue;
    fracture->GetObject().SetActive(true);
    fracture->ResetTransform(model->Node());
    for (const auto& ref : fracture->RigidList()) {
      platform::FractureRigid* rigid = ref.Get();
      std::optional<platform::ConvexHull> solid = rigid ? rigid->SolidHull() : std::nullopt;
      if (!solid) continue;
      const platform::PhysicsBody* body = rigid->GetComponent<platform::PhysicsBody>();
      const platform::Collider* collider = rigid->GetComponent<platform::Collider>();
      Breakable b;
      b.seeds = platform::FractureSeeds(*solid, rigid->FragmentCount(), static_cast<uint32_t>(rigid->Seed()));
      b.solid = std::move(*solid);
      b.pose = BareStage::Pose(rigid->Node());
      b.mass = body ? body->Mass() : 1;
      b.friction = collider ? collider->Friction() : 0.5f;
      b.bounciness = collider ? collider->Bounciness() : 0;
      const int layer = rigid->GetObject().Layer();
      b.group = static_cast<int>(1u << layer);
      b.mask = static_cast<int>(platform::CollisionMatrix::MaskFor(layer));
      out.push_back(std::move(b));
    }
    fracture->GetObject().SetActive(false);
    // What the engine's break leaves standing: not the whole objects.
    model->GetObject().SetActive(false);
  }
  return out;
}

// What voro++ keeps from one solid to the next, as the engine keeps it: the cell, its
// vertex buffer and the container while the bounds and blocks repeat.
struct BareVoro {
  std::unique_ptr<voro::container> con;
  double key[9] = {};
  voro::voronoicell cell;
  std::vector<double> verts;
  voro::container& For(platform::Vec3 lo, platform::Vec3 hi, int nx, int ny, int nz) {
    const double want[9] = {lo.x, lo.y, lo.z, hi.x, hi.y, hi.z, double(nx), double(ny), double(nz)};
    if (con && std::equal(want, want + 9, key)) {
      con->clear();
      return *con;
    }
    con = std::make_unique<voro::container>(lo.x, hi.x, lo.y, hi.y, lo.z, hi.z, nx, ny, nz, false, false, false, 8);
    std::copy(want, want + 9, key);
    return *con;
  }
};

// The cells of one solid, each a hull shape and a body of its share of the mass.
int BreakBare(const Breakable& b, BareStage& bare, BareVoro& keep) {
  platform::Vec3 lo, hi;
  b.solid.Bounds(lo, hi);
  const platform::Vec3 size = hi - lo;
  const float volume = b.solid.Volume();
  const float block = std::cbrt(size.x * size.y * size.z * 5.0f / static_cast<float>(b.seeds.size()));
  auto blocks = [&](float extent) { return std::clamp(static_cast<int>(std::ceil(extent / block)), 1, 32); };
  voro::container& con = keep.For(lo, hi, blocks(size.x), blocks(size.y), blocks(size.z));
  voro::particle_order order;
  for (size_t i = 0; i < b.seeds.size(); ++i) con.put(order, static_cast<int>(i), b.seeds[i].x, b.seeds[i].y, b.seeds[i].z);
  voro::c_loop_order loop(con, order);
  voro::voronoicell& cell = keep.cell;
  std::vector<double>& verts = keep.verts;
  struct Cell {
    btConvexHullShape* shape;
    btVector3 centroid;
    double volume;
  };
  std::vector<Cell> cells;
  cells.reserve(b.seeds.size());
  double total = 0;
  if (loop.start()) do {
      if (!con.compute_cell(cell, loop)) continue;
      double px, py, pz;
      loop.pos(px, py, pz);
      bool alive = true;
      for (size_t f = 0; f < b.solid.normals.size() && alive; ++f) {
        const platform::Vec3& nrm = b.solid.normals[f];
        alive = cell.plane(nrm.x, nrm.y, nrm.z, 2 * (b.solid.offsets[f] - (nrm.x * px + nrm.y * py + nrm.z * pz)));
      }
      if (!alive) continue;
      const double v = cell.volume();
      if (!(v > 1e-4 * volume)) continue;
      double cx, cy, cz;
      cell.centroid(cx, cy, cz);
      cell.vertices(-cx, -cy, -cz, verts);
      auto* shape = new btConvexHullShape();
      for (size_t i = 0; i + 2 < verts.size(); i += 3)
        shape->addPoint(btVector3(static_cast<float>(verts[i]), static_cast<float>(verts[i + 1]), static_cast<float>(verts[i + 2])),
                        false);
      shape->recalcLocalAabb();
      cells.push_back({shape, btVector3(static_cast<float>(px + cx), static_cast<float>(py + cy), static_cast<float>(pz + cz)), v});
      total += v;
    } while (loop.inc());
  for (const Cell& c : cells) {
    bare.shapes.emplace_back(c.shape);
    const float mass = static_cast<float>(b.mass * c.volume / total);
    btVector3 inertia;
    c.shape->calculateLocalInertia(mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo ci(mass, nullptr, c.shape, inertia);
    auto rb = std::make_unique<btRigidBody>(ci);
    rb->setWorldTransform(b.pose * btTransform(btQuaternion::getIdentity(), c.centroid));
    rb->setFriction(b.friction);
    rb->setRestitution(b.bounciness);
    bare.world.addRigidBody(rb.get(), b.group, b.mask);
    bare.bodies.push_back(std::move(rb));
  }
  return static_cast<int>(cells.size());
}

void BM_BreakBareN(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  LayeredContent content(n);
  int64_t fragments = 0, bodies = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto play = std::make_unique<StageInPlay>(content.root);
    if (!play->playing || play->stage.objects != static_cast<size_t>(n)) {
      state.SkipWithError("the layered stage did not come into play");
      return;
    }
    play->Stage()->SetVisibleWalls(false);
    const std::vector<Breakable> breakables = ReadBreakables(play->engine.ActiveScene());
    auto bare = std::make_unique<BareStage>(play->engine.ActiveScene(), nullptr);
    state.ResumeTiming();
    fragments = 0;
    BareVoro keep;
    for (const Breakable& b : breakables) fragments += BreakBare(b, *bare, keep);
    bare->world.stepSimulation(platform::Time::kFixedDeltaTime, 0, platform::Time::kFixedDeltaTime);
    state.PauseTiming();
    bodies = std::count_if(bare->bodies.begin(), bare->bodies.end(),
                           [](const auto& rb) { return !rb->isStaticOrKinematicObject(); });
    bare.reset();
    play.reset();
    state.ResumeTiming();
  }
  state.counters["objects"] = n;
  state.counters["fragments"] = static_cast<double>(fragments);
  state.counters["bodies"] = static_cast<double>(bodies);
}
BENCHMARK(BM_BreakBareN)->Arg(8)->Arg(32)->Arg(128)->Arg(256)->Unit(benchmark::kMillisecond)->Iterations(4);

}  // namespace
