/*
 * Turns platform text into plain values: a locale code is cut to its lower-case language part and
 * looked up in a fixed table, and a list is split into trimmed, non-blank lines.
 */
#include "engine/DeviceNames.h"

#include <cctype>
#include <utility>

namespace kel {

std::string languageName(const std::string& code) {
    static const std::pair<const char*, const char*> kNames[] = {
        {"ja", "Japanese"},   {"en", "English"}, {"zh", "Chinese"}, {"ko", "Korean"},
        {"fr", "French"},     {"de", "German"},  {"es", "Spanish"}, {"it", "Italian"},
        {"pt", "Portuguese"}, {"ru", "Russian"}, {"nl", "Dutch"},   {"th", "Thai"},
    };
    std::string lower;
    for (char c : code) {
        // Region and encoding are cut off here: "zh_TW.UTF-8" is looked up as "zh".
        if (c == '_' || c == '-' || c == '.') break;
        lower += char(std::tolower(static_cast<unsigned char>(c)));
    }
    if (lower.empty()) return {};
    for (auto& [k, name] : kNames)
        if (lower == k) return name;
    return "Unknown";
}

std::vector<std::string> parseInstalledList(const std::string& text) {
    std::vector<std::string> names;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        size_t b = start, e = end;
        while (b < e && std::isspace(static_cast<unsigned char>(text[b]))) ++b;
        while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1]))) --e;
        if (e > b) names.push_back(text.substr(b, e - b));
        // A last line without a newline ends at text.size(), so this puts start past the size and
        // the loop stops.
        start = end + 1;
    }
    return names;
}

}  // namespace kel
