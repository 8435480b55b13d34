// The in-game scene as authored, frame by frame: the driver's start routine, its table and
// its refusals, the lobby's cover order, and the in-game screen's widgets.
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "platform/core/Time.h"
#include "platform/services/Services.h"
#include "scene/IngameSceneMain.h"
#include "scene/UserDataManager.h"
#include "tests/game/GameTestSupport.h"

using namespace gametest;

namespace {

// A second machine for stage play, which writes down when it is called.
class ProbeMachine final : public IngameScene::IStateMachine {
 public:
  // Holds the caller's vector by reference, so that vector must outlive the machine. A test can
  // then read the events after it has given the machine away.
  explicit ProbeMachine(std::vector<std::string>& events) : _events(events) {}
  // The same state as the stage play machine that the start routine registers, so this probe
  // always asks for a place already taken.
  EIngameSceneState State() const override { return EIngameSceneState::IngameWithStage; }
  void Init(IngameSceneMain*) override { _events.push_back("probe.Init"); }
  void Release() override { _events.push_back("probe.Release"); }
  void Began() override { _events.push_back("probe.Began"); }
  // Writes nothing, so the event list would stay a plain record of the life cycle calls however
  // many frames ran.
  void Update() override {}
  void Finish() override { _events.push_back("probe.Finish"); }

 private:
  std::vector<std::string>& _events;
};

// Loads the authored scene but runs no frame, so a test can follow the start routine from its
// first step. Tests that need the lobby run three frames first. The pointers are borrowed from the
// loaded scene and null until SetUp has found them.
class IngameSceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(game.engine.LoadSceneNow(1));
    main = game.Scene().FindComponent<IngameSceneMain>();
    ASSERT_NE(main, nullptr);
    ui = main->IngameSceneUI();
    ASSERT_NE(ui, nullptr);
    cover = game.Scene().Find("UI/Loading");
    ASSERT_NE(cover, nullptr);
  }
  platform::SceneObject& Lobby() const { return ui->LobbyUI()->GetObject(); }
  platform::SceneObject& Ingame() const { return ui->IngameUI()->GetObject(); }
  // The click is handled inside this call, so tests check the new state straight after it without
  // running a frame.
  void PressStart() const { ui->LobbyUI()->BTN_TabToStart->SimulateClick(); }

  // Declared before the pointers into its scene. A derived fixture's own members are destroyed
  // before it.
  GameEngine game;
  IngameSceneMain* main = nullptr;
  ::IngameSceneUI* ui = nullptr;
  platform::SceneObject* cover = nullptr;
};

// Takes the routine one frame at a time. After the first the cover is up and there is no table,
// after the second the machines are registered but no state is entered, and after the third the
// lobby is current and the cover is down.
TEST_F(IngameSceneTest, StartRoutineRaisesTheCoverBuildsTheTableAndEntersTheLobby) {
  // Recording starts before the first frame, so the counts at the end cover the whole routine.
  LogRecorder log;
  game.Frames(1);
  EXPECT_TRUE(ui->EnableLoading());
  // The last of the parent's children: with five children the cover must stand at index 4. A
  // widget added after it would be drawn over it.
  EXPECT_EQ(cover->Node().SiblingIndex(), cover->Node().Parent()->ChildCount() - 1) << "cover drawn last";
  EXPECT_FALSE(Lobby().ActiveSelf());
  EXPECT_FALSE(Ingame().ActiveSelf());
  EXPECT_EQ(main->CurrentState(), EIngameSceneState::None);
  EXPECT_EQ(main->FindStateMachine(EIngameSceneState::Lobby), nullptr);
  EXPECT_EQ(game.engine.GetTime().TargetFrameRate(), 60);

  game.Frames(1);
  ASSERT_NE(main->FindStateMachine(EIngameSceneState::Lobby), nullptr);
  EXPECT_NE(main->FindStateMachine(EIngameSceneState::IngameWithStage), nullptr);
  EXPECT_NE(main->FindStateMachine(EIngameSceneState::Ingame), nullptr);
  // Filling the table enters no state. That is left to the next frame, so the cover must still be
  // up here.
  EXPECT_EQ(main->CurrentState(), EIngameSceneState::None);
  EXPECT_FALSE(Lobby().ActiveSelf()) << "the lobby's Init hides its screen again";
  EXPECT_TRUE(ui->EnableLoading());

  game.Frames(1);
  EXPECT_EQ(main->CurrentState(), EIngameSceneState::Lobby);
  EXPECT_EQ(main->OldState(), EIngameSceneState::None);
  EXPECT_TRUE(Lobby().ActiveSelf());
  EXPECT_FALSE(ui->EnableLoading());
  EXPECT_FALSE(Ingame().ActiveSelf());
  // Exactly one change, straight from None, so the routine passes through no other state on its
  // way to the lobby.
  EXPECT_EQ(log.Count("[IngameSceneMain.ChangeState] None -> Lobby"), 1);
  EXPECT_EQ(log.Errors(), std::vector<std::string>{});
}

TEST_F(IngameSceneTest, StatesWithoutAMachineAreRefusedWithOneErrorLine) {
  // Three frames bring the start routine to its end, with the lobby as the current state.
  game.Frames(3);
  for (EIngameSceneState state : {EIngameSceneState::None}) {
    LogRecorder log;
    main->ChangeState(state);
    // Compares the whole list of errors, so a second line fails the test as surely as a missing
    // one.
    EXPECT_EQ(log.Errors(), std::vector<std::string>{"[IngameSceneMain.ChangeState] 해당 상태로 변경할 수 없습니다. 상태: " +
                                                     ToString(state)});
    EXPECT_EQ(main->CurrentState(), EIngameSceneState::Lobby);
    // A refused request must not move the history either: the old state is still the None from
    // before the lobby, not Lobby.
    EXPECT_EQ(main->OldState(), EIngameSceneState::None);
    EXPECT_TRUE(Lobby().ActiveSelf());
  }
}

TEST_F(IngameSceneTest, StartEntersStagePlayUnderTheCoverInOneStep) {
  game.Frames(3);
  LogRecorder log;
  PressStart();
  // No frame has run since the click, so the lobby's Finish and stage play's Began both belong to
  // the one call to ChangeState.
  EXPECT_EQ(main->CurrentState(), EIngameSceneState::IngameWithStage);
  EXPECT_EQ(main->OldState(), EIngameSceneState::Lobby);
  EXPECT_FALSE(Lobby().ActiveSelf()) << "hidden by the lobby's Finish";
  EXPECT_TRUE(Ingame().ActiveSelf()) << "shown by stage play's Began";
  EXPECT_TRUE(ui->EnableLoading()) << "the cover stays up until the stage is ready";
  EXPECT_EQ(log.Errors(), std::vector<std::string>{});
}

TEST_F(IngameSceneTest, AskingForTheCurrentStateAgainCallsNothing) {
  game.Frames(3);
  ui->EnableLoading(true);  // the lobby's Began would take it down
  LogRecorder log;
  main->ChangeState(EIngameSceneState::Lobby);
  EXPECT_TRUE(ui->EnableLoading());
  EXPECT_TRUE(Lobby().ActiveSelf()) << "no Finish either";
  // Not even the line that announces a change is written, so the request ends before any of the
  // change is done.
  EXPECT_TRUE(log.lines.empty());
}

TEST_F(IngameSceneTest, LobbyAndStagePlayTakeTurnsWithOldStateAfterEachChange) {
  game.Frames(3);
  PressStart();
  game.Frames(2);
  ASSERT_EQ(main->CurrentState(), EIngameSceneState::IngameWithStage);

  // Back to the lobby: it shows its screen and takes the cover down in the same step.
  main->ChangeState(EIngameSceneState::Lobby);
  // The old state is replaced at each change and not kept from the first one: None, then Lobby,
  // then IngameWithStage here, and Lobby again after the next press.
  EXPECT_EQ(main->OldState(), EIngameSceneState::IngameWithStage);
  EXPECT_EQ(main->CurrentState(), EIngameSceneState::Lobby);
  EXPECT_TRUE(Lobby().ActiveSelf());
  EXPECT_FALSE(Ingame().ActiveSelf());
  EXPECT_FALSE(ui->EnableLoading());

  // The start button kept its binding.
  game.Frames(2);
  PressStart();
  EXPECT_EQ(main->CurrentState(), EIngameSceneState::IngameWithStage);
  EXPECT_EQ(main->OldState(), EIngameSceneState::Lobby);

  // A second machine for a state already in the table is refused.
  std::vector<std::string> events;
  LogRecorder log;
  // The machine is handed over for good, even when it is refused. The events vector is declared
  // outside it and can still be read below.
  EXPECT_FALSE(main->RegisterStateMachine(std::make_unique<ProbeMachine>(events)));
  EXPECT_EQ(log.Errors(),
            std::vector<std::string>{"[IngameSceneMain.RegisterStateMachine] IngameWithStage already has a state machine"});
  EXPECT_EQ(events, std::vector<std::string>{}) << "a refused machine is not initialised";
}

// Starts from a lobby that is fully up, then shows the in-game screen by hand without changing
// state. The screen's widgets are tested with no stage play machine driving them.
class IngameScreenTest : public IngameSceneTest {
 protected:
  void SetUp() override {
    // Must come first: it loads the scene and finds the pointers that the lines below use.
    IngameSceneTest::SetUp();
    game.Frames(3);
    screen = ui->IngameUI();
    ASSERT_NE(screen, nullptr);
    // As stage play does: the screen shows, then its buttons are bound.
    Ingame().SetActive(true);
    // The order is exit, finish, retry, next. Each callback has a counter of its own, so two that
    // were swapped would show up as the wrong counter rising.
    screen->Init([this] { ++exits; }, [this] { ++finishes; }, [this] { ++retries; }, [this] { ++nexts; });
  }
  // Reads the widget's own switch and not whether its parents are shown, since the setters under
  // test act on that switch.
  static bool Shown(const platform::Component* c) { return c->GetObject().ActiveSelf(); }

  IngameSceneUI_Ingame* screen = nullptr;
  int exits = 0, finishes = 0, retries = 0, nexts = 0;
};

TEST_F(IngameScreenTest, GaugeWidthAndFinishButtonFollowEveryValue) {
  // The state that Init leaves: an empty bar at its full height of 50, with the finish button
  // closed.
  EXPECT_EQ(screen->RTF_GaugeMask->Size, platform::Vec2(0, 50));
  EXPECT_FALSE(screen->BTN_TryFinish->Interactable());
  // The number beside the bar never rounds up past the finish mark it has not reached,
  // and the bar's colour says which side of the mark it is on.
  struct Case {
    float value, width;
    bool finish;
    const char* number;
  } cases[] = {{-0.5f, 0, false, "0%"},        {0.6f, 240, true, "60%"},  {0.59f, 236, false, "59%"},
               {0.5999f, 239.96f, false, "59%"}, {1.7f, 400, true, "100%"}, {std::nanf(""), 0, false, "0%"},
               {0.7f, 280, true, "70%"},        {1.0f, 400, true, "100%"}, {0.0f, 0, false, "0%"}};
  // The cases share one screen and go up and down, so the button must close again as well as open:
  // 0.6 opens it and 0.59 right after closes it. The width is the value held to 0..1 times 400, so
  // 0.59 gives 236 and 1.7 gives 400, while NaN counts as 0. The number is cut off, not rounded:
  // 0.5999 reads 59%.
  for (const Case& c : cases) {
    screen->SetGauge(c.value);
    EXPECT_FLOAT_EQ(screen->RTF_GaugeMask->Size.x, c.width) << "gauge " << c.value;
    EXPECT_EQ(screen->RTF_GaugeMask->Size.y, 50) << "gauge " << c.value;
    EXPECT_EQ(screen->BTN_TryFinish->Interactable(), c.finish) << "gauge " << c.value;
    EXPECT_EQ(screen->TXT_GaugeValue->Text, c.number) << "gauge " << c.value;
    EXPECT_EQ(screen->IMG_GaugeFill->Tint,
              c.finish ? IngameSceneUI_Ingame::kGaugeAboveColor : IngameSceneUI_Ingame::kGaugeBelowColor)
        << "gauge " << c.value;
  }
  // Were the two colours equal, the colour check in the loop would pass whichever side of the mark
  // it was on.
  EXPECT_NE(IngameSceneUI_Ingame::kGaugeAboveColor, IngameSceneUI_Ingame::kGaugeBelowColor);
  // The pass mark stands where the bar reaches the finish threshold.
  platform::SceneObject* mark = game.Scene().Find("UI/Ingame/OBJ_Gauge/FinishMark");
  ASSERT_NE(mark, nullptr);
  // Worked out from the mask's own position, so the mark must move with the bar. By the cases
  // above, 0.6 of a bar 400 wide puts it 240 past that position.
  EXPECT_FLOAT_EQ(mark->GetComponent<platform::UiRect>()->AnchoredPosition.x,
                  screen->RTF_GaugeMask->AnchoredPosition.x +
                      IngameSceneUI_Ingame::kFinishThreshold * IngameSceneUI_Ingame::kGaugeWidth);
}

// The result's score, stars and best: the stars fill one after another, the first at once,
// and the score counts up to its number (frame by frame in ResultCelebrationTest).
TEST_F(IngameScreenTest, TheResultShowsTheScoreAndFillsItsStarsOneAfterAnother) {
  ResultStars* stars = screen->ResultStarsRow();
  ASSERT_NE(stars, nullptr);
  EXPECT_FALSE(screen->OBJ_ResultScore->ActiveSelf()) << "hidden until a result";
  // A new best, a score below the earlier best, and a first defeat with no best to tell of. They
  // run on the same screen in this order, so each result must also clear what the one before left:
  // one star follows three, and an empty best line follows a filled one.
  const struct Row {
    RecordedResult result;
    const char* score;
    const char* best;
  } rows[] = {
      {{.score = 0.93f, .stars = 3, .newBest = true}, "정답률 93%", "새 최고 기록!"},
      {{.score = 0.7f, .stars = 1, .newBest = false, .hadBest = true, .previousBest = 0.93f}, "정답률 70%", "최고 기록 93%"},
      {{.score = 0.8f, .stars = 0}, "정답률 80%", ""},  // a first defeat
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.score);
    screen->ShowResultScore(row.result);
    EXPECT_TRUE(screen->OBJ_ResultScore->ActiveInHierarchy());
    EXPECT_EQ(screen->TXT_ResultScore->Text, "정답률 0%") << "the score counts up from nothing";
    EXPECT_EQ(screen->TXT_ResultBest->Text, row.best);
    EXPECT_EQ(stars->TargetCount(), row.result.stars);
    // The first sample is taken before any frame runs, because the first star fills inside
    // ShowResultScore itself.
    std::vector<int> filled{stars->FilledCount()};
    for (int step = 0; step < 4; ++step) {
      // One step's worth of frames at 60 a second, cut to a whole number, plus one to be past the
      // moment the next star fills. A step of 0.25 seconds would give 16 frames.
      game.Frames(static_cast<int>(ResultStars::kStepSeconds * 60) + 1);
      filled.push_back(stars->FilledCount());
    }
    std::vector<int> expected;
    // The count is one ahead of the steps taken and stops at the stars earned. Three stars give 1,
    // 2, 3, 3, 3 and one star gives 1 five times. With none the head start is dropped and the row
    // stays at 0.
    for (int i = 0; i < 5; ++i) expected.push_back(std::min(row.result.stars, i + (row.result.stars > 0 ? 1 : 0)));
    EXPECT_EQ(filled, expected);
    EXPECT_EQ(screen->TXT_ResultScore->Text, row.score) << "and ends on it";
    for (int i = 0; i < ResultStars::kStars; ++i)
      EXPECT_EQ(stars->Star(i)->Tint, i < row.result.stars ? stars->FilledColor : stars->EmptyColor) << i;
  }
  screen->HideResultScore();
  EXPECT_FALSE(screen->OBJ_ResultScore->ActiveSelf());
}

TEST_F(IngameScreenTest, InitBindsEachButtonToItsOwnCallbackAndHidesNextAndRetry) {
  EXPECT_FALSE(Shown(screen->BTN_Next.Get()));
  EXPECT_FALSE(Shown(screen->BTN_Retry.Get()));
  EXPECT_FALSE(Shown(screen->TXT_Success.Get()));
  EXPECT_FALSE(Shown(screen->TXT_Defeat.Get()));
  // Next and Retry are hidden and the finish button is disabled, so none of these three clicks may
  // reach its callback. The counters only rise, so a sum of 0 proves that each is 0.
  screen->BTN_Next->SimulateClick();
  screen->BTN_Retry->SimulateClick();
  screen->BTN_TryFinish->SimulateClick();  // disabled until the gauge reaches 0.6
  EXPECT_EQ(nexts + retries + finishes, 0);

  screen->VisibleNextButton(true);
  screen->BTN_Next->SimulateClick();
  EXPECT_EQ(nexts, 1);
  EXPECT_EQ(retries, 0);
  screen->VisibleRetryButton(true);
  screen->BTN_Retry->SimulateClick();
  EXPECT_EQ(retries, 1);
  EXPECT_EQ(nexts, 1);
  screen->BTN_Exit->SimulateClick();
  EXPECT_EQ(exits, 1);
  // Past the finish mark, which opens the button whose click was ignored above.
  screen->SetGauge(0.8f);
  screen->BTN_TryFinish->SimulateClick();
  EXPECT_EQ(finishes, 1);

  // Calling Init again replaces every binding and closes the finish button again.
  int newNexts = 0;
  // Next is showing and the finish button is open at this point, so the two checks after this call
  // prove that Init resets them.
  screen->Init({}, {}, {}, [&] { ++newNexts; });
  EXPECT_FALSE(Shown(screen->BTN_Next.Get()));
  EXPECT_FALSE(screen->BTN_TryFinish->Interactable());
  screen->VisibleNextButton(true);
  screen->BTN_Next->SimulateClick();
  // An empty callback must be passed over, not called. The exit count staying at 1 also shows that
  // the first binding is gone.
  screen->BTN_Exit->SimulateClick();  // bound to an empty callback now
  EXPECT_EQ(newNexts, 1);
  EXPECT_EQ(nexts, 1);
  EXPECT_EQ(exits, 1);
}

TEST_F(IngameScreenTest, ResultLabelsShowOneAtATime) {
  screen->ShowResultUI(false);
  EXPECT_FALSE(Shown(screen->TXT_Success.Get()));
  EXPECT_TRUE(Shown(screen->TXT_Defeat.Get()));
  // Hides whichever label is up, so the success below starts with both hidden.
  screen->HideResultUI();
  EXPECT_FALSE(Shown(screen->TXT_Success.Get()));
  EXPECT_FALSE(Shown(screen->TXT_Defeat.Get()));
  screen->ShowResultUI(true);
  EXPECT_TRUE(Shown(screen->TXT_Success.Get()));
  EXPECT_FALSE(Shown(screen->TXT_Defeat.Get()));
}

TEST_F(IngameScreenTest, VisibilityAccessorsDriveTheirOwnWidgets) {
  // A local copy of the pointer, which the setters below capture by value.
  IngameSceneUI_Ingame* s = screen;
  using Setter = std::function<void(bool)>;
  struct Case {
    const char* name;
    Setter set;
    platform::SceneObject* object;
  } cases[] = {
      {"VisibleAnswer", [s](bool v) { s->VisibleAnswer(v); }, s->OBJ_Answer.Get()},
      {"VisibleGauge", [s](bool v) { s->VisibleGauge(v); }, s->OBJ_Gauge.Get()},
      {"VisibleBottomUI", [s](bool v) { s->VisibleBottomUI(v); }, s->OBJ_BottomUI.Get()},
      {"VisibleNextButton", [s](bool v) { s->VisibleNextButton(v); }, &s->BTN_Next->GetObject()},
      {"VisibleRetryButton", [s](bool v) { s->VisibleRetryButton(v); }, &s->BTN_Retry->GetObject()},
      {"VisibleRootForStuffUI", [s](bool v) { s->VisibleRootForStuffUI(v); }, &s->RootTransformForStuffUI()->Object()},
  };
  // Each widget is switched off and then on, so a setter that does nothing fails one of the two
  // checks whatever state the widget began in.
  for (const Case& c : cases) {
    ASSERT_NE(c.object, nullptr) << c.name;
    c.set(false);
    EXPECT_FALSE(c.object->ActiveSelf()) << c.name;
    c.set(true);
    EXPECT_TRUE(c.object->ActiveSelf()) << c.name;
  }
  ASSERT_NE(screen->HUDTemplate(), nullptr);
  // Compares addresses: the root must be the authored node itself, not another of the same name.
  EXPECT_EQ(screen->HUDRoot(), &game.Scene().Find("UI/Ingame/HUDRoot")->Node());
  // Two by two pixels of four bytes each, hence the 16 bytes.
  auto icon = std::make_shared<platform::Picture>(2, 2, std::vector<uint8_t>(16, 255), "icon");
  screen->SetPuzzleIcon(icon);
  EXPECT_EQ(screen->IMG_Answer->Image, icon);
}

// A scene whose widgets were not wired: one error line per missing field, and no operation
// trips over the holes.
TEST(IngameSceneWiringTest, MissingWidgetsAreToldOnceAndSkipped) {
  TempDir content;
  content.Write("scenes.json", R"({"scenes": ["Scenes/Bare"]})");
  // Main names no screen set for its _ui field, and the in-game screen has just its exit button
  // wired, through the id of the third object.
  content.Write("Scenes/Bare.json", R"({"objects": [
      {"name": "Main", "components": [{"type": "IngameSceneMain"}]},
      {"name": "Screen", "components": [{"type": "IngameSceneUI_Ingame", "BTN_Exit": "exit"}]},
      {"name": "Exit", "id": "exit", "components": [{"type": "UiRect"}, {"type": "UiButton"}]}]})");
  // Listens before the scene is loaded, because the Awake errors are already counted before the
  // first frame.
  LogRecorder log;
  GameEngine game(content.Path());
  ASSERT_TRUE(game.engine.LoadSceneNow(0));
  // One line for each field left unwired. A new wired field on the screen changes this number, and
  // BTN_Exit must not be among them.
  EXPECT_EQ(log.CountContaining("[IngameSceneUI_Ingame.Awake]", platform::LogType::Error), 19);
  EXPECT_EQ(log.CountContaining("BTN_Exit"), 0);
  // As many frames as the start routine needs in the authored scene, yet the state is still None
  // at the end of the test.
  game.Frames(3);
  EXPECT_EQ(log.Count("[IngameSceneMain.Start] _ui is not wired in the scene; the in-game scene cannot start"), 1);
  auto* screen = game.Scene().FindComponent<IngameSceneUI_Ingame>();
  ASSERT_NE(screen, nullptr);
  int exits = 0;
  // From here to SetPuzzleIcon the calls reach for widgets that are null and must pass over them.
  // The exit button is there, so its callback must still be bound although the other buttons are
  // missing.
  screen->Init([&] { ++exits; }, {}, {}, {});
  screen->SetGauge(0.7f);
  screen->ShowResultUI(true);
  screen->ShowResultScore(RecordedResult{.score = 0.9f, .stars = 2, .newBest = true});
  screen->HideResultScore();
  screen->VisibleAnswer(false);
  screen->SetPuzzleIcon(nullptr);
  // With no root wired the accessor gives null, so code that places things under it has to check.
  EXPECT_EQ(screen->HUDRoot(), nullptr);
  screen->BTN_Exit->SimulateClick();
  EXPECT_EQ(exits, 1);
  EXPECT_EQ(game.Scene().FindComponent<IngameSceneMain>()->CurrentState(), EIngameSceneState::None);
}

}  // namespace
