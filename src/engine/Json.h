// The JSON library used for scene, template and settings data.
#pragma once
#include <nlohmann/json.hpp>

namespace kel {
using Json = nlohmann::json;
}
