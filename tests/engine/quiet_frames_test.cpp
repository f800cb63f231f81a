// Frames that only count down can go at once (Engine::skipQuietFrames): a
// run that skips them must see everything happen on the very frames, with
// the very values, of a run that steps every frame.
#include "engine/EngineFixture.h"
#include "engine/Tween.h"
#include "engine/Wake.h"

namespace kel::testing {
namespace {

// Reacts on its update to what a delayed call set, without asking for a
// frame: the frame after the call is the one that must see it.
class Poller : public Component {
public:
    const char* typeName() const override { return "Poller"; }
    void Update() override {
        if (flag && !seen) {
            seen = true;
            journal().push_back("polled@" + std::to_string(Engine::get().frameCount()));
        }
    }
    bool flag = false, seen = false;
};

struct Played {
    std::vector<std::string> events;
    float value = 0;
    Vec3 scale{};
    long full = 0, skipped = 0;
};

class QuietFramesTest : public EngineTest {
protected:
    // A delayed call, a tween with its end, a sequence with a pause and a
    // call, a chain of calls and tweens, a poller behind a delayed call, an
    // animator state that only takes time, and a fade to another scene.
    void build() {
        registerComponent<Poller>("Poller");
        writeScene("Other", R"({"objects": [{"name": "There", "components": [{"type": "Recorder"}]}]})");
        loadObjects(R"({"name": "Box", "components": [{"type": "Recorder"}, {"type": "Poller"},
            {"type": "Animator", "idle": "Idle", "states": [{"name": "Idle"}, {"name": "Pause", "length": 0.75}],
             "onStateEnd": [{"method": "stateEnded"}]}]})");
        frames(1);
        GameObject* box = find("Box");
        Engine& e = eng();
        auto at = [&e](const std::string& what) {
            return [&e, what] { journal().push_back(what + "@" + std::to_string(e.frameCount())); };
        };
        value_ = 0;
        e.timers().delay(box, 0.1f, at("delay"));
        e.tweens().play(tween::floatTo(box, [this] { return value_; }, [this](float v) { value_ = v; }, 3.0f, 0.5f))
            ->onComplete(at("tween"));
        auto seq = tween::sequence(box);
        seq->appendInterval(0.3f);
        seq->appendCallback(at("sequence call"));
        seq->append(tween::scale(box, {2, 2, 2}, 0.4f));
        seq->onComplete(at("sequence"));
        e.tweens().play(seq);
        e.timers().delay(box, 0.25f, [&e, box, at] {
            at("chain")();
            e.timers().delay(box, 1.0f, at("chain 2"));
            if (auto* p = box->getComponent<Poller>()) p->flag = true;
        });
        e.timers().delay(box, 1.5f, [box] { box->getComponent<Animator>()->play("Pause"); });
        e.timers().delay(box, 2.5f, [&e, at] {
            at("fade")();
            e.fader().fadeToScene("Other", Color{0, 0, 0, 1}, 2.0f);
        });
    }

    Played play(int total, bool skip) {
        build();
        Played r;
        for (int f = 0; f < total;) {
            if (skip) {
                const long k = eng().skipQuietFrames(total - f - 1);
                r.skipped += k;
                f += int(k);
            }
            wake::clear();
            eng().step();
            ++r.full;
            ++f;
        }
        r.events = journal();
        r.value = value_;
        if (GameObject* box = find("Box")) r.scale = box->localScale();
        return r;
    }

    float value_ = 0;
};

TEST_F(QuietFramesTest, SkippingQuietFramesChangesNothingButTheirCost) {
    Played stepped = play(240, false);
    TearDown();
    SetUp();
    Played skipped = play(240, true);

    EXPECT_EQ(skipped.events, stepped.events);
    EXPECT_EQ(skipped.value, stepped.value);
    EXPECT_EQ(skipped.scale.x, stepped.scale.x);
    EXPECT_EQ(eng().frameCount(), 241u);
    EXPECT_TRUE(find("There")) << "the fade's load came";
    // Each thing that happens costs a frame or two in full; the waits between go at once.
    EXPECT_EQ(stepped.skipped, 0);
    EXPECT_GT(skipped.skipped, 150) << skipped.full << " frames run in full";
    for (const char* what : {"delay@", "tween@", "sequence call@", "sequence@", "chain@", "chain 2@", "polled@",
                             "Box:stateEnded", "fade@", "There:start"})
        EXPECT_TRUE(std::any_of(stepped.events.begin(), stepped.events.end(),
                                [&](const std::string& e) { return e.rfind(what, 0) == 0; }))
            << what << " never happened";
}

// What holds a frame in full: a tap waiting, a frame that fired something,
// an update that counts frames, an alarm due.
TEST_F(EngineTest, NoFrameIsSkippedWhileSomethingWaitsForIt) {
    loadObjects(R"({"name": "Box", "components": [{"type": "Recorder"}]})");
    EXPECT_EQ(eng().skipQuietFrames(10), 0) << "the first call only starts the watch";
    frames(2);
    GameObject* box = find("Box");
    eng().timers().delay(box, 1.0f, [] {});
    wake::clear();
    eng().step();  // the frame that scheduled nothing new of its own
    EXPECT_GT(eng().skipQuietFrames(10), 0) << "a plain countdown is skipped";

    eng().input().push({AppEvent::PointerDown, 1, 1});
    EXPECT_EQ(eng().skipQuietFrames(10), 0) << "a tap waits for its frame";
    wake::clear();
    eng().step();
    eng().input().push({AppEvent::PointerUp, 1, 1});
    wake::clear();
    eng().step();
    EXPECT_EQ(eng().skipQuietFrames(10), 0) << "the frame after a tap runs in full";

    wake::clear();
    eng().step();
    wake::counting();
    EXPECT_EQ(eng().skipQuietFrames(10), 0) << "an update counted its frame";

    wake::clear();
    wake::at(eng().time() + 3 * Engine::kFrameTime);
    const long before = long(eng().frameCount());
    const long run = eng().skipQuietFrames(10);
    EXPECT_LE(run, 3) << "stops before the alarm";
    EXPECT_EQ(long(eng().frameCount()), before + run);
}

}  // namespace
}  // namespace kel::testing
