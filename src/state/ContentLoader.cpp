/*
 * Turns the JSON text of the content lists into the typed entries of a Content, in two stages.
 * read() only gathers raw entries by section and merges additions into them; build() then makes
 * the name maps and converts the raw entries. Because names are collected after all merging, a
 * reference may point forward in its file, or from the game's own lists to an addition. The raw
 * lists link the stages, which fixes the order of calls: base text, additions, then build() once.
 * An entry with a bad number, name or reference is dropped with an error line, and loading goes
 * on.
 */
#include "state/ContentLoader.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/backend/FileSystem.h"

namespace kel {
namespace {

// These names are both the keys looked up in the document and the keys of the raw lists, so
// build() must use the same spellings. Other keys in a document are passed over without a message.
constexpr const char* kSections[] = {"areas", "switches", "items", "objects", "recipes", "hints"};
// The position is the value: "SET" is at index 2 and reads as 2. The order must stay that of
// KEL_EVSW_LIST, and value() counts on four names.
const char* const kValueNames[] = {"NON", "GET", "SET", "ON"};

/// One entry as read, with the file and the place in it it last came from.
struct RawEntry {
    Json data;
    std::string file;
    // Counted from 0 within the section of `file`, not within the merged list, so a message leads
    // to the text its writer can edit.
    size_t index = 0;
};
using RawLists = std::map<std::string, std::vector<RawEntry>>;

// Null marks the sections without numbers: their entries are told apart by position only, keep
// their order and are not checked for duplicates.
const char* keyOf(const std::string& section) {
    if (section == "objects") return "id";
    if (section == "recipes" || section == "hints") return nullptr;
    return "no";
}

// The third item, named KEY, gives `items[2] "KEY"`. The type checks come first because this also
// labels entries that are about to be refused for being malformed.
std::string entryLabel(const std::string& section, size_t index, const Json& e) {
    std::string label = section + "[" + std::to_string(index) + "]";
    if (e.is_object() && e.contains("name") && e["name"].is_string())
        label += " \"" + e["name"].get<std::string>() + "\"";
    return label;
}

// The default picture names, from the number: "Images/map_0N_01", "Images/m_item_0N".
std::string numbered(const std::string& prefix, int no, const std::string& suffix) {
    // Only one-digit numbers are padded: 3 gives "Images/map_03_01" and 12 gives
    // "Images/map_12_01".
    return prefix + (no < 10 ? "0" : "") + std::to_string(no) + suffix;
}

}  // namespace

class ContentLoader {
public:
    // `out` is held by reference and only added to, never cleared, so it should arrive empty and
    // must outlive the loader.
    explicit ContentLoader(Content& out, bool checkAssets) : c_(out), checkAssets_(checkAssets) {}

    /// Adds one file's lists: the game's own, or additions merged onto them.
    bool read(const std::string& text, const std::string& file, bool additions) {
        // With exceptions turned off, a syntax error comes back as a discarded value, which the
        // next check turns into an error line.
        Json doc = Json::parse(text, nullptr, false);
        if (doc.is_discarded() || !doc.is_object()) {
            fail(file + ": not a JSON object; " + (additions ? "its additions are left out" : "no content"));
            return false;
        }
        for (const char* section : kSections) {
            if (!doc.contains(section)) continue;
            const Json& list = doc[section];
            // A section of the wrong type costs only itself. It does not make the result false,
            // which speaks for the document as a whole.
            if (!list.is_array()) {
                fail(file + ": \"" + section + "\" is not a list; left out");
                continue;
            }
            for (size_t i = 0; i < list.size(); ++i) merge(section, list[i], file, i, additions);
        }
        return true;
    }

    /// Resolves every reference and fills the lists.
    void build() {
        // All four maps must be complete before the first build step, since areas refer to areas,
        // items to switches, and objects to areas, switches and items.
        collectNames("areas", "no", areaNo_);
        collectNames("switches", "no", switchNo_);
        collectNames("items", "no", itemNo_);
        // Item 0 is ITEM_NON: nothing gives it or makes it, whatever its name.
        std::erase_if(itemNo_, [](const auto& entry) { return entry.second == 0; });
        collectNames("objects", "id", objectNo_);
        buildSwitches();
        buildAreas();
        buildItems();
        buildObjects();
        buildRecipes();
        buildHints();
        // Comes after the last build step, when no list changes any more.
        c_.index();
        c_.loaded_ = true;
    }

private:
    void fail(const std::string& line) {
        log::error(line);
        c_.errors_.push_back(line);
    }

    // Files one raw entry under its section. Numbered entries are matched by number, and hint
    // additions may aim at an existing row; what is left is appended. References are not looked at
    // here, because the entries they name may not have been read yet.
    void merge(const std::string& section, const Json& e, const std::string& file, size_t index,
               bool additions) {
        auto& list = raw_[section];
        const std::string label = file + ": " + entryLabel(section, index, e);
        if (!e.is_object()) {
            fail(label + ": not an object; left out");
            return;
        }
        const char* key = keyOf(section);
        if (key) {
            if (!e.contains(key) || !e[key].is_number_integer()) {
                fail(label + ": no whole number \"" + key + "\"; left out");
                return;
            }
            const int no = e[key].get<int>();
            // This search keeps numbers unique within a list. In the game's own file the first
            // entry wins; an addition writes over the top-level fields it names, so {"no": 3,
            // "icon": "x"} leaves the name of item 3 alone, while a "templates" list replaces the
            // old one whole.
            for (RawEntry& have : list)
                if (have.data[key].get<int>() == no) {
                    if (!additions) {
                        fail(label + ": " + key + " " + std::to_string(no) + " is listed twice; left out");
                        return;
                    }
                    // An addition with a number already listed changes the fields it names.
                    for (auto it = e.begin(); it != e.end(); ++it) have.data[it.key()] = it.value();
                    have.file = file;
                    have.index = index;
                    return;
                }
            list.push_back({e, file, index});
            return;
        }
        // "change" and "before" work only in additions; in the game's own file such a row is
        // simply appended. When a row has both, "change" wins.
        if (section == "hints" && additions && e.contains("change")) {
            // ["SWITCH", "VALUE"]: changes the fields it names of the first row testing that.
            auto at = rowTesting(list, e["change"]);
            if (at == list.end()) {
                fail(label + ": \"change\" names no row of the hint list; left out");
                return;
            }
            // The tested switch and value can be changed too, after which a later addition must
            // name the new pair to find this row.
            for (auto it = e.begin(); it != e.end(); ++it)
                if (it.key() != "change") at->data[it.key()] = it.value();
            at->file = file;
            at->index = index;
            return;
        }
        if (section == "hints" && additions && e.contains("before")) {
            // ["SWITCH", "VALUE"]: goes in before the first row that tests that switch for that value.
            auto at = rowTesting(list, e["before"]);
            if (at == list.end()) {
                fail(label + ": \"before\" names no row of the hint list; the row goes last");
            }
            // `at` may be the end, which appends the row after the error line above. Two additions
            // before the same row keep their file order, unless the first itself tests that pair
            // and so becomes the row found.
            list.insert(at, {e, file, index});
            return;
        }
        list.push_back({e, file, index});
    }

    /// The first hint row that tests the switch and value of `pair`
    /// (["SWITCH", "VALUE"], as written); the end when none does or it is no pair.
    static std::vector<RawEntry>::iterator rowTesting(std::vector<RawEntry>& rows, const Json& pair) {
        if (!pair.is_array() || pair.size() != 2) return rows.end();
        // Compares the JSON as written, before any name is resolved: a row with "GET" is not found
        // by a pair that says 1, though both mean the same value later.
        return std::find_if(rows.begin(), rows.end(), [&](const RawEntry& r) {
            return r.data.value("switch", Json()) == pair[0] && r.data.value("is", Json()) == pair[1];
        });
    }

    // Drops entries without a usable name or number, maps the names of the rest to their numbers,
    // and sorts the list. Of two entries sharing a name, the one earlier in the merged list stays.
    // The number field can be read unchecked because merge() let in only entries that have it.
    void collectNames(const std::string& section, const char* key, std::map<std::string, int>& names) {
        auto& list = raw_[section];
        std::set<int> seen;
        for (size_t i = 0; i < list.size();) {
            const Json& e = list[i].data;
            // Built as a copy before the erase below, which leaves `e` referring to a different
            // entry or to none.
            const std::string label = list[i].file + ": " + entryLabel(section, list[i].index, e);
            std::string why;
            if (!e.contains("name") || !e["name"].is_string() || e["name"].get<std::string>().empty())
                why = "no \"name\"";
            else if (names.count(e["name"].get<std::string>()))
                why = "the name is listed twice";
            else if (e[key].get<int>() < 0)
                why = std::string("a negative ") + key;
            if (!why.empty()) {
                fail(label + ": " + why + "; left out");
                list.erase(list.begin() + long(i));
                // `i` stays put, since the next entry has moved into this place.
                continue;
            }
            names[e["name"].get<std::string>()] = e[key].get<int>();
            ++i;
        }
        // Additions were appended, so sorting is what gives the finished lists their order by
        // number. Numbers are unique by now, so there are no ties.
        std::sort(list.begin(), list.end(), [key](const RawEntry& a, const RawEntry& b) {
            return a.data[key].get<int>() < b.data[key].get<int>();
        });
    }

    // A reference by name or number to an entry of a list; nothing when it names none.
    static std::optional<int> ref(const Json& v, const std::map<std::string, int>& names) {
        if (v.is_string()) {
            auto it = names.find(v.get<std::string>());
            if (it != names.end()) return it->second;
            return std::nullopt;
        }
        // A number counts only when a collected entry has it, so a number is checked as strictly
        // as a name. Text such as "5" is looked up as a name, not as a number.
        if (v.is_number_integer()) {
            const int n = v.get<int>();
            for (const auto& [name, no] : names)
                if (no == n) return n;
        }
        return std::nullopt;
    }

    static std::string shown(const Json& v) {
        return v.is_string() ? "\"" + v.get<std::string>() + "\"" : v.dump();
    }

    /// What `v`, the field `field` of the entry `label`, refers to in `names`;
    /// when it names nothing there, a line "FIELD VALUE names no KIND; left
    /// out" and nothing.
    std::optional<int> resolve(const std::string& label, const char* field, const Json& v,
                               const std::map<std::string, int>& names, const char* kind) {
        std::optional<int> no = ref(v, names);
        // A required field that is absent arrives here as null, so the line reads, for example,
        // "moveDown null names no area; left out".
        if (!no) fail(label + ": " + field + " " + shown(v) + " names no " + kind + "; left out");
        return no;
    }

    /// Calls `build(entry, label, i)` for each entry of a section in order,
    /// the label naming the file and the entry's place in it for messages.
    template <class Build>
    void eachEntry(const char* section, Build build) {
        // A section found in no file becomes an empty list here, so its build step does nothing.
        const std::vector<RawEntry>& list = raw_[section];
        for (size_t i = 0; i < list.size(); ++i)
            build(list[i].data, list[i].file + ": " + entryLabel(section, list[i].index, list[i].data), i);
    }

    // A field of another type counts as empty, without an error line.
    std::string text(const Json& e, const char* field) {
        return e.contains(field) && e[field].is_string() ? e[field].get<std::string>() : std::string();
    }

    void checkPicture(const std::string& label, const std::string& path) {
        // An empty path means no picture is wanted. Without asset checks the file system is not
        // touched at all.
        if (!checkAssets_ || path.empty()) return;
        IFileSystem& fs = fileSystem();
        // Either format is enough. A missing picture is only reported; the entry stays in the
        // lists.
        if (!fs.assetExists(path + ".svg") && !fs.assetExists(path + ".png"))
            fail(label + ": no picture " + path + " (.svg or .png)");
    }

    void checkTemplate(const std::string& label, const std::string& name) {
        if (!checkAssets_ || name.empty()) return;
        if (!fileSystem().assetExists("Prefabs/" + name + ".json"))
            fail(label + ": no template Prefabs/" + name + ".json");
    }

    // Switches refer to nothing, so each one that passed collectNames() is taken.
    void buildSwitches() {
        for (const RawEntry& r : raw_["switches"])
            c_.switches_.push_back({r.data["no"].get<int>(), r.data["name"].get<std::string>()});
    }

    void buildAreas() {
        eachEntry("areas", [this](const Json& e, const std::string& label, size_t) {
            AreaEntry a;
            a.no = e["no"].get<int>();
            a.name = e["name"].get<std::string>();
            a.view = text(e, "view");
            // Only an absent field gets the numbered default; an empty text is kept and means no
            // picture.
            a.background =
                e.contains("background") ? text(e, "background") : numbered("Images/map_", a.no, "_01");
            a.start = e.value("start", false);
            a.ending = e.value("ending", false);
            // Required: an area without a known "moveDown" is dropped before its pictures and
            // templates are checked, so it causes one error line rather than several.
            auto down = resolve(label, "moveDown", e.value("moveDown", Json()), areaNo_, "area");
            if (!down) return;
            a.moveDown = *down;
            if (e.contains("templates") && e["templates"].is_array()) {
                // A bad name costs only that template, and the area stays. The order is kept
                // because it is the order of creation.
                for (const Json& t : e["templates"]) {
                    if (t.is_string())
                        a.templates.push_back(t.get<std::string>());
                    else
                        fail(label + ": a template name that is not a text; left out");
                }
            }
            checkPicture(label, a.background);
            for (const std::string& t : a.templates) checkTemplate(label, t);
            c_.areas_.push_back(std::move(a));
        });
    }

    void buildItems() {
        eachEntry("items", [this](const Json& e, const std::string& label, size_t) {
            ItemEntry it;
            it.no = e["no"].get<int>();
            it.name = e["name"].get<std::string>();
            it.what = text(e, "what");
            if (it.no == 0) {
                fail(label + ": item 0 is ITEM_NON, no item; left out");
                return;
            }
            // Required, so an item in the finished lists has a real switch and not the default -1.
            auto sw = resolve(label, "switch", e.value("switch", Json()), switchNo_, "switch");
            if (!sw) return;
            it.sw = *sw;
            it.icon = e.contains("icon") ? text(e, "icon") : numbered("Images/m_item_", it.no, "");
            it.picture = e.contains("picture") ? text(e, "picture") : numbered("Images/item_", it.no, "");
            checkPicture(label, it.icon);
            checkPicture(label, it.picture);
            c_.items_.push_back(std::move(it));
        });
    }

    void buildObjects() {
        eachEntry("objects", [this](const Json& e, const std::string& label, size_t) {
            ObjectEntry o;
            o.id = e["id"].get<int>();
            o.name = e["name"].get<std::string>();
            o.what = text(e, "what");
            o.templ = text(e, "template");
            o.deep = e.value("deep", false);
            o.taps = e.value("taps", true);
            // Optional: when absent, `leadsTo` keeps -1, meaning no way. When present but unknown,
            // the whole object is dropped.
            if (e.contains("leadsTo")) {
                auto to = resolve(label, "leadsTo", e["leadsTo"], areaNo_, "area");
                if (!to) return;
                o.leadsTo = *to;
            }
            if (e.contains("while")) {
                // On failure `shownWhile` may already hold the good pairs; returning discards the
                // object with them, so it cannot appear under half its conditions.
                if (!switchValues(e["while"], o.shownWhile)) {
                    fail(label + ": \"while\" must list [switch, value] pairs of known switches; left out");
                    return;
                }
            }
            if (e.contains("gives")) {
                // Item 0 is not in `itemNo_`, so "gives": 0 is refused. An object that gives
                // nothing leaves the field out.
                auto item = resolve(label, "gives", e["gives"], itemNo_, "item");
                if (!item) return;
                o.gives = *item;
            }
            checkTemplate(label, o.templ);
            c_.objects_.push_back(std::move(o));
        });
    }

    void buildRecipes() {
        eachEntry("recipes", [this](const Json& e, const std::string& label, size_t) {
            const Json& pair = e.value("items", Json());
            // Only `makes` is set here; `a` and `b` stay empty unless "items" is a list of exactly
            // two, so the check below covers a malformed list as well as unknown names.
            std::optional<int> a, b, makes = ref(e.value("makes", Json()), itemNo_);
            if (pair.is_array() && pair.size() == 2) {
                a = ref(pair[0], itemNo_);
                b = ref(pair[1], itemNo_);
            }
            if (!a || !b || !makes) {
                fail(label + ": \"items\" must name two items and \"makes\" a third; left out");
                return;
            }
            c_.recipes_.push_back({*a, *b, *makes});
        });
    }

    // Accepts one of the four names or a whole number; numbers are taken as they are, without a
    // range check.
    std::optional<int> value(const Json& v) {
        if (v.is_string())
            for (int k = 0; k < 4; ++k)
                if (v.get<std::string>() == kValueNames[k]) return k;
        if (v.is_number_integer()) return v.get<int>();
        return std::nullopt;
    }

    /// Reads a list of [switch, value] pairs into `out`; false when it is no
    /// list or a pair is malformed or names an unknown switch (the good pairs
    /// are still added).
    bool switchValues(const Json& list, std::vector<std::pair<int, int>>& out) {
        if (!list.is_array()) return false;
        bool ok = true;
        for (const Json& cond : list) {
            std::optional<int> sw, v;
            if (cond.is_array() && cond.size() == 2) {
                sw = ref(cond[0], switchNo_);
                v = value(cond[1]);
            }
            if (sw && v)
                out.push_back({*sw, *v});
            else
                ok = false;
        }
        return ok;
    }

    void buildHints() {
        eachEntry("hints", [this](const Json& e, const std::string& entry, size_t i) {
            // The row is the place in the merged list, counted from 1. The first addition, put in
            // before the fifth row, is labelled "additions.json: hints[0] (row 5)".
            const std::string label = entry + " (row " + std::to_string(i + 1) + ")";
            HintRow row;
            auto sw = ref(e.value("switch", Json()), switchNo_);
            auto v = value(e.value("is", Json()));
            // From here on `ok` carries the first failure through, so the later fields are skipped
            // and one message covers every cause.
            bool ok = sw && v;
            if (ok) {
                row.sw = *sw;
                row.value = *v;
            }
            if (ok && e.contains("orSwitch")) {
                auto orSw = ref(e["orSwitch"], switchNo_);
                ok = orSw.has_value();
                if (ok) row.orSw = *orSw;
            }
            if (ok && e.contains("also")) ok = switchValues(e["also"], row.also);
            if (ok && e.contains("texts") && e["texts"].is_array())
                for (const Json& t : e["texts"])
                    if (t.is_string()) row.texts.push_back(t.get<std::string>());
            // Texts that are not strings were skipped silently; the row falls only when none is
            // left.
            if (!ok || row.texts.empty()) {
                fail(label +
                     ": a row needs a switch, a value \"is\", texts, and known switches in "
                     "\"orSwitch\" and \"also\"; left out");
                return;
            }
            c_.hints_.push_back(std::move(row));
        });
    }

    Content& c_;
    bool checkAssets_;
    RawLists raw_;
    // Filled by collectNames() and read by ref(); they decide what a reference may name.
    std::map<std::string, int> areaNo_, switchNo_, itemNo_, objectNo_;
};

bool readContentLists(Content& out, const std::string& base, const std::string& additions, bool haveAdditions,
                      bool checkAssets) {
    ContentLoader loader(out, checkAssets);
    bool ok = loader.read(base, kContentListsFile, false);
    // read() stands before `&& ok` so that additions are read, and their errors reported, even
    // when the base text was refused.
    if (haveAdditions) ok = loader.read(additions, kContentAdditionsFile, true) && ok;
    // Runs after a failed read too, so the text that did parse still fills the lists.
    loader.build();
    return ok;
}

}  // namespace kel
