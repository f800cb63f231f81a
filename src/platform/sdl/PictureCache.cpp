/*
 * Keeps PNG pictures in the data folder under a size limit, with a text record of each one's size,
 * output size and last use. The record is loaded on first need and again when the file system's
 * generation changes, and total_ follows the sum of the entries' bytes. read() stamps entries as
 * used; write() evicts until the new picture fits, saves the record, then writes the file.
 */
#include "platform/sdl/PictureCache.h"

#include <cctype>
#include <cstdio>
#include <sstream>

#include "engine/Log.h"
#include "engine/backend/FileSystem.h"

namespace kel {
namespace {

const char kRecord[] = "picture-cache.txt";
const char kRecordHeader[] = "kelvarro picture cache 1";

// Tests the range from `from` up to but not including `to`; an empty range fails, so a name
// without a width is refused. Callers keep `to` within the string.
bool digits(const std::string& s, size_t from, size_t to, bool hex) {
    if (from >= to) return false;
    for (size_t i = from; i < to; ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (hex ? !std::isxdigit(c) : !std::isdigit(c)) return false;
    }
    return true;
}

}  // namespace

// After a change of file system the entries describe another folder, so they are not saved into
// the new one.
PictureCache::~PictureCache() {
    if (dirty_ && generation_ == fileSystemGeneration()) flush();
}

std::string PictureCache::nameFor(const std::string& source, int w, int h) {
    uint64_t hash = 1469598103934665603ull;  // FNV-1a of the source
    for (unsigned char c : source) hash = (hash ^ c) * 1099511628211ull;
    // The longest name is 8 + 16 + 1 + 11 + 1 + 11 + 4 = 52 characters, so it is not cut.
    char name[80];
    std::snprintf(name, sizeof name, "picture-%016llx-%dx%d.png", static_cast<unsigned long long>(hash), w,
                  h);
    return name;
}

// Decides which names may enter the record, and so which files write() may remove. The shortest
// match has 32 characters, with "1x1" as its size.
bool PictureCache::isCacheFile(const std::string& name) {
    // picture-<16 hex>-<digits>x<digits>.png
    const std::string head = "picture-";
    if (name.size() < head.size() + 16 + 1 + 3 + 4 || name.compare(0, head.size(), head) != 0 ||
        name.compare(name.size() - 4, 4, ".png") != 0)
        return false;
    size_t at = head.size();
    if (!digits(name, at, at + 16, true) || name[at + 16] != '-') return false;
    at += 17;
    size_t x = name.find('x', at), end = name.size() - 4;
    return x != std::string::npos && digits(name, at, x, false) && digits(name, x + 1, end, false);
}

void PictureCache::setOutput(int w, int h) {
    outW_ = w;
    outH_ = h;
}

void PictureCache::load() {
    if (loaded_ && generation_ == fileSystemGeneration()) return;
    loaded_ = true;
    generation_ = fileSystemGeneration();
    entries_.clear();
    total_ = 0;
    clock_ = 0;
    dirty_ = false;
    std::string text;
    if (!fileSystem().readData(kRecord, text)) return;
    std::istringstream in(text);
    std::string line;
    if (!std::getline(in, line) || line != kRecordHeader) {
        log::error(std::string("picture cache record unreadable, starting afresh: ") + kRecord);
        return;
    }
    bool bad = false;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string name;
        Entry e;
        char x = 0;
        if (!(fields >> name >> e.bytes >> e.outW >> x >> e.outH >> e.used) || x != 'x' ||
            !isCacheFile(name) || entries_.count(name)) {
            bad = true;  // a line not of our making names nothing we may remove
            continue;
        }
        entries_[name] = e;
        total_ += e.bytes;
        // The clock goes on from the highest stamp, so new uses rank after recorded ones.
        if (e.used > clock_) clock_ = e.used;
    }
    if (bad) log::error(std::string("picture cache record has lines it did not write, left out: ") + kRecord);
}

bool PictureCache::read(const std::string& name, std::string& bytes) {
    load();
    if (!fileSystem().readData(name, bytes)) {
        forget(name);
        return false;
    }
    if (!isCacheFile(name)) return true;
    // Adopting a file can take total_ over the limit; the next write() brings it down.
    auto [it, added] = entries_.try_emplace(name);
    if (added) {  // written before the record was kept, or the record was lost
        it->second.bytes = bytes.size();
        it->second.outW = outW_;
        it->second.outH = outH_;
        total_ += bytes.size();
    }
    it->second.used = ++clock_;
    dirty_ = true;
    return true;
}

// Drops the entry only; the file is left alone.
void PictureCache::forget(const std::string& name) {
    load();
    auto it = entries_.find(name);
    if (it == entries_.end()) return;
    total_ -= it->second.bytes;
    entries_.erase(it);
    dirty_ = true;
}

void PictureCache::write(const std::string& name, const std::string& bytes) {
    load();
    if (!isCacheFile(name)) return;
    // An entry being replaced must not count twice towards the total.
    forget(name);
    if (bytes.size() > limit_) {
        flush();
        return;
    }
    // Removed before the record is saved and the record saved before the new
    // file is written: a crash in between leaves the record naming a file
    // that is gone (harmless), never a file the record does not know.
    while (total_ + bytes.size() > limit_ && !entries_.empty()) {
        auto victim = entries_.begin();
        // The lowest rank goes first: false sorts before true, so pictures for another output size
        // leave before those for the current one, and the least recently used first within each
        // group. At 1920x1080, a 1280x720 entry stamped 9 goes before a 1920x1080 entry stamped 2.
        auto rank = [&](const Entry& e) {
            return std::make_pair(e.outW == outW_ && e.outH == outH_, e.used);
        };
        for (auto it = entries_.begin(); it != entries_.end(); ++it)
            if (rank(it->second) < rank(victim->second)) victim = it;
        fileSystem().removeData(victim->first);
        total_ -= victim->second.bytes;
        entries_.erase(victim);
    }
    Entry& e = entries_[name];
    e.bytes = bytes.size();
    e.outW = outW_;
    e.outH = outH_;
    e.used = ++clock_;
    total_ += e.bytes;
    flush();
    if (!fileSystem().writeData(name, bytes)) forget(name);
}

void PictureCache::flush() {
    // Without this, a flush before first use would replace the saved record with an empty one.
    load();
    std::string text = std::string(kRecordHeader) + "\n";
    for (const auto& [name, e] : entries_)
        text += name + " " + std::to_string(e.bytes) + " " + std::to_string(e.outW) + "x" +
                std::to_string(e.outH) + " " + std::to_string(e.used) + "\n";
    // After a failed save dirty_ keeps its value, so the destructor can try again.
    if (fileSystem().writeData(kRecord, text)) dirty_ = false;
}

}  // namespace kel
