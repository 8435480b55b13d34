#pragma once
// Base of authored data objects loaded once by resource path (Resources::Load<T>). A type
// describes its fields with a static Describe and may check the loaded whole in Validate.
#include "platform/resources/LoadContext.h"

namespace platform {

class SettingsAsset {
 public:
  virtual ~SettingsAsset() = default;
  // Called after the fields were read; report problems through ctx. Returning false
  // refuses the asset (the load then finds nothing).
  virtual bool Validate(LoadContext& /*ctx*/) { return true; }
};

}  // namespace platform
