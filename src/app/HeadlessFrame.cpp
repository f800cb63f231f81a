/*
 * A renderer that answers picture sizes from the files' own headers where it can, and hands real
 * drawing to an offscreen renderer built at the first call that needs one. A run that only
 * measures such pictures therefore never builds it. Drawing calls go through draw, which finds or
 * makes that renderer and collects what it logs. Sizes and added pictures are remembered by path,
 * and later size questions are answered from there.
 */
#include "app/HeadlessFrame.h"

#include "engine/Assets.h"
#include "engine/Log.h"
#include "engine/MediaCheck.h"
#include "engine/backend/FileSystem.h"
#include "platform/sdl/SdlPlatform.h"
#include "platform/sdl/SdlRenderer.h"
#include "platform/sdl/Sizes.h"

namespace kel::app {

HeadlessFrame::HeadlessFrame(int w, int h, std::string fontFile)
    : w_(w), h_(h), fontFile_(std::move(fontFile)) {
    sizes::check(w_, h_, sizes::kFrameW, sizes::kFrameH, "screen");
}

HeadlessFrame::~HeadlessFrame() = default;

IRenderer* HeadlessFrame::drawer() {
    if (drawerTried_) return drawer_.get();
    // Set before the attempt, so a renderer that could not be made is not tried again; later calls
    // get null at once.
    drawerTried_ = true;
    drawer_ = makeOffscreenRenderer(w_, h_, fontFile_);
    if (!drawer_) return nullptr;
    for (const auto& [path, bytes] : added_) {
        float w = 0, h = 0;
        drawer_->addPicture(path, bytes, w, h);
    }
    return drawer_.get();
}

// Runs the call on the offscreen renderer, or does nothing without one. Callers that need a result
// therefore preset it to failure and look at drawer_ afterwards.
template <class Call>
void HeadlessFrame::draw(Call&& call) {
    IRenderer* r = drawer();
    if (!r) return;
    std::vector<log::Line> said;
    {
        log::Capture capture(said);
        call(*r);
    }
    // Written after the inner block has ended the capture; inside it these lines would be captured
    // again.
    log::writeUnsaid(said);
}

bool HeadlessFrame::imageSize(const std::string& path, float& w, float& h) {
    // The first lookup settles a path: its entry is made before the file is read and stays even if
    // that fails, so a missing picture is looked up and logged once.
    auto found = sizes_.find(path);
    if (found == sizes_.end()) {
        // As the drawing renderer reads them: only the declared size, after
        // the checks that keep a broken or absurd picture from being decoded.
        Size& s = sizes_[path];
        std::string file, bytes, problem;
        auto given = added_.find(path);
        // A picture given at run time wins over an asset of the same path.
        if (given != added_.end()) {
            file = path;
            bytes = given->second;
        } else {
            file = assets::imageAsset(path);
            if (!file.empty() && !fileSystem().readAsset(file, bytes)) problem = "cannot be read";
        }
        if (!file.empty() && problem.empty()) {
            s.found = media::readPictureSize(file, bytes, sizes::kPictureBudget, s.w, s.h, problem);
            // No size of its own: the picture library's natural size, and
            // the drawing renderer's word on it when it has none.
            if (!s.found && problem.empty()) {
                draw([&](IRenderer& r) { s.found = r.imageSize(path, s.w, s.h); });
                // The entry is already filled, so calling itself again finds it and only copies
                // the size out; it goes one level deep. Returning here also skips the lookup log
                // below, which is left to the drawing renderer.
                if (drawer_) return s.found ? imageSize(path, w, h) : false;
                problem = "no renderer to measure it";
            }
        }
        media::logPictureLookup(path, file, problem, s.found);
        // The iterator still holds the end from the first search, so the new entry has to be found
        // again.
        found = sizes_.find(path);
    }
    if (!found->second.found) return false;
    w = found->second.w;
    h = found->second.h;
    return true;
}

// Nothing is remembered unless the offscreen renderer accepts the picture. On success the stored
// size replaces any earlier answer for the path, including a "not found".
bool HeadlessFrame::addPicture(const std::string& path, const std::string& bytes, float& w, float& h) {
    bool ok = false;
    draw([&](IRenderer& r) { ok = r.addPicture(path, bytes, w, h); });
    if (!drawer_) {
        log::error("picture unreadable: " + path + " (no renderer to check it)");
        return false;
    }
    if (!ok) return false;
    added_[path] = bytes;
    sizes_[path] = Size{true, w, h};
    return true;
}

// From here the calls are passed on unchanged, in the caller's order.
void HeadlessFrame::preparePictures(const std::vector<PictureUse>& uses) {
    draw([&](IRenderer& r) { r.preparePictures(uses); });
}
void HeadlessFrame::begin(Color clear) {
    draw([&](IRenderer& r) { r.begin(clear); });
}
void HeadlessFrame::drawImage(const std::string& path, const Rect& dst, Color tint, bool flipX, bool flipY) {
    draw([&](IRenderer& r) { r.drawImage(path, dst, tint, flipX, flipY); });
}
void HeadlessFrame::fillRect(const Rect& dst, Color color) {
    draw([&](IRenderer& r) { r.fillRect(dst, color); });
}
void HeadlessFrame::drawRing(Vec2 centre, float radius, float thickness, Color color) {
    draw([&](IRenderer& r) { r.drawRing(centre, radius, thickness, color); });
}
void HeadlessFrame::drawText(const TextDraw& text) {
    draw([&](IRenderer& r) { r.drawText(text); });
}
void HeadlessFrame::present() {
    draw([&](IRenderer& r) { r.present(); });
}
// False both when the renderer fails to save and when there is none; only the second is logged
// here.
bool HeadlessFrame::saveScreenshot(const std::string& file) {
    bool ok = false;
    draw([&](IRenderer& r) { ok = r.saveScreenshot(file); });
    if (!drawer_) log::error("screenshot failed: " + file + " (no renderer to draw it)");
    return ok;
}

}  // namespace kel::app
