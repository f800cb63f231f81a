// The title screen's starts, the camera fit and the tap effect's life, on a
// headless engine with the built assets and the services on a memory store.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/files/FolderFileSystem.h"
#include "platform/ads/StandInAdNetwork.h"
#include "engine/Assets.h"
#include "engine/Builtins.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Registry.h"
#include "engine/null/MemoryStore.h"
#include "engine/null/NullRenderer.h"
#include "scene/GameSceneManager.h"
#include "screens/CameraController.h"
#include "screens/ScreenComponents.h"
#include "screens/TapCircle.h"
#include "screens/TitleSceneController.h"
#include "services/MyUtility.h"
#include "services/ServiceComponents.h"
#include "state/GameManager.h"
#include "state/Settings.h"
#include "state/StateComponents.h"

namespace kel {
namespace {

// A screen of a given size that draws nothing.
class BlankScreen final : public IRenderer {
public:
    BlankScreen(int w, int h) : w_(w), h_(h) {}
    // Changes just the numbers that width() and height() report. Nothing is notified, so a camera
    // fit has to notice the new size by asking for it.
    void resize(int w, int h) {
        w_ = w;
        h_ = h;
    }
    int width() const override { return w_; }
    int height() const override { return h_; }
    void begin(Color) override {}
    bool imageSize(const std::string&, float&, float&) override { return false; }
    bool hasImage(const std::string&) const override { return true; }
    void drawImage(const std::string&, const Rect&, Color, bool, bool) override {}
    void fillRect(const Rect&, Color) override {}
    void drawRing(Vec2, float, float, Color) override {}
    void drawText(const TextDraw&) override {}
    void present() override {}
    bool saveScreenshot(const std::string&) override { return false; }

private:
    int w_, h_;
};

// Tests call start() themselves instead of using SetUp, so that they can pick a renderer and build
// a new engine for each case of a table. gm and the object pointers taken from the world belong to
// that engine and are dead after TearDown().
class ScreensTest : public ::testing::Test {
protected:
    // Component types are registered before objects are built from them, and the store is set
    // before GameManager wakes, so it is in place from the manager's first call. The function
    // returns void because ASSERT_NE needs that.
    void start(IRenderer* screen = nullptr) {
        files::useFolders(KEL_BUILD_DIR "/assets");
        ads::setNetwork(&ads::standInNetwork());
        log::clear();
        eng = std::make_unique<Engine>(screen, nullptr, nullptr);
        registerEngineComponents();
        registerStateComponents();
        registerServiceComponents();
        registerScreenComponents();
        // A new store for each start, so progress saved in one case cannot reach the next.
        store = std::shared_ptr<KeyValueStore>(makeMemoryStore());
        GameManager::setStore(store);
        GameObject* managers = eng->world().createObject("Managers");
        managers->addComponent<GameManager>();
        managers->addComponent<MyUtility>();
        eng->world().awakeTree(managers);
        gm = GameManager::Instance();
        ASSERT_NE(gm, nullptr);
    }
    // The engine goes first, while the store is still set. Looping tests call this by hand after
    // each case and the framework calls it once more at the end, so it has to stand being run
    // twice in a row.
    void TearDown() override {
        eng.reset();
        GameManager::setStore(nullptr);
    }
    void steps(int n) {
        for (int i = 0; i < n; ++i) eng->step();
    }
    // Counts from the last audio().mark(), so a test marks just before the action to leave out
    // sounds made while the scene loaded.
    int played(const std::string& name) const {
        auto& p = eng->audio().playedSinceMark();
        return int(std::count(p.begin(), p.end(), name));
    }

    std::unique_ptr<Engine> eng;
    std::shared_ptr<KeyValueStore> store;
    GameManager* gm = nullptr;
};

TEST_F(ScreensTest, CameraFitKeepsTheDesignedWidth) {
    // The designed shape is 720x1152, an aspect of 0.625, with a half-height of 576. A narrower
    // screen enlarges the size by 0.625 / aspect: 0.5625 gives 640 and 0.45 gives 800. A wider one
    // keeps 576. A height of 0 has no aspect to divide by.
    struct Case {
        int w, h;
        float size;
    } cases[] = {
        {720, 1280, 576.0f * 0.625f / 0.5625f},  // 9:16 grows
        {720, 1152, 576.0f},                     // the designed shape
        {768, 1024, 576.0f},                     // 3:4 is wider: unchanged
        {1080, 2400, 576.0f * 0.625f / 0.45f},
        {720, 0, 576.0f},  // no usable screen: left alone
    };
    for (const Case& c : cases) {
        BlankScreen screen(c.w, c.h);
        start(&screen);
        GameObject* camObj = eng->world().createObject("Main Camera");
        auto* cam = camObj->addComponent<Camera>();
        camObj->addComponent<CameraController>();
        // No frame is stepped before the check below, so the fit has to be done by the time the
        // camera object has woken.
        eng->world().awakeTree(camObj);
        EXPECT_FLOAT_EQ(cam->orthographicSize, c.size) << c.w << "x" << c.h;
        if (c.h > 0) {
            // The designed half-width of 360 units lands on the screen's edges or inside them.
            EXPECT_LE(eng->worldToScreen({360, 0, 0}).x, float(c.w) + 0.01f) << c.w << "x" << c.h;
        }
        // The engine was given the address of a screen that is local to this pass, so it is
        // dropped before that screen goes out of scope.
        TearDown();
    }
}

// A desktop window resized in steps: each size refits from the designed
// size at the next frame, before taps are mapped, so the whole designed frame
// is on screen and fills it in one direction (bars in the other).
TEST_F(ScreensTest, CameraFitFollowsEveryResizeFromTheDesignedSize) {
    BlankScreen screen(450, 720);
    start(&screen);
    GameObject* camObj = eng->world().createObject("Main Camera");
    auto* cam = camObj->addComponent<Camera>();
    camObj->addComponent<CameraController>();
    eng->world().awakeTree(camObj);
    // The order mixes narrower and wider shapes. 450x1000 needs size 800 and the next one,
    // 1280x1024, needs 576 again, so a fit that started from the previous size would fail here.
    struct Size {
        int w, h;
    } sizes[] = {{450, 720}, {1000, 720}, {450, 1000}, {1280, 1024}, {225, 360}, {450, 720}};
    for (const Size& s : sizes) {
        screen.resize(s.w, s.h);
        eng->step();
        float aspect = float(s.w) / float(s.h);
        EXPECT_FLOAT_EQ(cam->orthographicSize, CameraController::fittedSize(576, aspect))
            << s.w << "x" << s.h;
        // World y points up and screen y points down, so the top left corner has the positive
        // world y and the smallest screen y.
        Vec2 topLeft = eng->worldToScreen({-360, 576, 0}), bottomRight = eng->worldToScreen({360, -576, 0});
        EXPECT_GE(topLeft.x, -0.01f);
        EXPECT_GE(topLeft.y, -0.01f);
        EXPECT_LE(bottomRight.x, float(s.w) + 0.01f);
        EXPECT_LE(bottomRight.y, float(s.h) + 0.01f);
        // At 1000x720 a unit is 720 / 1152 = 0.625 pixels, so the frame is 450 pixels wide and
        // fills just the height. At 450x1000 the size is 800, a unit is again 0.625 pixels, and
        // the frame fills the width but is 720 pixels high.
        bool fillsWidth = std::abs(bottomRight.x - topLeft.x - float(s.w)) < 0.5f;
        bool fillsHeight = std::abs(bottomRight.y - topLeft.y - float(s.h)) < 0.5f;
        EXPECT_TRUE(fillsWidth || fillsHeight) << s.w << "x" << s.h;
        // A tap at a button's drawn place maps back onto the button.
        Vec3 back = eng->screenToWorld(eng->worldToScreen({-300, 516, 0}));
        EXPECT_NEAR(back.x, -300, 0.01f);
        EXPECT_NEAR(back.y, 516, 0.01f);
    }
    // The last size has the designed shape again, so any error piled up over the earlier resizes
    // would show here.
    EXPECT_FLOAT_EQ(cam->orthographicSize, 576);
    // A destroyed camera stops listening: a later resize touches nothing freed.
    eng->world().destroy(camObj);
    eng->step();
    screen.resize(300, 900);
    // Nothing is asserted after the destroy. The test passes by getting through these steps
    // without touching the removed camera.
    eng->step();
}

TEST_F(ScreensTest, TapEffectLivesItsAnimationAndNeverTakesTaps) {
    // The four results agree with the first argument times (1 - second + third): 1.0 * (1 - 0.25 +
    // 0.5) = 1.25 and 2.0 * (1 - 0.5 + 0) = 1.0. With equal widths the first argument comes back
    // unchanged.
    EXPECT_FLOAT_EQ(TapCircle::lifetime(0.5f, 0.1f, 0.1f), 0.5f);
    EXPECT_FLOAT_EQ(TapCircle::lifetime(0.8f, 0.2f, 0.2f), 0.8f);
    EXPECT_FLOAT_EQ(TapCircle::lifetime(1.0f, 0.25f, 0.5f), 1.25f);
    EXPECT_FLOAT_EQ(TapCircle::lifetime(2.0f, 0.5f, 0.0f), 1.0f);

    NullRenderer screen;
    start(&screen);
    World& w = eng->world();
    // The game clock the effect is stamped with; the stand-in never runs.
    GameObject* main = w.createObject("GameMain");
    auto* gsm = main->addComponent<GameSceneManager>();
    // Not zero, so that the stamp can be told from the _StartTime of 0 that each effect's material
    // begins with.
    gsm->startedTime = 12.5f;

    // Returns an ObjRef because it turns false once the object is destroyed, which the checks
    // below rely on. The collider is a plain pointer and may be used just while its effect lives.
    auto makeEffect = [&](float T, float s, float width) {
        GameObject* fx = w.createObject("TapEffect");
        fx->addComponent<SpriteRenderer>()->sprite = "Images/ui_tapring";
        auto* col = fx->addComponent<BoxCollider2D>();
        auto* mat = fx->addComponent<Material>();
        mat->shader = "TapRing";
        mat->floats = {{"_StartTime", 0}, {"_AnimationTime", T}, {"_StartWidth", s}, {"_Width", width}};
        fx->addComponent<TapCircle>();
        w.awakeTree(fx);
        return std::make_pair(ObjRef(fx), col);
    };
    auto [first, firstCol] = makeEffect(0.5f, 0.3f, 0.3f);
    eng->step();
    EXPECT_FLOAT_EQ(first->getComponent<Material>()->getFloat("_StartTime"), 12.5f);
    EXPECT_FALSE(firstCol->enabled);
    // The game draws the effect as a ring over a dark rim, never as its picture.
    auto rings = [&] {
        // Takes in each draw call of the whole world, so one living effect gives exactly two
        // rings, and an empty list at the end means that nothing at all is left to draw.
        std::vector<DrawCall::Kind> kinds;
        for (const DrawCall& d : eng->buildDrawList(true).calls) kinds.push_back(d.kind);
        return kinds;
    };
    EXPECT_EQ(rings(), (std::vector<DrawCall::Kind>{DrawCall::Ring, DrawCall::Ring}));

    steps(9);
    // Moving the clock on before the second effect shows that the stamp is taken once: the first
    // effect must keep 12.5 while the second gets 12.75.
    gsm->startedTime = 12.75f;
    auto [second, secondCol] = makeEffect(0.5f, 0.3f, 0.3f);
    eng->step();
    EXPECT_FLOAT_EQ(second->getComponent<Material>()->getFloat("_StartTime"), 12.75f);
    EXPECT_FLOAT_EQ(first->getComponent<Material>()->getFloat("_StartTime"), 12.5f);

    // s == w: exactly the animation time, 30 frames from the first one.
    steps(18);
    // The first effect has now had 1 + 9 + 1 + 18 = 29 frames, and the next step is its 30th, half
    // a second at 60 frames. The second was made ten frames later, so it outlives that step and
    // ends with the steps(10) below.
    EXPECT_TRUE(first);
    eng->step();
    EXPECT_FALSE(first);
    EXPECT_TRUE(second);
    steps(10);
    EXPECT_FALSE(second);
    EXPECT_TRUE(rings().empty());
}

// Every way the title screen starts a game: the sound, the exact pause
// before the fade, where the fade goes, and what becomes of the progress.
TEST_F(ScreensTest, TitleStartsWaitTheirTimeAndGoWhereTheyShould) {
    enum Tap { Continue, NewGame, Yes };
    // tyutorial and first are the flags before the tap, and firstAfter is firstMessageFlg after
    // it. framesToFade counts from the tap to the frame on which the fader turns busy: 78 is 1.3 s
    // and 120 is 2 s. The unconfirmed new game goes to FirstScene when the flag is 0 and sets it
    // to 1; the confirmed one goes to GameScene and leaves the 0 alone.
    struct Case {
        const char* what;
        int tyutorial, first;
        Tap tap;
        int framesToFade;
        const char* scene;
        int firstAfter;
    } cases[] = {
        {"continue", 1, 1, Continue, 78, "GameScene", 1},
        {"first new game", 0, 0, NewGame, 78, "FirstScene", 1},
        {"new game, story seen", 0, 1, NewGame, 120, "GameScene", 1},
        {"confirmed new game", 1, 0, Yes, 120, "GameScene", 0},
    };
    for (const Case& c : cases) {
        start();
        // Set before the title scene loads, so its controller meets them from the start. The desk
        // area and the one item differ from a new game's state, which makes a reset visible.
        gm->tyutorialFlg = c.tyutorial;
        gm->firstMessageFlg = c.first;
        gm->nowAreaNo = AREA_DESK;
        gm->items = {ITEM_HOUKI};
        ASSERT_TRUE(eng->world().loadSceneNow("TitleScene", LoadMode::Single));
        eng->step();
        auto* title = eng->world().findObjectOfType<TitleSceneController>();
        ASSERT_NE(title, nullptr);
        GameObject* btn = c.tap == Continue  ? title->startBtn.get()
                          : c.tap == NewGame ? title->newGameBtn.get()
                                             : title->popUpWin->findChild("yesBtn");
        ASSERT_NE(btn, nullptr) << c.what;

        eng->audio().mark();
        // Calls the handlers directly instead of sending a tap, so the second call gets through
        // although the buttons are already switched off. The controller itself has to refuse it,
        // or there would be two sounds and two timers.
        auto call = [&] {
            if (c.tap == Continue)
                title->pushStartBtn(btn);
            else if (c.tap == NewGame)
                title->pushNewGameBtn(btn);
            else
                title->pushYesBtn_NewGame(btn);
        };
        call();
        call();  // a second tap before the buttons could stop it
        EXPECT_EQ(played("start"), 1) << c.what;
        EXPECT_EQ(eng->timers().count(), 1u) << c.what;
        EXPECT_EQ(btn->getComponent<Image>()->color, btn->getComponent<Button>()->pressedColor) << c.what;
        for (const ObjRef* r : {&title->shareBtn, &title->newGameBtn, &title->anotherBtn})
            EXPECT_FALSE((*r)->getComponent<Button>()->interactable) << c.what << " " << (*r)->name();
        EXPECT_EQ(gm->firstMessageFlg, c.firstAfter) << c.what;
        // Confirming is the one way here that wipes the progress. The other starts must leave the
        // area where it was.
        if (c.tap == Yes) {
            EXPECT_EQ(gm->tyutorialFlg, 0);
            EXPECT_EQ(gm->nowAreaNo, AREA_A_WINDOWSIDE);
            EXPECT_TRUE(gm->items.empty());
            EXPECT_FALSE(title->startBtn->getComponent<Button>()->interactable);
        } else {
            EXPECT_EQ(gm->nowAreaNo, AREA_DESK) << c.what;
        }

        // Checks both sides of the limit: for 78 frames the fader is still idle after 77 and
        // becomes busy on the 78th.
        steps(c.framesToFade - 1);
        EXPECT_FALSE(eng->fader().busy()) << c.what;
        eng->step();
        EXPECT_TRUE(eng->fader().busy()) << c.what;
        EXPECT_FALSE(eng->world().isSceneLoaded(c.scene)) << c.what;
        // The frame that started the fade counts as the first of the 30 that cover the screen, so
        // 29 more bring the scene in.
        steps(29);  // half a second to cover
        EXPECT_TRUE(eng->world().isSceneLoaded(c.scene)) << c.what;
        TearDown();
    }
}

TEST_F(ScreensTest, NewGameWithAGameInProgressOnlyAsks) {
    start();
    // This flag turns the new game button into a question. With 0 the same handler starts a game
    // at once, as the table in the previous test shows.
    gm->tyutorialFlg = 1;
    gm->nowAreaNo = AREA_DESK;
    ASSERT_TRUE(eng->world().loadSceneNow("TitleScene", LoadMode::Single));
    eng->step();
    auto* title = eng->world().findObjectOfType<TitleSceneController>();
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(title->startBtn->getComponent<Button>()->interactable);
    EXPECT_FALSE(title->popUpWin->activeSelf());

    eng->audio().mark();
    title->pushNewGameBtn(title->newGameBtn.get());
    EXPECT_EQ(played("pin"), 1);
    EXPECT_EQ(played("start"), 0);
    EXPECT_TRUE(title->popUpWin->activeInHierarchy());
    // The question must not lock the title: no lock, no timer, and the button stays usable, so the
    // player can say no and choose again.
    EXPECT_FALSE(title->gameLock);
    EXPECT_EQ(eng->timers().count(), 0u);
    EXPECT_EQ(gm->nowAreaNo, AREA_DESK);
    EXPECT_TRUE(title->newGameBtn->getComponent<Button>()->interactable);

    title->pushNoBtn_NewGame(title->popUpWin->findChild("noBtn"));
    EXPECT_FALSE(title->popUpWin->activeSelf());
    EXPECT_EQ(gm->tyutorialFlg, 1);
}

TEST_F(ScreensTest, PagesAndShareFollowTheSettings) {
    start();
    ASSERT_TRUE(eng->world().loadSceneNow("TitleScene", LoadMode::Single));
    eng->step();
    auto* title = eng->world().findObjectOfType<TitleSceneController>();
    MyUtility* util = MyUtility::Instance();
    ASSERT_TRUE(title && util);

    // The settings are shared by the whole process, so a copy is kept and put back below. The
    // checks in between are EXPECTs, which carry on after a failure, so the restoring line is
    // still reached.
    Settings saved = settings();
    settings().storeHost = "https://store.test";
    // Holds a space, an ampersand, a slash and a letter outside ASCII, which must come out as %20,
    // %26, %2F and, for the two UTF-8 bytes of the letter, %C3%A4. Unescaped, the ampersand would
    // end the id parameter early.
    settings().developerName = "Tarrow by&Co/ä";
    settings().downloadLink = "https://dl.test/k.html";
    title->pushAnotherGameBtn();
    EXPECT_EQ(util->lastUrl(), "https://store.test/store/apps/developer?id=Tarrow%20by%26Co%2F%C3%A4");
    title->pushPrivacyBtn();
    EXPECT_EQ(util->lastUrl(), settings().privacyUrl);
    title->pushShareBtn();
    EXPECT_EQ(util->lastShareText(), "Kelvarro\n[iOS/Android] https://dl.test/k.html\n");
    settings() = saved;
    // With the settings restored, a name of plain letters goes into the address unchanged.
    EXPECT_EQ(TitleSceneController::developerPageUrl(),
              saved.storeHost + "/store/apps/developer?id=Tarrowby");
}

}  // namespace
}  // namespace kel
