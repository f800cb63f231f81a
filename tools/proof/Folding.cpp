/*
 * Turns the item and recipe lists into one rule per foldable item, then uses the rules to tell
 * which items of a record are spent and to build a key that comes out equal for records differing
 * only in those.
 */
#include "Folding.h"

#include <algorithm>

#include "inventory/ItemController.h"
#include "state/Content.h"
#include "state/Enums.h"

namespace kel::proof {
namespace {

int switchOf(const Record& r, int i) { return i >= 0 && i < int(r.switches.size()) ? r.switches[size_t(i)] : 0; }

}  // namespace

Folding::Folding(std::set<int> never) {
    const Content& c = content();
    for (const ItemEntry& item : c.items()) {
        if (never.count(item.no)) continue;
        Rule rule;
        rule.item = item.no;
        rule.sw = item.sw;
        for (const RecipeEntry& recipe : c.recipes())
            if (recipe.first == item.no || recipe.second == item.no)
                if (const ItemEntry* made = c.item(recipe.makes)) rule.productSwitches.push_back(made->sw);
        // An item in no recipe is needed by objects alone: never folded.
        if (rule.productSwitches.empty() || rule.sw < 0) continue;
        rules_.push_back(rule);
    }
}

std::vector<int> Folding::spent(const Record& r) const {
    std::vector<int> out;
    for (const Rule& rule : rules_) {
        const int state = switchOf(r, rule.sw);
        // An item never taken can be spent just like one still carried; in any other state it
        // stays in the key.
        if (state != NON && state != GET) continue;
        bool made = std::all_of(rule.productSwitches.begin(), rule.productSwitches.end(),
                                [&](int sw) { return switchOf(r, sw) != NON; });
        if (!made) continue;
        // Past the bar's slots an item pushes another out of reach.
        if (r.items.size() > size_t(ItemController::ITEM_MAX)) continue;
        out.push_back(rule.item);
    }
    return out;
}

std::string Folding::key(const Record& r) const {
    const std::vector<int> gone = spent(r);
    if (gone.empty()) return r.progressKey();
    Record f = r;
    for (int item : gone) {
        f.items.erase(std::remove(f.items.begin(), f.items.end(), item), f.items.end());
        // One value replaces either state in the copy, so whether the item was ever taken no
        // longer tells two records apart. The caller's record stays as it was.
        for (const Rule& rule : rules_)
            if (rule.item == item && rule.sw < int(f.switches.size())) f.switches[size_t(rule.sw)] = -1;
    }
    return f.progressKey();
}

}  // namespace kel::proof
