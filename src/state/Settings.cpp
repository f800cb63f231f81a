#include "state/Settings.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "engine/Json.h"
#include "engine/backend/FileSystem.h"
#include "engine/Log.h"

namespace kel {
namespace {

std::vector<std::pair<const char*, std::string Settings::*>> keys() {
    return {
        {"storeHost", &Settings::storeHost},
        {"developerName", &Settings::developerName},
        {"myStoreDeveloper", &Settings::myStoreDeveloper},
        {"appId", &Settings::appId},
        {"privacyUrl", &Settings::privacyUrl},
        {"downloadLink", &Settings::downloadLink},
        {"feedHost", &Settings::feedHost},
        {"caFile", &Settings::caFile},
        {"adAppId", &Settings::adAppId},
        {"adBannerId", &Settings::adBannerId},
        {"adInterstitialId", &Settings::adInterstitialId},
        {"adRewardedId", &Settings::adRewardedId},
        {"fontFile", &Settings::fontFile},
        {"language", &Settings::language},
    };
}

// "https://" and a host (with an optional port), nothing more.
bool httpsHost(const std::string& v) {
    const std::string scheme = "https://";
    if (v.rfind(scheme, 0) != 0 || v.size() == scheme.size()) return false;
    for (size_t i = scheme.size(); i < v.size(); ++i) {
        char c = v[i];
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                  c == '-' || c == ':' || c == '[' || c == ']';
        if (!ok) return false;
    }
    return true;
}

// The JSON reader refuses a whole document over one number outside the
// range of a double (1e999). Such a number is no value any setting takes,
// so it is read as null instead: that key alone is then refused, with its
// own line, and the rest of the file still counts.
std::string withHugeNumbersAsNull(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    bool inString = false;
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (inString) {
            out += c;
            if (c == '\\' && i + 1 < text.size()) out += text[++i];
            else if (c == '"') inString = false;
            ++i;
            continue;
        }
        if (c == '"') inString = true;
        if (c != '-' && (c < '0' || c > '9')) {
            out += c;
            ++i;
            continue;
        }
        size_t end = i + 1;
        while (end < text.size() && (std::isdigit(static_cast<unsigned char>(text[end])) || text[end] == '.' ||
                                     text[end] == 'e' || text[end] == 'E' || text[end] == '+' || text[end] == '-'))
            ++end;
        const std::string number = text.substr(i, end - i);
        const double value = std::strtod(number.c_str(), nullptr);
        out += std::isinf(value) ? std::string("null") : number;
        i = end;
    }
    return out;
}

// A name as a log line quotes it: short, so that a file of odd keys cannot
// flood the terminal through one line either.
std::string quotedName(const std::string& key) {
    return "\"" + (key.size() > 40 ? key.substr(0, 40) + "..." : key) + "\"";
}

bool applyFile(const std::string& file, bool asset, Settings& s) {
    std::string text;
    if (!(asset ? fileSystem().readAsset(file, text) : fileSystem().readExternal(file, text))) {
        log::error("settings: cannot read " + file + "; keeping the settings as they are");
        return false;
    }
    Json data = Json::parse(withHugeNumbersAsNull(text), nullptr, false);
    if (data.is_discarded() || !data.is_object()) {
        log::error("settings: " + file + " is not a JSON object; keeping the settings as they are");
        return false;
    }
    bool clean = true;
    auto table = keys();
    std::vector<std::string> unknown;
    for (auto it = data.begin(); it != data.end(); ++it) {
        if (it.key() == "adCardSeconds") {
            const Json& v = it.value();
            double d = v.is_number() ? v.get<double>() : -1;
            if (!v.is_number() || !std::isfinite(d) || d < 0 || d > 600) {
                log::error("settings: " + file +
                           ": \"adCardSeconds\" must be a number of seconds from 0 to 600; ignored");
                clean = false;
            } else {
                s.adCardSeconds = d;
            }
            continue;
        }
        std::string Settings::*slot = nullptr;
        for (auto& [name, member] : table)
            if (it.key() == name) slot = member;
        if (!slot) {
            unknown.push_back(it.key());
            clean = false;
            continue;
        }
        if (!it.value().is_string()) {
            log::error("settings: " + file + ": \"" + it.key() + "\" must be a string; ignored");
            clean = false;
            continue;
        }
        std::string value = it.value().get<std::string>();
        // The house-ad feed and its pictures are fetched from this host: a
        // plain-text or odd address would put the player's connection at risk.
        if (it.key() == "feedHost" && !httpsHost(value)) {
            log::error("settings: " + file +
                       ": \"feedHost\" must be an https host such as https://example.test; ignored");
            clean = false;
            continue;
        }
        s.*slot = std::move(value);
    }
    if (!unknown.empty()) {
        constexpr size_t kNamed = 5;
        std::string line = "settings: " + file + ": unknown key" + (unknown.size() > 1 ? "s " : " ");
        for (size_t i = 0; i < unknown.size() && i < kNamed; ++i)
            line += (i > 0 ? ", " : "") + quotedName(unknown[i]);
        if (unknown.size() > kNamed) line += " and " + std::to_string(unknown.size() - kNamed) + " more";
        log::error(line + " ignored");
    }
    return clean;
}

}  // namespace

Settings& settings() {
    static Settings s;
    return s;
}

bool loadSettings(const std::string& buildAsset, const std::string& overrideFile) {
    Settings& s = settings();
    // Assigned in place: references handed out by settings() stay valid, and nothing from an
    // earlier load remains.
    s = Settings{};
    bool clean = true;
    // With &= the call on the right runs whatever clean holds, so a bad build file does not keep
    // the override from being applied.
    if (!buildAsset.empty()) clean &= applyFile(buildAsset, true, s);
    if (!overrideFile.empty()) clean &= applyFile(overrideFile, false, s);
    return clean;
}

}  // namespace kel
