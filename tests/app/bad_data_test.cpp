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
#include "engine/Json.h"
#include "engine/Log.h"
#include "state/Content.h"
#include "state/Settings.h"

namespace kel::app {
namespace {
namespace fs = std::filesystem;

// Gives each test a scratch folder of its own, with a data folder for the save inside it. A test
// picks the asset folder with useFolders, prepares its broken files and then calls run, which
// plays a drive script and keeps what went to stderr in said_ for the failure message.
class BadDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running side by side out of each other's folders;
        // removing first clears leftovers of an earlier process with the same id.
        dir_ = fs::temp_directory_path() / ("kel_bad_data_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "data");
        log::clear();
    }
    void TearDown() override {
        // The folder choice outlives the test object. Without this the next user of the file
        // system could still be pointed at the copy deleted below.
        files::useFolders(KEL_BUILD_DIR "/assets");
        std::error_code ec;
        // The error_code form reports a failed removal through ec instead of throwing out of the
        // teardown.
        fs::remove_all(dir_, ec);
    }
    int run(const std::string& script) {
        // The stream is a temporary, closed at the end of this statement, so the script is fully
        // on disk before it is run.
        std::ofstream(dir_ / "s.drive") << script;
        Options o;
        o.mode = Options::Mode::Script;
        o.offline = true;  // no test asks the network anything but a server of its own
        o.scriptFile = (dir_ / "s.drive").string();
        o.dataDir = (dir_ / "data").string();
        o.lang = "ja";
        // Settings are shared by the whole process, so each run starts again from the defaults and
        // the build's file, with no override.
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
    // The greyed start button shows that the garbage was not taken for progress, and the tap on
    // the new game button that play is still possible. The result must be 0, otherwise the
    // captured stderr is printed.
    ASSERT_EQ(0, run("expect scene TitleScene\n"
                     "expect greyed TitleSceneController.startBtn\n"
                     "expect log \"moved aside\"\n"
                     "tap TitleSceneController.newGameBtn\n"
                     "wait 2.5\n"
                     "expect scene FirstScene\n"))
        << said_;
    int kept = 0;
    for (auto& e : fs::directory_iterator(dir_ / "data")) {
        // Only the start of the name is compared; whatever follows the dash may differ from run to
        // run.
        if (e.path().filename().string().rfind("save.db.broken-", 0) != 0) continue;
        std::ifstream in(e.path());
        std::string text((std::istreambuf_iterator<char>(in)), {});
        EXPECT_EQ(garbage, text) << "the unreadable file is kept as it was";
        ++kept;
    }
    // Exactly one copy: zero would mean the player's file was lost, two that it was moved aside
    // more than once.
    EXPECT_EQ(1, kept);
}

TEST_F(BadDataTest, ABrokenTemplateLeavesOnlyItsObjectOutOfTheView) {
    // A copy of the game's data with the broom's template broken.
    fs::copy(KEL_BUILD_DIR "/assets", dir_ / "assets", fs::copy_options::recursive);
    // The text stops inside an open object and list, so it cannot be parsed whatever the template
    // should contain.
    std::ofstream(dir_ / "assets/Prefabs/houkiPf.json") << "{ \"name\": \"houkiPf\", \"components\": [ {";
    files::useFolders((dir_ / "assets").string());
    // Area 1 is AREA_A_WINDOWSIDE, and the two flags mark the tutorial and the opening text as
    // done, so that the start button leads straight to GameScene.
    std::ofstream(dir_ / "save.json") << R"({"NOW_AREANO": 1, "NEWGAME_FLG": 1, "FIRST_FLG": 1})";
    ASSERT_EQ(0, writeSave((dir_ / "data").string(), (dir_ / "save.json").string()));
    // OBJ_ZOUKIN being visible shows that the failure stays with the one object. The move down
    // from area 1 to AREA_A_DOORSIDE shows that the view still answers taps.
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
        // The block closes the input before the same path is opened for writing below.
        std::ifstream in(title);
        text.assign(std::istreambuf_iterator<char>(in), {});
    }
    size_t at = text.find("\"pushStartBtn\"");
    // Stops here if the scene no longer names the method; replace would throw on npos.
    ASSERT_NE(at, std::string::npos);
    // 14 is the length of the searched text: the 12 letters of pushStartBtn and its two quotes.
    text.replace(at, 14, "\"pushStartButon\"");
    std::ofstream(title) << text;
    files::useFolders((dir_ / "assets").string());
    // The doubled escapes put \" into the script itself, so the quotes around the method name are
    // part of the text looked for. The last line checks that the title scene is up in spite of the
    // error.
    ASSERT_EQ(0, run("expect log \"Scenes/TitleScene.json\"\n"
                     "expect log \"handler method \\\"pushStartButon\\\" is not a method\"\n"
                     "expect scene TitleScene\n"))
        << said_;
}

// A tester's save file with a value the game would never load as written is
// refused whole, naming the key; the store keeps what it held.
TEST_F(BadDataTest, WriteSaveRefusesValuesOutsideTheirKeysRanges) {
    files::useFolders(KEL_BUILD_DIR "/assets");
    std::ofstream(dir_ / "good.json") << R"({"NOW_AREANO": 4, "ITEMS": [3]})";
    ASSERT_EQ(0, writeSave((dir_ / "data").string(), (dir_ / "good.json").string()));
    // What the lists do not name is refused: one past the last area and item.
    const std::string area = std::to_string(content().areas().back().no + 1);
    const std::string item = std::to_string(content().items().back().no + 1);
    struct Case {
        std::string json;
        std::string message;  // part of the message after "FILE: "
    };
    const Case cases[] = {
        {R"({"NOW_AREANO": 99999999999})", "key NOW_AREANO: 99999999999 is not a 32-bit integer"},
        {R"({"NOW_AREANO": )" + area + "}", "key NOW_AREANO: " + area + " is no area of the content lists"},
        {R"({"LAST_AREANO": -1})", "key LAST_AREANO: -1 is no area"},
        {R"({"LAUNCH_COUNT": 4294967296})", "key LAUNCH_COUNT: 4294967296 is not a 32-bit integer"},
        {R"({"FIRST_FLG": 18446744073709551615})", "key FIRST_FLG:"},
        {R"({"NEWGAME_FLG": 1.5})", "key NEWGAME_FLG: expected an integer"},
        {R"({"ITEMS": [3, )" + item + "]}", "key ITEMS: entry 1 (" + item + " is no item of the content lists)"},
        {R"({"ITEMS": [0]})", "key ITEMS: entry 0 (0 is no item"},
        {R"({"ITEMS": 3})", "key ITEMS: expected a list"},
        {R"({"EVENTSWITCH": [0, 4]})", "key EVENTSWITCH: entry 1 (4 is outside 0 to 3)"},
        {R"({"EVENTSWITCH": [0, "1"]})", "key EVENTSWITCH: entry 1 is not an integer"},
        {R"({"NOW_AREANO": 2, "SCORE": 1})", "key SCORE: not a key of the save data"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        std::ofstream(dir_ / "bad.json", std::ios::trunc) << c.json;
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(2, writeSave((dir_ / "data").string(), (dir_ / "bad.json").string()));
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find((dir_ / "bad.json").string() + ": " + c.message), std::string::npos) << said;
    }
    ::testing::internal::CaptureStdout();
    dumpSave((dir_ / "data").string());
    const Json kept = Json::parse(::testing::internal::GetCapturedStdout());
    EXPECT_EQ(kept["NOW_AREANO"], 4);
    EXPECT_EQ(kept["ITEMS"], Json::array({3}));
    EXPECT_TRUE(kept["LAUNCH_COUNT"].is_null());
}

// Pictures and a sound that are broken in a copy of the game's data: one
// declares 60000x60000 (decoding it would take gigabytes), one is cut in
// half, one is a PNG header of absurd size, and a sound is cut short. Each is
// named once in the log, none is decoded, and the game plays on.
TEST_F(BadDataTest, BrokenAndAbsurdPicturesAreNamedAndTheGamePlaysOn) {
    fs::copy(KEL_BUILD_DIR "/assets", dir_ / "assets", fs::copy_options::recursive);
    const fs::path images = dir_ / "assets/Images";
    std::ofstream(images / "title_bg.svg")
        << R"(<svg width="60000" height="60000" viewBox="0 0 60000 60000" xmlns="http://www.w3.org/2000/svg">)"
        << R"(<rect width="60000" height="60000" fill="#c00"/></svg>)"
        << "\n";
    {
        // The whole picture is read into memory before the output stream truncates the same file.
        std::ifstream in(images / "title_logo.svg", std::ios::binary);
        std::string whole((std::istreambuf_iterator<char>(in)), {});
        std::ofstream(images / "title_logo.svg", std::ios::binary | std::ios::trunc)
            << whole.substr(0, whole.size() / 2);
    }
    // With the svg gone, the png written next is the only one of the two under this name.
    fs::remove(images / "title_btn.svg");
    // The length is given because the bytes contain zeros; built from the pointer alone, the
    // string would end at the first of them.
    std::ofstream(images / "title_btn.png", std::ios::binary) << std::string(
        "\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\xea\x60\0\0\xea\x60\x08\x06\0\0\0\0\0\0\0"
        "\0\0\0\0IEND\xae\x42\x60\x82",
        45);
    {
        const fs::path sound = dir_ / "assets/Sounds/start.wav";
        const auto size = fs::file_size(sound);
        // Only the tail is cut, so the header at the front still announces the full length.
        fs::resize_file(sound, size / 2);
    }
    files::useFolders((dir_ / "assets").string());
    // Two screenshots have the title drawn more than once, which gives a repeated complaint the
    // chance to show up in the count below. The sound's line is looked for after the tap, the
    // pictures' lines before it.
    ASSERT_EQ(0, run("wait 0.2\n"
                     "screenshot " +
                     (dir_ / "title.png").string() +
                     "\n"
                     "screenshot " +
                     (dir_ / "title2.png").string() +
                     "\n"
                     "expect log \"picture unreadable: Images/title_bg.svg (declared size 60000x60000\"\n"
                     "expect log \"picture unreadable: Images/title_logo.svg (cut short\"\n"
                     "expect log \"picture unreadable: Images/title_btn.png (declared size 60000x60000\"\n"
                     "tap TitleSceneController.newGameBtn\n"
                     "expect log \"sound unreadable: Sounds/start.wav (cut short\"\n"
                     "wait 2.5\n"
                     "expect scene FirstScene\n"))
        << said_;
    for (const char* file : {"title_bg.svg", "title_logo.svg", "title_btn.png"}) {
        SCOPED_TRACE(file);
        int lines = 0;
        // Each match adds 1. The " (" after the name ties the count to the form of the "picture
        // unreadable" lines, and SetUp emptied the log beforehand.
        for (const auto& l : log::lines())
            lines += l.find(std::string("Images/") + file + " (") != std::string::npos;
        EXPECT_EQ(lines, 1) << "one line a broken picture, however often it is drawn";
    }
    // The screenshot was still written with three of the title's pictures unreadable.
    EXPECT_TRUE(fs::exists(dir_ / "title.png"));
}

}  // namespace
}  // namespace kel::app
