// The save store: a small typed key-value table that outlives the process.
// The progress record is written through it; the SQLite file behind
// openSqliteStore survives a killed process without losing a commit.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace kel {
// A typed key-value store: each key holds a 32-bit integer or a list of them.
class KeyValueStore {
public:
    virtual ~KeyValueStore() = default;
    virtual bool exists(const std::string& key) = 0;
    // nullopt when the key is missing, or holds the other type (logs a line then).
    virtual std::optional<int32_t> loadInt(const std::string& key) = 0;
    virtual std::optional<std::vector<int32_t>> loadIntList(const std::string& key) = 0;
    virtual void saveInt(const std::string& key, int32_t value) = 0;
    virtual void saveIntList(const std::string& key, const std::vector<int32_t>& value) = 0;
    virtual void deleteKey(const std::string& key) = 0;
    // Groups every write until commit() into one atomic transaction (nesting counts; the outermost commit
    // writes).
    virtual void begin() = 0;
    virtual void commit() = 0;
    // Every key and its value, for the --dump-save command: name -> int or list.
    virtual std::vector<std::pair<std::string, std::variant<int32_t, std::vector<int32_t>>>> all() = 0;
};
// Opens (creating if needed) the store file "save.db" in dataDir (creating the folder). Never returns null:
// a file that cannot be opened or read (truncated, not a database, wrong schema) is renamed aside to
// "save.db.broken-YYYYMMDD-HHMMSS" (kept, never deleted), an error log line says so, and a fresh store is
// made; if even that fails, an in-memory store is returned with an error line (the game still runs).
std::unique_ptr<KeyValueStore> openSqliteStore(const std::string& dataDir);
// A store in memory, for tests of the game's services.
std::unique_ptr<KeyValueStore> makeMemoryStore();
}  // namespace kel
