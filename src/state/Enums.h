// The four enumerations the whole game uses to talk about progress: views,
// progress switches, switch values and items. 32-bit, in memory and saved.
// The views, switches and items are declared in the content lists
// (assets/content.json); the build makes these enumerations from them, and
// their names and counts at run time come from the lists as loaded.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "content/ContentIds.h"
#include "engine/EnumNames.h"
#include "state/Content.h"

#define KEL_EVSW_LIST(X) \
    X(NON, 0)            \
    X(GET, 1)            \
    X(SET, 2)            \
    X(ON, 3)

namespace kel {

enum AREA_NO : int32_t { KEL_AREA_NO_LIST(KEL_ENUM_ENTRY) };

enum EVENTSWITCH : int32_t {
    KEL_EVENTSWITCH_LIST(KEL_ENUM_ENTRY)
    /// The shipped game's switch count; a run pads to `content().switchCount()`.
    EVSW_MAX = KEL_SHIPPED_EVSW_COUNT,
};

enum EVSW : int32_t { KEL_EVSW_LIST(KEL_ENUM_ENTRY) };

enum ITEM_NO : int32_t {
    KEL_ITEM_NO_LIST(KEL_ENUM_ENTRY)
    /// One past the shipped game's last item; a run asks `content().item(n)`.
    ITEM_MAX = KEL_SHIPPED_ITEM_COUNT,
};

// Names of the listed values come from the lists as loaded, so a maker's
// additions are named too.
template <>
struct EnumNames<AREA_NO> {
    static const NameTable& table() { return content().areaNames(); }
};
template <>
struct EnumNames<EVENTSWITCH> {
    static const NameTable& table() { return content().switchNames(); }
};
template <>
struct EnumNames<ITEM_NO> {
    static const NameTable& table() { return content().itemNames(); }
};
KEL_ENUM_NAMES(EVSW, KEL_EVSW_LIST)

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
