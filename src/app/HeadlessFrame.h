// The game's renderer in a headless run. It answers the sizes of pictures
// from their files, as the drawing renderer does, without the picture and
// font libraries, so a run that never looks at a pixel never loads them. A
// frame the game draws itself (the picture it shares) is drawn by a
// renderer of the SDL platform made on the first such frame.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/backend/Renderer.h"

namespace kel::app {

class HeadlessFrame final : public IRenderer {
public:
    /// Frames of w x h (checked as the platform checks --size); text in
    /// `fontFile` (empty: the system Japanese font). `beforeDrawing` runs
    /// before the drawing renderer is first made.
    HeadlessFrame(int w, int h, std::string fontFile, std::function<void()> beforeDrawing = {});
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

    /// The pictures given by addPicture, by path, and a count that changes
    /// whenever one is given.
    const std::unordered_map<std::string, std::string>& addedPictures() const { return added_; }
    uint64_t addedVersion() const { return addedVersion_; }
    /// The renderer that draws the frames the game draws itself, made now if
    /// it is not yet (for benchmarks that count its pictures); null when the
    /// SDL platform cannot be loaded.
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
    std::function<void()> beforeDrawing_;
    std::unordered_map<std::string, Size> sizes_;  // a missing picture too: one log line a path
    std::unordered_map<std::string, std::string> added_;
    uint64_t addedVersion_ = 0;
    std::unique_ptr<IRenderer> drawer_;
    bool drawerTried_ = false;
};

}  // namespace kel::app
