/*
 * Holds the one set of content lists in use, loaded on the first call of content() and replaced as
 * a whole by each load. Lookups return pointers into those lists, so a pointer must not be kept
 * across a load.
 */
#include "state/Content.h"

#include <algorithm>

#include "engine/Log.h"
#include "engine/backend/FileSystem.h"
#include "state/ContentLoader.h"

namespace kel {

bool hintFits(const HintRow& row, const std::function<int(int)>& sw) {
    // A negative orSw means there is no alternative switch. With sw 3, orSw 5 and value 1, switch
    // 5 at 1 is enough even if switch 3 is 0; every pair in `also` must hold as well.
    bool fits = sw(row.sw) == row.value || (row.orSw >= 0 && sw(row.orSw) == row.value);
    for (const auto& [s, v] : row.also) fits = fits && sw(s) == v;
    return fits;
}

namespace {

// Binary search, so the list must be sorted by the key in ascending order. Among 2, 5 and 9, a
// search for 6 stops at 9, which does not match, and gives null.
template <class T, class K>
const T* findByNumber(const std::vector<T>& list, K key, int no) {
    auto it = std::lower_bound(list.begin(), list.end(), no, [key](const T& e, int n) { return e.*key < n; });
    return it != list.end() && (*it).*key == no ? &*it : nullptr;
}

Content& slot() {
    static Content c;
    return c;
}

unsigned& loadedGeneration() {
    // The largest unsigned value stands for no load tried yet.
    static unsigned g = ~0u;
    return g;
}

bool load(const std::string& base, const std::string& additions, bool haveAdditions, bool checkAssets) {
    Content fresh;
    const bool ok = readContentLists(fresh, base, additions, haveAdditions, checkAssets);
    // Moving the lists hands over their storage whole, so the name tables
    // still point into the entries' own strings.
    slot() = std::move(fresh);
    return ok && slot().errors().empty();
}

}  // namespace

// The name tables point into the entries' own strings, so this must run again whenever the lists
// change.
void Content::index() {
    areaNames_.clear();
    switchNames_.clear();
    itemNames_ = {{0, "ITEM_NON"}};
    objectNames_.clear();
    for (const AreaEntry& a : areas_) areaNames_.push_back({a.no, a.name.c_str()});
    for (const SwitchEntry& s : switches_) switchNames_.push_back({s.no, s.name.c_str()});
    for (const ItemEntry& i : items_) itemNames_.push_back({i.no, i.name.c_str()});
    for (const ObjectEntry& o : objects_) objectNames_.push_back({o.id, o.name.c_str()});
    startArea_ = areas_.empty() ? 0 : areas_.front().no;
    endingArea_ = areas_.empty() ? 0 : areas_.back().no;
    for (const AreaEntry& a : areas_) {
        // The first and last areas are only defaults; if several are flagged, the last one flagged
        // wins.
        if (a.start) startArea_ = a.no;
        if (a.ending) endingArea_ = a.no;
    }
}

const AreaEntry* Content::area(int no) const { return findByNumber(areas_, &AreaEntry::no, no); }
const SwitchEntry* Content::eventSwitch(int no) const {
    return findByNumber(switches_, &SwitchEntry::no, no);
}
const ItemEntry* Content::item(int no) const { return findByNumber(items_, &ItemEntry::no, no); }
const ObjectEntry* Content::object(int id) const { return findByNumber(objects_, &ObjectEntry::id, id); }

const RecipeEntry* Content::recipeFor(int a, int b) const {
    for (const RecipeEntry& r : recipes_)
        if ((a == r.first && b == r.second) || (a == r.second && b == r.first)) return &r;
    return nullptr;
}

// One past the highest number, gaps included: switches 0, 1 and 7 give 8.
int Content::switchCount() const { return switches_.empty() ? 0 : switches_.back().no + 1; }

const Content& content() {
    Content& c = slot();
    if (!c.loaded() && loadedGeneration() != fileSystemGeneration()) loadContent();
    return slot();
}

bool loadContent() {
    IFileSystem& fs = fileSystem();
    // Noted before reading, so content() does not retry a failed load until the file system
    // generation changes.
    loadedGeneration() = fileSystemGeneration();
    std::string base, additions;
    if (!fs.readAsset(kContentListsFile, base)) {
        log::error(std::string(kContentListsFile) +
                   ": cannot be read from the assets; the game has no views, items or objects");
        slot() = Content();
        return false;
    }
    const bool haveAdditions =
        fs.assetExists(kContentAdditionsFile) && fs.readAsset(kContentAdditionsFile, additions);
    return load(base, additions, haveAdditions, true);
}

// Empty additions count as none, and assets are not checked.
bool loadContentFrom(const std::string& base, const std::string& additions) {
    return load(base, additions, !additions.empty(), false);
}

}  // namespace kel
