#include "app/Platforms.h"

#include "app/AdSwitches.h"
#include "engine/Log.h"
#include "platform/sdl/SdlPlatform.h"
#include "state/Settings.h"

namespace kel::app {

AdSwitches& adSwitches() { return ads::standInSwitches(); }

namespace {

class SdlBacked : public Platform {
public:
    explicit SdlBacked(PlatformParts p) : parts_(std::move(p)) {}
    IRenderer* renderer() override { return parts_.renderer.get(); }
    IAudio* audio() override { return parts_.audio.get(); }
    IEventSource* events() override { return parts_.events.get(); }
    IClock* clock() override { return parts_.clock.get(); }
    void paceAndPresent(Engine& engine) override {
        if (!windowed) return;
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

private:
    PlatformParts parts_;
    double next_ = 0;
};

}  // namespace

std::unique_ptr<Platform> makePlatform(const Options& o, bool forScript) {
    std::string font;
    font = settings().fontFile;
    bool window = forScript ? o.window : !o.headless;
    PlatformParts parts =
        window ? makeWindowPlatform(o.width, o.height, font) : makeHeadlessPlatform(o.width, o.height, font);
    if (!parts.renderer) return nullptr;
    auto p = std::make_unique<SdlBacked>(std::move(parts));
    p->windowed = window;
    return p;
}

}  // namespace kel::app
