// How the escape objects show a reference among their run-time state in dumps.
#pragma once
#include <string>

#include "engine/Component.h"

namespace kel::objects {

inline Json refName(const ObjRef& r) { return r ? Json(r->name()) : Json(nullptr); }

}  // namespace kel::objects
