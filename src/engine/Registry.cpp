/*
 * Keeps one table from type names to the functions that make components.
 */
#include "engine/Registry.h"

#include <unordered_map>

namespace kel {
namespace {
std::unordered_map<std::string, ComponentMaker>& makers() {
    static std::unordered_map<std::string, ComponentMaker> m;
    return m;
}
}  // namespace

void registerComponent(const std::string& typeName, ComponentMaker make) {
    // Registering a name again replaces its earlier maker.
    makers()[typeName] = std::move(make);
}

std::unique_ptr<Component> makeComponent(const std::string& typeName) {
    auto it = makers().find(typeName);
    // Tested before the call, since operator[] would add an empty maker.
    if (it == makers().end()) return nullptr;
    return it->second();
}

}  // namespace kel
