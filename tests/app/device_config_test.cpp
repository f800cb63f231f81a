// What the command line makes of the desktop device: test runs never open a
// page, the clipboard only with a window, the tester's installed-apps file.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/Options.h"
#include "app/Platforms.h"
#include "engine/Log.h"
#include "platform/device/DesktopDevice.h"
#include "platform/files/FolderFileSystem.h"
#include "state/Settings.h"

namespace kel::app {
namespace {

// Pages may open only in the row where neither forScript nor headless is set; the last row shows
// that giving a script a window does not bring them back. The window argument has to reach the
// config unchanged in every row.
TEST(DeviceConfig, TestRunsRecordPagesAndOnlyAWindowReachesTheClipboard) {
    struct Case {
        bool forScript, headless, window;
        bool openPages;
    } cases[] = {
        {false, false, true, true},   // a player's window
        {false, true, false, false},  // --headless
        {true, false, false, false},  // --script
        {true, false, true, false},   // --script --window
    };
    for (const Case& c : cases) {
        Options o;
        o.headless = c.headless;
        desktop::DesktopConfig d = deviceConfig(o, c.forScript, c.window);
        EXPECT_EQ(c.openPages, d.openPages) << c.forScript << c.headless << c.window;
        EXPECT_EQ(c.window, d.window);
    }
}

TEST(DeviceConfig, LanguageOfflineAndTheInstalledFile) {
    // The process id in the folder name keeps test processes that run side by side out of each
    // other's files.
    std::string dir = std::filesystem::temp_directory_path() / ("kel-devcfg-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::string list = dir + "/installed.txt";
    // The unnamed stream closes at the end of this statement, so the list is on disk before
    // deviceConfig reads it. The capitals in the second name check that its spelling is kept.
    std::ofstream(list) << "studio.kelvarro.other\nCom.Maker.Game\n";
    files::useFolders(KEL_BUILD_DIR "/assets");

    Options o;
    o.lang = "en";
    o.offline = true;
    o.installedFile = list;
    desktop::DesktopConfig d = deviceConfig(o, true, false);
    EXPECT_EQ("en", d.lang);
    EXPECT_TRUE(d.offline);
    EXPECT_EQ((std::vector<std::string>{"studio.kelvarro.other", "Com.Maker.Game"}), d.installed);

    // Emptied first, so that the line looked for below can only come from the call with the
    // missing file.
    log::clear();
    o.installedFile = dir + "/missing.txt";
    // An unreadable list is no reason to stop: the config is still made, with no installed apps,
    // and the log tells the tester why.
    EXPECT_TRUE(deviceConfig(o, true, false).installed.empty());
    bool said = false;
    for (auto& l : log::lines()) said |= l.find("--installed: cannot read") != std::string::npos;
    EXPECT_TRUE(said);
    std::filesystem::remove_all(dir);
}

// A run without a window paces itself to the network while a request is in
// flight, so it goes online only to a feed host its own settings name.
TEST(DeviceConfig, OnlyAWindowOrARunNamingItsFeedHostGoesOnline) {
    std::string dir = std::filesystem::temp_directory_path() / ("kel-online-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    files::useFolders(KEL_BUILD_DIR "/assets");
    // Writes the file while the table of cases is being built and returns its path, so a row can
    // hold the path directly.
    auto settingsFile = [&](const std::string& name, const std::string& json) {
        std::string file = dir + "/" + name;
        std::ofstream(file) << json;
        return file;
    };
    // The --offline row with a feed host reuses own.json, written for an earlier row, so only the
    // flag can account for the different result.
    struct Case {
        const char* what;
        std::string settingsFile;
        bool offlineFlag, window;
        bool offline;
    } cases[] = {
        {"headless, no settings", "", false, false, true},
        {"headless, settings without a feed host", settingsFile("ca.json", R"({"caFile": ""})"), false, false, true},
        {"headless, its own feed host", settingsFile("own.json", R"({"feedHost": "https://127.0.0.1:4443"})"), false,
         false, false},
        {"headless, a refused feed host", settingsFile("plain.json", R"({"feedHost": "http://127.0.0.1:4443"})"),
         false, false, true},
        {"headless, a broken file", settingsFile("broken.json", "{\"feedHost\": "), false, false, true},
        {"headless, its own feed host but --offline", dir + "/own.json", true, false, true},
        {"a window", "", false, true, false},
        {"a window, --offline", "", true, true, true},
    };
    for (const Case& c : cases) {
        Options o;
        o.settingsFile = c.settingsFile;
        o.offline = c.offlineFlag;
        // Settings are shared by the whole process, so each row loads its own before its config is
        // made.
        loadSettings("settings.json", c.settingsFile);
        EXPECT_EQ(c.offline, deviceConfig(o, true, c.window).offline) << c.what;
    }
    // The settings outlive this test, so they are loaded once more before the files go away,
    // whichever row came last.
    loadSettings("settings.json", "");
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace kel::app
