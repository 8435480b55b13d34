#pragma once
// What kind of piece a basic rigid model is, which decides how its body is constrained.
#include "platform/resources/FieldTraits.h"

enum class EBObjBasicModelStyle {
  Normal = 0,     // a single piece: moves in the XY plane and turns about Z
  JointRoot = 1,  // root of a jointed object: kinematic while arranged; only its Z is fixed
  JointSub = 2,   // a piece below the root: never constrained, never starts a shake itself
};

inline const platform::EnumNameList& EnumNames(EBObjBasicModelStyle) {
  static const platform::EnumNameList names{{"Normal", 0}, {"JointRoot", 1}, {"JointSub", 2}};
  return names;
}
