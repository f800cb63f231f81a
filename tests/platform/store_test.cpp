// The save store: both stores answer alike, and the file store survives what a
// phone does to files (cut short, replaced, shared with a second connection).
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <regex>

#include "engine/Log.h"
#include "platform/store/SqliteStore.h"
#include "engine/null/MemoryStore.h"
#include "platform/store/RawSql.h"
#include "support/Unwritable.h"

namespace kel {
namespace {

namespace fs = std::filesystem;
using Value = std::variant<int32_t, std::vector<int32_t>>;
using Entries = std::vector<std::pair<std::string, Value>>;

struct TempDir {
    fs::path path;
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "kel-store-XXXXXX").string();
        path = mkdtemp(pattern.data());
    }
    ~TempDir() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    std::string str() const { return path.string(); }
    fs::path db() const { return path / "save.db"; }
};

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

bool logged(const std::string& part) {
    const auto& lines = log::lines();
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

// The files moved aside, without their "-wal" and "-shm" companions.
std::vector<fs::path> brokenFiles(const fs::path& dir) {
    static const std::regex name(R"(save\.db\.broken-\d{8}-\d{6}(-\d+)?)");
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(dir))
        if (std::regex_match(entry.path().filename().string(), name)) found.push_back(entry.path());
    std::sort(found.begin(), found.end());
    return found;
}

// ---- what both stores must answer alike ------------------------------------

struct StoreKind {
    const char* name;
    std::function<std::unique_ptr<KeyValueStore>(const TempDir&)> open;
    bool persistent;
};
// Test listings name a store by its kind, not by its bytes.
void PrintTo(const StoreKind& k, std::ostream* os) { *os << k.name; }

class BothStores : public ::testing::TestWithParam<StoreKind> {
protected:
    void SetUp() override {
        log::clear();
        store = GetParam().open(dir);
    }
    // The file store must give back after a reopen what it gave before.
    void reopen() {
        if (!GetParam().persistent) return;
        store.reset();
        store = GetParam().open(dir);
    }
    TempDir dir;
    std::unique_ptr<KeyValueStore> store;
};

TEST_P(BothStores, MissingKeysAreMissingQuietly) {
    EXPECT_FALSE(store->exists("NOW_AREANO"));
    EXPECT_EQ(store->loadInt("NOW_AREANO"), std::nullopt);
    EXPECT_EQ(store->loadIntList("EVENTSWITCH"), std::nullopt);
    store->deleteKey("ITEMS");
    EXPECT_TRUE(store->all().empty());
    reopen();
    EXPECT_TRUE(store->all().empty()) << "opening must not write any key";
    for (const auto& line : log::lines()) EXPECT_EQ(line.rfind("save store: opened", 0), 0u) << line;
}

TEST_P(BothStores, ValuesRoundTripAndKeysAreNeverSql) {
    const Entries entries = {
        {"", 7},
        {"'); DROP TABLE kv; --", std::vector<int32_t>{1, 2}},
        {"EVENTSWITCH", std::vector<int32_t>(29, 3)},
        {"FIRST_FLG", 0},
        {"ITEMS", std::vector<int32_t>{}},
        {"LAST_AREANO", INT32_MAX},
        {"LAUNCH_COUNT", -1},
        {"NOW_AREANO", INT32_MIN},
        {"extremes", std::vector<int32_t>{INT32_MIN, -1, 0, 1, INT32_MAX}},
        {"\xE9\x89\x84\xE6\xA0\xBC\xE5\xAD\x90", 19},  // a Japanese key
    };
    for (const auto& [key, value] : entries) {
        if (const auto* number = std::get_if<int32_t>(&value))
            store->saveInt(key, *number);
        else
            store->saveIntList(key, std::get<std::vector<int32_t>>(value));
    }
    for (int pass = 0; pass < 2; ++pass, reopen()) {
        SCOPED_TRACE(pass == 0 ? "as written" : "after reopening");
        EXPECT_EQ(store->all(), entries);  // ordered by key
        for (const auto& [key, value] : entries) {
            EXPECT_TRUE(store->exists(key)) << key;
            if (const auto* number = std::get_if<int32_t>(&value))
                EXPECT_EQ(store->loadInt(key), *number) << key;
            else
                EXPECT_EQ(store->loadIntList(key), std::get<std::vector<int32_t>>(value)) << key;
        }
    }
    // An empty list is a value, not a missing key.
    EXPECT_EQ(store->loadIntList("ITEMS"), std::vector<int32_t>{});

    store->saveIntList("NOW_AREANO", {4});  // a key may change its type
    store->deleteKey("EVENTSWITCH");
    reopen();
    EXPECT_EQ(store->loadIntList("NOW_AREANO"), std::vector<int32_t>{4});
    EXPECT_FALSE(store->exists("EVENTSWITCH"));
    EXPECT_EQ(store->all().size(), entries.size() - 1);
}

TEST_P(BothStores, WrongTypeIsMissingAndNamedInTheLog) {
    store->saveInt("NOW_AREANO", 5);
    store->saveIntList("ITEMS", {3, 14});
    reopen();
    EXPECT_EQ(store->loadIntList("NOW_AREANO"), std::nullopt);
    EXPECT_TRUE(logged("\"NOW_AREANO\" holds an integer"));
    EXPECT_EQ(store->loadInt("ITEMS"), std::nullopt);
    EXPECT_TRUE(logged("\"ITEMS\" holds a list"));
    // Asking with the wrong type must not damage the value.
    EXPECT_EQ(store->loadInt("NOW_AREANO"), 5);
    EXPECT_EQ(store->loadIntList("ITEMS"), (std::vector<int32_t>{3, 14}));
}

TEST_P(BothStores, NestedTransactionsAndAStrayCommit) {
    store->commit();
    EXPECT_TRUE(logged("commit() without begin()"));
    store->begin();
    store->saveInt("NOW_AREANO", 2);
    store->begin();
    store->saveIntList("ITEMS", {1});
    store->commit();
    // Inside the transaction the store reads its own writes.
    EXPECT_EQ(store->loadInt("NOW_AREANO"), 2);
    EXPECT_EQ(store->loadIntList("ITEMS"), std::vector<int32_t>{1});
    store->commit();
    reopen();
    EXPECT_EQ(store->loadInt("NOW_AREANO"), 2);
    EXPECT_EQ(store->loadIntList("ITEMS"), std::vector<int32_t>{1});
}

INSTANTIATE_TEST_SUITE_P(
    Store, BothStores,
    ::testing::Values(StoreKind{"memory", [](const TempDir&) { return makeMemoryStore(); }, false},
                      StoreKind{"file", [](const TempDir& d) { return openSqliteStore(d.str()); }, true}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the file store ---------------------------------------------------------

class FileStore : public ::testing::Test {
protected:
    void SetUp() override { log::clear(); }
    TempDir dir;
};

// Rows the store never writes itself, planted by hand: only well-formed ones
// are read, the rest count as missing and are named in the log.
TEST_F(FileStore, PlantedRowsAreReadOnlyWhenWellFormed) {
    openSqliteStore(dir.str()).reset();
    ASSERT_TRUE(runRawSql(dir.db().string(),
                          "INSERT INTO kv VALUES('LE', 1, x'01000000feffffff');"  // lists are little-endian
                          "INSERT INTO kv VALUES('NUM', 0, -7);"
                          "INSERT INTO kv VALUES('ODD', 1, x'0102030405');"
                          "INSERT INTO kv VALUES('WIDE', 0, 4294967296);"
                          "INSERT INTO kv VALUES('TEXT', 0, 'abc');"
                          "INSERT INTO kv VALUES('NULL', 1, NULL);"
                          "INSERT INTO kv VALUES('ALIEN', 9, 1);"));
    auto store = openSqliteStore(dir.str());
    EXPECT_EQ(store->loadIntList("LE"), (std::vector<int32_t>{1, -2}));
    EXPECT_EQ(store->loadInt("NUM"), -7);
    for (const char* bad : {"ODD", "WIDE", "TEXT", "NULL", "ALIEN"}) {
        SCOPED_TRACE(bad);
        log::clear();
        EXPECT_TRUE(store->exists(bad));
        EXPECT_EQ(store->loadInt(bad), std::nullopt);
        EXPECT_EQ(store->loadIntList(bad), std::nullopt);
        EXPECT_TRUE(logged(std::string("\"") + bad + "\"")) << "the log line must name the key";
    }
    EXPECT_EQ(store->all(), (Entries{{"LE", std::vector<int32_t>{1, -2}}, {"NUM", -7}}));
}

// Writes a store with enough in it to span many pages.
void writeBigStore(const TempDir& dir) {
    auto store = openSqliteStore(dir.str());
    store->begin();
    for (int i = 0; i < 300; ++i) store->saveIntList("key" + std::to_string(i), std::vector<int32_t>(100, i));
    store->commit();
}

struct BrokenCase {
    const char* name;
    std::function<void(const TempDir&)> make;
};

TEST_F(FileStore, UnreadableFileIsKeptAsideAndAFreshStoreStarts) {
    const BrokenCase cases[] = {
        {"garbage",
         [](const TempDir& d) { writeFile(d.db(), std::string(5000, 'x') + "not a save file\n"); }},
        // SQLite would delete a log it finds beside an empty file; it belongs
        // with the broken file it came from.
        {"garbage with a stale log beside it",
         [](const TempDir& d) {
             writeFile(d.db(), std::string(5000, 'y'));
             writeFile(d.db().string() + "-wal", "stale log");
         }},
        {"cut inside the header",
         [](const TempDir& d) {
             writeBigStore(d);
             fs::resize_file(d.db(), 50);
         }},
        {"cut in half",
         [](const TempDir& d) {
             writeBigStore(d);
             fs::resize_file(d.db(), fs::file_size(d.db()) / 2);
         }},
        {"another program's database",
         [](const TempDir& d) {
             ASSERT_TRUE(runRawSql(d.db().string(), "CREATE TABLE notes(x); INSERT INTO notes VALUES(1);"));
         }},
        {"our mark but other columns",
         [](const TempDir& d) {
             ASSERT_TRUE(runRawSql(d.db().string(),
                                   "PRAGMA application_id = 1262832726; PRAGMA user_version = 1;"
                                   "CREATE TABLE kv(key TEXT PRIMARY KEY, v INTEGER); INSERT INTO kv "
                                   "VALUES('NOW_AREANO', 3);"));
         }},
        {"a later schema version",
         [](const TempDir& d) {
             openSqliteStore(d.str()).reset();
             ASSERT_TRUE(runRawSql(d.db().string(), "PRAGMA user_version = 2;"));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir d;
        c.make(d);
        const std::string original = readFile(d.db());
        const bool hadLog = fs::exists(d.db().string() + "-wal");
        log::clear();

        auto store = openSqliteStore(d.str());
        ASSERT_NE(store, nullptr);
        EXPECT_TRUE(store->all().empty());
        EXPECT_TRUE(logged("moved aside to"));

        const auto aside = brokenFiles(d.path);
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_TRUE(
            std::regex_match(aside[0].filename().string(), std::regex(R"(save\.db\.broken-\d{8}-\d{6})")))
            << aside[0];
        EXPECT_EQ(readFile(aside[0]), original) << "the broken file must be kept exactly as it was";
        if (hadLog) {
            EXPECT_EQ(readFile(aside[0].string() + "-wal"), "stale log");
        }

        // The fresh store is a real file, not the in-memory fallback.
        store->saveInt("NOW_AREANO", 6);
        store.reset();
        EXPECT_EQ(openSqliteStore(d.str())->loadInt("NOW_AREANO"), 6);
        EXPECT_EQ(brokenFiles(d.path).size(), 1u);
    }
}

TEST_F(FileStore, ASecondBreakDoesNotOverwriteTheFirst) {
    writeFile(dir.db(), "first broken file, long enough to be read as a header of something");
    openSqliteStore(dir.str()).reset();
    writeFile(dir.db(), "second broken file, also long enough to be read as a header of something");
    openSqliteStore(dir.str()).reset();
    const auto aside = brokenFiles(dir.path);
    ASSERT_EQ(aside.size(), 2u);
    std::vector<std::string> contents = {readFile(aside[0]), readFile(aside[1])};
    std::sort(contents.begin(), contents.end());
    EXPECT_EQ(contents[0].rfind("first", 0), 0u);
    EXPECT_EQ(contents[1].rfind("second", 0), 0u);
}

TEST_F(FileStore, UnusableFolderFallsBackToMemory) {
    writeFile(dir.path / "plain-file", "x");
    auto store = openSqliteStore((dir.path / "plain-file" / "data").string());
    ASSERT_NE(store, nullptr);
    EXPECT_TRUE(logged("in memory only"));
    store->saveIntList("ITEMS", {2});
    EXPECT_EQ(store->loadIntList("ITEMS"), std::vector<int32_t>{2});
}

// A second copy of the game on the same folder reads what the first saved
// and writes nothing: neither replaces the other's progress. The folder is
// free again as soon as the first copy's store closes.
TEST_F(FileStore, ASecondCopyOnTheFolderReadsButNeverWrites) {
    auto first = openSqliteStore(dir.str());
    first->saveInt("NOW_AREANO", 6);
    EXPECT_EQ(first->block(), KeyValueStore::Block::None);

    auto second = openSqliteStore(dir.str());
    EXPECT_TRUE(logged("another copy of the game holds"));
    EXPECT_EQ(second->block(), KeyValueStore::Block::OtherCopy);
    EXPECT_FALSE(second->canSave());
    EXPECT_EQ(second->loadInt("NOW_AREANO"), 6);
    second->begin();
    second->saveInt("NOW_AREANO", 2);
    second->saveIntList("ITEMS", {1});
    second->commit();
    second->deleteKey("NOW_AREANO");

    first->saveInt("LAUNCH_COUNT", 1);  // the first copy goes on saving
    EXPECT_EQ(first->block(), KeyValueStore::Block::None);
    first.reset();
    second.reset();
    auto next = openSqliteStore(dir.str());
    EXPECT_EQ(next->all(), (Entries{{"LAUNCH_COUNT", 1}, {"NOW_AREANO", 6}}));
    next->saveInt("NOW_AREANO", 7);
    EXPECT_EQ(next->block(), KeyValueStore::Block::None);
}

TEST_F(FileStore, ReopeningWritesNothing) {
    openSqliteStore(dir.str())->saveInt("NOW_AREANO", 3);
    const std::string before = readFile(dir.db());
    {
        auto store = openSqliteStore(dir.str());
        EXPECT_EQ(store->loadInt("NOW_AREANO"), 3);
        store->all();
    }
    EXPECT_EQ(readFile(dir.db()), before);
}

TEST_F(FileStore, ASecondConnectionSeesATransactionWholeOrNotAtAll) {
    auto writer = openSqliteStore(dir.str());
    auto reader = openSqliteStore(dir.str());
    writer->saveInt("NOW_AREANO", 1);  // outside begin()/commit() each write stands alone
    EXPECT_EQ(reader->loadInt("NOW_AREANO"), 1);

    writer->begin();
    writer->saveInt("NOW_AREANO", 2);
    writer->begin();
    writer->saveIntList("ITEMS", {5});
    writer->commit();
    writer->deleteKey("LAST_AREANO");
    EXPECT_EQ(reader->loadInt("NOW_AREANO"), 1);
    EXPECT_FALSE(reader->exists("ITEMS"));
    writer->commit();
    EXPECT_EQ(reader->loadInt("NOW_AREANO"), 2);
    EXPECT_EQ(reader->loadIntList("ITEMS"), std::vector<int32_t>{5});

    // A transaction that never commits leaves no trace.
    writer->begin();
    writer->saveInt("NOW_AREANO", 3);
    writer.reset();
    EXPECT_TRUE(logged("without commit()"));
    EXPECT_EQ(reader->loadInt("NOW_AREANO"), 2);
}

// The other connection holds the write lock for longer than the store waits:
// the transaction cannot start, so none of its writes may land, not even the
// ones made after the lock came free.
TEST_F(FileStore, ATransactionThatCannotStartKeepsNoneOfItsWrites) {
    // Two writers in one process, past the copy lock that would stop the second.
    auto store = openSqliteStore(dir.str(), false);
    store->saveInt("NOW_AREANO", 1);
    auto blocker = openSqliteStore(dir.str(), false);
    blocker->begin();
    blocker->saveInt("LAUNCH_COUNT", 9);
    store->begin();
    EXPECT_TRUE(logged("starting a transaction failed"));
    store->saveInt("NOW_AREANO", 2);
    blocker->commit();
    store->saveIntList("ITEMS", {7});
    store->commit();
    EXPECT_TRUE(logged("none of its writes were kept"));

    // The other writer's commit changed the file under this store, which
    // then never writes over it.
    store->saveInt("FIRST_FLG", 1);
    EXPECT_EQ(store->block(), KeyValueStore::Block::ChangedElsewhere);
    EXPECT_TRUE(logged("was changed by another program"));
    store.reset();
    blocker.reset();
    auto check = openSqliteStore(dir.str());
    EXPECT_EQ(check->all(), (Entries{{"LAUNCH_COUNT", 9}, {"NOW_AREANO", 1}}));
}

// A store that reads but cannot be written is no broken store: what it holds
// is loaded, the file stays exactly where and as it was while writes fail,
// and the first write after the cause goes away lands.
class UnwritableStore : public ::testing::TestWithParam<test::Unwritable> {};

TEST_P(UnwritableStore, LoadsKeepsTheFileAndSavesOnceWritableAgain) {
    test::UnwritableFolder folder(GetParam());
    if (!folder.skipReason.empty()) GTEST_SKIP() << folder.skipReason;
    {
        auto store = openSqliteStore(folder.data().string());
        store->begin();
        store->saveInt("NOW_AREANO", 6);
        store->saveIntList("ITEMS", {3, 5});
        store->commit();
        ASSERT_TRUE(store->canSave());
    }
    ASSERT_TRUE(folder.lock()) << "could not make " << test::nameOf(GetParam());
    const std::string before = readFile(folder.db());
    const auto inode = fs::status(folder.db()).permissions();
    log::clear();

    auto store = openSqliteStore(folder.data().string());
    EXPECT_EQ(store->loadInt("NOW_AREANO"), 6);
    EXPECT_EQ(store->loadIntList("ITEMS"), (std::vector<int32_t>{3, 5}));
    EXPECT_FALSE(logged("moved aside"));
    for (int attempt = 0; attempt < 3; ++attempt) {
        store->begin();
        store->saveInt("NOW_AREANO", 7 + attempt);
        store->saveIntList("ITEMS", {3});
        store->commit();
        store->saveInt("LAUNCH_COUNT", 1);  // a lone write fails alike
        EXPECT_FALSE(store->canSave());
    }
    // What it holds is still what the file holds: nothing half-written is read back.
    EXPECT_EQ(store->loadInt("NOW_AREANO"), 6);
    EXPECT_EQ(readFile(folder.db()), before) << "the file must not change while it cannot be written";
    EXPECT_EQ(fs::status(folder.db()).permissions(), inode);
    EXPECT_TRUE(brokenFiles(folder.data()).empty());
    int errors = 0;
    for (const auto& l : log::lines()) errors += l.find("saving is tried again") != std::string::npos;
    EXPECT_LE(errors, 2) << "one line says it, not one per write";

    folder.unlock();
    store->begin();
    store->saveInt("NOW_AREANO", 12);
    store->commit();
    EXPECT_TRUE(store->canSave());
    EXPECT_TRUE(logged("saving works again"));
    store.reset();
    auto again = openSqliteStore(folder.data().string());
    EXPECT_EQ(again->loadInt("NOW_AREANO"), 12);
    EXPECT_EQ(again->loadIntList("ITEMS"), (std::vector<int32_t>{3, 5}));
    EXPECT_TRUE(again->canSave());
    EXPECT_TRUE(brokenFiles(folder.data()).empty());
}

INSTANTIATE_TEST_SUITE_P(Causes, UnwritableStore,
                         ::testing::Values(test::Unwritable::File, test::Unwritable::Folder,
                                           test::Unwritable::FullDisk),
                         [](const auto& info) {
                             switch (info.param) {
                                 case test::Unwritable::File:
                                     return std::string("ReadOnlyFile");
                                 case test::Unwritable::Folder:
                                     return std::string("ReadOnlyFolder");
                                 default:
                                     return std::string("FullDisk");
                             }
                         });

// No store file can be made when the game starts: progress lives in memory,
// and lands in a new file as soon as the folder takes one; a file that
// appeared meanwhile holding progress of its own is never written over.
TEST(UnmadeStore, MemoryLandsInTheFileOnceTheFolderTakesOne) {
    for (const bool plantedMeanwhile : {false, true}) {
        SCOPED_TRACE(plantedMeanwhile ? "a store appeared meanwhile" : "the folder became writable");
        test::UnwritableFolder folder(test::Unwritable::Folder);
        if (!folder.skipReason.empty()) GTEST_SKIP() << folder.skipReason;
        ASSERT_TRUE(folder.lock());
        log::clear();
        auto store = openSqliteStore(folder.data().string());
        EXPECT_TRUE(logged("in memory only"));
        store->begin();
        store->saveInt("NOW_AREANO", 5);
        store->saveIntList("ITEMS", {2, 3});
        store->commit();
        EXPECT_FALSE(store->canSave());
        EXPECT_FALSE(fs::exists(folder.db()));

        folder.unlock();
        if (plantedMeanwhile) openSqliteStore(folder.data().string())->saveInt("NOW_AREANO", 9);
        store->saveInt("LAUNCH_COUNT", 2);
        EXPECT_EQ(store->canSave(), !plantedMeanwhile);
        EXPECT_EQ(store->loadInt("NOW_AREANO"), 5) << "the run goes on from what it holds";
        store.reset();
        auto file = openSqliteStore(folder.data().string());
        if (plantedMeanwhile) {
            EXPECT_EQ(file->all(), (Entries{{"NOW_AREANO", 9}}));
        } else {
            EXPECT_EQ(
                file->all(),
                (Entries{{"ITEMS", std::vector<int32_t>{2, 3}}, {"LAUNCH_COUNT", 2}, {"NOW_AREANO", 5}}));
        }
    }
}

// The file is replaced by something that is no file while the store reads it
// through a read-only connection: the store has nothing it can open, and
// every call must still answer softly until it can open a store again.
TEST(VanishedStore, CallsWithNothingOpenAnswerSoftly) {
    test::UnwritableFolder folder(test::Unwritable::Folder);
    if (!folder.skipReason.empty()) GTEST_SKIP() << folder.skipReason;
    openSqliteStore(folder.data().string())->saveInt("NOW_AREANO", 3);
    ASSERT_TRUE(folder.lock());
    auto store = openSqliteStore(folder.data().string());
    ASSERT_EQ(store->loadInt("NOW_AREANO"), 3);
    EXPECT_FALSE(store->canSave());
    folder.unlock();
    fs::remove(folder.db());
    fs::create_directory(folder.db());
    log::clear();
    store->begin();
    store->saveInt("NOW_AREANO", 4);
    store->commit();
    store->saveIntList("ITEMS", {1});
    store->deleteKey("ITEMS");
    EXPECT_FALSE(store->canSave());
    EXPECT_FALSE(store->exists("NOW_AREANO"));
    EXPECT_EQ(store->loadInt("NOW_AREANO"), std::nullopt);
    EXPECT_TRUE(store->all().empty());
    EXPECT_TRUE(logged("cannot be opened now"));
    fs::remove(folder.db());
    store->saveInt("NOW_AREANO", 5);
    EXPECT_TRUE(store->canSave());
    EXPECT_EQ(store->loadInt("NOW_AREANO"), 5);
}

TEST_F(FileStore, AFolderThatCannotHoldAStoreSaysItCannotSave) {
    writeFile(dir.path / "plain-file", "x");
    auto store = openSqliteStore((dir.path / "plain-file" / "data").string());
    EXPECT_FALSE(store->canSave());
    EXPECT_TRUE(openSqliteStore(dir.str())->canSave());
}

}  // namespace
}  // namespace kel
