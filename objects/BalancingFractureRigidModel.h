#pragma once
// The break-apart replacement of one basic rigid model: a group of the engine's fracture
// rigids, hidden until its balancing object breaks apart, then placed where the object's
// main model stands and started there.
#include <vector>

#include "platform/physics/FractureRigid.h"
#include "platform/resources/Fields.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

class BalancingFractureRigidModel : public platform::Component {
 public:
  static void Describe(platform::Fields<BalancingFractureRigidModel>& f) {
    f.Private("_rigidList", &BalancingFractureRigidModel::_rigidList);
  }

  // World position, world rotation and local scale of `org`, in that order.
  void ResetTransform(const platform::SceneNode& org);
  // Starts every fracture rigid of the list, in order.
  void InitFractureRigid();
  // True once InitFractureRigid has run: its rigids have broken (or refused to).
  bool IsStarted() const { return _started; }

  const std::vector<platform::Ref<platform::FractureRigid>>& RigidList() const { return _rigidList; }

 private:
  std::vector<platform::Ref<platform::FractureRigid>> _rigidList;
  bool _started = false;
};
