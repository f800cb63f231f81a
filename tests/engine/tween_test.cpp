// Tweens, eases, curves, sequences and delayed calls on the frame clock, and
// what becomes of them when their object goes.
#include <functional>

#include "engine/EngineFixture.h"

namespace kel::testing {
namespace {

// The frame being run, counted from 1, for stamping what happens when.
std::string stamp(const std::string& what) {
    // During the first frame frameCount() is still 0, hence the + 1. Call it from code that runs
    // inside a frame; between frames it would give the number of the next one.
    return std::to_string(Engine::get().frameCount() + 1) + ":" + what;
}

// Each row starts one tween, stops a frame short of its duration, then runs the last frame. This
// catches a tween that ends early as well as one that ends late.
TEST_F(EngineTest, TweensReachTheirTargetAtTheirDuration) {
    // The parent is moved and scaled so that world and local places differ. To reach (-300, 200)
    // in the world, the child has to go to the local place (-340 / 2, 160 / 2) = (-170, 80).
    loadObjects(R"({"name": "Base", "position": [40, 40], "scale": [2, 2],
                    "children": [{"name": "Thing", "position": [10, 0]}]})");
    GameObject* thing = find("Thing");
    ASSERT_NE(thing, nullptr);
    float level = 0;
    Color tint{1, 1, 1, 1};
    struct Case {
        const char* what;
        int frames;  // the duration in frames of 1/60 s
        // Kept as a function so that the tween is made only when its row comes up. Started all
        // together, the rows would fight over the same object.
        std::function<TweenPtr()> start;
        std::function<::testing::AssertionResult()> atTarget;
    };
    // The rows share one object and run in order, each starting from where the one before left it.
    // A new row needs a target away from that place, or the check one frame before the end will
    // fail.
    const Case cases[] = {
        {"localMove", 30,
         [&] {
             return tween::localMove(thing, {100, -50, 0}, 0.5f);
         },
         [&] {
             return near(thing->localPosition(), {100, -50, 0}, 1e-4f);
         }},
        {"move (world, under a scaled parent)", 60,
         [&] {
             return tween::move(thing, {-300, 200, 0}, 1.0f);
         },
         [&] {
             return near(thing->position(), {-300, 200, 0}, 1e-3f);
         }},
        {"scale", 18,
         [&] {
             return tween::scale(thing, {3, 0.5f, 1}, 0.3f);
         },
         [&] {
             return near(thing->localScale(), {3, 0.5f, 1}, 1e-4f);
         }},
        {"jump", 45,
         [&] {
             return tween::jump(thing, {0, -100, 0}, 80, 2, 0.75f);
         },
         [&] {
             return near(thing->position(), {0, -100, 0}, 1e-3f);
         }},
        {"float", 120,
         [&] {
             return tween::floatTo(
                 thing, [&] { return level; }, [&](float v) { level = v; }, 10, 2.0f);
         },
         [&] {
             return near({level, 0, 0}, {10, 0, 0}, 1e-4f);
         }},
        {"colour", 30,
         [&] {
             return tween::colorTo(
                 thing, [&] { return tint; }, [&](Color c) { tint = c; }, Color{0, 0.5f, 1, 0}, 0.5f);
         },
         [&] {
             // near() compares three components, so the alpha is checked separately.
             return near({tint.r, tint.g, tint.b}, {0, 0.5f, 1}, 1e-4f) && std::abs(tint.a) < 1e-4f
                        ? ::testing::AssertionSuccess()
                        : ::testing::AssertionFailure() << "colour not reached";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool completed = false;
        TweenPtr t = c.start();
        t->onComplete([&] { completed = true; });
        // For localMove, 0.5 s is 30 frames: after 29 the target is not reached, no callback has
        // run and the tween is still active.
        frames(c.frames - 1);
        EXPECT_FALSE(c.atTarget());
        EXPECT_FALSE(completed);
        EXPECT_TRUE(t->isActive());
        frames(1);
        EXPECT_TRUE(c.atTarget());
        EXPECT_TRUE(completed);
        EXPECT_FALSE(t->isActive());
        frames(3);  // and it rests there
        EXPECT_TRUE(c.atTarget());
        // The engine lets go of a finished tween even though `t` still holds a pointer to it.
        EXPECT_EQ(eng().tweens().count(), 0u);
    }
}

// Eases are plain functions of a time from 0 to 1, so this test runs without an engine.
TEST(Ease, NamesAndShapes) {
    struct Case {
        const char* name;
        Ease ease;
        float atHalf;
    };
    // Halfway, InQuad gives 0.5 * 0.5 = 0.25 and InCubic 0.125. InExpo gives 2 to the power -5 =
    // 0.03125, and OutExpo one minus that. OutBack is already above 1 because it overshoots before
    // settling.
    const Case cases[] = {
        {"Linear", Ease::Linear, 0.5f},         {"InQuad", Ease::InQuad, 0.25f},
        {"OutQuad", Ease::OutQuad, 0.75f},      {"InOutQuad", Ease::InOutQuad, 0.5f},
        {"InCubic", Ease::InCubic, 0.125f},     {"OutCubic", Ease::OutCubic, 0.875f},
        {"InOutCubic", Ease::InOutCubic, 0.5f}, {"InExpo", Ease::InExpo, 0.03125f},
        {"OutExpo", Ease::OutExpo, 0.96875f},   {"InOutExpo", Ease::InOutExpo, 0.5f},
        {"OutBack", Ease::OutBack, 1.0876975f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(easeByName(c.name), c.ease);
        // The ends have to be met exactly, or a tween would jump at its start or stop beside its
        // target. The bare power in InExpo would give about 0.001 at time 0, which this tolerance
        // does not allow.
        EXPECT_NEAR(applyEase(c.ease, 0), 0, 1e-6);
        EXPECT_NEAR(applyEase(c.ease, 1), 1, 1e-6);
        EXPECT_NEAR(applyEase(c.ease, 0.5f), c.atHalf, 1e-5);
    }
    // An unknown or empty name falls back to the default ease; it is not an error.
    EXPECT_EQ(easeByName("Bouncy"), kDefaultEase);
    EXPECT_EQ(easeByName(""), kDefaultEase);
}

TEST_F(EngineTest, EaseAndCurveShapeATween) {
    // The curve rises to the top at half time and falls back: the tween
    // reaches its target half way and ends where it started.
    loadObjects(R"({"name": "Shaper", "components": [{"type": "Recorder",
                    "curve": {"keys": [[0, 0], [0.5, 1], [1, 0]]}}]})");
    GameObject* owner = find("Shaper");
    // A reference into the component, so the owner has to live as long as the curve is used.
    const AnimationCurve& curve = owner->getComponent<Recorder>()->curve;
    ASSERT_EQ(curve.keys.size(), 3u);

    struct Case {
        const char* what;
        std::function<void(Tween&)> shape;
        float at15, at30, at60;  // frames into a one-second tween from 0 to 10
    };
    // After 15 frames a quarter of the time has passed, which is halfway up the curve's first
    // half: 0.5 * 10 = 5. At 30 frames it is at the top with 10, and at 60 back at 0. The last row
    // shows that a later setEase replaces the curve and does not combine with it.
    const Case cases[] = {
        {"default", [](Tween&) {}, 10 * applyEase(kDefaultEase, 0.25f), 10 * applyEase(kDefaultEase, 0.5f),
         10},
        {"Linear", [](Tween& t) { t.setEase(Ease::Linear); }, 2.5f, 5, 10},
        {"OutExpo", [](Tween& t) { t.setEase(Ease::OutExpo); }, 10 * applyEase(Ease::OutExpo, 0.25f), 9.6875f,
         10},
        {"curve", [&](Tween& t) { t.setEase(curve); }, 5, 10, 0},
        {"curve, then an ease again", [&](Tween& t) { t.setEase(curve).setEase(Ease::Linear); }, 2.5f, 5, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        float v = 0;
        TweenPtr t = tween::floatTo(
            owner, [&] { return v; }, [&](float x) { v = x; }, 10, 1.0f);
        // The shape is set before the first frame runs, so it holds for the whole tween.
        c.shape(*t);
        frames(15);
        EXPECT_NEAR(v, c.at15, 1e-3);
        frames(15);
        EXPECT_NEAR(v, c.at30, 1e-3);
        frames(30);
        EXPECT_NEAR(v, c.at60, 1e-3);
        EXPECT_FALSE(t->isActive());
    }
}

// In frames, the move takes 1 to 30 with the scale beside it until 15, the interval lasts until
// 45, where the callback runs, and the level tween ends at 60.
TEST_F(EngineTest, SequenceRunsItsStepsInOrder) {
    loadObjects(R"({"name": "Actor"})");
    GameObject* actor = find("Actor");
    float level = 0;
    auto& j = journal();

    auto seq = tween::sequence(actor);
    auto moveT = tween::localMove(actor, {100, 0, 0}, 0.5f);
    moveT->onComplete([] { journal().push_back(stamp("move")); });
    auto scaleT = tween::scale(actor, {2, 2, 1}, 0.25f);
    scaleT->onComplete([] { journal().push_back(stamp("scale")); });
    auto levelT = tween::floatTo(
        actor, [&] { return level; }, [&](float v) { level = v; }, 1, 0.25f);
    levelT->onComplete([] { journal().push_back(stamp("level")); });
    seq->append(moveT);
    seq->join(scaleT);  // beside the move, from its start
    seq->appendInterval(0.25f);
    seq->appendCallback([&] {
        // A callback after a step sees that step at its end.
        EXPECT_TRUE(near(actor->localPosition(), {100, 0, 0}));
        journal().push_back(stamp("callback"));
    });
    seq->append(levelT);
    seq->onComplete([] { journal().push_back(stamp("sequence")); });

    // Frame 40 lies inside the interval, after the move and before the callback.
    frames(40);
    // The last step is played by the sequence only: it has not begun yet.
    EXPECT_EQ(level, 0);
    frames(30);
    // On frame 60 the last step reports its end before the sequence reports its own.
    EXPECT_EQ(j, (std::vector<std::string>{"15:scale", "30:move", "45:callback", "60:level", "60:sequence"}));
    EXPECT_NEAR(level, 1, 1e-5);
    EXPECT_EQ(eng().tweens().count(), 0u);
}

// Tweens, sequences and delayed calls all belong to an owner and go with it, without running their
// callbacks. The survivor's delay and the one with no owner show that nothing else is cancelled.
TEST_F(EngineTest, DestroyingTheOwnerCancelsTweensAndDelayedCallsSilently) {
    loadObjects(R"({"name": "Doomed"}, {"name": "Survivor"})");
    GameObject* doomed = find("Doomed");
    GameObject* survivor = find("Survivor");
    float level = 0;
    auto note = [](const char* what) { return [what] { journal().push_back(what); }; };

    tween::localMove(doomed, {100, 0, 0}, 0.5f)->onComplete(note("doomed tween"));
    tween::floatTo(
        doomed, [&] { return level; }, [&](float v) { level = v; }, 10, 0.5f)
        ->onComplete(note("doomed float"));
    auto seq = tween::sequence(doomed);
    seq->appendInterval(0.2f);
    seq->appendCallback(note("doomed sequence step"));
    seq->onComplete(note("doomed sequence"));
    eng().timers().delay(doomed, 0.2f, note("doomed delay"));
    eng().timers().delay(survivor, 0.2f, note("survivor delay"));
    eng().timers().delay(nullptr, 0.2f, note("unbound delay"));
    TweenPtr killed = tween::scale(survivor, {3, 3, 1}, 0.5f);
    killed->onComplete(note("killed tween"));

    // 5 frames are about 0.08 s, so no tween or delay has finished when the owner goes: the
    // shortest needs 12 frames.
    frames(5);
    world().destroy(doomed);
    killed->kill();
    // Destruction takes effect at the end of the frame, so the float tween may still move the
    // level once. The value to compare with is therefore read only after this frame.
    frames(1);
    float frozen = level;
    EXPECT_GT(frozen, 0);
    // Long enough for everything started above to have ended, had it not been cancelled: the
    // longest would need 30 frames in all.
    frames(60);

    EXPECT_EQ(journal(), (std::vector<std::string>{"survivor delay", "unbound delay"}));
    EXPECT_EQ(level, frozen);  // nothing touched it after the owner went
    // Killed after 5 of its 30 frames, the scale stays part of the way and does not jump to its
    // target.
    EXPECT_LT(survivor->localScale().x, 3);
    EXPECT_EQ(eng().tweens().count(), 0u);
    EXPECT_EQ(eng().timers().count(), 0u);
}

TEST_F(EngineTest, DelayedCallsCountFramesOfGameClock) {
    struct Case {
        float seconds;
        int frame;  // the frame it runs on, counted from 1
    };
    // A delay of 0 still needs a frame to run in, so it shares frame 1 with a delay of 1/60 s. 0.1
    // s must land on frame 6 exactly, so rounding errors in adding up the frame times must not
    // push it to 7.
    const Case cases[] = {{0, 1},     {1.0f / 60, 1}, {0.1f, 6},  {0.25f, 15},
                          {0.5f, 30}, {1.0f, 60},     {2.5f, 150}};
    // Frames count from 1, so a 0 left here means that the call never ran.
    std::vector<int> ranOn(std::size(cases), 0);
    for (size_t i = 0; i < std::size(cases); ++i)
        eng().timers().delay(nullptr, cases[i].seconds, [&, i] { ranOn[i] = int(eng().frameCount()) + 1; });
    // A call scheduled from a call waits for the next frame at least.
    int chained = 0;
    // The outer call runs on frame 6. The inner one has no delay but must not run in the same
    // pass, so it lands on frame 7.
    eng().timers().delay(nullptr, 0.1f, [&] {
        eng().timers().delay(nullptr, 0, [&] { chained = int(eng().frameCount()) + 1; });
    });
    // Has to exceed 150, the frame of the longest delay.
    frames(200);
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(ranOn[i], cases[i].frame) << cases[i].seconds << " s";
    EXPECT_EQ(chained, 7);
}

}  // namespace
}  // namespace kel::testing
