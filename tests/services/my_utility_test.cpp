// The device services as the game asks for them, against a recording
// device: the language and installed-app answers, the pages' addresses,
// the share task's frame counting and the review task.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/Catalogue.h"
#include "platform/device/GettextCatalogue.h"
#include "engine/null/QueuedEvents.h"
#include "engine/Builtins.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Registry.h"
#include "engine/backend/Events.h"
#include "engine/backend/FileSystem.h"
#include "engine/null/RecordingDevice.h"
#include "platform/files/FolderFileSystem.h"
#include "services/AdManager.h"
#include "services/MyUtility.h"
#include "services/ServiceComponents.h"
#include "state/Settings.h"

namespace kel {
namespace {

// Runs a real Engine with one MyUtility on a Managers object, while a RecordingDevice stands where
// the platform would be. A test first sets the answers in dev, then calls util, and calls
// eng->step() to move the waiting tasks on by one frame. What reached the platform is then read
// from dev's lists, and what the player sees from util or from the live scene objects. The device,
// file system, settings, log and catalogue are global to the process, so tests put their own in
// place before use, and the fixture gives each test a fresh engine and data folder.
class MyUtilityTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id in the name keeps two test runs on one machine from deleting each other's
        // screenshots.
        dataDir = std::filesystem::temp_directory_path() / ("kel-utility-" + std::to_string(::getpid()));
        // Clears what a run that died before TearDown may have left under the same process id.
        std::filesystem::remove_all(dataDir);
        std::filesystem::create_directories(dataDir);
        files::useFolders(KEL_BUILD_DIR "/assets", dataDir.string());
        log::clear();
        // Settings are global and one test edits them in place, so they are loaded afresh for
        // every test.
        loadSettings("", "");
        setDevice(&dev);
        eng = std::make_unique<Engine>(nullptr, nullptr, &events);
        registerEngineComponents();
        registerServiceComponents();
        World& w = eng->world();
        GameObject* managers = w.createObject("Managers");
        managers->addComponent<MyUtility>();
        w.awakeTree(managers);
        util = MyUtility::Instance();
        // A fatal failure in SetUp makes gtest skip the test body, which is why the tests use util
        // without checking it.
        ASSERT_TRUE(util);
        // Puts the first frame behind the manager, so a test's own step counts begin after
        // start-up.
        eng->step();
    }
    // The engine goes first, while the device and event source it was given are still there. The
    // global device pointer is cleared next, because dev is a member and dies with the fixture.
    // The file system is pointed away from dataDir before that folder is deleted.
    void TearDown() override {
        eng.reset();
        setDevice(nullptr);
        AdManager::developmentHost = false;
        files::useFolders(KEL_BUILD_DIR "/assets");
        std::filesystem::remove_all(dataDir);
    }
    /// Steps until the device was handed a share; the step it came on, or 0.
    int stepsUntilShared(int limit, int fileOnStep = 0) {
        // Counting starts at 1, so the default fileOnStep of 0 matches no step and no file is
        // written. A caller must begin with dev.shares empty: an entry left from before would give
        // 1 after the first step, whatever the task did.
        for (int k = 1; k <= limit; ++k) {
            // Written before the step, so the task can already find the file in step k: with
            // fileOnStep 3 the file is there for the third step, and a share sent in it returns 3.
            if (k == fileOnStep) fileSystem().writeData("image.png", "fresh");
            eng->step();
            if (!dev.shares.empty()) return k;
        }
        return 0;
    }

    /// The live objects with this name, in scene order.
    std::vector<GameObject*> named(const std::string& name) const {
        std::vector<GameObject*> out;
        eng->world().forEachObject([&](GameObject* o) {
            // An object marked for destruction can still be listed in the world, so it is left
            // out; otherwise a closed dialog or a replaced notice could be counted.
            if (o->name() == name && !o->destroyPending()) out.push_back(o);
        });
        return out;
    }

    std::filesystem::path dataDir;
    // What a test pushes into events.next is delivered when the engine polls during a later step.
    QueuedEvents events;
    // Works in both directions: tests write the answers the device shall give and read back the
    // calls it received.
    RecordingDevice dev;
    std::unique_ptr<Engine> eng;
    // Not owned: the component belongs to the world inside eng, so the pointer is no good once eng
    // is reset.
    MyUtility* util = nullptr;
};

// The match is on the exact word: a lower-case spelling counts as another language, and so does an
// empty answer.
TEST_F(MyUtilityTest, IsJpnOnlyForJapanese) {
    struct Case {
        const char* language;
        bool jpn;
    } cases[] = {{"Japanese", true}, {"English", false},  {"Chinese", false},
                 {"Korean", false},  {"japanese", false}, {"", false}};
    for (const Case& c : cases) {
        dev.language = c.language;
        // The quotes in the message keep the empty case visible when it fails.
        EXPECT_EQ(c.jpn, MyUtility::isJpn()) << '"' << c.language << '"';
    }
    setDevice(nullptr);
    EXPECT_FALSE(MyUtility::isJpn()) << "no device, no language";
}

TEST_F(MyUtilityTest, CheckInstalledIsExactAndCaseSensitive) {
    // The shorter name in the cases is a prefix of the first entry here, so a search by prefix or
    // substring would fail the test, as would one that ignores case.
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

// The settings are changed after the manager woke, so the addresses have to be put together at the
// moment of each jump. The list is compared as a whole, which also checks the order and that each
// jump opens one page.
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

// Step 1 is the frame the share was asked in (its capture is written at
// that frame's end); the task counts the frames it waits after it.
TEST_F(MyUtilityTest, TheSheetOpensOnTheFrameTheScreenshotAppears) {
    // 1 is the shortest wait tried and 600 the last one at which a picture is still picked up. For
    // 37, the file is written just before step 38: the helper returns 38 and the wait count reads
    // 37.
    for (int waited : {1, 2, 37, 600}) {
        // Empties the record of the round before, which would end the next count at step 1.
        dev.shares.clear();
        // The picture of the previous round still lies in the data folder here. Only because
        // asking for a share deletes it can this round wait its full count.
        util->ShareWithScreenShot("text " + std::to_string(waited));
        EXPECT_EQ("text " + std::to_string(waited), MyUtility::shareTxt);
        EXPECT_EQ(1 + waited, stepsUntilShared(700, 1 + waited)) << "file after " << waited << " frames";
        ASSERT_EQ(1u, dev.shares.size());
        EXPECT_EQ(waited, util->shareWaitCount());
        EXPECT_TRUE(dev.shares[0].imageExisted);
        EXPECT_EQ(fileSystem().dataPath("image.png"), dev.shares[0].imagePath);
        EXPECT_EQ("", dev.shares[0].url);
        // The task must be over once the sheet is open, so the next round starts from rest.
        EXPECT_FALSE(util->sharing());
    }
}

TEST_F(MyUtilityTest, WithNoScreenshotTheSheetOpensOnThe601stFrameAndNeverWithAnOldOne) {
    // A picture left by an earlier share must not go out with this one.
    ASSERT_TRUE(fileSystem().writeData("image.png", "stale"));
    util->ShareWithScreenShot("Kelvarro\n");
    EXPECT_FALSE(fileSystem().dataExists("image.png")) << "the old screenshot is deleted first";
    // One step beyond the 600-frame case, which shares on step 601: here the task gives up on step
    // 602 and sends what it has. The limit of 700 only keeps a task that never ends from hanging
    // the test.
    EXPECT_EQ(1 + 601, stepsUntilShared(700)) << "601 frames after the one it was asked in";
    ASSERT_EQ(1u, dev.shares.size());
    EXPECT_FALSE(dev.shares[0].imageExisted);
    EXPECT_EQ("Kelvarro\n", dev.shares[0].text);
    EXPECT_EQ(fileSystem().dataPath("image.png"), dev.shares[0].imagePath) << "the path of a missing file";
    EXPECT_EQ(MyUtility::kShareWaitFrames, util->shareWaitCount());
}

// A data folder that will not let go of the old screenshot.
class StuckFiles : public IFileSystem {
public:
    // Keeps a reference only, so the wrapped file system must outlive this one. Everything but
    // removal is passed on to it.
    explicit StuckFiles(IFileSystem& real) : real_(real) {}
    bool assetExists(const std::string& p) override { return real_.assetExists(p); }
    bool readAsset(const std::string& p, std::string& out) override { return real_.readAsset(p, out); }
    std::string dataPath(const std::string& n) override { return real_.dataPath(n); }
    bool dataExists(const std::string& n) override { return real_.dataExists(n); }
    bool readData(const std::string& n, std::string& out) override { return real_.readData(n, out); }
    bool writeData(const std::string& n, const std::string& b) override { return real_.writeData(n, b); }
    // Reports failure and deletes nothing, so dataExists() goes on finding the old picture. A task
    // that merely waited for the file to exist would take it for the new one.
    bool removeData(const std::string&) override { return false; }
    bool readExternal(const std::string& p, std::string& out) override { return real_.readExternal(p, out); }

private:
    IFileSystem& real_;
};

TEST_F(MyUtilityTest, AnOldScreenshotThatCannotBeDeletedIsNeverSent) {
    ASSERT_TRUE(fileSystem().writeData("image.png", "stale"));
    StuckFiles stuck(fileSystem());
    setFileSystem(&stuck);
    util->ShareWithScreenShot("text");
    // No step has run since the call, so the share was sent from inside ShareWithScreenShot,
    // without the usual wait.
    ASSERT_EQ(1u, dev.shares.size()) << "the text goes at once";
    EXPECT_EQ("", dev.shares[0].imagePath);
    EXPECT_EQ("text", dev.shares[0].text);
    setFileSystem(nullptr);
}

TEST_F(MyUtilityTest, ASecondShareStartsOverWithItsOwnText) {
    util->ShareWithScreenShot("first");
    // Two steps leave the first task in the middle of its wait when the second share is asked.
    eng->step();
    eng->step();
    util->ShareWithScreenShot("second");
    // The picture comes on the third step after the second request. Had the first task lived on,
    // it would have found the same file and opened a sheet of its own, making two entries.
    EXPECT_EQ(3, stepsUntilShared(10, 3));
    ASSERT_EQ(1u, dev.shares.size()) << "one sheet, for the share asked last";
    EXPECT_EQ("second", dev.shares[0].text);
}

TEST_F(MyUtilityTest, TheShareNoticeSaysWhatTheSheetDid) {
    struct Case {
        const char* language;
        std::string picture;
        bool copied;
        const char* notice;
    } cases[] = {
        {"Japanese", "/p/kelvarro-1.png", true, "画像を保存しました\nテキストをコピーしました"},
        {"Japanese", "/p/kelvarro-1.png", false, "画像を保存しました"},
        {"Japanese", "", false, "共有できませんでした"},
        {"English", "/p/kelvarro-1.png", true, "Picture saved\nText copied"},
        {"English", "", true, "Text copied"},
    };
    // The English notices come from the English catalogue, as in the game.
    desktop::GettextCatalogue catalogues(desktop::GettextCatalogue::defaultDir());
    catalogue::setReader(&catalogues);
    for (const Case& c : cases) {
        dev.language = c.language;
        catalogue::setLanguage(MyUtility::isJpn() ? "ja" : "en");
        // Stands for the sheet's report: the flag is set in every case here, then come the saved
        // picture's path and whether the text was copied. The notice is put together from the last
        // two, with one line for each thing that was done.
        dev.receipt = {true, c.picture, c.copied};
        util->ShareWithScreenShot("x");
        // The picture is there for step 2, so the limit of 3 leaves one step to spare.
        ASSERT_NE(0, stepsUntilShared(3, 2));
        dev.shares.clear();
        EXPECT_EQ(c.notice, util->shareNoticeText());
        EXPECT_EQ(c.picture, util->lastSharePicture());
        // No time is given for the previous round's notice to run out, so finding a single one
        // shows that a new notice replaces the old.
        EXPECT_EQ(1u, named("ShareNotice").size()) << "one notice at a time";
    }
    // At 60 steps a second, 2 s are 120 steps; the 121st is safely past the end.
    for (int i = 0; i < 121; ++i) eng->step();
    EXPECT_EQ("", util->shareNoticeText()) << "gone after 2 s";
    catalogue::setLanguage("ja");
    catalogue::setReader(nullptr);

    dev.receipt = {};  // a platform with its own sheet
    util->ShareWithScreenShot("x");
    ASSERT_NE(0, stepsUntilShared(3, 2));
    EXPECT_EQ("", util->shareNoticeText());
}

TEST_F(MyUtilityTest, APageNoBrowserTookGetsANotice) {
    struct Case {
        const char* language;
        bool copied;
        const char* notice;
    } cases[] = {
        {"Japanese", true, "ページを開けませんでした\nアドレスをコピーしました"},
        {"Japanese", false, "ページを開けませんでした"},
        {"English", true, "The page could not be opened\nAddress copied"},
    };
    const std::string url = "https://apps.kelvarro.test/privacy";
    desktop::GettextCatalogue catalogues(desktop::GettextCatalogue::defaultDir());
    catalogue::setReader(&catalogues);
    for (const Case& c : cases) {
        dev.language = c.language;
        catalogue::setLanguage(MyUtility::isJpn() ? "ja" : "en");
        // The browser's opener still runs; its failure comes frames later.
        dev.pagesOpening = true;
        util->JumpURL(url);
        // Several frames pass with the opener still running, so neither the call itself nor the
        // first look at it may be taken for a failure.
        for (int i = 0; i < 5; ++i) eng->step();
        EXPECT_EQ("", util->shareNoticeText()) << "nothing while the page may still open";
        // The failure names its page and says whether the address was copied, which decides on the
        // notice's second line.
        dev.pageFailures.push_back({url, c.copied});
        dev.pagesOpening = false;
        eng->step();
        EXPECT_EQ(c.notice, util->shareNoticeText());
        EXPECT_EQ(1u, named("ShareNotice").size());
        for (int i = 0; i < 121; ++i) eng->step();
        EXPECT_EQ("", util->shareNoticeText()) << "gone after 2 s";
    }
    catalogue::setLanguage("ja");
    catalogue::setReader(nullptr);
    // A page that opened: no word, and the watch ends.
    util->JumpURL(url);
    eng->step();
    EXPECT_EQ("", util->shareNoticeText());
    // Three rounds of the loop and the page after it make four calls; a fifth entry would mean a
    // failed page had been tried again.
    EXPECT_EQ(4u, dev.urls.size());
}

// A failed request must end the task without a launch, a successful one leads to exactly one. Both
// answers are held at Pending first, so each stage can be seen to wait for the one before.
TEST_F(MyUtilityTest, TheReviewTaskEndsSilentlyWhateverTheStoreSays) {
    struct Case {
        DeviceTask request;
        int launches;
    } cases[] = {{DeviceTask::Failed, 0}, {DeviceTask::Succeeded, 1}};
    for (const Case& c : cases) {
        // Assigned in place, so the pointer given to setDevice() stays valid while all records and
        // answers return to their defaults.
        dev = RecordingDevice{};
        dev.requestAnswer = DeviceTask::Pending;
        dev.launchAnswer = DeviceTask::Pending;
        // Only the difference counts, since start-up or the earlier round may have logged lines of
        // their own.
        size_t linesBefore = log::lines().size();
        util->ShowReviewDialog();
        EXPECT_EQ(1, dev.reviewRequests);
        for (int i = 0; i < 10; ++i) eng->step();
        EXPECT_EQ(0, dev.reviewLaunches) << "waits for the request";
        dev.requestAnswer = c.request;
        eng->step();
        EXPECT_EQ(c.launches, dev.reviewLaunches);
        // Matters in the second case only, where a launch is pending; the steps after it give a
        // retry or fallback time to show up.
        dev.launchAnswer = DeviceTask::Failed;
        for (int i = 0; i < 3; ++i) eng->step();
        EXPECT_EQ(c.launches, dev.reviewLaunches) << "no retry";
        EXPECT_TRUE(dev.urls.empty()) << "no fallback to the store page";
        EXPECT_EQ("", util->currentDialogText());
        EXPECT_EQ(linesBefore, log::lines().size()) << "not a word";
    }
}

TEST_F(MyUtilityTest, InTheDevelopmentHostTheReviewOnlyLogs) {
    AdManager::developmentHost = true;
    util->ShowReviewDialog();
    EXPECT_EQ(0, dev.reviewRequests);
    ASSERT_FALSE(log::lines().empty());
    // Compared letter for letter with what the code logs, so the spelling has to stay the same in
    // both places.
    EXPECT_EQ("show revie dialog", log::lines().back());
}

TEST_F(MyUtilityTest, DialogsStackEachClosedByItsOwnOkAndTheBackKeyLeavesThem) {
    eng->setQuitOnBack(true);
    util->ShowMessageDialog("一つ目\n二行目");
    util->ShowMessageDialog("二つ目");
    eng->step();
    EXPECT_EQ("二つ目", util->currentDialogText());
    events.next.push_back({AppEvent::Back});
    eng->step();
    EXPECT_FALSE(eng->quitRequested()) << "the back key neither closes a dialog nor leaves the game";
    EXPECT_EQ("二つ目", util->currentDialogText());

    // Collected in scene order, so index 0 is the dialog opened first and index 1 the one on top.
    // The top one is closed first, which must bring the earlier text back.
    auto dialogs = named("MessageDialog");
    ASSERT_EQ(2u, dialogs.size());
    dialogs[1]->getComponent<MessageDialog>()->closeMessageDialog();
    eng->step();
    EXPECT_EQ("一つ目\n二行目", util->currentDialogText());
    dialogs[0]->getComponent<MessageDialog>()->closeMessageDialog();
    eng->step();
    EXPECT_EQ("", util->currentDialogText());
    events.next.push_back({AppEvent::Back});
    eng->step();
    EXPECT_TRUE(eng->quitRequested()) << "with no dialog left the back key works again";
}

// When the device shows dialogs itself, the text is passed on with its line break and no
// MessageDialog object may appear in the scene, or the player would see two.
TEST_F(MyUtilityTest, ANativeDialogIsLeftToThePlatform) {
    dev.nativeDialogs = true;
    util->ShowMessageDialog("再生エラーが発生しました\n時間をおいて再度お試し下さい");
    eng->step();
    EXPECT_EQ((std::vector<std::string>{"再生エラーが発生しました\n時間をおいて再度お試し下さい"}),
              dev.dialogs);
    EXPECT_TRUE(named("MessageDialog").empty());
}

TEST_F(MyUtilityTest, ThePositiveListenerOpensTheStorePage) {
    PositiveButtonListner(util).onClick(0, -1);
    DialogOkListner(util).onClick(0, -1);
    NegativeButtonListner(util).onClick(0, -2);
    NeuturalButtonListner(util).onClick(0, -3);
    // Four clicks leave one address, so the other three listeners open nothing.
    EXPECT_EQ((std::vector<std::string>{settings().storeHost + "/store/apps/details?id=" + settings().appId}),
              dev.urls);
}

}  // namespace
}  // namespace kel
