// The drive script's promises to its writers: how lines are read, and the
// exit status and message of a bad script or a failed expect.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/files/FolderFileSystem.h"
#include "app/DriveScript.h"
#include "app/Options.h"
#include "engine/Assets.h"
#include "platform/sdl/SdlPlatform.h"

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
    // An ASSERT, because the checks below index the vector and must not run on a shorter one.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0].line, 3);
    EXPECT_EQ(lines[0].words, (W{"wait", "1.5"}));
    EXPECT_EQ(lines[1].line, 4);
    // Indentation, repeated spaces and the carriage return of a Windows line ending all vanish.
    // The # stays because it stands inside a word; the one after wait 1.5 follows a space and
    // starts a comment.
    EXPECT_EQ(lines[1].words, (W{"tap", "StartButton#2"}));
    // The script holds a backslash and an n between the quotes, and the parser turns the pair into
    // one real line break.
    EXPECT_EQ(lines[2].words, (W{"expect", "message", "一行目\n二行目"}));
    // Within quotes an escaped quote becomes a plain one, and an empty pair of quotes still counts
    // as a word. Outside quotes a backslash is an ordinary character.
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
        // Searching backwards from position 0 can only match at the very start, so this is a
        // prefix test: file and line must open the message, while its ending is left free.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    }
}

// Numbers a script cannot mean are refused before anything runs: a count that
// is not whole, a time that is negative or not finite, a slot past the bar.
// Each of these once ran (some for ever) instead of stopping the script.
TEST(DriveScriptParse, MalformedNumbersAreRefusedWithTheirLine) {
    struct Case {
        const char* line;
        const char* reason;  // part of the message
    };
    // Several of these are spellings that strtod would read without complaint, such as nan, inf,
    // 0x10 and 1e300, so a successful conversion is not enough to accept a number. The two long
    // frames counts sit on either side of the largest signed 64-bit value; the smaller one fits
    // the type and must still be refused for its size.
    const Case cases[] = {
        {"wait -3", "wait takes a number of seconds"},
        {"wait nan", "wait takes a number of seconds"},
        {"wait inf", "wait takes a number of seconds"},
        {"wait -inf", "wait takes a number of seconds"},
        {"wait 1e300", "wait takes a number of seconds"},
        {"wait 0x10", "wait takes a number of seconds"},
        {"wait 1s", "wait takes a number of seconds"},
        {"idle -1", "idle takes a number of seconds"},
        {"idle nan", "idle takes a number of seconds"},
        {"idle 100000", "idle takes a number of seconds"},
        {"frames 2.5", "frames takes a whole number"},
        {"frames -5", "frames takes a whole number"},
        {"frames 9223372036854775808", "frames takes a whole number"},
        {"frames 9223372036854775807", "frames takes a whole number"},
        {"frames 1e3", "frames takes a whole number"},
        {"frames +3", "frames takes a whole number"},
        {"tap slot 9", "slot takes a whole number 0-5"},
        {"tap slot -1", "slot takes a whole number 0-5"},
        {"press slot 1.5", "slot takes a whole number 0-5"},
        {"tap slot", "slot takes a whole number 0-5"},
        {"tap Lamp#0", "#N counts matches from 1"},
        {"tap Lamp#-2", "#N counts matches from 1"},
        {"release Lamp#1.5", "#N counts matches from 1"},
        {"tap Lamp#99999999999999999999", "#N counts matches from 1"},
        {"tap xy nan 0", "xy takes two finite numbers"},
        {"tap xy 0 inf", "xy takes two finite numbers"},
        {"tap xy 1e9 0", "xy takes two finite numbers"},
        {"tap xy 3", "xy takes two numbers"},
        {"expect visible Lamp#0", "#N counts matches from 1"},
        {"expect hidden slot 6", "slot takes a whole number 0-5"},
        {"expect counter 1.5", "expect counter takes a whole number"},
        {"expect interstitials many", "expect interstitials takes a whole number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::vector<ScriptLine> lines;
        std::string error;
        // The bad line always comes third, behind a good command and a comment. One bad number
        // fails the whole parse, even though the line before it was fine.
        EXPECT_FALSE(
            parseScript("s.drive", std::string("wait 0\n# fine so far\n") + c.line + "\n", lines, error));
        EXPECT_EQ(error.rfind("s.drive:3: ", 0), 0u) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

TEST(DriveScriptParse, NumbersAtTheEdgesOfTheirRangesAreAccepted) {
    // These mark the near side of the limits tested above: slots 0 and 5 pass where -1 and 6 fail,
    // and Lamp#1 passes where Lamp#0 fails. idle may stand without a number, and a counter may be
    // negative although a frame count may not. In Odd#name no number follows the #, so it is
    // simply part of the name.
    const char* good[] = {
        "wait 0",        "wait 0.25",         "wait 86400",     "idle",
        "idle 0",        "frames 0",          "frames 5184000", "tap slot 0",
        "tap slot 5",    "tap Lamp#1",        "tap Lamp#12",    "tap xy -360 576",
        "tap xy 0.5 -0", "expect counter -3", "tap Odd#name",   "expect visible itemButtonSprite#3"};
    for (const char* line : good) {
        SCOPED_TRACE(line);
        std::vector<ScriptLine> lines;
        std::string error;
        EXPECT_TRUE(parseScript("s.drive", std::string(line) + "\n", lines, error)) << error;
    }
}

// docs/drive-scripts.md documents the whole language: its two tables list
// exactly the commands and expects of the runner's table, each as used.
TEST(DriveScriptDocs, TheTablesListEveryCommandOfTheRunner) {
    std::ifstream in(KEL_SOURCE_DIR "/docs/drive-scripts.md");
    ASSERT_TRUE(in) << "docs/drive-scripts.md";
    std::set<std::string> documented;
    bool inLanguage = false;
    for (std::string line; std::getline(in, line);) {
        // Each second-level heading switches the flag on or off, so tables in other sections are
        // passed over. Deeper headings start with ### and leave the flag as it was.
        if (line.rfind("## ", 0) == 0) inLanguage = line == "## Commands" || line == "## Expects";
        if (!inLanguage || line.rfind("| `", 0) != 0) continue;
        // The row starts with a bar, a space and a backtick, so the usage begins at index 3. For a
        // row whose first cell is idle in backticks, end is 7 and the four characters from 3 to 6
        // are taken.
        const size_t end = line.find('`', 3);
        ASSERT_NE(end, std::string::npos) << line;
        std::string usage = line.substr(3, end - 3);
        // A Markdown table has to write a bar inside a cell as \|. Only the backslash is erased,
        // which gives back the usage as the runner spells it; each pass shortens the string, so
        // the loop ends.
        for (size_t at; (at = usage.find("\\|")) != std::string::npos;) usage.erase(at, 1);
        // A set drops duplicates silently, so the result of insert is checked to catch a command
        // listed in two rows.
        EXPECT_TRUE(documented.insert(usage).second) << "documented twice: " << usage;
    }
    std::set<std::string> table;
    for (const ScriptCommand& c : scriptCommands()) {
        table.insert(c.usage);
        EXPECT_FALSE(c.does.empty()) << c.name;
    }
    // Comparing in both directions, one entry at a time, makes a failure name the command that is
    // missing and the side it is missing from.
    for (const std::string& u : table) EXPECT_TRUE(documented.count(u)) << "not documented: " << u;
    for (const std::string& u : documented) EXPECT_TRUE(table.count(u)) << "not in the runner's table: " << u;
    // With both sets empty the two loops above would pass without having compared anything.
    EXPECT_FALSE(table.empty());
}

TEST(DriveCommandLine, FilesAndNumbersItDependsOnAreChecked) {
    const fs::path dir = fs::temp_directory_path() / ("kel_cmdline_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string file = (dir / "real.txt").string();
    std::ofstream(file) << "wait 0\n";
    const std::string folder = dir.string();
    const std::string missing = (dir / "missing.txt").string();
    struct Case {
        std::vector<std::string> args;
        bool ok;
        const char* error;  // part of the message
    };
    // The last seed is 2^64 - 1, the largest unsigned 64-bit value, and must pass; the one ending
    // in 616 is one higher and must be refused, not wrapped round to 0. A folder gets its own
    // message, distinct from that of a path that does not exist.
    const Case cases[] = {
        {{"--script", file}, true, ""},
        {{"--script", folder}, false, "--script: a folder"},
        {{"--script", missing}, false, "--script: no such file"},
        {{"--script", file, "--settings", folder}, false, "--settings: a folder"},
        {{"--script", file, "--settings", missing}, false, "--settings: no such file"},
        {{"--script", file, "--settings", file}, true, ""},
        {{"--installed", missing}, false, "--installed: no such file"},
        {{"--installed", folder}, false, "--installed: a folder"},
        {{"--installed", file, "--verbose"}, true, ""},
        {{"--seed", "-1"}, false, "--seed takes a whole number"},
        {{"--seed", "18446744073709551616"}, false, "--seed takes a whole number"},
        {{"--seed", "2.5"}, false, "--seed takes a whole number"},
        {{"--seed", "18446744073709551615"}, true, ""},
    };
    for (const Case& c : cases) {
        std::vector<std::string> words = {"kelvarro"};
        words.insert(words.end(), c.args.begin(), c.args.end());
        std::vector<char*> argv;
        // The pointers lead into the strings of words, so they are taken only once that vector is
        // complete; adding a word later could move the strings and leave argv dangling.
        for (auto& w : words) argv.push_back(w.data());
        // Reading words[2] relies on every row having at least two arguments, so a new row with a
        // single one needs a different trace.
        SCOPED_TRACE(words[1] + " " + words[2]);
        Options o;
        std::string error;
        EXPECT_EQ(parseCommandLine(int(argv.size()), argv.data(), o, error), c.ok) << error;
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
    fs::remove_all(dir);
}

// Whole runs on a one-object scene of their own.
class DriveRunTest : public ::testing::Test {
protected:
    // Runs before each test. Anything left under the same process id by an earlier run is cleared
    // first, so no old data folder or output file can affect the result. The scene is called
    // TitleScene because that is the scene the scripts below expect to start in.
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("kel_drive_contract_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "assets/Scenes");
        std::ofstream(dir_ / "assets/Scenes/TitleScene.json")
            << R"({"objects": [{"name": "Lamp", "components": [{"type": "SpriteRenderer", "sprite": "Images/lamp", "size": [50, 50]}]}]})";
        files::useFolders((dir_ / "assets").string());
    }
    void TearDown() override {
        // With an error code remove_all reports trouble instead of throwing, so a failed clean-up
        // does not fail the test.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    /// Runs `text` as a script file; the exit status, and its stderr in `said`.
    int run(const std::string& text) {
        script_ = (dir_ / "t.drive").string();
        // The stream is a temporary and closes here, so the script is complete on disk before the
        // runner opens it.
        std::ofstream(script_) << text;
        Options o;
        o.mode = Options::Mode::Script;
        o.offline = true;  // no test asks the network anything but a server of its own
        o.scriptFile = script_;
        // The data folder lies inside dir_, which SetUp clears once per test, so several runs
        // within one test share it.
        o.dataDir = (dir_ / "data").string();
        o.headless = true;
        o.lang = "ja";
        ::testing::internal::CaptureStderr();
        int rc = runDriveScript(o);
        said = ::testing::internal::GetCapturedStderr();
        return rc;
    }
    fs::path dir_;
    // Both are left behind by run() for the checks after it: messages start with the script's
    // path, so a test needs script_ to build the text it looks for in said.
    std::string script_, said;
};

// Status 1 means the game did not match the script: an expect failed or a tap found no target.
// Status 2 means that a line could not be read or its command not carried out, as with a resize in
// a headless run or a screenshot that cannot be written.
TEST_F(DriveRunTest, ExitStatusAndMessageOfEachFailure) {
    struct Case {
        const char* what;
        // A std::string and not a plain pointer, because one row builds its text from dir_, which
        // is known only after SetUp.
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
        {"endless frames", "wait 0.1\nframes 9223372036854775808\n", 2, "2: frames takes a whole number"},
        {"negative wait", "\nwait -3\n", 2, "2: wait takes a number of seconds"},
        {"slot past the bar", "tap slot 9\n", 2, "1: slot takes a whole number 0-5"},
        {"no match zero", "wait 0\nexpect visible Lamp#0\n", 2, "2: #N counts matches from 1"},
        {"resize off screen", "wait 0\nresize 450 720\n", 2, "2: resize needs a window"},
        {"resize to nothing", "resize 0 720\n", 2, "1: resize takes a width and a height"},
        {"screenshot into no folder", "wait 0.1\nscreenshot " + (dir_ / "no/such/x.png").string() + "\n", 2,
         "2: could not write the screenshot"},
        // The file is made, the disk then found full: told on the screenshot's
        // own line, though the game went on behind it.
        {"screenshot to a full disk", "wait 0.1\nscreenshot /dev/full\nwait 0.5\n", 2,
         "2: could not write the screenshot /dev/full"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A line after the failing one must not run.
        fs::path after = dir_ / "after.json";
        // Removed before each row, so a file found afterwards can only come from this row's run.
        fs::remove(after);
        // Each text ends in a line break, which puts the added dump on a line of its own. If the
        // runner went on past the failure, the dump would create the file that is checked for
        // below.
        EXPECT_EQ(run(c.text + "dump " + after.string() + "\n"), c.status);
        // Looked for anywhere in the output, since other things may be written to stderr too; the
        // script's path and the line number still have to stand directly before the message.
        EXPECT_NE(said.find(script_ + ":" + c.message), std::string::npos) << said;
        EXPECT_FALSE(fs::exists(after));
    }
}

TEST_F(DriveRunTest, GoodScriptRunsToItsEnd) {
    // The dump is the last line of the script, so the file shows that the run got that far, which
    // the exit status alone would not.
    fs::path out = dir_ / "out.json";
    EXPECT_EQ(run("expect scene TitleScene\nexpect visible Lamp\nexpect absent Ghost\nwait 0.5\ndump " +
                  out.string() + "\n"),
              0)
        << said;
    EXPECT_TRUE(fs::exists(out));
}

// Each screenshot shows the frame of its own line, and of two shots of one
// file the later one stays.
TEST_F(DriveRunTest, ScreenshotsShowTheirOwnLinesFrameAndTheLastOfAFileStays) {
    // Replaces the one-object scene from SetUp with the built assets, because this script needs a
    // real button and a second scene to go to.
    files::useFolders(KEL_BUILD_DIR "/assets");
    const std::string title = (dir_ / "title.png").string(), same = (dir_ / "same.png").string(),
                      later = (dir_ / "later.png").string();
    // The file same is written twice, first on the title screen right after title and again in
    // FirstScene right before later. The expect between them makes sure the scene has really
    // changed, as otherwise the pictures would prove nothing.
    ASSERT_EQ(run("wait 0.5\nscreenshot " + title + "\nscreenshot " + same +
                  "\ntap TitleSceneController.newGameBtn\nwait 3\nexpect scene FirstScene\nscreenshot " +
                  same + "\nscreenshot " + later + "\n"),
              0)
        << said;
    // The check inside matters: two files that both failed to load could give equal, empty pixels
    // and pass the comparison below.
    auto pixels = [](const std::string& file) {
        int w = 0, h = 0;
        std::vector<uint8_t> rgba;
        EXPECT_TRUE(readPicturePixels(file, w, h, rgba)) << file;
        return rgba;
    };
    const auto first = pixels(title);
    // Comparing inside EXPECT_TRUE keeps pixel bytes out of the failure message.
    EXPECT_TRUE(pixels(same) == pixels(later)) << "the later shot of a file stays";
    // If the title shot were taken only when the script was over, it would show FirstScene and
    // equal the later one.
    EXPECT_FALSE(first == pixels(later)) << "each shot shows its own line's frame";
}

TEST_F(DriveRunTest, MissingScriptIsBadUsage) {
    // The options are set up by hand because run() writes its script file first, and here the file
    // must not exist.
    Options o;
    o.mode = Options::Mode::Script;
    o.offline = true;  // no test asks the network anything but a server of its own
    o.scriptFile = (dir_ / "no-such.drive").string();
    o.dataDir = (dir_ / "data").string();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(runDriveScript(o), 2);
    // The complaint has to name the path, so that the user can see which file was not found.
    EXPECT_NE(::testing::internal::GetCapturedStderr().find(o.scriptFile), std::string::npos);
}

}  // namespace
}  // namespace kel::app
