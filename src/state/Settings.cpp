/*
 * Keeps the process's one Settings object and fills it from JSON files. loadSettings puts the
 * defaults back, then applyFile lays the build's file and the override over them, so the later
 * file wins key by key. String keys find their member through the table from keys(), while the one
 * number, adCardSeconds, is handled apart. A refused entry leaves its member as it was and turns
 * the result false, but the rest of the file still applies.
 */
#include "state/Settings.h"

#include <cmath>
#include <utility>
#include <vector>

#include "engine/Json.h"
#include "engine/backend/FileSystem.h"
#include "engine/Log.h"

namespace kel {
namespace {

// Pointers to members let applyFile write into whichever Settings it is given. A new string
// setting needs a line here, or its key is reported as unknown.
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

bool applyFile(const std::string& file, bool asset, Settings& s) {
    std::string text;
    if (!(asset ? fileSystem().readAsset(file, text) : fileSystem().readExternal(file, text))) {
        log::error("settings: cannot read " + file + "; keeping the settings as they are");
        return false;
    }
    // The last argument turns parse exceptions off; malformed text comes back as a discarded
    // value, tested next, before anything in s has changed.
    Json data = Json::parse(text, nullptr, false);
    if (data.is_discarded() || !data.is_object()) {
        log::error("settings: " + file + " is not a JSON object; keeping the settings as they are");
        return false;
    }
    bool clean = true;
    auto table = keys();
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
            log::error("settings: " + file + ": unknown key \"" + it.key() + "\" ignored");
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
        // Reached only by a known key whose value passed its checks.
        s.*slot = std::move(value);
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
