/*
 * Solves a puzzle by dragging the on-screen handles of its pieces to the poses in the answer key.
 * StartAttempt reads the key and plans a parking slot for each piece; Arrange then parks them all,
 * last piece first, and places them one by one in the key's placement order. Each call looks at
 * the scene afresh and queues at most one gesture, so the result of a gesture is judged in a later
 * call. The phase, the cursor into the current order and the step of the current piece carry the
 * progress between calls. With a human hand in the context, aims are shifted by random misses and
 * the final check is judged by limits of its own.
 */
#include "autoplay/PuzzlePlayer.h"

#include <algorithm>
#include <cmath>

#include "autoplay/IngameScreen.h"
#include "autoplay/Outline.h"
#include "platform/math/Quat.h"
#include "platform/scene/SceneObject.h"

namespace autoplay {

namespace {

using platform::Vec2;
using platform::Vec3;

constexpr const char* kPuzzleButton = "UI/Lobby/BTN_PuzzleMode";
constexpr const char* kGroups = "UI/Ingame/StuffUIRoot";
constexpr const char* kMove = "Align/HandleTranslate";
constexpr const char* kTurnZ = "Align/HandleRotationZ";
constexpr const char* kTurnY = "Align/HandleRotationY";

Vec2 Centre(const platform::ScreenRect& r) { return r.Center(); }
bool Empty(const platform::ScreenRect& r) { return r.Size().x <= 0 || r.Size().y <= 0; }

}  // namespace

std::string PuzzlePlayer::PiecePath(int piece) const {
  return _key.rootName + "/" + _key.pieces[static_cast<size_t>(piece)].name;
}

// Handle groups are matched to pieces by order alone: the group of piece 2 is the third living
// child. Children waiting to be destroyed are skipped, as they would shift that count.
platform::SceneObject* PuzzlePlayer::Group(PlayContext& ctx, int piece) const {
  platform::SceneObject* root = ctx.view.Find(kGroups);
  if (!root) return nullptr;
  int i = 0;
  for (platform::SceneNode* child : root->Node().Children()) {
    if (child->Object().IsDestroyRequested()) continue;
    if (i++ == piece) return &child->Object();
  }
  return nullptr;
}

// Fills in whatever it finds, even when it returns false, so the pointers may be used only after a
// true result.
bool PuzzlePlayer::See(PlayContext& ctx, int piece, Seen& out) const {
  out.body = ctx.view.Find(PiecePath(piece));
  out.model = ctx.view.Find(_key.rootName + "/" + _key.pieces[static_cast<size_t>(piece)].modelPath);
  out.group = Group(ctx, piece);
  return out.body && out.model && out.group && out.group->ActiveInHierarchy();
}

// Returns a point where a press reaches this handle and not one drawn over it, or nothing when the
// handle is missing, has no area or is covered at every grid point.
std::optional<Vec2> PuzzlePlayer::FreePoint(PlayContext& ctx, int piece, const char* handle) const {
  platform::SceneObject* group = Group(ctx, piece);
  platform::SceneNode* node = group ? group->Node().Find(handle) : nullptr;
  if (!node) return std::nullopt;
  platform::ScreenRect target = SceneView::RectOf(&node->Object());
  if (Empty(target)) return std::nullopt;
  // What is drawn later covers it: the later handles of its own group and every handle of
  // the groups after it.
  std::vector<platform::ScreenRect> above;
  // The root can't be null here, since the handle was found in a group below it.
  platform::SceneObject* root = ctx.view.Find(kGroups);
  bool after = false;
  for (platform::SceneNode* g : root->Node().Children()) {
    if (g->Object().IsDestroyRequested()) continue;
    for (const char* h : {kMove, kTurnZ, kTurnY}) {
      platform::SceneNode* n = g->Find(h);
      if (!n) continue;
      if (after) {
        platform::ScreenRect r = SceneView::RectOf(&n->Object());
        if (!Empty(r)) above.push_back(r);
      }
      // Set after the test above, so the handle doesn't count as covering itself.
      if (n == node) after = true;
    }
  }
  // The free point nearest the middle, on a grid over the inner part of the handle.
  std::optional<Vec2> best;
  float bestDist = 1e9f;
  Vec2 c = Centre(target), size = target.Size();
  // Seven by seven points, up to 3 * 0.12 = 0.36 of the size from the middle: on a handle 100
  // pixels wide, 36 pixels to either side, which keeps presses away from the edge.
  for (int iy = -3; iy <= 3; ++iy) {
    for (int ix = -3; ix <= 3; ++ix) {
      Vec2 p{c.x + size.x * 0.12f * static_cast<float>(ix), c.y + size.y * 0.12f * static_cast<float>(iy)};
      bool covered = false;
      for (const auto& r : above) covered = covered || r.Contains(p);
      float d = (p - c).Length();
      if (!covered && d < bestDist) best = p, bestDist = d;
    }
  }
  return best;
}

// Drags the piece through world points, projected to the screen now, before the gesture plays.
// Returns false, with nothing queued, when no part of the move handle is free.
bool PuzzlePlayer::MovePiece(PlayContext& ctx, int piece, const std::vector<Vec3>& path) {
  std::optional<Vec2> press = FreePoint(ctx, piece, kMove);
  if (!press) return false;
  std::vector<Vec2> points;
  for (Vec3 w : path) points.push_back(SceneView::ToScreen(w));
  ctx.hands.Drag(*press, points);
  return true;
}

// Gathers what both turns need. The centre of the move handle serves as the centre of the turn,
// while the press point may lie off the middle of the turning handle.
bool PuzzlePlayer::Grip(PlayContext& ctx, int piece, const char* handle, Grasp& out) const {
  if (!See(ctx, piece, out.seen)) return false;
  std::optional<Vec2> press = FreePoint(ctx, piece, handle);
  platform::SceneNode* move = out.seen.group->Node().Find(kMove);
  platform::SceneNode* h = out.seen.group->Node().Find(handle);
  if (!press || !move || !h) return false;
  out.press = *press;
  out.centre = Centre(SceneView::RectOf(&move->Object()));
  out.handle = Centre(SceneView::RectOf(&h->Object()));
  return true;
}

bool PuzzlePlayer::TurnZ(PlayContext& ctx, int piece, float target) {
  Grasp g;
  if (!Grip(ctx, piece, kTurnZ, g)) return false;
  // The pointer's direction from the centre sets the turn: straight up is 0, left +90.
  Vec2 c = g.centre;
  // At least 60 pixels out, so that a press close to the centre still gives a clear direction.
  float radius = std::max(60.0f, (g.press - c).Length());
  float from = g.seen.body->Node().EulerAngles().z;
  float d = AngleDelta(target, from);
  // Steps of at most 15 degrees keep the finger on the circle and the direction of the turn plain.
  // From 170 to -170 the difference is 20, so two steps lead through 180 to 190, which is the same
  // angle as -170.
  int steps = std::max(1, static_cast<int>(std::ceil(std::fabs(d) / 15.0f)));
  std::vector<Vec2> arc;
  for (int i = 1; i <= steps; ++i) {
    float a = (from + d * static_cast<float>(i) / static_cast<float>(steps)) * platform::kDeg2Rad;
    arc.push_back({c.x - std::sin(a) * radius, c.y + std::cos(a) * radius});
  }
  ctx.hands.Drag(g.press, arc);
  return true;
}

bool PuzzlePlayer::TurnY(PlayContext& ctx, int piece, float target) {
  Grasp g;
  if (!Grip(ctx, piece, kTurnY, g)) return false;
  // Half a degree per pixel along the handle's direction, away from the centre for more.
  Vec2 u = g.handle - g.centre;
  // Handles less than a pixel apart give no usable direction, and dividing by a zero length would
  // spoil the aim.
  if (u.Length() < 1) return false;
  u = u / u.Length();
  float d = AngleDelta(target, g.seen.model->Node().EulerAngles().y);
  // Two pixels per degree: a turn of 45 degrees drags 90 pixels, cut into 8 steps of at most 12
  // pixels, or 6 degrees, each.
  ctx.hands.Trace(g.press, {g.press + u * (d * 2.0f)}, 12.0f);
  return true;
}

Vec3 PuzzlePlayer::Missed(PlayContext& ctx, Vec3 aim) const {
  if (!ctx.human) return aim;
  const Vec2 o = SceneView::ToScreen(aim);
  // Pixels per world unit along each axis, measured at the aim itself, turn a miss on the screen
  // into one on the stage: at 100 pixels a unit, 25 pixels become 0.25. The lower bound keeps the
  // division below from meeting zero.
  const float px = std::max(1e-3f, Vec2::Distance(SceneView::ToScreen(aim + Vec3{1, 0, 0}), o));
  const float py = std::max(1e-3f, Vec2::Distance(SceneView::ToScreen(aim + Vec3{0, 1, 0}), o));
  const Vec2 miss = ctx.human->Miss(ctx.view.ScreenSize());
  return {aim.x + miss.x / px, aim.y + miss.y / py, aim.z};
}

float PuzzlePlayer::TurnAim(PlayContext& ctx, float degrees) const {
  return ctx.human ? degrees + ctx.human->TurnMiss() : degrees;
}

// Sends a human hand through the placing steps again from the first piece, without parking and
// with fresh misses. Without one it changes nothing and returns false.
bool PuzzlePlayer::Rearrange(PlayContext& ctx) {
  if (!ctx.human) return false;
  _phase = Phase::Place;
  _cursor = 0;
  _tries = 0;
  _step = PieceStep::Lift;
  return true;
}

PuzzlePlayer::PuzzlePlayer() : AttemptPlayer({"puzzle", screen::kMapPuzzleTab, kPuzzleButton, "puzzle mode", kAttemptFrames}) {}

bool PuzzlePlayer::StartAttempt(PlayContext& ctx, int index) {
  if (_list.empty()) {
    std::string error;
    _list = PuzzleListFromContent(&error);
    if (_list.empty()) {
      ctx.Fail("no puzzles to play: " + error);
      return false;
    }
  }
  std::string error;
  // The index is wrapped, so one past the end of the list starts again at its first puzzle.
  if (!ReadPuzzleKey(_list[static_cast<size_t>(index) % _list.size()], _key, &error)) {
    ctx.Fail(error);
    return false;
  }
  size_t n = _key.pieces.size();
  // The widest pieces go to the low row, which spans the whole width.
  _parkOrder.clear();
  for (size_t i = 0; i < n; ++i) _parkOrder.push_back(static_cast<int>(n - 1 - i));
  std::vector<int> byWidth = _parkOrder;
  // The sort is stable, so pieces of equal width keep their parking order and the slots come out
  // the same each time.
  std::stable_sort(byWidth.begin(), byWidth.end(),
                   [this](int a, int b) { return _key.pieces[a].halfWidth > _key.pieces[b].halfWidth; });
  // The low row takes the odd piece: 5 pieces give 3 low, at x -1.75, 0 and 1.75, and 2 high, at
  // -2.2 and 0.2. A piece alone in its row goes to the middle of it.
  size_t low = (n + 1) / 2, high = n - low;
  _slots.assign(n, {});
  for (size_t k = 0; k < n; ++k) {
    bool lowRow = k < low;
    size_t count = lowRow ? low : high, at = lowRow ? k : k - low;
    float x0 = lowRow ? -1.75f : -2.2f, x1 = lowRow ? 1.75f : 0.2f;
    float x = count > 1 ? x0 + (x1 - x0) * static_cast<float>(at) / static_cast<float>(count - 1) : (x0 + x1) * 0.5f;
    _slots[static_cast<size_t>(byWidth[k])] = {x, lowRow ? kParkLowY : kParkHighY, 0};
  }
  _placeOrder = _key.PlacementOrder();
  _phase = Phase::Park;
  _cursor = 0;
  _tries = 0;
  _step = PieceStep::Lift;
  return true;
}

void PuzzlePlayer::ParkNext(PlayContext& ctx) {
  if (_cursor >= _parkOrder.size()) {
    _phase = Phase::Place;
    _cursor = 0;
    _step = PieceStep::Lift;
    return;
  }
  int piece = _parkOrder[_cursor];
  Seen s;
  if (!See(ctx, piece, s)) return ctx.Fail("cannot see piece " + PiecePath(piece) + " or its handles");
  Vec3 at = s.body->Node().Position(), slot = _slots[static_cast<size_t>(piece)];
  ++_cursor;
  // Goes to the slot's height first and only then sideways to its place in the row.
  if (!MovePiece(ctx, piece, {{at.x, slot.y, 0}, slot})) ctx.Fail("cannot press the move handle of " + PiecePath(piece));
}

void PuzzlePlayer::PlaceNext(PlayContext& ctx) {
  if (_cursor >= _placeOrder.size()) {
    _phase = Phase::Placed;
    return;
  }
  int piece = _placeOrder[_cursor];
  const PieceKey& k = _key.pieces[static_cast<size_t>(piece)];
  Seen s;
  if (!See(ctx, piece, s)) return ctx.Fail("cannot see piece " + PiecePath(piece) + " or its handles");
  Vec3 at = s.body->Node().Position();
  Vec3 above{k.position.x, kLaneY, 0};
  bool ok = true;
  switch (_step) {
    case PieceStep::Lift:
      // The sideways leg is made at lane height; the legs before it keep the piece's own x.
      ok = MovePiece(ctx, piece, {{at.x, std::min(at.y, kParkLowY), 0}, {at.x, kLaneY, 0}, above});
      _step = PieceStep::TurnZ;
      _shifts = 0;
      break;
    case PieceStep::TurnZ:
    case PieceStep::TurnY: {
      const bool z = _step == PieceStep::TurnZ;
      const PieceStep next = z && k.useRotationY ? PieceStep::TurnY : PieceStep::Lower;
      const float off = z ? AngleDelta(k.angleZ, s.body->Node().EulerAngles().z)
                          : AngleDelta(k.angleY, s.model->Node().EulerAngles().y);
      // The next step is set before the turn is tried; a failed press puts the step back below,
      // after moving the piece aside.
      _step = next;
      // Already turned to within a tenth of the tolerance, so no gesture is spent on it.
      if (std::fabs(off) <= kAngleTolerance * 0.1f) break;
      ok = z ? TurnZ(ctx, piece, TurnAim(ctx, k.angleZ)) : TurnY(ctx, piece, TurnAim(ctx, k.angleY));
      // Where parked pieces' handles cover the turn handle (how the parked pieces came to
      // rest depends on the pace of the drags), turn it further along the lane.
      if (!ok && _shifts < kTriesPerStep) {
        ++_shifts;
        // Tries alternate sides and widen, measured from the place above the target: +1.2, -1.2,
        // +2.4, -2.4. The count is reset at Lift, so both turns of a piece share it. Once it is
        // used up, ok stays false and the run fails below.
        const float step = 1.2f * static_cast<float>((_shifts + 1) / 2);
        ok = MovePiece(ctx, piece, {{above.x + (_shifts % 2 ? step : -step), kLaneY, 0}});
        _step = z ? PieceStep::TurnZ : PieceStep::TurnY;
      }
      break;
    }
    case PieceStep::Lower:
      // Back above its place first when it was turned elsewhere along the lane.
      ok = _shifts > 0 ? MovePiece(ctx, piece, {above, Missed(ctx, k.position)})
                      : MovePiece(ctx, piece, {Missed(ctx, k.position)});
      _step = PieceStep::Check;
      break;
    case PieceStep::Check: {
      // Depth is left out: only x and y decide whether the piece is in place.
      float off = (Vec3{at.x, at.y, 0} - Vec3{k.position.x, k.position.y, 0}).Length();
      // A person's hand lets its misses stand; it sets again only what came plainly off.
      const float place = ctx.human ? kHumanKnocked : kPlaceTolerance;
      const float angle = ctx.human ? kHumanTurnedOff : kAngleTolerance;
      bool zOff = std::fabs(AngleDelta(k.angleZ, s.body->Node().EulerAngles().z)) > angle;
      bool yOff = k.useRotationY && std::fabs(AngleDelta(k.angleY, s.model->Node().EulerAngles().y)) > angle;
      if (off <= place && !zOff && !yOff) {
        ++_cursor;
        _tries = 0;
        _step = PieceStep::Lift;
        break;
      }
      // The step stays at Check after a correction, so the next call measures again. Only one
      // fault is corrected at a time, Z before Y before position, and each correction uses up a
      // try.
      if (++_tries > kTriesPerStep)
        return ctx.Fail("piece " + PiecePath(piece) + " does not come to its place (" + std::to_string(off) + " off)");
      // Turning in place is safe once the piece is near; otherwise go round again.
      if (zOff) ok = TurnZ(ctx, piece, TurnAim(ctx, k.angleZ));
      else if (yOff) ok = TurnY(ctx, piece, TurnAim(ctx, k.angleY));
      else ok = MovePiece(ctx, piece, {Missed(ctx, k.position)});
      break;
    }
  }
  if (!ok) ctx.Fail("cannot press a handle of " + PiecePath(piece));
}

// The call that finds every piece parked or placed only changes the phase and queues nothing. Once
// Placed is reached, this stays true until a new attempt or Rearrange sets the phase back.
bool PuzzlePlayer::Arrange(PlayContext& ctx) {
  if (_phase == Phase::Park) ParkNext(ctx);
  else if (_phase == Phase::Place) PlaceNext(ctx);
  return _phase == Phase::Placed;
}

}  // namespace autoplay

namespace autoplay {

// Read from the settings at each call, unlike the list that StartAttempt keeps.
std::vector<std::string> PuzzlePlayer::ListPaths(std::string* error) const { return PuzzleListFromContent(error); }

}  // namespace autoplay
