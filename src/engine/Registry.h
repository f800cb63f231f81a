// Creates components by the type name the data uses. Each layer registers
// its own types once at start-up.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "engine/Component.h"

namespace kel {

using ComponentMaker = std::function<std::unique_ptr<Component>()>;

void registerComponent(const std::string& typeName, ComponentMaker make);
template <class T>
void registerComponent(const std::string& typeName) {
    registerComponent(typeName, [] { return std::make_unique<T>(); });
}
/// A new component of that type, or null when the type is unknown.
std::unique_ptr<Component> makeComponent(const std::string& typeName);

/// Registers the engine's own component types.
void registerEngineComponents();

}  // namespace kel
