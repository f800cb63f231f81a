// The renderer on the page's canvas (2D context). Pictures are decoded by
// the browser from the packed SVG bytes; their natural size is known from
// the SVG itself at once, while drawing waits for the decode, so the first
// frames of a new view may lack a picture and the frame is drawn again when
// it arrives. Text is laid out here exactly as the desktop lays it out,
// measured by the page's Japanese web font.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <unordered_map>
#include <vector>

#include "engine/Assets.h"
#include "engine/Catalogue.h"
#include "engine/Log.h"
#include "engine/TextLayout.h"
#include "engine/backend/FileSystem.h"
#include "platform/web/WebJs.h"
#include "platform/web/WebPlatform.h"

namespace kel::web {
namespace {

constexpr int kMaxFontPx = 512;

class CanvasRenderer final : public IRenderer {
public:
    CanvasRenderer(int w, int h, bool fitPage) {
        if (!fitPage && (w <= 0 || h <= 0)) {
            w = 720;
            h = 1152;
        }
        kel_canvas_open(w, h, fitPage ? 1 : 0);
    }
    int width() const override { return kel_canvas_width(); }
    int height() const override { return kel_canvas_height(); }
    void begin(Color clear) override { kel_begin(clear.r, clear.g, clear.b, clear.a); }

    bool imageSize(const std::string& path, float& w, float& h) override {
        const Picture& pic = picture(path);
        if (pic.id < 0) return false;
        return kel_picture_size(pic.id, &w, &h) != 0;
    }
    // Fetched pictures (house-ad icons) are PNGs: the size is read from the
    // header at once, the browser decodes the rest.
    bool addPicture(const std::string& path, const std::string& bytes, float& w, float& h) override {
        static const unsigned char kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
        auto u32 = [&](size_t at) {
            return uint32_t(static_cast<unsigned char>(bytes[at])) << 24 |
                   uint32_t(static_cast<unsigned char>(bytes[at + 1])) << 16 |
                   uint32_t(static_cast<unsigned char>(bytes[at + 2])) << 8 |
                   uint32_t(static_cast<unsigned char>(bytes[at + 3]));
        };
        bool png = bytes.size() >= 24 &&
                   std::equal(kSignature, kSignature + 8, bytes.begin(),
                              [](unsigned char a, char b) { return a == static_cast<unsigned char>(b); }) &&
                   bytes.compare(12, 4, "IHDR") == 0;
        uint32_t pw = png ? u32(16) : 0, ph = png ? u32(20) : 0;
        if (pw == 0 || ph == 0 || pw > 16384 || ph > 16384) {
            log::error("picture unreadable: " + path + " (not a PNG of a sensible size)");
            return false;
        }
        kel_picture_forget(path.c_str());
        int id = kel_picture_open(path.c_str(), bytes.data(), static_cast<int>(bytes.size()));
        kel_picture_set_size(id, static_cast<float>(pw), static_cast<float>(ph));
        pictures_[path] = Picture{id, false};
        w = static_cast<float>(pw);
        h = static_cast<float>(ph);
        return true;
    }
    bool hasImage(const std::string& path) const override {
        auto found = pictures_.find(path);
        return found != pictures_.end() && (found->second.id < 0 || kel_picture_state(found->second.id) != 0);
    }
    void drawImage(const std::string& path, const Rect& dst, Color tint, bool flipX, bool flipY) override {
        if (dst.w <= 0 || dst.h <= 0 || tint.a <= 0) return;
        Picture& pic = picture(path);
        if (pic.id < 0) return;
        int state = kel_picture_state(pic.id);
        if (state < 0) {
            if (!pic.reported) log::error("picture missing: " + path);
            pic.reported = true;
            return;
        }
        if (state == 0) return;  // still decoding: the frame is drawn again when it arrives
        kel_draw_picture(pic.id, dst.x, dst.y, dst.w, dst.h, tint.r, tint.g, tint.b, tint.a, flipX, flipY);
    }
    void fillRect(const Rect& dst, Color c) override {
        if (dst.w <= 0 || dst.h <= 0 || c.a <= 0) return;
        kel_fill_rect(dst.x, dst.y, dst.w, dst.h, c.r, c.g, c.b, c.a);
    }
    void drawRing(Vec2 centre, float radius, float thickness, Color c) override {
        if (radius <= 0 || thickness <= 0 || c.a <= 0) return;
        kel_draw_ring(centre.x, centre.y, radius, thickness, c.r, c.g, c.b, c.a);
    }
    void drawText(const TextDraw& text) override {
        if (text.text.empty() || text.color.a <= 0) return;
        // The face follows the player's language, settled at the game's start.
        if (catalogue::language() != faceLanguage_) {
            faceLanguage_ = catalogue::language();
            kel_use_latin_face(faceLanguage_ != "ja");
            metrics_.clear();
            layouts_.clear();
        }
        int px = std::clamp(static_cast<int>(std::lround(text.fontSize)), 1, kMaxFontPx);
        const Metrics& m = metrics(px);
        const std::vector<std::string>& lines = layout(px, text.text, text.box.w);
        float advance = text.lineSpacing * px;
        float blockH = (lines.size() - 1) * advance + m.height;
        float top = text.box.y + (text.box.h - blockH) / 2;
        for (size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].empty()) continue;
            float w = std::ceil(measure(px, lines[i]));
            float x = text.box.x;
            if (text.align == TextAlign::Center) x += (text.box.w - w) / 2;
            if (text.align == TextAlign::Right) x += text.box.w - w;
            float lineTop = std::round(top + i * advance);
            kel_draw_text_line(lines[i].c_str(), px, std::round(x), lineTop + m.ascent, text.color.r,
                               text.color.g, text.color.b, text.color.a);
        }
    }
    void present() override {}  // the page shows the canvas as it is
    bool saveScreenshot(const std::string& file) override {
        if (kel_screenshot(file.c_str())) return true;
        log::error("screenshot could not be written: " + file);
        return false;
    }

private:
    struct Picture {
        int id = -1;  // -1: no such picture
        bool reported = false;
    };
    struct Metrics {
        float ascent = 0, height = 0;
    };

    Picture& picture(const std::string& path) {
        auto found = pictures_.find(path);
        if (found != pictures_.end()) return found->second;
        Picture& pic = pictures_[path];  // a missing picture is remembered too: one log line per path
        std::string file = assets::imageAsset(path);
        std::string bytes;
        if (!file.empty() && fileSystem().readAsset(file, bytes)) {
            pic.id = kel_picture_open(file.c_str(), bytes.data(), static_cast<int>(bytes.size()));
        } else {
            log::error("picture missing: " + path);
            pic.reported = true;
        }
        return pic;
    }

    const Metrics& metrics(int px) {
        auto found = metrics_.find(px);
        if (found != metrics_.end()) return found->second;
        Metrics m;
        kel_font_metrics(px, &m.ascent, &m.height);
        m.ascent = std::round(m.ascent);
        m.height = std::round(m.height);
        return metrics_.emplace(px, m).first->second;
    }

    float measure(int px, const std::string& s) { return s.empty() ? 0.0f : kel_text_width(s.c_str(), px); }

    // Lines as the desktop breaks them: at "\n", and where a line would
    // overflow the box; a Latin word is kept whole when the line has a space.
    const std::vector<std::string>& layout(int px, const std::string& text, float boxWidth) {
        int maxW = boxWidth > 0 ? static_cast<int>(std::floor(boxWidth + 0.01f)) : 0;
        std::string key = std::to_string(px) + '|' + std::to_string(maxW) + '|' + text;
        auto found = layouts_.find(key);
        if (found != layouts_.end()) return found->second;
        if (layouts_.size() >= 512) layouts_.clear();
        std::vector<std::string> lines = kel::text::breakLines(
            text, maxW, [&](const std::string& s) { return std::ceil(measure(px, s)); });
        return layouts_.emplace(std::move(key), std::move(lines)).first->second;
    }

    std::unordered_map<std::string, Picture> pictures_;
    std::string faceLanguage_ = "ja";  // the page starts in the Japanese face
    std::unordered_map<int, Metrics> metrics_;
    std::unordered_map<std::string, std::vector<std::string>> layouts_;
};

// Web Audio: clips decoded by the browser from the WAV files, all of them
// as soon as they arrive, so a play asked for before its clip is ready waits
// for it instead of being dropped. The page fetches the sound files after
// the first frame; until they are all in, an absent file is not yet missing.
class PageAudio final : public IAudio {
public:
    void play(const std::string& path) override {
        bool& reported = reported_[path];
        if (reported) return;
        int r = kel_sound_play((path + ".wav").c_str());
        if (r > 0) return;
        log::error((r == 0 ? "sound missing: " : "sound unreadable: ") + path);
        reported = true;
    }
    void setPaused(bool paused) override { kel_audio_pause(paused ? 1 : 0); }

private:
    std::unordered_map<std::string, bool> reported_;  // one log line per broken path
};

// Pointer, visibility and size events of the page, in canvas pixels.
class PageEvents final : public IEventSource {
public:
    explicit PageEvents(bool live) : live_(live) {}
    void poll(std::vector<AppEvent>& out) override {
        float buf[3 * 64];
        for (;;) {
            int n = kel_events_take(buf, 64);
            if (live_)
                for (int i = 0; i < n; ++i) {
                    AppEvent e{static_cast<AppEvent::Kind>(static_cast<int>(buf[i * 3])), buf[i * 3 + 1],
                               buf[i * 3 + 2]};
                    out.push_back(e);
                }
            if (n < 64) break;
        }
    }

private:
    bool live_;  // a drive script plays without the page's input
};

class PageClock final : public IClock {
public:
    double now() override { return kel_now(); }
    void sleep(double) override {}  // the browser paces frames; the page never blocks
};

}  // namespace

PageParts makePageParts(int w, int h, bool fitPage) {
    PageParts p;
    p.renderer = std::make_unique<CanvasRenderer>(w, h, fitPage);
    p.audio = std::make_unique<PageAudio>();
    p.events = std::make_unique<PageEvents>(fitPage);
    p.clock = std::make_unique<PageClock>();
    return p;
}

bool picturesArrived() { return kel_pictures_arrived() != 0; }

bool audioPaused() { return kel_audio_paused() != 0; }

void startFrames() { kel_frames_start(); }

void stopFrames() { kel_frames_stop(); }

void sleepFrames(double seconds) { kel_frames_sleep(seconds * 1000); }

std::string pageParam(const std::string& name) {
    char* v = kel_page_param(name.c_str());
    std::string s = v ? v : "";
    std::free(v);
    return s;
}

void reportExit(int code) { kel_report_exit(code); }

}  // namespace kel::web
