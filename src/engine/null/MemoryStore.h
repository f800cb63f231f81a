// The save store in memory: the same contract as the file store, minus the
// file. Tests use it, and the game falls back to it when no store file can
// be made at all.
#pragma once
#include <memory>

#include "engine/backend/KeyValueStore.h"

namespace kel {

/// A fresh, empty store that lives as long as the returned object.
std::unique_ptr<KeyValueStore> makeMemoryStore();

}  // namespace kel
