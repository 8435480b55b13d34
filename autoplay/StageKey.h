#pragma once
// A stage as its template authors it, read from the content files alone: the paths of its
// objects and their main models under the stage's root (object i is the one HUD i serves),
// the answer pose of each (the answers' AnswerPosition and AnswerRotationZ), and the names
// of its walls and picking plane.
#include <string>
#include <vector>

#include "autoplay/Outline.h"

namespace autoplay {

struct StageObjectKey {
  std::string name;      // the object's root, under the stage's root
  std::string mainPath;  // its main model, under the stage's root
  bool answered = false;
  Pose2 answer;          // where the answer puts the main model
};

struct StageKey {
  int id = -1;
  std::string path;      // resource path of the template
  std::string rootName;  // the instance's name in the scene
  std::vector<StageObjectKey> objects;
  std::vector<std::string> walls;  // names under the root
  std::string pickingPlane;        // name under the root; empty if none is authored
};

// The stage ids of "Settings/StageSettings", in order of play.
std::vector<int> StageListFromContent(std::string* error);
// "Stage/Stage_{0:000}".
std::string StagePathOf(int id);
// False with the reason in `error` when the template cannot be read as a stage.
bool ReadStageKey(int id, StageKey& key, std::string* error);

}  // namespace autoplay
