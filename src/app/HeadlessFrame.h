// The game's renderer in a headless run. It answers the sizes of pictures
// from their files, as the drawing renderer does, without decoding or
// rasterising them, so a run that never looks at a pixel (most tests) never
// pays for it. A frame the game draws (a screenshot, the picture it shares)
// is drawn by an off-screen SDL renderer made on the first such frame.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/backend/Renderer.h"

namespace kel::app {

class HeadlessFrame final : public IRenderer {
public:
    /// Frames of w x h (checked as the platform checks --size); text in
    /// `fontFile` (empty: the system Japanese font).
    HeadlessFrame(int w, int h, std::string fontFile);
    ~HeadlessFrame() override;

    int width() const override { return w_; }
    int height() const override { return h_; }
    bool imageSize(const std::string& path, float& w, float& h) override;
    bool hasImage(const std::string& path) const override { return sizes_.count(path) != 0; }
    /// Checked by decoding, as the drawing renderer checks them.
    bool addPicture(const std::string& path, const std::string& bytes, float& w, float& h) override;
    void preparePictures(const std::vector<PictureUse>& uses) override;
    void begin(Color clear) override;
    void drawImage(const std::string& path, const Rect& dst, Color tint, bool flipX, bool flipY) override;
    void fillRect(const Rect& dst, Color color) override;
    void drawRing(Vec2 centre, float radius, float thickness, Color color) override;
    void drawText(const TextDraw& text) override;
    void present() override;
    bool saveScreenshot(const std::string& file) override;

    /// The renderer that draws the frames the game draws itself, made now if
    /// it is not yet (for benchmarks that count its pictures); null when the
    /// off-screen frame cannot be made.
    IRenderer* drawing() { return drawer(); }

private:
    struct Size {
        bool found = false;
        float w = 0, h = 0;
    };
    /// The drawing renderer, made on first use; null when it cannot be.
    IRenderer* drawer();
    /// Runs `call` on the drawing renderer; what it logs that the log holds
    /// already (a broken picture named when its size was read) is dropped.
    template <class Call>
    void draw(Call&& call);

    int w_, h_;
    std::string fontFile_;
    std::unordered_map<std::string, Size> sizes_;  // a missing picture too: one log line a path
    std::unordered_map<std::string, std::string> added_;
    std::unique_ptr<IRenderer> drawer_;
    bool drawerTried_ = false;
};

}  // namespace kel::app
