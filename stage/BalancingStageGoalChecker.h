#pragma once
// The success goal or the defeat board of a stage, on a physical object. Inert from
// start-up (kinematic, detecting no collisions, so objects pass through it) until a finish
// show switches it on; then every contact that begins on its body runs the callback.
#include <functional>

#include "platform/physics/Contact.h"
#include "platform/physics/PhysicsBody.h"
#include "platform/resources/Fields.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

class BalancingStageGoalChecker : public platform::Component {
 public:
  using Callback = std::function<void()>;

  static void Describe(platform::Fields<BalancingStageGoalChecker>& f) {
    f.Private("_rigidbody", &BalancingStageGoalChecker::_rigidbody);
  }

  // Stores the callback; an empty one clears it.
  void SetCallback(Callback onContactBegin) { _onContactBegin = std::move(onContactBegin); }
  // On: moved by the simulation like any body and reporting contacts. Off: held in place
  // and ignored by contacts.
  void SetEnableCollision(bool enable);

  platform::PhysicsBody* Rigidbody() const { return _rigidbody.Get(); }

  void Start() override;
  void OnContactBegin(const platform::Contact& contact) override;

 private:
  platform::Ref<platform::PhysicsBody> _rigidbody;
  Callback _onContactBegin;
};
