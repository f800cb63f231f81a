// The surface the game is drawn on. The desktop window, the off-screen
// frame of headless runs, the browser canvas and the null renderer of tests
// each implement it. Every call is made on the frame thread.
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

/// A picture the coming frame draws: its path (valid during the call), where
/// it lands on screen and its tint.
struct PictureUse {
    const std::string* path = nullptr;
    Rect dst;
    Color tint;
};

/// Draws one frame in screen pixels (origin top-left, y down).
///
/// Frame thread only. The renderer owns every picture it loaded and lets
/// them go when it likes (least recently used first); callers hold paths,
/// never textures. No call throws: a picture that cannot be read draws
/// nothing and logs one line naming it; a failed screenshot returns false.
class IRenderer {
public:
    virtual ~IRenderer() = default;
    /// Output width in pixels.
    virtual int width() const = 0;
    /// Output height in pixels.
    virtual int height() const = 0;
    /// Gets every picture the coming frame draws ready at once, before
    /// `begin`: a renderer may load them side by side on several cores.
    /// Optional; `drawImage` loads whatever this did not.
    virtual void preparePictures(const std::vector<PictureUse>& uses) {}
    /// Starts a frame cleared to `clear`.
    virtual void begin(Color clear) = 0;
    /// Natural size of the picture at an asset path such as "Images/map_01_01".
    /// Loads it on first use; false when the picture does not exist or cannot be read.
    virtual bool imageSize(const std::string& path, float& w, float& h) = 0;
    /// True when the picture was loaded (or found missing) already, so using
    /// it costs no load.
    virtual bool hasImage(const std::string& path) const = 0;
    /// Makes encoded picture bytes (a PNG fetched from the network) drawable
    /// under `path` as if it were an asset, replacing an earlier picture of
    /// that path; `w` and `h` get its size in pixels. The renderer keeps the
    /// bytes, so a picture it let go comes back when drawn again. False, with
    /// nothing kept and one log line, when the bytes do not decode (or this
    /// renderer cannot take pictures this way).
    virtual bool addPicture(const std::string& path, const std::string& bytes, float& w, float& h) {
        return false;
    }
    /// Draws a picture stretched over `dst`, tinted (colour multiply, alpha).
    virtual void drawImage(const std::string& path, const Rect& dst, Color tint, bool flipX, bool flipY) = 0;
    /// Fills `dst` with a colour, blended by its alpha.
    virtual void fillRect(const Rect& dst, Color color) = 0;
    /// A ring of the given outer radius and thickness, in pixels.
    virtual void drawRing(Vec2 centre, float radius, float thickness, Color color) = 0;
    /// Lays out and draws a block of text in the game's Japanese font.
    virtual void drawText(const TextDraw& text) = 0;
    /// Ends the frame and shows it (a no-op off screen).
    virtual void present() = 0;
    /// Writes the last drawn frame as a PNG to a full file path; false on failure.
    virtual bool saveScreenshot(const std::string& file) = 0;
};

}  // namespace kel
