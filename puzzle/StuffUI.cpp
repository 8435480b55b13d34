/*
 * Turns presses and drags on three handles into turns and moves of one piece, and keeps the group
 * over that piece on screen. Init stores the piece, lays the handles out and gives each the same
 * three callbacks. A press records the handle in _handlingUI; until release, OnDrag routes by its
 * type and FixedUpdate leaves the group alone. Pointer and camera points are in pixels, anchored
 * positions in canvas units, and CanvasScale converts between them. Angles are degrees, positive
 * counter-clockwise.
 */
#include "puzzle/StuffUI.h"

#include <algorithm>
#include <cmath>

#include "platform/camera/Camera.h"
#include "platform/core/Log.h"
#include "platform/math/Quat.h"
#include "puzzle/TouchController.h"
#include "sound/GameSounds.h"

POISE_COMPONENT(StuffUI);

using platform::Vec2;
using platform::Vec3;

namespace {

// A counter-clockwise turn by `deg` in the screen plane.
Vec2 Turn(Vec2 v, float deg) {
  float r = deg * platform::kDeg2Rad;
  float c = std::cos(r), s = std::sin(r);
  return {v.x * c - v.y * s, v.x * s + v.y * c};
}

// A vector too short to have a direction becomes zero instead of being divided by almost nothing;
// the drag code relies on this when the pointer is on the centre or has not moved.
Vec2 Normalized(Vec2 v) {
  float len = v.Length();
  return len > 0.00001f ? v / len : Vec2{};
}

Vec2 ScreenOf(platform::Camera* camera, Vec3 world) {
  if (!camera) return {};
  Vec3 p = camera->WorldToScreenPoint(world);
  return {p.x, p.y};
}

platform::Quat ScreenTurn(float deg) { return platform::Quat::AngleAxis(deg, Vec3::Forward()); }

}  // namespace

void StuffUI::Awake() {
  // Only reports: the methods below test these references before use and skip the part that is
  // missing.
  const struct {
    const char* name;
    bool wired;
  } fields[] = {{"_align", bool(_align)},
                {"_handleTranslate", bool(_handleTranslate)},
                {"_handleRotationZ", bool(_handleRotationZ)},
                {"_handleRotationY", bool(_handleRotationY)}};
  for (const auto& f : fields)
    if (!f.wired) platform::Log::Errorf("[StuffUI.Awake] {}: {} is not wired", GetObject().Name(), f.name);
}

float StuffUI::CanvasScale() const {
  // Pixels per canvas unit. At a scale of 2, a point 200 pixels across lies at 100 units. Callers
  // divide by the result, so it must stay positive and finite.
  float s = _canvasRtf ? _canvasRtf->Node().LocalScale().x : 1.0f;
  // Before the first layout pass, or on a collapsed canvas, stay at one unit per pixel.
  return s > 0 && std::isfinite(s) ? s : 1.0f;
}

void StuffUI::Init(const PuzzlePiece& puzzlePiece, TouchedCallback onTouchedStuffUI) {
  _puzzlePiece = puzzlePiece;
  _stuff = puzzlePiece.Stuff;
  _canvas = GetComponentInParent<platform::UiCanvas>(true);
  // Found before SetAlignPosition, which already needs the scale.
  _canvasRtf = _canvas ? _canvas->GetComponent<platform::UiRect>() : nullptr;
  _onTouchedStuffUI = std::move(onTouchedStuffUI);
  SetAlignPosition();
  HideRotationUI();
}

void StuffUI::SetAlignPosition() {
  ::Stuff* stuff = _stuff.Get();
  if (!stuff) return;
  float s = CanvasScale();
  platform::Camera* camera = platform::Camera::Main();
  Vec2 c = ScreenOf(camera, stuff->CenterPointPosition());
  Vec2 py = ScreenOf(camera, stuff->RotationYPointPosition());
  Vec2 pz = ScreenOf(camera, stuff->RotationZPointPosition());
  float z = stuff->ZAngle();
  float w = stuff->WeightForPointPosition();
  // The weight stretches the marker's offset from the centre: 1 puts the handle on the marker, 2
  // twice as far out.
  Vec2 oY = (py - c) / s * w;
  Vec2 oZ = (pz - c) / s * w;
  // The handles sit on the align rectangle, which is itself turned by z, so that turn is taken out
  // here. With z = 90, an offset of (0, 100) is stored as (100, 0), and the rectangle's turn
  // brings it back to (0, 100) on screen.
  Vec2 hY = Turn(oY, -z);
  Vec2 hZ = Turn(oZ, -z);
  if (_align) {
    _align->AnchoredPosition = {c.x / s, c.y / s};
    _align->Node().SetRotation(ScreenTurn(z));
  }
  auto down = [this](UI_StuffHandle* ui, Vec2 p) { OnDownPoint(ui, p); };
  auto up = [this](UI_StuffHandle* ui, Vec2 p) { OnUpPoint(ui, p); };
  auto drag = [this](UI_StuffHandle* ui, Vec2 p) { OnDrag(ui, p); };
  if (_handleTranslate) _handleTranslate->Init(stuff, {0, 0}, down, up, drag);
  if (_handleRotationZ) _handleRotationZ->Init(stuff, hZ, down, up, drag);
  if (_handleRotationY) _handleRotationY->Init(stuff, hY, down, up, drag);
  // Kept as both the place the Y handle returns to and the direction its drags are measured along.
  _yHome = hY;
  _yTravel = 0;
  if (platform::UiRect* arc = _depthArc.Get()) {
    // Through the handle's rest point on both sides of the centre, along its direction;
    // the picture's ellipse centre sits a quarter of its height below its top edge.
    const float reach = hY.Length(), degrees = std::atan2(hY.y, hY.x) * 57.29578f;
    // With a reach of 100 the arc is 224 by 60 and is shifted by 15; with a reach of 50 the height
    // stays at the minimum of 40.
    arc->Size = {2 * reach + 24, std::max(40.0f, reach * 0.6f)};
    arc->AnchoredPosition = Turn({0, -arc->Size.y * 0.25f}, degrees);
    arc->Node().SetRotation(ScreenTurn(degrees));
  }
}

void StuffUI::OnDownPoint(UI_StuffHandle* ui, Vec2 point) {
  // Comes first, so the owner can hide the previous group's turning handles and show this one's.
  if (_onTouchedStuffUI) _onTouchedStuffUI(this);
  _handlingUI = ui;
  _handlingUIBeginPoint = point;
  _yTravel = 0;
  if (TouchController* tc = TouchController::Of(GetScene()); tc && ui) {
    tc->StartHandling(ui->GetStuff(), ui->StuffHandleType());
    GameSounds::Play(GetScene(), SoundCue::Pick);
  }
}

void StuffUI::OnUpPoint(UI_StuffHandle* ui, Vec2) {
  // The Y handle slid with the finger, so it goes back to rest; the piece keeps its turn.
  if (ui && ui == _handleRotationY.Get()) ui->SetAnchoredPosition(_yHome);
  _yTravel = 0;
  if (_handlingUI) GameSounds::Play(GetScene(), SoundCue::Place);
  _handlingUI.Reset();
  if (TouchController* tc = TouchController::Of(GetScene())) tc->StopHandling();
}

void StuffUI::OnDrag(UI_StuffHandle* ui, Vec2 point) {
  // Drags from a handle other than the one held are ignored, as with a second finger.
  if (!_handlingUI || _handlingUI.Get() != ui) return;
  switch (ui->StuffHandleType()) {
    case EStuffHandleType::RotationY: UpdateRotationY(point); break;
    case EStuffHandleType::RotationZ: UpdateRotationZ(point); break;
    case EStuffHandleType::Translate: break;  // the touch controller moves it in the fixed step
  }
}

void StuffUI::UpdateRotationZ(Vec2 pos) {
  if (!_align || !_handleRotationZ) return;
  float s = CanvasScale();
  Vec2 a = _align->AnchoredPosition;
  float r = _handleRotationZ->AnchoredPosition().Length();
  // The pointer in canvas units, relative to the centre and brought to the handle's distance. Only
  // its direction affects the angle.
  Vec2 d = Normalized(pos / s - a) * r;
  const Vec2 up{0, 1};
  float denom = std::sqrt(Vec2::Dot(up, up) * Vec2::Dot(d, d));
  // The angle from straight up, 0..180. The clamp keeps rounding from pushing acos out of its
  // domain, and a pointer on the centre gives 0.
  float theta = denom < 1e-15f ? 0.0f : std::acos(std::clamp(Vec2::Dot(up, d) / denom, -1.0f, 1.0f)) * 57.29578f;
  // Acos cannot tell left from right, and the right side is clockwise: a pointer directly right of
  // the centre gives -90, directly left 90.
  if (d.x > 0) theta = -theta;
  if (::Stuff* stuff = _handlingUI ? _handlingUI->GetStuff() : nullptr) stuff->RotationZ(theta);
  // Turned here because FixedUpdate does not follow the piece while a handle is held.
  _align->Node().SetRotation(ScreenTurn(theta));
}

void StuffUI::TurnBy(float degrees) {
  ::Stuff* stuff = _stuff.Get();
  if (!stuff || !std::isfinite(degrees)) return;
  // Wrapped to -180..180: 170 plus 20 becomes -170.
  const float theta = std::remainder(stuff->ZAngle() + degrees, 360.0f);
  stuff->RotationZ(theta);
  if (_align) _align->Node().SetRotation(ScreenTurn(theta));
}

void StuffUI::NudgeBy(Vec2 delta) {
  ::Stuff* stuff = _stuff.Get();
  if (!stuff || !std::isfinite(delta.x) || !std::isfinite(delta.y)) return;
  platform::SceneNode& node = stuff->Node();
  const Vec3 p = node.Position();
  // The step is in world units, and the depth is left as it was.
  node.SetPosition({p.x + delta.x, p.y + delta.y, p.z});
}

void StuffUI::UpdateRotationY(Vec2 pos) {
  if (!_align || !_handleRotationY) return;
  // The direction is the handle's at rest: the handle itself moves with the finger.
  Vec2 h = _yHome;
  Vec2 delta = pos - _handlingUIBeginPoint;
  float m = delta.Length();
  // The rest direction is stored relative to the align rectangle, so its current turn is added
  // before comparing with pointer movement on screen.
  Vec2 u = Normalized(Turn(h, _align->Node().EulerAngles().z));
  // The whole length of the step counts, and the direction only decides its sign: 20 pixels
  // outward turn the piece by 10 degrees, 20 pixels inward by -10.
  if (Vec2::Dot(u, Normalized(delta)) < 0) m = -m;
  if (::Stuff* stuff = _handlingUI ? _handlingUI->GetStuff() : nullptr) stuff->RotationY(m * 0.5f);
  // RotationY adds to the present turn, so each event must bring only the movement since the last
  // one.
  _handlingUIBeginPoint = pos;
  // Along its direction with the finger, as far out as it rests and never onto the centre.
  const float reach = h.Length();
  // Limits the handle, not the piece, which goes on turning. With a reach of 100 the travel stays
  // in -75..100, so the handle is 25 to 200 units from the centre.
  _yTravel = std::clamp(_yTravel + m / CanvasScale(), -0.75f * reach, reach);
  _handleRotationY->SetAnchoredPosition(h + Normalized(h) * _yTravel);
}

void StuffUI::FollowCentre() {
  // Uses _align and _stuff unchecked; both callers test them first.
  float s = CanvasScale();
  Vec2 c = ScreenOf(platform::Camera::Main(), _stuff->CenterPointPosition());
  _align->AnchoredPosition = {c.x / s, c.y / s};
}

void StuffUI::Update() {
  if (!_align || !_stuff) return;
  // Followed every frame while the piece is being moved, since FixedUpdate stands aside during a
  // hold.
  if (_handlingUI && _handlingUI->StuffHandleType() == EStuffHandleType::Translate) FollowCentre();
}

void StuffUI::FixedUpdate() {
  // During a Z drag the rectangle has to stay put, because UpdateRotationZ measures the pointer
  // from its position.
  if (!_align || !_stuff || _handlingUI) return;
  FollowCentre();
  _align->Node().SetRotation(ScreenTurn(_stuff->ZAngle()));
}

void StuffUI::HideRotationUI() {
  if (_handleRotationY) _handleRotationY->GetObject().SetActive(false);
  if (_depthArc) _depthArc->GetObject().SetActive(false);
  if (_handleRotationZ) _handleRotationZ->GetObject().SetActive(false);
}

void StuffUI::ShowRotationUI() {
  if (_handleRotationY) _handleRotationY->GetObject().SetActive(_puzzlePiece.UseRotationY);
  if (_depthArc) _depthArc->GetObject().SetActive(_puzzlePiece.UseRotationY);
  if (_handleRotationZ) _handleRotationZ->GetObject().SetActive(true);
}

void StuffUI::OnMove(Vec2, Vec2 newPos) {
  ::Stuff* stuff = _stuff.Get();
  platform::Camera* camera = platform::Camera::Main();
  if (!stuff || !camera) return;
  Vec3 w = camera->ScreenToWorldPoint({newPos.x, newPos.y, 0});
  // Only x and y come from the screen point.
  stuff->Node().SetPosition({w.x, w.y, stuff->Node().Position().z});
}
