// The search's crash check against a store that tears one step: the step
// that gives the broom reaches the disk as two commits, the broom's switch
// first and the bar a few frames later, as a game that saved the bar on its
// own would write it. A kill between the two leaves the broom gone from
// the cell and missing from the bar: the search must say so, with the way
// to that kill, and write it as a drive script that ends in that record.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>

#include "CommitWatch.h"
#include "ProcessRun.h"
#include "Search.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "platform/ads/StandInAdNetwork.h"
#include "platform/files/FolderFileSystem.h"
#include "state/Content.h"
#include "state/Enums.h"
#include "state/Settings.h"

namespace kel::testing {
namespace {

// Passes everything on, but leaves the bar out of the transaction that
// first turns the broom's switch to GET and writes it in a transaction of
// its own a tenth of a second of game clock later (the step waits for it).
class TearsTheBroom final : public KeyValueStore {
public:
    explicit TearsTheBroom(std::shared_ptr<KeyValueStore> inner) : inner_(std::move(inner)) {}
    bool exists(const std::string& k) override { return inner_->exists(k); }
    std::optional<int32_t> loadInt(const std::string& k) override { return inner_->loadInt(k); }
    std::optional<std::vector<int32_t>> loadIntList(const std::string& k) override {
        return inner_->loadIntList(k);
    }
    void saveInt(const std::string& k, int32_t v) override { inner_->saveInt(k, v); }
    void saveIntList(const std::string& k, const std::vector<int32_t>& v) override {
        if (k == "EVENTSWITCH" && depth_ > 0 && gives(v)) torn_ = true;
        if (k == "ITEMS" && torn_) {
            held_ = v;
            return;
        }
        inner_->saveIntList(k, v);
    }
    void deleteKey(const std::string& k) override { inner_->deleteKey(k); }
    void begin() override {
        ++depth_;
        inner_->begin();
    }
    void commit() override {
        inner_->commit();
        if (depth_ == 0 || --depth_ > 0 || !torn_) return;
        torn_ = false;
        if (!held_) return;
        Engine::get().timers().delay(nullptr, 0.1f, [this, bar = *held_] {
            inner_->begin();
            inner_->saveIntList("ITEMS", bar);
            inner_->commit();
        });
        held_.reset();
    }
    std::vector<std::pair<std::string, std::variant<int32_t, std::vector<int32_t>>>> all() override {
        return inner_->all();
    }

private:
    bool gives(const std::vector<int32_t>& v) {
        auto before = inner_->loadIntList("EVENTSWITCH").value_or(std::vector<int32_t>{});
        auto at = [](const std::vector<int32_t>& s) {
            return size_t(EVSW_ITEM_HOUKI) < s.size() ? s[EVSW_ITEM_HOUKI] : 0;
        };
        return at(v) == GET && at(before) != GET;
    }
    std::shared_ptr<KeyValueStore> inner_;
    int depth_ = 0;
    bool torn_ = false;
    std::optional<std::vector<int32_t>> held_;
};

class CrashCheck : public ::testing::Test {
protected:
    void SetUp() override {
        scratch_ = proof::makeTempDir("kelvarro-crash-test");
        files::useFolders(KEL_BUILD_DIR "/assets", scratch_);
        ASSERT_TRUE(loadContent());
        loadSettings("settings.json", "");
        ads::standInSwitches().cardSeconds = settings().adCardSeconds.value_or(0.0);
        log::setEcho(false);
        options_.mode = app::Options::Mode::Script;
        options_.headless = true;
        options_.offline = true;
        options_.lang = "ja";
        options_.dataDir = scratch_;
    }
    void TearDown() override { proof::removeDir(scratch_); }

    static std::string text(const std::string& file) {
        std::ifstream in(file);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static bool hasLine(const proof::SearchReport& r, const std::string& start) {
        for (const std::string& l : r.lines)
            if (l.rfind(start, 0) == 0) return true;
        return false;
    }

    std::string scratch_;
    app::Options options_;
};

TEST_F(CrashCheck, AStepThatCommitsTwiceIsFoundWithTheKillThatLosesTheGame) {
    proof::SearchOptions so;
    // The broom is taken on the first moves: the first states hold it, and
    // a cell without it is searched to its end well within as many more.
    so.maxStates = 1500;
    so.jobs = 4;
    so.scriptOut = scratch_ + "/crash.drive";
    so.wrapStores = [](std::shared_ptr<KeyValueStore> s) { return std::make_shared<TearsTheBroom>(std::move(s)); };
    proof::SearchReport r = proof::runSearch(options_, so);
    std::string all;
    for (const std::string& l : r.lines) all += l + "\n";
    SCOPED_TRACE(all);
    EXPECT_GE(r.crashFaults, 1);
    EXPECT_EQ(r.softLocks, 0);  // play itself is as winnable as ever
    EXPECT_TRUE(hasLine(r, "unwinnable after a crash: OBJ_HOUKI from state "));
    EXPECT_NE(all.find("killed after commit 1 of 2, leaves"), std::string::npos);
    EXPECT_TRUE(hasLine(r, "  path: new game; OBJ_HOUKI, killed after commit 1 of 2, then continue"));

    // The script: the tap on the broom cut at the frame of the first commit,
    // the kill, continue, and the torn record checked.
    const std::string script = text(so.scriptOut);
    // The switch lands at the end of the broom's tap.
    EXPECT_TRUE(std::regex_search(
        script, std::regex("\n# OBJ_HOUKI, killed after commit 1 of 2, then continue\ntap xy [-0-9.]+ [-0-9.]+\nkill\n")))
        << script;
    EXPECT_TRUE(std::regex_search(script, std::regex("\nexpect items\n(expect switch [A-Z_]+ [A-Z]+\n)*$")));
    EXPECT_NE(script.find("\nexpect switch EVSW_ITEM_HOUKI GET\n"), std::string::npos);
    const std::string save = text(so.scriptOut + ".save.json");
    EXPECT_TRUE(std::regex_search(save, std::regex("\"ITEMS\": \\[\\]"))) << save;

    // Without the crash check the same search finds nothing wrong.
    so.crashes = 0;
    proof::SearchReport off = proof::runSearch(options_, so);
    EXPECT_EQ(off.crashFaults, 0);
    EXPECT_EQ(off.crashRecords, 0);
    EXPECT_FALSE(hasLine(off, "crash records"));
}

}  // namespace
}  // namespace kel::testing
