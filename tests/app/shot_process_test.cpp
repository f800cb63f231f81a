// Screenshots drawn by a process of their own: what crosses to it and back
// survives whole, the pixels are the ones drawn in the game's own process,
// the drawing's log lines reach the game's log (a picture named there
// already is not named again), and a process that dies costs its shots,
// reported, not the game.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/FrameWire.h"
#include "app/LoadingShots.h"
#include "app/ShotProcess.h"
#include "engine/Log.h"
#include "platform/files/FolderFileSystem.h"
#include "platform/sdl/SdlPlatform.h"

namespace kel::app {
namespace {

namespace fs = std::filesystem;

// Builds the one frame all the tests here send: a picture, a fill, a ring and a text, with the
// fields each uses set to distinct values so that a lost or swapped one shows. The picture is
// named without an extension; SetUp puts its ui_slot.svg in the scratch folder.
DrawList everyKindOfCall() {
    DrawList f;
    f.width = 120;
    f.height = 90;
    f.clear = {0.1f, 0.2f, 0.3f, 1};
    f.deferred = true;
    DrawCall pic;
    pic.path = "Images/ui_slot";
    pic.rect = {4, 5, 60, 40};
    pic.color = {1, 0.5f, 0.25f, 0.75f};
    pic.flipY = true;
    DrawCall fill;
    fill.kind = DrawCall::Fill;
    fill.rect = {60, 0, 60, 45};
    fill.color = {0.9f, 0.1f, 0.1f, 1};
    DrawCall ring;
    ring.kind = DrawCall::Ring;
    ring.rect = {30, 60, 0, 0};
    ring.radius = 20;
    ring.thickness = 3;
    ring.color = {0, 1, 0, 1};
    DrawCall words;
    words.kind = DrawCall::Words;
    // Each of these six characters takes three bytes in UTF-8, so the text is 18 bytes long; a
    // length counted in characters would cut it.
    words.text = {"鍵を見つけた", 24, {0, 45, 120, 45}, {1, 1, 1, 1}, TextAlign::Right, 1.5f};
    f.calls = {pic, fill, ring, words};
    return f;
}

// Compares field by field, with radius, thickness, font size and line spacing exact, so the wire
// may not round them. A field added to DrawCall goes unchecked until it is compared here and given
// a value in everyKindOfCall.
bool sameCall(const DrawCall& a, const DrawCall& b) {
    return a.kind == b.kind && a.path == b.path && a.rect == b.rect && a.color == b.color &&
           a.flipX == b.flipX && a.flipY == b.flipY && a.radius == b.radius && a.thickness == b.thickness &&
           a.text.text == b.text.text && a.text.fontSize == b.text.fontSize && a.text.box == b.text.box &&
           a.text.color == b.text.color && a.text.align == b.text.align &&
           a.text.lineSpacing == b.text.lineSpacing;
}

TEST(FrameWire, ShotsAndAnswersCrossWholeAndCutOnesAreRefused) {
    const DrawList frame = everyKindOfCall();
    // The length is given because the bytes hold a zero: 4 before it, the zero, 5 after it make
    // 10. Built from the bare literal, the string would end after 4.
    const AddedPictures added{{"https://ads.example/icon.png", std::string("\x89PNG\0bytes", 10)}};
    // One pass without added pictures and one with them, since a null pointer has to arrive as
    // null.
    for (const AddedPictures* given : {static_cast<const AddedPictures*>(nullptr), &added}) {
        const std::string bytes = wire::encodeShot(frame, "/tmp/shot.png", given);
        wire::Shot shot;
        ASSERT_TRUE(wire::decodeShot(bytes, shot));
        EXPECT_EQ(shot.file, "/tmp/shot.png");
        EXPECT_EQ(shot.frame.width, 120);
        EXPECT_EQ(shot.frame.height, 90);
        EXPECT_EQ(shot.frame.clear, frame.clear);
        EXPECT_TRUE(shot.frame.deferred);
        ASSERT_EQ(shot.frame.calls.size(), frame.calls.size());
        for (size_t i = 0; i < frame.calls.size(); ++i)
            EXPECT_TRUE(sameCall(shot.frame.calls[i], frame.calls[i])) << i;
        ASSERT_EQ(shot.added != nullptr, given != nullptr);
        if (given) {
            EXPECT_EQ(*shot.added, added);
        }
        // Nothing, one byte, half, and all but the last byte. These come after the contents are
        // checked because they decode into the same shot.
        for (size_t cut : {size_t(0), size_t(1), bytes.size() / 2, bytes.size() - 1})
            EXPECT_FALSE(wire::decodeShot(bytes.substr(0, cut), shot)) << "cut at " << cut;
        EXPECT_FALSE(wire::decodeShot(bytes + "x", shot)) << "trailing bytes";
    }

    wire::Done done;
    done.ok = false;
    done.failed = "/tmp/b.png";
    // The two lines differ in level and in their once flag, so a decoder that gave both the same
    // values would be caught.
    done.said = {{log::Line::Error, "picture unreadable: Images/x.png (cut short)", true},
                 {log::Line::Debug, "module kelvarro-sdl.so: opened", false}};
    const std::string bytes = wire::encodeDone(done);
    wire::Done back;
    ASSERT_TRUE(wire::decodeDone(bytes, back));
    EXPECT_FALSE(back.ok);
    EXPECT_EQ(back.failed, done.failed);
    ASSERT_EQ(back.said.size(), 2u);
    EXPECT_EQ(back.said[0].text, done.said[0].text);
    EXPECT_TRUE(back.said[0].once);
    EXPECT_EQ(back.said[1].level, log::Line::Debug);
    EXPECT_FALSE(back.said[1].once);
    EXPECT_FALSE(wire::decodeDone(bytes.substr(0, bytes.size() - 1), back));
}

// Gives each test a scratch folder with one good and one broken picture. The folder is named by
// process id alone, so tests run in one process share the name and TearDown has to clear it:
// copy_file throws when its target already exists.
class ShotProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("kel_shot_process_" + std::to_string(::getpid()));
        fs::create_directories(dir_ / "Images");
        fs::copy_file(KEL_BUILD_DIR "/assets/Images/ui_slot.svg", dir_ / "Images" / "ui_slot.svg");
        // The file exists but holds plain text, so loading it meets an unreadable picture rather
        // than a missing one.
        std::ofstream(dir_ / "Images" / "broken.png") << "not a picture at all";
        files::useFolders(dir_.string());
        log::clear();
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    // The process is forked from this one, which must run no other thread:
    // each test runs in a process of its own under ctest, but a run of the
    // whole binary may have started some.
    static int threads() {
        std::ifstream status("/proc/self/status");
        std::string line;
        // "Threads:" is 8 characters long, so atoi starts just past it and skips the blanks before
        // the number. Without such a line the count is 0.
        while (std::getline(status, line))
            if (line.rfind("Threads:", 0) == 0) return std::atoi(line.c_str() + 8);
        return 0;
    }
    // A null result is a failure only when this process has exactly one thread; with any other
    // count the caller skips its test.
    std::unique_ptr<ShotProcess> start() {
        auto p = ShotProcess::start(120, 90, "");
        if (!p && threads() == 1) ADD_FAILURE() << "no screenshot process";
        return p;
    }
    std::string file(const char* name) { return (dir_ / name).string(); }
    static std::vector<uint8_t> pixels(const std::string& f) {
        int w = 0, h = 0;
        std::vector<uint8_t> rgba;
        EXPECT_TRUE(readPicturePixels(f, w, h, rgba)) << f;
        return rgba;
    }
    // Matches whole lines, so the text given must be exact to the last character.
    size_t logCount(const std::string& line) {
        return std::count(log::lines().begin(), log::lines().end(), line);
    }
    fs::path dir_;
};

TEST_F(ShotProcessTest, DrawsTheSamePixelsAsTheGamesOwnProcess) {
    auto shots = start();
    if (!shots) GTEST_SKIP() << "other threads run in this process";
    std::string why, failed;
    ASSERT_TRUE(shots->write(everyKindOfCall(), file("there.png"), nullptr, why)) << why;
    EXPECT_TRUE(shots->finish(failed)) << failed;
    shots.reset();

    LoadingShots here(120, 90, "");
    ASSERT_TRUE(here.write(everyKindOfCall(), file("here.png"), nullptr, why)) << why;
    EXPECT_TRUE(here.finish(failed)) << failed;
    const auto there = pixels(file("there.png"));
    // Two empty results would compare equal, so this keeps the next check from passing on nothing.
    EXPECT_FALSE(there.empty());
    EXPECT_TRUE(there == pixels(file("here.png")));
}

TEST_F(ShotProcessTest, ItsLinesReachTheLogAndABrokenPictureIsNamedOnce) {
    auto shots = start();
    if (!shots) GTEST_SKIP() << "other threads run in this process";
    // The game's own frame named the broken picture already.
    const std::string named = "picture unreadable: Images/broken.png (cannot be read as a picture)";
    // The broken picture is added to a frame that otherwise draws; the shot must still succeed,
    // with the trouble told only in the log.
    DrawList frame = everyKindOfCall();
    DrawCall broken;
    broken.path = "Images/broken";
    broken.rect = {0, 0, 10, 10};
    frame.calls.push_back(broken);
    std::string why, failed;
    ASSERT_TRUE(shots->write(frame, file("a.png"), nullptr, why)) << why;
    ASSERT_TRUE(shots->finish(failed)) << failed;
    size_t unreadable = 0;
    std::string said;
    // Looks for the start of the line, leaving the reason after it open, and keeps the full line
    // so the second shot can be checked for an exact repeat.
    for (const std::string& l : log::lines()) {
        if (l.rfind("picture unreadable: Images/broken.png", 0) == 0) ++unreadable, said = l;
    }
    EXPECT_EQ(unreadable, 1u) << "the drawing process names the broken picture";
    ASSERT_TRUE(shots->write(frame, file("b.png"), nullptr, why)) << why;
    ASSERT_TRUE(shots->finish(failed)) << failed;
    EXPECT_EQ(logCount(said), 1u) << "named once, whichever process met it";
}

// The first shot is finished before the kill, which shows the process was working and leaves only
// the two later shots to be lost.
TEST_F(ShotProcessTest, AProcessThatDiesCostsItsShotsReported) {
    auto shots = start();
    if (!shots) GTEST_SKIP() << "other threads run in this process";
    std::string why, failed;
    ASSERT_TRUE(shots->write(everyKindOfCall(), file("first.png"), nullptr, why)) << why;
    ASSERT_TRUE(shots->finish(failed));
    ::kill(shots->process(), SIGKILL);
    // A write still returns true with the process gone: it says the shot was taken on, not drawn.
    // The loss shows in finish.
    ASSERT_TRUE(shots->write(everyKindOfCall(), file("lost.png"), nullptr, why)) << why;
    ASSERT_TRUE(shots->write(everyKindOfCall(), file("lost2.png"), nullptr, why)) << why;
    EXPECT_FALSE(shots->finish(failed));
    // Of several lost shots finish names the first, while the log has a line for each.
    EXPECT_EQ(failed, file("lost.png"));
    EXPECT_EQ(logCount("screenshot failed: " + file("lost.png") + " (the screenshot process stopped)"), 1u);
    EXPECT_EQ(logCount("screenshot failed: " + file("lost2.png") + " (the screenshot process stopped)"), 1u);
    // A failure is reported by one finish only; the next answers for what was written after it,
    // here nothing, and so succeeds.
    EXPECT_TRUE(shots->finish(failed)) << "nothing asked since";
}

}  // namespace
}  // namespace kel::app
