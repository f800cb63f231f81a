#include "app/Platforms.h"

#include <chrono>
#include <thread>

#include "app/AdSwitches.h"
#include "app/HeadlessFrame.h"
#include "app/Startup.h"
#include "engine/Catalogue.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/MoCatalogue.h"
#include "engine/backend/FileSystem.h"
#include "platform/device/DesktopDevice.h"
#ifndef __ANDROID__
#include "platform/device/GettextCatalogue.h"
#endif
#include "platform/device/PageOpener.h"
#include "platform/net/CurlHttpClient.h"
#include "platform/sdl/SdlAudio.h"
#include "platform/sdl/SdlDesktop.h"
#include "platform/sdl/SdlEvents.h"
#include "platform/sdl/SdlPlatform.h"
#include "state/Settings.h"

namespace kel::app {

AdSwitches& adSwitches() { return ads::standInSwitches(); }

namespace {

// Stands in as the run's HTTP client until the first request, then hands
// over to the real one: a run that fetches nothing (offline, or done before
// the feed is asked for) never sets up libcurl and its TLS library.
class LazyHttp final : public IHttpClient {
public:
    explicit LazyHttp(std::string caFile) : caFile_(std::move(caFile)) {}
    ~LazyHttp() override { uninstall(); }
    std::shared_ptr<HttpRequest> get(const std::string& url, int timeoutSeconds,
                                     std::size_t maxBody) override {
        if (!tried_) open();
        // Once opened the real client answers itself; without it, the null one.
        return (real_ ? *real_ : httpClient()).get(url, timeoutSeconds, maxBody);
    }
    // Nothing was asked yet, so nothing is in flight.
    void poll() override {}
    bool busy() const override { return false; }
    void uninstall() {
        if (&httpClient() == this || (real_ && &httpClient() == real_.get())) setHttpClient(nullptr);
    }

private:
    void open() {
        tried_ = true;
        real_ = net::makeCurlHttpClient(caFile_);
        if (&httpClient() == this) setHttpClient(real_.get());
    }

    std::string caFile_;
    bool tried_ = false;
    std::unique_ptr<IHttpClient> real_;
};

std::unique_ptr<IAudio> openSound() { return std::make_unique<SdlAudio>(); }

class SdlBacked : public Platform {
public:
    SdlBacked(PlatformParts p, desktop::DesktopConfig d)
        : parts_(std::move(p)), device_(std::move(d)), http_(makeHttp()) {
        setDevice(&device_);
        setHttpClient(http_.get());
    }
    ~SdlBacked() override {
        http_->uninstall();
        setDevice(nullptr);
    }
    IRenderer* renderer() override { return parts_.renderer.get(); }
    IAudio* audio() override { return parts_.audio.get(); }
    IEventSource* events() override { return parts_.events.get(); }
    IClock* clock() override { return parts_.clock.get(); }
    void paceAndPresent(Engine& engine) override {
        if (!windowed) {
            paceWhileFetching();
            return;
        }
        engine.render();
        double now = parts_.clock->now();
        if (next_ == 0) next_ = now;
        next_ += Engine::kFrameTime;
        if (next_ > now)
            parts_.clock->sleep(next_ - now);
        else if (now - next_ > 0.25)
            next_ = now;  // fell far behind: do not race to catch up
    }
    void reset() override { next_ = 0; }
    void waitForInput(double seconds) override {
        // Only a still view waits here, so a silent device is idle long enough to close.
        if (parts_.audio) parts_.audio->rest();
        if (!windowed || !sdldesktop::waitForInput(*parts_.events, seconds)) parts_.clock->sleep(seconds);
    }
    bool resize(int w, int h) override { return parts_.resizeWindow && parts_.resizeWindow(w, h); }
    void raise() override {
        if (windowed && parts_.raiseWindow) parts_.raiseWindow();
    }
private:
    // Headless frames are virtual (the headless clock is a manual one), but
    // a server answers in real time: while a request is in flight the game's
    // time-outs on frame time must measure the server's time, so those
    // frames are paced by the wall clock.
    void paceWhileFetching() {
        using namespace std::chrono;
        if (!httpClient().busy()) {
            fetchPacing_ = false;
            return;
        }
        auto now = steady_clock::now();
        if (!fetchPacing_) fetchNext_ = now;
        fetchPacing_ = true;
        fetchNext_ += duration_cast<steady_clock::duration>(duration<double>(Engine::kFrameTime));
        if (fetchNext_ > now)
            std::this_thread::sleep_until(fetchNext_);
        else if (now - fetchNext_ > milliseconds(250))
            fetchNext_ = now;
    }

    static std::unique_ptr<LazyHttp> makeHttp() {
        const std::string& ca = settings().caFile;
        std::string probe;
        if (!ca.empty() && !fileSystem().readExternal(ca, probe))
            log::error("settings: caFile " + ca + " cannot be read; no HTTPS server will be trusted");
        return std::make_unique<LazyHttp>(ca);
    }

    PlatformParts parts_;
    desktop::DesktopDevice device_;
    std::unique_ptr<LazyHttp> http_;
    double next_ = 0;
    bool fetchPacing_ = false;
    std::chrono::steady_clock::time_point fetchNext_;
};

}  // namespace

bool runNamesFeedHost(const Options& o) {
    std::string text;
    if (o.settingsFile.empty() || !fileSystem().readExternal(o.settingsFile, text)) return false;
    Json data = Json::parse(text, nullptr, false);
    if (!data.is_object()) return false;
    auto host = data.find("feedHost");
    // A host the settings refused (not https) leaves the build's in force: no feed of the run's own.
    return host != data.end() && host->is_string() && host->get<std::string>() == settings().feedHost;
}

desktop::DesktopConfig deviceConfig(const Options& o, bool forScript, bool window) {
    desktop::DesktopConfig d;
    d.lang = o.lang;
    d.installed = installedPackages(o.installedFile);
    // A headless run plays at the speed of the CPU; waiting on a real host
    // would pace it to the network's (a DNS time-out stalls it for seconds).
    // Only a run that serves its own feed, and says where, goes online.
    d.offline = o.offline || (!window && !runNamesFeedHost(o));
    // A test run must never start a browser on the tester's desktop.
    d.openPages = !forScript && !o.headless;
    d.window = window;
    // The windowing library's own opener cannot tell that no browser took
    // the page; xdg-open's exit can.
    static desktop::PageOpener opener;
    d.hooks.openPage = [](const std::string& url, std::string& error) { return opener.open(url, error); };
    d.hooks.pageFailures = [] { return opener.failures(); };
    d.hooks.pagesPending = [] { return opener.pending(); };
    d.hooks.copyText = sdldesktop::copyText;
    d.hooks.preferredLanguage = sdldesktop::preferredLanguage;
    return d;
}

desktop::DesktopDevice* desktopDevice() { return dynamic_cast<desktop::DesktopDevice*>(&kel::installedDevice()); }

std::optional<std::string> deviceOpenedUrl() {
    if (auto* d = desktopDevice()) return d->lastOpenedUrl();
    return std::nullopt;
}

std::unique_ptr<Platform> makePlatform(const Options& o, bool forScript) {
#ifdef __ANDROID__
    // Android's C library has no gettext: the catalogues packed with the
    // assets (locale/LANG/LC_MESSAGES/kelvarro.mo) are read as they are.
    static catalogue::MoCatalogue catalogues;
#else
    // The catalogues are read by gettext for as long as the process runs.
    static desktop::GettextCatalogue catalogues(desktop::GettextCatalogue::defaultDir());
#endif
    catalogue::setReader(&catalogues);
    std::string font;
    font = settings().fontFile;
    bool window = forScript ? o.window : !o.headless;
    PlatformParts parts;
    if (window) {
        parts = makeWindowPlatform(o.width, o.height, font, openSound);
    } else {
        // The frame answers picture sizes itself; the drawing renderer is
        // made only when the game draws a frame (a screenshot, a share).
        parts.renderer = std::make_unique<HeadlessFrame>(o.width, o.height, font);
        parts.audio = std::make_unique<NullAudio>();
        parts.events = std::make_unique<NullEvents>();
        parts.clock = std::make_unique<ManualClock>();
    }
    if (!parts.renderer) return nullptr;
    auto p = std::make_unique<SdlBacked>(std::move(parts), deviceConfig(o, forScript, window));
    p->windowed = window;
    return p;
}

}  // namespace kel::app
