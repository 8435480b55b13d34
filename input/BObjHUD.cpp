#include "input/BObjHUD.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cmath>

#include "input/TouchController_WithStage.h"
#include "objects/BalancingObject.h"
#include "platform/app/Engine.h"
#include "platform/camera/Camera.h"
#include "platform/core/Log.h"
#include "platform/core/Screen.h"
#include "platform/math/Quat.h"
#include "sound/GameSounds.h"

POISE_COMPONENT(BObjHUD);

using platform::Vec2;
using platform::Vec3;

namespace {

platform::Quat ScreenTurn(float degrees) { return platform::Quat::AngleAxis(degrees, Vec3::Forward()); }

bool Finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

bool SameBits(platform::Quat a, platform::Quat b) {
  auto same = [](float x, float y) { return std::bit_cast<uint32_t>(x) == std::bit_cast<uint32_t>(y); };
  return same(a.x, b.x) && same(a.y, b.y) && same(a.z, b.z) && same(a.w, b.w);
}

// Pixels per canvas unit of a canvas rectangle, or 0 when it has none to give (no canvas,
// or one not laid out yet).
float ScaleOf(const platform::UiRect* canvasRtf) {
  float s = canvasRtf ? canvasRtf->Node().LocalScale().x : 0.0f;
  return s > 0 && std::isfinite(s) ? s : 0.0f;
}

// The centre handle moves nothing by dragging: one listener that does nothing, shared.
const BObjHUDHandle::PointCallback& IgnoreDrag() {
  static const BObjHUDHandle::PointCallback kIgnore = [](BObjHUDHandle*, Vec2) {};
  return kIgnore;
}

int PointerOf(const BObjHUDHandle* handle) {
  return handle ? handle->PointerId() : TouchController_WithStage::kAnyPointer;
}

}  // namespace

float BObjHUD::MinTouchTargetPixels(const platform::Screen& screen) {
  if (!screen.DpiReported()) return kFallbackTouchTargetPixels;
  return kTouchTargetMillimetres / 25.4f * screen.Dpi();
}

void BObjHUD::Awake() {
  // Said once here rather than at every press.
  if (!_center || !_rotationZ)
    platform::Log::Errorf("[BObjHUD.Awake] {}: {} is not set", GetObject().Name(), !_center ? "_center" : "_rotationZ");
}

void BObjHUD::Init(BalancingObject* balancingObject, TouchedCallback onTouched) {
  _onTouched = std::move(onTouched);
  _balancingObject = balancingObject;
  _selfRtf = GetComponent<platform::UiRect>();
  _canvas = GetComponentInParent<platform::UiCanvas>(true);
  _canvasRtf = _canvas ? _canvas->GetComponent<platform::UiRect>() : nullptr;
  // Before the canvas's first layout pass there is no scale yet: one unit per pixel.
  float s = ScaleOf(_canvasRtf.Get());
  _canvasScale = s > 0 ? s : 1.0f;
  FitTouchTargets();
  PlaceOnObject();
  if (BObjHUDHandle* center = _center.Get())
    center->Init([this](BObjHUDHandle* h, Vec2 p) { OnDownCenter(h, p); },
                 [this](BObjHUDHandle* h, Vec2 p) { OnUpCenter(h, p); }, IgnoreDrag());
  if (BObjHUDHandle* turn = _rotationZ.Get())
    turn->Init([this](BObjHUDHandle* h, Vec2 p) { OnDownRotationZ(h, p); },
               [this](BObjHUDHandle* h, Vec2 p) { OnUpRotationZ(h, p); },
               [this](BObjHUDHandle* h, Vec2 p) { OnDragRotationZ(h, p); });
  VisibleRotationHUD(false);
  _downHandle.Reset();
}

void BObjHUD::FitTouchTargets() {
  platform::UiRect* center = _center ? _center->GetComponent<platform::UiRect>() : nullptr;
  platform::UiRect* turn = _rotationZ ? _rotationZ->GetComponent<platform::UiRect>() : nullptr;
  platform::UiRect* line = _line ? _line->GetComponent<platform::UiRect>() : nullptr;
  if (!_authoredKept) {
    _authoredKept = true;
    if (center) _centerSize = center->Size;
    if (turn) _rotationSize = turn->Size, _rotationPosition = turn->AnchoredPosition;
    if (line) _lineSize = line->Size, _linePosition = line->AnchoredPosition;
  }
  const float least = MinTouchTargetPixels(GetEngine().GetScreen()) / _canvasScale;
  auto grown = [least](Vec2 size) { return Vec2{std::max(size.x, least), std::max(size.y, least)}; };
  if (center) {
    center->Size = grown(_centerSize);
    center->Node().SetLocalScale({1, 1, 1});
  }
  if (turn) {
    turn->Size = grown(_rotationSize);
    turn->AnchoredPosition = _rotationPosition;
  }
  if (line) {
    line->Size = _lineSize;
    line->AnchoredPosition = _linePosition;
    line->Node().SetLocalRotation(platform::Quat::Identity());
  }
  _turnPlace = {};
  _turnPlaced = false;
  auto keepFitted = [&] {
    if (center) _fittedCenterSize = center->Size;
    if (turn) _fittedTurnPosition = turn->AnchoredPosition;
    if (line) _fittedLineSize = line->Size;
  };
  if (!center || !turn) return keepFitted();
  // Two targets that overlap cannot be told apart by a finger: the turn handle moves out
  // along its line, and the line grows with it.
  float apart = _rotationPosition.Length();
  float needed = (std::max(center->Size.x, center->Size.y) + std::max(turn->Size.x, turn->Size.y)) * 0.5f;
  if (apart > 1e-3f && apart < needed) {
    turn->AnchoredPosition = _rotationPosition * (needed / apart);
    if (line) line->Size.y = _lineSize.y + (needed - apart);
  }
  keepFitted();
}

float BObjHUD::FittedCentreRadiusPixels() const {
  return std::min(_fittedCenterSize.x, _fittedCenterSize.y) * 0.5f * _canvasScale;
}

float BObjHUD::CentreRadiusPixels() const {
  platform::UiRect* center = _center ? _center->GetComponent<platform::UiRect>() : nullptr;
  return center ? std::min(center->Size.x, center->Size.y) * 0.5f * _canvasScale * center->Node().LocalScale().x : 0.0f;
}

void BObjHUD::SetCentreRadiusPixels(float radius) {
  platform::UiRect* center = _center ? _center->GetComponent<platform::UiRect>() : nullptr;
  const float fitted = FittedCentreRadiusPixels();
  if (!center || !std::isfinite(radius) || radius <= 0 || fitted <= 0) return;
  // Scaled as a whole, so that its pictures shrink with the place a finger can press.
  const float k = std::min(1.0f, radius / fitted);
  if (center->Node().LocalScale().x != k) center->Node().SetLocalScale({k, k, 1});
}

float BObjHUD::TurnRadiusPixels() const {
  platform::UiRect* turn = _rotationZ ? _rotationZ->GetComponent<platform::UiRect>() : nullptr;
  return turn ? std::min(turn->Size.x, turn->Size.y) * 0.5f * _canvasScale : 0.0f;
}

float BObjHUD::FittedTurnReachPixels() const { return _fittedTurnPosition.Length() * _canvasScale; }

void BObjHUD::SetTurnPlace(const HandleLayout::TurnPlace& place) {
  platform::UiRect* turn = _rotationZ ? _rotationZ->GetComponent<platform::UiRect>() : nullptr;
  platform::UiRect* line = _line ? _line->GetComponent<platform::UiRect>() : nullptr;
  const float base = _fittedTurnPosition.Length();
  if (!turn || base <= 1e-3f || !std::isfinite(place.offsetDegrees) || !std::isfinite(place.reach)) return;
  _turnPlace = place;
  _turnPlaced = true;
  // In the HUD's frame, which turns with the object: the authored direction is up.
  const float reach = place.reach / _canvasScale;
  const Vec2 along = HandleLayout::Direction(place.offsetDegrees);
  turn->AnchoredPosition = along * reach;
  if (line) {
    line->AnchoredPosition = along * _linePosition.Length();
    line->Size.y = std::max(0.0f, _fittedLineSize.y + (reach - base));
    line->Node().SetLocalRotation(ScreenTurn(place.offsetDegrees));
  }
}

std::optional<Vec2> BObjHUD::OriginOnScreen() const {
  BalancingObject* object = _balancingObject.Get();
  platform::Camera* camera = platform::Camera::Main();
  if (!object || !camera) return std::nullopt;
  const Vec3 s = camera->WorldToScreenPoint(object->MainModelPosition());
  const Vec2 p{s.x, s.y};
  return Finite(p) ? std::optional<Vec2>(p) : std::nullopt;
}

void BObjHUD::PlaceOnObject() {
  BalancingObject* object = _balancingObject.Get();
  platform::UiRect* self = _selfRtf.Get();
  platform::Camera* camera = platform::Camera::Main();
  if (!object || !self || !camera) return;
  Vec3 screen = camera->WorldToScreenPoint(object->MainModelPosition());
  Vec2 at{screen.x / _canvasScale, screen.y / _canvasScale};
  if (!Finite(at)) return;
  self->AnchoredPosition = at;
  // The turn SetRotation would give, set only when it differs: a HUD over an object at rest
  // would otherwise mark its whole subtree moved every frame, for the same placement.
  const platform::Quat turn = ScreenTurn(object->MainModelRotationZ());
  const platform::SceneNode* parent = Node().Parent();
  const platform::Quat local = parent ? parent->Rotation().Inverse() * turn : turn;
  if (!SameBits(local.Normalized(), Node().LocalRotation())) Node().SetLocalRotation(local);
}

void BObjHUD::Update() {
  // While the turn handle is held the HUD stays where the drag put it.
  if (_downHandle) return;
  PlaceOnObject();
}

void BObjHUD::VisibleRotationHUD(bool visible) {
  // Each showing starts from the authored place; the stage's layout moves it from there.
  if (visible && _turnPlaced && !_downHandle) SetTurnPlace({0, FittedTurnReachPixels()}), _turnPlaced = false;
  if (BObjHUDHandle* turn = _rotationZ.Get()) turn->GetObject().SetActive(visible);
  if (platform::SceneObject* line = _line.Get()) line->SetActive(visible);
}

void BObjHUD::DropHold() {
  TouchController_WithStage* tc = TouchController_WithStage::Current(GetScene());
  BalancingObject* object = _balancingObject.Get();
  if (tc && object && tc->HandlingObject() == object) tc->StopHandling();
}

void BObjHUD::Release() {
  DropHold();
  _canvas.Reset();
  _canvasRtf.Reset();
  _balancingObject.Reset();
}

void BObjHUD::OnDisable() {
  // A hidden handle never hears its release: the object must not go on following a
  // finger that pressed a handle nobody sees any more.
  DropHold();
  _downHandle.Reset();
}

// --- Centre handle --------------------------------------------------------------------

void BObjHUD::OnDownCenter(BObjHUDHandle* handle, Vec2) {
  TouchController_WithStage* tc = TouchController_WithStage::Of(GetScene());
  // A second finger neither takes the held object away nor switches the turn handle.
  if (tc && tc->HeldByOther(PointerOf(handle))) return;
  if (TouchedCallback touched = _onTouched) touched(this);
  if (tc) tc->StartHandling(_balancingObject.Get(), PointerOf(handle));
  if (tc && tc->HandlingObject()) GameSounds::Play(GetScene(), SoundCue::Pick);
}

void BObjHUD::OnUpCenter(BObjHUDHandle* handle, Vec2) {
  TouchController_WithStage* tc = TouchController_WithStage::Of(GetScene());
  if (!tc || tc->HeldByOther(PointerOf(handle))) return;
  if (tc->HandlingObject()) GameSounds::Play(GetScene(), SoundCue::Place);
  tc->StopHandling();
}

// --- Turn handle ----------------------------------------------------------------------

void BObjHUD::OnDownRotationZ(BObjHUDHandle* handle, Vec2) { _downHandle = handle; }

void BObjHUD::OnUpRotationZ(BObjHUDHandle*, Vec2) { _downHandle.Reset(); }

void BObjHUD::OnDragRotationZ(BObjHUDHandle* handle, Vec2 point) {
  if (!handle || _downHandle.Get() != handle) return;
  platform::UiRect* self = _selfRtf.Get();
  // The scale is read anew: the arithmetic follows a canvas that changed since Init.
  float s = ScaleOf(_canvasRtf.Get());
  if (!self || s <= 0 || !Finite(point)) return;
  Vec2 v{point.x / s - self->AnchoredPosition.x, point.y / s - self->AnchoredPosition.y};
  float length = v.Length();
  v = length > 0.00001f ? v / length : Vec2{};
  // Counter-clockwise from screen up, -180 to 180; 0 on the HUD's own origin.
  float t = length > 0.00001f ? std::acos(std::clamp(v.y, -1.0f, 1.0f)) * platform::kRad2Deg : 0.0f;
  if (v.x > 0) t = -t;
  // A handle set round its object by an offset turns the object by the finger's angle less it.
  ApplyTurn(_turnPlaced ? std::remainder(t - _turnPlace.offsetDegrees, 360.0f) : t);
}

void BObjHUD::ApplyTurn(float t) {
  Node().SetRotation(ScreenTurn(t));
  if (BalancingObject* object = _balancingObject.Get()) object->SetMainModelRotationZ(t);
}

void BObjHUD::TurnBy(float degrees) {
  BalancingObject* object = _balancingObject.Get();
  if (!object || !std::isfinite(degrees)) return;
  float t = std::remainder(object->MainModelRotationZ() + degrees, 360.0f);  // -180..180
  ApplyTurn(t);
}

void BObjHUD::NudgeBy(Vec2 delta) {
  BalancingObject* object = _balancingObject.Get();
  if (!object || !Finite(delta)) return;
  const platform::Vec3 p = object->MainModelPosition();
  object->SetMainModelPosition({p.x + delta.x, p.y + delta.y, p.z});
}
