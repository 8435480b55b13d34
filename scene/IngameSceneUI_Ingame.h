#pragma once
// The in-game screen: exit and finish buttons, the score gauge with its fill mask, the
// answer picture, the success and defeat labels, Next and Retry, and where the object HUDs
// and the puzzle pieces' handles go. It holds no game state: the state machines bind its
// buttons and say what shows.
#include <functional>
#include <vector>
#include <memory>
#include <optional>

#include "platform/render/Picture.h"
#include "platform/routine/Routine.h"
#include "platform/resources/Fields.h"
#include "platform/resources/Template.h"
#include "platform/scene/Component.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiRect.h"
#include "util/HandleLayout.h"
#include "platform/ui/UiText.h"
#include "scene/ResultStars.h"

struct RecordedResult;

class IngameSceneUI_Ingame : public platform::Component {
 public:
  // The mask spans 0..kGaugeWidth units wide at kGaugeHeight high.
  static constexpr float kGaugeWidth = 400;
  static constexpr float kGaugeHeight = 50;
  // The finish button opens at this gauge value.
  static constexpr float kFinishThreshold = 0.6f;
  static constexpr platform::Color kGaugeBelowColor = platform::Color::FromRgb(0xE08E45);
  static constexpr platform::Color kGaugeAboveColor = platform::Color::FromRgb(0x88C057);
  // How far below the threshold the gauge must fall before crossing it chimes again.
  static constexpr float kGaugeChimeHysteresis = 0.05f;

  static void Describe(platform::Fields<IngameSceneUI_Ingame>& f) {
    using T = IngameSceneUI_Ingame;
    f.Field("BTN_Exit", &T::BTN_Exit)
        .Private("_rootForStuffUI", &T::_rootForStuffUI)
        .Field("OBJ_Answer", &T::OBJ_Answer)
        .Field("IMG_Answer", &T::IMG_Answer)
        .Field("OBJ_Gauge", &T::OBJ_Gauge)
        .Field("RTF_GaugeMask", &T::RTF_GaugeMask)
        .Field("BTN_TryFinish", &T::BTN_TryFinish)
        .Field("OBJ_BottomUI", &T::OBJ_BottomUI)
        .Field("TXT_Success", &T::TXT_Success)
        .Field("TXT_Defeat", &T::TXT_Defeat)
        .Field("BTN_Next", &T::BTN_Next)
        .Field("BTN_Retry", &T::BTN_Retry)
        .Field("TXT_GaugeValue", &T::TXT_GaugeValue)
        .Field("IMG_GaugeFill", &T::IMG_GaugeFill)
        .Field("OBJ_ResultScore", &T::OBJ_ResultScore)
        .Field("TXT_ResultScore", &T::TXT_ResultScore)
        .Field("TXT_ResultBest", &T::TXT_ResultBest)
        .Field("_resultStars", &T::_resultStars)
        .Field("BTN_Pause", &T::BTN_Pause)
        .Field("BTN_SkipResult", &T::BTN_SkipResult)
        .Private("_hudTemplate", &T::_hudTemplate)
        .Private("_hudRoot", &T::_hudRoot);
  }

  // Callbacks in this order (Retry before Next); calling again replaces every binding.
  void Init(std::function<void()> onExit, std::function<void()> onTryFinish, std::function<void()> onRetry,
            std::function<void()> onNext);
  // Clamped to [0, 1]; the finish button opens from kFinishThreshold on. The number beside
  // the bar shows it as a percentage, and the bar takes kGaugeBelowColor under the finish
  // mark, kGaugeAboveColor from it on.
  void SetGauge(float gaugeNormal);
  void ShowResultUI(bool success);
  void HideResultUI();
  // The finished attempt's score (counting up to its number over kCountUpSeconds) and
  // stars (filled one after another, with their bursts and, for three, a shower) and its
  // best, shown with the result and kept through the offer of Next or Retry. Hiding it
  // ends its show at once and leaves nothing of it behind.
  void ShowResultScore(const RecordedResult& result);
  void HideResultScore();
  static constexpr float kCountUpSeconds = 0.8f;
  // The result's pause before Next or Retry: `seconds` of game time, or less when the
  // player taps the screen, which also ends the show at once (everything as it ends up).
  //   platform::Routine wait = ui.WaitResult(kResultSeconds); co_await wait;
  platform::Routine WaitResult(float seconds);
  void SkipResult();
  // Whether the count, the stars or their sparks are still moving.
  bool ResultCelebrating() const;
  ResultStars* ResultStarsRow() const { return _resultStars.Get(); }
  // Moves the result's widgets together to where they cover least of `arrangement` (screen
  // pixels), or back where they are authored when it is empty (ResultPlacement.h).
  void PlaceResult(std::optional<platform::ScreenRect> arrangement);
  // What the pieces' handles keep clear of: the screen's edge, the top bar (Exit, Pause, the
  // gauge) and the answer panel where they show, in screen pixels as last laid out, into
  // `room` (which keeps its capacity: stage play asks every frame).
  void HandleRoom(HandleLayout::Room& room) const;
  // The space the top bar and the answer panel keep, in canvas units from the top: on an
  // upright screen the panel hangs under the bar; on a landscape one it stands in the top
  // corner and the bar is the gauge's row.
  // (What the result keeps clear of when the bar's widgets are not wired.)
  static constexpr float kTopBarUnits = 430;
  static constexpr float kTopBarUnitsLandscape = 160;
  // Between the lowest widget of the top bar and the result under it.
  static constexpr float kTopBarGapUnits = 16;
  // A gauge value as the whole percentage shown (rounded down).
  static int PercentOf(float gaugeNormal);
  void SetPuzzleIcon(std::shared_ptr<platform::Picture> icon);

  void VisibleAnswer(bool visible);
  void VisibleGauge(bool visible);
  void VisibleBottomUI(bool visible);
  void VisibleNextButton(bool visible);
  void VisibleRetryButton(bool visible);
  void VisibleRootForStuffUI(bool visible);

  const std::shared_ptr<platform::Template>& HUDTemplate() const { return _hudTemplate; }
  platform::SceneNode* HUDRoot() const;
  platform::SceneNode* RootTransformForStuffUI() const;

  void Awake() override;
  // The screen going (Exit) ends the result's show with it.
  void OnDisable() override;

  platform::Ref<platform::UiButton> BTN_Exit;
  platform::Ref<platform::SceneObject> OBJ_Answer;
  platform::Ref<platform::UiImage> IMG_Answer;
  platform::Ref<platform::SceneObject> OBJ_Gauge;
  platform::Ref<platform::UiRect> RTF_GaugeMask;
  platform::Ref<platform::UiButton> BTN_TryFinish;
  platform::Ref<platform::SceneObject> OBJ_BottomUI;
  platform::Ref<platform::UiText> TXT_Success;
  platform::Ref<platform::UiText> TXT_Defeat;
  platform::Ref<platform::UiButton> BTN_Next;
  platform::Ref<platform::UiButton> BTN_Retry;
  platform::Ref<platform::UiText> TXT_GaugeValue;
  platform::Ref<platform::UiImage> IMG_GaugeFill;
  platform::Ref<platform::SceneObject> OBJ_ResultScore;
  platform::Ref<platform::UiText> TXT_ResultScore;
  platform::Ref<platform::UiText> TXT_ResultBest;
  // The pause button of the top bar (the settings screen binds it), which the result keeps
  // clear of.
  platform::Ref<platform::UiButton> BTN_Pause;
  // Covers the screen under the top bar while the result pauses: a tap there skips it.
  platform::Ref<platform::UiButton> BTN_SkipResult;

 private:
  platform::Ref<ResultStars> _resultStars;
  // The result's widgets and where each is authored. They move in two parts: the score
  // panel (widget 0), and the verdict with Next and Retry in its place; apart only when
  // no place keeps both clear of the arrangement together.
  std::vector<platform::UiRect*> ResultRects() const;
  static constexpr size_t kResultParts = 2;
  static size_t ResultPartOf(size_t widget);
  std::vector<platform::Vec2> _resultHome;
  mutable std::vector<platform::UiRect*> _roomRects;  // HandleRoom's scratch
  platform::Ref<platform::SceneObject> _rootForStuffUI;
  // The object HUD's template; its component type joins with the stage input.
  std::shared_ptr<platform::Template> _hudTemplate;
  bool _gaugePassed = false;
  // The result's show: the count's routine, the number it ends on and the one shown (-1:
  // none yet), and whether a tap ended the pause.
  platform::Routine Co_CountUp(int percent);
  void ShowPercent(int percent);
  void SettleResult();
  platform::RoutineHandle _countUp;
  int _resultPercent = 0;
  int _shownPercent = -1;
  bool _resultSkipped = false;
  platform::Ref<platform::SceneObject> _hudRoot;
};
