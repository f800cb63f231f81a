// The platform of one run, as the options ask: a real window paced to real
// time, or an off-screen frame running as fast as the CPU allows.
#pragma once
#include <memory>
#include <optional>
#include <string>

#include "app/Options.h"
#include "engine/Engine.h"
#include "engine/backend/Renderer.h"
#include "engine/backend/Audio.h"
#include "engine/backend/Events.h"
#include "engine/backend/Clock.h"

namespace kel {
struct PlatformParts;
namespace desktop {
struct DesktopConfig;
class DesktopDevice;
}  // namespace desktop
}  // namespace kel

namespace kel::app {

class Platform {
public:
    virtual ~Platform() = default;
    virtual IRenderer* renderer() = 0;
    virtual IAudio* audio() = 0;
    virtual IEventSource* events() = 0;
    virtual IClock* clock() = 0;
    /// In a window: draws what changed and waits out the rest of the frame.
    virtual void paceAndPresent(Engine& engine) = 0;
    /// Between two sessions (restart, kill): forgets queued input.
    virtual void reset() {}
    /// Blocks until platform input arrives or `seconds` pass (a still window
    /// costs no CPU); the input stays queued for the next frame.
    virtual void waitForInput(double seconds) { clock()->sleep(seconds); }
    /// Resizes the window (at least the minimum size); false off screen.
    virtual bool resize(int w, int h) {
        (void)w;
        (void)h;
        return false;
    }
    /// Brings the window forward (another copy of the game was started);
    /// nothing off screen.
    virtual void raise() {}
    /// Draws the engine's frame as it is now and writes it to `file` as a
    /// PNG. False, with the reason in `why`.
    bool screenshot(Engine& engine, const std::string& file, std::string& why) {
        engine.render(true);
        if (renderer() && renderer()->saveScreenshot(file)) return true;
        why = "see the log";
        return false;
    }
    bool windowed = false;
};

/// Null when the platform cannot start (no window could be opened). The
/// platform installs its device services as kel::device() while it lives.
std::unique_ptr<Platform> makePlatform(const Options& options, bool forScript);
/// True when the run's own settings file (--settings) names the feed host in
/// force, as a test serving its own feed does.
bool runNamesFeedHost(const Options& options);
/// The desktop device services the options ask for. A run without a window
/// is offline unless runNamesFeedHost().
desktop::DesktopConfig deviceConfig(const Options& options, bool forScript, bool window);
/// The desktop device in force, or null when another device is installed.
desktop::DesktopDevice* desktopDevice();
/// The last address the platform's device let through ("" before any), or
/// nullopt when the device in force keeps no record.
std::optional<std::string> deviceOpenedUrl();

}  // namespace kel::app
