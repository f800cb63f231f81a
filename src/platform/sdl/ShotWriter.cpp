#include "platform/sdl/ShotWriter.h"

#include <pthread.h>

#include <cstdlib>
#include <system_error>

#include "platform/sdl/FreshMemory.h"
#include "platform/sdl/SdlRenderer.h"

namespace kel {
namespace {
// Three drawers: a walkthrough's shots come a few milliseconds apart, and
// one takes longer than that to draw and write.
constexpr int kDrawers = 3;

// What a drawer readies while it has nothing to draw: about one view's
// pictures at the frame's size, in steps, so a shot asked for meanwhile
// waits for one step at most.
constexpr size_t kReadyBytes = size_t(8) << 20;
constexpr size_t kReadyStep = size_t(1) << 20;
}  // namespace

ShotWriter::ShotWriter(RendererMaker make, int w, int h, const std::string& fontFile) {
    for (int i = 0; i < kDrawers; ++i) {
        auto d = std::make_unique<Drawer>();
        d->renderer = make(w, h, fontFile);
        if (!d->renderer) break;
        // Screenshots are drawn in a headless script's run, whose heap keeps
        // what it is given back.
        d->renderer->readyHeapForTextures(true);
        drawers_.push_back(std::move(d));
    }
    if (drawers_.empty()) return;
    try {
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
    std::string why;
    {
        log::Capture capture(said);
        written = drawAndWrite(d, {queued_, std::move(frame), file, added_}, why);
    }
    keep(said);
    if (!written) failed(queued_, file, why);
    ++queued_;
    ++written_;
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

void ShotWriter::failed(uint64_t seq, const std::string& file, const std::string& why) {
    // Called with lock_ held.
    lines_.push_back({{log::Line::Error, "screenshot failed: " + file + " (" + why + ")"}, false});
    if (firstFailure_.empty() || seq < firstFailureSeq_) {
        firstFailure_ = file;
        firstFailureSeq_ = seq;
    }
}

bool ShotWriter::earlierPending(uint64_t seq, const std::string& file) const {
    for (const auto& [other, otherFile] : drawing_) {
        if (other >= seq) break;
        if (otherFile == file) return true;
    }
    return false;
}

bool ShotWriter::drawAndWrite(Drawer& d, const Draw& job, std::string& why) {
    give(d, job.added);
    submitDrawList(job.frame, *d.renderer);
    // Written from where it was drawn; a renderer that cannot lend its frame
    // gives a copy.
    FrameView frame;
    if (!d.renderer->frameInPlace(frame)) {
        if (!d.renderer->readFrame(d.copy, why)) return false;
        frame = d.copy.view();
    }
    if (threaded_) {
        // A later shot of the same file wins: it waits for the earlier one.
        std::unique_lock<std::mutex> hold(lock_);
        wake_.wait(hold, [&] { return !earlierPending(job.seq, job.file); });
    }
    return writeFramePng(frame, job.file, why);
}

void ShotWriter::readyMemory() {
    // Memory the system gives a process is slow the first time it is
    // touched; a picture's texture touches all of its own as it is made. A
    // drawer that would otherwise wait touches memory now and gives it back
    // to its heap (kept, not returned to the system, in a headless run), so
    // the next shot's pictures are made in memory touched already.
    auto* block = static_cast<unsigned char*>(std::malloc(kReadyBytes));
    if (!block) return;
    for (size_t done = 0; done < kReadyBytes; done += kReadyStep) {
        {
            std::lock_guard<std::mutex> hold(lock_);
            if (!draws_.empty() || stopping_) break;
        }
        fresh::writePages(block + done, kReadyStep);
    }
    std::free(block);
}

void ShotWriter::drawLoop(Drawer& d) {
    pthread_setname_np(pthread_self(), "kel-shot-draw");
    std::vector<log::Line> said;
    {
        log::Capture capture(said);
        d.renderer->warmUp();
    }
    readyMemory();
    for (;;) {
        Draw job;
        {
            std::unique_lock<std::mutex> hold(lock_);
            keep(said);
            // Taken in the order they were asked for, so that a shot waiting
            // for an earlier one of its file waits for one being drawn.
            wake_.wait(hold, [&] { return stopping_ || !draws_.empty(); });
            if (draws_.empty()) return;
            job = std::move(draws_.front());
            draws_.pop_front();
            drawing_[job.seq] = job.file;
        }
        std::string why;
        bool ok = false;
        {
            log::Capture capture(said);
            ok = drawAndWrite(d, job, why);
        }
        {
            std::lock_guard<std::mutex> hold(lock_);
            keep(said);
            if (!ok) failed(job.seq, job.file, why);
            drawing_.erase(job.seq);
            ++written_;
        }
        wake_.notify_all();
    }
}

}  // namespace kel
