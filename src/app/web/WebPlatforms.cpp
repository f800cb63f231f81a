// The platform of one run in the browser: the page's canvas fitted to the
// page and paced by the browser's animation frames, or for a drive script a
// canvas of the script's size running as fast as the page allows. The save
// store is the browser's storage; ads are the same stand-in as the desktop's.
#include "app/AdSwitches.h"
#include "app/Platforms.h"
#include "app/Session.h"
#include "platform/web/WebPlatform.h"

namespace kel::app {

AdSwitches& adSwitches() { return ads::standInSwitches(); }

std::shared_ptr<KeyValueStore> openStore(const std::string& dataDir) {
    return std::shared_ptr<KeyValueStore>(web::openBrowserStore(dataDir).release());
}

namespace {

class PagePlatform : public Platform {
public:
    explicit PagePlatform(web::PageParts p) : parts_(std::move(p)) {}
    IRenderer* renderer() override { return parts_.renderer.get(); }
    IAudio* audio() override { return parts_.audio.get(); }
    IEventSource* events() override { return parts_.events.get(); }
    IClock* clock() override { return parts_.clock.get(); }
    // The browser paces the page; a script in the page never waits.
    void paceAndPresent(Engine& engine) override {
        if (windowed) engine.render(web::picturesArrived());
    }

private:
    web::PageParts parts_;
};

}  // namespace

std::unique_ptr<Platform> makePlatform(const Options& o, bool forScript) {
    bool live = !forScript;
    auto p =
        std::make_unique<PagePlatform>(web::makePageParts(live ? 0 : o.width, live ? 0 : o.height, live));
    p->windowed = live;
    return p;
}

}  // namespace kel::app
