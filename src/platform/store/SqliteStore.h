// The desktop's save store: one SQLite file in the data folder, so a killed
// process never loses a commit.
#pragma once
#include <memory>
#include <string>

#include "engine/backend/KeyValueStore.h"

namespace kel {

/// Opens (creating if needed) the store file "save.db" in dataDir (creating the folder).
///
/// Never returns null: a file whose bytes are no store of ours (truncated, not
/// a database, wrong schema) is renamed aside to "save.db.broken-YYYYMMDD-HHMMSS"
/// (kept, never deleted), an error log line says so, and a fresh store is made.
/// A file that reads but cannot be written (read-only file or folder, full
/// disk) is opened read-only: canSave() answers false, and each write first
/// tries to open it for writing again. A file that cannot be opened now for
/// any other reason is left alone and, like a folder where no store can be
/// made, gives an in-memory store whose canSave() is false (the game still runs).
///
/// With `oneCopy` the store holds the data folder's lock while it is open. A
/// second copy of the game on the folder finds it taken: its store reads the
/// file and writes nothing (block() answers OtherCopy). Whichever copy writes,
/// a file changed since the store last read or wrote it (by another program,
/// or a copy the lock could not see) is never written over: that write and
/// every later one fail, and block() answers ChangedElsewhere.
std::unique_ptr<KeyValueStore> openSqliteStore(const std::string& dataDir, bool oneCopy = true);

}  // namespace kel
