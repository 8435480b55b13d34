#pragma once
// Puzzle mode for the built-in player. From the lobby it presses "퍼즐 모드"; in each
// attempt it first lifts every piece out of the heap the drop left into parking places
// high up the screen, then builds the answer bottom-up: for each piece it drags the move
// handle along a clear lane to above the piece's place, turns it with the Z handle (and
// the Y handle) to the answer's angles, lowers it into place and looks again, correcting
// what is off. Then it presses the finish button, reads the result, and goes on with Next
// (or Retry).
#include <optional>
#include <string>
#include <vector>

#include "autoplay/AutoPlayer.h"
#include "autoplay/IngameScreen.h"
#include "autoplay/PuzzleKey.h"

namespace autoplay {

class PuzzlePlayer final : public AttemptPlayer {
 public:
  PuzzlePlayer();

  // Heights of the parking rows and the lane above the arrangement, in world units.
  static constexpr float kLaneY = 3.1f;
  static constexpr float kParkLowY = 4.5f;
  static constexpr float kParkHighY = 5.7f;
  // How close a placed piece must come before the player moves on.
  static constexpr float kPlaceTolerance = 0.02f;
  static constexpr float kAngleTolerance = 1.5f;
  static constexpr int kTriesPerStep = 4;
  // An attempt that takes longer than this has gone wrong.
  static constexpr long kAttemptFrames = 60 * 240;

 private:
  enum class Phase { Park, Place, Placed };
  enum class PieceStep { Lift, TurnZ, TurnY, Lower, Check };

  struct Seen {
    platform::SceneObject* body = nullptr;
    platform::SceneObject* model = nullptr;
    platform::SceneObject* group = nullptr;
  };

  // A handle to take hold of: the piece, where to press, the group's centre and the
  // handle's own middle on the screen.
  struct Grasp {
    Seen seen;
    platform::Vec2 press, centre, handle;
  };

  bool StartAttempt(PlayContext& ctx, int index) override;
  bool Arrange(PlayContext& ctx) override;
  int ListSize() const override { return static_cast<int>(_list.size()); }
  std::string AttemptPath() const override { return _key.path; }
  std::vector<std::string> ListPaths(std::string* error) const override;
  bool Grip(PlayContext& ctx, int piece, const char* handle, Grasp& out) const;
  void ParkNext(PlayContext& ctx);
  void PlaceNext(PlayContext& ctx);
  bool See(PlayContext& ctx, int piece, Seen& out) const;
  // A point of the handle that no handle drawn above it covers.
  std::optional<platform::Vec2> FreePoint(PlayContext& ctx, int piece, const char* handle) const;
  bool MovePiece(PlayContext& ctx, int piece, const std::vector<platform::Vec3>& path);
  bool TurnZ(PlayContext& ctx, int piece, float target);
  bool TurnY(PlayContext& ctx, int piece, float target);
  platform::SceneObject* Group(PlayContext& ctx, int piece) const;
  std::string PiecePath(int piece) const;

  Phase _phase = Phase::Park;
  std::vector<std::string> _list;
  PuzzleKey _key;
  std::vector<int> _parkOrder, _placeOrder;
  std::vector<platform::Vec3> _slots;
  size_t _cursor = 0;
  PieceStep _step = PieceStep::Lift;
  int _tries = 0;
  // Moves along the lane made because a turn handle was covered where the piece stood.
  int _shifts = 0;
};

}  // namespace autoplay
