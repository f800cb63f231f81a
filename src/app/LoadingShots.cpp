#include "app/LoadingShots.h"

#include <system_error>

#include "engine/Log.h"
#include "platform/sdl/SdlFace.h"

namespace kel::app {

LoadingShots::LoadingShots(int w, int h, std::string fontFile)
    : w_(w), h_(h), fontFile_(std::move(fontFile)) {
    try {
        loader_ = std::thread([this] { load(); });
    } catch (const std::system_error&) {
        // loaded by the first call that needs it
    }
}

LoadingShots::~LoadingShots() { settle(); }

void LoadingShots::load() {
    // The log is the frame thread's: what loading says is handed over there.
    std::vector<log::Line> said;
    std::unique_ptr<IShotWriter> writer;
    {
        log::Capture capture(said);
        const SdlFace* face = sdlFace();
        writer = face ? face->shotWriter(w_, h_, fontFile_) : nullptr;
    }
    std::lock_guard<std::mutex> hold(lock_);
    said_.insert(said_.end(), said.begin(), said.end());
    writer_ = std::move(writer);
    if (writer_)
        for (Waiting& w : waiting_) writer_->queue(std::move(w.frame), w.file, w.added.get());
    if (writer_) waiting_.clear();  // otherwise kept for finish() to report
    loaded_ = true;
}

void LoadingShots::settle() {
    if (loader_.joinable()) loader_.join();
    bool loaded = false;
    {
        std::lock_guard<std::mutex> hold(lock_);
        loaded = loaded_;
    }
    if (!loaded) load();
    handOverLog();
}

void LoadingShots::handOverLog() {
    std::vector<log::Line> said;
    {
        std::lock_guard<std::mutex> hold(lock_);
        said.swap(said_);
    }
    log::write(said);
}

bool LoadingShots::write(DrawList frame, const std::string& file, const AddedPictures* added,
                         std::string& why) {
    handOverLog();
    {
        std::lock_guard<std::mutex> hold(lock_);
        if (!loaded_) {
            if (!makeShotFile(file, why)) return false;
            waiting_.push_back(
                {std::move(frame), file, added ? std::make_unique<AddedPictures>(*added) : nullptr});
            return true;
        }
    }
    if (writer_) return writer_->write(std::move(frame), file, added, why);
    why = "no renderer to draw it";
    log::error("screenshot failed: " + file + " (" + why + ")");
    return false;
}

void LoadingShots::queue(DrawList frame, const std::string& file, const AddedPictures* added) {
    std::lock_guard<std::mutex> hold(lock_);
    if (loaded_ && writer_) {
        writer_->queue(std::move(frame), file, added);
        return;
    }
    // Waiting for the writer; or kept, when it did not load, for finish()
    // to report as never drawn.
    waiting_.push_back({std::move(frame), file, added ? std::make_unique<AddedPictures>(*added) : nullptr});
}

bool LoadingShots::finish(std::string& failed) {
    settle();
    if (writer_) return writer_->finish(failed);
    // The platform did not load: the screenshots asked for were never drawn.
    if (waiting_.empty()) return true;
    failed = waiting_.front().file;
    for (const Waiting& w : waiting_)
        log::error("screenshot failed: " + w.file + " (no renderer to draw it)");
    waiting_.clear();
    return false;
}

}  // namespace kel::app
