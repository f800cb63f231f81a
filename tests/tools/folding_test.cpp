// The search's folding of progress records, on the shipped lists: a string
// left over once the broom has its string folds with never having taken
// it, and each rule keeps apart the records it must keep apart.
#include <gtest/gtest.h>

#include "Folding.h"
#include "Harness.h"
#include "state/Content.h"
#include "state/Enums.h"

namespace kel::testing {
namespace {

using proof::Folding;
using proof::Record;

// Past the opening, the broom taken and given its string; the string
// itself (HIMO) left lying in the tank, the product (HOUKI_HIMO) held.
Record broomWithString() {
    Record r;
    r.area = AREA_A_WINDOWSIDE;
    r.launchCount = 2;
    r.newGameFlg = 1;
    r.firstFlg = 1;
    r.switches.assign(size_t(content().switchCount()), NON);
    r.switches[EVSW_ITEM_HOUKI] = GET;
    r.switches[EVSW_ITEM_HOUKI_HIMO] = GET;
    r.items = {ITEM_HOUKI_HIMO, ITEM_ZOUKIN};
    r.switches[EVSW_ITEM_ZOUKIN] = GET;
    return r;
}

Record holding(Record r, int item, int sw) {
    r.items.push_back(item);
    r.switches[size_t(sw)] = GET;
    return r;
}

TEST(Folding, AnItemWhoseEveryRecipeIsMadeFoldsWithNotHavingIt) {
    Folding f;
    const Record without = broomWithString();
    const Record with = holding(without, ITEM_HIMO, EVSW_ITEM_HIMO);
    // Spent whether held or still lying in the tank; the broom, gone into
    // the product, is spent too.
    const std::vector<int> spent{ITEM_HOUKI, ITEM_HIMO};
    EXPECT_EQ(f.spent(with), spent);
    EXPECT_EQ(f.spent(without), spent);
    EXPECT_EQ(f.key(with), f.key(without));
    // Before the broom has its string nothing is spent: the plain key.
    Record before = without;
    before.switches[EVSW_ITEM_HOUKI_HIMO] = NON;
    EXPECT_TRUE(f.spent(before).empty());
    EXPECT_EQ(f.key(before), before.progressKey());
}

TEST(Folding, RecordsThatCanStillDifferStayApart) {
    struct Case {
        const char* what;
        Record a, b;
        std::set<int> never = {};
    };
    const Record base = broomWithString();
    std::vector<Case> cases;
    {
        // The broom has no string yet: the string still makes it.
        Record a = base, b;
        a.switches[EVSW_ITEM_HOUKI_HIMO] = NON;
        a.items = {ITEM_HOUKI, ITEM_ZOUKIN};
        b = holding(a, ITEM_HIMO, EVSW_ITEM_HIMO);
        cases.push_back({"a recipe taking it still to make", a, b});
    }
    {
        // Used up in place (its switch SET): not a spent item but progress.
        Record a = base, b = base;
        b.switches[EVSW_ITEM_HIMO] = SET;
        cases.push_back({"its switch says used up", a, b});
    }
    {
        // A full bar: one more item pushes another past the last slot.
        Record a = base;
        for (int item : {ITEM_KINOBOU, ITEM_OHASHI, ITEM_OMOCHI, ITEM_ENPITSU}) a.items.push_back(item);
        Record b = holding(a, ITEM_HIMO, EVSW_ITEM_HIMO);
        cases.push_back({"the bar would hold more than its slots", a, b});
    }
    {
        // In no recipe: only objects can need it, so it is never folded.
        Record a = base, b = base;
        b.items.erase(b.items.begin() + 1);
        b.switches[EVSW_ITEM_ZOUKIN] = NON;
        cases.push_back({"an item in no recipe", a, b});
    }
    {
        // A search that saw a tap with the string matter keeps it.
        cases.push_back({"an item a tap showed to matter", base, holding(base, ITEM_HIMO, EVSW_ITEM_HIMO), {ITEM_HIMO}});
    }
    {
        // Everything else in the record still counts.
        Record a = holding(base, ITEM_HIMO, EVSW_ITEM_HIMO), b = a;
        b.switches[EVSW_ITEM_KINOBOU] = GET;
        cases.push_back({"another switch differs", a, b});
    }
    {
        // Past the bar's slots the order decides what can be selected.
        Record a = base;
        for (int item : {ITEM_KINOBOU, ITEM_OHASHI, ITEM_OMOCHI, ITEM_ENPITSU, ITEM_TSUMAYOUJI}) a.items.push_back(item);
        Record b = a;
        std::swap(b.items[0], b.items[6]);
        cases.push_back({"seven items in another order", a, b});
    }
    for (const Case& c : cases) {
        Folding f(c.never);
        EXPECT_NE(f.key(c.a), f.key(c.b)) << c.what;
    }
}

TEST(Folding, TheProgressKeyFoldsTheFlightCounterAndTheBarsOrder) {
    Record a = broomWithString(), b = a;
    a.launchCount = 4;
    b.launchCount = 9;  // past the lunch it triggers, the counter changes nothing
    std::swap(b.items[0], b.items[1]);
    EXPECT_EQ(a.progressKey(), b.progressKey());
    b.launchCount = 3;
    EXPECT_NE(a.progressKey(), b.progressKey());
}

}  // namespace
}  // namespace kel::testing
