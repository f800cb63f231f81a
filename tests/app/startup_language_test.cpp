// The language is settled once at start-up: --lang, else the setting
// "language", else (empty) the device's own; a drive script plays in
// Japanese unless its command line says otherwise.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/Startup.h"
#include "platform/files/FolderFileSystem.h"

namespace kel::app {
namespace {

namespace fs = std::filesystem;

TEST(StartupLanguage, TheCommandLineThenTheSettingThenTheDevice) {
    const fs::path dir = fs::temp_directory_path() / ("kel-startlang-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "x.drive") << "wait 0.1\n";
    StartHost host;
    host.defaultDataDir = dir.string();
    host.useFiles = [](const std::string& data) { files::useFolders(std::string(KEL_BUILD_DIR) + "/assets", data); };
    struct Case {
        const char* setting;  // nullptr: no settings file
        std::vector<std::string> args;
        const char* lang;     // what the device is told ("": its own language)
    } cases[] = {
        {nullptr, {}, ""},
        {"auto", {}, ""},
        {"en", {}, "en"},
        {"ja", {}, "ja"},
        {"en", {"--lang", "ja"}, "ja"},
        {"ja", {"--lang", "en"}, "en"},
        {"klingon", {}, ""},  // logged; the device decides
        {"en", {"--script", "SCRIPT"}, "ja"},
        {nullptr, {"--script", "SCRIPT", "--lang", "en"}, "en"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"kelvarro", "--headless", "--data-dir", dir.string()};
        if (c.setting) {
            std::ofstream(dir / "settings.json") << "{\"language\": \"" << c.setting << "\"}";
            args.insert(args.end(), {"--settings", (dir / "settings.json").string()});
        }
        if (!c.args.empty() && c.args[0] == "--script") args.erase(args.begin() + 1);  // not both modes
        for (const std::string& a : c.args) args.push_back(a == "SCRIPT" ? (dir / "x.drive").string() : a);
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        Options o;
        auto rc = startUp(static_cast<int>(argv.size()), argv.data(), host, o);
        EXPECT_FALSE(rc.has_value()) << (c.setting ? c.setting : "-");
        EXPECT_EQ(c.lang, o.lang) << (c.setting ? c.setting : "no setting") << " with " << c.args.size() << " args";
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace kel::app
