// The animator's states and the scene fader's cover, load and uncover.
#include "engine/EngineFixture.h"
#include "support/WakeCheck.h"

namespace kel::testing {
namespace {

const char* kDoor = R"({"name": "Door", "scale": [2, 2], "components": [
    {"type": "Animator", "idle": "Idle",
     "states": [{"name": "Idle"}, {"name": "Open", "length": 0.5, "scaleKeys": [[0, 1, 1], [0.5, 2, 3]]}],
     "onStateEnd": [{"method": "stateEnded"}]},
    {"type": "Recorder"}]})";

TEST_F(EngineTest, AnimatorPlaysAStateToItsEndAndRestsInIdle) {
    loadObjects(kDoor);
    frames(1);
    auto* anim = comp<Animator>("Door");
    ASSERT_NE(anim, nullptr);
    GameObject* door = find("Door");
    auto ended = [] { return std::count(journal().begin(), journal().end(), "Door:stateEnded"); };

    struct Query {
        const char* name;
        bool resting, playing;
    };
    const Query queries[] = {{"Idle", true, false},
                             {"Base Layer.Idle", true, false},
                             {"Open", false, true},
                             {"Base Layer.Open", false, true},
                             {"Other Layer.Open", false, false},
                             {"Base Layer.", false, false}};
    for (auto& q : queries) EXPECT_EQ(anim->isInState(q.name), q.resting) << "resting: " << q.name;

    anim->play("Open");
    for (auto& q : queries) EXPECT_EQ(anim->isInState(q.name), q.playing) << "playing: " << q.name;
    frames(15);  // half way: the scale keys act on the resting scale
    EXPECT_TRUE(near(door->localScale(), {3, 4, 1}, 1e-3f));
    frames(14);
    EXPECT_EQ(ended(), 0);
    EXPECT_TRUE(anim->isInState("Base Layer.Open"));
    frames(1);
    EXPECT_EQ(ended(), 1);
    for (auto& q : queries) EXPECT_EQ(anim->isInState(q.name), q.resting) << "after: " << q.name;
    EXPECT_TRUE(near(door->localScale(), {2, 2, 1}));
    frames(60);
    EXPECT_EQ(ended(), 1);  // resting does not end again

    // A state that does not exist is reported and changes nothing.
    anim->play("Slam");
    EXPECT_TRUE(anim->isInState("Idle"));
    EXPECT_NE(logLineWith({"Door", "Slam"}), "") << allLog();
}

// A window asleep on a still view wakes for an animator: on every frame of a
// state that moves its keys, and at the end of one that only takes time.
TEST_F(EngineTest, AnAnimatorAnnouncesItsFramesToASleepingWindow) {
    loadObjects(R"({"name": "Door", "scale": [2, 2], "components": [
        {"type": "Animator", "idle": "Idle",
         "states": [{"name": "Idle"}, {"name": "Open", "length": 0.5, "scaleKeys": [[0, 1, 1], [0.5, 2, 3]]},
                    {"name": "Pause", "length": 1.0}],
         "onStateEnd": [{"method": "stateEnded"}]},
        {"type": "Recorder"}]})");
    frames(1);
    auto* anim = comp<Animator>("Door");
    ASSERT_NE(anim, nullptr);
    GameObject* door = find("Door");
    auto observe = [&] {
        return std::to_string(std::count(journal().begin(), journal().end(), "Door:stateEnded")) + " " +
               std::to_string(door->localScale().x) + " " + std::to_string(door->localScale().y);
    };
    struct Case {
        const char* state;
        int leastChanges;  // every moving frame and the end, or the end alone
        bool sleeps;
    };
    for (const Case& c : {Case{"Open", 30, false}, Case{"Pause", 1, true}}) {
        anim->play(c.state);
        Announced a = expectEveryChangeAnnounced(eng(), 90, observe, c.state);
        EXPECT_GE(a.changes, c.leastChanges) << c.state;
        EXPECT_TRUE(anim->isInState("Idle")) << c.state;
        if (c.sleeps) {
            EXPECT_GT(a.sleepable, 45) << c.state << ": the wait to its end is not slept";
        }
    }
}

// Notes how covered the screen was when its scene woke.
class CoverWitness : public Component {
public:
    const char* typeName() const override { return "CoverWitness"; }
    void Awake() override { seen = Engine::get().fader().alpha(); }
    static inline float seen = -1;
};

class FaderTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        registerComponent<CoverWitness>("CoverWitness");
        CoverWitness::seen = -1;
        writeScene("There",
                   R"({"objects": [{"name": "Arrival", "components": [{"type": "CoverWitness"}]}]})");
        writeScene("Elsewhere", R"({"objects": [{"name": "Wrong"}]})");
        loadObjects(R"({"name": "Pad", "components": [{"type": "BoxCollider2D"},
                        {"type": "TapTrigger", "onTap": [{"method": "hit", "arg": "tap"}]}, {"type": "Recorder"}]})",
                    "Here");
        frames(1);
        journal().clear();
    }
    SceneFader& fader() { return eng().fader(); }
};

TEST_F(FaderTest, CoversLoadsCoveredAndUncovers) {
    const Color black{0, 0, 0, 1};
    ASSERT_TRUE(fader().fadeToScene("There", black, 2));
    EXPECT_TRUE(fader().busy());
    EXPECT_FALSE(fader().fadeToScene("Elsewhere", black, 2));  // one at a time

    // Covering takes 1 / speed seconds: 30 frames at speed 2.
    float last = 0;
    for (int f = 1; f < 30; ++f) {
        frames(1);
        EXPECT_GT(fader().alpha(), last) << "frame " << f;
        last = fader().alpha();
    }
    EXPECT_LT(fader().alpha(), 1);
    EXPECT_EQ(world().activeSceneName(), "Here");
    tapAt({0, 0, 0});  // the cover takes every tap
    EXPECT_FALSE(journalHas("Pad:hit:tap"));
    // (the two frames of the tap finished the cover)
    EXPECT_EQ(world().activeSceneName(), "There");
    EXPECT_FLOAT_EQ(CoverWitness::seen, 1);  // the new scene woke under a full cover
    EXPECT_FALSE(fader().fadeToScene("Elsewhere", black, 2));

    int uncover = 0;
    last = fader().alpha();
    while (fader().busy() && uncover < 200) {
        frames(1);
        ++uncover;
        EXPECT_LE(fader().alpha(), last);
        last = fader().alpha();
    }
    EXPECT_GE(uncover, 30);
    EXPECT_LE(uncover, 32);
    EXPECT_EQ(fader().alpha(), 0);
    EXPECT_EQ(world().activeSceneName(), "There");
    EXPECT_EQ(find("Wrong"), nullptr);

    // Idle again: a new fade is taken.
    EXPECT_TRUE(fader().fadeToScene("Here", black, 2));
}

TEST_F(FaderTest, CoverTimeFollowsSpeed) {
    struct Case {
        float speed;
        int coverFrames;
    };
    for (const Case c : {Case{2, 30}, Case{4, 15}, Case{1, 60}, Case{0, 30} /* no speed: the default */}) {
        SCOPED_TRACE(c.speed);
        while (fader().busy()) frames(1);
        std::string from = world().activeSceneName(), to = from == "Here" ? "There" : "Here";
        ASSERT_TRUE(fader().fadeToScene(to, Color{1, 1, 1, 1}, c.speed));
        frames(c.coverFrames - 1);
        EXPECT_EQ(world().activeSceneName(), from);
        frames(1);
        EXPECT_EQ(world().activeSceneName(), to);
        EXPECT_EQ(fader().alpha(), 1);
        EXPECT_EQ(fader().color(), (Color{1, 1, 1, 1}));
    }
}

}  // namespace
}  // namespace kel::testing
