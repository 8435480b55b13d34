/*
 * Plans how one polygon piece can slide and turn among the others without hitting them. Every
 * question comes down to Free, which tests a single pose; legs and turns are chains of such poses.
 * Longer ways come from a search over grid cells at a fixed angle, whose result is traced back and
 * smoothed into waypoints, or ranked as places to turn or park. The world is held by reference and
 * read on each call, so it must outlive the planner, and a grid's cached cells hold for one piece
 * at one angle.
 */
#include "autoplay/StagePlanner.h"

#include <algorithm>
#include <cmath>
#include <queue>

namespace autoplay {

using platform::Vec2;

// The cells of the area, with what is known of each at one angle of one piece.
struct StagePlanner::Grid {
  Vec2 origin;
  int nx = 0, ny = 0;
  mutable std::vector<signed char> free;  // -1 unknown, 0 blocked, 1 free
  // Whole cells only, and at least one each way: an area 2.05 wide gets 10 columns, and its last
  // 0.05 belongs to no cell.
  Grid(const PlanWorld& w) {
    origin = w.areaMin;
    nx = std::max(1, static_cast<int>((w.areaMax.x - w.areaMin.x) / kStep));
    ny = std::max(1, static_cast<int>((w.areaMax.y - w.areaMin.y) / kStep));
    free.assign(static_cast<size_t>(nx * ny), -1);
  }
  // Cells are numbered row by row: with nx 10, cell 23 is column 3 of row 2, its centre 0.7 and
  // 0.5 from the origin.
  Vec2 At(int c) const { return {origin.x + kStep * (c % nx + 0.5f), origin.y + kStep * (c / nx + 0.5f)}; }
  int Size() const { return nx * ny; }
};

// The area limits only the piece's main-model point; its outline is held back by walls and other
// pieces alone.
bool StagePlanner::Free(int k, Pose2 pose, float margin) const {
  const Vec2 lo = _world.areaMin, hi = _world.areaMax;
  if (pose.at.x < lo.x || pose.at.x > hi.x || pose.at.y < lo.y || pose.at.y > hi.y) return false;
  const std::vector<Polygon> me = Placed(_world.pieces[static_cast<size_t>(k)].shape, pose);
  if (!Apart(me, _world.fixed, margin)) return false;
  for (size_t j = 0; j < _world.pieces.size(); ++j) {
    if (static_cast<int>(j) == k) continue;
    const PlanPiece& other = _world.pieces[j];
    if (!Apart(me, Placed(other.shape, other.pose), margin)) return false;
  }
  return true;
}

// Tests poses at most 0.05 apart, both ends included: a leg of 0.12 takes 3 steps, so 4 poses. The
// start and goal are those of the whole move, not of this leg, so the looser margin applies near
// them whichever leg passes.
bool StagePlanner::SegmentFree(int k, Vec2 a, Vec2 b, float degrees, Vec2 start, Vec2 goal) const {
  const float length = Vec2::Distance(a, b);
  const int steps = std::max(1, static_cast<int>(std::ceil(length / 0.05f)));
  for (int i = 0; i <= steps; ++i) {
    Vec2 p = a + (b - a) * (static_cast<float>(i) / static_cast<float>(steps));
    bool nearEnd = Vec2::Distance(p, start) < kEndReach || Vec2::Distance(p, goal) < kEndReach;
    if (!Free(k, {p, degrees}, nearEnd ? kTouch : kClear)) return false;
  }
  return true;
}

// Turns on the spot from the piece's present angle in steps of at most 3 degrees: a turn of 10
// takes 4 steps of 2.5.
bool StagePlanner::CanTurnAt(int k, Vec2 at, float degrees, float margin) const {
  const float from = _world.pieces[static_cast<size_t>(k)].pose.degrees;
  const float d = AngleDelta(degrees, from);
  const int steps = std::max(1, static_cast<int>(std::ceil(std::fabs(d) / 3.0f)));
  for (int i = 0; i <= steps; ++i)
    if (!Free(k, {at, from + d * static_cast<float>(i) / static_cast<float>(steps)}, margin)) return false;
  return true;
}

// With a goal this is an A* search that stops at the first cell with a clear last leg to it,
// leaving the other costs unfinished; without one it floods all that can be reached, cheapest
// first. Cells entered straight from the start keep from at -1, which is where Trace stops.
StagePlanner::Reach StagePlanner::Explore(const Grid& grid, int k, Pose2 from, std::optional<Vec2> goal,
                                          int* goalCell) const {
  const Vec2 start = from.at;
  const float degrees = from.degrees;
  const Vec2 end = goal.value_or(start);
  Reach r;
  r.cost.assign(static_cast<size_t>(grid.Size()), -1);
  r.from.assign(static_cast<size_t>(grid.Size()), -1);
  auto cellFree = [&](int c) {
    signed char& f = grid.free[static_cast<size_t>(c)];
    if (f < 0) f = Free(k, {grid.At(c), degrees}, kClear) ? 1 : 0;
    return f == 1;
  };
  using Item = std::pair<float, int>;  // priority, cell
  std::priority_queue<Item, std::vector<Item>, std::greater<>> open;
  auto heuristic = [&](int c) { return goal ? Vec2::Distance(grid.At(c), *goal) : 0.0f; };
  // Into the grid from the start: any cell near it in a straight, clear line.
  const int cx = static_cast<int>((start.x - grid.origin.x) / kStep), cy = static_cast<int>((start.y - grid.origin.y) / kStep);
  for (int dy = -3; dy <= 3; ++dy)
    for (int dx = -3; dx <= 3; ++dx) {
      int x = cx + dx, y = cy + dy;
      if (x < 0 || y < 0 || x >= grid.nx || y >= grid.ny) continue;
      int c = y * grid.nx + x;
      float d = Vec2::Distance(start, grid.At(c));
      if (d > 3 * kStep || !cellFree(c) || !SegmentFree(k, start, grid.At(c), degrees, start, end)) continue;
      r.cost[static_cast<size_t>(c)] = d;
      open.push({d + heuristic(c), c});
    }
  std::vector<char> closed(static_cast<size_t>(grid.Size()), 0);
  while (!open.empty()) {
    auto [prio, c] = open.top();
    open.pop();
    if (closed[static_cast<size_t>(c)]) continue;
    closed[static_cast<size_t>(c)] = 1;
    // The goal's own cell need not be free, as a piece may end up resting against something; a
    // clear last leg of at most 0.6 is enough.
    if (goal && Vec2::Distance(grid.At(c), *goal) <= 3 * kStep &&
        SegmentFree(k, grid.At(c), *goal, degrees, start, end)) {
      if (goalCell) *goalCell = c;
      return r;
    }
    const int x = c % grid.nx, y = c / grid.nx;
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        if (!dx && !dy) continue;
        int nx = x + dx, ny = y + dy;
        if (nx < 0 || ny < 0 || nx >= grid.nx || ny >= grid.ny) continue;
        int n = ny * grid.nx + nx;
        if (closed[static_cast<size_t>(n)] || !cellFree(n)) continue;
        // Diagonals pass their two neighbours; the midpoint covers a corner between cells.
        if (dx && dy && (!cellFree(y * grid.nx + nx) || !cellFree(ny * grid.nx + x))) continue;
        if (!Free(k, {(grid.At(c) + grid.At(n)) * 0.5f, degrees}, 0)) continue;
        float step = (dx && dy) ? kStep * 1.41421356f : kStep;
        float cost = r.cost[static_cast<size_t>(c)] + step;
        float& known = r.cost[static_cast<size_t>(n)];
        if (known >= 0 && known <= cost) continue;
        known = cost;
        r.from[static_cast<size_t>(n)] = c;
        open.push({cost + heuristic(n), n});
      }
  }
  if (goalCell) *goalCell = -1;
  return r;
}

// From each kept point goes to the farthest later one in a clear line: of points 0 to 4, if 0 sees
// 3 but not 4, then 0, 3 and 4 remain. The very next point is taken unchecked, so the loop always
// advances.
std::vector<Vec2> StagePlanner::Smooth(int k, std::vector<Vec2> path, float degrees) const {
  if (path.size() <= 2) return path;
  const Vec2 start = path.front(), goal = path.back();
  std::vector<Vec2> out{path.front()};
  size_t i = 0;
  while (i + 1 < path.size()) {
    size_t j = path.size() - 1;
    while (j > i + 1 && !SegmentFree(k, path[i], path[j], degrees, start, goal)) --j;
    out.push_back(path[j]);
    i = j;
  }
  return out;
}

namespace {

// The cells from the start to `c`, in order.
std::vector<int> Trace(const std::vector<int>& from, int c) {
  std::vector<int> cells;
  for (; c >= 0; c = from[static_cast<size_t>(c)]) cells.push_back(c);
  std::reverse(cells.begin(), cells.end());
  return cells;
}

}  // namespace

std::optional<std::vector<Vec2>> StagePlanner::PathTo(int k, Vec2 goal) const {
  return PathFrom(k, _world.pieces[static_cast<size_t>(k)].pose, goal);
}

// Tries the straight line first, then gives up early if the piece cannot stand at the goal,
// sparing a search that would flood the grid for nothing.
std::optional<std::vector<Vec2>> StagePlanner::PathFrom(int k, Pose2 pose, Vec2 goal) const {
  if (SegmentFree(k, pose.at, goal, pose.degrees, pose.at, goal)) return std::vector<Vec2>{pose.at, goal};
  if (!Free(k, {goal, pose.degrees}, kTouch)) return std::nullopt;
  Grid grid(_world);
  int end = -1;
  Reach r = Explore(grid, k, pose, goal, &end);
  if (end < 0) return std::nullopt;
  std::vector<Vec2> path{pose.at};
  for (int c : Trace(r.from, end)) path.push_back(grid.At(c));
  path.push_back(goal);
  path = Smooth(k, std::move(path), pose.degrees);
  path.erase(path.begin());
  return path;
}

std::optional<Vec2> StagePlanner::TurnSpot(int k, float degrees, Vec2 goal,
                                           const std::function<bool(Vec2)>& usable) const {
  const Pose2 pose = _world.pieces[static_cast<size_t>(k)].pose;
  // Asks for the way on at the new angle, as if the turn were already made.
  auto leadsToGoal = [&](Vec2 spot) { return PathFrom(k, {spot, degrees}, goal).has_value(); };
  if (CanTurnAt(k, pose.at, degrees, 0.02f) && usable(pose.at) && leadsToGoal(pose.at)) return pose.at;
  Grid grid(_world);
  Reach r = Explore(grid, k, pose, std::nullopt, nullptr);
  std::vector<int> cells;
  for (int c = 0; c < grid.Size(); ++c)
    if (r.cost[static_cast<size_t>(c)] >= 0) cells.push_back(c);
  // Nearest first, counting the way on to the goal as well.
  std::sort(cells.begin(), cells.end(), [&](int a, int b) {
    return r.cost[static_cast<size_t>(a)] + Vec2::Distance(grid.At(a), goal) <
           r.cost[static_cast<size_t>(b)] + Vec2::Distance(grid.At(b), goal);
  });
  // Only spots that allow the turn but lead nowhere count, since each costs a whole path search;
  // after 12 of them the search ends.
  int tried = 0;
  for (int c : cells) {
    Vec2 at = grid.At(c);
    if (!CanTurnAt(k, at, degrees) || !usable(at)) continue;
    if (leadsToGoal(at)) return at;
    if (++tried >= 12) break;
  }
  return std::nullopt;
}

std::vector<Vec2> StagePlanner::ParkingSpots(int k, const std::vector<Polygon>& keepOut,
                                             const std::vector<Polygon>& avoid, float above, size_t count) const {
  const Pose2 pose = _world.pieces[static_cast<size_t>(k)].pose;
  const std::vector<Polygon>& shape = _world.pieces[static_cast<size_t>(k)].shape;
  Grid grid(_world);
  Reach r = Explore(grid, k, pose, std::nullopt, nullptr);
  std::vector<std::pair<float, Vec2>> spots;
  for (int c = 0; c < grid.Size(); ++c) {
    float cost = r.cost[static_cast<size_t>(c)];
    if (cost < 0) continue;
    const std::vector<Polygon> there = Placed(shape, {grid.At(c), pose.degrees});
    if (!Apart(there, keepOut, 0.1f)) continue;
    // Penalties rank without excluding, so a crowded stage can still yield spots. A cell 1.5 away
    // whose bottom lies 0.5 too low scores 12.5 and loses to a clear cell 8 away, but beats
    // anything that fails the avoid test.
    if (!Apart(there, avoid, 0.1f)) cost += 100;
    // Below what is being built a piece may find itself shut in: higher is better.
    if (float under = above - Bottom(there); under > 0) cost += 10 + 2 * under;
    spots.push_back({cost, grid.At(c)});
  }
  std::sort(spots.begin(), spots.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<Vec2> out;
  for (size_t i = 0; i < spots.size() && out.size() < count; ++i) {
    // One per neighbourhood: the next choice is a real alternative.
    bool near = false;
    // The list is sorted, so the cheapest spot of a neighbourhood stays; cells 0.2 or 0.4 from it
    // are dropped, one 0.6 away is kept.
    for (Vec2 o : out) near = near || Vec2::Distance(o, spots[i].second) < 0.5f;
    if (!near) out.push_back(spots[i].second);
  }
  return out;
}

}  // namespace autoplay
