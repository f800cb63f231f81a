#include "state/Settings.h"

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
    };
}

bool applyFile(const std::string& file, bool asset, Settings& s) {
    std::string text;
    if (!(asset ? fileSystem().readAsset(file, text) : fileSystem().readExternal(file, text))) {
        log::error("settings: cannot read " + file + "; keeping the settings as they are");
        return false;
    }
    Json data = Json::parse(text, nullptr, false);
    if (data.is_discarded() || !data.is_object()) {
        log::error("settings: " + file + " is not a JSON object; keeping the settings as they are");
        return false;
    }
    bool clean = true;
    auto table = keys();
    for (auto it = data.begin(); it != data.end(); ++it) {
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
        s.*slot = it.value().get<std::string>();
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
    s = Settings{};
    bool clean = true;
    if (!buildAsset.empty()) clean &= applyFile(buildAsset, true, s);
    if (!overrideFile.empty()) clean &= applyFile(overrideFile, false, s);
    return clean;
}

}  // namespace kel
