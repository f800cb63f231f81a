// The device services as the game asks for them, against a recording
// device: the language and installed-app answers, the pages' addresses,
// the share task's frame counting and the review task.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/Builtins.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Registry.h"
#include "engine/null/RecordingDevice.h"
#include "platform/files/FolderFileSystem.h"
#include "services/AdManager.h"
#include "services/MyUtility.h"
#include "services/ServiceComponents.h"
#include "state/Settings.h"

namespace kel {
namespace {

class MyUtilityTest : public ::testing::Test {
protected:
    void SetUp() override {
        files::useFolders(KEL_BUILD_DIR "/assets");
        log::clear();
        loadSettings("", "");
        setDevice(&dev);
        eng = std::make_unique<Engine>(nullptr, nullptr, nullptr);
        registerEngineComponents();
        registerServiceComponents();
        World& w = eng->world();
        GameObject* managers = w.createObject("Managers");
        managers->addComponent<MyUtility>();
        w.awakeTree(managers);
        util = MyUtility::Instance();
        ASSERT_TRUE(util);
        eng->step();
    }
    void TearDown() override {
        eng.reset();
        setDevice(nullptr);
        AdManager::developmentHost = false;
    }

    RecordingDevice dev;
    std::unique_ptr<Engine> eng;
    MyUtility* util = nullptr;
};

TEST_F(MyUtilityTest, IsJpnOnlyForJapanese) {
    struct Case {
        const char* language;
        bool jpn;
    } cases[] = {{"Japanese", true}, {"English", false},  {"Chinese", false},
                 {"Korean", false},  {"japanese", false}, {"", false}};
    for (const Case& c : cases) {
        dev.language = c.language;
        EXPECT_EQ(c.jpn, MyUtility::isJpn()) << '"' << c.language << '"';
    }
    setDevice(nullptr);
    EXPECT_FALSE(MyUtility::isJpn()) << "no device, no language";
}

TEST_F(MyUtilityTest, CheckInstalledIsExactAndCaseSensitive) {
    dev.installed = {"studio.kelvarro.other", "com.Maker.Game"};
    struct Case {
        const char* name;
        bool installed;
    } cases[] = {{"studio.kelvarro.other", true},
                 {"com.Maker.Game", true},
                 {"com.maker.game", false},
                 {"studio.kelvarro", false},
                 {"", false}};
    for (const Case& c : cases) EXPECT_EQ(c.installed, MyUtility::CheckInstalled(c.name)) << c.name;
    dev.installed.clear();
    EXPECT_FALSE(MyUtility::CheckInstalled("studio.kelvarro.other")) << "an empty list";
    EXPECT_FALSE(MyUtility::isiOS());
    EXPECT_EQ(0.0f, MyUtility::getIosVersion());
}

TEST_F(MyUtilityTest, PagesAreBuiltFromTheSettings) {
    Settings& s = settings();
    s.storeHost = "https://store.test";
    s.feedHost = "https://maker.test";
    s.appId = "studio.kelvarro.escape";
    util->JumpPrivacy();
    util->JumpMyStore();
    util->JumpReviewPage();
    util->JumpURL("https://maker.test/link/a.html");
    EXPECT_EQ((std::vector<std::string>{"https://maker.test/privacy",
                                        "https://store.test/store/apps/developer?id=Quillmere",
                                        "https://store.test/store/apps/details?id=studio.kelvarro.escape",
                                        "https://maker.test/link/a.html"}),
              dev.urls);
}

}  // namespace
}  // namespace kel
