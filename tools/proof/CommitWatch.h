// What a crash could leave on disk: the records a save store holds after
// each of its commits, as the game makes them during one step of play.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Harness.h"
#include "engine/backend/KeyValueStore.h"

namespace kel::proof {

/// A record a step committed on its way, that neither the step's start nor
/// its end leaves behind: a kill right after commit `commit` of `of` leaves it.
struct CrashPoint {
    Record record;
    int commit = 0, of = 0;
};

/// A save store that passes everything on to another and notes, after each
/// commit that reaches it (the outermost commit of a transaction, or a write
/// made outside one), the record it then holds and the frame it came on.
///
/// Sits right on the lasting store, under anything that groups or splits
/// the game's writes: what it sees is what a kill would find.
class CommitWatch final : public KeyValueStore {
public:
    struct Commit {
        Record record;
        uint64_t frame = 0;  // the engine's frame count once that frame ended
    };

    explicit CommitWatch(std::shared_ptr<KeyValueStore> inner);

    /// Forgets the commits noted so far; what the store holds now is where the
    /// next ones start from.
    void mark();
    /// The record held at the last mark.
    const Record& start() const { return start_; }
    /// Every commit since the last mark, in order.
    const std::vector<Commit>& commits() const { return commits_; }
    /// The distinct records of those commits that are neither the start nor
    /// the last one, each with the first commit that left it.
    std::vector<CrashPoint> crashPoints() const;

    bool exists(const std::string& key) override { return inner_->exists(key); }
    std::optional<int32_t> loadInt(const std::string& key) override { return inner_->loadInt(key); }
    std::optional<std::vector<int32_t>> loadIntList(const std::string& key) override {
        return inner_->loadIntList(key);
    }
    void saveInt(const std::string& key, int32_t value) override;
    void saveIntList(const std::string& key, const std::vector<int32_t>& value) override;
    void deleteKey(const std::string& key) override;
    void begin() override;
    void commit() override;
    bool canSave() override { return inner_->canSave(); }
    Block block() override { return inner_->block(); }
    std::vector<std::pair<std::string, std::variant<int32_t, std::vector<int32_t>>>> all() override {
        return inner_->all();
    }

private:
    void committed();
    std::shared_ptr<KeyValueStore> inner_;
    int depth_ = 0;
    Record held_, start_;
    std::vector<Commit> commits_;
};

}  // namespace kel::proof
