#pragma once
// The states of the in-game scene; the scene driver keeps one state machine per entry of
// its table.
#include <string>

#include "platform/resources/FieldTraits.h"

enum class EIngameSceneState : int { None = 0, Lobby = 1, Ingame = 2, IngameWithStage = 3 };

inline const platform::EnumNameList& EnumNames(EIngameSceneState) {
  static const platform::EnumNameList names{{"None", 0}, {"Lobby", 1}, {"Ingame", 2}, {"IngameWithStage", 3}};
  return names;
}

// The enumerator's name ("Lobby"), or its number for a value outside the list.
inline std::string ToString(EIngameSceneState state) {
  for (const auto& [name, value] : EnumNames(state))
    if (value == static_cast<int>(state)) return name;
  return std::to_string(static_cast<int>(state));
}
