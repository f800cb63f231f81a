// Application events from the platform: going to the background stops the
// clock and pauses the sound until the game comes back; the back key quits
// only when the game asked for it.
#include <gtest/gtest.h>

#include <vector>

#include "engine/Engine.h"
#include "engine/backend/Audio.h"
#include "engine/backend/Events.h"

namespace kel {
namespace {

class Events : public IEventSource {
public:
    void poll(std::vector<AppEvent>& out) override {
        out.insert(out.end(), next.begin(), next.end());
        next.clear();
    }
    std::vector<AppEvent> next;
};

class Speaker : public IAudio {
public:
    void play(const std::string& path) override { played.push_back(path); }
    void setPaused(bool p) override { pauses.push_back(p); }
    std::vector<std::string> played;
    std::vector<bool> pauses;
};

TEST(AppEvents, TheBackgroundStopsTheClockAndTheSoundUntilTheGameComesBack) {
    Events events;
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
        Events events;
        Engine eng(nullptr, nullptr, &events);
        eng.setQuitOnBack(c.quitOnBack);
        events.next.push_back({c.kind});
        eng.step();
        EXPECT_EQ(c.quits, eng.quitRequested()) << "quitOnBack " << c.quitOnBack << " kind " << c.kind;
    }
}

}  // namespace
}  // namespace kel
