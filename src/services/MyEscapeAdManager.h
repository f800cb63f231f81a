// The maker's house ads: once per start the feed of the maker's other games
// is fetched from its web host, the games already on the phone are left
// out, at most four are picked and an icon is fetched for each. Best-effort
// throughout: without a network or with a broken feed the icons stay hidden.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "state/SingletonScript.h"

namespace pugi {
class xml_node;
}

namespace kel {

class HttpRequest;

/// A downloaded icon: a picture the renderer holds under `path`, shown whole.
struct AdIconSprite {
    std::string path;
    float width = 0, height = 0;  // pixels
    Vec2 pivot{0, 0};             // the lower-left corner

    bool operator==(const AdIconSprite& o) const {
        return path == o.path && width == o.width && height == o.height && pivot.x == o.pivot.x &&
               pivot.y == o.pivot.y;
    }
};

/// One house-ad entry of the feed.
struct AdSettingContainer {
    std::string id;
    std::string dispName;
    std::string dispName_en;
    std::string scheme_ios;
    std::string scheme_android;
    int priority = 999;
    std::optional<AdIconSprite> iconSprite;

    bool operator==(const AdSettingContainer&) const = default;
};

/// The feed read from a parsed XML tree. Nothing in the game calls it; it
/// keeps the text scanner honest (both read well-formed feeds alike).
struct Parser {
    /// Every dict under the `plist` root's children, caption dicts included, unfiltered.
    static std::vector<AdSettingContainer> Parse(const pugi::xml_node& root);
    static AdSettingContainer ParseDict(const pugi::xml_node& dict);
};

class MyEscapeAdManager : public SingletonScript<MyEscapeAdManager> {
public:
    const char* typeName() const override { return "MyEscapeAdManager"; }
    void describe(Fields& f) override;
    void Update() override;

    /// The picked entries, at most 4, in display order; filled once.
    std::vector<AdSettingContainer> adSettingsContList;
    bool isNetworkError = false;
    std::string title;
    std::string title_en;

    /// The text scanner of the feed; sets `title` and `title_en` from the caption dict.
    std::vector<AdSettingContainer> parseMyAdPlist(std::string str);

    /// Limits of what the maker's host may send.
    static constexpr std::size_t kMaxFeedBytes = 1 << 20;
    static constexpr std::size_t kMaxIconBytes = 512 << 10;
    /// The name the feed is kept under in the data folder.
    static constexpr const char* kFeedFile = "escape_tarrowby.plist";

protected:
    void Init() override;

private:
    // A GET and the frame time it has been waited on, cut at 3 whole seconds.
    struct PolledGet {
        std::shared_ptr<HttpRequest> request;
        float elapsed = 0;
        uint64_t sentFrame = 0;  // waiting starts on the frame after this
    };
    struct IconTask {
        int no = 0;
        PolledGet get;
    };

    void gotAdSetting();
    void gotAdImage(int no);
    static PolledGet send(const std::string& path, std::size_t maxBody);
    static bool advance(PolledGet& g);
    static std::string failure(const PolledGet& g);
    void feedArrived(const std::string& body);
    void iconArrived(int no, const std::string& body);

    std::optional<PolledGet> feed_;
    std::vector<IconTask> icons_;
};

}  // namespace kel
