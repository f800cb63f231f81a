// The save store: a small typed key-value table that outlives the process.
// The progress record is written through it. SQLite on the desktop, the
// browser's storage on the web, memory in tests.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace kel {
/// A typed key-value store: each key holds a 32-bit integer or a list of them.
///
/// Frame thread only. The caller owns the store. No call throws: a failed
/// write logs an error line and leaves what was stored before intact; a
/// failed read answers as a missing key.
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
    // False while writes cannot reach lasting storage: a file or folder that can be
    // read but not written, a full disk, a store kept in memory only. What was
    // stored before stays intact, and every later write tries again, so saving
    // resumes by itself once the cause goes away.
    virtual bool canSave() { return true; }
    // Why canSave() is false, for what the player is told.
    enum class Block {
        None,
        Unwritable,        // no lasting storage now (read-only, full, held by another program)
        OtherCopy,         // another copy of the game plays on the same store: this one never writes
        ChangedElsewhere,  // the stored record changed under this run: it is not written over
    };
    virtual Block block() { return canSave() ? Block::None : Block::Unwritable; }
    // Every key and its value, for the --dump-save command: name -> int or list.
    virtual std::vector<std::pair<std::string, std::variant<int32_t, std::vector<int32_t>>>> all() = 0;
};
}  // namespace kel
