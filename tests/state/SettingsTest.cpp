// Build settings: the shipped file, per-run overrides key by key, and bad files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/Log.h"
#include "state/Settings.h"
#include "state/StateTestSupport.h"

namespace kel::testing {
namespace {

std::string writeTemp(const std::string& name, const std::string& text) {
    auto path = std::filesystem::temp_directory_path() / (std::to_string(::getpid()) + "_" + name);
    std::ofstream(path) << text;
    return path.string();
}

TEST(SettingsTest, ShippedFileLoadsCleanlyAndMatchesTheBuiltInDefaults) {
    log::clear();
    EXPECT_TRUE(loadSettings(KEL_SOURCE_DIR "/assets/settings.json", ""));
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
    EXPECT_FALSE(loadSettings(build, over));
    EXPECT_EQ(settings().feedHost, "https://b.test");
    EXPECT_EQ(settings().appId, "app.one");
    EXPECT_EQ(settings().caFile, "/tmp/ca.pem");
    EXPECT_EQ(settings().adBannerId, Settings{}.adBannerId);
    EXPECT_TRUE(logged("unknown key \"colour\""));
    EXPECT_TRUE(logged("\"adBannerId\" must be a string"));
}

TEST(SettingsTest, UnusableOverrideFileKeepsTheBuildSettings) {
    std::string build = writeTemp("build2.json", R"({"feedHost": "https://a.test"})");
    for (std::string over : {writeTemp("broken.json", "{\"feedHost\": "), writeTemp("list.json", "[1, 2]"),
                             std::string("/nonexistent/settings.json")}) {
        SCOPED_TRACE(over);
        log::clear();
        EXPECT_FALSE(loadSettings(build, over));
        Settings expected;
        expected.feedHost = "https://a.test";
        EXPECT_EQ(settings(), expected);
        EXPECT_TRUE(logged("settings: "));
    }
}

}  // namespace
}  // namespace kel::testing
