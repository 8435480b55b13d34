/*
 * Logs an error on waking for each listed piece whose Stuff reference is unset.
 */
#include "puzzle/Puzzle.h"

#include "platform/core/Log.h"

POISE_COMPONENT(Puzzle);

void Puzzle::Awake() {
  for (size_t i = 0; i < _pieceList.size(); ++i)
    if (!_pieceList[i].Stuff)
      platform::Log::Errorf("[Puzzle.Awake] {}: _pieceList[{}].Stuff is not wired", GetObject().Name(), i);
}
