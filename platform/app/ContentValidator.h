#pragma once
// `poise --validate-content`: every content file checked the way the game will load it,
// and every file that nothing can load reported.
//
// A file is loaded by the game when it is reachable: a scene of scenes.json; a path the
// game loads by code, declared with its type (platform/resources/ContentPaths.h); or an
// asset that a field of a reachable file names (templates, pictures, settings...), as the
// type of that field. Each reachable file is validated as each type it is reached as, so a
// settings file holding the wrong "$type" is refused exactly as the game refuses it. A
// family's expected path without a file is a problem. Every other file is a problem too
// ("nothing loads this file"), and is still checked by its own shape so that its other
// faults show.
#include <vector>

#include "platform/resources/ContentPaths.h"
#include "platform/resources/LoadContext.h"

namespace platform {

class ContentValidator {
 public:
  // Every problem of every file under the content root, ordered by file; empty when the
  // content is sound.
  static std::vector<ContentError> ValidateAll() { return ValidateAll(ContentPaths::All()); }
  // The same against other declarations (tests).
  static std::vector<ContentError> ValidateAll(const std::vector<ContentPath>& declared);
};

}  // namespace platform
