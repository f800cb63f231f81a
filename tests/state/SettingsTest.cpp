// Build settings: the shipped file, per-run overrides key by key, and bad files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/Json.h"
#include "engine/Log.h"
#include "platform/files/FolderFileSystem.h"
#include "state/Settings.h"
#include "state/StateTestSupport.h"

namespace kel::testing {
namespace {

// Writes small JSON files to a temporary folder, has loadSettings() read them as build file or
// override, and checks three results: the return value, the global settings() and the log. The
// build file is looked up by name in the asset folder, which writeTemp() points at the temporary
// one, while an override needs the path from fullPath(). Tests clear the log before loading, since
// their checks search all of it.
std::filesystem::path tempDir() {
    auto dir = std::filesystem::temp_directory_path() / ("kel-settings-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return dir;
}

// Written as an asset of a folder file system over the temporary folder:
// the build settings are an asset; the override is named by full path.
std::string writeTemp(const std::string& name, const std::string& text) {
    files::useFolders(tempDir().string());
    // The stream is a temporary that closes at the end of this statement, so the text is on disk
    // before a test loads it.
    std::ofstream(tempDir() / name) << text;
    return name;
}

std::string fullPath(const std::string& name) { return (tempDir() / name).string(); }

TEST(SettingsTest, ShippedFileLoadsCleanlyAndMatchesTheBuiltInDefaults) {
    log::clear();
    files::useFolders(KEL_SOURCE_DIR "/assets");
    EXPECT_TRUE(loadSettings("settings.json", ""));
    // Ties the shipped file to the defaults in Settings: a value changed in one has to be changed
    // in the other.
    EXPECT_EQ(settings(), Settings{});
    EXPECT_TRUE(log::lines().empty());
    EXPECT_NE(settings().downloadLink.find("/link/"), std::string::npos);
}

TEST(SettingsTest, OverrideReplacesKeyByKeyAndSkipsWhatItCannotUse) {
    log::clear();
    std::string build = writeTemp("build.json", R"({"feedHost": "https://a.test", "appId": "app.one"})");
    std::string over = writeTemp("over.json",
                                 R"({"feedHost": "https://b.test", "caFile": "/tmp/ca.pem",
                                     "colour": "red", "adBannerId": 5})");
    // False reports that something was refused, not that nothing was loaded: the good keys of the
    // same file are in force below.
    EXPECT_FALSE(loadSettings(build, fullPath(over)));
    EXPECT_EQ(settings().feedHost, "https://b.test");
    // Set by the build file and absent from the override, so it survives.
    EXPECT_EQ(settings().appId, "app.one");
    EXPECT_EQ(settings().caFile, "/tmp/ca.pem");
    EXPECT_EQ(settings().adBannerId, Settings{}.adBannerId);
    EXPECT_TRUE(logged("unknown key \"colour\""));
    EXPECT_TRUE(logged("\"adBannerId\" must be a string"));
}

// A number past the range of a double costs its own key only (the JSON
// reader alone would refuse the whole file), and any number of unknown keys
// costs one line.
TEST(SettingsTest, AHugeNumberDropsItsKeyAloneAndUnknownKeysTakeOneLine) {
    log::clear();
    // Two huge numbers stand bare and two inside strings, one of them behind an escaped quote.
    // Only the bare ones may be dropped; the strings must arrive unchanged.
    std::string text = R"({"adCardSeconds": 1e999, "appId": "app.two", "adBannerId": -2E+400,
                           "developerName": "1e999 stays text", "privacyUrl": "https://p.test/\"1e999"
                           )";
    for (int i = 0; i < 100000; ++i) text += ", \"k" + std::to_string(i) + "\": 1";
    text += "}";
    std::string over = writeTemp("huge.json", text);
    EXPECT_FALSE(loadSettings("", fullPath(over)));
    EXPECT_EQ(settings().appId, "app.two");
    EXPECT_EQ(settings().developerName, "1e999 stays text");
    EXPECT_EQ(settings().privacyUrl, "https://p.test/\"1e999");
    EXPECT_FALSE(settings().adCardSeconds.has_value());
    EXPECT_EQ(settings().adBannerId, Settings{}.adBannerId);
    EXPECT_TRUE(logged("\"adCardSeconds\" must be a number"));
    EXPECT_TRUE(logged("\"adBannerId\" must be a string"));
    EXPECT_EQ(countLogged("unknown key"), 1);
    // Of the 100000 unknown keys 99995 are only counted, which leaves five outside that count.
    EXPECT_TRUE(logged("and 99995 more ignored"));
}

TEST(SettingsTest, UnusableOverrideFileKeepsTheBuildSettings) {
    std::string build = writeTemp("build2.json", R"({"feedHost": "https://a.test"})");
    // Four ways to be unusable: JSON cut off in the middle, valid JSON that is a list rather than
    // an object, a path that does not exist, and a folder.
    for (std::string over :
         {fullPath(writeTemp("broken.json", "{\"feedHost\": ")), fullPath(writeTemp("list.json", "[1, 2]")),
          std::string("/nonexistent/settings.json"), tempDir().string()}) {
        SCOPED_TRACE(over);
        log::clear();
        EXPECT_FALSE(loadSettings(build, over));
        // The whole record is compared, so a bad override may neither leave a part of itself
        // behind nor undo the build file's key.
        Settings expected;
        expected.feedHost = "https://a.test";
        EXPECT_EQ(settings(), expected);
        EXPECT_TRUE(logged("settings: "));
    }
}

// A port is accepted, but a path, query, user name, leading space, missing host or other scheme is
// not. A refused host leaves the default in place.
TEST(SettingsTest, TheFeedHostMustBeAPlainHttpsHost) {
    struct Case {
        const char* host;
        bool taken;
    } cases[] = {
        {"https://apps.maker.test", true},   {"https://127.0.0.1:8443", true},
        {"http://apps.maker.test", false},   {"https://", false},
        {"ftp://apps.maker.test", false},    {"https://apps.maker.test/path", false},
        {"https://a.test?x=1", false},       {"https://user@a.test", false},
        {" https://apps.maker.test", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host);
        log::clear();
        nlohmann::json j{{"feedHost", c.host}};
        std::string over = writeTemp("host.json", j.dump());
        EXPECT_EQ(loadSettings("", fullPath(over)), c.taken);
        EXPECT_EQ(settings().feedHost, c.taken ? std::string(c.host) : Settings{}.feedHost);
        // Checked both ways: the complaint must appear for a refused host and must be absent for
        // an accepted one.
        EXPECT_EQ(logged("\"feedHost\" must be an https host"), !c.taken);
    }
}

}  // namespace
}  // namespace kel::testing
