// The drive script's promises to its writers: how lines are read, and the
// exit status and message of a bad script or a failed expect.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/files/FolderFileSystem.h"
#include "app/DriveScript.h"
#include "app/Options.h"
#include "engine/Assets.h"

namespace kel::app {
namespace {

namespace fs = std::filesystem;

TEST(DriveScriptParse, ReadsWordsTextsAndComments) {
    const std::string text =
        "# a whole-line comment\n"
        "\n"
        "wait 1.5   # and one after a command\n"
        "  tap   StartButton#2\r\n"
        "expect message \"一行目\\n二行目\"\n"
        "echo \"say \\\"hi\\\"\" \"\" back\\slash\n"
        "expect log \"a # inside a text\"\n";
    std::vector<ScriptLine> lines;
    std::string error;
    ASSERT_TRUE(parseScript("s.drive", text, lines, error)) << error;
    using W = std::vector<std::string>;
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0].line, 3);
    EXPECT_EQ(lines[0].words, (W{"wait", "1.5"}));
    EXPECT_EQ(lines[1].line, 4);
    EXPECT_EQ(lines[1].words, (W{"tap", "StartButton#2"}));
    EXPECT_EQ(lines[2].words, (W{"expect", "message", "一行目\n二行目"}));
    EXPECT_EQ(lines[3].words, (W{"echo", "say \"hi\"", "", "back\\slash"}));
    EXPECT_EQ(lines[4].words, (W{"expect", "log", "a # inside a text"}));
}

TEST(DriveScriptParse, BadLinesNameFileAndLine) {
    struct Case {
        const char* what;
        const char* text;
        const char* error;  // the start of the message
    };
    const Case cases[] = {
        {"unknown command", "wait 1\n\nfly away\n", "s.drive:3: unknown command \"fly\""},
        {"unterminated text", "wait 1\necho \"no end\n", "s.drive:2: unterminated"},
        {"unterminated after an escaped quote", "expect message \"ends \\\"\n", "s.drive:1: unterminated"},
        {"unknown expect", "expect colour red\n", "s.drive:1: unknown expect \"colour\""},
        {"wait without a number", "wait soon\n", "s.drive:1: wait takes a number"},
        {"too many words", "frames 1 2\n", "s.drive:1: wrong number of words"},
        {"missing words", "\n\n\ntap\n", "s.drive:4: wrong number of words"},
        {"bad ads switch", "ads fill maybe\n", "s.drive:1: ads"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<ScriptLine> lines;
        std::string error;
        EXPECT_FALSE(parseScript("s.drive", c.text, lines, error));
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    }
}

// Whole runs on a one-object scene of their own.
class DriveRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("kel_drive_contract_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "assets/Scenes");
        std::ofstream(dir_ / "assets/Scenes/TitleScene.json")
            << R"({"objects": [{"name": "Lamp", "components": [{"type": "SpriteRenderer", "sprite": "Images/lamp", "size": [50, 50]}]}]})";
        files::useFolders((dir_ / "assets").string());
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    /// Runs `text` as a script file; the exit status, and its stderr in `said`.
    int run(const std::string& text) {
        script_ = (dir_ / "t.drive").string();
        std::ofstream(script_) << text;
        Options o;
        o.mode = Options::Mode::Script;
        o.scriptFile = script_;
        o.dataDir = (dir_ / "data").string();
        o.headless = true;
        o.lang = "ja";
        ::testing::internal::CaptureStderr();
        int rc = runDriveScript(o);
        said = ::testing::internal::GetCapturedStderr();
        return rc;
    }
    fs::path dir_;
    std::string script_, said;
};

TEST_F(DriveRunTest, ExitStatusAndMessageOfEachFailure) {
    struct Case {
        const char* what;
        std::string text;
        int status;
        std::string message;  // after "FILE:"
    };
    const Case cases[] = {
        {"unknown command", "wait 0.1\nfly away\n", 2, "2: unknown command \"fly\""},
        {"unterminated text", "echo \"half\n", 2, "1: unterminated"},
        {"wrong scene", "frames 2\nexpect scene Nowhere\n", 1,
         "2: expected scene Nowhere got scene TitleScene"},
        {"absent object", "expect visible Ghost\n", 1, "1: expected Ghost visible got no such object"},
        {"drawn object", "\nexpect hidden Lamp\n", 1, "2: expected Lamp hidden got Lamp visible"},
        {"present object", "expect absent Lamp\n", 1, "1: expected Lamp absent got Lamp present"},
        {"log line never written", "expect log \"never said\"\n", 1,
         "1: expected log line with \"never said\" got none"},
        {"tap on nothing", "wait 0.1\n\ntap Ghost\n", 1, "3: expected a target Ghost got none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A line after the failing one must not run.
        fs::path after = dir_ / "after.json";
        fs::remove(after);
        EXPECT_EQ(run(c.text + "dump " + after.string() + "\n"), c.status);
        EXPECT_NE(said.find(script_ + ":" + c.message), std::string::npos) << said;
        EXPECT_FALSE(fs::exists(after));
    }
}

TEST_F(DriveRunTest, GoodScriptRunsToItsEnd) {
    fs::path out = dir_ / "out.json";
    EXPECT_EQ(run("expect scene TitleScene\nexpect visible Lamp\nexpect absent Ghost\nwait 0.5\ndump " +
                  out.string() + "\n"),
              0)
        << said;
    EXPECT_TRUE(fs::exists(out));
}

TEST_F(DriveRunTest, MissingScriptIsBadUsage) {
    Options o;
    o.mode = Options::Mode::Script;
    o.scriptFile = (dir_ / "no-such.drive").string();
    o.dataDir = (dir_ / "data").string();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(runDriveScript(o), 2);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find(o.scriptFile), std::string::npos);
}

}  // namespace
}  // namespace kel::app
