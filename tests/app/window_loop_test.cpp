// The window's frame loop on a clock that moves only when the loop sleeps or
// waits: a still title sends it to sleep in the input wait, yet every frame
// of game clock is played, and input is read on the frame it arrived in.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "app/Options.h"
#include "app/Platforms.h"
#include "app/Session.h"
#include "app/GameProbe.h"
#include "app/WindowLoop.h"
#include "engine/Log.h"
#include "scene/GameSceneManager.h"
#include "engine/Wake.h"
#include "engine/null/NullRenderer.h"
#include "platform/files/FolderFileSystem.h"
#include "platform/sdl/SdlAudio.h"
#include "state/Settings.h"

namespace kel::app {
namespace {
namespace fs = std::filesystem;

// Something the game counts down by itself on the game clock, as a save
// retry or an ad's queued event: until its time comes it asks for that frame
// through the wake alarm, and it notes the clock when the frame came.
class Alarm final : public Component {
public:
    const char* typeName() const override { return "TestAlarm"; }
    void Update() override {
        Engine& e = Engine::get();
        if (firedFrame >= 0) return;
        if (e.time() + 1e-9 >= due) {
            firedAt = clock->now();
            firedFrame = long(e.frameCount());
            return;
        }
        wake::at(due);
    }
    double due = 0;
    IClock* clock = nullptr;
    double firedAt = -1;
    long firedFrame = -1;
};

// Virtual time that moves when slept on, and a little with every look, as
// the work between two looks takes time.
class VirtualClock final : public IClock {
public:
    double now() override { return now_ += 20e-6; }
    void sleep(double seconds) override { advance(seconds); }
    void advance(double seconds) {
        if (seconds > 0) now_ += seconds;
    }

private:
    double now_ = 0;
};

// Input at set moments of the clock; notes the game frame each is read on.
class TimedEvents final : public IEventSource {
public:
    struct Timed {
        double at;
        AppEvent event;
        long readOnFrame = -1;
    };
    TimedEvents(IClock& clock, std::vector<Timed> events) : clock_(clock), events_(std::move(events)) {}
    void poll(std::vector<AppEvent>& out) override {
        ++polls;
        for (Timed& t : events_)
            if (t.readOnFrame < 0 && t.at <= clock_.now()) {
                out.push_back(t.event);
                t.readOnFrame = long(Engine::get().frameCount());
            }
    }
    double next() const {
        double n = 1e9;
        for (const Timed& t : events_)
            if (t.readOnFrame < 0) n = std::min(n, t.at);
        return n;
    }
    const std::vector<Timed>& events() const { return events_; }
    void add(Timed t) { events_.push_back(t); }
    int polls = 0;

private:
    IClock& clock_;
    std::vector<Timed> events_;
};

class VirtualWindow final : public Platform {
public:
    explicit VirtualWindow(std::vector<TimedEvents::Timed> events) : events_(clock_, std::move(events)) {
        windowed = true;
    }
    IRenderer* renderer() override { return &screen_; }
    IAudio* audio() override { return &audio_; }
    IEventSource* events() override { return &events_; }
    IClock* clock() override { return &clock_; }
    void paceAndPresent(Engine&) override {}
    void waitForInput(double seconds) override {
        ++waits;
        clock_.advance(std::max(0.0, std::min(clock_.now() + seconds, events_.next()) - clock_.now()));
    }
    TimedEvents& timed() { return events_; }
    NullRenderer& screen() { return screen_; }
    int waits = 0;

private:
    VirtualClock clock_;
    NullRenderer screen_{450, 720};
    NullAudio audio_;
    TimedEvents events_;
};

// The real game on a data folder of its own, offline, in Japanese.
class WindowLoop : public ::testing::Test {
protected:
    void SetUp() override {
        files::useFolders(KEL_BUILD_DIR "/assets");
        loadSettings("settings.json", "");
        log::setEcho(false);
        dir = fs::temp_directory_path() /
              ("kel_window_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
               "_" + std::to_string(::getpid()));
        o.offline = true;
        o.dataDir = (dir / "data").string();
        o.lang = "ja";
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    fs::path dir;
    Options o;
};

TEST_F(WindowLoop, AStillViewSleepsYetPlaysEveryFrameAndReadsInputOnTime) {
    // A tap on the title's empty floor (its ring plays, then the view is
    // still again), a second one much later, then the window is closed.
    VirtualWindow window({{3.0, {AppEvent::PointerDown, 225, 650}},
                          {3.1, {AppEvent::PointerUp, 225, 650}},
                          {7.52, {AppEvent::PointerDown, 225, 650}},
                          {7.6, {AppEvent::PointerUp, 225, 650}},
                          {10.0, {AppEvent::Quit}}});
    {
        Session session(o, window.renderer(), window.audio(), window.events());
        ASSERT_TRUE(session.start());
        runFrames(window, session.engine());
        // Every whole frame of the ten seconds was played, asleep or not.
        EXPECT_NEAR(double(session.engine().frameCount()), 600, 2);
        session.quit();
    }
    for (const auto& t : window.timed().events()) {
        // Read on the frame it came in (or the one after), never late by a sleep.
        EXPECT_GE(t.readOnFrame, long(t.at * 60) - 1) << "event at " << t.at;
        EXPECT_LE(t.readOnFrame, long(t.at * 60) + 1) << "event at " << t.at;
    }
    EXPECT_GT(window.screen().framesPresented(), 2) << "the taps' rings were drawn";
    // A loop that ticks reads input on every one of its 600 frames; a still
    // view waits instead, for input or its longest sleep.
    EXPECT_GE(window.waits, 4);
    EXPECT_LT(window.timed().polls, 300);
}

TEST_F(WindowLoop, WhatTheGameCountsDownWakesAStillViewOnTime) {
    // No input but the closing of the window: only the alarms can wake it.
    VirtualWindow window(std::vector<TimedEvents::Timed>{{9.0, {AppEvent::Quit}}});
    // Soon, within the longest sleep, past it, and two close together.
    const double dues[] = {0.4, 1.3, 3.7, 6.25, 6.3};
    std::vector<Alarm*> alarms;
    {
        Session session(o, window.renderer(), window.audio(), window.events());
        ASSERT_TRUE(session.start());
        Engine& eng = session.engine();
        const double clockAtStart = window.clock()->now() - eng.time();
        for (double due : dues) {
            GameObject* o = eng.world().createObject("alarm");
            eng.world().dontDestroyOnLoad(o);  // the title may still be loading
            auto* a = o->addComponent<Alarm>();
            eng.world().awakeTree(o);
            a->due = eng.time() + due;
            a->clock = window.clock();
            alarms.push_back(a);
        }
        runFrames(window, eng);
        for (const Alarm* a : alarms) {
            ASSERT_GE(a->firedFrame, 0) << "alarm at " << a->due;
            // On the frame of its time, and that frame played on time, not
            // when the next input (or the longest sleep) came.
            EXPECT_NEAR(double(a->firedFrame), a->due * 60, 1.5) << "alarm at " << a->due;
            EXPECT_NEAR(a->firedAt - clockAtStart, a->due, 2.5 * Engine::kFrameTime) << "alarm at " << a->due;
        }
        session.quit();
    }
    // Asleep between the alarms: far fewer looks at input than the 540 frames.
    EXPECT_LT(window.timed().polls, 100);
}

TEST_F(WindowLoop, InTheBackgroundTheClockStandsStillAndTheLoopWaitsForTheReturn) {
    // The window loses focus for ten seconds, then has it back for two.
    VirtualWindow window(std::vector<TimedEvents::Timed>{
        {1.0, {AppEvent::Background}}, {11.0, {AppEvent::Foreground}}, {13.0, {AppEvent::Quit}}});
    {
        Session session(o, window.renderer(), window.audio(), window.events());
        ASSERT_TRUE(session.start());
        runFrames(window, session.engine());
        // Only the three seconds in front count on the game clock.
        EXPECT_NEAR(double(session.engine().frameCount()), 180, 3);
        session.quit();
    }
    EXPECT_NEAR(double(window.timed().events()[1].readOnFrame), 60, 2) << "the return is read at once";
    // Away, nothing is looked at but the input wait: not 600 passes.
    EXPECT_LT(window.timed().polls, 100);
}

// A message waiting for its tap is as still as a bare view: the loop sleeps
// under it, and the tap that comes at last is read on its frame and moves
// the story on. A new game's opening shows one after 1.8 s.
TEST_F(WindowLoop, AMessageWaitingForItsTapSleepsTillTheTap) {
    VirtualWindow window(std::vector<TimedEvents::Timed>{{16.0, {AppEvent::Quit}}});
    std::string first, after;
    int pollsWhileWaiting = -1;
    {
        Session session(o, window.renderer(), window.audio(), window.events());
        ASSERT_TRUE(session.start("GameScene"));
        // A tap on the message's panel, long after it came up.
        GameObject* gm = session.engine().world().find("GameMain");
        auto* gsm = gm ? gm->getComponent<GameSceneManager>() : nullptr;
        ASSERT_TRUE(gsm && gsm->textPanel);
        const Vec2 at = session.engine().worldToScreen(gsm->textPanel->position());
        window.timed().add({12.0, {AppEvent::PointerDown, at.x, at.y}});
        window.timed().add({12.1, {AppEvent::PointerUp, at.x, at.y}});
        runFrames(window, session.engine(), [&](long, bool) {
            const double t = session.engine().time();
            if (t < 11.5) {
                first = probe::message().value_or("");
                pollsWhileWaiting = window.timed().polls;
            }
            return true;
        });
        after = probe::message().value_or("");
        EXPECT_NEAR(double(session.engine().frameCount()), 16 * 60, 3);
        session.quit();
    }
    EXPECT_EQ(first, "「ここがお前の部屋だ、入れ」");
    EXPECT_NE(after, first) << "the tap moved the story on";
    const auto& tap = window.timed().events()[2];
    EXPECT_NEAR(double(tap.readOnFrame), 12.1 * 60, 1.5);
    // Up to 11.5 s, nearly all of it under the message: not 690 looks at input.
    EXPECT_LT(pollsWhileWaiting, 250);
}

}  // namespace
}  // namespace kel::app
