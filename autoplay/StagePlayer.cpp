/*
 * Plays a stage one gesture at a time: each Arrange call looks at the scene afresh, chooses the
 * first piece not yet in place, and hands at most one drag or turn to ctx.hands. StartAttempt must
 * come first, since it fills the outlines, walls, drag area and placing order that all planning
 * rests on. For the chosen piece the order is to clear its goal, turn it to the answer's angle,
 * then drag it in. A piece knocked out of place is simply chosen again on a later call. With a
 * human model set, PlayNextHuman does the same with misses and looser planning; otherwise PlayNext
 * plays exactly and fails the attempt when it finds no way.
 */
#include "autoplay/StagePlayer.h"

#include <algorithm>
#include <cmath>

#include "autoplay/IngameScreen.h"
#include "platform/physics/Collider.h"
#include "platform/scene/SceneObject.h"

namespace autoplay {

namespace {

using platform::Vec2;
using platform::Vec3;

constexpr const char* kStartButton = "UI/Lobby/BTN_TabToStart";
constexpr const char* kCanvas = "UI";
constexpr const char* kHudRoot = "UI/Ingame/HUDRoot";
constexpr const char* kCentreHandle = "Center";
constexpr const char* kTurnHandle = "RotationZ";
// The turn handle's distance from its HUD's middle, in canvas units, when it is not shown.
constexpr float kTurnHandleReach = 140;
// Room kept from the screen's edges and its bars for a handle to be worked, in canvas units.
constexpr float kEdge = 50;
// What a handle to be worked keeps clear of, wherever this screen's layout puts it.
constexpr const char* kBars[] = {"UI/Ingame/BTN_Exit", "UI/Ingame/BTN_Pause", "UI/Ingame/OBJ_Gauge",
                                 "UI/Ingame/OBJ_Answer", "UI/Ingame/OBJ_BottomUI/BTN_TryFinish"};

Vec2 Centre(const platform::ScreenRect& r) { return r.Center(); }

// A box polygon from corners.
Polygon Box(Vec2 lo, Vec2 hi) { return Hull({lo, {hi.x, lo.y}, hi, {lo.x, hi.y}}); }

// With no polygons lo stays at 1e30 and hi at -1e30, so the box is inside out; callers need at
// least one polygon for a usable result.
void Bounds(const std::vector<Polygon>& ps, Vec2& lo, Vec2& hi) {
  lo = {1e30f, 1e30f};
  hi = {-1e30f, -1e30f};
  for (const Polygon& p : ps) {
    lo = {std::min(lo.x, p.min.x), std::min(lo.y, p.min.y)};
    hi = {std::max(hi.x, p.max.x), std::max(hi.y, p.max.y)};
  }
}

}  // namespace

std::string StagePlayer::PiecePath(size_t piece) const { return _key.rootName + "/" + _key.objects[piece].name; }

// Fills out as far as it gets, even when it returns false. The HUD is matched by position, not by
// index: the first active one whose middle lies within 2 pixels of the main model's screen point
// is taken.
bool StagePlayer::See(PlayContext& ctx, size_t piece, Seen& out) const {
  out = {};
  out.root = ctx.view.Find(PiecePath(piece));
  out.main = ctx.view.Find(_key.rootName + "/" + _key.objects[piece].mainPath);
  platform::SceneObject* huds = ctx.view.Find(kHudRoot);
  if (!out.root || !out.main || !huds) return false;
  // The HUD whose middle stands on the piece's main model.
  const Vec2 on = SceneView::ToScreen(out.main->Node().Position());
  for (platform::SceneNode* child : huds->Node().Children()) {
    platform::SceneObject& hud = child->Object();
    if (!hud.ActiveInHierarchy() || hud.IsDestroyRequested()) continue;
    auto* rect = hud.GetComponent<platform::UiRect>();
    if (rect && Vec2::Distance(Centre(rect->OnScreen()), on) < 2.0f) {
      out.hud = &hud;
      break;
    }
  }
  return out.hud != nullptr;
}

// The column a piece would come down through: 0.15 wider than the goal on each side, from the
// goal's bottom to 2 above the drag area.
Polygon StagePlayer::WayIn(const std::vector<Polygon>& goal) const {
  Vec2 lo, hi;
  Bounds(goal, lo, hi);
  return Box({lo.x - 0.15f, lo.y}, {hi.x + 0.15f, _areaMax.y + 2});
}

std::vector<Polygon> StagePlayer::AnswerOutline(size_t piece) const {
  return autoplay::Placed(_shapes[piece], _key.objects[piece].answer);
}

PlanWorld StagePlayer::Look(PlayContext& ctx) const {
  PlanWorld w;
  w.fixed = _walls;
  w.areaMin = _areaMin;
  w.areaMax = _areaMax;
  for (size_t i = 0; i < _key.objects.size(); ++i) {
    platform::SceneObject* main = ctx.view.Find(_key.rootName + "/" + _key.objects[i].mainPath);
    // A main model that is not found still gets an entry, with a default pose, so that index i
    // means the same piece here, in _shapes and in _key.objects.
    w.pieces.push_back({_shapes[i], main ? PoseOf(main->Node()) : Pose2{}});
  }
  return w;
}

// An unanswered piece is never placed, so it always counts as one that may be moved aside. In
// human play a piece must also have been set by the player once: lying near its answer by chance
// is not enough. After that it counts as placed until it is off by more than the human limits.
bool StagePlayer::Placed(const PlanWorld& world, size_t piece) const {
  const StageObjectKey& k = _key.objects[piece];
  const Pose2 now = world.pieces[piece].pose;
  if (_human)
    return k.answered && _set[piece] && Vec2::Distance(now.at, k.answer.at) <= kHumanKnocked &&
           std::fabs(AngleDelta(k.answer.degrees, now.degrees)) <= kHumanTurnedOff;
  return k.answered && Vec2::Distance(now.at, k.answer.at) <= kPlaceTolerance &&
         std::fabs(AngleDelta(k.answer.degrees, now.degrees)) <= kAngleTolerance;
}

// The miss is drawn in pixels and converted to world units at the goal's own depth: 12 pixels
// where a unit spans 60 shift the aim by 0.2. The lower bound on px and py prevents a division by
// zero when both points fall together on the screen. The clamp keeps the aim where a main model
// can be taken.
Vec2 StagePlayer::Missed(PlayContext& ctx, Vec2 aim) {
  const Vec3 at{aim.x, aim.y, _planeZ};
  const Vec2 o = SceneView::ToScreen(at);
  // Pixels per world unit across and up the stage plane, where the piece goes.
  const float px = std::max(1e-3f, Vec2::Distance(SceneView::ToScreen(at + Vec3{1, 0, 0}), o));
  const float py = std::max(1e-3f, Vec2::Distance(SceneView::ToScreen(at + Vec3{0, 1, 0}), o));
  const Vec2 miss = _human->Miss(ctx.view.ScreenSize());
  const Vec2 to{aim.x + miss.x / px, aim.y + miss.y / py};
  return {std::clamp(to.x, _areaMin.x, _areaMax.x), std::clamp(to.y, _areaMin.y, _areaMax.y)};
}

// Tries the answer itself, then points above it in steps of 0.2 up to 2.0, and takes the first the
// planner can reach. Only the way to that point is checked; the last stretch to the aim is not, so
// the piece may brush others there. The small addition in the loop's limit keeps rounding in the
// repeated sum from dropping the last height.
std::optional<std::vector<Vec2>> StagePlayer::HumanPath(const StagePlanner& planner, size_t k, Vec2 aim) const {
  const Vec2 answer = _key.objects[k].answer.at;
  for (float up = 0; up <= 2.0f + 1e-3f; up += StagePlanner::kStep) {
    const Vec2 over{answer.x, std::min(answer.y + up, _areaMax.y)};
    std::optional<std::vector<Vec2>> path = planner.PathTo(static_cast<int>(k), over);
    if (!path || path->empty()) continue;
    if (up == 0) path->back() = aim;
    else path->push_back(aim);
    return path;
  }
  return std::nullopt;
}

// Clearing both flags makes Placed false for every piece, so each is set anew. The gesture counts
// are kept, so the limit per piece covers the whole attempt.
bool StagePlayer::Rearrange(PlayContext&) {
  if (!_human) return false;
  _set.assign(_set.size(), false);
  _turned.assign(_turned.size(), false);
  return true;
}

StagePlayer::StagePlayer() : AttemptPlayer({"stage", screen::kMapStageTab, kStartButton, "stage play", kAttemptFrames}) {}

bool StagePlayer::StartAttempt(PlayContext& ctx, int index) {
  if (_list.empty()) {
    std::string error;
    _list = StageListFromContent(&error);
    if (_list.empty()) {
      ctx.Fail("no stages to play: " + error);
      return false;
    }
  }
  std::string error;
  // The index wraps round the list: with 10 stages, index 12 plays the third one.
  if (!ReadStageKey(_list[static_cast<size_t>(index) % _list.size()], _key, &error)) {
    ctx.Fail(error);
    return false;
  }
  const size_t n = _key.objects.size();
  _shapes.assign(n, {});
  for (size_t i = 0; i < n; ++i) {
    Seen s;
    if (!See(ctx, i, s)) {
      ctx.Fail("cannot see " + PiecePath(i) + " or its HUD");
      return false;
    }
    // The outline is taken relative to the main model's present pose, which puts it in the piece's
    // own frame. Any later pose, present or answer, can then be applied to the same shape.
    _shapes[i] = OutlineOf(*s.root, PoseOf(s.main->Node()));
    _planeZ = s.main->Node().Position().z;
  }
  _walls.clear();
  for (const std::string& w : _key.walls)
    if (platform::SceneObject* o = ctx.view.Find(_key.rootName + "/" + w))
      for (const Polygon& p : OutlineOf(*o)) _walls.push_back(p);
  platform::SceneObject* plane = ctx.view.Find(_key.rootName + "/" + _key.pickingPlane);
  auto* box = plane ? plane->GetComponent<platform::BoxCollider>() : nullptr;
  if (_key.pickingPlane.empty() || !box) {
    ctx.Fail(_key.path + ": no picking plane to drag the pieces on");
    return false;
  }
  const Vec3 at = plane->Node().Position(), size = box->Size();
  // Keeps drag targets off the very edge of the plane: a plane 10 wide centred on 0 allows -4.95
  // to 4.95.
  const float inset = 0.05f;
  _areaMin = {at.x - size.x / 2 + inset, at.y - size.y / 2 + inset};
  _areaMax = {at.x + size.x / 2 - inset, at.y + size.y / 2 - inset};
  _order.clear();
  for (size_t i = 0; i < n; ++i)
    if (_key.objects[i].answered) _order.push_back(i);
  // Supports first: by the lowest point each piece's answer reaches, then left to right.
  std::stable_sort(_order.begin(), _order.end(), [this](size_t a, size_t b) {
    float ya = Bottom(AnswerOutline(a)), yb = Bottom(AnswerOutline(b));
    // Bottoms within 0.001 count as level, so 0 and 0.0005 are ordered by x rather than by a
    // rounding difference.
    if (std::fabs(ya - yb) > 1e-3f) return ya < yb;
    return _key.objects[a].answer.at.x < _key.objects[b].answer.at.x;
  });
  _gestures.assign(n, 0);
  _badTurnSpots.clear();
  // Null means exact play; Placed, Rearrange and Arrange all branch on it.
  _human = ctx.human;
  _set.assign(n, false);
  _turned.assign(n, false);
  return true;
}

// Tries a 7 by 7 grid over the handle and returns the point nearest its middle where the handle
// itself is topmost. The grid reaches 0.39 of the size each way, so on a handle 100 pixels wide it
// stays within 39 pixels of the middle. No result means the handle is hidden, off the screen or
// covered at all of these points.
std::optional<Vec2> StagePlayer::PressPoint(PlayContext& ctx, const platform::SceneObject& handle) const {
  platform::ScreenRect r = SceneView::RectOf(&handle);
  if (r.Size().x <= 0 || r.Size().y <= 0) return std::nullopt;
  const Vec2 c = Centre(r), size = r.Size(), screen = ctx.view.ScreenSize();
  std::optional<Vec2> best;
  float bestDist = 1e30f;
  for (int iy = -3; iy <= 3; ++iy)
    for (int ix = -3; ix <= 3; ++ix) {
      Vec2 p{c.x + size.x * 0.13f * static_cast<float>(ix), c.y + size.y * 0.13f * static_cast<float>(iy)};
      if (p.x < 1 || p.y < 1 || p.x > screen.x - 1 || p.y > screen.y - 1) continue;
      float d = Vec2::Distance(p, c);
      // The distance is compared first, so a hit test is made only for a point that would improve
      // on the best.
      if (d < bestDist && ctx.view.HitAt(p) == &handle) best = p, bestDist = d;
    }
  return best;
}

bool StagePlayer::TurnHandleUsable(PlayContext& ctx, Vec2 at, float degrees) const {
  // Places where the handle proved covered rule out everything within 0.4 of them, or the planner
  // would offer practically the same spot again.
  for (Vec2 bad : _badTurnSpots)
    if (Vec2::Distance(bad, at) < 0.4f) return false;
  platform::SceneObject* canvas = ctx.view.Find(kCanvas);
  // Turns canvas units into pixels: at a scale of 2 the margin is 100 pixels and the handle stands
  // 280 from the middle.
  const float scale = canvas ? canvas->Node().LocalScale().x : 1.0f;
  const Vec2 screen = ctx.view.ScreenSize();
  const Vec2 origin = SceneView::ToScreen({at.x, at.y, _planeZ});
  // Clear of the screen's edge and of the bars as they are laid out on this screen.
  const float margin = kEdge * scale;
  std::vector<platform::ScreenRect> bars;
  for (const char* path : kBars) {
    platform::ScreenRect r = ctx.view.RectOf(path);
    // A bar that does not show has an empty rectangle and blocks nothing. The others grow by the
    // margin, so a single point can be tested instead of a whole handle.
    if (r.Size().x > 0 && r.Size().y > 0) bars.push_back({r.min - Vec2{margin, margin}, r.max + Vec2{margin, margin}});
  }
  auto inside = [&](Vec2 p) {
    if (p.x < margin || p.x > screen.x - margin || p.y < margin || p.y > screen.y - margin) return false;
    for (const platform::ScreenRect& r : bars)
      if (r.Contains(p)) return false;
    return true;
  };
  if (!inside(origin)) return false;
  // The handle goes round its piece to a clear place (util/HandleLayout.h): one is enough.
  for (int step = 0; step < 12; ++step) {
    // Angle 0 points up and angles grow anticlockwise, so 90 points left, matching the z rotation
    // of the piece.
    const float a = (degrees + 30.0f * static_cast<float>(step)) * platform::kDeg2Rad;
    if (inside(origin + Vec2(-std::sin(a), std::cos(a)) * (kTurnHandleReach * scale))) return true;
  }
  return false;
}

// Fills seen as well as returning the press point; callers read seen only when there is a point.
std::optional<Vec2> StagePlayer::Grip(PlayContext& ctx, size_t piece, const char* handle, Seen& seen) const {
  if (!See(ctx, piece, seen)) return std::nullopt;
  platform::SceneNode* node = seen.hud->Node().Find(handle);
  return node ? PressPoint(ctx, node->Object()) : std::nullopt;
}

// False means no gesture was made, because the handle could not be seen or pressed. The waypoints
// are projected at the piece's own depth.
bool StagePlayer::Move(PlayContext& ctx, size_t piece, const std::vector<Vec2>& path) {
  Seen s;
  std::optional<Vec2> press = Grip(ctx, piece, kCentreHandle, s);
  if (!press) return false;
  const Vec3 at = s.main->Node().Position();
  std::vector<Vec2> points;
  for (Vec2 p : path) points.push_back(SceneView::ToScreen({p.x, p.y, at.z}));
  // The press point may lie off the middle when part of the handle is covered, so the model's own
  // screen position is passed beside it.
  ctx.hands.Grab(*press, SceneView::ToScreen(at), points);
  return true;
}

// A grab without waypoints: the handle is pressed but the piece has nowhere to go. TurnHandleShown
// uses it to bring out the turn handle.
bool StagePlayer::Select(PlayContext& ctx, size_t piece) { return Move(ctx, piece, {}); }

bool StagePlayer::TurnTo(PlayContext& ctx, size_t piece, float degrees) {
  Seen s;
  std::optional<Vec2> press = Grip(ctx, piece, kTurnHandle, s);
  if (!press) return false;
  const Vec2 origin = SceneView::ToScreen(s.main->Node().Position()), screen = ctx.view.ScreenSize();
  // Round the middle close in: the angle is the finger's direction from it, whatever the
  // distance, and a small circle stays on the screen.
  const float room = std::min({origin.x, origin.y, screen.x - origin.x, screen.y - origin.y}) - 4;
  const float radius = std::clamp(room, 30.0f, 90.0f);
  // The handle may stand turned round the piece from the piece's own angle (to keep clear
  // of other handles): the finger goes round by that much more, as the handle shows it.
  const Vec2 handle = Centre(SceneView::RectOf(&s.hud->Node().Find(kTurnHandle)->Object())) - origin;
  const float from = s.main->Node().EulerAngles().z;
  // The signs make straight up 0 and left 90, as for the piece's angle. With the piece at 20 and
  // the handle to its left, the offset is 70, so a turn to 45 sends the finger from 90 to 115. A
  // handle within a pixel of the middle has no usable direction and gets no offset.
  const float offset = handle.Length() > 1 ? AngleDelta(std::atan2(-handle.x, handle.y) * platform::kRad2Deg, from) : 0.0f;
  ctx.hands.Turn(*press, origin, radius, from + offset, degrees + offset);
  return true;
}

// Finds where piece can wait while forPiece is placed. keepOut is binding, while the answers
// gathered in avoid only make a spot less preferred. An empty path means there is nowhere to go;
// good tells that the piece can still reach its own answer from the spot later.
StagePlayer::Parking StagePlayer::ChooseParking(const PlanWorld& world, size_t piece, size_t forPiece,
                                                const std::vector<Polygon>& keepOut) const {
  StagePlanner planner(world);
  Vec2 lo, hi;
  Bounds(AnswerOutline(forPiece), lo, hi);
  std::vector<Polygon> avoid;
  bool later = false;
  // Collects the answers still to be filled, from forPiece onward and without the parked piece's
  // own. With the order A, B, C, D, parking D for B avoids the answers of B and C.
  for (size_t k : _order) {
    later |= k == forPiece;
    if (later && k != piece)
      for (const Polygon& p : AnswerOutline(k)) avoid.push_back(p);
  }
  Parking out;
  std::vector<Vec2> spots = planner.ParkingSpots(static_cast<int>(piece), keepOut, avoid, hi.y, 16);
  if (spots.empty()) return out;
  // Best of all a place from which the piece can still come to its own answer once the
  // rest stands: with everything else in its answer pose, is there a way?
  std::optional<Vec2> spot;
  if (_key.objects[piece].answered) {
    PlanWorld done = world;
    for (size_t j = 0; j < done.pieces.size(); ++j)
      if (j != piece && _key.objects[j].answered) done.pieces[j].pose = _key.objects[j].answer;
    StagePlanner later(done);
    // The later way is tested at the answer's angle, as if the piece had already been turned.
    const Pose2 own = _key.objects[piece].answer;
    for (Vec2 s : spots)
      if (later.PathFrom(static_cast<int>(piece), {s, own.degrees}, own.at)) {
        spot = s;
        break;
      }
  }
  out.good = spot.has_value();
  // Without a good spot the planner's first choice is used, and good stays false so that Park can
  // look for something to move first.
  std::optional<std::vector<Vec2>> path = planner.PathTo(static_cast<int>(piece), spot.value_or(spots.front()));
  if (path) out.path = std::move(*path);
  return out;
}

// Makes at most one move, and not necessarily of the piece asked for: another may be moved aside
// first, leaving this one to a later call. False means nothing was moved.
bool StagePlayer::Park(PlayContext& ctx, const PlanWorld& world, size_t piece, size_t forPiece,
                       const std::vector<Polygon>& keepOut) {
  Parking parking = ChooseParking(world, piece, forPiece, keepOut);
  if (!parking.good) {
    // Shut in where it could go: what stands over it moves first (the piece being placed
    // too, when it is in the way), clear of the way up and of the place.
    std::vector<Polygon> now = autoplay::Placed(_shapes[piece], world.pieces[piece].pose);
    const Polygon up = WayIn(now);
    // The piece moved aside must also stay out of the caller's region, or it would end up blocking
    // the very place being cleared.
    std::vector<Polygon> clear = keepOut;
    clear.push_back(up);
    for (const Polygon& p : now) clear.push_back(p);
    for (size_t m = 0; m < world.pieces.size(); ++m) {
      if (m == piece || Placed(world, m)) continue;
      if (Apart(autoplay::Placed(_shapes[m], world.pieces[m].pose), {up}, 0.05f)) continue;
      Parking aside = ChooseParking(world, m, forPiece, clear);
      if (!aside.path.empty()) return Move(ctx, m, aside.path);
    }
  }
  // Reached with a good spot, or when nothing above could be moved aside; a lesser spot is then
  // accepted.
  return !parking.path.empty() && Move(ctx, piece, parking.path);
}

// Plans the piece's turn and entry as if the loose pieces were gone, and returns all the outlines
// it would pass through. The caller moves off whatever touches them. No result means that walls
// and placed pieces alone already bar the way.
std::optional<std::vector<Polygon>> StagePlayer::WayThrough(const PlanWorld& world, size_t k,
                                                           const std::function<bool(Vec2)>& usable) const {
  PlanWorld bare = world;
  // Loose pieces are sent far off rather than erased, so that the indices the planner uses stay
  // valid.
  for (size_t j = 0; j < bare.pieces.size(); ++j)
    if (j != k && !Placed(world, j)) bare.pieces[j].pose = {{1e4f, 1e4f}, 0};
  StagePlanner planner(bare);
  const Pose2 pose = world.pieces[k].pose, goal = _key.objects[k].answer;
  std::vector<Polygon> swept;
  auto add = [&](Pose2 p) {
    for (const Polygon& q : autoplay::Placed(_shapes[k], p)) swept.push_back(q);
  };
  auto along = [&](Vec2 from, const std::vector<Vec2>& path, float degrees) {
    for (Vec2 to : path) {
      // Outlines are laid at most 0.15 apart, so that a piece standing between two of them is not
      // missed: a leg of 0.4 takes 3 steps and 4 outlines.
      const int steps = std::max(1, static_cast<int>(std::ceil(Vec2::Distance(from, to) / 0.15f)));
      for (int i = 0; i <= steps; ++i) add({from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps)), degrees});
      from = to;
    }
  };
  Vec2 spot = pose.at;
  const float turn = AngleDelta(goal.degrees, pose.degrees);
  if (std::fabs(turn) > kAngleTolerance) {
    std::optional<Vec2> s = planner.TurnSpot(static_cast<int>(k), goal.degrees, goal.at, usable);
    if (!s) return std::nullopt;
    if (Vec2::Distance(*s, pose.at) > 1e-3f) {
      std::optional<std::vector<Vec2>> to = planner.PathTo(static_cast<int>(k), *s);
      if (!to) return std::nullopt;
      along(pose.at, *to, pose.degrees);
    }
    // The turn is sampled at no more than 8 degrees a step: 90 degrees make 12 steps of 7.5.
    const int steps = std::max(1, static_cast<int>(std::ceil(std::fabs(turn) / 8.0f)));
    for (int i = 0; i <= steps; ++i) add({*s, pose.degrees + turn * static_cast<float>(i) / static_cast<float>(steps)});
    spot = *s;
  }
  std::optional<std::vector<Vec2>> in = planner.PathFrom(static_cast<int>(k), {spot, goal.degrees}, goal.at);
  if (!in) return std::nullopt;
  along(spot, *in, goal.degrees);
  return swept;
}

// On false the caller must stop for this call: either the piece has just been pressed to bring the
// handle out, or the attempt has failed.
bool StagePlayer::TurnHandleShown(PlayContext& ctx, size_t k) {
  Seen s;
  if (!See(ctx, k, s)) {
    ctx.Fail("cannot see " + PiecePath(k) + " or its HUD");
    return false;
  }
  platform::SceneNode* turn = s.hud->Node().Find(kTurnHandle);
  if (turn && turn->Object().ActiveInHierarchy()) return true;
  if (!Select(ctx, k)) ctx.Fail("cannot press the centre handle of " + PiecePath(k));
  return false;
}

// No result has two meanings: all answered pieces are in place, which sets _arranged, or the
// attempt has failed. The search starts from the front each time, so a support that was knocked
// away comes before the pieces resting on it. Each call costs the chosen piece one gesture, even
// if the move that follows is of another piece in its way.
std::optional<size_t> StagePlayer::NextPiece(PlayContext& ctx, const PlanWorld& world) {
  for (size_t k : _order) {
    if (Placed(world, k)) continue;
    if (++_gestures[k] > kGesturesPerPiece) {
      ctx.Fail("piece " + PiecePath(k) + " does not come to its place");
      return std::nullopt;
    }
    return k;
  }
  _arranged = true;
  return std::nullopt;
}

// Unlike PlayNext, this goes on when planning finds nothing: a piece that cannot be parked is left
// standing, a turn may be made without clear room, and the last drag may go over the top.
void StagePlayer::PlayNextHuman(PlayContext& ctx) {
  const PlanWorld world = Look(ctx);
  const std::optional<size_t> next = NextPiece(ctx, world);
  if (!next) return;
  const size_t k = *next;
  const StageObjectKey& key = _key.objects[k];
  const std::vector<Polygon> goal = AnswerOutline(k);
  // What stands where the piece goes is moved out of the way first, where there is room
  // for it; where there is none, the piece goes in all the same and shoves it.
  for (size_t j = 0; j < world.pieces.size(); ++j)
    if (j != k && !Placed(world, j) && !Apart(autoplay::Placed(_shapes[j], world.pieces[j].pose), goal, 0.08f) &&
        Park(ctx, world, j, k, goal))
      return;
  StagePlanner planner(world);
  const Pose2 pose = world.pieces[k].pose;
  const float off = std::fabs(AngleDelta(key.answer.degrees, pose.degrees));
  if (_turned[k] && off > kHumanTurnedOff) _turned[k] = false;  // knocked round since
  // _turned stops the piece from being turned again and again: the deliberate miss in the turn may
  // well exceed the exact tolerance. Only a larger error, caught above, starts a new turn.
  if (!_turned[k] && off > kAngleTolerance) {
    auto usable = [&](Vec2 at) { return TurnHandleUsable(ctx, at, pose.degrees); };
    std::optional<Vec2> spot = planner.TurnSpot(static_cast<int>(k), key.answer.degrees, key.answer.at, usable);
    // If the handle can be worked where the piece stands, the turn is made there even though no
    // clear spot was found.
    if (!spot && !usable(pose.at)) {
      // Nowhere planned to turn it: up into the middle of the open space, turned there.
      const Vec2 middle{(_areaMin.x + _areaMax.x) / 2, _areaMax.y - 1.6f};
      if (!Move(ctx, k, {{pose.at.x, middle.y}, middle})) ctx.Fail("cannot press the centre handle of " + PiecePath(k));
      return;
    }
    if (spot && Vec2::Distance(*spot, pose.at) > 1e-3f) {
      if (std::optional<std::vector<Vec2>> path = planner.PathTo(static_cast<int>(k), *spot)) {
        if (!Move(ctx, k, *path)) ctx.Fail("cannot press the centre handle of " + PiecePath(k));
        return;
      }
    }
    if (!TurnHandleShown(ctx, k)) return;
    if (TurnTo(ctx, k, key.answer.degrees + _human->TurnMiss())) _turned[k] = true;
    else _badTurnSpots.push_back(pose.at);
    return;
  }
  // The aim is drawn anew for each try, so a second go at a piece does not repeat the first miss.
  const Vec2 aim = Missed(ctx, key.answer.at);
  std::optional<std::vector<Vec2>> path = HumanPath(planner, k, aim);
  if (!path) {
    // No clear way: up over everything, across and down, as a hand would.
    Vec2 lo, hi;
    Bounds(autoplay::Placed(_shapes[k], pose), lo, hi);
    // Puts the top of the outline 0.05 under the area's upper edge: with the edge at 6 and the
    // outline reaching 0.5 above the main model, the drag runs at 5.45. It is never lower than
    // where the piece already is.
    const float top = std::max(pose.at.y, _areaMax.y - (hi.y - pose.at.y) - 0.05f);
    path = std::vector<Vec2>{{pose.at.x, top}, {aim.x, top}, aim};
  }
  if (!Move(ctx, k, *path)) return ctx.Fail("cannot press the centre handle of " + PiecePath(k));
  // Marked when the drag is handed over, not when it arrives. Placed checks the real pose at the
  // next look, and a piece that ended too far off is taken up again.
  _set[k] = true;
}

void StagePlayer::PlayNext(PlayContext& ctx) {
  const PlanWorld world = Look(ctx);
  const std::optional<size_t> next = NextPiece(ctx, world);
  if (!next) return;
  const size_t k = *next;
  const StageObjectKey& key = _key.objects[k];
  const std::vector<Polygon> goal = AnswerOutline(k);
  // Placed pieces are never moved to make way; only loose ones and those without an answer are.
  auto movable = [&](size_t j) { return j != k && !Placed(world, j); };
  auto outlineNow = [&](size_t j) { return autoplay::Placed(_shapes[j], world.pieces[j].pose); };
  // What stands where the piece goes is moved out of the way first.
  for (size_t j = 0; j < world.pieces.size(); ++j)
    if (movable(j) && !Apart(outlineNow(j), goal, 0.08f)) {
      if (!Park(ctx, world, j, k, goal)) ctx.Fail("no room to move " + PiecePath(j) + " out of the way");
      return;
    }
  StagePlanner planner(world);
  const Pose2 pose = world.pieces[k].pose;
  // Tested at the present angle, because that is where the handle stands when it is taken hold of.
  auto usable = [&](Vec2 at) { return TurnHandleUsable(ctx, at, pose.degrees); };
  // No way as things stand: what stands on the way the piece would take were the other
  // pieces not there is moved off it.
  auto clearTheWay = [&](const char* what) {
    std::optional<std::vector<Polygon>> way = WayThrough(world, k, usable);
    if (!way) return ctx.Fail(std::string("no way to ") + what + " " + PiecePath(k));
    // The goal is added to the way, so that a piece moved off the one does not land on the other.
    std::vector<Polygon> keepOut = *way;
    keepOut.insert(keepOut.end(), goal.begin(), goal.end());
    for (size_t j = 0; j < world.pieces.size(); ++j)
      if (movable(j) && !Apart(outlineNow(j), *way, 0.05f)) {
        if (!Park(ctx, world, j, k, keepOut)) ctx.Fail("no room to move " + PiecePath(j) + " out of the way");
        return;
      }
    // Reached when no loose piece touches the way, so moving things aside cannot help.
    ctx.Fail(std::string("no way to ") + what + " " + PiecePath(k));
  };
  if (std::fabs(AngleDelta(key.answer.degrees, pose.degrees)) > kAngleTolerance) {
    std::optional<Vec2> spot = planner.TurnSpot(static_cast<int>(k), key.answer.degrees, key.answer.at, usable);
    if (!spot) return clearTheWay("turn");
    // A spot this close is where the piece already stands, so it can be turned at once; otherwise
    // this call only carries it there and a later one turns it.
    if (Vec2::Distance(*spot, pose.at) > 1e-3f) {
      std::optional<std::vector<Vec2>> path = planner.PathTo(static_cast<int>(k), *spot);
      if (!path || !Move(ctx, k, *path)) ctx.Fail("cannot take " + PiecePath(k) + " where it can turn");
      return;
    }
    if (!TurnHandleShown(ctx, k)) return;
    if (!TurnTo(ctx, k, key.answer.degrees)) {
      // Covered here: somewhere else, next time.
      _badTurnSpots.push_back(pose.at);
    }
    return;
  }
  // PathTo keeps the present angle, which is why the turn has to be finished before this point.
  std::optional<std::vector<Vec2>> path = planner.PathTo(static_cast<int>(k), key.answer.at);
  if (!path) return clearTheWay("place");
  if (!Move(ctx, k, *path)) ctx.Fail("cannot press the centre handle of " + PiecePath(k));
}

// False means only that this call did not find everything in place: a gesture was made, a turn
// spot was ruled out, or the attempt failed. True comes on the call after the last gesture, once a
// fresh look confirms the poses.
bool StagePlayer::Arrange(PlayContext& ctx) {
  _arranged = false;
  if (_human) PlayNextHuman(ctx);
  else PlayNext(ctx);
  return _arranged;
}

}  // namespace autoplay

namespace autoplay {

// Reads the list from the content rather than from _list, so it also works before an attempt has
// started. If reading yields no ids, the result is empty.
std::vector<std::string> StagePlayer::ListPaths(std::string* error) const {
  std::vector<std::string> paths;
  for (int id : StageListFromContent(error)) paths.push_back(StagePathOf(id));
  return paths;
}

}  // namespace autoplay
