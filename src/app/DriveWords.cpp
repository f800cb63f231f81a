/*
 * Reads a line in two stages: split cuts it into words, then the number readers and checkTarget
 * judge single words without changing them. The number readers answer an empty optional for a bad
 * word. The functions that take an error string return false and fill it, so the caller can add
 * its own file and line. No state is kept between calls, but split appends to its output, so words
 * already there stay.
 */
#include "app/DriveWords.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace kel::app::words {

bool split(const std::string& raw, std::vector<std::string>& out, std::string& error) {
    size_t i = 0;
    while (i < raw.size()) {
        const char c = raw[i];
        if (c == ' ' || c == '\t') {
            ++i;
            continue;
        }
        if (c == '#') break;
        std::string word;
        // A quote opens a text only at the start of a word, and # opens a comment only there too.
        // Inside a bare word both are plain characters, which is what lets NAME#2 arrive whole.
        if (c != '"') {
            while (i < raw.size() && raw[i] != ' ' && raw[i] != '\t') word += raw[i++];
            out.push_back(std::move(word));
            continue;
        }
        ++i;
        bool closed = false;
        while (i < raw.size() && !closed) {
            const char d = raw[i++];
            if (d == '"') {
                closed = true;
            } else if (d == '\\' && i < raw.size()) {
                const char e = raw[i++];
                switch (e) {
                    case 'n': word += '\n'; break;
                    case 't': word += '\t'; break;
                    case '"': word += '"'; break;
                    case '\\': word += '\\'; break;
                    // An unknown escape keeps its backslash, so \d stays the two characters \d.
                    default:
                        word += '\\';
                        word += e;
                }
            } else {
                word += d;
            }
        }
        if (!closed) return error = "unterminated text", false;
        out.push_back(std::move(word));
    }
    return true;
}

// strtod on a word of plain decimal characters: the browser build's standard
// library has no floating-point from_chars.
std::optional<double> real(const std::string& s) {
    // strtod alone would skip leading blanks and take "inf", "nan" and hex, so the character set
    // is checked first.
    if (s.empty() || s[0] == '+' || s.find_first_not_of("0123456789.eE+-") != std::string::npos)
        return std::nullopt;
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    // "1.2.3" passes the character set but strtod stops at the second dot, and "1e999" overflows
    // to infinity; both end here.
    if (end != s.c_str() + s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

std::optional<long long> whole(const std::string& s, long long lo, long long hi) {
    long long v = 0;
    const char* end = s.data() + s.size();
    auto [ptr, ec] = std::from_chars(s.data(), end, v);
    // An overflow shows in ec, and a tail such as the "x" of "12x" leaves ptr short of the end.
    if (s.empty() || ec != std::errc() || ptr != end || v < lo || v > hi) return std::nullopt;
    return v;
}

std::optional<double> seconds(const std::string& s) {
    auto v = real(s);
    if (!v || *v < 0 || *v > kMaxSeconds) return std::nullopt;
    return v;
}

namespace {
// Catches number spellings that start with a letter, such as "inf", which the first-character test
// in splitNth misses.
bool anyNumber(const std::string& s) {
    if (s.empty()) return false;
    char* end = nullptr;
    std::strtod(s.c_str(), &end);
    return *end == '\0';
}
}  // namespace

bool splitNth(const std::string& word, std::string& name, long long& nth, std::string& error) {
    name = word;
    nth = 1;
    // The last # counts: "a#b#2" is the second "a#b". A # at the very end belongs to the name.
    const auto hash = word.rfind('#');
    if (hash == std::string::npos || hash + 1 >= word.size()) return true;
    const std::string tail = word.substr(hash + 1);
    const char c = tail[0];
    const bool numeric =
        std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+' || c == '.' || anyNumber(tail);
    if (!numeric) return true;
    // "Door#0" and "Door#1.5" are errors, while "Door#x" has already returned above as a plain
    // name.
    auto n = whole(tail, 1, 1000000);
    if (!n) return error = "#N counts matches from 1, got \"" + tail + "\"", false;
    name = word.substr(0, hash);
    nth = *n;
    return true;
}

// Needs i to be a valid index. In "tap xy 10 20" with i = 1, words 2 and 3 are checked and taken
// becomes 3.
bool checkTarget(const std::vector<std::string>& w, size_t i, size_t& taken, std::string& error) {
    taken = 1;
    if (w[i] == "xy") {
        if (i + 2 >= w.size()) return error = "xy takes two numbers", false;
        for (size_t k = i + 1; k <= i + 2; ++k) {
            auto v = real(w[k]);
            if (!v || std::fabs(*v) > kMaxCoordinate)
                return error = "xy takes two finite numbers within +-100000, got \"" + w[k] + "\"", false;
        }
        taken = 3;
        return true;
    }
    if (w[i] == "slot") {
        if (i + 1 >= w.size() || !whole(w[i + 1], 0, kSlots - 1))
            return error = "slot takes a whole number 0-5" +
                           (i + 1 < w.size() ? ", got \"" + w[i + 1] + "\"" : std::string()),
                   false;
        taken = 2;
        return true;
    }
    std::string name;
    long long nth = 1;
    return splitNth(w[i], name, nth, error);
}

}  // namespace kel::app::words
