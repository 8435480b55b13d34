#pragma once
// Loads every file under the content root and collects every problem, for
// `poise --validate-content`.
#include <functional>
#include <string>
#include <vector>

#include "platform/resources/LoadContext.h"

namespace platform {

class ContentValidator {
 public:
  // Every problem of every file; empty when the content is sound.
  static std::vector<ContentError> ValidateAll();
};

}  // namespace platform
