#pragma once
// The answer of a puzzle as its template authors it, read from the content files alone:
// for every piece the path of its object under the puzzle's root, of its model, the world
// pose its body and model stand in (the template is built at the origin, unturned), its
// size on screen, its support fixture and whether its Y angle counts.
#include <string>
#include <vector>

#include "platform/math/Quat.h"
#include "platform/math/Vec.h"

namespace autoplay {

struct PieceKey {
  std::string name;       // the piece's object, under the puzzle's root
  std::string modelPath;  // its model, relative to the puzzle's root
  platform::Vec3 position;  // answer world position of the body node
  float angleZ = 0;         // answer Euler Z of the body node
  float angleY = 0;         // answer Euler Y of the model node
  float halfHeight = 0.5f;  // half the height of the piece's meshes, for clearances
  float halfWidth = 0.5f;
  int fixture = -1;         // index of the supporting piece, or -1
  bool useRotationY = false;
};

struct PuzzleKey {
  std::string path;      // resource path of the template
  std::string rootName;  // the instance's name in the scene
  std::vector<PieceKey> pieces;
  // The order to place pieces in: supports before what they support, lower ones first.
  std::vector<int> PlacementOrder() const;
};

// The paths of the puzzle list in "Settings/PuzzleSettings", in order of play.
std::vector<std::string> PuzzleListFromContent(std::string* error);
// False with the reason in `error` when the template cannot be read as a puzzle.
bool ReadPuzzleKey(const std::string& path, PuzzleKey& key, std::string* error);

}  // namespace autoplay
