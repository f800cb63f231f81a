// A game in progress for the view benchmarks: written straight into a data
// folder's store, carrying the broom, the rag and the string, standing in
// `area` (so no opening script runs when the game scene loads).
#pragma once
#include <filesystem>
#include <vector>

#include "platform/store/SqliteStore.h"
#include "state/Enums.h"

namespace kel::bench {

inline void writeProgress(const std::filesystem::path& dataDir, int area) {
    auto store = openSqliteStore(dataDir.string());
    store->begin();
    store->saveInt("NOW_AREANO", area);
    store->saveInt("LAST_AREANO", AREA_A_WINDOWSIDE);
    store->saveInt("LAUNCH_COUNT", 4);
    store->saveInt("NEWGAME_FLG", 1);
    store->saveInt("FIRST_FLG", 1);
    store->saveIntList("EVENTSWITCH", std::vector<int32_t>(EVSW_MAX, NON));
    store->saveIntList("ITEMS", {ITEM_HOUKI, ITEM_ZOUKIN, ITEM_HIMO});
    store->commit();
}

}  // namespace kel::bench
