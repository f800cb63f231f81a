// The real game on bad data: a save file that is garbage and a template that
// is broken. The game starts, says what happened, keeps what it could not
// read, and plays on.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/files/FolderFileSystem.h"
#include "app/DriveScript.h"
#include "app/Options.h"
#include "app/SaveTool.h"
#include "engine/Assets.h"
#include "engine/Log.h"
#include "state/Settings.h"

namespace kel::app {
namespace {
namespace fs = std::filesystem;

class BadDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("kel_bad_data_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "data");
        log::clear();
    }
    void TearDown() override {
        files::useFolders(KEL_BUILD_DIR "/assets");
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    int run(const std::string& script) {
        std::ofstream(dir_ / "s.drive") << script;
        Options o;
        o.mode = Options::Mode::Script;
        o.scriptFile = (dir_ / "s.drive").string();
        o.dataDir = (dir_ / "data").string();
        o.lang = "ja";
        loadSettings("settings.json", "");
        ::testing::internal::CaptureStderr();
        int rc = runDriveScript(o);
        said_ = ::testing::internal::GetCapturedStderr();
        return rc;
    }
    fs::path dir_;
    std::string said_;
};

TEST_F(BadDataTest, AGarbageSaveFileIsKeptAsideAndANewGameStarts) {
    files::useFolders(KEL_BUILD_DIR "/assets");
    const std::string garbage = "this was never a save file\n";
    std::ofstream(dir_ / "data" / "save.db") << garbage;
    ASSERT_EQ(0, run("expect scene TitleScene\n"
                     "expect greyed TitleSceneController.startBtn\n"
                     "expect log \"moved aside\"\n"
                     "tap TitleSceneController.newGameBtn\n"
                     "wait 2.5\n"
                     "expect scene FirstScene\n"))
        << said_;
    int kept = 0;
    for (auto& e : fs::directory_iterator(dir_ / "data")) {
        if (e.path().filename().string().rfind("save.db.broken-", 0) != 0) continue;
        std::ifstream in(e.path());
        std::string text((std::istreambuf_iterator<char>(in)), {});
        EXPECT_EQ(garbage, text) << "the unreadable file is kept as it was";
        ++kept;
    }
    EXPECT_EQ(1, kept);
}

TEST_F(BadDataTest, ABrokenTemplateLeavesOnlyItsObjectOutOfTheView) {
    // A copy of the game's data with the broom's template broken.
    fs::copy(KEL_BUILD_DIR "/assets", dir_ / "assets", fs::copy_options::recursive);
    std::ofstream(dir_ / "assets/Prefabs/houkiPf.json") << "{ \"name\": \"houkiPf\", \"components\": [ {";
    files::useFolders((dir_ / "assets").string());
    std::ofstream(dir_ / "save.json") << R"({"NOW_AREANO": 1, "NEWGAME_FLG": 1, "FIRST_FLG": 1})";
    ASSERT_EQ(0, writeSave((dir_ / "data").string(), (dir_ / "save.json").string()));
    ASSERT_EQ(0, run("tap TitleSceneController.startBtn\n"
                     "idle\n"
                     "expect scene GameScene\n"
                     "expect log \"houkiPf.json: malformed JSON\"\n"
                     "expect absent OBJ_HOUKI\n"
                     "expect visible OBJ_ZOUKIN\n"
                     "tap GameSceneManager.moveDownButtonObj\n"
                     "idle\n"
                     "expect area AREA_A_DOORSIDE\n"))
        << said_;
}

TEST_F(BadDataTest, ARenamedHandlerIsALoadErrorNamingFileObjectAndMethod) {
    // A copy of the game's data whose start button calls a method nobody has.
    fs::copy(KEL_BUILD_DIR "/assets", dir_ / "assets", fs::copy_options::recursive);
    fs::path title = dir_ / "assets/Scenes/TitleScene.json";
    std::string text;
    {
        std::ifstream in(title);
        text.assign(std::istreambuf_iterator<char>(in), {});
    }
    size_t at = text.find("\"pushStartBtn\"");
    ASSERT_NE(at, std::string::npos);
    text.replace(at, 14, "\"pushStartButon\"");
    std::ofstream(title) << text;
    files::useFolders((dir_ / "assets").string());
    ASSERT_EQ(0, run("expect log \"Scenes/TitleScene.json\"\n"
                     "expect log \"handler method \\\"pushStartButon\\\" is not a method\"\n"
                     "expect scene TitleScene\n"))
        << said_;
}

}  // namespace
}  // namespace kel::app
