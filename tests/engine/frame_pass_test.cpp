// The frame's passes over the components keep lists between frames (the
// objects that can update, the components still to start, the handle
// table). Whatever changes a tree between or during frames, each frame must
// update, start and resolve exactly what a fresh walk of the trees would.
#include "engine/EngineFixture.h"

namespace kel::testing {
namespace {

std::vector<std::string>& ticks() {
    static std::vector<std::string> t;
    return t;
}

// Notes its object's name on every Update, so a frame's order shows.
class Ticker : public Component {
public:
    const char* typeName() const override { return "Ticker"; }
    void Start() override { ticks().push_back(gameObject()->name() + ":start"); }
    void Update() override { ticks().push_back(gameObject()->name()); }
};

// Does nothing on Update (the base one): the pass leaves it out.
class Quiet : public Component {
public:
    const char* typeName() const override { return "Quiet"; }
};

class FramePassTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        registerComponent<Ticker>("Ticker");
        registerComponent<Quiet>("Quiet");
        ticks().clear();
    }
    // One frame's updates (starts left out).
    std::vector<std::string> frame() {
        ticks().clear();
        frames(1);
        std::vector<std::string> out;
        for (auto& t : ticks())
            if (t.find(':') == std::string::npos) out.push_back(t);
        return out;
    }
    using Names = std::vector<std::string>;
};

struct Change {
    const char* what;
    std::function<void(World&)> apply;
    std::vector<std::string> next;  // the frame after the change
};

void PrintTo(const Change& c, std::ostream* os) { *os << c.what; }

class ChangeTest : public FramePassTest, public ::testing::WithParamInterface<Change> {};

TEST_P(ChangeTest, NextFrameUpdatesWhatTheTreesHoldInTheirOrder) {
    loadObjects(R"({"name": "A", "components": [{"type": "Ticker"}],
                    "children": [{"name": "A1", "components": [{"type": "Ticker"}]}]},
                   {"name": "B", "components": [{"type": "Quiet"}]},
                   {"name": "C", "components": [{"type": "Ticker"}, {"type": "Quiet"}]})");
    frames(2);  // started, and the quiet ones found out
    EXPECT_EQ(frame(), (Names{"A", "A1", "C"}));
    GetParam().apply(world());
    frames(1);  // what the change created starts here
    EXPECT_EQ(frame(), GetParam().next) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChangeTest,
    ::testing::Values(Change{"nothing", [](World&) {}, {"A", "A1", "C"}},
                      Change{"a component added to an object of quiet ones",
                             [](World& w) {
                                 w.find("B")->addComponent<Ticker>();
                                 w.awakeTree(w.find("B"));
                             },
                             {"A", "A1", "B", "C"}},
                      Change{"an object created under another",
                             [](World& w) {
                                 GameObject* n = w.createObject("New", w.find("B"));
                                 n->addComponent<Ticker>();
                                 w.awakeTree(n);
                             },
                             {"A", "A1", "New", "C"}},
                      Change{"a child moved to another parent",
                             [](World& w) { w.find("A1")->setParent(w.find("C")); },
                             {"A", "C", "A1"}},
                      Change{"a child moved under an inactive parent",
                             [](World& w) {
                                 GameObject* b = w.find("B");
                                 b->setActive(false);
                                 w.find("A1")->setParent(b);
                             },
                             {"A", "C"}},
                      Change{"an object destroyed", [](World& w) { w.destroy(w.find("A")); }, {"C"}},
                      Change{"a component switched off",
                             [](World& w) { w.find("C")->getComponent<Ticker>()->enabled = false; },
                             {"A", "A1"}},
                      Change{"a root kept across scene changes",
                             [](World& w) { w.dontDestroyOnLoad(w.find("A")); },
                             {"C", "A", "A1"}}));

TEST_F(FramePassTest, ObjectsMadeDuringAnUpdateStartThatFrameAndUpdateFromTheNext) {
    struct Maker : Component {
        const char* typeName() const override { return "Maker"; }
        void Update() override {
            if (made) return;
            made = true;
            World* w = World::current();
            GameObject* o = w->createObject("Made");
            o->addComponent<Ticker>();
            w->awakeTree(o);
        }
        bool made = false;
    };
    loadObjects(R"({"name": "Hand"})");
    find("Hand")->addComponent<Maker>();
    world().awakeTree(find("Hand"));
    frames(1);
    EXPECT_EQ(ticks(), Names{"Made:start"});
    EXPECT_EQ(frame(), Names{"Made"});
}

TEST_F(FramePassTest, ComponentsWaitingToStartStartOnceTheyCan) {
    // Woken but held back: switched off, or under an object switched off
    // before its first frame. Each starts on the frame after it may.
    loadObjects(R"({"name": "Off", "components": [{"type": "Ticker", "enabled": false}]},
                   {"name": "Box", "children": [{"name": "Held", "components": [{"type": "Ticker"}]}]})");
    ObjRef box(find("Box"));
    box->setActive(false);
    frames(5);
    EXPECT_EQ(ticks(), Names{});

    find("Off")->getComponent<Ticker>()->enabled = true;  // a plain field, no call
    frames(1);
    EXPECT_EQ(ticks(), (Names{"Off:start", "Off"}));

    ticks().clear();
    box->setActive(true);
    frames(1);
    EXPECT_EQ(ticks(), (Names{"Held:start", "Off", "Held"}));
}

TEST_F(FramePassTest, HandlesResolveAcrossManyObjectsComingAndGoing) {
    // Enough objects to fill many pages of the handle table, gone in runs
    // and one by one, with new ones made after.
    std::vector<ObjRef> refs;
    std::vector<GameObject*> objs;
    for (int i = 0; i < 3000; ++i) {
        objs.push_back(world().createObject("o" + std::to_string(i)));
        refs.emplace_back(objs.back());
    }
    auto gone = [](int i) { return (i >= 500 && i < 1700) || i % 7 == 0; };
    for (int i = 0; i < 3000; ++i)
        if (gone(i)) world().destroy(objs[i]);
    frames(1);
    for (int i = 0; i < 3000; ++i) {
        if (gone(i))
            EXPECT_EQ(refs[i].get(), nullptr) << i;
        else
            EXPECT_EQ(refs[i].get(), objs[i]) << i;
    }
    // The rest go too; handles made now, and to new objects, still answer right.
    for (int i = 0; i < 3000; ++i)
        if (!gone(i)) world().destroy(objs[i]);
    frames(1);
    GameObject* fresh = world().createObject("fresh");
    ObjRef freshRef(fresh);
    for (int i = 0; i < 3000; ++i) EXPECT_EQ(refs[i].get(), nullptr) << i;
    EXPECT_EQ(freshRef.get(), fresh);
    EXPECT_EQ(ObjRef().get(), nullptr);
}

}  // namespace
}  // namespace kel::testing
