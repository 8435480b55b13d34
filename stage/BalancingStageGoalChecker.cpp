/*
 * Switches a physics body between inert and active, keeping it kinematic exactly while its
 * collision detection is off, and passes each beginning contact to the callback stored at that
 * moment.
 */
#include "stage/BalancingStageGoalChecker.h"

#include "platform/core/Log.h"

POISE_COMPONENT(BalancingStageGoalChecker);

void BalancingStageGoalChecker::Start() {
  platform::PhysicsBody* body = _rigidbody.Get();
  if (!body) {
    platform::Log::Errorf("[BalancingStageGoalChecker.Start] {}: _rigidbody is not set", GetObject().Name());
    return;
  }
  body->SetIsKinematic(true);
  body->SetDetectCollisions(false);
}

void BalancingStageGoalChecker::SetEnableCollision(bool enable) {
  platform::PhysicsBody* body = _rigidbody.Get();
  if (!body) {
    platform::Log::Errorf("[BalancingStageGoalChecker.SetEnableCollision] {}: _rigidbody is not set",
                          GetObject().Name());
    return;
  }
  body->SetIsKinematic(!enable);
  body->SetDetectCollisions(enable);
}

void BalancingStageGoalChecker::OnContactBegin(const platform::Contact&) {
  if (_onContactBegin) {
    // Runs a copy, because the callback may call SetCallback and so destroy the stored function
    // while it is still executing.
    Callback callback = _onContactBegin;
    callback();
  }
}
