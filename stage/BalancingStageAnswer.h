#pragma once
// One authored answer of a stage: the object id it is for, the Z angle that object should
// have and, optionally, the direction and distance at which an object of a linked id should
// lie from it. `Balancingobject`, `AnswerPosition` and `AngleForLinkedObject` are kept for
// the authoring side; scoring reads the others.
#include <cstdint>

#include "objects/BalancingObject.h"
#include "platform/math/Vec.h"
#include "platform/resources/Fields.h"
#include "platform/resources/RecordTraits.h"
#include "platform/scene/Ref.h"

struct BalancingStageAnswer {
  int32_t AnswerIndex = -1;
  platform::Ref<BalancingObject> Balancingobject;
  platform::Vec3 AnswerPosition{};
  float AnswerRotationZ = 0;
  int32_t BalancingObjectId = -1;
  platform::Ref<BalancingObject> LinkedBalancingObject;
  int32_t LinkedBalancingObjectId = -1;  // -1: no link
  platform::Vec3 AngleForLinkedObject{};
  // Unit direction from the object to its linked object, and their distance.
  platform::Vec3 AngleNormalForLInkedObject{};
  float LengthForLinkedObject = 0;

  static void Describe(platform::Fields<BalancingStageAnswer>& f) {
    using A = BalancingStageAnswer;
    f.Field("AnswerIndex", &A::AnswerIndex)
        .Field("Balancingobject", &A::Balancingobject)
        .Field("AnswerPosition", &A::AnswerPosition)
        .Field("AnswerRotationZ", &A::AnswerRotationZ)
        .Field("BalancingObjectId", &A::BalancingObjectId)
        .Field("LinkedBalancingObject", &A::LinkedBalancingObject)
        .Field("LinkedBalancingObjectId", &A::LinkedBalancingObjectId)
        .Field("AngleForLinkedObject", &A::AngleForLinkedObject)
        .Field("AngleNormalForLInkedObject", &A::AngleNormalForLInkedObject)
        .Field("LengthForLinkedObject", &A::LengthForLinkedObject);
  }
};
