#pragma once
// A headless engine over a tiny content folder of its own (settings with plain shake
// curves), and builders for balancing objects made of boxes, for the objects' and the
// stage's tests.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "objects/BalancingBasicRigidModel.h"
#include "objects/BalancingFractureRigidModel.h"
#include "objects/BalancingObject.h"
#include "platform/app/Engine.h"
#include "platform/math/Random.h"
#include "platform/physics/Collider.h"
#include "platform/physics/CollisionMatrix.h"
#include "platform/physics/Contact.h"
#include "platform/physics/PhysicsBody.h"
#include "platform/resources/ObjectBuilder.h"
#include "platform/resources/Template.h"
#include "stage/BalancingStage.h"
#include "stage/PuzzleSettings.h"
#include "stage/StageSettings.h"
#include "support/LogCapture.h"
#include "support/TempContent.h"

namespace objects_test {

using namespace platform;

// The success curve holds 1 over the middle of the shake, so the pivot stands at the full
// amplitude there; the defeat curve rises straight from 0 to 1.
constexpr const char* kStageSettings = R"({"$type": "StageSettings",
  "_curvesForSuccessShake": [[{"time": 0, "value": 0}, {"time": 0.2, "value": 1}, {"time": 0.8, "value": 1},
                              {"time": 1, "value": 0}]],
  "_curvesForDefeatShake": [[{"time": 0, "value": 0, "out": 1}, {"time": 1, "value": 1, "in": 1}]],
  "_curveForSlant": [{"time": 0, "value": 0}],
  "_stageIds": [1]})";

constexpr const char* kPuzzleSettings = R"({"$type": "PuzzleSettings", "_star1Percent": 0.6,
  "_successSupportFixtureDegrees": 20, "_successSupportFixtureDistance": 0.05, "_successAngleZ": 15})";

// One rigid piece of a test object: a box.
struct Piece {
  std::string name = "Main";
  Vec3 position{};
  Vec3 size{1, 1, 1};
  std::string style = "Normal";
  bool fracture = true;
};

inline Piece PieceAt(std::string name, Vec3 position, std::string style = "Normal", bool fracture = true) {
  Piece p;
  p.name = std::move(name);
  p.position = position;
  p.style = std::move(style);
  p.fracture = fracture;
  return p;
}

inline nlohmann::json V(Vec3 v) { return nlohmann::json::array({v.x, v.y, v.z}); }

// An object laid out as the library's are: root (BalancingObject) / Models / pieces and
// their fracture models. The first piece is the main model.
inline nlohmann::json ObjectDesc(const std::string& name, int id, const std::vector<Piece>& pieces) {
  nlohmann::json models = nlohmann::json::array(), basics = nlohmann::json::array(),
                 fractures = nlohmann::json::array();
  for (size_t i = 0; i < pieces.size(); ++i) {
    const Piece& p = pieces[i];
    const std::string pid = fmt::format("p{}", i), fid = fmt::format("p{}F", i);
    nlohmann::json comps = nlohmann::json::array({
        {{"type", "PhysicsBody"}, {"IsKinematic", true}, {"DetectCollisions", false}},
        {{"type", "BoxCollider"}, {"Size", V(p.size)}},
        {{"type", "MeshRenderer"}, {"Size", V(p.size)}},
    });
    comps.push_back({{"type", "BalancingBasicRigidModel"}, {"_rigidbody", pid}, {"_basicModelStyle", p.style},
                     {"_fractureRigidModel", p.fracture ? nlohmann::json(fid) : nlohmann::json()}});
    basics.push_back(pid);
    models.push_back({{"name", p.name}, {"id", pid}, {"position", V(p.position)}, {"components", comps}});
    if (p.fracture) {
      models.push_back({{"name", p.name + "Fracture"}, {"id", fid}, {"active", false},
                        {"components", nlohmann::json::array({
                                           {{"type", "PhysicsBody"}},
                                           {{"type", "BoxCollider"}, {"Size", V(p.size)}},
                                           {{"type", "MeshRenderer"}, {"Size", V(p.size)}},
                                           {{"type", "FractureRigid"}, {"FragmentCount", 6}, {"Seed", 3}},
                                           {{"type", "BalancingFractureRigidModel"}, {"_rigidList", {fid}}},
                                       })}});
      fractures.push_back(fid);
    }
  }
  return {{"name", name},
          {"components", nlohmann::json::array({{{"type", "BalancingObject"},
                                                 {"_id", id},
                                                 {"_mainBasicModel", "p0"},
                                                 {"_basicRigidModels", basics},
                                                 {"_fractureRigidModels", fractures}}})},
          {"children", nlohmann::json::array({{{"name", "Models"}, {"children", models}}})}};
}

class ObjectsTest : public ::testing::Test {
 protected:
  static constexpr float kFrame = 1.0f / 60.0f;

  ObjectsTest() {
    content.Write("Settings/StageSettings.json", kStageSettings);
    content.Write("Settings/PuzzleSettings.json", kPuzzleSettings);
    Random::Seed(20240611);
  }
  ~ObjectsTest() override { CollisionMatrix::Reset(); }

  Scene& scene() { return engine.ActiveScene(); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Tick(kFrame);
  }
  // Runs frames until `done` holds, at most `limit`; the number run.
  template <typename F>
  int FramesUntil(F done, int limit = 600) {
    int n = 0;
    while (!done() && n < limit) {
      engine.Tick(kFrame);
      ++n;
    }
    return n;
  }

  // A static box whose top face is at `top`.
  SceneObject* Ground(const std::string& name, Vec3 centre, Vec3 size) {
    SceneObject* o = scene().CreateObject(name);
    o->Node().SetPosition(centre);
    o->AddComponent<BoxCollider>()->SetSize(size);
    return o;
  }
  SceneObject* Floor(float top = 0) { return Ground("Floor", {0, top - 0.5f, 0}, {40, 1, 10}); }
  // The stage root that shake pivots go under.
  SceneObject* Stage() {
    if (!_stage) {
      _stage = scene().CreateObject("Stage");
      _stage->AddComponent<BalancingStage>();
    }
    return _stage;
  }

  BalancingObject* Make(const std::string& name, const std::vector<Piece>& pieces, bool underStage = true, int id = 1) {
    Template t(ObjectDesc(name, id, pieces), name + ".json");
    SceneObject* root = Instantiate(t, scene());
    EXPECT_NE(root, nullptr);
    if (underStage) root->Node().SetParent(&Stage()->Node(), true);
    return root->GetComponent<BalancingObject>();
  }
  BalancingObject* Box(const std::string& name, Vec3 at, Vec3 size = {1, 1, 1}, bool underStage = true) {
    Piece p;
    p.position = at;
    p.size = size;
    return Make(name, {p}, underStage);
  }

  static BalancingBasicRigidModel* MainModel(BalancingObject* o) {
    return o->MainBasicModel()->GetComponent<BalancingBasicRigidModel>();
  }
  static BalancingBasicRigidModel* Model(BalancingObject* o, size_t i) { return o->BasicRigidModels()[i].Get(); }
  static PhysicsBody* Body(BalancingBasicRigidModel* m) { return m->Rigidbody(); }

  // A contact as the physics hands it to `to`, from the body of `from`.
  static Contact ContactFrom(BalancingBasicRigidModel* from, std::vector<ContactPoint> points) {
    return Contact{&from->Node(), &from->GetObject(), from->Rigidbody(), std::move(points)};
  }

  // Counts the object's end-of-show reports.
  int* CountReports(BalancingObject* o) {
    _reports.push_back(std::make_unique<int>(0));
    int* n = _reports.back().get();
    o->OnFinishDirectionCallback().Add([n] { ++*n; });
    return n;
  }

  poise_test::TempContent content;
  poise_test::LogRecorder log;
  Engine engine;

 private:
  SceneObject* _stage = nullptr;
  std::vector<std::unique_ptr<int>> _reports;
};

}  // namespace objects_test
