#include "scene/IngameSceneUI_Ingame.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "platform/core/Log.h"
#include "platform/ui/UiCanvas.h"
#include "scene/PlayTexts.h"
#include "scene/ResultPlacement.h"
#include "scene/UserDataManager.h"
#include "sound/GameSounds.h"

POISE_COMPONENT(IngameSceneUI_Ingame);

namespace {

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
  for (platform::UiRect* r : ResultRects()) _resultHome.push_back(r ? r->AnchoredPosition : platform::Vec2{});
}

std::vector<platform::UiRect*> IngameSceneUI_Ingame::ResultRects() const {
  auto rectOf = [](const platform::Component* c) {
    return c ? c->GetObject().GetComponent<platform::UiRect>() : nullptr;
  };
  return {rectOf(TXT_Success.Get()), rectOf(TXT_Defeat.Get()), rectOf(BTN_Next.Get()), rectOf(BTN_Retry.Get()),
          OBJ_ResultScore ? OBJ_ResultScore->GetComponent<platform::UiRect>() : nullptr};
}

void IngameSceneUI_Ingame::PlaceResult(std::optional<platform::ScreenRect> arrangement) {
  const std::vector<platform::UiRect*> rects = ResultRects();
  if (rects.size() != _resultHome.size()) return;
  for (size_t i = 0; i < rects.size(); ++i)
    if (rects[i]) rects[i]->AnchoredPosition = _resultHome[i];
  const platform::UiCanvas* canvas = GetObject().GetComponentInParent<platform::UiCanvas>();
  const platform::UiRect* canvasRect = canvas ? canvas->GetObject().GetComponent<platform::UiRect>() : nullptr;
  if (!arrangement || !canvasRect) return;
  const float scale = canvas->GetObject().Node().LocalScale().x;
  const platform::Vec2 units = canvasRect->Size;
  if (!(scale > 0) || !(units.x > 0) || !(units.y > 0)) return;
  // The group where it is authored: each widget anchored at the bottom's middle.
  platform::ScreenRect group{{1e9f, 1e9f}, {-1e9f, -1e9f}};
  for (size_t i = 0; i < rects.size(); ++i) {
    const platform::UiRect* r = rects[i];
    if (!r) continue;
    const platform::Vec2 at{units.x * r->AnchorMin.x + _resultHome[i].x, units.y * r->AnchorMin.y + _resultHome[i].y};
    const platform::Vec2 lo = at - platform::Vec2{r->Size.x * r->Pivot.x, r->Size.y * r->Pivot.y};
    group.min = {std::min(group.min.x, lo.x), std::min(group.min.y, lo.y)};
    group.max = {std::max(group.max.x, lo.x + r->Size.x), std::max(group.max.y, lo.y + r->Size.y)};
  }
  const platform::ScreenRect avoid{arrangement->min / scale, arrangement->max / scale};
  const platform::Vec2 d =
      ResultPlacement::ChooseOffset(group, units, avoid, units.x > units.y ? kTopBarUnitsLandscape : kTopBarUnits);
  for (size_t i = 0; i < rects.size(); ++i)
    if (rects[i]) rects[i]->AnchoredPosition = _resultHome[i] + d;
}

void IngameSceneUI_Ingame::Init(std::function<void()> onExit, std::function<void()> onTryFinish,
                                std::function<void()> onRetry, std::function<void()> onNext) {
  Bind(BTN_Exit.Get(), std::move(onExit));
  Bind(BTN_TryFinish.Get(), std::move(onTryFinish));
  if (BTN_TryFinish) BTN_TryFinish->SetInteractable(false);
  if (RTF_GaugeMask) RTF_GaugeMask->Size = {0, kGaugeHeight};
  ShowOwner(BTN_Next, true);
  Bind(BTN_Next.Get(), std::move(onNext));
  ShowOwner(BTN_Next, false);
  ShowOwner(BTN_Retry, true);
  Bind(BTN_Retry.Get(), std::move(onRetry));
  ShowOwner(BTN_Retry, false);
  HideResultUI();
  HideResultScore();
}

void IngameSceneUI_Ingame::SetGauge(float gaugeNormal) {
  // std::max(0, NaN) is 0, so a broken score reads as an empty gauge.
  float v = std::min(1.0f, std::max(0.0f, gaugeNormal));
  if (RTF_GaugeMask) RTF_GaugeMask->Size = {v * kGaugeWidth, kGaugeHeight};
  if (BTN_TryFinish) BTN_TryFinish->SetInteractable(v >= kFinishThreshold);
  // Heard once on the way up; a score hovering over the mark must drop clearly below it
  // before it chimes again.
  if (v >= kFinishThreshold && !_gaugePassed) GameSounds::Play(SoundCue::GaugePass);
  if (v >= kFinishThreshold) _gaugePassed = true;
  else if (v < kFinishThreshold - kGaugeChimeHysteresis) _gaugePassed = false;
  if (TXT_GaugeValue) TXT_GaugeValue->Text = PlayTexts::Percent(PercentOf(v));
  if (IMG_GaugeFill) IMG_GaugeFill->Tint = v >= kFinishThreshold ? kGaugeAboveColor : kGaugeBelowColor;
}

int IngameSceneUI_Ingame::PercentOf(float v) {
  // Down, so a gauge just short of the finish mark never reads as its number.
  return static_cast<int>(std::floor(std::min(1.0f, std::max(0.0f, v)) * 100 + 1e-4f));
}

void IngameSceneUI_Ingame::ShowResultScore(const RecordedResult& result) {
  Show(OBJ_ResultScore.Get(), true);
  if (TXT_ResultScore)
    TXT_ResultScore->Text = PlayTexts::ResultScore(PercentOf(result.score));
  if (TXT_ResultBest) {
    if (result.newBest) TXT_ResultBest->Text = PlayTexts::NewBest();
    else if (result.hadBest) TXT_ResultBest->Text = PlayTexts::Best(PercentOf(result.previousBest));
    else TXT_ResultBest->Text.clear();
  }
  if (ResultStars* stars = _resultStars.Get()) stars->Fill(result.stars);
}

HandleLayout::Room IngameSceneUI_Ingame::HandleRoom() const {
  HandleLayout::Room room;
  const platform::UiCanvas* canvas = GetObject().GetComponentInParent<platform::UiCanvas>();
  const platform::UiRect* canvasRect = canvas ? canvas->GetObject().GetComponent<platform::UiRect>() : nullptr;
  if (canvasRect) room.screen = canvasRect->OnScreen();
  platform::SceneNode* pause = GetObject().Node().Find("BTN_Pause");
  const platform::SceneObject* bars[] = {BTN_Exit ? &BTN_Exit->GetObject() : nullptr, pause ? &pause->Object() : nullptr,
                                         OBJ_Gauge.Get(), OBJ_Answer.Get()};
  std::vector<platform::UiRect*> rects;
  for (const platform::SceneObject* bar : bars) {
    if (!bar || !bar->ActiveInHierarchy()) continue;
    rects.clear();
    bar->GetComponentsInChildren<platform::UiRect>(rects, false);
    for (const platform::UiRect* r : rects)
      if (r->OnScreen().Size().x > 0 && r->OnScreen().Size().y > 0) room.keepClear.push_back(r->OnScreen());
  }
  return room;
}

void IngameSceneUI_Ingame::HideResultScore() {
  Show(OBJ_ResultScore.Get(), false);
  PlaceResult(std::nullopt);
}

void IngameSceneUI_Ingame::ShowResultUI(bool success) {
  GameSounds::Play(success ? SoundCue::Success : SoundCue::Defeat);
  ShowOwner(TXT_Success, success);
  ShowOwner(TXT_Defeat, !success);
}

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

platform::SceneNode* IngameSceneUI_Ingame::HUDRoot() const { return _hudRoot ? &_hudRoot->Node() : nullptr; }

platform::SceneNode* IngameSceneUI_Ingame::RootTransformForStuffUI() const {
  return _rootForStuffUI ? &_rootForStuffUI->Node() : nullptr;
}
