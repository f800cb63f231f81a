// Draws and writes a headless run's screenshots behind the game. The frame
// thread hands over what the frame draws, as data, and goes on with the
// game; a few threads draw the frames, each on a renderer of its own, and
// each compresses and writes the file of the frame it drew, side by side
// with the others (two shots of one file are written in the order they
// were asked for). finish() waits for them all.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/DrawList.h"
#include "engine/Log.h"
#include "platform/sdl/FramePixels.h"

namespace kel {

class SdlRenderer;

/// Pictures given to the game's renderer by addPicture, by path.
using AddedPictures = std::unordered_map<std::string, std::string>;

/// Makes (or empties) the file a screenshot goes to, so that a path that
/// cannot be written fails on the screenshot's own line: false, logged,
/// with the reason in `why`.
inline bool makeShotFile(const std::string& file, std::string& why) {
    std::ofstream probe(file, std::ios::binary | std::ios::trunc);
    if (probe) return true;
    why = "cannot write the file";
    log::error("screenshot failed: " + file + " (" + why + ")");
    return false;
}

/// What the game asks of a screenshot writer (frame thread, but for queue).
class IShotWriter {
public:
    virtual ~IShotWriter() = default;
    /// write() for a file made already (makeShotFile), from any thread: the
    /// frames come out in the order they are queued.
    virtual void queue(DrawList frame, const std::string& file, const AddedPictures* added) = 0;
    /// Queues `frame` to be drawn and written as a PNG to `file`. `added`:
    /// every picture given by addPicture so far, when they changed since the
    /// last call (null otherwise). The file is created here, so a path that
    /// cannot be written fails at once: false, with the reason in `why`.
    virtual bool write(DrawList frame, const std::string& file, const AddedPictures* added,
                       std::string& why) = 0;
    /// Waits until every queued screenshot is written and hands the lines the
    /// writer logged to the log. False when one failed since the last call;
    /// `failed` names the first.
    virtual bool finish(std::string& failed) = 0;
};

class ShotWriter final : public IShotWriter {
public:
    /// Makes one of the renderers that draw the screenshots (on the frame
    /// thread; each is used on its drawing thread from then on, and let go
    /// on the frame thread again). Null when none can be made.
    using RendererMaker = std::unique_ptr<SdlRenderer> (*)(int w, int h, const std::string& fontFile);

    /// Starts the threads, whose renderers get their font and frame ready at
    /// once, behind the caller. `ok()` says whether any renderer was made.
    ShotWriter(RendererMaker make, int w, int h, const std::string& fontFile);
    /// Waits for every queued screenshot.
    ~ShotWriter() override;
    ShotWriter(const ShotWriter&) = delete;
    ShotWriter& operator=(const ShotWriter&) = delete;

    bool ok() const { return !drawers_.empty(); }
    bool write(DrawList frame, const std::string& file, const AddedPictures* added,
               std::string& why) override;
    bool finish(std::string& failed) override;
    void queue(DrawList frame, const std::string& file, const AddedPictures* added) override;

private:
    struct Draw {
        uint64_t seq = 0;
        DrawList frame;
        std::string file;
        std::shared_ptr<const AddedPictures> added;
    };
    struct Drawer {
        std::unique_ptr<SdlRenderer> renderer;
        std::shared_ptr<const AddedPictures> added;  // the pictures it was given last
        FramePixels copy;                            // for a renderer that cannot lend its frame
        std::thread thread;
    };
    void drawLoop(Drawer& d);
    /// Touches memory for the calling drawer's next pictures, unless a shot
    /// is waiting.
    void readyMemory();
    /// Draws `job` and writes its file; false with the reason in `why`.
    bool drawAndWrite(Drawer& d, const Draw& job, std::string& why);
    /// Gives the drawer's renderer the pictures given to the game's, when
    /// they changed since it last had them.
    static void give(Drawer& d, const std::shared_ptr<const AddedPictures>& added);
    /// Whether a shot asked for before `seq` goes to `file` and is not
    /// written yet (lock_ held).
    bool earlierPending(uint64_t seq, const std::string& file) const;
    void failed(uint64_t seq, const std::string& file, const std::string& why);
    void handOverLog();
    /// Moves lines a renderer logged into lines_ (lock_ held).
    void keep(std::vector<log::Line>& said);
    void stop();

    std::vector<std::unique_ptr<Drawer>> drawers_;
    std::mutex lock_;
    std::condition_variable wake_;
    std::deque<Draw> draws_;
    std::map<uint64_t, std::string> drawing_;  // taken by a drawer and not written yet: their files
    uint64_t queued_ = 0, written_ = 0;        // screenshots asked for, and done with
    std::shared_ptr<const AddedPictures> added_;
    bool stopping_ = false;
    std::string firstFailure_;  // the first asked for of those that failed
    uint64_t firstFailureSeq_ = 0;
    // Logged on the writer's threads: by its renderers (`second` true), whose
    // news of a broken picture the game's own renderer may have logged
    // already, or by the writer itself.
    std::vector<std::pair<log::Line, bool>> lines_;
    bool threaded_ = false;
};

}  // namespace kel
