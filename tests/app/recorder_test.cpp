// The recorder turns the presses and releases a session handled, frame by
// frame, into drive lines that play them on the very same frames.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/Recorder.h"

namespace kel::app {
namespace {

namespace fs = std::filesystem;

// Feeds lists of presses and releases to the active Recorder and compares the drive lines it makes
// of them. An Event carries the arguments of one pointer() call: press or release, position and
// frame number. A last session is also ended, to check the text that reaches the file.
struct Event {
    bool down;
    Vec2 at;
    uint64_t frame;
};

TEST(Recorder, EventsBecomeLinesThatReplayOnTheirFrames) {
    struct Case {
        const char* what;
        std::vector<Event> events;
        std::vector<std::string> lines;  // after the header
    };
    const Case cases[] = {
        {"a tap: release on the next frame",
         {{true, {10, 20}, 5}, {false, {10, 20}, 6}},
         {"frames 4", "tap xy 10.000 20.000"}},
        {"a quick click: both on one frame",
         {{true, {-300, 516}, 3}, {false, {-300, 516}, 3}},
         {"frames 2", "click xy -300.000 516.000"}},
        {"a long press",
         {{true, {0, -404}, 10}, {false, {0, -404}, 40}},
         {"frames 9", "press xy 0.000 -404.000", "frames 29", "release xy 0.000 -404.000"}},
        {"slid off before the release",
         {{true, {0, 0}, 2}, {false, {50, 0}, 3}},
         {"frames 1", "press xy 0.000 0.000", "release xy 50.000 0.000"}},
        {"a press on the first frame, which runs before any line, comes with its release",
         {{true, {1, 1}, 0}, {false, {1, 1}, 1}},
         {"click xy 1.000 1.000"}},
        {"two taps back to back",
         {{true, {1, 2}, 1}, {false, {1, 2}, 2}, {true, {3, 4}, 3}, {false, {3, 4}, 3}},
         {"tap xy 1.000 2.000", "click xy 3.000 4.000"}},
    };
    const fs::path file = fs::temp_directory_path() / ("kel_record_" + std::to_string(::getpid()) + ".drive");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Recorder::begin(file.string());
        Recorder* r = Recorder::active();
        ASSERT_TRUE(r);
        for (const Event& e : c.events) r->pointer(e.down, e.at, e.frame);
        EXPECT_EQ(r->lines(), c.lines);
    }
    // Escape acts and runs its frame, as a press does: two on following
    // frames are two lines with no wait between.
    {
        SCOPED_TRACE("Escape between taps");
        Recorder::begin(file.string());
        Recorder* r = Recorder::active();
        r->pointer(true, {1, 2}, 1);
        r->pointer(false, {1, 2}, 2);
        r->escape(5);
        r->escape(6);
        r->pointer(true, {3, 4}, 9);
        r->pointer(false, {3, 4}, 10);
        EXPECT_EQ(r->lines(), (std::vector<std::string>{"tap xy 1.000 2.000", "frames 2", "key escape", "key escape",
                                                         "frames 2", "tap xy 3.000 4.000"}));
    }
    // The end of the session runs out its frames and writes the file whole.
    Recorder::begin(file.string());
    Recorder* r = Recorder::active();
    r->pointer(true, {10, 20}, 5);
    r->pointer(false, {10, 20}, 6);
    ASSERT_TRUE(r->sessionEnded(100, false));
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "frames 4\ntap xy 10.000 20.000\nframes 93\n");
    fs::remove(file);
}

}  // namespace
}  // namespace kel::app
