#pragma once
// A puzzle template's root: its pieces, placed in the template exactly as the solved
// arrangement should look, and the picture of that arrangement shown during play.
#include <memory>
#include <vector>

#include "platform/render/Picture.h"
#include "platform/resources/Fields.h"
#include "platform/resources/RecordTraits.h"
#include "platform/scene/Component.h"
#include "puzzle/Stuff.h"

// One piece of a puzzle, authored inside the Puzzle.
struct PuzzlePiece {
  platform::Ref<::Stuff> Stuff;
  // Another piece of the same puzzle that supports this one; the offset to it is part of
  // the answer when it is set.
  platform::Ref<::Stuff> SupportFixture;
  // The Y angle is part of the answer, and the piece offers its Y turning handle.
  bool UseRotationY = false;

  static void Describe(platform::Fields<PuzzlePiece>& f) {
    f.Field("Stuff", &PuzzlePiece::Stuff)
        .Field("SupportFixture", &PuzzlePiece::SupportFixture)
        .Field("UseRotationY", &PuzzlePiece::UseRotationY);
  }
};

class Puzzle : public platform::Component {
 public:
  static void Describe(platform::Fields<Puzzle>& f) {
    f.Private("_id", &Puzzle::_id).Private("_icon", &Puzzle::_icon).Private("_pieceList", &Puzzle::_pieceList);
  }

  int Id() const { return _id; }
  const std::shared_ptr<platform::Picture>& Icon() const { return _icon; }
  // In order: the order of the answer data, of the start row and of the handle groups.
  const std::vector<PuzzlePiece>& PieceList() const { return _pieceList; }

  void Awake() override;

 private:
  int _id = 0;
  std::shared_ptr<platform::Picture> _icon;
  std::vector<PuzzlePiece> _pieceList;
};
