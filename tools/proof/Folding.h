// Which progress records the search may take as one state: those that
// differ only in items nothing can still need. Read from the content lists
// (recipes, the bar's size); whether the objects ignore such an item is
// checked by the search itself on every tap it plays with one.
#pragma once
#include <set>
#include <string>
#include <vector>

#include "Harness.h"

namespace kel::proof {

class Folding {
public:
    /// The rules for the content as loaded; `never` lists items not to fold.
    explicit Folding(std::set<int> never = {});

    /// The items of `r` that nothing can still need: each recipe taking it has
    /// made its product, its switch says taken or not (never used up), and
    /// the bar has a slot for every item held.
    std::vector<int> spent(const Record& r) const;
    /// The record's key with its spent items left out (held or not, in the
    /// bar and in their switches): what the future of the game depends on.
    /// The plain progress key when none is spent.
    std::string key(const Record& r) const;

private:
    struct Rule {
        int item = 0, sw = -1;
        std::vector<int> productSwitches;
    };
    std::vector<Rule> rules_;
};

}  // namespace kel::proof
