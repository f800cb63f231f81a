#include "platform/sdl/SdlRenderer.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <new>
#include <utility>

#include "engine/Assets.h"
#include "engine/Catalogue.h"
#include "engine/DrawList.h"
#include "engine/backend/FileSystem.h"
#include "engine/Log.h"
#include "engine/TextLayout.h"
#include "engine/MediaCheck.h"
#include "platform/sdl/Png.h"
#include "platform/sdl/Raster.h"
#include "platform/sdl/SdlFont.h"
#include "platform/sdl/Workers.h"

namespace kel {
namespace {

// Enough for every text of a view and its message bar; beyond that the least
// recently drawn go.
constexpr size_t kLineTextures = 256;
constexpr size_t kLayouts = 256;
constexpr int kMaxFontPx = 512;
// Texture bytes of exact rasters put in place in one frame: about one view
// background at the largest windows. Uploading more at once would cost the
// frame that shows them what the stand-ins saved.
constexpr size_t kAheadBytesAFrame = size_t(8) << 20;

Uint8 channel(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

SDL_Color toSdl(Color c) { return {channel(c.r), channel(c.g), channel(c.b), channel(c.a)}; }

// Every pixel fully opaque: such pictures (most backgrounds) can be copied
// without blending, which the software renderer does several times faster.
bool allOpaque(const void* pixels, int w, int h, int pitch) {
    for (int y = 0; y < h; ++y) {
        const Uint32* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(pixels) + y * pitch);
        for (int x = 0; x < w; ++x)
            if ((row[x] & 0xFF000000u) != 0xFF000000u) return false;
    }
    return true;
}

bool allOpaque(SDL_Surface* s) {
    if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
    const bool opaque = allOpaque(s->pixels, s->w, s->h, s->pitch);
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
    return opaque;
}

}  // namespace

// What the jobs on the pool's threads hand back. It outlives the renderer
// while a job still runs.
struct SdlRenderer::Ahead {
    std::mutex mutex;
    std::condition_variable idle;
    std::vector<std::unique_ptr<RasterJob>> done;  // made, not in place yet
    // The scale of each picture's latest job: one wanted at another size by
    // the time it starts (a window being dragged) is not made.
    std::unordered_map<std::string, float> latest;
    int running = 0;
    bool open = true;  // false once the renderer is going
};

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, SDL_Window* window, int width, int height,
                         std::shared_ptr<void> owner)
    : renderer_(renderer),
      window_(window),
      fixedW_(width),
      fixedH_(height),
      owner_(std::move(owner)),
      ahead_(std::make_shared<Ahead>()) {
    // Read when each texture is made: pictures scaled to the window stay smooth.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    // The frame's target is made by the first frame that draws: a headless
    // run that never looks at its pixels never makes one.
    if (window_) {
        const Uint32 type = SDL_RegisterEvents(1);
        if (type != Uint32(-1)) wakeEvent_ = type;
    }
}

SdlRenderer::~SdlRenderer() {
    {
        // A job still making pixels uses the picture library: it finishes
        // before SDL may go.
        std::unique_lock<std::mutex> lock(ahead_->mutex);
        ahead_->open = false;
        ahead_->idle.wait(lock, [this] { return ahead_->running == 0; });
        ahead_->done.clear();
    }
    dropFonts();
    for (auto& [path, pic] : pictures_)
        if (pic.texture) SDL_DestroyTexture(pic.texture);
    if (target_) SDL_DestroyTexture(target_);
}

int SdlRenderer::width() const {
    if (!window_) return fixedW_;
    int w = 0, h = 0;
    SDL_GetWindowSizeInPixels(window_, &w, &h);
    return w;
}

int SdlRenderer::height() const {
    if (!window_) return fixedH_;
    int w = 0, h = 0;
    SDL_GetWindowSizeInPixels(window_, &w, &h);
    return h;
}

bool SdlRenderer::ensureTarget() {
    if (output_) return SDL_SetRenderTarget(renderer_, nullptr) == 0;
    int w = std::max(1, width()), h = std::max(1, height());
    if (target_ && w == targetW_ && h == targetH_) return SDL_SetRenderTarget(renderer_, target_) == 0;
    if (target_) SDL_DestroyTexture(target_);
    target_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!target_) {
        // Without a target the frame goes straight to the output; drawing still works.
        if (!targetFailed_) log::error(std::string("render target unavailable: ") + SDL_GetError());
        targetFailed_ = true;
        SDL_SetRenderTarget(renderer_, nullptr);
        return false;
    }
    targetW_ = w;
    targetH_ = h;
    SDL_SetTextureBlendMode(target_, SDL_BLENDMODE_NONE);
    SDL_SetRenderTarget(renderer_, target_);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    return true;
}

void SdlRenderer::begin(Color clear) {
    ensureTarget();
    if (width() != outputW_ || height() != outputH_) {
        // Pictures are drawn at new sizes now: each is rasterised again at its next draw.
        outputW_ = width();
        outputH_ = height();
        cache_.setOutput(outputW_, outputH_);
        for (auto& [path, pic] : pictures_) pic.stale = true;
    }
    if (!replaying_) {
        standInsShown_ = false;
        ops_.clear();
        clear_ = clear;
    }
    SDL_Color c = toSdl(clear);
    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
    SDL_RenderClear(renderer_);
}

void SdlRenderer::present() {
    ++frame_;  // what the next frame uses counts as in use from here
    if (!window_) return;
    if (target_) {
        SDL_SetRenderTarget(renderer_, nullptr);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        SDL_RenderCopy(renderer_, target_, nullptr, nullptr);
    }
    SDL_RenderPresent(renderer_);
    // Leave the target bound so a screenshot taken now reads this frame.
    if (target_) SDL_SetRenderTarget(renderer_, target_);
}

bool SdlRenderer::readFrame(FramePixels& frame, std::string& why) {
    if (target_) SDL_SetRenderTarget(renderer_, target_);
    int w = target_ ? targetW_ : width(), h = target_ ? targetH_ : height();
    if (!frame.reserve(w, h)) {
        why = "no memory for the frame";
        return false;
    }
    // Read in the target's own format: a straight copy, no conversion.
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, frame.bytes.get(), frame.pitch) !=
        0) {
        why = SDL_GetError();
        return false;
    }
    return true;
}

void SdlRenderer::drawStraightInto(SDL_Surface* output) {
    output_ = output;
    if (target_) SDL_DestroyTexture(target_);
    target_ = nullptr;
}

bool SdlRenderer::frameInPlace(FrameView& frame) const {
    if (!output_ || output_->format->format != SDL_PIXELFORMAT_ARGB8888 || SDL_MUSTLOCK(output_))
        return false;
    frame = {static_cast<const uint8_t*>(output_->pixels), output_->w, output_->h, output_->pitch};
    return true;
}

bool SdlRenderer::saveScreenshot(const std::string& file) {
    if (standInsShown_) drawExact();
    std::string why;
    FrameView here;
    bool ok = frameInPlace(here) ? writeFramePng(here, file, why)
                                 : readFrame(shot_, why) && writeFramePng(shot_.view(), file, why);
    if (!ok) log::error("screenshot failed: " + file + " (" + why + ")");
    return ok;
}

// ---- pictures

void SdlRenderer::dropTexture(Picture& pic) {
    if (!pic.texture) return;
    SDL_DestroyTexture(pic.texture);
    pictureBytes_ -= size_t(pic.texW) * size_t(pic.texH) * 4;
    pic.texture = nullptr;
}

void SdlRenderer::trimPictures() {
    while (pictureBytes_ > pictureBudget_) {
        auto oldest = pictures_.end();
        for (auto it = pictures_.begin(); it != pictures_.end(); ++it)
            if (it->second.texture && it->second.lastUsed < frame_ &&
                (oldest == pictures_.end() || it->second.lastUsed < oldest->second.lastUsed))
                oldest = it;
        if (oldest == pictures_.end()) return;  // everything held is on screen now
        dropTexture(oldest->second);
        pictures_.erase(oldest);
    }
}

SdlRenderer::Picture& SdlRenderer::picture(const std::string& path) {
    auto found = pictures_.find(path);
    if (found != pictures_.end()) {
        found->second.lastUsed = frame_;
        return found->second;
    }
    // Only the declared size is read here; the pixels wait for the first draw,
    // which knows the scale they are shown at.
    Picture& pic = pictures_[path];  // a failed load is remembered too: one log line per path
    pic.lastUsed = frame_;
    std::string file, bytes;
    // The one line a broken picture gets names its file and says why.
    std::string problem;
    if (!source(path, file, bytes) && !file.empty()) problem = "cannot be read";
    pic.svg = file.size() > 4 && file.compare(file.size() - 4, 4, ".svg") == 0;
    // Refused before decoding: a file cut short would show in part, and a
    // declared size of tens of thousands of pixels would take all memory.
    bool sized = false;
    if (!file.empty() && problem.empty()) {
        sized = media::readPictureSize(file, bytes, pictureBudget_, pic.w, pic.h, problem);
        // No size of its own to read: the picture library's natural size.
        if (!sized && problem.empty() && rasterise(path, pic, 1.0f)) {
            pic.w = float(pic.texW);
            pic.h = float(pic.texH);
            sized = true;
        }
        if (!sized && problem.empty()) problem = SDL_GetError();
    }
    media::logPictureLookup(path, file, problem, sized);
    if (!sized) {
        pic = Picture{};
        pic.missing = true;
    }
    return pic;
}

bool SdlRenderer::source(const std::string& path, std::string& file, std::string& bytes) {
    auto given = added_.find(path);
    if (given != added_.end()) {
        file = path;
        bytes = given->second;
        return true;
    }
    file = assets::imageAsset(path);
    return !file.empty() && fileSystem().readAsset(file, bytes);
}

bool SdlRenderer::addPicture(const std::string& path, const std::string& bytes, float& w, float& h) {
    // Bytes from the network are held to the same checks as the game's own files.
    std::string problem = media::pictureProblem(path, bytes, pictureBudget_);
    if (!problem.empty()) {
        log::error("picture unreadable: " + path + " (" + problem + ")");
        return false;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    SDL_Surface* probe = rw ? IMG_LoadTyped_RW(rw, 1, "PNG") : nullptr;
    if (!probe) {
        log::error("picture unreadable: " + path + " (" + SDL_GetError() + ")");
        return false;
    }
    w = static_cast<float>(probe->w);
    h = static_cast<float>(probe->h);
    SDL_FreeSurface(probe);
    auto old = pictures_.find(path);
    if (old != pictures_.end()) {  // drawn again from the new bytes
        dropTexture(old->second);
        pictures_.erase(old);
    }
    added_[path] = bytes;
    return true;
}

struct SdlRenderer::RasterJob {
    // what to make
    std::string path;
    Picture* pic = nullptr;
    float scale = 1;
    bool svg = false;
    std::string file, bytes;  // the source
    int texW = 0, texH = 0;   // the raster wanted; 0: the source's own size
    std::string cacheName;    // empty: not kept in the cache
    std::string cached;       // the cache file's bytes, when it had one
    bool keepInCache = false;
    bool baked = false;  // `cached` holds the assets' raster of it
    // what was made
    std::vector<uint8_t> cachedPixels;  // what `pixels` may point into
    SDL_Surface* pixels = nullptr;      // ARGB8888
    bool fresh = false, fromCache = false, fromBaked = false, badBaked = false;
    std::string cachePng;  // the fresh raster as a cache file
    std::string error;
    bool opaque = false;
    // Off screen a cached raster is decoded straight into its texture,
    // locked on the frame thread before and unlocked after.
    SDL_Texture* streamed = nullptr;
    uint8_t* streamPixels = nullptr;
    int streamW = 0, streamH = 0, streamPitch = 0;
    bool streamedWhole = false;

    RasterJob() = default;
    RasterJob(RasterJob&& other) noexcept
        : path(std::move(other.path)),
          pic(other.pic),
          scale(other.scale),
          svg(other.svg),
          file(std::move(other.file)),
          bytes(std::move(other.bytes)),
          texW(other.texW),
          texH(other.texH),
          cacheName(std::move(other.cacheName)),
          cached(std::move(other.cached)),
          keepInCache(other.keepInCache),
          cachedPixels(std::move(other.cachedPixels)),
          pixels(std::exchange(other.pixels, nullptr)),
          fresh(other.fresh),
          fromCache(other.fromCache),
          cachePng(std::move(other.cachePng)),
          error(std::move(other.error)),
          opaque(other.opaque),
          streamed(std::exchange(other.streamed, nullptr)),
          streamPixels(other.streamPixels),
          streamW(other.streamW),
          streamH(other.streamH),
          streamPitch(other.streamPitch),
          streamedWhole(other.streamedWhole) {}
    RasterJob& operator=(RasterJob&&) = delete;
    ~RasterJob() {
        if (pixels) SDL_FreeSurface(pixels);
        if (streamed) SDL_DestroyTexture(streamed);
    }
};

bool SdlRenderer::planRaster(RasterJob& job) {
    Picture& pic = *job.pic;
    if (!source(job.path, job.file, job.bytes)) return false;
    job.svg = pic.svg;
    if (pic.svg && pic.w > 0 && pic.h > 0) raster::sizeAt(pic.w, pic.h, job.scale, job.texW, job.texH);
    if (job.texW <= 0) return true;
    const std::string name = PictureCache::nameFor(job.bytes, job.texW, job.texH);
    if (pictureCache_) {
        job.cacheName = name;
        job.keepInCache = SDL_BYTEORDER == SDL_LIL_ENDIAN;
        if (!cache_.read(job.cacheName, job.cached)) job.cached.clear();
    }
    // The sizes the game ships rasterised come with the assets.
    if (job.cached.empty() &&
        fileSystem().readAsset(std::string(raster::kBakedFolder) + "/" + name, job.cached))
        job.baked = true;
    // Off screen the texture is the decoded picture's only home: no pixels
    // decoded beside it, and none copied into it.
    float w = 0, h = 0;
    if (output_ && SDL_BYTEORDER == SDL_LIL_ENDIAN && !job.cached.empty() &&
        assets::declaredPictureSize(job.cached, w, h) && std::abs(int(w) - job.texW) <= 1 &&
        std::abs(int(h) - job.texH) <= 1) {  // the rasteriser keeps the aspect
        job.streamW = int(w);
        job.streamH = int(h);
        job.streamed = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                         job.streamW, job.streamH);
        void* at = nullptr;
        if (job.streamed && SDL_LockTexture(job.streamed, nullptr, &at, &job.streamPitch) == 0) {
            job.streamPixels = static_cast<uint8_t*>(at);
        } else if (job.streamed) {
            SDL_DestroyTexture(job.streamed);
            job.streamed = nullptr;
        }
    }
    return true;
}

void SdlRenderer::makePixels(RasterJob& job) {
    if (job.streamPixels && png::decodeRgbaInto(job.cached, job.streamW, job.streamH, job.streamPixels,
                                                size_t(job.streamPitch), true)) {
        job.streamedWhole = true;
        (job.baked ? job.fromBaked : job.fromCache) = true;
        job.opaque = allOpaque(job.streamPixels, job.streamW, job.streamH, job.streamPitch);
        job.cached.clear();
        return;
    }
    SDL_Surface* loaded = nullptr;
    if (!job.cached.empty()) {
        int cw = 0, ch = 0;
        // A damaged or foreign file is rasterised over, as if it were not there.
        if (png::decodeRgba(job.cached, cw, ch, job.cachedPixels, SDL_BYTEORDER == SDL_LIL_ENDIAN) &&
            std::abs(cw - job.texW) <= 1 &&
            std::abs(ch - job.texH) <= 1) {  // the rasteriser keeps the aspect
            loaded = SDL_CreateRGBSurfaceWithFormatFrom(job.cachedPixels.data(), cw, ch, 32, cw * 4,
                                                        SDL_PIXELFORMAT_ARGB8888);
            (job.baked ? job.fromBaked : job.fromCache) = loaded != nullptr;
        }
        job.badBaked = job.baked && !loaded;
        job.cached.clear();
    }
    if (!loaded && job.texW > 0) {
        loaded = raster::svg(job.bytes, job.texW, job.texH, job.error);
        job.fresh = loaded != nullptr;
    } else if (!loaded) {
        SDL_RWops* rw = SDL_RWFromConstMem(job.bytes.data(), static_cast<int>(job.bytes.size()));
        if (rw) loaded = IMG_LoadTyped_RW(rw, 0, job.svg ? "SVG" : "PNG");
        if (rw) SDL_RWclose(rw);
        job.fresh = loaded != nullptr;
        if (!loaded) job.error = SDL_GetError();
    }
    if (!loaded) return;
    SDL_Surface* pixels = loaded;
    if (loaded->format->format != SDL_PIXELFORMAT_ARGB8888) {
        pixels = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(loaded);
        if (!pixels) {
            job.error = SDL_GetError();
            return;
        }
    }
    job.pixels = pixels;
    if (SDL_MUSTLOCK(pixels)) SDL_LockSurface(pixels);
    // ARGB8888 words are B, G, R, A bytes in memory on the machines we ship for.
    if (job.fresh && job.keepInCache)
        job.cachePng = png::encodeRgba(static_cast<const uint8_t*>(pixels->pixels), pixels->w, pixels->h,
                                       pixels->pitch, true);
    if (SDL_MUSTLOCK(pixels)) SDL_UnlockSurface(pixels);
    job.opaque = allOpaque(pixels);
}

bool SdlRenderer::finishRaster(RasterJob& job) {
    Picture& pic = *job.pic;
    if (job.streamed) SDL_UnlockTexture(job.streamed);
    if (job.streamedWhole) {
        if (job.fromCache) ++fromCache_;
        if (job.fromBaked) ++fromBaked_;
        dropTexture(pic);
        pic.texture = std::exchange(job.streamed, nullptr);
        pic.texW = job.streamW;
        pic.texH = job.streamH;
        return placed(pic, job);
    }
    if (!job.pixels) {
        log::error("picture unreadable: " + job.file + " (" + job.error + ")");
        return false;
    }
    if (job.badBaked)  // a build fault: the picture is still drawn, from its source
        log::error("picture unreadable: " + std::string(raster::kBakedFolder) + "/" +
                   PictureCache::nameFor(job.bytes, job.texW, job.texH) + ", rasterised instead");
    if (job.fresh) ++rasterised_;
    if (job.fromCache) ++fromCache_;
    if (job.fromBaked) ++fromBaked_;
    if (!job.cachePng.empty()) cache_.write(job.cacheName, job.cachePng);
    SDL_Surface* pixels = job.pixels;
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, pixels);
    if (!texture) {
        log::error("picture unreadable: " + job.file + " (" + SDL_GetError() + ")");
        return false;
    }
    dropTexture(pic);
    pic.texture = texture;
    pic.texW = pixels->w;
    pic.texH = pixels->h;
    return placed(pic, job);
}

bool SdlRenderer::placed(Picture& pic, const RasterJob& job) {
    pic.scale = job.scale;
    pic.stale = false;
    pic.opaque = job.opaque;
    SDL_SetTextureBlendMode(pic.texture, SDL_BLENDMODE_BLEND);
    pictureBytes_ += size_t(pic.texW) * size_t(pic.texH) * 4;
    trimPictures();  // never drops `pic`: it is in use this frame
    return true;
}

bool SdlRenderer::rasterise(const std::string& path, Picture& pic, float scale) {
    RasterJob job;
    job.path = path;
    job.pic = &pic;
    job.scale = scale;
    if (!planRaster(job)) return false;
    makePixels(job);
    return finishRaster(job);
}

float SdlRenderer::shownScale(const Picture& pic, const Rect& dst) const {
    // The scale it is shown at, rounded up to a sixteenth so that nearby
    // sizes share one raster (and one cache file).
    float shown = std::max(dst.w / std::max(pic.w, 1.0f), dst.h / std::max(pic.h, 1.0f));
    float scale = std::clamp(std::ceil(shown * 16.0f - 0.05f) / 16.0f, 1.0f / 16.0f, 4.0f);
    // Never past the longest side or the budget a picture may take.
    float side = float(media::kMaxPictureSide) / std::max(pic.w, pic.h);
    float room = std::sqrt(float(pictureBudget_) / 4.0f / std::max(pic.w * pic.h, 1.0f));
    return std::max(1.0f / 16.0f, std::min({scale, side, room}));
}

size_t SdlRenderer::textureBytes(const Picture& pic, float scale) {
    int w = int(std::ceil(pic.w)), h = int(std::ceil(pic.h));
    if (pic.svg) raster::sizeAt(pic.w, pic.h, scale, w, h);
    // and what SDL keeps beside the pixels
    return size_t(std::max(w, 1)) * size_t(std::max(h, 1)) * 4 + 4096;
}

bool SdlRenderer::needsRaster(const Picture& pic, float scale) {
    if (!pic.svg) return !pic.texture;
    return !pic.texture || scale > pic.scale || (pic.stale && scale != pic.scale);
}

bool SdlRenderer::wantsRaster(const Picture& pic, float scale) {
    if (!pic.svg || pic.ahead <= 0) return needsRaster(pic, scale);
    return scale > pic.ahead || (pic.stale && scale != pic.ahead);
}

bool SdlRenderer::mayWait(const RasterJob& job) const {
    // The shipped rasters are what the default window shows at once, as
    // ever; anything else is made or decoded while a stand-in shows.
    return window_ && !replaying_ && job.svg && job.texW > 0 && !job.baked;
}

namespace {

// The shipped scale a stand-in for a raster at `scale` comes from: the
// largest below it, fewer pixels to decode than the exact one has to be
// made with (the smallest when none is below).
float standInScale(float scale) {
    float best = 0;
    for (float s : raster::kBakedScales)
        if (s < scale && s > best) best = s;
    if (best > 0) return best;
    return *std::min_element(std::begin(raster::kBakedScales), std::end(raster::kBakedScales));
}

}  // namespace

void SdlRenderer::sendAhead(std::unique_ptr<RasterJob> job) {
    job->pic->ahead = job->scale;
    std::shared_ptr<Ahead> inbox = ahead_;
    {
        std::lock_guard<std::mutex> lock(inbox->mutex);
        ++inbox->running;
        inbox->latest[job->path] = job->scale;
    }
    RasterJob* raw = job.release();  // a pool job is copyable: it holds the job by pointer
    const Uint32 wake = wakeEvent_;
    workers::post([inbox, raw, wake] {
        std::unique_ptr<RasterJob> made(raw);
        made->pic = nullptr;  // the frame thread looks the picture up again
        bool wanted = false;
        {
            // Nobody waits for it once the renderer is going, nor once a newer job replaced it.
            std::lock_guard<std::mutex> lock(inbox->mutex);
            auto latest = inbox->latest.find(made->path);
            wanted = inbox->open && latest != inbox->latest.end() && latest->second == made->scale;
        }
        if (wanted) makePixels(*made);
        // Handed over under the lock: the renderer, and SDL with it, stays until the count is down.
        std::lock_guard<std::mutex> lock(inbox->mutex);
        if (wanted && inbox->open) {
            inbox->done.push_back(std::move(made));
            picturesChanged();
            if (wake) {
                SDL_Event e{};
                e.type = wake;
                SDL_PushEvent(&e);
            }
        }
        made.reset();
        --inbox->running;
        inbox->idle.notify_all();
    });
}

int SdlRenderer::picturesAhead() const {
    std::lock_guard<std::mutex> lock(ahead_->mutex);
    return ahead_->running;
}

void SdlRenderer::takeAhead(bool all) {
    std::vector<std::unique_ptr<RasterJob>> ready;
    {
        std::lock_guard<std::mutex> lock(ahead_->mutex);
        ready.swap(ahead_->done);
        for (const std::unique_ptr<RasterJob>& job : ready) {
            auto latest = ahead_->latest.find(job->path);
            if (latest != ahead_->latest.end() && latest->second == job->scale) ahead_->latest.erase(latest);
        }
    }
    size_t placedBytes = 0;
    size_t next = 0;
    for (; next < ready.size(); ++next) {
        if (!all && placedBytes >= kAheadBytesAFrame) break;
        RasterJob& job = *ready[next];
        auto found = pictures_.find(job.path);
        // Let go meanwhile, replaced, or wanted at another size by now.
        if (found == pictures_.end() || found->second.missing || found->second.ahead != job.scale) continue;
        Picture& pic = found->second;
        pic.ahead = 0;
        job.pic = &pic;
        // A raster that failed leaves the stand-in, logged, and is not tried again.
        if (!finishRaster(job)) pic.scale = job.scale;
        placedBytes += size_t(job.texW) * size_t(job.texH) * 4;
    }
    if (next == ready.size()) return;
    {
        std::lock_guard<std::mutex> lock(ahead_->mutex);
        ahead_->done.insert(ahead_->done.begin(), std::make_move_iterator(ready.begin() + long(next)),
                            std::make_move_iterator(ready.end()));
    }
    picturesChanged();  // the rest on the next frame
}

void SdlRenderer::preparePictures(const std::vector<PictureUse>& uses) {
    std::vector<std::unique_ptr<RasterJob>> jobs;
    std::unordered_map<std::string, size_t> index;
    for (const PictureUse& use : uses) {
        if (!use.path || use.dst.w <= 0 || use.dst.h <= 0 || toSdl(use.tint).a == 0) continue;
        Picture& pic = picture(*use.path);
        if (pic.missing) continue;
        const float scale = pic.svg ? shownScale(pic, use.dst) : 1.0f;
        if (!wantsRaster(pic, scale)) continue;
        auto [at, added] = index.try_emplace(*use.path, jobs.size());
        if (added) {
            jobs.push_back(std::make_unique<RasterJob>());
            jobs.back()->path = *use.path;
            jobs.back()->pic = &pic;
            jobs.back()->scale = scale;
        } else {
            jobs[at->second]->scale = std::max(jobs[at->second]->scale, scale);
        }
    }
    // After the frame's pictures count as in use: placing these lets none of them go.
    takeAhead(false);
    if (jobs.empty()) return;
    std::vector<std::unique_ptr<RasterJob>> standIns;
    std::vector<RasterJob*> now;
    for (std::unique_ptr<RasterJob>& job : jobs) {
        if (!planRaster(*job)) continue;
        if (mayWait(*job)) {
            Picture& pic = *job->pic;
            if (pic.texture) {  // the raster it has stands in
                sendAhead(std::move(job));
                continue;
            }
            auto standIn = std::make_unique<RasterJob>();
            standIn->path = job->path;
            standIn->pic = &pic;
            standIn->scale = standInScale(job->scale);
            if (standIn->scale != job->scale && planRaster(*standIn) && !standIn->cached.empty()) {
                now.push_back(standIn.get());
                standIns.push_back(std::move(standIn));
                sendAhead(std::move(job));
                continue;
            }
        }
        now.push_back(job.get());
    }
    workers::run(int(now.size()), [&](int i) { makePixels(*now[size_t(i)]); });
    for (RasterJob* job : now) {
        if (!finishRaster(*job) && !job->pic->texture) {
            // Drawn as missing from now on, as drawImage would have left it.
            *job->pic = Picture{};
            job->pic->missing = true;
            log::debug("picture missing: " + job->path);
        }
    }
}

bool SdlRenderer::hasImage(const std::string& path) const {
    auto found = pictures_.find(path);
    return found != pictures_.end() && (found->second.missing || found->second.texture);
}

bool SdlRenderer::imageSize(const std::string& path, float& w, float& h) {
    const Picture& pic = picture(path);
    if (pic.missing) return false;
    w = pic.w;
    h = pic.h;
    return true;
}

void SdlRenderer::drawExact() {
    takeAhead(true);
    replaying_ = true;
    begin(clear_);
    drawCalls(ops_, *this);
    replaying_ = false;
    standInsShown_ = false;
    // The window still shows the stand-ins: the next pass draws it as the screenshot has it.
    picturesChanged();
}

void SdlRenderer::drawImage(const std::string& path, const Rect& dst, Color tint, bool flipX, bool flipY) {
    if (dst.w <= 0 || dst.h <= 0) return;
    SDL_Color c = toSdl(tint);
    if (c.a == 0) return;
    if (window_ && !replaying_) {
        DrawCall& op = ops_.emplace_back();
        op.path = path;
        op.rect = dst;
        op.color = tint;
        op.flipX = flipX;
        op.flipY = flipY;
    }
    Picture& pic = picture(path);
    if (pic.missing) return;
    const float scale = pic.svg ? shownScale(pic, dst) : 1.0f;
    if (replaying_ && pic.ahead > 0) {
        // What is on its way is made here and now; the one on its way is dropped when it comes.
        const float exact = std::exchange(pic.ahead, 0.0f);
        rasterise(path, pic, exact);
    }
    if (wantsRaster(pic, scale)) {
        pic.ahead = 0;
        rasterise(path, pic, scale);
    }
    pic.stale = false;
    if (!pic.texture) {
        pic = Picture{};
        pic.missing = true;
        log::debug("picture missing: " + path);  // its file was named already
        return;
    }
    if (pic.ahead > 0) standInsShown_ = true;
    SDL_SetTextureColorMod(pic.texture, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(pic.texture, c.a);
    SDL_SetTextureBlendMode(pic.texture, pic.opaque && c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_FRect d{dst.x, dst.y, dst.w, dst.h};
    int flip = (flipX ? SDL_FLIP_HORIZONTAL : 0) | (flipY ? SDL_FLIP_VERTICAL : 0);
    if (flip == 0) {
        SDL_RenderCopyF(renderer_, pic.texture, nullptr, &d);
    } else {
        SDL_RenderCopyExF(renderer_, pic.texture, nullptr, &d, 0.0, nullptr,
                          static_cast<SDL_RendererFlip>(flip));
    }
}

// ---- shapes

void SdlRenderer::fillRect(const Rect& dst, Color color) {
    if (window_ && !replaying_) {
        DrawCall& op = ops_.emplace_back();
        op.kind = DrawCall::Fill;
        op.rect = dst;
        op.color = color;
    }
    if (dst.w <= 0 || dst.h <= 0) return;
    SDL_Color c = toSdl(color);
    if (c.a == 0) return;
    SDL_SetRenderDrawBlendMode(renderer_, c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
    SDL_FRect d{dst.x, dst.y, dst.w, dst.h};
    SDL_RenderFillRectF(renderer_, &d);
}

void SdlRenderer::drawRing(Vec2 centre, float radius, float thickness, Color color) {
    if (window_ && !replaying_) {
        DrawCall& op = ops_.emplace_back();
        op.kind = DrawCall::Ring;
        op.rect = {centre.x, centre.y, 0, 0};
        op.radius = radius;
        op.thickness = thickness;
        op.color = color;
    }
    if (radius <= 0 || thickness <= 0) return;
    SDL_Color solid = toSdl(color);
    if (solid.a == 0) return;
    SDL_Color clear = solid;
    clear.a = 0;
    // Four circles: the band itself plus a one-pixel fade to nothing on each
    // edge, which reads as anti-aliasing on every renderer, software included.
    float inner = std::max(0.0f, radius - thickness);
    float r[4] = {std::max(0.0f, inner - 0.5f), inner + 0.5f, radius - 0.5f, radius + 0.5f};
    SDL_Color col[4] = {clear, solid, solid, clear};
    if (r[1] > r[2]) {  // thinner than the fade: a faint single-pixel line
        r[1] = r[2] = inner + thickness * 0.5f;
        col[1].a = col[2].a = static_cast<Uint8>(solid.a * std::min(1.0f, thickness));
    }
    if (inner <= 0.5f) {  // a disc: no hole to fade into
        r[0] = r[1] = 0;
        col[0] = col[1];
    }
    const float pi = 3.14159265f;
    int segments = std::clamp(static_cast<int>(2 * pi * radius / 3), 64, 512);
    std::vector<SDL_Vertex> verts;
    verts.reserve((segments + 1) * 4);
    for (int i = 0; i <= segments; ++i) {
        float a = 2 * pi * i / segments;
        float cs = std::cos(a), sn = std::sin(a);
        for (int k = 0; k < 4; ++k)
            verts.push_back({{centre.x + cs * r[k], centre.y + sn * r[k]}, col[k], {0, 0}});
    }
    std::vector<int> idx;
    idx.reserve(segments * 18);
    for (int i = 0; i < segments; ++i) {
        int a = i * 4, b = (i + 1) * 4;
        for (int k = 0; k < 3; ++k) {
            idx.insert(idx.end(), {a + k, a + k + 1, b + k + 1, a + k, b + k + 1, b + k});
        }
    }
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_RenderGeometry(renderer_, nullptr, verts.data(), static_cast<int>(verts.size()), idx.data(),
                       static_cast<int>(idx.size()));
}

// ---- text

void SdlRenderer::setFontFile(const std::string& file) {
    dropFonts();
    fontSetting_ = file;
    fontResolved_ = false;
    fontBroken_ = false;
}

void SdlRenderer::dropFonts() {
    for (auto& [key, line] : lineLru_) SDL_DestroyTexture(line.texture);
    lineLru_.clear();
    lineIndex_.clear();
    layouts_.clear();
    for (auto& [px, f] : fonts_) sdlfont::closeFont(f);
    fonts_.clear();
}

_TTF_Font* SdlRenderer::font(int px) {
    // The face follows the player's language, settled at the game's start:
    // whatever was drawn before it is drawn again in the right face.
    if (fontResolved_ && fontLanguage_ != catalogue::language()) {
        dropFonts();
        fontResolved_ = false;
    }
    if (!fontResolved_) {
        fontLanguage_ = catalogue::language();
        fontFile_ = sdlfont::resolveFontFile(fontSetting_);
        fontResolved_ = true;
        fontBroken_ = fontFile_.empty();
        if (!fontBroken_) log::debug("font: " + fontFile_);
    }
    if (fontBroken_) return nullptr;
    px = std::clamp(px, 1, kMaxFontPx);
    auto found = fonts_.find(px);
    if (found != fonts_.end()) return found->second;
    TTF_Font* f = sdlfont::openFont(fontFile_, px);
    if (!f) {
        log::error("font unreadable: " + fontFile_ + " (" + TTF_GetError() + ")");
        fontBroken_ = true;
        return nullptr;
    }
    fonts_[px] = f;
    return f;
}

const std::vector<std::string>& SdlRenderer::layout(_TTF_Font* f, int px, const std::string& text,
                                                    float boxWidth) {
    int maxW = boxWidth > 0 ? static_cast<int>(std::floor(boxWidth + 0.01f)) : 0;
    std::string key = std::to_string(px) + '|' + std::to_string(maxW) + '|' + text;
    auto found = layouts_.find(key);
    if (found != layouts_.end()) return found->second;
    if (layouts_.size() >= kLayouts) layouts_.clear();

    auto measure = [&](const std::string& s) {
        int w = 0, h = 0;
        if (f && !s.empty()) TTF_SizeUTF8(f, s.c_str(), &w, &h);
        return static_cast<float>(w);
    };
    std::vector<std::string> lines = kel::text::breakLines(text, f ? maxW : 0, measure);
    return layouts_.emplace(std::move(key), std::move(lines)).first->second;
}

const SdlRenderer::LineTexture* SdlRenderer::lineTexture(_TTF_Font* f, int px, const std::string& line) {
    std::string key = std::to_string(px) + '|' + line;
    auto found = lineIndex_.find(key);
    if (found != lineIndex_.end()) {
        lineLru_.splice(lineLru_.begin(), lineLru_, found->second);
        return &found->second->second;
    }
    // Rendered white once; every colour is a texture colour mod of the same pixels.
    SDL_Surface* s = TTF_RenderUTF8_Blended(f, line.c_str(), SDL_Color{255, 255, 255, 255});
    if (!s) return nullptr;
    LineTexture tex{SDL_CreateTextureFromSurface(renderer_, s), s->w, s->h};
    SDL_FreeSurface(s);
    if (!tex.texture) return nullptr;
    SDL_SetTextureBlendMode(tex.texture, SDL_BLENDMODE_BLEND);
    if (lineLru_.size() >= kLineTextures) {
        SDL_DestroyTexture(lineLru_.back().second.texture);
        lineIndex_.erase(lineLru_.back().first);
        lineLru_.pop_back();
    }
    lineLru_.emplace_front(key, tex);
    lineIndex_[key] = lineLru_.begin();
    return &lineLru_.front().second;
}

void SdlRenderer::drawText(const TextDraw& text) {
    if (window_ && !replaying_) {
        DrawCall& op = ops_.emplace_back();
        op.kind = DrawCall::Words;
        op.text = text;
    }
    if (text.text.empty()) return;
    SDL_Color c = toSdl(text.color);
    if (c.a == 0) return;
    int px = std::clamp(static_cast<int>(std::lround(text.fontSize)), 1, kMaxFontPx);
    _TTF_Font* f = font(px);
    if (!f) return;
    const std::vector<std::string>& lines = layout(f, px, text.text, text.box.w);
    float advance = text.lineSpacing * px;
    float blockH = (lines.size() - 1) * advance + TTF_FontHeight(f);
    float top = text.box.y + (text.box.h - blockH) / 2;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].empty()) continue;
        const LineTexture* tex = lineTexture(f, px, lines[i]);
        if (!tex) continue;
        float x = text.box.x;
        if (text.align == TextAlign::Center) x += (text.box.w - tex->w) / 2;
        if (text.align == TextAlign::Right) x += text.box.w - tex->w;
        // Whole pixels: glyphs rendered for this size stay crisp under linear filtering.
        SDL_Rect d{static_cast<int>(std::lround(x)), static_cast<int>(std::lround(top + i * advance)), tex->w,
                   tex->h};
        SDL_SetTextureColorMod(tex->texture, c.r, c.g, c.b);
        SDL_SetTextureAlphaMod(tex->texture, c.a);
        SDL_RenderCopy(renderer_, tex->texture, nullptr, &d);
    }
}

bool SdlRenderer::hasGlyphs(const std::string& utf8, std::string* missing) {
    return sdlfont::hasEveryGlyph(font(32), utf8, missing);
}

std::vector<std::string> SdlRenderer::layoutLines(const std::string& text, float fontSize, float boxWidth) {
    int px = std::clamp(static_cast<int>(std::lround(fontSize)), 1, kMaxFontPx);
    return layout(font(px), px, text, boxWidth);
}

SdlRenderer::TextExtent SdlRenderer::textExtent(const std::string& text, float fontSize, float boxWidth,
                                                float lineSpacing) {
    TextExtent e;
    int px = std::clamp(static_cast<int>(std::lround(fontSize)), 1, kMaxFontPx);
    _TTF_Font* f = font(px);
    if (!f) return e;
    e.lines = layout(f, px, text, boxWidth);
    for (const std::string& line : e.lines) {
        int w = 0, h = 0;
        if (!line.empty() && TTF_SizeUTF8(f, line.c_str(), &w, &h) == 0) e.widest = std::max(e.widest, w);
    }
    // The same block drawText centres in its box.
    e.height = static_cast<int>(std::ceil((e.lines.size() - 1) * lineSpacing * px + TTF_FontHeight(f)));
    return e;
}

}  // namespace kel
