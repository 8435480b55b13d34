// Stage play through the real in-game scene, driven as a player drives it: taps on the
// screen's buttons and drags of the objects' HUD handles, all through the scripted touch
// source and the UI's pointer events. From the lobby to a stage, its finish, the result and
// Next or Retry, Next after the last stage leading back to the first; Exit from the
// appearance show and from the result; a stage that is not there; and the finish button
// while a stage loads.
#include <algorithm>
#include <sstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/camera/Camera.h"
#include "platform/services/Services.h"
#include "platform/ui/UiParticles.h"
#include "scene/ResultPlacement.h"
#include "scene/StateMachine_IngameWithStage.h"
#include "tests/game/puzzle/PuzzleTestSupport.h"
#include "tests/game/stage/StageTestSupport.h"

using namespace puzzletest::paths;
using gametest::LogRecorder;

namespace {

constexpr const char* kStart = "UI/Lobby/BTN_TabToStart";
constexpr const char* kAnswer = "UI/Ingame/OBJ_Answer";
constexpr const char* kGauge = "UI/Ingame/OBJ_Gauge";
// At 60 frames a second: the appearance show, a finish show and the result are each a few
// seconds of game time.
constexpr int kShowFrames = 900;

class StagePlayTest : public ::testing::Test {
 protected:
  // The shipped content, playing the stages `ids` in that order.
  void Open(const std::vector<int>& ids) {
    content.Set("Settings/StageSettings", {{"_stageIds", ids}});
    game = std::make_unique<puzzletest::PuzzleGame>(content.Root());
    ASSERT_TRUE(game->FramesUntil([this] { return Shows(kLobby) && !Shows(kLoading); }));
    stagePlay = static_cast<IngameScene::StateMachine_IngameWithStage*>(
        game->main->FindStateMachine(EIngameSceneState::IngameWithStage));
    ASSERT_NE(stagePlay, nullptr);
  }
  void TearDown() override {
    game.reset();
  }

  bool Shows(const char* path) { return game->Shows(path); }
  EIngameSceneState State() const { return game->main->CurrentState(); }
  int Progress() const { return game->Progress().CurrentStageIndex(); }
  BalancingStage* Stage() const { return stagePlay->CurrentStage(); }
  platform::UiButton* FinishButton() { return game->Find(kFinish)->GetComponent<platform::UiButton>(); }

  void Start() {
    game->Tap(kStart);
    ASSERT_EQ(State(), EIngameSceneState::IngameWithStage);
  }
  // Until the player can arrange the objects: the bottom bar shows.
  void WaitPlaying() { ASSERT_TRUE(game->FramesUntil([this] { return Shows(kBottom); }, kShowFrames)); }

  // Drags every object by its HUD's centre handle to where its answer puts it (the answers
  // of 901 keep every object upright, so no turn is needed).
  void ArrangeAsTheAnswersSay() {
    BalancingStage* stage = Stage();
    ASSERT_NE(stage, nullptr);
    // Lowest first, so the objects above have something to rest on.
    std::vector<const BalancingStageAnswer*> answers;
    for (const BalancingStageAnswer& a : stage->Answers()) answers.push_back(&a);
    std::sort(answers.begin(), answers.end(),
              [](auto* a, auto* b) { return a->AnswerPosition.y < b->AnswerPosition.y; });
    for (const BalancingStageAnswer* a : answers) {
      BObjHUD* hud = nullptr;
      for (const auto& h : stage->HUDs())
        if (h && h->GetBalancingObject() == a->Balancingobject.Get()) hud = h.Get();
      ASSERT_NE(hud, nullptr);
      platform::Vec2 from = stagetest::StageRig::CentreOf(hud->Center());
      platform::Vec2 to = stagetest::StageRig::ScreenOf(a->AnswerPosition);
      game->Script().Down(0, from).Wait(2).MoveTo(0, to).Wait(20).Up(0);
      game->Play();
    }
    game->Frames(3);
  }
  // Plays the stage to its result, Next or Retry showing.
  void FinishAndWaitOffer(const char* offer) {
    ASSERT_TRUE(game->FramesUntil([this] { return FinishButton()->Interactable(); }, 60));
    game->Tap(kFinish);
    EXPECT_FALSE(Shows(kBottom)) << "the bottom bar goes at once";
    ASSERT_TRUE(game->FramesUntil([this] { return Shows(kSuccess) || Shows(kDefeat); }, kShowFrames));
    ASSERT_TRUE(game->FramesUntil([&] { return Shows(offer); }, 200));
  }
  // The lobby as the player finds it after Exit.
  void ExpectBackInLobby() {
    EXPECT_EQ(State(), EIngameSceneState::Lobby);
    EXPECT_TRUE(Shows(kLobby));
    EXPECT_FALSE(Shows(kLoading)) << "the lobby takes the cover down";
    EXPECT_FALSE(Shows("UI/Ingame"));
    EXPECT_EQ(Stage(), nullptr) << "the stage is destroyed";
    game->Frames(1);
    EXPECT_EQ(game->game.Scene().FindComponent<BalancingStage>(true), nullptr);
  }

  stagetest::StageContent content;
  std::unique_ptr<puzzletest::PuzzleGame> game;
  IngameScene::StateMachine_IngameWithStage* stagePlay = nullptr;
};

TEST_F(StagePlayTest, ASuccessAdvancesProgressAndNextLoadsTheNextStageThenWrapsToTheFirst) {
  content.EveryFinishSucceeds();
  // The last stage is 901 again under another id, so the answers arrange it too.
  content.WriteStage(952, content.ReadStage(901));
  Open({901, 952});
  LogRecorder log;
  Start();
  EXPECT_TRUE(Shows(kLoading)) << "the cover stays up while the stage loads";
  WaitPlaying();
  ASSERT_NE(Stage(), nullptr);
  EXPECT_EQ(Stage()->Id(), 901);
  EXPECT_FALSE(Shows(kLoading));
  EXPECT_TRUE(Shows(kAnswer));
  EXPECT_TRUE(Shows(kGauge));
  EXPECT_EQ(game->Find("UI/Ingame/OBJ_Answer/IMG_Answer")->GetComponent<platform::UiImage>()->Image,
            Stage()->AnswerIcon());

  ArrangeAsTheAnswersSay();
  EXPECT_GT(Stage()->CurrentScore(), 0.95f);
  FinishAndWaitOffer(kNext);
  EXPECT_EQ(log.CountContaining("[BalancingStage.ShowFinish] stageId: 901,"), 1);
  EXPECT_EQ(log.CountContaining("success: True"), 1);
  EXPECT_FALSE(Shows(kRetry));
  EXPECT_FALSE(Shows(kSuccess)) << "the label went after its two seconds";
  EXPECT_EQ(Progress(), 1) << "advanced before Next shows";
  // The result keeps its score and stars through the offer of Next.
  EXPECT_TRUE(Shows("UI/Ingame/OBJ_ResultScore"));
  auto* screen = game->main->IngameSceneUI()->IngameUI();
  ASSERT_NE(game->Progress().StageRecord(901), nullptr);
  EXPECT_EQ(screen->TXT_ResultScore->Text,
            "정답률 " + std::to_string(IngameSceneUI_Ingame::PercentOf(game->Progress().StageRecord(901)->bestScore)) + "%");
  EXPECT_EQ(screen->TXT_ResultBest->Text, "새 최고 기록!") << "the first success is the best";
  EXPECT_EQ(screen->ResultStarsRow()->FilledCount(), 3) << "every band is 0 here";
  EXPECT_EQ(game->Progress().StageRecord(901)->bestStars, 3);
  // None of it covers the arrangement being judged.
  const std::optional<platform::ScreenRect> arrangement = ResultPlacement::ScreenBoundsOf(Stage()->ArrangementParts());
  ASSERT_TRUE(arrangement.has_value());
  EXPECT_GT(arrangement->Size().x, 10);
  for (const char* path : {"UI/Ingame/OBJ_ResultScore", kNext}) {
    const platform::ScreenRect r = game->Find(path)->GetComponent<platform::UiRect>()->OnScreen();
    EXPECT_TRUE(r.max.x <= arrangement->min.x || arrangement->max.x <= r.min.x || r.max.y <= arrangement->min.y ||
                arrangement->max.y <= r.min.y)
        << path << " covers the arrangement " << arrangement->min.x << "," << arrangement->min.y << " - " << arrangement->max.x << "," << arrangement->max.y << " vs " << r.min.x << "," << r.min.y << " - " << r.max.x << "," << r.max.y;
  }

  platform::Ref<BalancingStage> played = Stage();
  game->Tap(kNext);
  EXPECT_TRUE(Shows(kLoading));
  EXPECT_FALSE(Shows(kNext));
  EXPECT_EQ(State(), EIngameSceneState::IngameWithStage) << "Next stays in stage play";
  WaitPlaying();
  ASSERT_NE(Stage(), nullptr);
  EXPECT_FALSE(played) << "the played stage was destroyed";
  EXPECT_EQ(Stage()->Id(), 952);
  EXPECT_EQ(stagePlay->CurrentStageId(), 952);
  EXPECT_FALSE(Shows("UI/Ingame/OBJ_ResultScore")) << "a new attempt has no result yet";

  // The last stage of the list won: progress wraps to the first, and Next loads it.
  ArrangeAsTheAnswersSay();
  FinishAndWaitOffer(kNext);
  EXPECT_EQ(log.CountContaining("[BalancingStage.ShowFinish] stageId: 952,"), 1);
  EXPECT_EQ(log.CountContaining("success: True"), 2);
  EXPECT_EQ(Progress(), 0) << "past the last id";
  played = Stage();
  game->Tap(kNext);
  WaitPlaying();
  ASSERT_NE(Stage(), nullptr);
  EXPECT_FALSE(played);
  EXPECT_EQ(Stage()->Id(), 901);
  EXPECT_EQ(stagePlay->CurrentStageId(), 901);
  EXPECT_EQ(log.Errors(), std::vector<std::string>{});
}

TEST_F(StagePlayTest, ADefeatOffersRetryWhichReloadsTheSameStage) {
  content.NoFinishSucceeds();
  Open({901, 900});
  LogRecorder log;
  Start();
  WaitPlaying();
  platform::Ref<BalancingStage> first = Stage();
  FinishAndWaitOffer(kRetry);
  EXPECT_FALSE(Shows(kNext));
  EXPECT_EQ(Progress(), 0);
  EXPECT_EQ(log.CountContaining("success: False"), 1);

  game->Tap(kRetry);
  EXPECT_TRUE(Shows(kLoading));
  EXPECT_FALSE(Shows(kRetry));
  WaitPlaying();
  ASSERT_NE(Stage(), nullptr);
  EXPECT_FALSE(first) << "the defeated stage was destroyed";
  EXPECT_EQ(Stage()->Id(), 901);
  EXPECT_EQ(log.Errors(), std::vector<std::string>{});
}

// A tap anywhere but a button during the result skips its pause: the offer comes at once
// with the show ended (stars filled, the score on its number, no spark), and the attempt
// is recorded the same.
TEST_F(StagePlayTest, ATapDuringTheResultSkipsToTheOffer) {
  content.EveryFinishSucceeds();
  Open({901, 900});
  Start();
  WaitPlaying();
  ArrangeAsTheAnswersSay();
  ASSERT_TRUE(game->FramesUntil([this] { return FinishButton()->Interactable(); }, 60));
  game->Tap(kFinish);
  ASSERT_TRUE(game->FramesUntil([this] { return Shows(kSuccess); }, kShowFrames));
  game->Frames(3);
  EXPECT_FALSE(Shows(kNext)) << "the pause runs";
  auto* screen = game->main->IngameSceneUI()->IngameUI();
  ASSERT_TRUE(screen->ResultCelebrating());
  // A point of the board under the arrangement, where no widget stands.
  const platform::ScreenRect panel = game->Find("UI/Ingame/OBJ_ResultScore")->GetComponent<platform::UiRect>()->OnScreen();
  game->Script().Tap({panel.Center().x, panel.max.y + 40});
  game->Play();
  game->Frames(1);
  EXPECT_TRUE(Shows(kNext)) << "Next at once, not after the rest of the two seconds";
  EXPECT_FALSE(Shows(kSuccess));
  EXPECT_FALSE(screen->ResultCelebrating());
  EXPECT_EQ(screen->ResultStarsRow()->FilledCount(), 3);
  EXPECT_EQ(screen->ResultStarsRow()->Sparks->AliveCount(), 0);
  ASSERT_NE(game->Progress().StageRecord(901), nullptr);
  EXPECT_EQ(screen->TXT_ResultScore->Text,
            "정답률 " + std::to_string(IngameSceneUI_Ingame::PercentOf(game->Progress().StageRecord(901)->bestScore)) + "%");
  EXPECT_EQ(Progress(), 1);
  // Next is pressed as usual and leaves nothing of the result behind.
  game->Tap(kNext);
  WaitPlaying();
  EXPECT_FALSE(Shows("UI/Ingame/OBJ_ResultScore"));
  EXPECT_FALSE(Shows("UI/Ingame/BTN_SkipResult")) << "the catcher never covers play";
}

TEST_F(StagePlayTest, ExitDuringTheAppearanceShowReturnsToTheLobbyAndTheSameStageComesNext) {
  Open({900, 901});
  Start();
  ASSERT_TRUE(game->FramesUntil([this] { return !Shows(kLoading); }, 60));
  ASSERT_FALSE(Shows(kBottom)) << "still in the appearance show";
  BalancingObject* object = Stage()->BalancingObjects()[0].Get();
  ASSERT_EQ(object->PhysicState(), EBObjPhysicState::BeginIngame);
  game->Tap(kExit);
  ExpectBackInLobby();
  EXPECT_EQ(Progress(), 0);

  Start();
  WaitPlaying();
  EXPECT_EQ(Stage()->Id(), 900);
}

// The stage's HUDs belong to the shared screen: however stage play ends, none stays shown
// into puzzle play (a white ring of the stage used to stand over every puzzle).
TEST_F(StagePlayTest, NoStageHudStaysShownIntoPuzzlePlay) {
  const struct Row {
    const char* name;
    bool waitForHuds;  // Exit with the handles up, or during the appearance show
  } rows[] = {{"exit while arranging", true}, {"exit during the appearance show", false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Open({900, 901});
    Start();
    auto shownHuds = [this] {
      int n = 0;
      std::vector<BObjHUD*> huds;
      game->Find("UI/Ingame/HUDRoot")->GetComponentsInChildren<BObjHUD>(huds, true);
      for (BObjHUD* hud : huds) n += hud->GetObject().ActiveInHierarchy();
      return n;
    };
    if (row.waitForHuds) {
      WaitPlaying();
      ASSERT_GT(shownHuds(), 0) << "the handles are up";
    } else {
      ASSERT_TRUE(game->FramesUntil([this] { return !Shows(kLoading); }, 60));
      ASSERT_FALSE(Shows(kBottom));
    }
    game->Tap(kExit);
    ExpectBackInLobby();
    ASSERT_TRUE(game->EnterPuzzleMode());
    for (int frame = 0; frame < 300 && !Shows(kBottom); ++frame) {
      ASSERT_EQ(shownHuds(), 0) << "frame " << frame << " of puzzle play";
      game->Frames(1);
    }
    ASSERT_TRUE(Shows(kBottom)) << "the puzzle can be arranged";
    EXPECT_EQ(shownHuds(), 0);
    game.reset();
  }
}

// Escape's one rule: once the finish has decided, the outcome stands on whichever screen
// Exit is pressed: during the show, on the result label or with Next offered. A success
// moves progress on, so the next Start plays the following stage; a defeat moves nothing.
TEST_F(StagePlayTest, ExitAfterTheFinishHasDecidedKeepsTheOutcome) {
  enum class When { DuringTheShow, OnTheResult, WithTheOffer };
  const struct Row {
    const char* name;
    bool succeeds;
    When when;
  } rows[] = {
      {"success, during the show", true, When::DuringTheShow},
      {"success, on the result", true, When::OnTheResult},
      {"success, with Next offered", true, When::WithTheOffer},
      {"defeat, during the show", false, When::DuringTheShow},
      {"defeat, on the result", false, When::OnTheResult},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    gametest::TempDir state;  // each row a player with nothing saved yet
    gametest::ScopedEnv folder("XDG_STATE_HOME", state.Path().string());
    if (row.succeeds) content.EveryFinishSucceeds();
    else content.NoFinishSucceeds();
    Open({901, 900});
    Start();
    WaitPlaying();
    ArrangeAsTheAnswersSay();
    ASSERT_TRUE(game->FramesUntil([this] { return FinishButton()->Interactable(); }, 60));
    LogRecorder log;
    game->Tap(kFinish);
    const char* label = row.succeeds ? kSuccess : kDefeat;
    if (row.when == When::DuringTheShow) {
      game->Frames(10);
      ASSERT_EQ(log.CountContaining("[BalancingStage.ShowFinish]"), 1);
      ASSERT_FALSE(Shows(label)) << "still the show";
      EXPECT_EQ(Progress(), 0) << "nothing is recorded before Exit or the show's end";
    } else {
      ASSERT_TRUE(game->FramesUntil([&] { return Shows(label); }, kShowFrames));
      game->Frames(30);  // half a second into the two of the result
      if (row.when == When::WithTheOffer) {
        ASSERT_TRUE(game->FramesUntil([this] { return Shows(kNext); }, 150));
      }
    }
    game->Tap(kExit);
    ExpectBackInLobby();
    const int expected = row.succeeds ? 1 : 0;
    EXPECT_EQ(Progress(), expected);
    EXPECT_EQ(game->Progress().StageRecord(901) != nullptr, row.succeeds);
    game->Frames(180);
    EXPECT_EQ(Progress(), expected) << "nothing left running moves it later";

    Start();
    WaitPlaying();
    EXPECT_EQ(Stage()->Id(), row.succeeds ? 900 : 901);
    EXPECT_FALSE(Shows(kSuccess));
    EXPECT_FALSE(Shows(kNext));
    game.reset();
  }
}

TEST_F(StagePlayTest, AStageWithoutATemplateLeavesTheCoverUpAndExitStillLeads) {
  Open({4321});
  LogRecorder log;
  Start();
  game->Frames(30);
  EXPECT_EQ(log.Errors(), std::vector<std::string>{"[] 스테이지를 불러오지 못했습니다. stage id: 4321"});
  EXPECT_EQ(Stage(), nullptr);
  EXPECT_TRUE(stagePlay->LoadFailed());
  EXPECT_TRUE(Shows(kLoading)) << "the cover stays";
  for (const char* hidden : {kAnswer, kGauge, kBottom}) EXPECT_FALSE(Shows(hidden)) << hidden;
  EXPECT_FALSE(FinishButton()->Interactable());
  // The in-game screen stands above the cover, so its Exit can be pressed.
  game->Tap(kExit);
  ExpectBackInLobby();

  // Again, and the cover is back on top of the screens once the lobby shows.
  Start();
  game->Frames(30);
  EXPECT_EQ(log.Count("[] 스테이지를 불러오지 못했습니다. stage id: 4321"), 2);
  EXPECT_TRUE(Shows(kLoading));
  game->Tap(kExit);
  ExpectBackInLobby();
  platform::SceneObject* cover = game->Find(kLoading);
  EXPECT_EQ(cover->Node().SiblingIndex(), cover->Node().Parent()->ChildCount() - 1);
}

// The gauge reads 0 until the new stage is prepared, so the finish button is closed; from
// then until play it may open with the score, but the bottom bar holding it is hidden.
TEST_F(StagePlayTest, TheFinishButtonCannotBePressedWhileAStageLoads) {
  content.NoFinishSucceeds();
  Open({901});
  LogRecorder log;
  auto cannotFinishUntilPlaying = [&] {
    bool prepared = false;
    for (int frame = 0; !Shows(kBottom) && frame < kShowFrames; ++frame) {
      prepared = prepared || (Stage() && !Stage()->HUDs().empty());
      if (!prepared) {
        EXPECT_FALSE(FinishButton()->Interactable()) << "frame " << frame << ", before the stage is prepared";
      }
      EXPECT_FALSE(Shows(kFinish) && FinishButton()->Interactable()) << "frame " << frame;
      game->Frames(1);
    }
    EXPECT_TRUE(prepared);
  };
  Start();
  cannotFinishUntilPlaying();
  WaitPlaying();
  // 901 scores above the finish mark as its objects stand after the drop.
  EXPECT_TRUE(FinishButton()->Interactable());
  FinishAndWaitOffer(kRetry);
  game->Tap(kRetry);
  EXPECT_FALSE(FinishButton()->Interactable()) << "closed with the old stage";
  cannotFinishUntilPlaying();
  EXPECT_EQ(log.CountContaining("[BalancingStage.ShowFinish]"), 1) << "one finish, pressed in play";
}

}  // namespace

namespace {

// The play events the README promises: a stage's start, finish and result, a puzzle's start,
// in the local event file; with POISE_NO_ANALYTICS=1 no file at all.
TEST_F(StagePlayTest, PlayEventsGoToTheLocalEventFileOnlyWhenAnalyticsAreOn) {
  for (bool on : {true, false}) {
    SCOPED_TRACE(on ? "analytics on" : "analytics off");
    gametest::TempDir state;
    gametest::ScopedEnv folder("XDG_STATE_HOME", state.Path().string());
    gametest::ScopedEnv off("POISE_NO_ANALYTICS", on ? std::nullopt : std::optional<std::string>("1"));
    content.EveryFinishSucceeds();
    Open({901, 900});
    // The in-game scene alone has no App to start analytics; the run's services are fresh.
    game->game.engine.Services().Analytics().Initialize();
    Start();
    WaitPlaying();
    ArrangeAsTheAnswersSay();
    FinishAndWaitOffer(kNext);
    game->Tap(kExit);
    ExpectBackInLobby();
    ASSERT_TRUE(game->EnterPuzzleMode());
    ASSERT_TRUE(game->WaitArranging());
    game.reset();  // its engine's analytics close the file

    const std::filesystem::path file = state.Path() / "poise" / "analytics-events.jsonl";
    if (!on) {
      EXPECT_FALSE(std::filesystem::exists(file));
      continue;
    }
    std::vector<nlohmann::json> events;
    std::istringstream lines(gametest::ReadFile(file));
    for (std::string line; std::getline(lines, line);) events.push_back(nlohmann::json::parse(line));
    std::vector<std::string> names;
    for (const auto& e : events) names.push_back(e.value("event", ""));
    EXPECT_EQ(names, (std::vector<std::string>{"run_start", "stage_start", "stage_finish", "stage_result", "puzzle_start"}));
    if (events.size() < 5) continue;
    EXPECT_EQ(events[1]["stage"], 901);
    EXPECT_EQ(events[1]["index"], 0);
    EXPECT_GT(events[2]["score"].get<double>(), 0.95);
    EXPECT_EQ(events[3]["outcome"], "success");
    EXPECT_EQ(events[3]["stars"], 3);
    EXPECT_EQ(events[3]["newBest"], true);
    EXPECT_EQ(events[4]["mode"], "puzzle");
    EXPECT_EQ(events[4]["puzzle"], "Puzzle/Puzzle_001");
  }
}

}  // namespace
