#pragma once
// What one engine's run holds for the rooms below the frame loop. The frame loop (app/)
// sits above the scene, the camera, the UI and the audio, so those cannot name `Engine`;
// they reach the same object as this base, through their scene (`Scene::GetRun()`,
// `Component::GetRun()`). Game code and the frame loop name the `Engine` itself
// (`GetEngine()`), which is this object too: a run state exists only as an engine.
#include "platform/core/Screen.h"
#include "platform/core/Time.h"
#include "platform/routine/RoutineScheduler.h"

namespace platform {

class Audio;
class Engine;

class RunState {
 public:
  RunState(const RunState&) = delete;
  RunState& operator=(const RunState&) = delete;

  Engine& GetEngine() const { return *_engine; }
  // The routines of this run's scenes, resumed once per frame.
  RoutineScheduler& Routines() { return _routines; }
  const RoutineScheduler& Routines() const { return _routines; }
  // The run's mixer (buttons tap on it, the game plays its sounds there).
  Audio& GetAudio() const { return *_mixer; }

  Time& GetTime() { return _time; }
  const Time& GetTime() const { return _time; }
  Screen& GetScreen() { return _screen; }
  const Screen& GetScreen() const { return _screen; }

 protected:
  // Only the engine makes one, handing in itself.
  explicit RunState(Engine& engine) : _engine(&engine) {}
  ~RunState() = default;
  // The engine makes its mixer after this base, and hands it over here at once.
  void SetAudio(Audio& mixer) { _mixer = &mixer; }

 private:
  Engine* _engine;
  Audio* _mixer = nullptr;
  // A base outlives the engine's members: the scenes' components stop their routines
  // here when they go.
  RoutineScheduler _routines;
  Time _time;
  Screen _screen;
};

}  // namespace platform
