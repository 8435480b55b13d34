/*
 * Copies another node's pose onto this group and initializes its fracture rigids; the group counts
 * as started even if its list is empty.
 */
#include "objects/BalancingFractureRigidModel.h"

POISE_COMPONENT(BalancingFractureRigidModel);

void BalancingFractureRigidModel::ResetTransform(const platform::SceneNode& org) {
  platform::SceneNode& self = Node();
  self.SetPosition(org.Position());
  self.SetRotation(org.Rotation());
  self.SetLocalScale(org.LocalScale());
}

void BalancingFractureRigidModel::InitFractureRigid() {
  _started = true;
  for (const auto& rigid : _rigidList)
    if (platform::FractureRigid* r = rigid.Get()) r->Initialize();
}
