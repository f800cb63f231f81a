#include "platform/sdl/SdlPlatform.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/Log.h"
#include "engine/backend/FileSystem.h"
#include "platform/sdl/SdlAudio.h"
#include "platform/sdl/SdlEvents.h"
#include "platform/sdl/SdlFont.h"
#include "platform/sdl/SdlRenderer.h"
#include "platform/sdl/SdlSession.h"
#include "platform/sdl/Sizes.h"

namespace kel {
namespace {

using sizes::kFrameH;
using sizes::kFrameW;
using sizes::kMaxSide;
using sizes::kWindowH;
using sizes::kWindowW;

// Declared session first: it is released last, after the SDL objects.
struct WindowHost {
    std::shared_ptr<SdlSession> session;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    ~WindowHost() {
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
    }
};

struct HeadlessHost {
    std::shared_ptr<SdlSession> session;
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    void* pixels = nullptr;  // the block holding the surface's pixels, ours to free
    ~HeadlessHost() {
        if (renderer) SDL_DestroyRenderer(renderer);
        if (surface) SDL_FreeSurface(surface);
        std::free(pixels);
    }
};

// The frame's pixels come zeroed from the system, page by page as they are
// first drawn on: a run that never draws (a script without screenshots)
// never touches them. SDL's own surface would clear them all at once. They
// are aligned as SDL aligns its own: its drawing takes other (and not quite
// equal) paths on memory aligned otherwise.
SDL_Surface* untouchedSurface(int w, int h, void*& block) {
    const int pitch = w * 4;
    const size_t align = std::max<size_t>(SDL_SIMDGetAlignment(), alignof(std::max_align_t));
    block = std::calloc(static_cast<size_t>(pitch) * h + align, 1);
    if (!block) return nullptr;
    const auto at = reinterpret_cast<uintptr_t>(block);
    void* pixels = reinterpret_cast<void*>((at + align - 1) / align * align);
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(pixels, w, h, 32, pitch, SDL_PIXELFORMAT_ARGB8888);
    if (!s) {
        std::free(block);
        block = nullptr;
    }
    return s;
}

// The task bar's and the title bar's picture, rasterised beside the assets
// at build time. Without it the window keeps the desktop's generic icon.
void setWindowIcon(SDL_Window* window) {
    constexpr const char* kIcon = "Icon/kelvarro-64.png";
    std::string bytes;
    if (!fileSystem().readAsset(kIcon, bytes)) {
        log::debug(std::string("window icon unavailable: no ") + kIcon);
        return;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    SDL_Surface* icon = rw ? IMG_Load_RW(rw, 1) : nullptr;
    if (!icon) {
        log::warn(std::string("window icon unreadable: ") + kIcon + " (" + IMG_GetError() + ")");
        return;
    }
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
}

}  // namespace

PlatformParts makeWindowPlatform(int w, int h, const std::string& fontFile, const AudioMaker& makeAudio) {
    sizes::check(w, h, kWindowW, kWindowH, "window");
    if (w < kMinWindowW || h < kMinWindowH) {
        log::warn("window size " + std::to_string(w) + "x" + std::to_string(h) + " is below the smallest, " +
                  std::to_string(kMinWindowW) + "x" + std::to_string(kMinWindowH) + "; using that");
        w = std::max(w, kMinWindowW);
        h = std::max(h, kMinWindowH);
    }
    // A touch must not also arrive as a mouse click, nor a click as a touch.
    // The Android-only name is what older SDL builds read; newer ones read the other two.
    SDL_SetHint("SDL_ANDROID_SEPARATE_MOUSE_AND_TOUCH", "1");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");

    auto host = std::make_shared<WindowHost>();
    std::string error;
    // Audio opens on its own below, so a machine without sound still gets a window.
    host->session = SdlSession::open(SDL_INIT_VIDEO | SDL_INIT_EVENTS, error);
    if (!host->session) {
        log::error("window unavailable: " + error);
        return {};
    }
    host->window = SDL_CreateWindow("Kelvarro", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                    SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!host->window) {
        log::error(std::string("window unavailable: ") + SDL_GetError());
        return {};
    }
    const Uint32 fast = SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_TARGETTEXTURE;
    host->renderer = SDL_CreateRenderer(host->window, -1, fast);
    if (!host->renderer) {
        log::debug(std::string("accelerated renderer unavailable (") + SDL_GetError() +
                   "), drawing in software");
        host->renderer =
            SDL_CreateRenderer(host->window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    }
    if (!host->renderer) {
        log::error(std::string("window unavailable: no renderer: ") + SDL_GetError());
        return {};
    }
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(host->renderer, &info) == 0) log::debug(std::string("renderer: ") + info.name);
    // Below this the buttons are too small to hit and the text unreadable.
    // Set once the renderer exists: making one may make the X window anew,
    // and the new window would carry no size hints.
    SDL_SetWindowMinimumSize(host->window, kMinWindowW, kMinWindowH);
    setWindowIcon(host->window);

    PlatformParts parts;
    auto renderer = std::make_unique<SdlRenderer>(host->renderer, host->window, 0, 0, host);
    renderer->setFontFile(fontFile);
    // A later launch's first visit of a view decodes what this one rasterised.
    renderer->setPictureCache(true);
    parts.renderer = std::move(renderer);
    if (makeAudio) parts.audio = makeAudio();
    if (!parts.audio) parts.audio = std::make_unique<NullAudio>();
    parts.events = std::make_unique<SdlWindowEvents>(host->window, host);
    parts.clock = std::make_unique<SdlClock>();
    SDL_Window* window = host->window;
    parts.resizeWindow = [window, keep = std::weak_ptr<WindowHost>(host)](int w, int h) {
        if (keep.expired()) return false;
        w = std::clamp(w, kMinWindowW, kMaxSide);
        h = std::clamp(h, kMinWindowH, kMaxSide);
        SDL_SetWindowSize(window, w, h);
        // The display server answers on its own time; the events stay queued
        // for the game, which hears the change as a player's drag.
        for (int i = 0; i < 200; ++i) {
            SDL_PumpEvents();
            int cw = 0, ch = 0;
            SDL_GetWindowSize(window, &cw, &ch);
            if (cw == w && ch == h) return true;
            SDL_Delay(5);
        }
        log::error("window did not take the size " + std::to_string(w) + "x" + std::to_string(h));
        return false;
    };
    parts.raiseWindow = [window, keep = std::weak_ptr<WindowHost>(host)] {
        if (keep.expired()) return;
        SDL_RestoreWindow(window);  // out of the task bar, if it was put there
        SDL_RaiseWindow(window);
    };
    return parts;
}

std::unique_ptr<SdlRenderer> makeOffscreenRenderer(int w, int h, const std::string& fontFile) {
    sizes::check(w, h, kFrameW, kFrameH, "screen");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    auto host = std::make_shared<HeadlessHost>();
    std::string error;
    // No video, audio or event subsystem: nothing here may need a display.
    host->session = SdlSession::open(0, error);
    if (host->session) host->surface = untouchedSurface(w, h, host->pixels);
    if (host->surface) host->renderer = SDL_CreateSoftwareRenderer(host->surface);
    if (!host->renderer) {
        log::error("off-screen frame unavailable: " + (error.empty() ? std::string(SDL_GetError()) : error));
        return nullptr;
    }
    auto renderer = std::make_unique<SdlRenderer>(host->renderer, nullptr, w, h, host);
    renderer->setFontFile(fontFile);
    // In the format of the window's render target, so that the same drawing
    // makes the same pixels.
    renderer->drawStraightInto(host->surface);
    return renderer;
}

PlatformParts makeHeadlessPlatform(int w, int h, const std::string& fontFile) {
    PlatformParts parts;
    // Out of memory for the frame: still a platform, one that draws nothing.
    parts.renderer = makeOffscreenRenderer(w, h, fontFile);
    parts.audio = std::make_unique<NullAudio>();
    parts.events = std::make_unique<NullEvents>();
    parts.clock = std::make_unique<ManualClock>();
    return parts;
}

bool fontHasGlyphs(const std::string& fontFile, const std::string& utf8, std::string* missing) {
    std::string error;
    auto session = SdlSession::open(0, error);
    std::string file = sdlfont::resolveFontFile(fontFile);
    TTF_Font* font = session && !file.empty() ? sdlfont::openFont(file, 16) : nullptr;
    if (!font && !file.empty()) log::error("font unreadable: " + file + " (" + TTF_GetError() + ")");
    bool all = sdlfont::hasEveryGlyph(font, utf8, missing);
    sdlfont::closeFont(font);
    return all;
}

bool readPicturePixels(const std::string& file, int& w, int& h, std::vector<uint8_t>& rgba) {
    std::string error;
    auto session = SdlSession::open(0, error);
    SDL_Surface* loaded = session ? IMG_Load(file.c_str()) : nullptr;
    SDL_Surface* pixels = loaded ? SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
    if (loaded) SDL_FreeSurface(loaded);
    if (!pixels) return false;
    w = pixels->w;
    h = pixels->h;
    rgba.resize(static_cast<size_t>(w) * h * 4);
    const size_t row = static_cast<size_t>(w) * 4;
    for (int y = 0; y < h; ++y)
        std::memcpy(rgba.data() + y * row, static_cast<uint8_t*>(pixels->pixels) + y * pixels->pitch, row);
    SDL_FreeSurface(pixels);
    return true;
}

}  // namespace kel
