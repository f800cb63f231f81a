// Settings of the build: the store and maker's hosts, account names, pages
// and the ad network's identifiers. Read from the build's settings file and
// overridable per run (testers point the feed at their own host this way).
#pragma once
#include <optional>
#include <string>

namespace kel {

struct Settings {
    std::string storeHost = "https://play.example-store.test";
    std::string developerName = "Tarrowby";
    std::string myStoreDeveloper = "Quillmere";
    std::string appId = "studio.kelvarro.escape";
    std::string privacyUrl = "https://apps.kelvarro.test/privacy";
    std::string downloadLink = "https://apps.kelvarro.test/link/kelvarro.html";
    std::string feedHost = "https://apps.kelvarro.test";
    std::string caFile;  // empty: the system's certificate store
    std::string adAppId = "pub-0000000000000000~0000000000";
    std::string adBannerId = "pub-0000000000000000/0000000001";
    std::string adInterstitialId = "pub-0000000000000000/0000000002";
    std::string adRewardedId = "pub-0000000000000000/0000000003";
    std::string fontFile;  // empty: found through the system's font lookup
    /// The player's language: "ja", "en", or "auto" for the device's (a
    /// Japanese device plays in Japanese, any other in English). --lang wins.
    std::string language = "auto";
    /// Seconds a shown interstitial or rewarded card of the desktop's ad
    /// stand-in stays up (0 to 600). Unset: 5 in play, 0 in drive scripts,
    /// so their timings need no ad in them.
    std::optional<double> adCardSeconds;

    bool operator==(const Settings&) const = default;
};

/// The settings in force.
Settings& settings();

/// Resets to the built-in defaults, then applies `buildFile` and then
/// `overrideFile` key by key (either may be empty for none). A missing or
/// malformed file, an unknown key or a value that is not a string is logged
/// and skipped, keeping what was there. False when anything was skipped.
bool loadSettings(const std::string& buildAsset, const std::string& overrideFile);

}  // namespace kel
