// What the engine needs from the machine it runs on: a surface to draw on,
// a way to play sounds, and a stream of input and application events. The
// desktop window, the headless runner and tests each provide their own.
#pragma once
#include <string>
#include <vector>

#include "engine/Math.h"

namespace kel {

enum class TextAlign { Left, Center, Right };

/// One block of text to draw: laid out in `box` (screen pixels), broken at
/// "\n" and wherever a line would overflow the box width.
struct TextDraw {
    std::string text;
    float fontSize = 32;  // pixels
    Rect box;             // screen pixels, top-left origin
    Color color;
    TextAlign align = TextAlign::Center;
    float lineSpacing = 1.2f;  // multiple of the font size
};

/// Draws one frame in screen pixels (origin top-left, y down).
class IRenderer {
public:
    virtual ~IRenderer() = default;
    /// Output size in pixels.
    virtual int width() const = 0;
    virtual int height() const = 0;
    /// Starts a frame cleared to `clear`.
    virtual void begin(Color clear) = 0;
    /// Natural size of the picture at an asset path such as "Images/map_01_01".
    /// Loads it on first use; false when the picture does not exist or cannot be read.
    virtual bool imageSize(const std::string& path, float& w, float& h) = 0;
    /// True when the picture was loaded (or found missing) already, so using
    /// it costs no load.
    virtual bool hasImage(const std::string& path) const = 0;
    /// Draws a picture stretched over `dst`, tinted (colour multiply, alpha).
    virtual void drawImage(const std::string& path, const Rect& dst, Color tint, bool flipX, bool flipY) = 0;
    virtual void fillRect(const Rect& dst, Color color) = 0;
    /// A ring of the given outer radius and thickness, in pixels.
    virtual void drawRing(Vec2 centre, float radius, float thickness, Color color) = 0;
    virtual void drawText(const TextDraw& text) = 0;
    /// Ends the frame and shows it (a no-op off screen).
    virtual void present() = 0;
    /// Writes the last drawn frame as a PNG; false on failure.
    virtual bool saveScreenshot(const std::string& file) = 0;
};

/// Plays short clips by asset path ("Sounds/start"), overlapping.
class IAudio {
public:
    virtual ~IAudio() = default;
    virtual void play(const std::string& path) = 0;
    /// Pauses or resumes everything that is playing (the app went to the background).
    virtual void setPaused(bool paused) = 0;
};

struct AppEvent {
    enum Kind { PointerDown, PointerUp, PointerMove, Quit, Back, Background, Foreground, Resized };
    Kind kind;
    float x = 0, y = 0;  // screen pixels for pointer events
};

/// Source of input and application events, drained once per frame.
class IEventSource {
public:
    virtual ~IEventSource() = default;
    virtual void poll(std::vector<AppEvent>& out) = 0;
};

}  // namespace kel

namespace kel {

/// Wall-clock time for pacing a real window; the game logic never reads it.
class IClock {
public:
    virtual ~IClock() = default;
    /// Seconds since an arbitrary start, monotonic.
    virtual double now() = 0;
    virtual void sleep(double seconds) = 0;
};

}  // namespace kel
