/*
 * Ties DirectionalLight to the POISE_COMPONENT macro; its members are all in the header.
 */
#include "platform/render/Light.h"

namespace platform {
POISE_COMPONENT(DirectionalLight);
}  // namespace platform
