#pragma once
// The physics state of a balancing object and of each of its basic rigid models.
#include "platform/resources/FieldTraits.h"

enum class EBObjPhysicState {
  None = 0,            // initial
  BeginIngame = 1,     // settling after the drop
  Ingame = 2,          // held while the player arranges
  Fail_Shake = 3,      // defeat show: falls straight down, rocks at its first landing
  Fail_Direction = 4,  // a model's own defeat rocking; contacts ignored
  FailFinish = 5,      // freed to topple, breaks apart, reports
  Success = 6,         // success show: falls straight down, rocks at its first landing, reports
};

inline const platform::EnumNameList& EnumNames(EBObjPhysicState) {
  static const platform::EnumNameList names{{"None", 0},       {"BeginIngame", 1},    {"Ingame", 2},
                                            {"Fail_Shake", 3}, {"Fail_Direction", 4}, {"FailFinish", 5},
                                            {"Success", 6}};
  return names;
}

