#pragma once
// A state of the in-game scene. The driver calls Init once when it builds its table, then
// Began when the machine becomes current, Update every frame while it is, and Finish when
// the next one takes over (before that one's Began).
#include "scene/EIngameSceneState.h"

class IngameSceneMain;

namespace IngameScene {

class IStateMachine {
 public:
  virtual ~IStateMachine() = default;
  virtual EIngameSceneState State() const = 0;
  virtual void Init(IngameSceneMain* owner) = 0;
  // Frees what the machine holds; the driver itself never calls it.
  virtual void Release() = 0;
  virtual void Began() = 0;
  virtual void Update() = 0;
  virtual void Finish() = 0;
};

}  // namespace IngameScene
