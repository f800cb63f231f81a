/*
 * Moves a save store's contents to and from JSON text. Dumping seeds the known keys with null and
 * lays the stored values over them. Writing reads a file, passes its keys and values through
 * refusal, and only then opens the store and applies them between begin and commit. The check
 * looks areas and items up in content(), so the content lists must be loaded before a write.
 */
#include "app/SaveTool.h"

#include <cstdint>
#include <iostream>

#include "app/Session.h"
#include "engine/backend/FileSystem.h"
#include "engine/Json.h"
#include "engine/backend/KeyValueStore.h"
#include "state/Enums.h"

namespace kel::app {
namespace {
// Keep in step with kRanges: a key listed only here would be dumped as null and then refused when
// that dump is written back.
const char* kKeys[] = {"NOW_AREANO", "LAST_AREANO", "LAUNCH_COUNT", "NEWGAME_FLG",
                       "FIRST_FLG",  "EVENTSWITCH", "ITEMS"};

// What each key may hold: what the game's loading accepts. A value outside
// it would be dropped or replaced at the next start, so a tester's file
// holding one is refused rather than written. Areas and items are the ones
// the content lists name.
enum class Holds { Number, Area, SwitchValue, Item };
struct KeyRange {
    const char* key;
    bool list;
    Holds holds;
};
constexpr KeyRange kRanges[] = {
    {"NOW_AREANO", false, Holds::Area},     {"LAST_AREANO", false, Holds::Area},
    {"LAUNCH_COUNT", false, Holds::Number}, {"NEWGAME_FLG", false, Holds::Number},
    {"FIRST_FLG", false, Holds::Number},    {"EVENTSWITCH", true, Holds::SwitchValue},
    {"ITEMS", true, Holds::Item},
};

// Why one number cannot stand under the key, or "" when it can.
std::string refusedNumber(const KeyRange& range, const Json& v) {
    // A parsed number can be unsigned 64-bit: 18446744073709551615 read as int64_t becomes -1 and
    // passes the signed range tests, so the unsigned test has to catch it. Past this point
    // get<int> cannot narrow.
    if (!v.is_number_integer() || v.get<int64_t>() < INT32_MIN || v.get<int64_t>() > INT32_MAX ||
        (v.is_number_unsigned() && v.get<uint64_t>() > uint64_t(INT32_MAX)))
        return v.dump() + " is not a 32-bit integer";
    const int n = v.get<int>();
    switch (range.holds) {
        case Holds::Number:
            return {};
        case Holds::Area:
            return content().area(n) ? "" : v.dump() + " is no area of the content lists";
        case Holds::SwitchValue:
            return n >= NON && n <= ON
                       ? ""
                       : v.dump() + " is outside " + std::to_string(NON) + " to " + std::to_string(ON);
        // ITEM_NON itself is refused, unlike NON among the switch values.
        case Holds::Item:
            return n > ITEM_NON && content().item(n) ? "" : v.dump() + " is no item of the content lists";
    }
    return {};
}

// Why `value` cannot be stored under `key`, or "" when it can.
std::string refusal(const std::string& key, const Json& value) {
    const KeyRange* range = nullptr;
    for (const KeyRange& r : kRanges)
        if (key == r.key) range = &r;
    if (range == nullptr) return "not a key of the save data";
    // Null passes for single values and lists alike, because writeSave takes it as a request to
    // delete the key; a dump's nulls therefore clear those keys when written back.
    if (value.is_null()) return {};
    if (!range->list) {
        if (!value.is_number_integer()) return "expected an integer or null";
        return refusedNumber(*range, value);
    }
    if (!value.is_array()) return "expected a list of integers or null";
    // An empty list has no entry to refuse and is accepted. Entries are counted from 0 in the
    // messages, and a null inside a list is refused.
    for (size_t i = 0; i < value.size(); ++i) {
        if (!value[i].is_number_integer()) return "entry " + std::to_string(i) + " is not an integer";
        std::string why = refusedNumber(*range, value[i]);
        if (!why.empty()) return "entry " + std::to_string(i) + " (" + why + ")";
    }
    return {};
}
}  // namespace

int dumpSave(const std::string& dataDir) {
    auto store = openStore(dataDir);
    Json out = Json::object();
    for (const char* k : kKeys) out[k] = nullptr;  // missing until found
    for (auto& [key, value] : store->all()) {
        if (std::holds_alternative<int32_t>(value))
            out[key] = std::get<int32_t>(value);
        else
            out[key] = std::get<std::vector<int32_t>>(value);
    }
    std::cout << out.dump(2) << std::endl;
    return 0;
}

int writeSave(const std::string& dataDir, const std::string& file) {
    std::string text;
    if (!fileSystem().readExternal(file, text)) {
        std::cerr << file << ": cannot read\n";
        return 2;
    }
    Json in;
    try {
        in = Json::parse(text);
    } catch (const std::exception& e) {
        std::cerr << file << ": malformed JSON: " << e.what() << "\n";
        return 2;
    }
    if (!in.is_object()) {
        std::cerr << file << ": expected an object of keys\n";
        return 2;
    }
    // Check everything before writing anything: a bad file changes nothing.
    for (auto it = in.begin(); it != in.end(); ++it) {
        if (const std::string why = refusal(it.key(), it.value()); !why.empty()) {
            std::cerr << file << ": key " << it.key() << ": " << why << "; nothing was written\n";
            return 2;
        }
    }
    auto store = openStore(dataDir);
    store->begin();
    for (auto it = in.begin(); it != in.end(); ++it) {
        const Json& v = it.value();
        // After refusal only null, lists of 32-bit integers and single 32-bit integers are left,
        // so these conversions neither throw nor narrow. Keys the file does not name are not
        // touched.
        if (v.is_null())
            store->deleteKey(it.key());
        else if (v.is_array())
            store->saveIntList(it.key(), v.get<std::vector<int32_t>>());
        else
            store->saveInt(it.key(), v.get<int32_t>());
    }
    store->commit();
    // Status 1 tells a good file that the store could not take from a refused one, which gives 2.
    if (!store->canSave()) {
        std::cerr << file << ": the save store cannot be written now; nothing was written\n";
        return 1;
    }
    return 0;
}

}  // namespace kel::app
