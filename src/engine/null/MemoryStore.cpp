// The in-memory store: the same contract as the file store, minus the file.
// Services are tested against it, and the game falls back to it when no save
// file can be made at all, so it must answer exactly like the file store.
#include <map>

#include "engine/Log.h"
#include "engine/null/MemoryStore.h"

namespace kel {
namespace {

using Value = std::variant<int32_t, std::vector<int32_t>>;

class MemoryStore final : public KeyValueStore {
public:
    bool exists(const std::string& key) override { return values_.count(key) != 0; }

    std::optional<int32_t> loadInt(const std::string& key) override {
        auto it = values_.find(key);
        if (it == values_.end()) return std::nullopt;
        if (const auto* v = std::get_if<int32_t>(&it->second)) return *v;
        log::error("save store: key \"" + key + "\" holds a list, not an integer; treated as missing");
        return std::nullopt;
    }

    std::optional<std::vector<int32_t>> loadIntList(const std::string& key) override {
        auto it = values_.find(key);
        if (it == values_.end()) return std::nullopt;
        if (const auto* v = std::get_if<std::vector<int32_t>>(&it->second)) return *v;
        log::error("save store: key \"" + key + "\" holds an integer, not a list; treated as missing");
        return std::nullopt;
    }

    void saveInt(const std::string& key, int32_t value) override { values_[key] = value; }
    void saveIntList(const std::string& key, const std::vector<int32_t>& value) override {
        values_[key] = value;
    }
    void deleteKey(const std::string& key) override { values_.erase(key); }

    // Nothing can tear a write in memory, so only the nesting is kept, to catch
    // an unbalanced commit the same way the file store does.
    void begin() override { ++depth_; }
    void commit() override {
        if (depth_ == 0) {
            log::error("save store: commit() without begin(); ignored");
            return;
        }
        --depth_;
    }

    std::vector<std::pair<std::string, Value>> all() override { return {values_.begin(), values_.end()}; }

private:
    std::map<std::string, Value> values_;  // ordered, so all() lists keys as the file store does
    int depth_ = 0;
};

}  // namespace

std::unique_ptr<KeyValueStore> makeMemoryStore() { return std::make_unique<MemoryStore>(); }

}  // namespace kel
