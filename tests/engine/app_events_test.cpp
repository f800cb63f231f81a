// Application events from the platform: going to the background stops the
// clock and pauses the sound until the game comes back; the back key quits
// only when the game asked for it.
#include <gtest/gtest.h>

#include <vector>

#include "engine/null/QueuedEvents.h"
#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/backend/Audio.h"
#include "engine/backend/Events.h"

namespace kel {
namespace {

class Speaker : public IAudio {
public:
    void play(const std::string& path) override { played.push_back(path); }
    void setPaused(bool p) override { pauses.push_back(p); }
    std::vector<std::string> played;
    std::vector<bool> pauses;
};

TEST(AppEvents, TheBackgroundStopsTheClockAndTheSoundUntilTheGameComesBack) {
    QueuedEvents events;
    Speaker speaker;
    Engine eng(nullptr, &speaker, &events);
    int fired = 0;
    eng.timers().delay(nullptr, 0.5f, [&] { ++fired; });
    for (int i = 0; i < 10; ++i) eng.step();
    double before = eng.time();

    events.next.push_back({AppEvent::Background});
    for (int i = 0; i < 120; ++i) eng.step();  // two seconds away
    EXPECT_TRUE(eng.inBackground());
    EXPECT_EQ(before, eng.time()) << "the game clock stands still";
    EXPECT_EQ(0, fired) << "and so do delayed calls";
    EXPECT_EQ(std::vector<bool>{true}, speaker.pauses);

    events.next.push_back({AppEvent::Foreground});
    eng.step();
    EXPECT_FALSE(eng.inBackground());
    EXPECT_EQ((std::vector<bool>{true, false}), speaker.pauses);
    for (int i = 0; i < 19; ++i) eng.step();  // 10 + 20 frames: 0.5 s of game clock in all
    EXPECT_EQ(1, fired);
}

// A platform's overlay (a full-screen ad) holds the game: the frame clock
// runs on and the kept objects tick, while delayed calls and the scene fade
// wait until the last hold is released.
TEST(AppEvents, AHeldGameWaitsWhileTheClockAndTheKeptObjectsRunOn) {
    struct Ticker : Component {
        const char* typeName() const override { return "Ticker"; }
        void Update() override { ++ticks; }
        int ticks = 0;
    };
    Engine eng(nullptr, nullptr, nullptr);
    GameObject* kept = eng.world().createObject("Overlay");
    eng.world().dontDestroyOnLoad(kept);
    auto* ticker = kept->addComponent<Ticker>();
    eng.world().awakeTree(kept);
    int fired = 0;
    eng.timers().delay(nullptr, 0.5f, [&] { ++fired; });
    eng.fader().fadeToScene("Elsewhere", Color{0, 0, 0, 1}, 2);
    eng.step();
    eng.holdGame();
    eng.holdGame();
    const float alpha = eng.fader().alpha();
    const int ticks = ticker->ticks;
    for (int i = 0; i < 60; ++i) eng.step();
    EXPECT_NEAR(eng.time(), 61.0 / 60, 1e-6) << "the frame clock runs on";
    EXPECT_EQ(ticker->ticks, ticks + 60);
    EXPECT_EQ(0, fired);
    EXPECT_EQ(alpha, eng.fader().alpha());
    eng.releaseGame();
    eng.step();
    EXPECT_TRUE(eng.gameHeld()) << "a count: one hold is still there";
    EXPECT_EQ(0, fired);
    eng.releaseGame();
    for (int i = 0; i < 30; ++i) eng.step();
    EXPECT_FALSE(eng.gameHeld());
    EXPECT_EQ(1, fired);
    EXPECT_GT(eng.fader().alpha(), alpha);
}

TEST(AppEvents, TheBackKeyQuitsOnlyWhenAskedToAndTheWindowAlways) {
    struct Case {
        bool quitOnBack;
        AppEvent::Kind kind;
        bool quits;
    } cases[] = {
        {false, AppEvent::Back, false},
        {true, AppEvent::Back, true},
        {false, AppEvent::Quit, true},
    };
    for (const Case& c : cases) {
        QueuedEvents events;
        Engine eng(nullptr, nullptr, &events);
        eng.setQuitOnBack(c.quitOnBack);
        events.next.push_back({c.kind});
        eng.step();
        EXPECT_EQ(c.quits, eng.quitRequested()) << "quitOnBack " << c.quitOnBack << " kind " << c.kind;
    }
}

// What covers the game (a full-screen ad) takes the back key from the
// quit: the latest one added is closed first; a modal dialog's hold wins
// over both; with every handler gone the key quits again.
TEST(AppEvents, TheBackKeyClosesWhatCoversTheGameBeforeItQuits) {
    QueuedEvents events;
    Engine eng(nullptr, nullptr, &events);
    eng.setQuitOnBack(true);
    std::vector<int> closed;
    int first = eng.addBackHandler([&] { closed.push_back(1); });
    int second = 0;
    second = eng.addBackHandler([&] {
        closed.push_back(2);
        eng.removeBackHandler(second);  // a card closing itself from its handler
    });
    events.next.push_back({AppEvent::Back});
    eng.step();
    EXPECT_EQ(std::vector<int>{2}, closed);
    eng.holdBackKey();
    eng.pressBack();
    EXPECT_EQ(std::vector<int>{2}, closed) << "a held back key does nothing at all";
    eng.releaseBackKey();
    eng.pressBack();
    EXPECT_EQ((std::vector<int>{2, 1}), closed);
    EXPECT_FALSE(eng.quitRequested());
    eng.removeBackHandler(first);
    eng.pressBack();
    EXPECT_TRUE(eng.quitRequested());
}

// A hold and the background each pause the sound; it plays again only when
// neither is left, and each change reaches the device once.
TEST(AppEvents, TheSoundIsPausedWhileTheGameIsHeldOrAway) {
    QueuedEvents events;
    Speaker speaker;
    Engine eng(nullptr, &speaker, &events);
    eng.holdGame();
    eng.holdGame();
    EXPECT_EQ(std::vector<bool>{true}, speaker.pauses);
    events.next.push_back({AppEvent::Background});
    eng.step();
    eng.releaseGame();
    eng.releaseGame();
    EXPECT_EQ(std::vector<bool>{true}, speaker.pauses) << "still in the background";
    events.next.push_back({AppEvent::Foreground});
    eng.step();
    EXPECT_EQ((std::vector<bool>{true, false}), speaker.pauses);
    eng.holdGame();
    events.next.push_back({AppEvent::Background});
    events.next.push_back({AppEvent::Foreground});
    eng.step();
    EXPECT_EQ((std::vector<bool>{true, false, true}), speaker.pauses) << "back under a hold: still quiet";
    eng.releaseGame();
    EXPECT_EQ((std::vector<bool>{true, false, true, false}), speaker.pauses);
}

}  // namespace
}  // namespace kel
