#include "app/SaveTool.h"

#include <iostream>

#include "app/Session.h"
#include "engine/backend/FileSystem.h"
#include "engine/Json.h"
#include "engine/backend/KeyValueStore.h"

namespace kel::app {
namespace {
const char* kKeys[] = {"NOW_AREANO", "LAST_AREANO", "LAUNCH_COUNT", "NEWGAME_FLG",
                       "FIRST_FLG",  "EVENTSWITCH", "ITEMS"};
}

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
        const Json& v = it.value();
        bool ok = v.is_null() || v.is_number_integer();
        if (v.is_array()) {
            ok = true;
            for (auto& e : v) ok = ok && e.is_number_integer();
        }
        if (!ok) {
            std::cerr << file << ": key " << it.key()
                      << ": expected an integer, a list of integers or null\n";
            return 2;
        }
    }
    auto store = openStore(dataDir);
    store->begin();
    for (auto it = in.begin(); it != in.end(); ++it) {
        const Json& v = it.value();
        if (v.is_null())
            store->deleteKey(it.key());
        else if (v.is_array())
            store->saveIntList(it.key(), v.get<std::vector<int32_t>>());
        else
            store->saveInt(it.key(), v.get<int32_t>());
    }
    store->commit();
    if (!store->canSave()) {
        std::cerr << file << ": the save store cannot be written now; nothing was written\n";
        return 1;
    }
    return 0;
}

}  // namespace kel::app
