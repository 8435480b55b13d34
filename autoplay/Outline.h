#pragma once
// Flat outlines for the built-in player's stage planning: what a piece covers on the stage
// plane, as convex polygons in the piece's own frame (its main model's place and Z angle),
// read from the meshes the scene draws. Tests of clearance between outlines use the
// separating axes of the polygons, after a box test that settles most pairs.
#include <vector>

#include "platform/math/Vec.h"

namespace platform {
class SceneObject;
class SceneNode;
}  // namespace platform

namespace autoplay {

// A place on the stage plane and a Z angle in degrees.
struct Pose2 {
  platform::Vec2 at;
  float degrees = 0;
};

// A convex polygon, counter-clockwise, with its bounding box.
struct Polygon {
  std::vector<platform::Vec2> points;
  platform::Vec2 min, max;
};

// The convex hull of the points (counter-clockwise); fewer than three distinct points give
// what there is.
Polygon Hull(std::vector<platform::Vec2> points);
// The polygon turned by the pose's angle about the origin, then moved to its place.
Polygon Placed(const Polygon& local, Pose2 pose);
std::vector<Polygon> Placed(const std::vector<Polygon>& local, Pose2 pose);
// Whether some axis separates the two by at least `margin` (a negative margin lets them
// overlap by as much).
bool Apart(const Polygon& a, const Polygon& b, float margin);
bool Apart(const std::vector<Polygon>& a, const std::vector<Polygon>& b, float margin);
// The signed difference target - current of two angles in degrees, along the shorter way,
// in (-180, 180].
float AngleDelta(float target, float current);
// The lowest y of the polygons.
float Bottom(const std::vector<Polygon>& polygons);

// The outline of every shown mesh of `object` and its descendants, in the frame a pose
// sets on the stage plane (the world's for a zero pose): one convex polygon per mesh.
std::vector<Polygon> OutlineOf(const platform::SceneObject& object, Pose2 frame = {});
// The pose of a node on the stage plane.
Pose2 PoseOf(const platform::SceneNode& node);

}  // namespace autoplay
