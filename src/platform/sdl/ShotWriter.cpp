#include "platform/sdl/ShotWriter.h"

#include <pthread.h>

#include <system_error>

#include "platform/sdl/SdlRenderer.h"

namespace kel {
namespace {
// Three drawers: a walkthrough's shots come a few milliseconds apart, one
// takes longer than that to draw, and a drawer waits for its frame to be
// written before it draws the next.
constexpr int kDrawers = 3;
}  // namespace

ShotWriter::ShotWriter(RendererMaker make, int w, int h, const std::string& fontFile) {
    for (int i = 0; i < kDrawers; ++i) {
        auto d = std::make_unique<Drawer>();
        d->renderer = make(w, h, fontFile);
        if (!d->renderer) break;
        drawers_.push_back(std::move(d));
    }
    if (drawers_.empty()) return;
    try {
        encoder_ = std::thread([this] { encodeLoop(); });
        for (auto& d : drawers_) d->thread = std::thread([this, raw = d.get()] { drawLoop(*raw); });
        threaded_ = true;
    } catch (const std::system_error& e) {
        // No threads to be had: write() draws and writes on the caller's.
        stop();
        log::warn(std::string("screenshots are written as they are taken (no thread: ") + e.what() + ")");
    }
}

ShotWriter::~ShotWriter() {
    stop();
    handOverLog();
}

void ShotWriter::stop() {
    {
        std::unique_lock<std::mutex> hold(lock_);
        wake_.wait(hold, [this] { return written_ == queued_ || !threaded_; });
        stopping_ = true;
    }
    wake_.notify_all();
    for (auto& d : drawers_)
        if (d->thread.joinable()) d->thread.join();
    if (encoder_.joinable()) encoder_.join();
    threaded_ = false;
}

bool ShotWriter::write(DrawList frame, const std::string& file, const AddedPictures* added,
                       std::string& why) {
    if (!ok()) {
        why = "no frame to draw on";
        return false;
    }
    if (!makeShotFile(file, why)) return false;
    handOverLog();
    queue(std::move(frame), file, added);
    return true;
}

void ShotWriter::queue(DrawList frame, const std::string& file, const AddedPictures* added) {
    if (!ok()) return;
    std::unique_lock<std::mutex> hold(lock_);
    if (added) added_ = std::make_shared<const AddedPictures>(*added);
    if (threaded_) {
        draws_.push_back({queued_++, std::move(frame), file, added_});
        hold.unlock();
        wake_.notify_all();
        return;
    }
    // No threads: drawn and written here and now, its lines handed over as
    // the threads' are.
    Drawer& d = *drawers_.front();
    std::vector<log::Line> said;
    bool written = false;
    {
        log::Capture capture(said);
        give(d, added_);
        submitDrawList(frame, *d.renderer);
        written = d.renderer->saveScreenshot(file);
    }
    keep(said);
    if (!written && firstFailure_.empty()) firstFailure_ = file;
}

void ShotWriter::give(Drawer& d, const std::shared_ptr<const AddedPictures>& added) {
    if (added && added != d.added)
        for (const auto& [path, bytes] : *added) {
            float w = 0, h = 0;
            d.renderer->addPicture(path, bytes, w, h);
        }
    d.added = added;
}

bool ShotWriter::finish(std::string& failedFile) {
    std::string failure;
    {
        std::unique_lock<std::mutex> hold(lock_);
        wake_.wait(hold, [this] { return written_ == queued_; });
        failure.swap(firstFailure_);
    }
    handOverLog();
    if (failure.empty()) return true;
    failedFile = failure;
    return false;
}

void ShotWriter::keep(std::vector<log::Line>& said) {
    // Called with lock_ held.
    for (auto& l : said) lines_.push_back({std::move(l), true});
    said.clear();
}

void ShotWriter::handOverLog() {
    std::vector<std::pair<log::Line, bool>> lines;
    {
        std::lock_guard<std::mutex> hold(lock_);
        lines.swap(lines_);
    }
    // The game's renderer looks at a frame's pictures before the writer's
    // renderers draw them, and each of those may meet the same ones: a broken
    // picture is named once, by whichever renderer met it first.
    for (auto& [line, seenBefore] : lines) {
        if (seenBefore)
            log::writeUnsaid({line});
        else
            log::write({line});
    }
}

void ShotWriter::failed(const std::string& file, const std::string& why) {
    // Called with lock_ held.
    lines_.push_back({{log::Line::Error, "screenshot failed: " + file + " (" + why + ")"}, false});
    if (firstFailure_.empty()) firstFailure_ = file;
}

void ShotWriter::drawLoop(Drawer& d) {
    pthread_setname_np(pthread_self(), "kel-shot-draw");
    std::vector<log::Line> said;
    {
        log::Capture capture(said);
        d.renderer->warmUp();
    }
    for (;;) {
        Draw job;
        {
            std::unique_lock<std::mutex> hold(lock_);
            keep(said);
            wake_.wait(hold, [&] { return stopping_ || (!draws_.empty() && !d.frameBusy); });
            if (draws_.empty()) return;
            job = std::move(draws_.front());
            draws_.pop_front();
        }
        Encode out;
        out.file = std::move(job.file);
        std::string why;
        {
            log::Capture capture(said);
            give(d, job.added);
            submitDrawList(job.frame, *d.renderer);
            // Written from where it was drawn, this drawer waiting meanwhile;
            // a renderer that cannot lend its frame gives a copy.
            if (d.renderer->frameInPlace(out.frame)) {
                out.drawn = true;
                out.lender = &d;
            } else {
                out.pixels = std::make_unique<FramePixels>();
                out.drawn = d.renderer->readFrame(*out.pixels, why);
                out.frame = out.pixels->view();
            }
        }
        {
            std::lock_guard<std::mutex> hold(lock_);
            keep(said);
            if (!out.drawn) failed(out.file, why);
            if (out.lender) d.frameBusy = true;
            encodes_[job.seq] = std::move(out);
        }
        wake_.notify_all();
    }
}

void ShotWriter::encodeLoop() {
    pthread_setname_np(pthread_self(), "kel-shot-write");
    for (;;) {
        Encode e;
        {
            std::unique_lock<std::mutex> hold(lock_);
            // In the order they were asked for: a later shot of the same file wins.
            wake_.wait(hold,
                       [this] { return encodes_.count(written_) || (stopping_ && written_ == queued_); });
            auto next = encodes_.find(written_);
            if (next == encodes_.end()) return;
            e = std::move(next->second);
            encodes_.erase(next);
        }
        std::string why;
        const bool ok = !e.drawn || writeFramePng(e.frame, e.file, why);
        {
            std::lock_guard<std::mutex> hold(lock_);
            if (!ok) failed(e.file, why);
            if (e.lender) e.lender->frameBusy = false;
            ++written_;
        }
        wake_.notify_all();
    }
}

}  // namespace kel
