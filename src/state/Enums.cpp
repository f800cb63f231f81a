/*
 * Wraps the enum name templates as plain functions on int and text; views, switches and items use
 * the loaded content tables, so answers can change after a reload, while EVSW has a fixed list.
 */
#include "state/Enums.h"

namespace kel {


std::string areaName(int v) { return enumName<AREA_NO>(v); }
std::string eventSwitchName(int v) { return enumName<EVENTSWITCH>(v); }
std::string evswName(int v) { return enumName<EVSW>(v); }
std::string itemName(int v) { return enumName<ITEM_NO>(v); }
std::optional<int> areaFromName(const std::string& s) { return enumFromName<AREA_NO>(s); }
std::optional<int> eventSwitchFromName(const std::string& s) { return enumFromName<EVENTSWITCH>(s); }
std::optional<int> evswFromName(const std::string& s) { return enumFromName<EVSW>(s); }
std::optional<int> itemFromName(const std::string& s) { return enumFromName<ITEM_NO>(s); }

}  // namespace kel
