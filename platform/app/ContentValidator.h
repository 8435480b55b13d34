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
  // A check for files with an extension other than .json (".png" for pictures, say); it
  // gets the resource path without extension and reports through the sink.
  using Check = std::function<void(const std::string& resourcePath, std::vector<ContentError>& sink)>;
  static void RegisterExtension(std::string extension, Check check);

  // Every problem of every file; empty when the content is sound.
  static std::vector<ContentError> ValidateAll();
};

}  // namespace platform
