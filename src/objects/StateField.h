// Fields that belong to an object's own run-time state: listed for dumps
// like any field, refused when a scene or template tries to set them.
#pragma once
#include <string>

#include "engine/Component.h"

namespace kel::objects {

inline Fields::Reader stateOnly(const char* name) {
    std::string n = name;
    return [n](const Json&, LoadContext&, std::string& err) {
        err = "\"" + n + "\" is the object's own state, not set from data";
        return false;
    };
}

inline Json refName(const ObjRef& r) { return r ? Json(r->name()) : Json(nullptr); }

}  // namespace kel::objects
