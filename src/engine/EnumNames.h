// Enumerations that the data may name. A game writes each enumeration once
// as a list macro, X(NAME, VALUE) per value; KEL_ENUM_ENTRY makes the enum's
// body from it and KEL_ENUM_NAMES its name table, so the two never drift.
// Fields of such an enum accept the name ("OBJ_TOIRE") or the number.
#pragma once
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kel {

/// Specialised by KEL_ENUM_NAMES: `table()` lists every named value.
template <class E>
struct EnumNames;

template <class E>
concept NamedEnum = requires { EnumNames<E>::table(); };

/// The value of a name in the table, or of a decimal number; nothing when neither fits.
template <NamedEnum E>
std::optional<int> enumFromName(const std::string& s) {
    for (const auto& [value, name] : EnumNames<E>::table())
        if (s == name) return value;
    if (s.empty()) return std::nullopt;
    char* end = nullptr;
    long v = std::strtol(s.c_str(), &end, 10);
    if (*end != '\0' || v < INT32_MIN || v > INT32_MAX) return std::nullopt;
    return static_cast<int>(v);
}

/// The name of a value, "" when the table has none.
template <NamedEnum E>
std::string enumName(int value) {
    for (const auto& [v, name] : EnumNames<E>::table())
        if (v == value) return name;
    return {};
}

}  // namespace kel

#define KEL_ENUM_ENTRY(name, value) name = value,
#define KEL_ENUM_NAME_ROW(name, value) {value, #name},
/// The name table of enum type E from its list macro LIST; at namespace kel.
#define KEL_ENUM_NAMES(E, LIST)                                                       \
    template <>                                                                       \
    struct EnumNames<E> {                                                             \
        static const std::vector<std::pair<int, const char*>>& table() {              \
            static const std::vector<std::pair<int, const char*>> rows = {LIST(KEL_ENUM_NAME_ROW)}; \
            return rows;                                                              \
        }                                                                             \
    };
