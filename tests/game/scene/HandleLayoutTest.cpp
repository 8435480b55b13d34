// Where the handles stand, in screen pixels, for every shipped stage at every window shape
// of the layout table: as the objects dropped in and in the answer arrangement (where they
// stand closest), with each object in turn touched last so that its turn handle shows. No
// two handles overlap, no handle covers another object's centre (except the two centre
// handles of centres closer than a finger, each then a finger wide), and every handle is
// on the screen and clear of the top bar and the answer panel. Driven through the real
// in-game scene; objects are set into their answers directly (the autoplay tests drag
// them there through the input path).
#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/core/Screen.h"
#include "platform/ui/UiRect.h"
#include "scene/StateMachine_IngameWithStage.h"
#include "tests/game/puzzle/PuzzleTestSupport.h"
#include "tests/game/stage/StageTestSupport.h"

using platform::ScreenRect;
using platform::Vec2;
using platform::Vec3;
using namespace puzzletest::paths;

namespace {

struct ScreenSize {
  int width, height;
  const char* name;
};

void PrintTo(const ScreenSize& s, std::ostream* os) { *os << s.name << " " << s.width << "x" << s.height; }

// A handle as a finger meets it: the round picture inside its square rectangle.
struct Handle {
  std::string name;
  int piece;
  Vec2 centre;
  float radius;
  bool own = false;  // the piece's own handle on its centre (the stage's centre, the puzzle's move handle)
};

std::string At(Vec2 p) { return fmt::format("({:.0f}, {:.0f})", p.x, p.y); }

bool Overlap(const ScreenRect& r, const Handle& h) {
  const Vec2 nearest{std::clamp(h.centre.x, r.min.x, r.max.x), std::clamp(h.centre.y, r.min.y, r.max.y)};
  return Vec2::Distance(nearest, h.centre) < h.radius - 0.5f;
}

class HandleLayoutTest : public ::testing::TestWithParam<ScreenSize> {
 protected:
  void TearDown() override { game.reset(); }

  static Handle HandleOf(const platform::Component* c, const std::string& name, int piece) {
    // The rectangle's own size (it may stand turned with its piece) in screen pixels.
    const platform::UiRect* r = c->GetComponent<platform::UiRect>();
    const platform::UiTransform& t = r->ScreenTransform();
    const Vec2 size = r->LocalMax() - r->LocalMin();
    return {name, piece, r->OnScreen().Center(), std::min(size.x, size.y) * 0.5f * std::hypot(t.a, t.b),
            name == "centre handle" || name == "move handle"};
  }
  // The rectangles a handle must keep clear of: the top bar and the answer panel, each
  // element with what it shows inside.
  std::vector<std::pair<std::string, ScreenRect>> KeepClear() {
    std::vector<std::pair<std::string, ScreenRect>> out;
    for (const char* path : {"UI/Ingame/BTN_Exit", "UI/Ingame/BTN_Pause", "UI/Ingame/OBJ_Gauge", "UI/Ingame/OBJ_Answer"}) {
      platform::SceneObject* o = game->Find(path);
      if (!o || !o->ActiveInHierarchy()) continue;
      std::vector<platform::UiRect*> rects;
      o->GetComponentsInChildren<platform::UiRect>(rects, false);
      for (platform::UiRect* r : rects)
        if (r->OnScreen().Size().x > 0 && r->OnScreen().Size().y > 0) out.emplace_back(r->GetObject().Name(), r->OnScreen());
    }
    return out;
  }
  // Everything that is wrong with the handles shown now, one line each.
  std::vector<std::string> Faults(const std::vector<Handle>& handles, const std::vector<Vec2>& centres) {
    std::vector<std::string> faults;
    const float w = static_cast<float>(GetParam().width), h = static_cast<float>(GetParam().height);
    const auto clear = KeepClear();
    // Two centres closer than a finger cannot each keep a handle of their own clear of the
    // other: there (only) their own handles may overlap, each a finger wide.
    const float finger = BObjHUD::MinTouchTargetPixels(game->game.engine.GetScreen());
    auto tooClose = [&](int p, int q) {
      return p != q && p < static_cast<int>(centres.size()) && q < static_cast<int>(centres.size()) &&
             Vec2::Distance(centres[static_cast<size_t>(p)], centres[static_cast<size_t>(q)]) < finger;
    };
    for (size_t i = 0; i < handles.size(); ++i) {
      const Handle& a = handles[i];
      const std::string name = fmt::format("{} of piece {} at {}", a.name, a.piece, At(a.centre));
      if (a.centre.x - a.radius < -0.5f || a.centre.y - a.radius < -0.5f || a.centre.x + a.radius > w + 0.5f ||
          a.centre.y + a.radius > h + 0.5f)
        faults.push_back(name + " leaves the screen");
      for (const auto& [what, r] : clear)
        if (Overlap(r, a)) faults.push_back(name + " is over " + what);
      for (size_t j = i + 1; j < handles.size(); ++j) {
        if (a.own && handles[j].own && tooClose(a.piece, handles[j].piece)) {
          if (a.radius > finger * 0.5f + 0.5f)
            faults.push_back(fmt::format("{} is {:.0f} px wide beside a centre closer than a finger", name, 2 * a.radius));
          continue;
        }
        if (Vec2::Distance(a.centre, handles[j].centre) < a.radius + handles[j].radius - 0.5f)
          faults.push_back(fmt::format("{} overlaps {} of piece {} at {}", name, handles[j].name, handles[j].piece,
                                       At(handles[j].centre)));
      }
      for (size_t k = 0; k < centres.size(); ++k)
        if (static_cast<int>(k) != a.piece && !(a.own && tooClose(a.piece, static_cast<int>(k))) &&
            Vec2::Distance(a.centre, centres[k]) < a.radius)
          faults.push_back(fmt::format("{} hides the centre of piece {} at {}", name, k, At(centres[k])));
    }
    return faults;
  }
  void Report(const std::string& where, const std::vector<std::string>& faults) {
    if (faults.empty()) return;
    std::ostringstream out;
    for (const std::string& f : faults) out << "\n  " << f;
    ADD_FAILURE() << where << ":" << out.str();
  }

  // --- Stages ---------------------------------------------------------------------------
  BalancingStage* StageNow() {
    auto* play = static_cast<IngameScene::StateMachine_IngameWithStage*>(
        game->main->FindStateMachine(EIngameSceneState::IngameWithStage));
    return play ? play->CurrentStage() : nullptr;
  }
  void CheckStage(const std::string& where) {
    BalancingStage* stage = StageNow();
    ASSERT_NE(stage, nullptr);
    const auto& huds = stage->HUDs();
    std::vector<Vec2> centres;
    for (const auto& o : stage->BalancingObjects()) centres.push_back(stagetest::StageRig::ScreenOf(o->MainModelPosition()));
    for (size_t touched = 0; touched < centres.size() && touched < huds.size(); ++touched) {
      game->Script().Tap(stagetest::StageRig::CentreOf(huds[touched]->Center()));
      game->Play();
      game->Frames(1);
      // The tap may have nudged what it pressed: the centres as they are now.
      centres.clear();
      for (const auto& o : stage->BalancingObjects())
        centres.push_back(stagetest::StageRig::ScreenOf(o->MainModelPosition()));
      std::vector<Handle> handles;
      for (size_t i = 0; i < huds.size() && i < centres.size(); ++i) {
        BObjHUD* hud = huds[i].Get();
        if (!hud || !hud->GetObject().ActiveInHierarchy()) continue;
        handles.push_back(HandleOf(hud->Center(), "centre handle", static_cast<int>(i)));
        if (hud->RotationZ()->GetObject().ActiveInHierarchy())
          handles.push_back(HandleOf(hud->RotationZ(), "turn handle", static_cast<int>(i)));
      }
      EXPECT_EQ(std::count_if(handles.begin(), handles.end(), [](const Handle& h) { return h.own; }),
                static_cast<long>(centres.size()))
          << where << ": a centre handle on every object";
      // The tap was on its centre handle: where that overlaps another's (centres closer than
      // a finger) it may have taken the other one, the one beneath was touched last.
      const float finger = BObjHUD::MinTouchTargetPixels(game->game.engine.GetScreen());
      EXPECT_TRUE(std::any_of(handles.begin(), handles.end(), [&](const Handle& h) {
        return !h.own && Vec2::Distance(centres[static_cast<size_t>(h.piece)], centres[touched]) < finger;
      })) << where << ": the turn handle of the object tapped shows";
      Report(fmt::format("{}, piece {} touched last", where, touched), Faults(handles, centres));
    }
  }

  std::unique_ptr<puzzletest::PuzzleGame> game;
};

TEST_P(HandleLayoutTest, StageHandlesStayApartOnScreenAndClearOfTheBars) {
  game = std::make_unique<puzzletest::PuzzleGame>();
  game->game.engine.GetScreen().SetSize(GetParam().width, GetParam().height);
  const std::vector<int> ids = StageSettings::Get()->StageIds();
  ASSERT_FALSE(ids.empty());
  // Every stage cleared, so that Start plays the one selected.
  for (int id : ids) game->Progress().RecordStage(id, 1, true);
  for (size_t n = 0; n < ids.size(); ++n) {
    const int id = ids[n];
    SCOPED_TRACE(fmt::format("stage {}", id));
    game->Progress().SelectStage(static_cast<int>(n));
    ASSERT_TRUE(game->FramesUntil([&] { return game->Shows(kLobby) && !game->Shows(kLoading); }));
    game->Tap("UI/Lobby/BTN_TabToStart");
    ASSERT_TRUE(game->FramesUntil([&] { return game->Shows(kBottom); }, 900));
    BalancingStage* stage = StageNow();
    ASSERT_NE(stage, nullptr);
    ASSERT_EQ(stage->Id(), id);
    CheckStage(fmt::format("stage {} as it dropped in", id));
    for (const BalancingStageAnswer& a : stage->Answers()) {
      BalancingObject* o = a.Balancingobject.Get();
      if (!o) continue;
      o->SetMainModelPosition({a.AnswerPosition.x, a.AnswerPosition.y, o->MainModelPosition().z});
      o->SetMainModelRotationZ(a.AnswerRotationZ);
    }
    game->Frames(2);
    CheckStage(fmt::format("stage {} in its answer", id));
    game->Tap(kExit);
  }
}

// The shapes of the in-game layout table.
INSTANTIATE_TEST_SUITE_P(Screens, HandleLayoutTest,
                         ::testing::Values(ScreenSize{360, 640, "small_phone"}, ScreenSize{405, 720, "narrow_phone"},
                                           ScreenSize{720, 1280, "phone"}, ScreenSize{1080, 2340, "tall_phone"},
                                           ScreenSize{768, 1024, "tablet"}, ScreenSize{900, 600, "small_window"},
                                           ScreenSize{1280, 400, "letterbox"}, ScreenSize{1280, 720, "desktop"},
                                           ScreenSize{1920, 1080, "full_hd"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
