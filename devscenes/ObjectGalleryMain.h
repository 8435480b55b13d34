#pragma once
// Driver of the object gallery, a development scene that shows one instance of each
// library object and, after a while, breaks them all apart the way a finished stage does,
// so both the objects and their fracture models can be looked at.
#include <vector>

#include "objects/BalancingObject.h"
#include "platform/resources/Fields.h"
#include "platform/routine/Routine.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

class ObjectGalleryMain : public platform::Component {
 public:
  static void Describe(platform::Fields<ObjectGalleryMain>& f) {
    f.Private("_objects", &ObjectGalleryMain::_objects).Private("_breakAfterSeconds", &ObjectGalleryMain::_breakAfterSeconds);
  }

  void Start() override;

 private:
  platform::Routine Co_BreakAll();

  std::vector<platform::Ref<BalancingObject>> _objects;
  float _breakAfterSeconds = 0;  // 0 or less: never
};
