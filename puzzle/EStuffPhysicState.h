#pragma once
// The physics states of a puzzle piece and the kinds of handle that register a piece with
// the touch controller.
#include "platform/resources/FieldTraits.h"

enum class EStuffPhysicState { FullPhysic = 0, EditingPosition = 1, CheckScore = 2, Disable = 3 };

inline const platform::EnumNameList& EnumNames(EStuffPhysicState) {
  static const platform::EnumNameList names{
      {"FullPhysic", 0}, {"EditingPosition", 1}, {"CheckScore", 2}, {"Disable", 3}};
  return names;
}

enum class EStuffHandleType { Translate = 0, RotationY = 1, RotationZ = 2 };

inline const platform::EnumNameList& EnumNames(EStuffHandleType) {
  static const platform::EnumNameList names{{"Translate", 0}, {"RotationY", 1}, {"RotationZ", 2}};
  return names;
}
