#pragma once
// What both modes of the built-in player know of the in-game scene's screens, and the round
// they play there alike: a lobby button into play, each attempt arranged by the mode, then
// finish once it opens, the result (one report), and Next or Retry into the next attempt.
#include <optional>
#include <string>
#include <vector>

#include "autoplay/AutoPlayer.h"

namespace autoplay::screen {

inline constexpr const char* kLobby = "UI/Lobby";
inline constexpr const char* kCover = "UI/Loading";
inline constexpr const char* kBottom = "UI/Ingame/OBJ_BottomUI";
inline constexpr const char* kFinish = "UI/Ingame/OBJ_BottomUI/BTN_TryFinish";
inline constexpr const char* kSuccess = "UI/Ingame/TXT_Success";
inline constexpr const char* kDefeat = "UI/Ingame/TXT_Defeat";
inline constexpr const char* kNext = "UI/Ingame/BTN_Next";
inline constexpr const char* kRetry = "UI/Ingame/BTN_Retry";
inline constexpr const char* kMapButton = "UI/Lobby/BTN_StageMap";
inline constexpr const char* kMap = "UI/Map";
inline constexpr const char* kMapTiles = "UI/Map/Tiles";
inline constexpr const char* kMapBack = "UI/Map/BTN_Back";
inline constexpr const char* kMapStageTab = "UI/Map/BTN_StageTab";
inline constexpr const char* kMapPuzzleTab = "UI/Map/BTN_PuzzleTab";

// Taps `button` if it shows in the lobby with the cover down; true when tapped.
bool TapInLobby(PlayContext& ctx, const char* button);
// After a start, Next or Retry pressed at frame `since`: true once the attempt can be
// played (the bottom bar shows, the cover is down). Fails the run, naming `what`, when the
// lobby comes back or nothing becomes playable within half a minute.
bool Playable(PlayContext& ctx, long since, const char* what);
// Presses finish once it can be pressed, `score` then read from the gauge; true when
// pressed. Fails the run when it stays shut for half a second after `since`.
bool PressFinish(PlayContext& ctx, long since, float& score);
// The outcome, once the success or defeat label shows.
std::optional<bool> Result(PlayContext& ctx);
// Presses Next after a success, Retry after a defeat, once it shows; true when pressed.
bool PressNextOrRetry(PlayContext& ctx, bool success);

}  // namespace autoplay::screen

namespace autoplay {

class AttemptPlayer : public ModePlayer {
 public:
  void Step(PlayContext& ctx) final;

 protected:
  struct Round {
    const char* mode;          // as the report names it: "stage", "puzzle"
    const char* mapTab;        // its tab of the stage map
    const char* lobbyButton;   // what starts play from the lobby
    const char* what;          // for failures: "stage play", "puzzle mode"
    long attemptFrames;        // an attempt that takes longer has gone wrong
  };
  explicit AttemptPlayer(Round round) : _round(round) {}

  // The attempt at place `index` of the list, once it can be played: read what it needs;
  // false when it cannot be played (the run has been failed with the reason).
  virtual bool StartAttempt(PlayContext& ctx, int index) = 0;
  // One look and at most one gesture; true once everything is in place.
  virtual bool Arrange(PlayContext& ctx) = 0;
  // The list's length, and what the report names the attempt by.
  virtual int ListSize() const = 0;
  virtual std::string AttemptPath() const = 0;
  virtual int AttemptId() const { return -1; }
  // The resource paths of the list, in order; empty, with the reason, when there is none.
  virtual std::vector<std::string> ListPaths(std::string* error) const = 0;

 private:
  // Which place of the list the game put up: the one whose template's root object stands
  // in the scene (the game continues from saved progress, so it is seen, not assumed).
  int FindPlayed(PlayContext& ctx);

  // Once a run, before the first start: the stage map, on the mode's tab, looked at and left
  // with Back. True once done (or when the lobby has no map).
  bool VisitMap(PlayContext& ctx);

  enum class Phase { Lobby, WaitAttempt, Arrange, Finish, Result, Choice };
  enum class MapStep { Open, Tab, Look, Back, Done };
  MapStep _map = MapStep::Open;
  long _mapSince = 0;
  std::vector<std::string> _rootNames;
  Round _round;
  Phase _phase = Phase::Lobby;
  int _index = 0;
  long _attemptStart = 0;
  long _waitSince = 0;
  float _score = 0;
  bool _success = false;
};

}  // namespace autoplay
