// The platform of one run in the browser: the page's canvas fitted to the
// page and paced by the browser's animation frames, or for a drive script a
// canvas of the script's size running as fast as the page allows. The save
// store is the browser's storage; ads are the same stand-in as the desktop's.
#include "app/AdSwitches.h"
#include "app/Platforms.h"
#include "app/Session.h"
#include "app/Startup.h"
#include "engine/Log.h"
#include "engine/MoCatalogue.h"
#include "engine/backend/Device.h"
#include "engine/backend/FileSystem.h"
#include "engine/backend/Http.h"
#include "platform/web/WebPlatform.h"

namespace kel::app {

AdSwitches& adSwitches() { return ads::standInSwitches(); }

std::shared_ptr<KeyValueStore> openStore(const std::string& dataDir) {
    return std::shared_ptr<KeyValueStore>(web::openBrowserStore(dataDir).release());
}

namespace {

class PagePlatform : public Platform {
public:
    PagePlatform(web::PageParts p, web::DeviceConfig d)
        : parts_(std::move(p)), device_(web::makeBrowserDevice(d)), http_(web::makeFetchClient()) {
        setDevice(device_.get());
        setHttpClient(http_.get());
    }
    ~PagePlatform() override {
        setHttpClient(nullptr);
        setDevice(nullptr);
    }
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
    std::unique_ptr<IDevice> device_;
    std::unique_ptr<IHttpClient> http_;
};

}  // namespace

desktop::DesktopDevice* desktopDevice() { return nullptr; }
std::optional<std::string> deviceOpenedUrl() { return web::lastOpenedUrl(); }

std::unique_ptr<Platform> makePlatform(const Options& o, bool forScript) {
    // The page has no gettext: the packed .mo is read as it is.
    static catalogue::MoCatalogue catalogues;
    catalogue::setReader(&catalogues);
    bool live = !forScript;
    web::DeviceConfig d;
    d.lang = o.lang;
    d.installed = installedPackages(o.installedFile);
    d.offline = o.offline;
    d.openPages = live;  // a drive script records addresses and shares, opening nothing
    auto p = std::make_unique<PagePlatform>(web::makePageParts(live ? 0 : o.width, live ? 0 : o.height, live),
                                            std::move(d));
    p->windowed = live;
    return p;
}

}  // namespace kel::app
