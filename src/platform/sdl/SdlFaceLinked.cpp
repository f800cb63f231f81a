// Programs that link the platform in (tests, benchmarks, tools) use it as it is.
#include "platform/sdl/SdlFace.h"

namespace kel {

const SdlFace* sdlFace() { return &linkedSdlFace(); }

}  // namespace kel
