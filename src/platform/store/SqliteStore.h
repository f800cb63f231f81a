// The desktop's save store: one SQLite file in the data folder, so a killed
// process never loses a commit.
#pragma once
#include <memory>
#include <string>

#include "engine/backend/KeyValueStore.h"

namespace kel {

/// Opens (creating if needed) the store file "save.db" in dataDir (creating the folder).
///
/// Never returns null: a file that cannot be opened or read (truncated, not a
/// database, wrong schema) is renamed aside to "save.db.broken-YYYYMMDD-HHMMSS"
/// (kept, never deleted), an error log line says so, and a fresh store is made;
/// if even that fails, an in-memory store is returned with an error line (the
/// game still runs).
std::unique_ptr<KeyValueStore> openSqliteStore(const std::string& dataDir);

}  // namespace kel
