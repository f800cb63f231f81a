// The four enumerations the whole game uses to talk about progress: views,
// progress switches, switch values and items. 32-bit, in memory and saved.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace kel {

enum AREA_NO : int32_t {
    AREA_A_TUTRIALROOM = 0,
    AREA_A_WINDOWSIDE = 1,
    AREA_A_DOORSIDE = 2,
    AREA_GOMIHAKO = 3,
    AREA_YOGOREKABE = 4,
    AREA_SYOKUJIMADO = 5,
    AREA_DESK = 6,
    AREA_NOTE = 7,
    AREA_TV = 8,
    AREA_HUTON = 9,
    AREA_SENMENDAI_A = 10,
    AREA_TOIRE = 11,
    AREA_TOIRE_TANK = 12,
    AREA_TANA = 13,
    AREA_WINDOW = 14,
    AREA_B_WINDOWSIDE = 15,
    AREA_GIMIC_4POLL = 16,
    AREA_GIMIC_16BUTTON = 17,
    AREA_GIMIC_COLORBAR = 18,
    AREA_NANKINBOX = 19,
    AREA_GARDEN_WALLSIDE = 20,
    AREA_GARDEN_BILLSIDE = 21,
    AREA_B_DOORSIDE = 22,
    AREA_SENMENDAI_B = 23,
    AREA_ENDING = 24,
};

enum EVENTSWITCH : int32_t {
    EVSW_ITEM_JYAGUCHI = 0,
    EVSW_ITEM_HOUKI = 1,
    EVSW_ITEM_ZOUKIN = 2,
    EVSW_ITEM_TSUMAYOUJI = 3,
    EVSW_ITEM_KINOBOU = 4,
    EVSW_ITEM_ENPITSU = 5,
    EVSW_ITEM_SYOKUJI = 6,
    EVSW_ITEM_OMOCHI = 7,
    EVSW_ITEM_OHASHI = 8,
    EVSW_ITEM_HOUKI_HIMO = 9,
    EVSW_ITEM_HOUKI_HIMO_OMOCHI = 10,
    EVSW_ITEM_KAGIZUME = 11,
    EVSW_ITEM_TATAMI_KAGI = 12,
    EVSW_ITEM_ZOUKIN_WET = 13,
    EVSW_ITEM_DESK_FOOT = 14,
    EVSW_ITEM_VIDEOTAPE = 15,
    EVSW_ITEM_DRIVER = 16,
    EVSW_ITEM_NANKIN_KAGI = 17,
    EVSW_ITEM_TETUGOUSHI = 18,
    EVSW_ITEM_TETUGOUSHI2 = 19,
    EVSW_ITEM_ROPE = 20,
    EVSW_ITEM_HASHIGO = 21,
    EVSW_ITEM_HIMO = 22,
    EVSW_LANCH_TIME = 23,
    EVSW_ITEM_DRIVER_BOX = 24,
    EVSW_ITEM_DRIVER_T1 = 25,
    EVSW_ITEM_DRIVER_T2 = 26,
    EVSW_GIMIC_POWER_ON = 27,
    EVSW_CHECK_KAGITUME = 28,
    EVSW_MAX = 29,
};

enum EVSW : int32_t {
    NON = 0,
    GET = 1,
    SET = 2,
    ON = 3,
};

enum ITEM_NO : int32_t {
    ITEM_NON = 0,
    ITEM_JYAGUCHI = 1,
    ITEM_HOUKI = 2,
    ITEM_ZOUKIN = 3,
    ITEM_TSUMAYOUJI = 4,
    ITEM_KINOBOU = 5,
    ITEM_ENPITSU = 6,
    ITEM_SYOKUJI = 7,
    ITEM_OMOCHI = 8,
    ITEM_OHASHI = 9,
    ITEM_HOUKI_HIMO = 10,
    ITEM_HOUKI_HIMO_OMOCHI = 11,
    ITEM_KAGIZUME = 12,
    ITEM_TATAMI_KAGI = 13,
    ITEM_ZOUKIN_WET = 14,
    ITEM_DESK_FOOT = 15,
    ITEM_VIDEOTAPE = 16,
    ITEM_DRIVER = 17,
    ITEM_NANKIN_KAGI = 18,
    ITEM_TETUGOUSHI = 19,
    ITEM_TETUGOUSHI2 = 20,
    ITEM_ROPE = 21,
    ITEM_HASHIGO = 22,
    ITEM_HIMO = 23,
    ITEM_MAX = 24,
};

/// Names of the values, for dumps and the drive script ("" when out of range).
std::string areaName(int value);
std::string eventSwitchName(int value);
std::string evswName(int value);
std::string itemName(int value);
/// A value from its name or its decimal number; nothing when neither fits.
std::optional<int> areaFromName(const std::string& s);
std::optional<int> eventSwitchFromName(const std::string& s);
std::optional<int> evswFromName(const std::string& s);
std::optional<int> itemFromName(const std::string& s);

}  // namespace kel
