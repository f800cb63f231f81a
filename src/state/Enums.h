// The four enumerations the whole game uses to talk about progress: views,
// progress switches, switch values and items. 32-bit, in memory and saved.
// Each is listed once; the enum and its name table both come from the list.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "engine/EnumNames.h"

#define KEL_AREA_NO_LIST(X) \
    X(AREA_A_TUTRIALROOM, 0) \
    X(AREA_A_WINDOWSIDE, 1) \
    X(AREA_A_DOORSIDE, 2) \
    X(AREA_GOMIHAKO, 3) \
    X(AREA_YOGOREKABE, 4) \
    X(AREA_SYOKUJIMADO, 5) \
    X(AREA_DESK, 6) \
    X(AREA_NOTE, 7) \
    X(AREA_TV, 8) \
    X(AREA_HUTON, 9) \
    X(AREA_SENMENDAI_A, 10) \
    X(AREA_TOIRE, 11) \
    X(AREA_TOIRE_TANK, 12) \
    X(AREA_TANA, 13) \
    X(AREA_WINDOW, 14) \
    X(AREA_B_WINDOWSIDE, 15) \
    X(AREA_GIMIC_4POLL, 16) \
    X(AREA_GIMIC_16BUTTON, 17) \
    X(AREA_GIMIC_COLORBAR, 18) \
    X(AREA_NANKINBOX, 19) \
    X(AREA_GARDEN_WALLSIDE, 20) \
    X(AREA_GARDEN_BILLSIDE, 21) \
    X(AREA_B_DOORSIDE, 22) \
    X(AREA_SENMENDAI_B, 23) \
    X(AREA_ENDING, 24)

#define KEL_EVENTSWITCH_LIST(X) \
    X(EVSW_ITEM_JYAGUCHI, 0) \
    X(EVSW_ITEM_HOUKI, 1) \
    X(EVSW_ITEM_ZOUKIN, 2) \
    X(EVSW_ITEM_TSUMAYOUJI, 3) \
    X(EVSW_ITEM_KINOBOU, 4) \
    X(EVSW_ITEM_ENPITSU, 5) \
    X(EVSW_ITEM_SYOKUJI, 6) \
    X(EVSW_ITEM_OMOCHI, 7) \
    X(EVSW_ITEM_OHASHI, 8) \
    X(EVSW_ITEM_HOUKI_HIMO, 9) \
    X(EVSW_ITEM_HOUKI_HIMO_OMOCHI, 10) \
    X(EVSW_ITEM_KAGIZUME, 11) \
    X(EVSW_ITEM_TATAMI_KAGI, 12) \
    X(EVSW_ITEM_ZOUKIN_WET, 13) \
    X(EVSW_ITEM_DESK_FOOT, 14) \
    X(EVSW_ITEM_VIDEOTAPE, 15) \
    X(EVSW_ITEM_DRIVER, 16) \
    X(EVSW_ITEM_NANKIN_KAGI, 17) \
    X(EVSW_ITEM_TETUGOUSHI, 18) \
    X(EVSW_ITEM_TETUGOUSHI2, 19) \
    X(EVSW_ITEM_ROPE, 20) \
    X(EVSW_ITEM_HASHIGO, 21) \
    X(EVSW_ITEM_HIMO, 22) \
    X(EVSW_LANCH_TIME, 23) \
    X(EVSW_ITEM_DRIVER_BOX, 24) \
    X(EVSW_ITEM_DRIVER_T1, 25) \
    X(EVSW_ITEM_DRIVER_T2, 26) \
    X(EVSW_GIMIC_POWER_ON, 27) \
    X(EVSW_CHECK_KAGITUME, 28)

#define KEL_EVSW_LIST(X) \
    X(NON, 0) \
    X(GET, 1) \
    X(SET, 2) \
    X(ON, 3)

#define KEL_ITEM_NO_LIST(X) \
    X(ITEM_NON, 0) \
    X(ITEM_JYAGUCHI, 1) \
    X(ITEM_HOUKI, 2) \
    X(ITEM_ZOUKIN, 3) \
    X(ITEM_TSUMAYOUJI, 4) \
    X(ITEM_KINOBOU, 5) \
    X(ITEM_ENPITSU, 6) \
    X(ITEM_SYOKUJI, 7) \
    X(ITEM_OMOCHI, 8) \
    X(ITEM_OHASHI, 9) \
    X(ITEM_HOUKI_HIMO, 10) \
    X(ITEM_HOUKI_HIMO_OMOCHI, 11) \
    X(ITEM_KAGIZUME, 12) \
    X(ITEM_TATAMI_KAGI, 13) \
    X(ITEM_ZOUKIN_WET, 14) \
    X(ITEM_DESK_FOOT, 15) \
    X(ITEM_VIDEOTAPE, 16) \
    X(ITEM_DRIVER, 17) \
    X(ITEM_NANKIN_KAGI, 18) \
    X(ITEM_TETUGOUSHI, 19) \
    X(ITEM_TETUGOUSHI2, 20) \
    X(ITEM_ROPE, 21) \
    X(ITEM_HASHIGO, 22) \
    X(ITEM_HIMO, 23)

namespace kel {

enum AREA_NO : int32_t {
    KEL_AREA_NO_LIST(KEL_ENUM_ENTRY)
};

enum EVENTSWITCH : int32_t {
    KEL_EVENTSWITCH_LIST(KEL_ENUM_ENTRY)
    EVSW_MAX = 29,
};

enum EVSW : int32_t {
    KEL_EVSW_LIST(KEL_ENUM_ENTRY)
};

enum ITEM_NO : int32_t {
    KEL_ITEM_NO_LIST(KEL_ENUM_ENTRY)
    ITEM_MAX = 24,
};

KEL_ENUM_NAMES(AREA_NO, KEL_AREA_NO_LIST)
KEL_ENUM_NAMES(EVENTSWITCH, KEL_EVENTSWITCH_LIST)
KEL_ENUM_NAMES(EVSW, KEL_EVSW_LIST)
KEL_ENUM_NAMES(ITEM_NO, KEL_ITEM_NO_LIST)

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
