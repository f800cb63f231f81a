// Builds the desktop platform for the app layer: a real window with sound, or
// an off-screen frame for scripts and tests, drawn by the same renderer.
// The parts share the SDL libraries; SDL shuts down when the last part goes,
// so the parts may be dropped in any order and a platform built again.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/backend/Renderer.h"
#include "engine/backend/Audio.h"
#include "engine/backend/Events.h"
#include "engine/backend/Clock.h"

namespace kel {

class SdlRenderer;

struct PlatformParts {
    std::unique_ptr<IRenderer> renderer;  // a kel::SdlRenderer
    std::unique_ptr<IAudio> audio;
    std::unique_ptr<IEventSource> events;
    std::unique_ptr<IClock> clock;
    /// Sets the window's size as a player dragging its edge would (kept at
    /// least the minimum) and waits until the window has it; false off screen.
    std::function<bool(int w, int h)> resizeWindow;
    /// Brings the window in front of the others, as far as the desktop lets
    /// a program do that; unset off screen.
    std::function<void()> raiseWindow;
};

/// The smallest window the game can still be played in: half the default.
constexpr int kMinWindowW = 225, kMinWindowH = 360;

/// Makes the window's sound once the window is open; empty, or a null
/// result: NullAudio.
using AudioMaker = std::function<std::unique_ptr<IAudio>()>;

/// A resizable window "Kelvarro" of w x h (0 or less: 450 x 720) with the
/// sound `makeAudio` opens, mouse and touch, and a real-time clock.
/// `fontFile` empty: the system Japanese font. When no window can be opened
/// the error is logged and every part is null.
PlatformParts makeWindowPlatform(int w, int h, const std::string& fontFile, const AudioMaker& makeAudio);

/// An off-screen w x h frame (0 or less: 720 x 1152), no audio device
/// (NullAudio), no input of its own (NullEvents), and a ManualClock.
PlatformParts makeHeadlessPlatform(int w, int h, const std::string& fontFile);

/// The renderer of makeHeadlessPlatform alone: an off-screen w x h frame (0
/// or less: 720 x 1152). Null, with the error logged, when the frame cannot be made.
std::unique_ptr<SdlRenderer> makeOffscreenRenderer(int w, int h, const std::string& fontFile);

/// Whether the font (`fontFile`, or the system Japanese font when empty) has
/// every code point of `utf8`; `missing` lists absent ones as "U+XXXX".
bool fontHasGlyphs(const std::string& fontFile, const std::string& utf8, std::string* missing);

/// Reads a PNG (or any picture file) as tightly packed RGBA rows, for checking
/// screenshots; false when it cannot be read.
bool readPicturePixels(const std::string& file, int& w, int& h, std::vector<uint8_t>& rgba);

}  // namespace kel
