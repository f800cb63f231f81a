/*
 * Hands each write to the inner store first, then reads the whole record back once no transaction
 * is open, so a batch of writes adds one entry to the commit list and not one per key. From that
 * list crashPoints() picks the in-between states.
 */
#include "CommitWatch.h"

#include <set>

#include "engine/Engine.h"

namespace kel::proof {

CommitWatch::CommitWatch(std::shared_ptr<KeyValueStore> inner)
    : inner_(std::move(inner)), held_(readRecord(*inner_)), start_(held_) {}

void CommitWatch::mark() {
    start_ = held_;
    commits_.clear();
}

std::vector<CrashPoint> CommitWatch::crashPoints() const {
    std::vector<CrashPoint> out;
    const int n = int(commits_.size());
    if (n < 2) return out;
    // Seeding the set with both end states drops them along with the repeats: start A and commits
    // B, A, B, C give only B, as commit 1 of 4.
    std::set<std::string> seen{start_.key(), commits_.back().record.key()};
    for (int k = 0; k + 1 < n; ++k)
        if (seen.insert(commits_[size_t(k)].record.key()).second)
            out.push_back({commits_[size_t(k)].record, k + 1, n});
    return out;
}

void CommitWatch::saveInt(const std::string& key, int32_t value) {
    inner_->saveInt(key, value);
    if (depth_ == 0) committed();
}

void CommitWatch::saveIntList(const std::string& key, const std::vector<int32_t>& value) {
    inner_->saveIntList(key, value);
    if (depth_ == 0) committed();
}

void CommitWatch::deleteKey(const std::string& key) {
    inner_->deleteKey(key);
    if (depth_ == 0) committed();
}

void CommitWatch::begin() {
    ++depth_;
    inner_->begin();
}

void CommitWatch::commit() {
    inner_->commit();
    // An unbalanced commit is the inner store's to report; it wrote nothing.
    if (depth_ == 0) return;
    if (--depth_ == 0) committed();
}

void CommitWatch::committed() {
    held_ = readRecord(*inner_);
    Engine* e = Engine::tryGet();
    commits_.push_back({held_, e ? e->frameCount() : 0});
}

}  // namespace kel::proof
