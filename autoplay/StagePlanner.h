#pragma once
// Where the built-in player can move a stage's pieces without pushing others about: held
// pieces go wherever the finger takes them and shove what they meet, so every move is
// planned on the stage plane against the outlines of everything else. Paths run over a
// grid of the area the picking plane covers, each leg checked along its length; a piece
// may come to touch what it is placed against only at the two ends of a move.
#include <functional>
#include <optional>
#include <vector>

#include "autoplay/Outline.h"

namespace autoplay {

struct PlanPiece {
  std::vector<Polygon> shape;  // in its own frame
  Pose2 pose;                  // where it is now
};

struct PlanWorld {
  std::vector<PlanPiece> pieces;
  std::vector<Polygon> fixed;         // walls
  platform::Vec2 areaMin, areaMax;    // where a main model can be taken
};

class StagePlanner {
 public:
  static constexpr float kStep = 0.2f;     // of the grid
  static constexpr float kClear = 0.05f;   // kept from everything on the way
  static constexpr float kTouch = -0.03f;  // at the ends of a move: resting against is fine
  static constexpr float kEndReach = 0.3f; // how near the ends a leg counts as arriving

  explicit StagePlanner(const PlanWorld& world) : _world(world) {}

  // Waypoints of piece k's main model from where it is to `goal` at its present angle, the
  // goal last; none when there is no way.
  std::optional<std::vector<platform::Vec2>> PathTo(int k, platform::Vec2 goal) const;
  // The same from another pose of the piece (as if it stood there).
  std::optional<std::vector<platform::Vec2>> PathFrom(int k, Pose2 from, platform::Vec2 goal) const;
  // Whether piece k, put at `at`, turns from its angle to `degrees` touching nothing.
  bool CanTurnAt(int k, platform::Vec2 at, float degrees, float margin = kClear) const;
  // The nearest place piece k can reach where it can turn to `degrees`, `usable` agrees
  // (the turn handle can be worked there), and from which it can then reach `goal`.
  std::optional<platform::Vec2> TurnSpot(int k, float degrees, platform::Vec2 goal,
                                         const std::function<bool(platform::Vec2)>& usable) const;
  // Places piece k can reach, at its angle, clear of `keepOut`, best first and one per
  // neighbourhood, at most `count`: near ones first, clear of `avoid` and with the bottom
  // not below `above` before the others.
  std::vector<platform::Vec2> ParkingSpots(int k, const std::vector<Polygon>& keepOut,
                                           const std::vector<Polygon>& avoid, float above, size_t count) const;
  // Whether piece k at `pose` is clear of every other piece and wall by `margin`.
  bool Free(int k, Pose2 pose, float margin) const;

 private:
  struct Grid;
  struct Reach {
    std::vector<float> cost;  // per cell, <0 unreached
    std::vector<int> from;
  };
  bool SegmentFree(int k, platform::Vec2 a, platform::Vec2 b, float degrees, platform::Vec2 start,
                   platform::Vec2 goal) const;
  // Cells piece k reaches from its pose at `degrees`, by path length.
  Reach Explore(const Grid& grid, int k, Pose2 from, std::optional<platform::Vec2> goal, int* goalCell) const;
  std::vector<platform::Vec2> Smooth(int k, std::vector<platform::Vec2> path, float degrees) const;

  const PlanWorld& _world;
};

}  // namespace autoplay
