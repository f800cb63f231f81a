// The headless frame answers the sizes of pictures from their files, without
// the picture library: for every picture of the game it gives the answer the
// drawing renderer gives, and a broken or missing picture is refused alike.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "app/HeadlessFrame.h"
#include "engine/Log.h"
#include "platform/files/FolderFileSystem.h"
#include "platform/sdl/SdlPlatform.h"
#include "platform/sdl/SdlRenderer.h"

namespace kel::app {
namespace {

namespace fs = std::filesystem;

// Asks HeadlessFrame for picture sizes and holds its answers against the offscreen drawing
// renderer, then against files made to fail. The first test walks the built image folder and
// compares both the result and the size for each entry. The second writes its own broken pictures
// and counts the log lines they cause. Both silence the log's echo while they work and turn it on
// again at the end.
TEST(HeadlessFrame, EveryPictureHasTheSizeTheDrawingRendererGivesIt) {
    files::useFolders(KEL_BUILD_DIR "/assets");
    log::setEcho(false);
    // A width and height of 0 select the default frame, 720 by 1152, as the next two checks show.
    HeadlessFrame frame(0, 0, "");
    EXPECT_EQ(frame.width(), 720);
    EXPECT_EQ(frame.height(), 1152);
    auto drawing = makeOffscreenRenderer(720, 1152, "");
    ASSERT_TRUE(drawing);
    int pictures = 0;
    for (const auto& entry : fs::directory_iterator(KEL_BUILD_DIR "/assets/Images")) {
        // Pictures are asked for without their extension, so Images/lamp.png would become
        // Images/lamp.
        const std::string path = "Images/" + entry.path().stem().string();
        SCOPED_TRACE(path);
        float w = 0, h = 0, dw = 0, dh = 0;
        ASSERT_EQ(frame.imageSize(path, w, h), drawing->imageSize(path, dw, dh));
        EXPECT_EQ(w, dw);
        EXPECT_EQ(h, dh);
        ++pictures;
    }
    // An empty image folder would pass the loop without comparing anything; this makes that a
    // failure.
    EXPECT_GT(pictures, 50);
    log::setEcho(true);
}

TEST(HeadlessFrame, BrokenAndMissingPicturesAreRefusedOnceAsTheDrawingRendererDoes) {
    const fs::path dir = fs::temp_directory_path() / ("kel_headless_frame_" + std::to_string(::getpid()));
    fs::create_directories(dir / "Images");
    std::ofstream(dir / "Images" / "absurd.svg")
        << R"(<svg width="60000" height="60000" xmlns="http://www.w3.org/2000/svg"></svg>)";
    std::ofstream(dir / "Images" / "garbage.png") << "not a picture at all";
    files::useFolders(dir.string());
    log::setEcho(false);
    struct Case {
        const char* path;
        const char* line;
    } cases[] = {{"Images/absurd", "picture unreadable: Images/absurd.svg (declared size 60000x60000"},
                 {"Images/garbage", "picture unreadable: Images/garbage.png ("},
                 {"Images/nowhere", "picture missing: Images/nowhere"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        log::clear();
        // A new frame for each case starts with no remembered refusals, so the count below belongs
        // to this picture alone.
        HeadlessFrame frame(0, 0, "");
        float w = 0, h = 0;
        EXPECT_FALSE(frame.imageSize(c.path, w, h));
        EXPECT_FALSE(frame.imageSize(c.path, w, h));  // remembered: said once
        int said = 0;
        for (const auto& l : log::lines()) said += l.rfind(c.line, 0) == 0;
        EXPECT_EQ(said, 1);
        // hasImage answers true even for the refused and the missing picture, so it does not tell
        // whether a size can be had.
        EXPECT_TRUE(frame.hasImage(c.path));
    }
    log::setEcho(true);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace kel::app
