// A renderer that draws nothing and remembers what it was asked to draw, for
// engine and game tests that run headless logic without any graphics library.
#pragma once
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/backend/Renderer.h"

namespace kel {

/// Answers picture sizes from the asset's declared size and keeps the draw
/// calls of the last frame as text lines a test can read.
///
/// Frame thread only, like every renderer. Owns nothing but its records. No
/// call throws: a picture whose size cannot be read is "missing" (imageSize
/// is false, drawImage records it all the same); a screenshot writes nothing
/// and returns false.
class NullRenderer final : public IRenderer {
public:
    explicit NullRenderer(int width = 720, int height = 1152) : width_(width), height_(height) {}

    int width() const override { return width_; }
    int height() const override { return height_; }
    void setSize(int width, int height) {
        width_ = width;
        height_ = height;
    }
    void begin(Color clear) override;
    /// The SVG's width and height attributes or the PNG header's size, read
    /// through the file system once per path.
    bool imageSize(const std::string& path, float& w, float& h) override;
    bool hasImage(const std::string& path) const override { return sizes_.count(path) != 0; }
    /// Takes bytes that start as a PNG does and keeps the size its header declares.
    bool addPicture(const std::string& path, const std::string& bytes, float& w, float& h) override;
    void drawImage(const std::string& path, const Rect& dst, Color tint, bool flipX, bool flipY) override;
    void fillRect(const Rect& dst, Color color) override;
    void drawRing(Vec2 centre, float radius, float thickness, Color color) override;
    void drawText(const TextDraw& text) override;
    void present() override;
    bool saveScreenshot(const std::string& file) override;

    /// The calls of the frame being drawn, one line each, such as
    /// "image Images/x 0,0 720x1152 a=1" or "fill 0,0 720x1152 a=0.5".
    const std::vector<std::string>& calls() const { return current_; }
    /// The calls of the last presented frame.
    const std::vector<std::string>& lastFrame() const { return presented_; }
    int framesPresented() const { return presents_; }
    /// Pictures whose size was read (a renderer with pictures would load them here).
    int picturesRead() const { return reads_; }

private:
    struct Size {
        bool found = false;
        float w = 0, h = 0;
    };
    const Size& size(const std::string& path);

    int width_, height_;
    std::unordered_map<std::string, Size> sizes_;
    std::vector<std::string> current_, presented_;
    int presents_ = 0;
    int reads_ = 0;
};

}  // namespace kel
