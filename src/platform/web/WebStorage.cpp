// The browser's persistent storage behind the save store and the data
// folder. Every record is written whole by one storage call, which the
// browser applies atomically: a tab closed mid-game leaves the old record
// or the new, never half of one.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <sys/stat.h>
#include <variant>

#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/backend/FileSystem.h"
#include "platform/web/WebJs.h"
#include "platform/web/WebPlatform.h"

namespace kel::web {
namespace {

// Keeps the save store and the data files in the browser's key-value storage, reached through the
// kel_storage_* calls. useBrowserFiles installs one file system for the program, and
// openBrowserStore hands out a store whose keys live in a single JSON record. Data files travel as
// Base64 text under one storage key per file, with a plain copy in the memory file system that
// reads try first. The store works on a map in memory and writes the whole record after a change,
// or once at the outermost commit(). Both writers report a refusal by the browser through the log.
std::optional<std::string> storageGet(const std::string& key) {
    char* v = kel_storage_get(key.c_str());
    if (!v) return std::nullopt;
    std::string s = v;
    // The buffer belongs to the caller, so it is copied into s first and then released. An empty
    // stored string still comes back as a value, while nullopt means there is no record.
    std::free(v);
    return s;
}

const char kB64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Storage takes C strings, which would end at the first zero byte of raw data, hence the text
// form. Three bytes become four characters, and a remainder of one or two bytes is padded with
// '='. The single byte 'A' (0x41) gives v = 0x410000, whose top two groups are 16 and 16, so the
// result is "QQ==".
std::string toBase64(const std::string& in) {
    std::string out;
    out.reserve((in.size() + 2) / 3 * 4);
    size_t i = 0;
    // Written as i + 2 < size because size - 2 would wrap around for inputs shorter than two
    // bytes.
    for (; i + 2 < in.size(); i += 3) {
        unsigned v = (unsigned char)in[i] << 16 | (unsigned char)in[i + 1] << 8 | (unsigned char)in[i + 2];
        out += {kB64[v >> 18], kB64[(v >> 12) & 63], kB64[(v >> 6) & 63], kB64[v & 63]};
    }
    if (i + 1 == in.size()) {
        unsigned v = (unsigned char)in[i] << 16;
        out += {kB64[v >> 18], kB64[(v >> 12) & 63], '=', '='};
    } else if (i + 2 == in.size()) {
        unsigned v = (unsigned char)in[i] << 16 | (unsigned char)in[i + 1] << 8;
        out += {kB64[v >> 18], kB64[(v >> 12) & 63], kB64[(v >> 6) & 63], '='};
    }
    return out;
}

// Collects six bits per character and emits a byte whenever eight are ready. For "QQ==", the first
// Q leaves v = 16 with 6 bits; the second makes v = 1040 with 12 bits, and 1040 >> 4 is 65, 'A'.
// The '=' then ends the loop and the 4 spare bits are dropped. On a false return, out may hold the
// part decoded so far.
bool fromBase64(const std::string& in, std::string& out) {
    out.clear();
    unsigned v = 0;
    int bits = 0;
    for (char c : in) {
        if (c == '=') break;
        // The length of 64 leaves out the array's closing zero, so a zero character is refused and
        // not decoded as index 64.
        const char* p = std::char_traits<char>::find(kB64, 64, c);
        if (!p) return false;
        v = (v << 6) | unsigned(p - kB64);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += char((v >> bits) & 0xff);
        }
    }
    return true;
}

bool plainName(const std::string& name) {
    return !name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
           name != "." && name != "..";
}

// Walks the path one segment at a time. "img/../x" is refused at its second segment, while
// "img/a..b" passes because the dots are only part of a name.
bool safeAssetPath(const std::string& path) {
    if (path.empty() || path[0] == '/') return false;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        if (path.compare(start, end - start, "..") == 0 && end - start == 2) return false;
        start = end + 1;
    }
    return true;
}

bool readWhole(const std::string& file, std::string& out) {
    struct stat st {};
    if (stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    // For an empty file this sets the fail bit on ss, not on in. The result is therefore judged by
    // in.bad(), and an empty file reads successfully as an empty string.
    ss << in.rdbuf();
    out = ss.str();
    return !in.bad();
}

// The bytes go to a ".new" neighbour first, and the rename then replaces the old file in one step.
// The inner scope matters: it closes and flushes the stream before the file gets its final name.
bool writeWhole(const std::string& file, const std::string& bytes) {
    std::string aside = file + ".new";
    {
        std::ofstream out(aside, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) return false;
    }
    return std::rename(aside.c_str(), file.c_str()) == 0;
}

// Assets are the files packed into the page's memory file system; the data
// folder lives in the browser's storage, with a copy in memory for platform
// calls that need a real file (a screenshot to share).
class BrowserFileSystem final : public IFileSystem {
public:
    // The data directory becomes part of the storage key, so different directories keep separate
    // records. The folder in memory has a fixed path, and the result of mkdir is not needed when
    // the folder is already there.
    BrowserFileSystem(std::string assets, std::string dataDir)
        : assets_(std::move(assets)), key_("kelvarro:data:" + dataDir + ":"), folder_("/kelvarro-data") {
        mkdir(folder_.c_str(), 0755);
    }
    bool assetExists(const std::string& path) override {
        struct stat st {};
        return safeAssetPath(path) && stat((assets_ + "/" + path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
    }
    bool readAsset(const std::string& path, std::string& out) override {
        return safeAssetPath(path) && readWhole(assets_ + "/" + path, out);
    }
    std::string dataPath(const std::string& name) override { return folder_ + "/" + name; }
    bool dataExists(const std::string& name) override {
        if (!plainName(name)) return false;
        struct stat st {};
        return stat(dataPath(name).c_str(), &st) == 0 || storageGet(key_ + name).has_value();
    }
    // The copy in memory wins. If there is none, the stored text is decoded and the copy is put
    // back, so the next read and users of dataPath() find a real file. Failing to write that copy
    // does not fail the read, since out already holds the bytes.
    bool readData(const std::string& name, std::string& out) override {
        if (!plainName(name)) return false;
        if (readWhole(dataPath(name), out)) return true;
        auto stored = storageGet(key_ + name);
        if (!stored) return false;
        if (!fromBase64(*stored, out)) {
            log::error("data file unreadable in the browser's storage: " + name);
            return false;
        }
        writeWhole(dataPath(name), out);
        return true;
    }
    bool writeData(const std::string& name, const std::string& bytes) override {
        if (!plainName(name)) {
            log::error("data file not written: bad name \"" + name + "\"");
            return false;
        }
        // Storage comes first: if the browser refuses the record, the copy in memory is left
        // untouched and still shows the last accepted content.
        if (!kel_storage_set((key_ + name).c_str(), toBase64(bytes).c_str())) {
            log::error("data file not written: " + name + " (the browser's storage refused it)");
            return false;
        }
        if (!writeWhole(dataPath(name), bytes)) {
            log::error("data file not written: " + name);
            return false;
        }
        return true;
    }
    bool removeData(const std::string& name) override {
        if (!plainName(name)) return false;
        kel_storage_remove((key_ + name).c_str());
        std::remove(dataPath(name).c_str());
        // Success means that neither the copy nor the record is left, so removing a name that did
        // not exist also returns true.
        return !dataExists(name);
    }
    bool readExternal(const std::string& path, std::string& out) override { return readWhole(path, out); }

private:
    std::string assets_, key_, folder_;
};

std::unique_ptr<BrowserFileSystem> installed;

using Value = std::variant<int32_t, std::vector<int32_t>>;

std::string quoted(const std::string& s) { return "\"" + s + "\""; }

// The save store as one JSON record: {"key": 3, "list": [1, 2]}.
class BrowserStore final : public KeyValueStore {
public:
    explicit BrowserStore(std::string key) : key_(std::move(key)) {
        auto text = storageGet(key_);
        if (!text) return;
        Json j = Json::parse(*text, nullptr, false);
        if (j.is_discarded() || !j.is_object()) {
            // Kept aside, never overwritten: a later fix may still read it.
            kel_storage_set((key_ + ":unreadable").c_str(), text->c_str());
            log::error("save store: the browser's record is unreadable; moved aside to " + key_ +
                       ":unreadable, starting empty");
            return;
        }
        for (auto& [k, v] : j.items()) {
            // The range is tested in 64 bits before narrowing; 2147483648 is logged and skipped
            // instead of wrapping to a negative number.
            if (v.is_number_integer() && fits(v.get<int64_t>())) {
                values_[k] = static_cast<int32_t>(v.get<int64_t>());
            } else if (v.is_array() && std::all_of(v.begin(), v.end(), [](const Json& x) {
                           return x.is_number_integer() && fits(x.get<int64_t>());
                       })) {
                std::vector<int32_t> list;
                for (auto& x : v) list.push_back(static_cast<int32_t>(x.get<int64_t>()));
                values_[k] = std::move(list);
            } else {
                log::error("save store: key " + quoted(k) +
                           " holds a value of unknown form; treated as missing");
            }
        }
        kept_ = values_;
    }
    ~BrowserStore() override {
        if (depth_ > 0) {
            log::error("save store: closed inside begin() without commit(); those writes are dropped");
        }
    }
    bool exists(const std::string& key) override { return values_.count(key) != 0; }
    std::optional<int32_t> loadInt(const std::string& key) override {
        auto it = values_.find(key);
        if (it == values_.end()) return std::nullopt;
        if (auto* v = std::get_if<int32_t>(&it->second)) return *v;
        log::error("save store: key " + quoted(key) + " holds a list, not an integer; treated as missing");
        return std::nullopt;
    }
    std::optional<std::vector<int32_t>> loadIntList(const std::string& key) override {
        auto it = values_.find(key);
        if (it == values_.end()) return std::nullopt;
        if (auto* v = std::get_if<std::vector<int32_t>>(&it->second)) return *v;
        log::error("save store: key " + quoted(key) + " holds an integer, not a list; treated as missing");
        return std::nullopt;
    }
    void saveInt(const std::string& key, int32_t value) override {
        values_[key] = value;
        written();
    }
    void saveIntList(const std::string& key, const std::vector<int32_t>& value) override {
        values_[key] = value;
        written();
    }
    void deleteKey(const std::string& key) override {
        values_.erase(key);
        written();
    }
    // Batches nest by counting. After begin(), begin(), the first commit() only lowers depth_ to 1
    // and the second writes the record. Loads inside a batch already see the new values, because
    // the save methods change values_ at once.
    void begin() override { ++depth_; }
    void commit() override {
        if (depth_ == 0) {
            log::error("save store: commit() without begin(); ignored");
            return;
        }
        if (--depth_ == 0) flush();
    }
    std::vector<std::pair<std::string, Value>> all() override { return {values_.begin(), values_.end()}; }

private:
    static bool fits(int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; }
    void written() {
        if (depth_ == 0) flush();
    }
    void flush() {
        Json j = Json::object();
        for (auto& [k, v] : values_) {
            if (auto* i = std::get_if<int32_t>(&v))
                j[k] = *i;
            else
                j[k] = std::get<std::vector<int32_t>>(v);
        }
        if (kel_storage_set(key_.c_str(), j.dump().c_str())) {
            kept_ = values_;
            return;
        }
        log::error("save store: the browser's storage refused the record; the last one written is kept");
        // A refused write takes memory back to the last state the browser accepted, so loads agree
        // with the record. After a batch this undoes the whole batch, not just its last key.
        values_ = kept_;
    }

    std::string key_;
    std::map<std::string, Value> values_, kept_;
    int depth_ = 0;
};

}  // namespace

void useBrowserFiles(const std::string& assetRoot, const std::string& dataDir) {
    // The old pointer is withdrawn first, because the assignment below destroys the object it
    // refers to. installed keeps ownership; setFileSystem only receives a raw pointer.
    setFileSystem(nullptr);
    installed = std::make_unique<BrowserFileSystem>(assetRoot, dataDir);
    setFileSystem(installed.get());
}

std::unique_ptr<KeyValueStore> openBrowserStore(const std::string& dataDir) {
    return std::make_unique<BrowserStore>("kelvarro:save:" + dataDir);
}

}  // namespace kel::web
