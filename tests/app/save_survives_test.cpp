// The whole game on a save it can read but not write: the title offers to go
// on, the game resumes the saved view and items and tells the player once
// that saving does not work now; the file is left exactly as it was; once it
// can be written again, the next change is saved.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/DriveScript.h"
#include "app/Options.h"
#include "app/SaveTool.h"
#include "app/Session.h"
#include "engine/Log.h"
#include "platform/files/FolderFileSystem.h"
#include "state/GameManager.h"
#include "state/Settings.h"
#include "support/Unwritable.h"

namespace kel::app {
namespace {
namespace fs = std::filesystem;

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class SaveSurvives : public ::testing::TestWithParam<test::Unwritable> {
protected:
    void SetUp() override {
        files::useFolders(KEL_BUILD_DIR "/assets");
        loadSettings("settings.json", "");
        log::clear();
    }
    int run(const test::UnwritableFolder& folder, const std::string& script) {
        const fs::path file = fs::temp_directory_path() / ("kel_save_survives_" + std::to_string(::getpid()));
        std::ofstream(file) << script;
        Options o;
        o.mode = Options::Mode::Script;
        o.offline = true;  // no test asks the network anything but a server of its own
        o.scriptFile = file.string();
        o.dataDir = folder.data().string();
        o.lang = "ja";
        ::testing::internal::CaptureStderr();
        const int rc = runDriveScript(o);
        said = ::testing::internal::GetCapturedStderr();
        fs::remove(file);
        return rc;
    }
    std::string said;
};

TEST_P(SaveSurvives, ContinueWorksTheFileIsKeptAndSavingResumes) {
    test::UnwritableFolder folder(GetParam());
    if (!folder.skipReason.empty()) GTEST_SKIP() << folder.skipReason;
    // The door side, with the rag carried.
    const fs::path progress = folder.data().parent_path() / "progress.json";
    std::ofstream(progress) << R"({"NOW_AREANO": 2, "LAST_AREANO": 1, "NEWGAME_FLG": 1, "FIRST_FLG": 1,
        "EVENTSWITCH": [0,0,1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0], "ITEMS": [3]})";
    ASSERT_EQ(0, writeSave(folder.data().string(), progress.string()));
    ASSERT_TRUE(folder.lock()) << "could not make " << test::nameOf(GetParam());
    const std::string before = readAll(folder.db());
    const auto names = folder.names();

    ASSERT_EQ(0, run(folder,
                     "wait 0.2\n"
                     "expect dialog \"進行状況を保存できません\"\n"
                     "tap dialog-ok\n"
                     "expect no-dialog\n"
                     "expect interactable TitleSceneController.startBtn\n"
                     "tap TitleSceneController.startBtn\n"
                     "idle\n"
                     "expect scene GameScene\n"
                     "expect area AREA_A_DOORSIDE\n"
                     "expect items ITEM_ZOUKIN\n"
                     // A change that saves: the store refuses it, the game plays on
                     // and does not say so a second time.
                     "tap @pushMoveDown\n"
                     "idle\n"
                     "expect area AREA_A_WINDOWSIDE\n"
                     "expect no-dialog\n"
                     "wait 6\n"
                     "expect no-dialog\n"
                     "restart\n"
                     "wait 0.2\n"
                     "expect dialog \"進行状況を保存できません\"\n"))
        << said;
    EXPECT_EQ(readAll(folder.db()), before) << "the file must not change while it cannot be written";
    // SQLite may leave its empty companions ("-wal", "-shm") beside the file.
    auto after = folder.names();
    std::erase_if(after, [](const std::string& n) { return n == "save.db-wal" || n == "save.db-shm"; });
    auto expected = names;
    std::erase_if(expected, [](const std::string& n) { return n == "save.db-wal" || n == "save.db-shm"; });
    std::sort(after.begin(), after.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(after, expected) << "nothing is moved aside";

    folder.unlock();
    ASSERT_EQ(0, run(folder,
                     "wait 0.2\n"
                     "expect no-dialog\n"
                     "tap TitleSceneController.startBtn\n"
                     "idle\n"
                     "expect area AREA_A_DOORSIDE\n"
                     "tap @pushMoveDown\n"
                     "idle\n"
                     "kill\n"
                     "wait 0.2\n"
                     "tap TitleSceneController.startBtn\n"
                     "idle\n"
                     "expect area AREA_A_WINDOWSIDE\n"
                     "expect items ITEM_ZOUKIN\n"))
        << said;
}

// Within one run: a change refused while the store is unwritable lands by
// itself soon after it takes writes again, with no further change needed.
TEST_P(SaveSurvives, ARefusedSaveLandsOnceTheStoreTakesWrites) {
    test::UnwritableFolder folder(GetParam());
    if (!folder.skipReason.empty()) GTEST_SKIP() << folder.skipReason;
    const fs::path progress = folder.data().parent_path() / "progress.json";
    std::ofstream(progress) << R"({"NOW_AREANO": 2, "NEWGAME_FLG": 1, "FIRST_FLG": 1})";
    ASSERT_EQ(0, writeSave(folder.data().string(), progress.string()));
    ASSERT_TRUE(folder.lock());
    const std::string before = readAll(folder.db());

    GameManager::setStore(openStore(folder.data().string()));
    std::vector<std::string> told;
    GameManager::showSaveNotice = [&](const std::string& text) { told.push_back(text); };
    {
        GameManager progress;
        progress.LoadGameData();
        EXPECT_EQ(progress.nowAreaNo, AREA_A_DOORSIDE);
        progress.Update();
        ASSERT_EQ(told, std::vector<std::string>{GameManager::kCannotSaveText});
        progress.nowAreaNo = AREA_GOMIHAKO;
        progress.SetEvSwitch(EVSW_ITEM_ZOUKIN, GET);
        for (int frame = 0; frame < 1000; ++frame) progress.Update();
        EXPECT_EQ(told.size(), 1u) << "the player is told once";
        EXPECT_EQ(readAll(folder.db()), before);

        folder.unlock();
        for (int frame = 0; frame < 301; ++frame) progress.Update();
        EXPECT_TRUE(GameManager::store().canSave());
    }
    GameManager::setStore(nullptr);
    GameManager::showSaveNotice = nullptr;
    auto store = openStore(folder.data().string());
    EXPECT_EQ(store->loadInt("NOW_AREANO"), AREA_GOMIHAKO);
    auto switches = store->loadIntList("EVENTSWITCH");
    ASSERT_TRUE(switches && switches->size() > size_t(EVSW_ITEM_ZOUKIN));
    EXPECT_EQ((*switches)[EVSW_ITEM_ZOUKIN], GET);
}

INSTANTIATE_TEST_SUITE_P(Causes, SaveSurvives,
                         ::testing::Values(test::Unwritable::File, test::Unwritable::Folder,
                                           test::Unwritable::FullDisk),
                         [](const auto& info) {
                             switch (info.param) {
                                 case test::Unwritable::File:
                                     return std::string("ReadOnlyFile");
                                 case test::Unwritable::Folder:
                                     return std::string("ReadOnlyFolder");
                                 default:
                                     return std::string("FullDisk");
                             }
                         });

}  // namespace
}  // namespace kel::app
