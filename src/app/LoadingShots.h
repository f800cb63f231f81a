// The screenshot writer of a headless run, loaded behind the game: the SDL
// platform and its libraries take longer to load than the game takes to
// reach its first screenshot, so the frames asked for meanwhile wait here
// and the thread that loads the writer hands them over, in order.
#pragma once
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/Log.h"
#include "platform/sdl/ShotWriter.h"

namespace kel::app {

class LoadingShots final : public IShotWriter {
public:
    /// Starts loading a writer of w x h frames with text in `fontFile`. When
    /// no thread can be had it is loaded by the first call that needs it.
    LoadingShots(int w, int h, std::string fontFile);
    /// Waits for the loading and for every screenshot.
    ~LoadingShots() override;
    LoadingShots(const LoadingShots&) = delete;
    LoadingShots& operator=(const LoadingShots&) = delete;

    bool write(DrawList frame, const std::string& file, const AddedPictures* added,
               std::string& why) override;
    void queue(DrawList frame, const std::string& file, const AddedPictures* added) override;
    bool finish(std::string& failed) override;
    /// Waits until the writer is loaded (or found not to load): afterwards
    /// the SDL platform may be used on the frame thread too.
    void settle();

private:
    struct Waiting {
        DrawList frame;
        std::string file;
        std::unique_ptr<AddedPictures> added;
    };
    void load();
    void handOverLog();

    int w_, h_;
    std::string fontFile_;
    std::mutex lock_;
    std::vector<Waiting> waiting_;
    std::vector<log::Line> said_;  // logged while loading, for the frame thread
    std::unique_ptr<IShotWriter> writer_;
    bool loaded_ = false;
    std::thread loader_;
};

}  // namespace kel::app
