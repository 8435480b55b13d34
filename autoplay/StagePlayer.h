#pragma once
// Stage mode for the built-in player. From the lobby it presses the start button; in each
// stage it reads the answer from the stage's template, looks at where the pieces settled,
// and builds the answer bottom-up through the pieces' HUDs: it moves out of the way what
// stands where the next piece goes, turns that piece with its turn handle where it has room
// to, drags it along a clear way into its place with the centre handle, and looks again,
// correcting what is off. Then it presses the finish button, reads the result, and goes on
// with Next (or Retry).
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "autoplay/AutoPlayer.h"
#include "autoplay/IngameScreen.h"
#include "autoplay/StageKey.h"
#include "autoplay/StagePlanner.h"

namespace autoplay {

class StagePlayer final : public AttemptPlayer {
 public:
  StagePlayer();

  // How close a piece must come to its answer before the player moves on.
  static constexpr float kPlaceTolerance = 0.01f;
  static constexpr float kAngleTolerance = 0.3f;
  // Gestures one piece may take before the player gives up on the stage.
  static constexpr int kGesturesPerPiece = 16;
  // An attempt that takes longer than this has gone wrong.
  static constexpr long kAttemptFrames = 60 * 240;
  // A person's hand sets each piece once, and sets it again only when it has plainly
  // come off its place since (pushed or knocked) by this much, or turned this far off.
  static constexpr float kHumanKnocked = 1.0f;
  static constexpr float kHumanTurnedOff = 20.0f;

 private:
  bool StartAttempt(PlayContext& ctx, int index) override;
  bool Arrange(PlayContext& ctx) override;
  int ListSize() const override { return static_cast<int>(_list.size()); }
  std::string AttemptPath() const override { return _key.path; }
  std::vector<std::string> ListPaths(std::string* error) const override;
  int AttemptId() const override { return _key.id; }
  bool Rearrange(PlayContext& ctx) override;

  // What the player sees of one piece now.
  struct Seen {
    platform::SceneObject* root = nullptr;
    platform::SceneObject* main = nullptr;
    platform::SceneObject* hud = nullptr;  // the HUD standing on it
  };

  bool See(PlayContext& ctx, size_t piece, Seen& out) const;
  PlanWorld Look(PlayContext& ctx) const;
  bool Placed(const PlanWorld& world, size_t piece) const;
  // The first piece of the order not yet in its place. None when every piece is (the
  // arrangement is done), or when one has had more gestures than a person gives a piece
  // (the attempt fails).
  std::optional<size_t> NextPiece(PlayContext& ctx, const PlanWorld& world);
  // Looks and makes the next gesture; `_arranged` once every piece stands in its answer.
  void PlayNext(PlayContext& ctx);
  // The same with a person's hand: each piece turned and set once, off by the hand's miss,
  // and what cannot be planned done the plain way (a hand shoves what is in its way).
  void PlayNextHuman(PlayContext& ctx);
  // One gesture each; false when the gesture cannot be made.
  bool Move(PlayContext& ctx, size_t piece, const std::vector<platform::Vec2>& path);
  bool Select(PlayContext& ctx, size_t piece);
  // Whether the piece's turn handle is shown; if not, this gesture selects the piece to show
  // it (or the attempt fails when it cannot).
  bool TurnHandleShown(PlayContext& ctx, size_t piece);
  bool TurnTo(PlayContext& ctx, size_t piece, float degrees);
  // Where to move `piece` out of the way of `forPiece`, clear of `keepOut`, preferring
  // places clear of what is still to be built; `good` when from there it can still come to
  // its own answer; an empty path when there is no place.
  struct Parking {
    std::vector<platform::Vec2> path;
    bool good = false;
  };
  Parking ChooseParking(const PlanWorld& world, size_t piece, size_t forPiece,
                        const std::vector<Polygon>& keepOut) const;
  // Moves `piece` (or first what shuts it in) out of the way of `forPiece`.
  bool Park(PlayContext& ctx, const PlanWorld& world, size_t piece, size_t forPiece,
            const std::vector<Polygon>& keepOut);
  // Where to press a handle of a piece's HUD (seen as `seen`); none if it cannot be.
  std::optional<platform::Vec2> Grip(PlayContext& ctx, size_t piece, const char* handle, Seen& seen) const;
  // A point of a handle that a finger would press, nearest its middle; none if covered.
  std::optional<platform::Vec2> PressPoint(PlayContext& ctx, const platform::SceneObject& handle) const;
  // Whether the turn handle of a piece standing at `at` could be worked.
  bool TurnHandleUsable(PlayContext& ctx, platform::Vec2 at, float degrees) const;
  std::vector<Polygon> AnswerOutline(size_t piece) const;
  // The strip above a place, where a piece comes in from.
  Polygon WayIn(const std::vector<Polygon>& goal) const;
  // What piece k would cover on its way to its answer (to a place to turn, round, and in)
  // were the pieces still to be moved not there; none when even then there is no way.
  std::optional<std::vector<Polygon>> WayThrough(const PlanWorld& world, size_t k,
                                                 const std::function<bool(platform::Vec2)>& usable) const;
  std::string PiecePath(size_t piece) const;
  // Where a person's hand lets go of a piece aimed at `aim`: off by the hand's miss.
  platform::Vec2 Missed(PlayContext& ctx, platform::Vec2 aim);
  // The way a person's hand takes to its aim: the way to the answer, its last leg bent to
  // the aim; from above the answer when the answer itself cannot be reached.
  std::optional<std::vector<platform::Vec2>> HumanPath(const StagePlanner& planner, size_t k, platform::Vec2 aim) const;

  std::vector<int> _list;
  StageKey _key;
  std::vector<std::vector<Polygon>> _shapes;  // of each piece, in its own frame
  std::vector<Polygon> _walls;
  platform::Vec2 _areaMin, _areaMax;
  float _planeZ = 0;  // the stage plane's depth
  std::vector<size_t> _order;  // placement order: supports first
  std::vector<int> _gestures;  // per piece
  std::vector<platform::Vec2> _badTurnSpots;
  bool _arranged = false;
  HumanHand* _human = nullptr;  // null: the exact hand
  std::vector<bool> _set, _turned;  // per piece, by a person's hand
};

}  // namespace autoplay
