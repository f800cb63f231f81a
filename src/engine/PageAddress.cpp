/*
 * Judges web addresses by their characters alone, without parsing them, and makes refused ones fit
 * for the log.
 */
#include "engine/PageAddress.h"

#include <algorithm>
#include <cctype>

namespace kel::page {

bool isPlainHttps(const std::string& url) {
    static const std::string kScheme = "https://";
    if (url.size() <= kScheme.size()) return false;
    for (size_t i = 0; i < kScheme.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(url[i])) != kScheme[i]) return false;
    char first = url[kScheme.size()];
    if (first == '/' || first == '?' || first == '#') return false;
    return std::none_of(url.begin(), url.end(), [](char c) {
        // Unsigned, or UTF-8 bytes from 0x80 up could compare as negative and be refused.
        auto u = static_cast<unsigned char>(c);
        return u <= 0x20 || u == 0x7f;
    });
}

std::string printable(const std::string& url) {
    std::string out = url;
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    return out;
}

}  // namespace kel::page
