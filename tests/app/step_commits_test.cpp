// A kill can come between any two instructions, so every record that ever
// reaches the store is what a kill at that moment leaves. Each game step is
// played here on a store that keeps a copy of the record at every commit:
// every copy must be the record from before the step or the one after it,
// never a mix (an item without its switch, a switch without its item).
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "objects/ObjectsTestSupport.h"

namespace kel::testing {
namespace {

using Value = std::variant<int32_t, std::vector<int32_t>>;
using Record = std::map<std::string, Value>;

// A memory store that copies the whole record at each outermost commit and
// at each write made outside a transaction.
class CommitLog final : public KeyValueStore {
public:
    bool exists(const std::string& k) override { return inner_->exists(k); }
    std::optional<int32_t> loadInt(const std::string& k) override { return inner_->loadInt(k); }
    std::optional<std::vector<int32_t>> loadIntList(const std::string& k) override {
        return inner_->loadIntList(k);
    }
    void saveInt(const std::string& k, int32_t v) override {
        inner_->saveInt(k, v);
        landed();
    }
    void saveIntList(const std::string& k, const std::vector<int32_t>& v) override {
        inner_->saveIntList(k, v);
        landed();
    }
    void deleteKey(const std::string& k) override {
        inner_->deleteKey(k);
        landed();
    }
    void begin() override { ++depth_; }
    void commit() override {
        if (--depth_ == 0) landed(true);
    }
    std::vector<std::pair<std::string, Value>> all() override { return inner_->all(); }

    Record now() {
        auto entries = inner_->all();
        return {entries.begin(), entries.end()};
    }
    std::vector<Record> commits;

private:
    void landed(bool committed = false) {
        if (depth_ == 0 || committed) commits.push_back(now());
    }
    std::unique_ptr<KeyValueStore> inner_ = makeMemoryStore();
    int depth_ = 0;
};

class StepCommitsTest : public EscapeObjectsTest {
protected:
    void SetUp() override {
        EscapeObjectsTest::SetUp();
        log_ = std::make_shared<CommitLog>();
        store = log_;
        GameManager::setStore(store);
    }
    std::shared_ptr<CommitLog> log_;
};

std::vector<int32_t> listOf(const Record& r, const char* key) {
    auto it = r.find(key);
    return it == r.end() ? std::vector<int32_t>{} : std::get<std::vector<int32_t>>(it->second);
}

bool holds(const Record& r, int item, int sw, int value) {
    auto items = listOf(r, "ITEMS");
    auto switches = listOf(r, "EVENTSWITCH");
    return std::find(items.begin(), items.end(), item) != items.end() && size_t(sw) < switches.size() &&
           switches[size_t(sw)] == value;
}

TEST_F(StepCommitsTest, EveryCommitOfAStepIsTheRecordBeforeItOrAfterIt) {
    struct Case {
        const char* what;
        Progress progress;
        std::function<void(StepCommitsTest&)> setUp;  // up to the moment before the step
        std::function<void(StepCommitsTest&)> step;   // the player's move that starts it
        int item, sw;                                 // gained by the step, with its switch at GET
    };
    const std::vector<Case> cases = {
        {"an item picked up with its switch",
         {AREA_A_WINDOWSIDE, {}, {}},
         [](StepCommitsTest&) {},
         [](StepCommitsTest& t) { t.tap(t.obj(EscapeObjManager::OBJ_HOUKI)); },
         ITEM_HOUKI, EVSW_ITEM_HOUKI},
        {"a combine in the item window",
         {AREA_A_WINDOWSIDE, {{EVSW_ITEM_HOUKI, GET}, {EVSW_ITEM_HIMO, GET}}, {ITEM_HOUKI, ITEM_HIMO}},
         [](StepCommitsTest& t) {
             t.select(0);
             t.select(0);
             t.seconds(0.5f);
             t.select(1);
         },
         [](StepCommitsTest& t) { t.tap(t.inv()->itemWindow.get()); },
         ITEM_HOUKI_HIMO, EVSW_ITEM_HOUKI_HIMO},
        {"the colour bars giving the videotape",
         {AREA_GIMIC_COLORBAR, {{EVSW_GIMIC_POWER_ON, ON}}, {}},
         [](StepCommitsTest& t) {
             for (auto [bar, n] : std::vector<std::pair<const char*, int>>{{"bar1", 3}, {"bar2", 4}, {"bar3", 2}})
                 for (int i = 0; i < n; ++i) t.tap(t.named(bar));
         },
         [](StepCommitsTest& t) { t.tap(t.named("bar4")); },
         ITEM_VIDEOTAPE, EVSW_ITEM_VIDEOTAPE},
        {"an event script using up one item for another over several frames",
         {AREA_SYOKUJIMADO, {{EVSW_ITEM_HOUKI_HIMO_OMOCHI, GET}}, {ITEM_HOUKI_HIMO_OMOCHI}},
         [](StepCommitsTest& t) { t.select(0); },
         [](StepCommitsTest& t) { t.tap(t.obj(EscapeObjManager::OBJ_HARI)); },
         ITEM_KAGIZUME, EVSW_ITEM_KAGIZUME},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        enter(c.progress);
        c.setUp(*this);
        gm()->SaveGameData();  // the quiet moment before the step, as the store holds it
        const Record before = log_->now();
        log_->commits.clear();
        c.step(*this);
        seconds(4);  // the step plays out: flashes, waits, the reward, the item shown
        const Record after = log_->now();
        ASSERT_FALSE(log_->commits.empty()) << "the step saved nothing";
        EXPECT_TRUE(holds(after, c.item, c.sw, GET)) << "the step did not end with the item and its switch";
        for (size_t i = 0; i < log_->commits.size(); ++i)
            EXPECT_TRUE(log_->commits[i] == before || log_->commits[i] == after)
                << "commit " << i << " of " << log_->commits.size() << " is a record no moment of play has";
    }
}

}  // namespace
}  // namespace kel::testing
