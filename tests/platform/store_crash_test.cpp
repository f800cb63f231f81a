// A writer process killed at random moments: the save file must always hold
// one whole progress record, never a mix of two saves, never lose a commit
// the writer saw finish, and never need moving aside.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>

#include "engine/Log.h"
#include "platform/store/SqliteStore.h"

namespace kel {
namespace {

namespace fs = std::filesystem;

constexpr std::array<const char*, 5> kIntKeys = {"NOW_AREANO", "LAST_AREANO", "LAUNCH_COUNT", "NEWGAME_FLG",
                                                 "FIRST_FLG"};
constexpr int kSwitchCount = 29;

// Record n: every integer is n, the switch list is 29 times n and the item
// list holds n, n % 7 times, so its length changes from save to save too.
void saveRecord(KeyValueStore& store, int32_t n) {
    store.begin();
    for (const char* key : kIntKeys) store.saveInt(key, n);
    store.saveIntList("EVENTSWITCH", std::vector<int32_t>(kSwitchCount, n));
    store.saveIntList("ITEMS", std::vector<int32_t>(static_cast<size_t>(n % 7), n));
    store.commit();
}

// The record the store holds: 0 when it is empty, -1 (with a failure) when
// its keys do not all come from one save.
int32_t readRecord(KeyValueStore& store) {
    const auto entries = store.all();
    if (entries.empty()) return 0;
    EXPECT_EQ(entries.size(), kIntKeys.size() + 2) << "the record must be all seven keys or none";
    const auto n = store.loadInt("NOW_AREANO");
    if (!n) {
        ADD_FAILURE() << "NOW_AREANO is missing";
        return -1;
    }
    bool whole = true;
    for (const char* key : kIntKeys) {
        const auto value = store.loadInt(key);
        whole = whole && value == *n;
        EXPECT_EQ(value, *n) << key;
    }
    const auto switches = store.loadIntList("EVENTSWITCH");
    const auto items = store.loadIntList("ITEMS");
    whole = whole && switches == std::vector<int32_t>(kSwitchCount, *n) &&
            items == std::vector<int32_t>(static_cast<size_t>(*n % 7), *n);
    EXPECT_TRUE(whole) << "keys of different saves mixed, record " << *n;
    return whole ? *n : -1;
}

// The child: continues from the record it finds and saves forever, telling
// the parent through the pipe each n whose commit has returned.
[[noreturn]] void writeForever(const std::string& dir, int reportFd) {
    auto store = openSqliteStore(dir);
    int32_t n = store->loadInt("NOW_AREANO").value_or(0);
    for (;;) {
        saveRecord(*store, ++n);
        if (write(reportFd, &n, sizeof n) != sizeof n) _exit(3);
    }
}

// Everything the child reported before it died; the last whole number counts.
std::optional<int32_t> lastReported(int fd) {
    std::optional<int32_t> last;
    std::array<char, 4096> buffer;
    std::string pending;
    ssize_t got;
    while ((got = read(fd, buffer.data(), buffer.size())) > 0) {
        pending.append(buffer.data(), static_cast<size_t>(got));
        while (pending.size() >= sizeof(int32_t)) {
            int32_t n;
            std::memcpy(&n, pending.data(), sizeof n);
            last = n;
            pending.erase(0, sizeof n);
        }
    }
    return last;
}

TEST(StoreCrash, KilledWriterLeavesOneWholeRecord) {
    std::string pattern = (fs::temp_directory_path() / "kel-store-crash-XXXXXX").string();
    const std::string dir = mkdtemp(pattern.data());
    struct RemoveAtEnd {
        const std::string& dir;
        ~RemoveAtEnd() {
            std::error_code ignored;
            fs::remove_all(dir, ignored);
        }
    } removeAtEnd{dir};
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> killAfterMs(1, 30);

    int32_t seen = 0;
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int pipeFds[2];
        ASSERT_EQ(pipe(pipeFds), 0);
        std::fflush(nullptr);  // so the child has nothing of ours to flush
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(pipeFds[0]);
            writeForever(dir, pipeFds[1]);
        }
        close(pipeFds[1]);
        usleep(static_cast<useconds_t>(killAfterMs(random)) * 1000);
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the writer stopped by itself: " << status;
        const int32_t committed = lastReported(pipeFds[0]).value_or(seen);
        close(pipeFds[0]);

        log::clear();
        auto store = openSqliteStore(dir);
        const int32_t n = readRecord(*store);
        store.reset();
        ASSERT_GE(n, 0);
        // The writer may have committed n + 1 without living to report it.
        ASSERT_GE(n, committed) << "a commit the writer saw finish was lost";
        ASSERT_LE(n, committed + 1);
        ASSERT_GE(n, seen);
        for (const auto& entry : fs::directory_iterator(dir))
            ASSERT_EQ(entry.path().filename().string().find(".broken-"), std::string::npos) << entry.path();
        seen = n;
    }
    EXPECT_GT(seen, 0) << "the writer never committed a record";
}

}  // namespace
}  // namespace kel
