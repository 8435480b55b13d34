/*
 * Works the play screen's widgets: gauge, buttons, answer panel and the show of a result. Awake
 * records where the result widgets were authored, and PlaceResult shifts them from there to clear
 * the arrangement. ShowResultScore starts the count-up, WaitResult holds its caller until time
 * runs out or the player skips, and SettleResult jumps to the final picture. HideResultScore ends
 * the show and puts the widgets back; _countUp and _shownPercent tie these steps together.
 */
#include "scene/IngameSceneUI_Ingame.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "platform/app/Engine.h"
#include "platform/core/Log.h"
#include "platform/ui/UiCanvas.h"
#include "scene/PlayTexts.h"
#include "scene/ResultPlacement.h"
#include "scene/UserDataManager.h"
#include "sound/GameSounds.h"

POISE_COMPONENT(IngameSceneUI_Ingame);

namespace {

// Replaces the click handler, so a repeated Init swaps the callbacks instead of stacking them.
void Bind(platform::UiButton* button, std::function<void()> cb) {
  if (button) button->OnClick().Replace(std::move(cb));
}

void Show(platform::SceneObject* o, bool visible) {
  if (o) o->SetActive(visible);
}
template <typename C>
void ShowOwner(const platform::Ref<C>& c, bool visible) {
  if (C* p = c.Get()) p->GetObject().SetActive(visible);
}

}  // namespace

void IngameSceneUI_Ingame::Awake() {
  // Told once here, so the operations below can skip a missing widget quietly.
  const struct {
    const char* name;
    bool wired;
  } fields[] = {{"BTN_Exit", bool(BTN_Exit)},           {"_rootForStuffUI", bool(_rootForStuffUI)},
                {"OBJ_Answer", bool(OBJ_Answer)},       {"IMG_Answer", bool(IMG_Answer)},
                {"OBJ_Gauge", bool(OBJ_Gauge)},         {"RTF_GaugeMask", bool(RTF_GaugeMask)},
                {"BTN_TryFinish", bool(BTN_TryFinish)}, {"OBJ_BottomUI", bool(OBJ_BottomUI)},
                {"TXT_Success", bool(TXT_Success)},     {"TXT_Defeat", bool(TXT_Defeat)},
                {"BTN_Next", bool(BTN_Next)},           {"BTN_Retry", bool(BTN_Retry)},
                {"_hudTemplate", bool(_hudTemplate)},   {"_hudRoot", bool(_hudRoot)},
                {"TXT_GaugeValue", bool(TXT_GaugeValue)}, {"IMG_GaugeFill", bool(IMG_GaugeFill)},
                {"OBJ_ResultScore", bool(OBJ_ResultScore)}, {"TXT_ResultScore", bool(TXT_ResultScore)},
                {"TXT_ResultBest", bool(TXT_ResultBest)}, {"_resultStars", bool(_resultStars)}};
  for (const auto& f : fields)
    if (!f.wired) platform::Log::Errorf("[IngameSceneUI_Ingame.Awake] {} is not wired in the scene", f.name);
  // Optional: without it the result simply runs its time.
  if (platform::UiButton* skip = BTN_SkipResult.Get()) {
    skip->OnClick().Replace([this] { SkipResult(); });
    // Hidden until WaitResult offers it.
    skip->GetObject().SetActive(false);
  }
  // A missing widget still gets an entry, so the indexes keep matching those of ResultRects. This
  // has to run before PlaceResult first moves anything.
  for (platform::UiRect* r : ResultRects()) _resultHome.push_back(r ? r->AnchoredPosition : platform::Vec2{});
}

// The order is fixed: _resultHome and ResultPartOf both go by index. A missing widget yields null
// rather than shortening the list.
std::vector<platform::UiRect*> IngameSceneUI_Ingame::ResultRects() const {
  auto rectOf = [](const platform::Component* c) {
    return c ? c->GetObject().GetComponent<platform::UiRect>() : nullptr;
  };
  return {OBJ_ResultScore ? OBJ_ResultScore->GetComponent<platform::UiRect>() : nullptr, rectOf(TXT_Success.Get()),
          rectOf(TXT_Defeat.Get()), rectOf(BTN_Next.Get()), rectOf(BTN_Retry.Get())};
}

// Widget 0, the score panel, is part 0; widgets 1 to 4, the two verdicts, Next and Retry, form
// part 1 and share one offset and scale.
size_t IngameSceneUI_Ingame::ResultPartOf(size_t widget) { return widget == 0 ? 0 : 1; }

// Starts by returning the widgets to their authored places at scale one, so the result never
// depends on an earlier placement. Without an arrangement that is all it does; with one, it
// measures both parts, collects the areas to keep clear and applies the places PlaceParts returns.
void IngameSceneUI_Ingame::PlaceResult(std::optional<platform::ScreenRect> arrangement) {
  const std::vector<platform::UiRect*> rects = ResultRects();
  // The sizes differ until Awake has recorded the home positions.
  if (rects.size() != _resultHome.size()) return;
  for (size_t i = 0; i < rects.size(); ++i) {
    if (!rects[i]) continue;
    rects[i]->AnchoredPosition = _resultHome[i];
    rects[i]->GetObject().Node().SetLocalScale(platform::Vec3::One());
  }
  const platform::UiCanvas* canvas = GetObject().GetComponentInParent<platform::UiCanvas>();
  const platform::UiRect* canvasRect = canvas ? canvas->GetObject().GetComponent<platform::UiRect>() : nullptr;
  if (!arrangement || !canvasRect) return;
  // Screen pixels divided by this scale give canvas units: at scale 2, pixel 300 is unit 150.
  const float scale = canvas->GetObject().Node().LocalScale().x;
  const platform::Vec2 units = canvasRect->Size;
  // Written as !(x > 0) so that NaN is refused along with zero and negatives; the scale is a
  // divisor below.
  if (!(scale > 0) || !(units.x > 0) || !(units.y > 0)) return;
  // Each part where it is authored (each widget anchored at the bottom's middle): the
  // score panel, and the verdict with Next and Retry, which take its place.
  std::vector<platform::ScreenRect> parts(kResultParts, platform::ScreenRect{{1e9f, 1e9f}, {-1e9f, -1e9f}});
  for (size_t i = 0; i < rects.size(); ++i) {
    const platform::UiRect* r = rects[i];
    if (!r) continue;
    // On a canvas 1080 wide, anchor 0.5 and home x 100 give 640. A widget 200 wide with pivot 0.5
    // then spans 540 to 740, and the part's box grows to include it.
    const platform::Vec2 at{units.x * r->AnchorMin.x + _resultHome[i].x, units.y * r->AnchorMin.y + _resultHome[i].y};
    const platform::Vec2 lo = at - platform::Vec2{r->Size.x * r->Pivot.x, r->Size.y * r->Pivot.y};
    platform::ScreenRect& part = parts[ResultPartOf(i)];
    part.min = {std::min(part.min.x, lo.x), std::min(part.min.y, lo.y)};
    part.max = {std::max(part.max.x, lo.x + r->Size.x), std::max(part.max.y, lo.y + r->Size.y)};
  }
  // A part with no widgets still has its inverted starting box and is dropped. Places are looked
  // up by part number, so with one part gone the result stays as authored.
  std::erase_if(parts, [](const platform::ScreenRect& p) { return p.min.x > p.max.x; });
  if (parts.size() != kResultParts) return;
  auto inUnits = [scale](const platform::ScreenRect& r) { return platform::ScreenRect{r.min / scale, r.max / scale}; };
  std::vector<platform::ScreenRect> keepClear = {inUnits(*arrangement)};
  // The top bar reaches down to the lowest of its row (exit, pause, the gauge); the answer
  // panel hangs below it in a corner and is kept clear of as a panel, so the room beside
  // it can hold part of the result.
  float topBar = units.x > units.y ? kTopBarUnitsLandscape : kTopBarUnits;
  if (BTN_Exit && OBJ_Gauge) {
    // y grows upwards, so this starts at the canvas top and falls to the lowest edge found. On a
    // canvas 1920 high, a lowest edge at 1700 makes the bar 220 plus the gap; if nothing lies
    // below the top, the default height stays.
    float lowest = units.y;
    std::vector<platform::UiRect*> barRects;
    for (platform::SceneObject* o : {&BTN_Exit->GetObject(), OBJ_Gauge.Get(), BTN_Pause ? &BTN_Pause->GetObject() : nullptr})
      if (o && o->ActiveInHierarchy()) o->GetComponentsInChildren<platform::UiRect>(barRects);
    for (const platform::UiRect* r : barRects) lowest = std::min(lowest, inUnits(r->OnScreen()).min.y);
    if (lowest < units.y) topBar = units.y - lowest + kTopBarGapUnits;
  }
  if (const platform::UiRect* r = OBJ_Answer && OBJ_Answer->ActiveInHierarchy() ? OBJ_Answer->GetComponent<platform::UiRect>() : nullptr)
    keepClear.push_back(inUnits(r->OnScreen()));
  const std::vector<ResultPlacement::PartPlace> places = ResultPlacement::PlaceParts(parts, units, keepClear, topBar);
  for (size_t i = 0; i < rects.size(); ++i) {
    if (!rects[i]) continue;
    const ResultPlacement::PartPlace& at = places[ResultPartOf(i)];
    // The offset is added to the authored position, not the current one, so repeated calls do not
    // drift.
    rects[i]->AnchoredPosition = _resultHome[i] + at.offset;
    rects[i]->GetObject().Node().SetLocalScale({at.scale, at.scale, 1});
  }
}

void IngameSceneUI_Ingame::Init(std::function<void()> onExit, std::function<void()> onTryFinish,
                                std::function<void()> onRetry, std::function<void()> onNext) {
  Bind(BTN_Exit.Get(), std::move(onExit));
  Bind(BTN_TryFinish.Get(), std::move(onTryFinish));
  // Stays disabled until SetGauge reports a value at the finish mark.
  if (BTN_TryFinish) BTN_TryFinish->SetInteractable(false);
  if (RTF_GaugeMask) RTF_GaugeMask->Size = {0, kGaugeHeight};
  ShowOwner(BTN_Next, true);
  Bind(BTN_Next.Get(), std::move(onNext));
  ShowOwner(BTN_Next, false);
  ShowOwner(BTN_Retry, true);
  Bind(BTN_Retry.Get(), std::move(onRetry));
  // Both buttons end this call hidden, whatever they were before; VisibleNextButton and
  // VisibleRetryButton bring them back.
  ShowOwner(BTN_Retry, false);
  HideResultUI();
  HideResultScore();
}

void IngameSceneUI_Ingame::SetGauge(float gaugeNormal) {
  // std::max(0, NaN) is 0, so a broken score reads as an empty gauge.
  float v = std::min(1.0f, std::max(0.0f, gaugeNormal));
  if (RTF_GaugeMask) RTF_GaugeMask->Size = {v * kGaugeWidth, kGaugeHeight};
  // The button, chime and tint test the same clamped value against the same mark, so they agree
  // about when the attempt can be finished.
  if (BTN_TryFinish) BTN_TryFinish->SetInteractable(v >= kFinishThreshold);
  // Heard once on the way up; a score hovering over the mark must drop clearly below it
  // before it chimes again.
  if (v >= kFinishThreshold && !_gaugePassed) GameSounds::Play(GetScene(), SoundCue::GaugePass);
  // Between the two limits the flag keeps its value. With a mark of 0.8 and a margin of 0.05, a
  // drop to 0.77 and back is silent, while a drop to 0.74 arms the chime again.
  if (v >= kFinishThreshold) _gaugePassed = true;
  else if (v < kFinishThreshold - kGaugeChimeHysteresis) _gaugePassed = false;
  if (TXT_GaugeValue) TXT_GaugeValue->Text = PlayTexts::Percent(PercentOf(v));
  if (IMG_GaugeFill) IMG_GaugeFill->Tint = v >= kFinishThreshold ? kGaugeAboveColor : kGaugeBelowColor;
}

// The small addition rescues products that land a hair under a whole number: 28.99999 reads as 29,
// while 79.99 still reads as 79.
int IngameSceneUI_Ingame::PercentOf(float v) {
  // Down, so a gauge just short of the finish mark never reads as its number.
  return static_cast<int>(std::floor(std::min(1.0f, std::max(0.0f, v)) * 100 + 1e-4f));
}

void IngameSceneUI_Ingame::ShowResultScore(const RecordedResult& result) {
  Show(OBJ_ResultScore.Get(), true);
  // An earlier count has to stop first, or two routines would write the same text.
  StopRoutine(_countUp);
  _countUp = {};
  _resultPercent = PercentOf(result.score);
  // No percentage is ever -1, so the next ShowPercent writes the text even if the number is the
  // one shown last time.
  _shownPercent = -1;
  // Hidden, the screen cannot run the count: the score shows as it ends.
  if (GetObject().ActiveInHierarchy()) {
    ShowPercent(0);
    _countUp = StartRoutine(Co_CountUp(_resultPercent));
  } else {
    ShowPercent(_resultPercent);
  }
  // The text is cleared when there is neither a new nor an earlier best, so a line from a previous
  // result cannot linger.
  if (TXT_ResultBest) {
    if (result.newBest) TXT_ResultBest->Text = PlayTexts::NewBest();
    else if (result.hadBest) TXT_ResultBest->Text = PlayTexts::Best(PercentOf(result.previousBest));
    else TXT_ResultBest->Text.clear();
  }
  if (ResultStars* stars = _resultStars.Get()) stars->Fill(result.stars);
}

void IngameSceneUI_Ingame::ShowPercent(int percent) {
  // Formatted only when the number changes, not every frame of the count.
  if (percent == _shownPercent) return;
  _shownPercent = percent;
  if (TXT_ResultScore) TXT_ResultScore->Text = PlayTexts::ResultScore(percent);
}

platform::Routine IngameSceneUI_Ingame::Co_CountUp(int percent) {
  const platform::Time& time = GetEngine().GetTime();
  // Fast at first, slowing into its number, which it always ends on.
  for (float t = 0; t < kCountUpSeconds; t += time.DeltaTime()) {
    // u runs from 0 towards 1 and the curve is 1 - (1 - u)². Halfway through, u = 0.5 gives 0.75,
    // so a result of 80 already shows 60.
    const float u = t / kCountUpSeconds;
    ShowPercent(std::min(percent, static_cast<int>(std::floor(static_cast<float>(percent) * (1 - (1 - u) * (1 - u))))));
    co_await platform::NextFrame{};
  }
  // The loop stops at the first frame past its time, usually before the curve has reached the full
  // number.
  ShowPercent(percent);
  // An empty handle is how ResultCelebrating knows that the count is over.
  _countUp = {};
}

void IngameSceneUI_Ingame::SettleResult() {
  StopRoutine(_countUp);
  _countUp = {};
  // A negative value means that no score is on show, so the text is left alone. Otherwise the
  // number jumps to its end, and settling again does not rewrite it.
  if (_shownPercent >= 0) ShowPercent(_resultPercent);
  if (ResultStars* stars = _resultStars.Get()) stars->Settle();
}

bool IngameSceneUI_Ingame::ResultCelebrating() const {
  const ResultStars* stars = _resultStars.Get();
  return _countUp.Valid() || (stars && stars->Celebrating());
}

platform::Routine IngameSceneUI_Ingame::WaitResult(float seconds) {
  // Clears a skip left over from an earlier result, which would otherwise end this wait at once.
  _resultSkipped = false;
  ShowOwner(BTN_SkipResult, true);
  const platform::Time& time = GetEngine().GetTime();
  const double until = time.GameTime() + seconds;
  while (!_resultSkipped) {
    // The wait comes before the time check, so even zero seconds takes one frame.
    co_await platform::NextFrame{};
    // The tolerance absorbs rounding: with an end at 12, a frame at 11.9999995 counts as arrived
    // instead of costing another frame.
    if (time.GameTime() + 1e-6 >= until) break;
  }
  ShowOwner(BTN_SkipResult, false);
}

// Only raises the flag for WaitResult, which sees it when it next resumes. The button is hidden
// here so that it cannot be pressed again in between.
void IngameSceneUI_Ingame::SkipResult() {
  _resultSkipped = true;
  ShowOwner(BTN_SkipResult, false);
  SettleResult();
}

// A hidden screen cannot run the count, so it is finished here instead of stopping at a number
// partway.
void IngameSceneUI_Ingame::OnDisable() { SettleResult(); }

// Refills room completely, so nothing from the caller's last use survives. Without a canvas the
// screen area stays empty; inactive bars are left out.
void IngameSceneUI_Ingame::HandleRoom(HandleLayout::Room& room) const {
  room.screen = {};
  room.keepClear.clear();
  const platform::UiCanvas* canvas = GetObject().GetComponentInParent<platform::UiCanvas>();
  const platform::UiRect* canvasRect = canvas ? canvas->GetObject().GetComponent<platform::UiRect>() : nullptr;
  if (canvasRect) room.screen = canvasRect->OnScreen();
  // Found by node name, so renaming that node would drop the pause button from the areas kept
  // clear.
  platform::SceneNode* pause = GetObject().Node().Find("BTN_Pause");
  const platform::SceneObject* bars[] = {BTN_Exit ? &BTN_Exit->GetObject() : nullptr, pause ? &pause->Object() : nullptr,
                                         OBJ_Gauge.Get(), OBJ_Answer.Get()};
  // A member buffer, reused so that repeated calls need not allocate a new list each time.
  std::vector<platform::UiRect*>& rects = _roomRects;
  for (const platform::SceneObject* bar : bars) {
    if (!bar || !bar->ActiveInHierarchy()) continue;
    rects.clear();
    bar->GetComponentsInChildren<platform::UiRect>(rects, false);
    for (const platform::UiRect* r : rects)
      if (r->OnScreen().Size().x > 0 && r->OnScreen().Size().y > 0) room.keepClear.push_back(r->OnScreen());
  }
}

void IngameSceneUI_Ingame::HideResultScore() {
  // Nothing of the result's show outlives it: no count, no pop, no spark.
  SettleResult();
  // Set after settling, because SettleResult uses this value to decide whether a number needs
  // finishing.
  _shownPercent = -1;
  ShowOwner(BTN_SkipResult, false);
  Show(OBJ_ResultScore.Get(), false);
  PlaceResult(std::nullopt);
}

// Each call plays the sound again, so call it once per result.
void IngameSceneUI_Ingame::ShowResultUI(bool success) {
  GameSounds::Play(GetScene(), success ? SoundCue::Success : SoundCue::Defeat);
  ShowOwner(TXT_Success, success);
  ShowOwner(TXT_Defeat, !success);
}

// Hides only the verdict texts; Next and Retry have switches of their own.
void IngameSceneUI_Ingame::HideResultUI() {
  ShowOwner(TXT_Success, false);
  ShowOwner(TXT_Defeat, false);
}

void IngameSceneUI_Ingame::SetPuzzleIcon(std::shared_ptr<platform::Picture> icon) {
  if (IMG_Answer) IMG_Answer->Image = std::move(icon);
}

void IngameSceneUI_Ingame::VisibleAnswer(bool visible) { Show(OBJ_Answer.Get(), visible); }
void IngameSceneUI_Ingame::VisibleGauge(bool visible) { Show(OBJ_Gauge.Get(), visible); }
void IngameSceneUI_Ingame::VisibleBottomUI(bool visible) { Show(OBJ_BottomUI.Get(), visible); }
void IngameSceneUI_Ingame::VisibleNextButton(bool visible) { ShowOwner(BTN_Next, visible); }
void IngameSceneUI_Ingame::VisibleRetryButton(bool visible) { ShowOwner(BTN_Retry, visible); }
void IngameSceneUI_Ingame::VisibleRootForStuffUI(bool visible) { Show(_rootForStuffUI.Get(), visible); }

// Null when the root is not wired, so callers must check before attaching anything to it.
platform::SceneNode* IngameSceneUI_Ingame::HUDRoot() const { return _hudRoot ? &_hudRoot->Node() : nullptr; }

platform::SceneNode* IngameSceneUI_Ingame::RootTransformForStuffUI() const {
  return _rootForStuffUI ? &_rootForStuffUI->Node() : nullptr;
}
