// The one renderer of the game, drawing through an SDL renderer: a window's
// (accelerated or software) or an off-screen surface's. A window's frame is
// drawn into a render target of the output size, so a screenshot reads the
// very pixels the player saw, and the window only gets a copy at present();
// off screen the frame is drawn straight into the output surface, in the
// target's format, so the same drawing makes the same pixels.
#pragma once
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/DrawList.h"
#include "engine/backend/Renderer.h"
#include "platform/sdl/FramePixels.h"
#include "platform/sdl/PictureCache.h"
#include "platform/sdl/Sizes.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_Window;
struct _TTF_Font;

namespace kel {

class SdlRenderer final : public IRenderer {
public:
    /// Draws with `renderer`. `window` is the window it shows on, or null off
    /// screen, where the output is `width` x `height`. `owner` keeps the SDL
    /// renderer and what it draws on alive until this object is gone.
    SdlRenderer(SDL_Renderer* renderer, SDL_Window* window, int width, int height,
                std::shared_ptr<void> owner);
    ~SdlRenderer() override;
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    int width() const override;
    int height() const override;
    /// Rasterises (or reads from the cache) every picture of the frame that
    /// is not ready at the size it is shown at, side by side on the
    /// machine's cores.
    ///
    /// In a window a picture whose exact raster would have to be made or
    /// decoded from the data folder shows a stand-in meanwhile: a raster of
    /// it made already, or the shipped raster nearest its size, scaled. The
    /// exact one is made off the frame thread and takes the stand-in's place
    /// on a later frame (picturesChanged() asks for that frame, and a still
    /// window is woken for it). A screenshot never shows a stand-in.
    void preparePictures(const std::vector<PictureUse>& uses) override;
    void begin(Color clear) override;
    bool imageSize(const std::string& path, float& w, float& h) override;
    bool hasImage(const std::string& path) const override;
    bool addPicture(const std::string& path, const std::string& bytes, float& w, float& h) override;
    /// Bytes of picture textures held now (for tests and benchmarks).
    size_t pictureBytes() const { return pictureBytes_; }
    void setPictureBudget(size_t bytes) { pictureBudget_ = bytes; }
    size_t pictureBudget() const { return pictureBudget_; }
    /// Keeps vector pictures, once rasterised, as PNG files in the data
    /// folder (named by the source's content and the pixel size), so a later
    /// run decodes them instead of rasterising again.
    void setPictureCache(bool on) { pictureCache_ = on; }
    /// The most bytes the cache's files may take together.
    void setPictureCacheLimit(size_t bytes) { cache_.setLimit(bytes); }
    /// Pictures rasterised and cached pictures decoded so far (for tests and benchmarks).
    int picturesRasterised() const { return rasterised_; }
    int picturesFromCache() const { return fromCache_; }
    /// Pictures decoded from the rasters that ship with the assets.
    int picturesBaked() const { return fromBaked_; }
    /// Whether the last frame drawn shows a stand-in for some picture.
    bool showsStandIn() const { return standInsShown_; }
    /// Exact rasters being made off the frame thread now; those made wait
    /// for the next frame drawn (for tests and benchmarks).
    int picturesAhead() const;
    void drawImage(const std::string& path, const Rect& dst, Color tint, bool flipX, bool flipY) override;
    void fillRect(const Rect& dst, Color color) override;
    void drawRing(Vec2 centre, float radius, float thickness, Color color) override;
    void drawText(const TextDraw& text) override;
    void present() override;
    bool saveScreenshot(const std::string& file) override;
    /// Reads the last drawn frame into `frame` (its memory reused); false
    /// with the reason in `why`.
    bool readFrame(FramePixels& frame, std::string& why);
    /// Off screen: draws into `output` itself (ARGB8888, kept alive by the
    /// renderer's owner) with no render target between, so a frame can be
    /// read where it was drawn.
    void drawStraightInto(SDL_Surface* output);
    /// The last drawn frame where it lies, when drawn straight into an
    /// output; valid until the next frame is begun.
    bool frameInPlace(FrameView& frame) const;

    /// Uses this font file for text (a setting); empty: the system Japanese font.
    void setFontFile(const std::string& file);
    /// Whether the current font draws every code point of `utf8`; `missing`
    /// lists the ones it lacks as "U+XXXX".
    bool hasGlyphs(const std::string& utf8, std::string* missing);
    /// The lines `text` is drawn as at `fontSize` in a box `boxWidth` wide
    /// (0 or less: no wrapping).
    std::vector<std::string> layoutLines(const std::string& text, float fontSize, float boxWidth);
    /// How `text` is drawn at `fontSize` in a box `boxWidth` wide, its lines
    /// `lineSpacing` font sizes apart: its lines,
    /// the widest line's width and the block's height, in pixels, as drawText
    /// places them (a word wider than the box stays whole, so may be wider).
    struct TextExtent {
        std::vector<std::string> lines;
        int widest = 0;
        int height = 0;
    };
    TextExtent textExtent(const std::string& text, float fontSize, float boxWidth, float lineSpacing);

private:
    // A vector picture is rasterised at the scale it is shown at (rounded
    // up to a sixteenth), so its pixels follow the output, not its design
    // size; when the output size changes it is rasterised again on its next draw.
    struct Picture {
        bool missing = false;
        bool svg = false;
        float w = 0, h = 0;              // natural size, in design pixels
        SDL_Texture* texture = nullptr;  // null until first drawn
        int texW = 0, texH = 0;
        float scale = 0;     // of the texture against the natural size
        bool stale = false;  // the output size changed since it was rasterised
        bool opaque = false;
        uint64_t lastUsed = 0;  // the frame that last drew or measured it
        // The scale of the exact raster being made off the frame thread,
        // while the texture stands in for it; 0: none is.
        float ahead = 0;
    };
    struct LineTexture {
        SDL_Texture* texture = nullptr;
        int w = 0, h = 0;
    };
    using LineList = std::list<std::pair<std::string, LineTexture>>;

    struct RasterJob;
    Picture& picture(const std::string& path);
    /// The scale a vector picture is rasterised at to be shown over `dst`.
    float shownScale(const Picture& pic, const Rect& dst) const;
    static bool needsRaster(const Picture& pic, float scale);
    /// needsRaster, counting an exact raster on its way as ready.
    static bool wantsRaster(const Picture& pic, float scale);
    /// About the bytes of `pic`'s texture at `scale`.
    static size_t textureBytes(const Picture& pic, float scale);
    bool rasterise(const std::string& path, Picture& pic, float scale);
    /// Rasterising in three steps, so that the middle one, the pixels, can
    /// run on any thread: what to make (frame thread), the pixels, the texture
    /// (frame thread).
    bool planRaster(RasterJob& job);
    static void makePixels(RasterJob& job);
    bool finishRaster(RasterJob& job);
    /// The rest of finishRaster, once `pic` has its texture.
    bool placed(Picture& pic, const RasterJob& job);
    void dropTexture(Picture& pic);
    /// In a window: whether `job` (planned) may be made off the frame thread
    /// while a stand-in shows.
    bool mayWait(const RasterJob& job) const;
    /// Makes the pixels of `job` on a pool thread; takeAhead() places them.
    void sendAhead(std::unique_ptr<RasterJob> job);
    /// Places the exact rasters made off the frame thread that are still
    /// wanted: all of them, or about a frame's worth of texture uploads.
    void takeAhead(bool all);
    /// Draws the last frame again, every stand-in replaced by its exact
    /// raster (made here when it is not ready), for a screenshot.
    void drawExact();
    bool ensureTarget();
    _TTF_Font* font(int px);
    const std::vector<std::string>& layout(_TTF_Font* font, int px, const std::string& text, float boxWidth);
    const LineTexture* lineTexture(_TTF_Font* font, int px, const std::string& line);
    void dropFonts();

    SDL_Renderer* renderer_;
    SDL_Window* window_;
    int fixedW_, fixedH_;
    std::shared_ptr<void> owner_;

    SDL_Texture* target_ = nullptr;
    SDL_Surface* output_ = nullptr;  // drawn into straight, off screen
    int targetW_ = 0, targetH_ = 0;
    bool targetFailed_ = false;

    std::unordered_map<std::string, Picture> pictures_;
    std::unordered_map<std::string, std::string> added_;  // path -> PNG bytes given by addPicture
    FramePixels shot_;                                    // kept for the next screenshot of the same size
    /// The file name and bytes a picture is made from: an asset, or bytes given by addPicture.
    bool source(const std::string& path, std::string& file, std::string& bytes);
    /// Pictures beyond this many bytes of texture are let go, least recently
    /// used first (never one the current frame uses); a view entered again
    /// loads them anew. Keeps a long game's memory flat.
    size_t pictureBudget_ = sizes::kPictureBudget;
    size_t pictureBytes_ = 0;
    uint64_t frame_ = 1;
    void trimPictures();
    bool pictureCache_ = false;
    PictureCache cache_;
    int rasterised_ = 0, fromCache_ = 0, fromBaked_ = 0;
    int outputW_ = 0, outputH_ = 0;  // the output size pictures were last rasterised for

    struct Ahead;
    std::shared_ptr<Ahead> ahead_;  // shared with the jobs on the pool's threads
    uint32_t wakeEvent_ = 0;        // pushed when an exact raster is made, to wake a still window
    bool standInsShown_ = false;    // by the frame drawn last
    // The frame drawn last, in a window: drawn again with exact pictures in
    // place of stand-ins for a screenshot.
    std::vector<DrawCall> ops_;
    Color clear_{};
    bool replaying_ = false;

    std::string fontSetting_;
    std::string fontFile_;
    std::string fontLanguage_;  // the language fontFile_ was chosen for
    bool fontResolved_ = false;
    bool fontBroken_ = false;
    std::map<int, _TTF_Font*> fonts_;
    std::unordered_map<std::string, std::vector<std::string>> layouts_;
    LineList lineLru_;
    std::unordered_map<std::string, LineList::iterator> lineIndex_;
};

}  // namespace kel
