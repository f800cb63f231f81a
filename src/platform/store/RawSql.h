// Plain SQL on a save file, for tests and developer tools that must plant what
// the store itself never writes (odd rows, a foreign schema). The game never
// calls it; keeping it here keeps SQLite itself inside the platform layer.
#pragma once
#include <string>

namespace kel {

// Runs the statements in sql on the SQLite file dbFile (created if missing).
// False, with an error log line, when the file cannot be opened or a statement fails.
bool runRawSql(const std::string& dbFile, const std::string& sql);

}  // namespace kel
