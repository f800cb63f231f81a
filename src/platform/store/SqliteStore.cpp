// The save store on disk: one SQLite file, one row per key.
//
// The file is run in write-ahead-log mode with synchronous=NORMAL: a commit
// reaches the operating system before commit() returns, so a killed process
// loses nothing it committed, and a power cut can cost at most the last commit
// but never tears the file. A file that cannot be read is never patched up or
// deleted: it is renamed aside for a human to look at and the game starts
// afresh, because a crash at start-up would cost the player more than a reset.
//
// A file that reads well but cannot be written (a read-only file or folder, a
// full disk) is no broken file: it is opened read-only, so the player can go
// on from it, and every write first tries to open it for writing again. The
// journal mode is only ever switched on a connection that can write, so
// nothing about reading needs a byte of free space.
#include <sqlite3.h>
#include <unistd.h>

#include <cctype>
#include <ctime>
#include <filesystem>
#include <map>
#include <system_error>

#include "engine/Log.h"
#include "platform/store/FolderLock.h"
#include "platform/store/SqliteStore.h"
#include "engine/null/MemoryStore.h"

namespace kel {
namespace {

namespace fs = std::filesystem;
using Value = std::variant<int32_t, std::vector<int32_t>>;

// Written into the file header when the schema is made, so that some other
// program's database dropped in our place is recognised as foreign rather
// than taken for an empty save.
constexpr int64_t kApplicationId = 0x4B454C56;
constexpr int64_t kSchemaVersion = 1;
constexpr int kKindInt = 0;
constexpr int kKindList = 1;
// How long opening the file waits for another program that holds it (it
// runs before the first frame). Once open, the store never waits: a save
// that finds the file held fails at once, and the game keeps the record in
// memory and tries again on a later frame, so no frame is ever held up.
constexpr int kOpenBusyTimeoutMs = 250;

constexpr const char* kCreateSchema =
    "BEGIN IMMEDIATE;"
    "CREATE TABLE IF NOT EXISTS kv(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value BLOB) WITHOUT "
    "ROWID;"
    "PRAGMA application_id = 1262832726;"
    "PRAGMA user_version = 1;"
    "COMMIT;";
static_assert(kApplicationId == 1262832726, "the schema text repeats the application id");

std::string quoted(const std::string& key) { return "\"" + key + "\""; }

std::string sqliteError(sqlite3* db, int rc) {
    std::string text = sqlite3_errstr(rc);
    if (db != nullptr) {
        const char* detail = sqlite3_errmsg(db);
        if (detail != nullptr && text != detail) text += " (" + std::string(detail) + ")";
    }
    return text;
}

// Lists are stored as little-endian 32-bit words whatever the host, so a save
// copied between devices reads the same.
void encodeList(const std::vector<int32_t>& values, std::vector<unsigned char>& out) {
    out.resize(values.size() * 4);
    for (size_t i = 0; i < values.size(); ++i) {
        const auto word = static_cast<uint32_t>(values[i]);
        out[4 * i + 0] = static_cast<unsigned char>(word);
        out[4 * i + 1] = static_cast<unsigned char>(word >> 8);
        out[4 * i + 2] = static_cast<unsigned char>(word >> 16);
        out[4 * i + 3] = static_cast<unsigned char>(word >> 24);
    }
}

std::vector<int32_t> decodeList(const unsigned char* bytes, size_t size) {
    std::vector<int32_t> values(size / 4);
    for (size_t i = 0; i < values.size(); ++i) {
        const uint32_t word = uint32_t{bytes[4 * i]} | uint32_t{bytes[4 * i + 1]} << 8 |
                              uint32_t{bytes[4 * i + 2]} << 16 | uint32_t{bytes[4 * i + 3]} << 24;
        values[i] = static_cast<int32_t>(word);
    }
    return values;
}

// Resets a cached statement however the caller leaves, so that no statement
// keeps a read snapshot or a bound key alive between calls.
class StatementUse {
public:
    explicit StatementUse(sqlite3_stmt* statement) : statement_(statement) {}
    ~StatementUse() {
        // Null while the store has nothing open; SQLite does not take a null here.
        if (statement_ == nullptr) return;
        sqlite3_reset(statement_);
        sqlite3_clear_bindings(statement_);
    }
    StatementUse(const StatementUse&) = delete;
    StatementUse& operator=(const StatementUse&) = delete;

private:
    sqlite3_stmt* statement_;
};

// Runs a one-off query of the opening checks and gives the first column of its
// first row; a query without rows leaves the outputs untouched.
int queryFirst(sqlite3* db, const char* sql, int64_t* number, std::string* text) {
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    if (rc != SQLITE_OK) return rc;
    rc = sqlite3_step(statement);
    if (rc == SQLITE_ROW) {
        if (number != nullptr) *number = sqlite3_column_int64(statement, 0);
        if (text != nullptr) {
            const auto* chars = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
            *text = chars != nullptr ? chars : "";
        }
        rc = SQLITE_OK;
    } else if (rc == SQLITE_DONE) {
        rc = SQLITE_OK;
    }
    sqlite3_finalize(statement);
    return rc;
}

// The column names of the table kv, comma-separated; empty when it is missing.
// Checked before anything is written, so a foreign file is moved aside as it was.
int queryColumns(sqlite3* db, std::string* names) {
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT name FROM pragma_table_info('kv') ORDER BY cid", -1, &statement,
                                nullptr);
    if (rc != SQLITE_OK) return rc;
    names->clear();
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        if (!names->empty()) *names += ",";
        *names += name != nullptr ? name : "?";
    }
    sqlite3_finalize(statement);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Failures that say nothing about the file itself: another copy of the game
// holding it, or the machine short of memory. Such a file must not be moved.
bool isPassing(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED || primary == SQLITE_NOMEM ||
           primary == SQLITE_INTERRUPT;
}

// Failures that show the bytes of the file are not a database of ours. Any
// other failure (no permission, no space, an I/O error) says nothing about
// the file, which must then stay where it is.
bool isContent(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_FORMAT;
}

// How a connection is opened, tried in this order until one can read.
enum class Access {
    ReadWrite,
    ReadOnly,
    // Read-only without the shared-memory index: a log-mode file in a folder
    // that cannot take a new "-shm" file (read-only, or full) is still read.
    Immutable,
};

std::string uriOf(const std::string& path) {
    std::string uri = "file:";
    static const char* hex = "0123456789ABCDEF";
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '.' || c == '_' || c == '-') {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 15];
        }
    }
    return uri + "?immutable=1";
}

struct Connection {
    sqlite3* db = nullptr;
    bool readOnly = false;
    int rc = SQLITE_OK;
    bool content = false;  // the file itself is not a store of ours: it may be moved aside
    std::string reason;
};

Connection connect(const std::string& path, Access access, int busyMs);

class SqliteStore;

struct OpenAttempt {
    std::unique_ptr<SqliteStore> store;
    bool passing = false;  // the failure may go away by itself: leave the file where it is
    bool content = false;  // the file is not a store of ours
    std::string reason;
};

// The statements every call uses, prepared once per connection.
struct Statements {
    sqlite3_stmt* select = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* erase = nullptr;
    sqlite3_stmt* list = nullptr;
    sqlite3_stmt* begin = nullptr;
    sqlite3_stmt* commit = nullptr;
    sqlite3_stmt* rollback = nullptr;
    sqlite3_stmt* version = nullptr;

    int prepare(sqlite3* db) {
        const std::pair<sqlite3_stmt**, const char*> statements[] = {
            {&select, "SELECT kind, value FROM kv WHERE key = ?1"},
            {&upsert, "INSERT OR REPLACE INTO kv(key, kind, value) VALUES(?1, ?2, ?3)"},
            {&erase, "DELETE FROM kv WHERE key = ?1"},
            {&list, "SELECT key, kind, value FROM kv ORDER BY key"},
            {&begin, "BEGIN IMMEDIATE"},
            {&commit, "COMMIT"},
            {&rollback, "ROLLBACK"},
            {&version, "PRAGMA data_version"},
        };
        for (const auto& [slot, sql] : statements) {
            const int rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, slot, nullptr);
            if (rc != SQLITE_OK) return rc;
        }
        return SQLITE_OK;
    }
    void finalize() {
        for (sqlite3_stmt** statement : {&select, &upsert, &erase, &list, &begin, &commit, &rollback, &version}) {
            sqlite3_finalize(*statement);
            *statement = nullptr;
        }
    }
};

class SqliteStore final : public KeyValueStore {
public:
    // Waits up to busyMs for another program holding the file while opening.
    static OpenAttempt open(const std::string& path, int busyMs = kOpenBusyTimeoutMs);

    ~SqliteStore() override {
        if (depth_ > 0)
            log::error("save store: closed inside begin() without commit(); those writes are dropped");
        st_.finalize();
        sqlite3_close_v2(db_);
    }

    bool canSave() override { return !readOnly_ && !blocked_ && !changedElsewhere_; }
    Block block() override {
        if (changedElsewhere_) return Block::ChangedElsewhere;
        return canSave() ? Block::None : Block::Unwritable;
    }

    bool exists(const std::string& key) override {
        if (db_ == nullptr) return false;  // nothing open now: said when it closed
        StatementUse use(select_);
        bindKey(select_, key);
        const int rc = sqlite3_step(select_);
        if (rc == SQLITE_ROW) return true;
        if (rc != SQLITE_DONE) logFailure("reading " + quoted(key), rc);
        return false;
    }

    std::optional<int32_t> loadInt(const std::string& key) override {
        auto value = load(key);
        if (!value) return std::nullopt;
        if (const auto* number = std::get_if<int32_t>(&*value)) return *number;
        log::error("save store: key " + quoted(key) + " holds a list, not an integer; treated as missing");
        return std::nullopt;
    }

    std::optional<std::vector<int32_t>> loadIntList(const std::string& key) override {
        auto value = load(key);
        if (!value) return std::nullopt;
        if (auto* list = std::get_if<std::vector<int32_t>>(&*value)) return std::move(*list);
        log::error("save store: key " + quoted(key) + " holds an integer, not a list; treated as missing");
        return std::nullopt;
    }

    void saveInt(const std::string& key, int32_t value) override {
        if (depth_ == 0) return alone([&] { saveInt(key, value); });
        if (!writable("saving " + quoted(key))) return;
        txWrites_.emplace_back(key, Value{value});
        StatementUse use(upsert_);
        bindKey(upsert_, key);
        sqlite3_bind_int(upsert_, 2, kKindInt);
        sqlite3_bind_int(upsert_, 3, value);
        finishWrite("saving " + quoted(key), sqlite3_step(upsert_));
    }

    void saveIntList(const std::string& key, const std::vector<int32_t>& value) override {
        if (depth_ == 0) return alone([&] { saveIntList(key, value); });
        if (!writable("saving " + quoted(key))) return;
        txWrites_.emplace_back(key, Value{value});
        StatementUse use(upsert_);
        bindKey(upsert_, key);
        sqlite3_bind_int(upsert_, 2, kKindList);
        encodeList(value, scratch_);
        // An empty list still has to be a blob: a null pointer would store NULL.
        if (scratch_.empty())
            sqlite3_bind_zeroblob(upsert_, 3, 0);
        else
            sqlite3_bind_blob(upsert_, 3, scratch_.data(), static_cast<int>(scratch_.size()), SQLITE_STATIC);
        finishWrite("saving " + quoted(key), sqlite3_step(upsert_));
    }

    void deleteKey(const std::string& key) override {
        if (depth_ == 0) return alone([&] { deleteKey(key); });
        if (!writable("deleting " + quoted(key))) return;
        txWrites_.emplace_back(key, std::nullopt);
        StatementUse use(erase_);
        bindKey(erase_, key);
        finishWrite("deleting " + quoted(key), sqlite3_step(erase_));
    }

    void begin() override {
        if (depth_++ > 0) return;
        txFailed_ = false;
        txWrites_.clear();
        if (changedElsewhere_) {
            log::debug("save store: not written: " + path_ + " was changed by something else during this run");
            txFailed_ = true;
            return;
        }
        if (!reopenWritable()) {
            trouble("starting a transaction failed: " + path_ + " cannot be written now");
            txFailed_ = true;
            return;
        }
        StatementUse use(begin_);
        const int rc = sqlite3_step(begin_);
        if (rc != SQLITE_DONE) {
            // Writing the record key by key instead would leave a half-saved record
            // on disk if the game died midway; the next save writes it whole again.
            logFailure("starting a transaction", rc);
            txFailed_ = true;
            return;
        }
        // Holding the write lock now, the file cannot change until this
        // commit: what it holds is what this run last read or wrote, or
        // somebody else wrote it, and then it is not written over.
        if (!sameAsKnown()) {
            changedElsewhere_ = true;
            txFailed_ = true;
            log::error("save store: " + path_ +
                       " was changed by another program or copy of the game while this one ran; it is left as "
                       "it is, and this run saves no more");
            rollbackIfOpen();
        }
    }

    void commit() override {
        if (depth_ == 0) {
            log::error("save store: commit() without begin(); ignored");
            return;
        }
        if (--depth_ > 0) return;
        if (txFailed_) {
            if (!changedElsewhere_) trouble("a write of this transaction failed; none of its writes were kept");
            rollbackIfOpen();
            txWrites_.clear();
            return;
        }
        StatementUse use(commit_);
        const int rc = sqlite3_step(commit_);
        if (rc != SQLITE_DONE) {
            logFailure("committing", rc);
            rollbackIfOpen();
            txWrites_.clear();
            return;
        }
        for (auto& [key, value] : txWrites_) {
            if (value)
                known_[key] = std::move(*value);
            else
                known_.erase(key);
        }
        txWrites_.clear();
        saved();
    }

    std::vector<std::pair<std::string, Value>> all() override {
        std::vector<std::pair<std::string, Value>> entries;
        if (db_ == nullptr) return entries;
        StatementUse use(list_);
        int rc;
        while ((rc = sqlite3_step(list_)) == SQLITE_ROW) {
            const auto* chars = static_cast<const char*>(sqlite3_column_blob(list_, 0));
            std::string key(chars != nullptr ? chars : "",
                            static_cast<size_t>(sqlite3_column_bytes(list_, 0)));
            if (auto value = decodeRow(list_, key)) entries.emplace_back(std::move(key), std::move(*value));
        }
        if (rc != SQLITE_DONE) logFailure("listing the keys", rc);
        return entries;
    }

private:
    SqliteStore(sqlite3* db, std::string path, bool readOnly)
        : db_(db), path_(std::move(path)), readOnly_(readOnly) {}

    int prepareAll() { return st_.prepare(db_); }

    // Called once the store is open: from here on, what the file holds is
    // known, and any change this store did not make shows.
    void learnContents() {
        auto entries = all();
        known_ = {entries.begin(), entries.end()};
        version_ = dataVersion();
    }

    int64_t dataVersion() {
        if (db_ == nullptr) return -1;
        StatementUse use(version_stmt());
        return sqlite3_step(version_stmt()) == SQLITE_ROW ? sqlite3_column_int64(version_stmt(), 0) : -1;
    }
    sqlite3_stmt* version_stmt() { return st_.version; }

    // SQLite counts the commits of other connections (and the log resets of
    // their checkpoints, which change nothing): only when that count moved
    // are the rows read and compared.
    bool sameAsKnown() {
        const int64_t version = dataVersion();
        if (version == version_ && version != -1) return true;
        auto entries = all();
        std::map<std::string, Value> now(entries.begin(), entries.end());
        // A file emptied or made afresh (the save deleted) holds nothing to lose.
        if (!now.empty() && now != known_) return false;
        known_ = std::move(now);
        version_ = version;
        return true;
    }

    // A write outside begin()/commit() is a transaction of its own.
    template <class Write>
    void alone(Write write) {
        begin();
        write();
        commit();
    }

    // A read-only connection is swapped for a writing one as soon as the file
    // and its folder take writes again. False while they do not. The reading
    // connection is closed first: SQLite hands a file still open in this
    // process back to a new connection as it is, read-only descriptor and all.
    bool reopenWritable() {
        if (!readOnly_) return true;
        st_.finalize();
        sqlite3_close_v2(db_);
        db_ = nullptr;
        for (Access access : {Access::ReadWrite, Access::ReadOnly, Access::Immutable}) {
            Connection next = connect(path_, access, 0);
            if (next.db == nullptr) continue;
            if (st_.prepare(next.db) != SQLITE_OK) {
                st_.finalize();
                sqlite3_close_v2(next.db);
                continue;
            }
            db_ = next.db;
            readOnly_ = next.readOnly;
            version_ = -2;  // another connection counts afresh: the next write compares the rows
            if (!readOnly_) log::error("save store: " + path_ + " can be written again");
            return !readOnly_;
        }
        // Not even readable now: every call fails softly (SQLite refuses null
        // statements) and the next write tries again.
        log::error("save store: " + path_ + " cannot be opened now; trying again with the next change");
        return false;
    }

    // One error line when saving stops working, quieter lines while it stays
    // so: a game that saves at every step must not flood the terminal.
    void trouble(const std::string& line) {
        blocked_ = true;
        if (troubleSaid_) {
            log::debug("save store: " + line);
            return;
        }
        troubleSaid_ = true;
        log::error("save store: " + line + "; saving is tried again with each change");
    }

    void saved() {
        if (!blocked_) return;
        blocked_ = false;
        troubleSaid_ = false;
        log::error("save store: saving works again");
    }

    static void bindKey(sqlite3_stmt* statement, const std::string& key) {
        sqlite3_bind_text(statement, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    }

    std::optional<Value> load(const std::string& key) {
        if (db_ == nullptr) return std::nullopt;
        StatementUse use(select_);
        bindKey(select_, key);
        const int rc = sqlite3_step(select_);
        if (rc == SQLITE_DONE) return std::nullopt;
        if (rc != SQLITE_ROW) {
            logFailure("reading " + quoted(key), rc);
            return std::nullopt;
        }
        return decodeRow(select_, key);
    }

    // Reads the kind and value columns at the end of a row. Anything this store
    // would never have written counts as missing, so the game falls back to its
    // default for that key instead of acting on garbage.
    static std::optional<Value> decodeRow(sqlite3_stmt* statement, const std::string& key) {
        const int columns = sqlite3_column_count(statement);
        const int kindColumn = columns - 2;
        const int valueColumn = columns - 1;
        const int kind = sqlite3_column_type(statement, kindColumn) == SQLITE_INTEGER
                             ? sqlite3_column_int(statement, kindColumn)
                             : -1;
        const int valueType = sqlite3_column_type(statement, valueColumn);
        if (kind == kKindInt && valueType == SQLITE_INTEGER) {
            const sqlite3_int64 number = sqlite3_column_int64(statement, valueColumn);
            if (number >= INT32_MIN && number <= INT32_MAX) return Value{static_cast<int32_t>(number)};
            log::error("save store: key " + quoted(key) + " holds " + std::to_string(number) +
                       ", outside 32 bits; treated as missing");
            return std::nullopt;
        }
        if (kind == kKindList && valueType == SQLITE_BLOB) {
            const auto* bytes =
                static_cast<const unsigned char*>(sqlite3_column_blob(statement, valueColumn));
            const auto size = static_cast<size_t>(sqlite3_column_bytes(statement, valueColumn));
            if (size % 4 == 0) return Value{decodeList(bytes, size)};
            log::error("save store: key " + quoted(key) + " holds a list of " + std::to_string(size) +
                       " bytes, not a whole number of integers; treated as missing");
            return std::nullopt;
        }
        log::error("save store: key " + quoted(key) + " holds a value of unknown form (kind " +
                   std::to_string(kind) + ", column type " + std::to_string(valueType) +
                   "); treated as missing");
        return std::nullopt;
    }

    // Once a write inside begin()/commit() has failed the whole transaction is
    // lost, so later writes of it must not slip through on their own.
    bool writable(const std::string& what) {
        if (depth_ > 0 && txFailed_) {
            (blocked_ || changedElsewhere_ ? log::debug : log::error)(
                "save store: " + what + " skipped: this transaction has already failed");
            return false;
        }
        if (depth_ == 0 && !reopenWritable()) {
            trouble(what + " failed: " + path_ + " cannot be written now");
            return false;
        }
        return true;
    }

    void finishWrite(const std::string& what, int rc) {
        if (rc == SQLITE_DONE) {
            if (depth_ == 0) saved();
            return;
        }
        logFailure(what, rc);
        if (depth_ > 0) txFailed_ = true;
    }

    void rollbackIfOpen() {
        if (db_ == nullptr || sqlite3_get_autocommit(db_) != 0) return;  // SQLite already rolled it back
        StatementUse use(rollback_);
        const int rc = sqlite3_step(rollback_);
        if (rc != SQLITE_DONE) logFailure("rolling back", rc);
    }

    // Reads failing are news every time; a write failing means the store
    // cannot be written, said once until it works again.
    void logFailure(const std::string& what, int rc) {
        const std::string line = what + " failed: " + sqliteError(db_, rc);
        const bool reading = what.rfind("reading", 0) == 0 || what == "listing the keys";
        if (reading)
            log::error("save store: " + line);
        else
            trouble(line);
    }

    sqlite3* db_;
    std::string path_;
    bool readOnly_ = false;     // opened for reading only: each write tries to open for writing first
    bool blocked_ = false;      // the last write did not reach the file
    bool troubleSaid_ = false;  // the error line about it was written
    Statements st_;
    sqlite3_stmt*& select_ = st_.select;
    sqlite3_stmt*& upsert_ = st_.upsert;
    sqlite3_stmt*& erase_ = st_.erase;
    sqlite3_stmt*& list_ = st_.list;
    sqlite3_stmt*& begin_ = st_.begin;
    sqlite3_stmt*& commit_ = st_.commit;
    sqlite3_stmt*& rollback_ = st_.rollback;
    int depth_ = 0;
    bool txFailed_ = false;
    std::vector<unsigned char> scratch_;  // reused so a save does not allocate per list
    std::map<std::string, Value> known_;  // what the file holds, as far as this store knows
    std::vector<std::pair<std::string, std::optional<Value>>> txWrites_;  // of the open transaction
    int64_t version_ = -1;           // SQLite's count of other connections' commits when last checked
    bool changedElsewhere_ = false;  // the file changed under this store: it writes no more
};

// SQLite makes the log and index files with the permissions of the store file.
// Made while the file was read-only, they stay read-only after the file is
// writable again, and the store with them; they are given the file's own.
void matchCompanions(const std::string& path) {
    if (::access(path.c_str(), W_OK) != 0) return;
    std::error_code error;
    const auto mode = std::filesystem::status(path, error).permissions();
    if (error) return;
    for (const char* suffix : {"-wal", "-shm"}) {
        const std::string companion = path + suffix;
        if (::access(companion.c_str(), F_OK) != 0 || ::access(companion.c_str(), W_OK) == 0) continue;
        std::filesystem::permissions(companion, mode, error);
        if (error)
            log::error("save store: " + companion +
                       " is read-only and cannot be changed: " + error.message());
    }
}

Connection connect(const std::string& path, Access access, int busyMs) {
    Connection c;
    if (access == Access::ReadWrite) matchCompanions(path);
    const auto fail = [&](int rc, std::string reason) {
        c.rc = rc;
        c.content = rc == SQLITE_OK || isContent(rc);
        c.reason = rc != SQLITE_OK ? reason + ": " + sqliteError(c.db, rc) : std::move(reason);
        sqlite3_close_v2(c.db);
        c.db = nullptr;
        return std::move(c);
    };

    int rc = SQLITE_OK;
    if (access == Access::ReadWrite)
        rc = sqlite3_open_v2(path.c_str(), &c.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    else if (access == Access::ReadOnly)
        rc = sqlite3_open_v2(path.c_str(), &c.db, SQLITE_OPEN_READONLY, nullptr);
    else
        rc = sqlite3_open_v2(uriOf(path).c_str(), &c.db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    if (rc != SQLITE_OK) return fail(rc, "cannot open");
    sqlite3_extended_result_codes(c.db, 1);
    sqlite3_busy_timeout(c.db, busyMs);
    // Closing a connection normally folds the log into the file and deletes it.
    // Until the file has passed its checks it may still be moved aside, and it
    // must go exactly as it was found, log included.
    sqlite3_db_config(c.db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

    // The header and the table list are where a file that is not a database, or
    // was cut short, first shows itself.
    int64_t applicationId = 0;
    int64_t schemaVersion = 0;
    int64_t tables = 0;
    if ((rc = queryFirst(c.db, "PRAGMA application_id", &applicationId, nullptr)) != SQLITE_OK)
        return fail(rc, "cannot read the header");
    if ((rc = queryFirst(c.db, "PRAGMA user_version", &schemaVersion, nullptr)) != SQLITE_OK)
        return fail(rc, "cannot read the header");
    if ((rc = queryFirst(c.db, "SELECT count(*) FROM sqlite_master", &tables, nullptr)) != SQLITE_OK)
        return fail(rc, "cannot read the schema");
    const bool blank = tables == 0 && applicationId == 0 && schemaVersion == 0;
    if (!blank) {
        if (applicationId != kApplicationId)
            return fail(SQLITE_OK, "wrong schema: not a save store of this game");
        if (schemaVersion != kSchemaVersion)
            return fail(SQLITE_OK, "wrong schema: unknown version " + std::to_string(schemaVersion));
        std::string verdict;
        if ((rc = queryFirst(c.db, "PRAGMA quick_check", nullptr, &verdict)) != SQLITE_OK)
            return fail(rc, "cannot check the file");
        if (verdict != "ok") return fail(SQLITE_OK, "damaged: " + verdict);
        std::string columns;
        if ((rc = queryColumns(c.db, &columns)) != SQLITE_OK) return fail(rc, "cannot read the schema");
        if (columns != "key,kind,value")
            return fail(SQLITE_OK, "wrong schema: table kv has columns (" + columns + ")");
    }
    c.readOnly = access != Access::ReadWrite || sqlite3_db_readonly(c.db, "main") == 1;
    if (c.readOnly) {
        // An empty file that cannot be written holds nothing to go on from and
        // cannot become a store: the caller keeps progress in memory.
        if (blank) return fail(SQLITE_READONLY, "cannot create the store");
        sqlite3_db_config(c.db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
        return c;
    }

    std::string journal;
    if ((rc = queryFirst(c.db, "PRAGMA journal_mode=WAL", nullptr, &journal)) != SQLITE_OK) {
        // A full disk refuses the switch; the file reads and writes in its
        // present mode, and the next opening tries again.
        log::error("save store: cannot switch to write-ahead logging: " + sqliteError(c.db, rc));
        journal.clear();
        queryFirst(c.db, "PRAGMA journal_mode", nullptr, &journal);
    }
    // Without the log (some file systems refuse it) only FULL keeps a power cut
    // from tearing the file; NORMAL is safe only together with the log.
    const bool logged = journal == "wal";
    if (!logged)
        log::error("save store: write-ahead log unavailable (journal mode " + journal + "), syncing fully");
    if ((rc = sqlite3_exec(c.db, logged ? "PRAGMA synchronous=NORMAL" : "PRAGMA synchronous=FULL", nullptr,
                           nullptr, nullptr)) != SQLITE_OK)
        return fail(rc, "cannot set the sync level");
    if (blank && (rc = sqlite3_exec(c.db, kCreateSchema, nullptr, nullptr, nullptr)) != SQLITE_OK) {
        sqlite3_exec(c.db, "ROLLBACK", nullptr, nullptr, nullptr);
        // The header reads as blank, so this file holds nothing to lose either way.
        return fail(rc, "cannot create the schema");
    }
    sqlite3_db_config(c.db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    return c;
}

OpenAttempt SqliteStore::open(const std::string& path, int busyMs) {
    OpenAttempt attempt;
    Connection c;
    for (Access access : {Access::ReadWrite, Access::ReadOnly, Access::Immutable}) {
        Connection next = connect(path, access, busyMs);
        if (next.db != nullptr) {
            c = std::move(next);
            break;
        }
        // The first verdict on the bytes is the one that counts: a file found
        // foreign or damaged reads no better read-only.
        if (access == Access::ReadWrite) c = std::move(next);
        if (c.content) break;
    }
    if (c.db == nullptr) {
        attempt.passing = c.rc != SQLITE_OK && isPassing(c.rc);
        attempt.content = c.content;
        attempt.reason = c.reason;
        return attempt;
    }

    std::unique_ptr<SqliteStore> store(new SqliteStore(c.db, path, c.readOnly));
    if (const int rc = store->prepareAll(); rc != SQLITE_OK) {
        attempt.passing = isPassing(rc);
        attempt.content = !attempt.passing;
        attempt.reason = "wrong schema: " + sqliteError(c.db, rc);
        return attempt;  // the store's destructor closes the connection
    }
    store->learnContents();
    sqlite3_busy_timeout(c.db, 0);
    if (c.readOnly)
        log::error("save store: " + path +
                   " can be read but not written; the progress in it is loaded, and saving is tried again "
                   "with each change");
    else
        log::debug("save store: opened " + path);
    attempt.store = std::move(store);
    return attempt;
}

std::string timeStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

bool present(const fs::path& path) {
    std::error_code ignored;
    return fs::symlink_status(path, ignored).type() != fs::file_type::not_found;
}

// Renames the file and its log and journal companions to one free ".broken-"
// name. The companions belong to the broken file: left behind, a journal would
// be played into the fresh file, and SQLite would delete a stray log unread.
std::optional<std::string> moveAside(const fs::path& file, std::string* why) {
    static constexpr const char* kCompanions[] = {"-wal", "-shm", "-journal"};
    const std::string base = file.string() + ".broken-" + timeStamp();
    std::string target = base;
    for (int n = 2;; ++n) {
        bool taken = present(target);
        for (const char* suffix : kCompanions) taken = taken || present(target + suffix);
        if (!taken) break;
        target = base + "-" + std::to_string(n);
    }
    std::error_code error;
    fs::rename(file, target, error);
    if (error) {
        *why = error.message();
        return std::nullopt;
    }
    for (const char* suffix : kCompanions) {
        const fs::path companion = file.string() + suffix;
        if (!present(companion)) continue;
        fs::rename(companion, target + suffix, error);
        if (error) log::error("save store: cannot move " + companion.string() + " aside: " + error.message());
    }
    return target;
}

// Progress kept in memory because no store file could be used: says so to
// the game, which tells the player. Each write outside a transaction first
// tries the file again; a store that opens and is empty (the folder can take
// a file now) gets what memory holds and takes over. One that holds anything
// is left alone: it was not what this run started from, and memory must not
// write over it.
class MemoryOnlyStore final : public KeyValueStore {
public:
    MemoryOnlyStore(fs::path folder, std::string path) : folder_(std::move(folder)), path_(std::move(path)) {}

    bool exists(const std::string& key) override { return live().exists(key); }
    std::optional<int32_t> loadInt(const std::string& key) override { return live().loadInt(key); }
    std::optional<std::vector<int32_t>> loadIntList(const std::string& key) override {
        return live().loadIntList(key);
    }
    void saveInt(const std::string& key, int32_t value) override { writing().saveInt(key, value); }
    void saveIntList(const std::string& key, const std::vector<int32_t>& value) override {
        writing().saveIntList(key, value);
    }
    void deleteKey(const std::string& key) override { writing().deleteKey(key); }
    void begin() override {
        KeyValueStore& target = writing();
        ++depth_;
        target.begin();
    }
    void commit() override {
        if (depth_ > 0) --depth_;
        live().commit();
    }
    bool canSave() override { return real_ && real_->canSave(); }
    Block block() override { return real_ ? real_->block() : Block::Unwritable; }
    std::vector<std::pair<std::string, Value>> all() override { return live().all(); }

private:
    KeyValueStore& live() { return real_ ? *real_ : *memory_; }

    // The store a write goes to, after trying the file when no transaction is open.
    KeyValueStore& writing() {
        if (!real_ && depth_ == 0 && !given_up_) adopt();
        return live();
    }

    void adopt() {
        std::error_code ignored;
        fs::create_directories(folder_, ignored);
        const bool existed = present(fs::path(path_));
        OpenAttempt attempt = SqliteStore::open(path_, 0);  // tried in a frame: never waits
        if (!attempt.store || !attempt.store->canSave()) return;
        if (!attempt.store->all().empty()) {
            given_up_ = true;
            log::error("save store: " + path_ +
                       " can be opened now but holds progress this run did not start from; it is left as it "
                       "is, and this run's progress stays in memory");
            return;
        }
        attempt.store->begin();
        for (const auto& [key, value] : memory_->all()) {
            if (const auto* number = std::get_if<int32_t>(&value))
                attempt.store->saveInt(key, *number);
            else
                attempt.store->saveIntList(key, std::get<std::vector<int32_t>>(value));
        }
        attempt.store->commit();
        if (!attempt.store->canSave()) return;
        log::error("save store: " + path_ + (existed ? " can be used now" : " can be made now") +
                   "; progress is saved to it from here on");
        real_ = std::move(attempt.store);
    }

    fs::path folder_;
    std::string path_;
    std::unique_ptr<KeyValueStore> memory_ = makeMemoryStore();
    std::unique_ptr<SqliteStore> real_;
    int depth_ = 0;
    bool given_up_ = false;
};

// The store of a copy of the game that found another copy on its data
// folder: it reads what the first copy saved and writes nothing, so neither
// copy's progress is replaced by the other's.
class ReadOnlyCopyStore final : public KeyValueStore {
public:
    explicit ReadOnlyCopyStore(std::unique_ptr<KeyValueStore> inner) : inner_(std::move(inner)) {}
    bool exists(const std::string& key) override { return inner_->exists(key); }
    std::optional<int32_t> loadInt(const std::string& key) override { return inner_->loadInt(key); }
    std::optional<std::vector<int32_t>> loadIntList(const std::string& key) override {
        return inner_->loadIntList(key);
    }
    void saveInt(const std::string& key, int32_t) override { refuse(key); }
    void saveIntList(const std::string& key, const std::vector<int32_t>&) override { refuse(key); }
    void deleteKey(const std::string& key) override { refuse(key); }
    void begin() override {}
    void commit() override {}
    bool canSave() override { return false; }
    Block block() override { return Block::OtherCopy; }
    std::vector<std::pair<std::string, Value>> all() override { return inner_->all(); }

private:
    void refuse(const std::string& key) {
        log::debug("save store: " + quoted(key) + " not written: another copy of the game saves to this folder");
    }
    std::unique_ptr<KeyValueStore> inner_;
};

// Keeps the data folder's lock for as long as the store it guards is open.
class LockedStore final : public KeyValueStore {
public:
    LockedStore(std::unique_ptr<KeyValueStore> inner, std::unique_ptr<FolderLock> lock)
        : inner_(std::move(inner)), lock_(std::move(lock)) {}
    bool exists(const std::string& key) override { return inner_->exists(key); }
    std::optional<int32_t> loadInt(const std::string& key) override { return inner_->loadInt(key); }
    std::optional<std::vector<int32_t>> loadIntList(const std::string& key) override {
        return inner_->loadIntList(key);
    }
    void saveInt(const std::string& key, int32_t value) override { inner_->saveInt(key, value); }
    void saveIntList(const std::string& key, const std::vector<int32_t>& value) override {
        inner_->saveIntList(key, value);
    }
    void deleteKey(const std::string& key) override { inner_->deleteKey(key); }
    void begin() override { inner_->begin(); }
    void commit() override { inner_->commit(); }
    bool canSave() override { return inner_->canSave(); }
    Block block() override { return inner_->block(); }
    std::vector<std::pair<std::string, Value>> all() override { return inner_->all(); }

private:
    std::unique_ptr<KeyValueStore> inner_;  // closed before the lock goes
    std::unique_ptr<FolderLock> lock_;
};

std::unique_ptr<KeyValueStore> inMemory(const fs::path& folder, const std::string& path,
                                        const std::string& why) {
    log::error("save store: " + why + "; progress is kept in memory only, until the store can be written");
    return std::make_unique<MemoryOnlyStore>(folder, path);
}

}  // namespace

namespace {

std::unique_ptr<KeyValueStore> openFile(const fs::path& folder) {
    const fs::path file = folder / "save.db";
    const std::string path = file.string();

    OpenAttempt first = SqliteStore::open(path);
    if (first.store) return std::move(first.store);
    if (first.passing)
        return inMemory(folder, path, path + " is in use or cannot be read now (" + first.reason + ")");
    if (!present(file)) return inMemory(folder, path, "cannot create " + path + " (" + first.reason + ")");
    // No permission, no space, an I/O error: the file may be perfectly good.
    if (!first.content)
        return inMemory(folder, path,
                        path + " cannot be opened now (" + first.reason + "); it is left as it is");

    std::string why;
    const auto aside = moveAside(file, &why);
    if (!aside)
        return inMemory(
            folder, path,
            path + " is unreadable (" + first.reason + ") and cannot be moved aside (" + why + ")");
    log::error("save store: " + path + " is unreadable (" + first.reason + "); moved aside to " + *aside +
               ", starting a fresh store");

    OpenAttempt fresh = SqliteStore::open(path);
    if (fresh.store) return std::move(fresh.store);
    return inMemory(folder, path, "cannot create a fresh " + path + " (" + fresh.reason + ")");
}

}  // namespace

std::unique_ptr<KeyValueStore> openSqliteStore(const std::string& dataDir, bool oneCopy) {
    const fs::path folder = dataDir.empty() ? fs::path(".") : fs::path(dataDir);
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) log::error("save store: cannot create the folder " + folder.string() + ": " + error.message());
    if (!oneCopy) return openFile(folder);
    auto lock = FolderLock::take(folder.string());
    if (lock->state() != FolderLock::State::OtherCopy) return std::make_unique<LockedStore>(openFile(folder), std::move(lock));
    // The file is the other copy's: it is read as it is, never moved aside or made.
    OpenAttempt attempt = SqliteStore::open((folder / "save.db").string());
    if (attempt.store) return std::make_unique<ReadOnlyCopyStore>(std::move(attempt.store));
    log::error("save store: the other copy's store cannot be read (" + attempt.reason + "); starting from a new game");
    return std::make_unique<ReadOnlyCopyStore>(makeMemoryStore());
}

}  // namespace kel
