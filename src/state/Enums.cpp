#include "state/Enums.h"

#include <cstdlib>
#include <vector>

namespace kel {
namespace {
const std::vector<std::string> kAreas = {
    "AREA_A_TUTRIALROOM",
    "AREA_A_WINDOWSIDE",
    "AREA_A_DOORSIDE",
    "AREA_GOMIHAKO",
    "AREA_YOGOREKABE",
    "AREA_SYOKUJIMADO",
    "AREA_DESK",
    "AREA_NOTE",
    "AREA_TV",
    "AREA_HUTON",
    "AREA_SENMENDAI_A",
    "AREA_TOIRE",
    "AREA_TOIRE_TANK",
    "AREA_TANA",
    "AREA_WINDOW",
    "AREA_B_WINDOWSIDE",
    "AREA_GIMIC_4POLL",
    "AREA_GIMIC_16BUTTON",
    "AREA_GIMIC_COLORBAR",
    "AREA_NANKINBOX",
    "AREA_GARDEN_WALLSIDE",
    "AREA_GARDEN_BILLSIDE",
    "AREA_B_DOORSIDE",
    "AREA_SENMENDAI_B",
    "AREA_ENDING",
};
const std::vector<std::string> kSwitches = {
    "EVSW_ITEM_JYAGUCHI",
    "EVSW_ITEM_HOUKI",
    "EVSW_ITEM_ZOUKIN",
    "EVSW_ITEM_TSUMAYOUJI",
    "EVSW_ITEM_KINOBOU",
    "EVSW_ITEM_ENPITSU",
    "EVSW_ITEM_SYOKUJI",
    "EVSW_ITEM_OMOCHI",
    "EVSW_ITEM_OHASHI",
    "EVSW_ITEM_HOUKI_HIMO",
    "EVSW_ITEM_HOUKI_HIMO_OMOCHI",
    "EVSW_ITEM_KAGIZUME",
    "EVSW_ITEM_TATAMI_KAGI",
    "EVSW_ITEM_ZOUKIN_WET",
    "EVSW_ITEM_DESK_FOOT",
    "EVSW_ITEM_VIDEOTAPE",
    "EVSW_ITEM_DRIVER",
    "EVSW_ITEM_NANKIN_KAGI",
    "EVSW_ITEM_TETUGOUSHI",
    "EVSW_ITEM_TETUGOUSHI2",
    "EVSW_ITEM_ROPE",
    "EVSW_ITEM_HASHIGO",
    "EVSW_ITEM_HIMO",
    "EVSW_LANCH_TIME",
    "EVSW_ITEM_DRIVER_BOX",
    "EVSW_ITEM_DRIVER_T1",
    "EVSW_ITEM_DRIVER_T2",
    "EVSW_GIMIC_POWER_ON",
    "EVSW_CHECK_KAGITUME",
};
const std::vector<std::string> kValues = {"NON", "GET", "SET", "ON"};
const std::vector<std::string> kItems = {
    "ITEM_NON",         "ITEM_JYAGUCHI",    "ITEM_HOUKI",       "ITEM_ZOUKIN",
    "ITEM_TSUMAYOUJI",  "ITEM_KINOBOU",     "ITEM_ENPITSU",     "ITEM_SYOKUJI",
    "ITEM_OMOCHI",      "ITEM_OHASHI",      "ITEM_HOUKI_HIMO",  "ITEM_HOUKI_HIMO_OMOCHI",
    "ITEM_KAGIZUME",    "ITEM_TATAMI_KAGI", "ITEM_ZOUKIN_WET",  "ITEM_DESK_FOOT",
    "ITEM_VIDEOTAPE",   "ITEM_DRIVER",      "ITEM_NANKIN_KAGI", "ITEM_TETUGOUSHI",
    "ITEM_TETUGOUSHI2", "ITEM_ROPE",        "ITEM_HASHIGO",     "ITEM_HIMO",
};

std::string nameOf(const std::vector<std::string>& names, int v) {
    return v >= 0 && v < int(names.size()) ? names[size_t(v)] : std::string{};
}

std::optional<int> valueOf(const std::vector<std::string>& names, const std::string& s) {
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == s) return int(i);
    if (s.empty()) return std::nullopt;
    char* end = nullptr;
    long v = std::strtol(s.c_str(), &end, 10);
    if (*end != '\0') return std::nullopt;
    return int(v);
}
}  // namespace

std::string areaName(int v) { return nameOf(kAreas, v); }
std::string eventSwitchName(int v) { return nameOf(kSwitches, v); }
std::string evswName(int v) { return nameOf(kValues, v); }
std::string itemName(int v) { return nameOf(kItems, v); }
std::optional<int> areaFromName(const std::string& s) { return valueOf(kAreas, s); }
std::optional<int> eventSwitchFromName(const std::string& s) { return valueOf(kSwitches, s); }
std::optional<int> evswFromName(const std::string& s) { return valueOf(kValues, s); }
std::optional<int> itemFromName(const std::string& s) { return valueOf(kItems, s); }

}  // namespace kel
