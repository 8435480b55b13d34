/*
 * Plays attempts in a loop by reading which screens show and tapping their buttons. Step runs one
 * phase at a time: it visits the stage map once, starts play from the lobby, waits until the
 * attempt is playable, and finds which list entry the scene holds. The mode's StartAttempt and
 * Arrange then do their part before finish is pressed and the result reported. Next or Retry leads
 * back to the waiting phase, not to the lobby. Each wait returns and looks again at the next call,
 * so nothing here blocks.
 */
#include "autoplay/IngameScreen.h"

#include <algorithm>
#include <string>

#include "autoplay/ContentFiles.h"

namespace autoplay::screen {

namespace {

bool TapIfPressable(PlayContext& ctx, const char* button) {
  if (!ctx.view.Pressable(button)) return false;
  ctx.hands.Tap(ctx.view.RectOf(button).Center());
  return true;
}

}  // namespace

bool TapInLobby(PlayContext& ctx, const char* button) {
  return ctx.view.Shows(kLobby) && !ctx.view.Shows(kCover) && TapIfPressable(ctx, button);
}

bool Playable(PlayContext& ctx, long since, const char* what) {
  // The lobby may still show just after the press, so it counts as a return only once more than 10
  // frames have passed.
  if (ctx.view.Shows(kLobby) && ctx.frame - since > 10) {
    ctx.Fail(std::string(what) + " went back to the lobby");
    return false;
  }
  if (ctx.frame - since > 60 * 30) {
    ctx.Fail(std::string("no ") + what + " became playable");
    return false;
  }
  return ctx.view.Shows(kBottom) && !ctx.view.Shows(kCover);
}

bool PressFinish(PlayContext& ctx, long since, float& score) {
  if (ctx.view.Pressable(kFinish)) {
    // The gauge is read before the tap, so the score belongs to the arrangement being handed in.
    score = ctx.view.Gauge();
    return TapIfPressable(ctx, kFinish);
  }
  if (ctx.frame - since > 30)
    ctx.Fail("every piece is placed but the finish button stays shut (gauge " + std::to_string(ctx.view.Gauge()) + ")");
  return false;
}

std::optional<bool> Result(PlayContext& ctx) {
  if (ctx.view.Shows(kSuccess)) return true;
  if (ctx.view.Shows(kDefeat)) return false;
  return std::nullopt;
}

bool PressNextOrRetry(PlayContext& ctx, bool success) { return TapIfPressable(ctx, success ? kNext : kRetry); }

}  // namespace autoplay::screen

namespace autoplay {

int AttemptPlayer::FindPlayed(PlayContext& ctx) {
  // The root names are read from the templates once and kept for later attempts. An entry without
  // a name is stored as "" to keep the indices in step with the list; the search below skips it.
  if (_rootNames.empty()) {
    std::string error;
    const std::vector<std::string> paths = ListPaths(&error);
    if (paths.empty()) {
      ctx.Fail(std::string("nothing to play in ") + _round.what + ": " + error);
      return -1;
    }
    for (const std::string& path : paths) {
      nlohmann::json doc;
      if (!ReadContentJson(path, doc, &error)) {
        ctx.Fail(error);
        return -1;
      }
      _rootNames.push_back(doc.is_object() ? doc.value("name", "") : "");
    }
  }
  for (size_t i = 0; i < _rootNames.size(); ++i)
    if (!_rootNames[i].empty() && ctx.view.Shows(_rootNames[i])) return static_cast<int>(i);
  ctx.Fail(std::string("cannot tell which of the list ") + _round.what + " put up");
  return -1;
}

bool AttemptPlayer::VisitMap(PlayContext& ctx) {
  switch (_map) {
    case MapStep::Open:
      if (!ctx.view.Shows(screen::kLobby) || ctx.view.Shows(screen::kCover)) return false;
      if (!ctx.view.Find(screen::kMapButton)) {
        _map = MapStep::Done;
        return true;
      }
      if (screen::TapInLobby(ctx, screen::kMapButton)) {
        _map = MapStep::Tab;
        _mapSince = ctx.frame;
      }
      return false;
    case MapStep::Tab:
      if (!ctx.view.Shows(screen::kMap)) break;
      if (ctx.view.Pressable(_round.mapTab)) {
        ctx.hands.Tap(ctx.view.RectOf(_round.mapTab).Center());
        _map = MapStep::Look;
      }
      break;
    case MapStep::Look: {
      platform::SceneObject* tiles = ctx.view.Find(screen::kMapTiles);
      int shown = 0;
      if (tiles)
        for (platform::SceneNode* t : tiles->Node().Children())
          shown += t->Object().ActiveInHierarchy() && !t->Object().IsDestroyRequested();
      // One tile for every entry of the list the content holds.
      if (shown > 0 && shown == static_cast<int>(ListPaths(nullptr).size())) _map = MapStep::Back;
      break;
    }
    case MapStep::Back:
      if (ctx.view.Pressable(screen::kMapBack)) {
        ctx.hands.Tap(ctx.view.RectOf(screen::kMapBack).Center());
        _map = MapStep::Done;
      }
      return false;
    case MapStep::Done: return true;
  }
  // Open and Back return before this point, so the limit of 600 frames, counted from the tap on
  // the map button, applies while the tab and the tiles are awaited.
  if (ctx.frame - _mapSince > 60 * 10) ctx.Fail("the stage map did not show its tiles");
  return false;
}

void AttemptPlayer::Step(PlayContext& ctx) {
  // Waiting for an attempt has its own limit in Playable. The clock for this one starts at the tap
  // that began the attempt, so loading time counts towards it.
  const bool inAttempt = _phase == Phase::Arrange || _phase == Phase::Finish;
  if (inAttempt && ctx.frame - _attemptStart > _round.attemptFrames)
    return ctx.Fail(std::string("a ") + _round.mode + " attempt takes too long");
  switch (_phase) {
    case Phase::Lobby:
      if (!VisitMap(ctx)) return;
      if (screen::TapInLobby(ctx, _round.lobbyButton)) {
        _phase = Phase::WaitAttempt;
        _attemptStart = ctx.frame;
      }
      return;
    case Phase::WaitAttempt: {
      if (!screen::Playable(ctx, _attemptStart, _round.what)) return;
      const int played = FindPlayed(ctx);
      if (played < 0) return;
      _index = played;
      // When this is false the run has already been failed, so the phase stays as it is.
      if (StartAttempt(ctx, _index)) _phase = Phase::Arrange;
      return;
    }
    case Phase::Arrange:
      if (Arrange(ctx)) {
        _phase = Phase::Finish;
        _waitSince = ctx.frame;
      }
      return;
    case Phase::Finish:
      if (screen::PressFinish(ctx, _waitSince, _score)) _phase = Phase::Result;
      return;
    case Phase::Result: {
      std::optional<bool> result = screen::Result(ctx);
      if (!result) return;
      _success = *result;
      // The index is wrapped to the list's length, with at least 1 as divisor so that an empty
      // list can't divide by zero.
      ctx.Report({_round.mode, _index % std::max(1, ListSize()), AttemptPath(), _score, _success,
                  ctx.frame - _attemptStart, AttemptId()});
      _phase = Phase::Choice;
      return;
    }
    case Phase::Choice:
      if (!screen::PressNextOrRetry(ctx, _success)) return;
      _phase = Phase::WaitAttempt;
      _attemptStart = ctx.frame;
      return;
  }
}

}  // namespace autoplay
