#pragma once
// Waits in the boot scene until the App is initialised, then loads the in-game scene.
#include "platform/resources/Fields.h"
#include "platform/routine/Routine.h"
#include "platform/scene/Component.h"

namespace Quarvendo::Core {

class Loader : public platform::Component {
 public:
  static constexpr int kIngameSceneIndex = 1;
  static void Describe(platform::Fields<Loader>&) {}
  void Start() override;

 private:
  platform::Routine Co_Start();
};

}  // namespace Quarvendo::Core
