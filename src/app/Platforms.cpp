#include "app/Platforms.h"

#include <chrono>
#include <thread>

#include "app/AdSwitches.h"
#include "app/HeadlessFrame.h"
#include "app/LoadingShots.h"
#include "engine/Log.h"
#include "engine/backend/FileSystem.h"
#include "platform/device/DesktopDevice.h"
#include "app/Modules.h"
#include "platform/net/NetModule.h"
#include "platform/sdl/SdlAudio.h"
#include "platform/sdl/SdlEvents.h"
#include "platform/sdl/SdlFace.h"
#include "platform/sdl/Sizes.h"
#include "platform/sdl/SoundModule.h"
#include "state/Settings.h"

namespace kel::app {

AdSwitches& adSwitches() { return ads::standInSwitches(); }

namespace {

// Stands in as the run's HTTP client until the first request, then opens the
// network module and hands over to the client it makes: a run that fetches
// nothing (offline, or done before the feed is asked for) never loads it.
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
        auto entry = reinterpret_cast<netmodule::Entry>(moduleEntry(netmodule::kName, netmodule::kEntry));
        real_.reset(entry ? entry(caFile_.c_str()) : nullptr);
        if (&httpClient() == this) setHttpClient(real_.get());
    }

    std::string caFile_;
    bool tried_ = false;
    std::unique_ptr<IHttpClient> real_;
};

std::unique_ptr<IAudio> openSound() {
    auto entry = reinterpret_cast<soundmodule::Entry>(moduleEntry(soundmodule::kName, soundmodule::kEntry));
    std::unique_ptr<IAudio> audio(entry ? entry() : nullptr);
    if (!audio) log::warn("playing without sound");
    return audio;
}

class SdlBacked : public Platform {
public:
    SdlBacked(PlatformParts p, desktop::DesktopConfig d)
        : parts_(std::move(p)), device_(std::move(d)), http_(makeHttp()) {
        setDevice(&device_);
        setHttpClient(http_.get());
    }
    ~SdlBacked() override {
        shots_.reset();  // before the frames it draws like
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
        const SdlFace* face = windowed ? sdlFace() : nullptr;
        if (!face || !face->waitForInput(*parts_.events, seconds)) parts_.clock->sleep(seconds);
    }
    bool resize(int w, int h) override { return parts_.resizeWindow && parts_.resizeWindow(w, h); }
    void raise() override {
        if (windowed && parts_.raiseWindow) parts_.raiseWindow();
    }
    bool screenshot(Engine& engine, const std::string& file, std::string& why) override {
        if (windowed) return Platform::screenshot(engine, file, why);
        if (!shots_)
            shots_ = std::make_unique<LoadingShots>(parts_.renderer->width(), parts_.renderer->height(),
                                                    settings().fontFile);
        // Only the sizes of pictures are asked of the game's own frame; the
        // writer's renderers draw.
        const AddedPictures* added = nullptr;
        if (auto* own = dynamic_cast<HeadlessFrame*>(parts_.renderer.get());
            own && own->addedVersion() != addedSeen_) {
            added = &own->addedPictures();
            addedSeen_ = own->addedVersion();
        }
        return shots_->write(engine.buildDrawList(true), file, added, why);
    }
    bool finishScreenshots(std::string& failed) override { return !shots_ || shots_->finish(failed); }
    void useScreenshots(std::unique_ptr<LoadingShots> shots) {
        if (!windowed && !shots_) shots_ = std::move(shots);
    }
    /// Waits for the screenshot writer loading behind the game, if one is.
    void settleShotsStart() {
        if (shots_) shots_->settle();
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
    uint64_t addedSeen_ = 0;
    std::unique_ptr<LoadingShots> shots_;  // off screen, once screenshots are due
};

std::vector<std::string> installedPackages(const std::string& file) {
    if (file.empty()) return {};
    std::string text;
    if (!fileSystem().readExternal(file, text)) {
        log::error("--installed: cannot read " + file + "; no application counts as installed");
        return {};
    }
    return desktop::parseInstalledList(text);
}

}  // namespace

desktop::DesktopConfig deviceConfig(const Options& o, bool forScript, bool window) {
    desktop::DesktopConfig d;
    d.lang = o.lang;
    d.installed = installedPackages(o.installedFile);
    d.offline = o.offline;
    // A test run must never start a browser on the tester's desktop.
    d.openPages = !forScript && !o.headless;
    d.window = window;
    // Asked of SDL only when used: a headless run never loads it for these.
    d.hooks.openPage = [](const std::string& url, std::string& error) {
        const SdlFace* face = sdlFace();
        if (!face) error = "no desktop platform";
        return face && face->openPage(url, error);
    };
    d.hooks.copyText = [](const std::string& text, std::string& error) {
        const SdlFace* face = sdlFace();
        return face && face->copyText(text, error);
    };
    d.hooks.preferredLanguage = [] {
        const SdlFace* face = sdlFace();
        return face ? face->preferredLanguage() : std::string();
    };
    return d;
}

desktop::DesktopDevice* desktopDevice() { return dynamic_cast<desktop::DesktopDevice*>(&kel::device()); }

std::optional<std::string> deviceOpenedUrl() {
    if (auto* d = desktopDevice()) return d->lastOpenedUrl();
    return std::nullopt;
}

namespace {
struct ShotsHeadStart final : PlatformHeadStart {
    std::unique_ptr<LoadingShots> shots;
};
}  // namespace

std::unique_ptr<PlatformHeadStart> startPlatformEarly(const Options& o, bool takesScreenshots) {
    if (o.window || !takesScreenshots) return nullptr;
    int w = o.width, h = o.height;
    sizes::check(w, h, sizes::kFrameW, sizes::kFrameH, nullptr);  // the frame says what was wrong
    auto early = std::make_unique<ShotsHeadStart>();
    early->shots = std::make_unique<LoadingShots>(w, h, settings().fontFile);
    return early;
}

std::unique_ptr<Platform> makePlatform(const Options& o, bool forScript,
                                       std::unique_ptr<PlatformHeadStart> early) {
    std::string font;
    font = settings().fontFile;
    bool window = forScript ? o.window : !o.headless;
    PlatformParts parts;
    // The frame belongs to the platform made below, so it never outlives it.
    auto made = std::make_shared<SdlBacked*>(nullptr);
    if (window) {
        const SdlFace* face = sdlFace();
        if (!face) return nullptr;
        parts = face->window(o.width, o.height, font, openSound);
    } else {
        // The frame answers picture sizes itself; SDL loads only if the game
        // draws a frame of its own, once the screenshots' writer has loaded it.
        parts.renderer = std::make_unique<HeadlessFrame>(o.width, o.height, font, [made] {
            if (*made) (*made)->settleShotsStart();
        });
        parts.audio = std::make_unique<NullAudio>();
        parts.events = std::make_unique<NullEvents>();
        parts.clock = std::make_unique<ManualClock>();
    }
    if (!parts.renderer) return nullptr;
    auto p = std::make_unique<SdlBacked>(std::move(parts), deviceConfig(o, forScript, window));
    *made = p.get();
    if (auto* shots = dynamic_cast<ShotsHeadStart*>(early.get())) p->useScreenshots(std::move(shots->shots));
    p->windowed = window;
    return p;
}

}  // namespace kel::app
