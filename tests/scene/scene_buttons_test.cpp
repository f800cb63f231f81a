// The scene's own controls and texts: the hint that fits the progress, the
// hint offer, share, review and back buttons through real taps, the ending
// and where its buttons land, and the scene's layout against the screen bands.
#include <algorithm>
#include <map>

#include "scene/SceneTestSupport.h"
#include "state/Settings.h"

namespace kel::testing {
namespace {

using E = EventContainer;

// Fixture helpers that read and write the scene's state directly: hints are checked as they lie in
// the event queue, without being played, and layout is checked as world rectangles.
class SceneButtonsTest : public SceneTest {
public:
    // Leaves the queue as it is. A step of another kind fails the expectation, but its string is
    // still collected, so the list keeps one entry for each queued step.
    std::vector<std::string> queuedTexts() const {
        std::vector<std::string> out;
        for (auto& e : gsm->_eventList) {
            EXPECT_EQ(E::EVENT_MESSAGE, e.evID);
            out.push_back(e.evString);
        }
        return out;
    }
    // Replaces the whole table, so a switch not named in the map goes back to NON and nothing
    // carries over from an earlier row. Nothing is saved here.
    void setSwitches(const std::map<int, int>& values) {
        gm->eventSwitch.assign(EVSW_MAX, NON);
        for (auto [sw, v] : values) gm->eventSwitch[sw] = v;
    }
    // An unset reference counts as not visible, and so does an object that is active itself but
    // sits under an inactive parent.
    bool visible(const ObjRef& o) const { return o && o->activeInHierarchy(); }
    // The position is taken as the centre. The scale loses its sign, so a mirrored object still
    // has a positive size: 200 x 100 at the origin with scale -1 gives {-100, -50, 200, 100}.
    static Rect rectOf(GameObject* o, Vec2 size) {
        Vec3 p = o->position(), s = o->lossyScale();
        float w = size.x * std::abs(s.x), h = size.y * std::abs(s.y);
        return {p.x - w / 2, p.y - h / 2, w, h};
    }
    // The object must carry an Image; its component is used without a null check.
    static Rect imageRect(GameObject* o) { return rectOf(o, o->getComponent<Image>()->size); }
};

TEST_F(SceneButtonsTest, TheHintIsTheFirstRowThatFitsTheProgress) {
    // Moves past each switch that rows one to seven wait on and leaves EVSW_ITEM_HOUKI_HIMO at
    // NON, so row eight is the first that fits. EVSW_ITEM_SYOKUJI has to be SET, because rows four
    // and five both wait on it.
    const std::map<int, int> pastRowSeven = {
        {EVSW_ITEM_ZOUKIN, GET},  {EVSW_ITEM_HOUKI, GET},  {EVSW_ITEM_HIMO, GET},    {EVSW_ITEM_KINOBOU, GET},
        {EVSW_ITEM_SYOKUJI, SET}, {EVSW_ITEM_OMOCHI, GET}, {EVSW_CHECK_KAGITUME, ON}};
    // Every switch at the last value the story gives it, the ladder set up.
    const std::map<int, int> finished = {{EVSW_ITEM_JYAGUCHI, SET},
                                         {EVSW_ITEM_HOUKI, GET},
                                         {EVSW_ITEM_ZOUKIN, SET},
                                         {EVSW_ITEM_TSUMAYOUJI, GET},
                                         {EVSW_ITEM_KINOBOU, GET},
                                         {EVSW_ITEM_ENPITSU, GET},
                                         {EVSW_ITEM_SYOKUJI, SET},
                                         {EVSW_ITEM_OMOCHI, GET},
                                         {EVSW_ITEM_OHASHI, GET},
                                         {EVSW_ITEM_HOUKI_HIMO, GET},
                                         {EVSW_ITEM_HOUKI_HIMO_OMOCHI, SET},
                                         {EVSW_ITEM_KAGIZUME, GET},
                                         {EVSW_ITEM_TATAMI_KAGI, SET},
                                         {EVSW_ITEM_ZOUKIN_WET, SET},
                                         {EVSW_ITEM_DESK_FOOT, GET},
                                         {EVSW_ITEM_VIDEOTAPE, SET},
                                         {EVSW_ITEM_DRIVER, GET},
                                         {EVSW_ITEM_NANKIN_KAGI, SET},
                                         {EVSW_ITEM_TETUGOUSHI, GET},
                                         {EVSW_ITEM_TETUGOUSHI2, GET},
                                         {EVSW_ITEM_ROPE, GET},
                                         {EVSW_ITEM_HASHIGO, SET},
                                         {EVSW_ITEM_HIMO, GET},
                                         {EVSW_LANCH_TIME, ON},
                                         {EVSW_GIMIC_POWER_ON, ON},
                                         {EVSW_CHECK_KAGITUME, ON}};
    // Expected in three rows below: having only one of the broom and the rag is not enough to get
    // past the first hint.
    const std::string firstRow = "部屋を歩き回り、\n使える道具を探してみよう";
    struct Row {
        const char* name;
        std::map<int, int> switches;
        std::vector<std::string> texts;
    };
    // In the fourth row the broom is at SET and not GET, which shows that a switch beyond GET also
    // counts as past the first hint.
    const std::vector<Row> rows = {
        {"a new game", {}, {firstRow}},
        {"the broom but not the rag", {{EVSW_ITEM_HOUKI, GET}}, {firstRow}},
        {"the rag but not the broom", {{EVSW_ITEM_ZOUKIN, GET}}, {firstRow}},
        {"both, the string not yet",
         {{EVSW_ITEM_ZOUKIN, GET}, {EVSW_ITEM_HOUKI, SET}},
         {"トイレを詳しく調べてみよう"}},
        {"row eight gives two messages",
         pastRowSeven,
         {"廊下に落ちているものを拾おう", "ホウキと道具を組み合わせよう"}},
        {"the ladder carried",
         [&] {
             // Works on a copy, since the map is const and the last row needs it whole. Only the
             // ladder's switch differs between the two rows, so it alone decides between the last
             // hint and none.
             auto m = finished;
             m[EVSW_ITEM_HASHIGO] = GET;
             return m;
         }(),
         {"ハシゴを使い脱出だ！"}},
        {"everything done", finished, {}},
    };
    // No frame is stepped in this loop, so the messages stay queued. Without the clear, each row
    // would also see the texts of the rows before it.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        setSwitches(row.switches);
        gsm->_eventList.clear();
        gsm->setHintMessage();
        EXPECT_EQ(row.texts, queuedTexts());
    }

    // Refused while anything holds the scene or the item bar.
    setSwitches({});
    // A new game does have a hint to give, so an empty queue at the end means both calls were
    // refused. Each lock is released before the other is taken, so each has to refuse by itself.
    gsm->_eventList.clear();
    gsm->onLock();
    gsm->setHintMessage();
    gsm->unLock();
    ic->ItemOnLock();
    gsm->setHintMessage();
    ic->ItemUnLock();
    EXPECT_TRUE(gsm->_eventList.empty());
}

// The whole hint table, walked in the story's order: each row's switches are
// moved on by one, which is exactly what takes the player past that row.
TEST_F(SceneButtonsTest, EveryHintRowComesInTurnAsTheStoryGoesOn) {
    // The texts are checked first; then the switches in passedBy are raised to reach the next row.
    struct Row {
        std::vector<int> passedBy;
        std::vector<std::string> texts;
    };
    // The order matters, because the switches build up from row to row. A switch listed in two
    // rows is raised twice: EVSW_ITEM_SYOKUJI leaves NON after the tray is taken from the window
    // and moves on again once it is on the desk.
    const std::vector<Row> rows = {
        {{EVSW_ITEM_ZOUKIN, EVSW_ITEM_HOUKI}, {"部屋を歩き回り、\n使える道具を探してみよう"}},
        {{EVSW_ITEM_HIMO}, {"トイレを詳しく調べてみよう"}},
        {{EVSW_ITEM_KINOBOU}, {"布団をよく調べてみよう"}},
        {{EVSW_ITEM_SYOKUJI}, {"食事の時間だ\nドア横の食事窓から受け取ろう"}},
        {{EVSW_ITEM_SYOKUJI}, {"食事の時間だ\n食事を机に置こう"}},
        {{EVSW_ITEM_OMOCHI}, {"食事の中になにか\n使えそうなものはないか"}},
        {{EVSW_CHECK_KAGITUME}, {"食事の窓から廊下が覗けるな"}},
        {{EVSW_ITEM_HOUKI_HIMO}, {"廊下に落ちているものを拾おう", "ホウキと道具を組み合わせよう"}},
        {{EVSW_ITEM_HOUKI_HIMO_OMOCHI}, {"廊下に落ちているものを拾おう", "ヒモの先に粘着力のあるものを"}},
        {{EVSW_ITEM_KAGIZUME}, {"おもち付きヒモで\n廊下に落ちているものを拾おう"}},
        {{EVSW_ITEM_TATAMI_KAGI}, {"拾った針を使うため\n道具を組み合わせてみよう"}},
        {{EVSW_ITEM_TATAMI_KAGI}, {"畳カギを作り上げた\nこれで畳をひっくり返せる"}},
        {{EVSW_ITEM_JYAGUCHI}, {"隣の独房に蛇口がある\nハンドルを回し続けてみよう"}},
        {{EVSW_ITEM_JYAGUCHI}, {"蛇口のハンドルを\n最初の独房で使えないか"}},
        {{EVSW_ITEM_ZOUKIN_WET}, {"水が使えるようになった\n雑巾を濡らしておこう"}},
        {{EVSW_ITEM_ZOUKIN_WET}, {"濡らした雑巾で\n汚れを落とせるはずだ"}},
        {{EVSW_ITEM_TSUMAYOUJI}, {"隣の独房の\nゴミ箱を漁ってみよう"}},
        {{EVSW_ITEM_ENPITSU}, {"隣の独房の床を\nしっかり探してみよう"}},
        {{EVSW_ITEM_DESK_FOOT}, {"隣の独房の\n机を調べてみよう"}},
        {{EVSW_ITEM_OHASHI}, {"食事の中に\nまだ使えるものがありそうだ"}},
        {{EVSW_ITEM_DRIVER},
         {"隣の独房の右にある\n棚の仕掛けを解く",
          "汚れを拭いた壁に書かれていた\n図形通りに道具を設置しよう"}},
        {{EVSW_GIMIC_POWER_ON},
         {"隣の独房の床にある\n左側の仕掛けを解く", "ドライバーで\n電源をいれることができそうだ"}},
        {{EVSW_ITEM_VIDEOTAPE},
         {"隣の独房の床にある\n左側の仕掛けを解く", "ボタンを押し、本棚の本と\n同じ色の並びに合わせる"}},
        {{EVSW_ITEM_VIDEOTAPE}, {"ビデオテープを再生してみよう"}},
        {{EVSW_ITEM_NANKIN_KAGI},
         {"隣の独房の床にある\n正面奥の仕掛けを解く",
          "ビデオの画面とノートの図形を\n両方合わせて入力しよう"}},
        {{EVSW_ITEM_ROPE}, {"カギで開けられる箱を探せ"}},
        {{EVSW_ITEM_TETUGOUSHI}, {"ドライバーを使い\n窓から脱出しよう"}},
        {{EVSW_ITEM_TETUGOUSHI2}, {"ドライバーを使い、外から\nもう１つの鉄格子も外そう"}},
        {{EVSW_ITEM_HASHIGO}, {"鉄格子とロープを組み合わせ\nハシゴを作ろう"}},
        {{EVSW_ITEM_HASHIGO}, {"ハシゴを使い脱出だ！"}},
        {{}, {}},  // the ladder is up: a paid hint shows nothing
    };
    // Reset once, before the loop and not inside it: each row starts from what the rows before it
    // left behind.
    setSwitches({});
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE("row " + std::to_string(i + 1));
        gsm->_eventList.clear();
        gsm->setHintMessage();
        EXPECT_EQ(rows[i].texts, queuedTexts());
        // Relies on each switch's story values being consecutive integers; a new value put between
        // two of them would make this walk stop short of the next row.
        for (int sw : rows[i].passedBy) gm->eventSwitch[sw] += 1;
    }
}

TEST_F(SceneButtonsTest, TheHintOfferLeadsFromOneAdvertisementToOneHint) {
    eng->audio().mark();
    tap(gsm->hintButtonObj);
    ASSERT_TRUE(visible(gsm->hintPanel));
    auto played = eng->audio().playedSinceMark();
    EXPECT_NE(played.end(), std::find(played.begin(), played.end(), "jailclose"));
    tap(gsm->hintButtonObj);  // the open dialog lies over it
    EXPECT_TRUE(visible(gsm->hintPanel));

    // Declining closes the panel and leaves neither a reward flag nor a queued step behind.
    tap(ObjRef(object("Canvas/hintPanel/hintDialog/hintNoButton")));
    EXPECT_FALSE(visible(gsm->hintPanel));
    EXPECT_FALSE(ad->rewordGetFlg);
    EXPECT_TRUE(gsm->_eventList.empty());

    // The stand-in ad network pays on the next frame; the hint follows on the one after.
    tap(gsm->hintButtonObj);
    // The panel must already be closed right after the release, before the two steps below bring
    // the reward and its message.
    pressAt(object("Canvas/hintPanel/hintDialog/hintYesButton")->position());
    releaseAt(object("Canvas/hintPanel/hintDialog/hintYesButton")->position());
    EXPECT_FALSE(visible(gsm->hintPanel));
    eng->step();
    eng->step();
    EXPECT_EQ("部屋を歩き回り、\n使える道具を探してみよう", shownMessage());
    playToIdle();
    // The flag has to be down by now: an idle frame that still found it up would queue a second
    // hint.
    EXPECT_FALSE(ad->rewordGetFlg);
    EXPECT_TRUE(gsm->_eventList.empty()) << "one advertisement, one hint";
}

TEST_F(SceneButtonsTest, ShareReviewAndBackDoWhatTheySay) {
    tap(gsm->shareButtonObj);
    EXPECT_EQ("Kelvarro\n[iOS/Android] " + settings().downloadLink + "\n", util->lastShareText());

    tap(ObjRef(object("Canvas/sceneButtons/hintButton/reviewButton")));
    // Only the path and the app id are compared, so the start of the address is free to change.
    EXPECT_NE(std::string::npos, util->lastUrl().find("/store/apps/details?id=" + settings().appId));

    Button* back = gsm->backButtonObj->getComponent<Button>();
    tap(gsm->backButtonObj);
    EXPECT_TRUE(eng->fader().busy()) << "fading out to the title";
    EXPECT_EQ(back->pressedColor, gsm->backButtonObj->getComponent<Image>()->color)
        << "it stays looking pressed";
    // At 60 frames to the second, 0.5 s is 30 frames. The checks after 27 frames and after two
    // more bracket the moment the fader is fully opaque.
    frames(27);
    EXPECT_EQ("GameScene", eng->world().activeSceneName()) << "still covering: 0.5 s at speed 2";
    EXPECT_LT(eng->fader().alpha(), 1.0f);
    frames(2);
    EXPECT_TRUE(eng->world().isSceneLoaded("TitleScene")) << "covered after 0.5 s, the title comes";
}

TEST_F(SceneButtonsTest, TheEndingClearsTheScreenThenBringsBackAndShareOntoItsPanel) {
    // A set switch and a held item give the ending something to clear; on a fresh game the reset
    // checks below would pass without any reset.
    gm->eventSwitch[EVSW_ITEM_HASHIGO] = SET;
    gm->items = {ITEM_DRIVER};
    // The first step plays in the single frame below. The wait starts one frame later and lasts
    // 150 frames, which puts the ending step on frame 151.
    queue({E::make(E::EVENT_ENDING_BEFORE), E::wait(2.5f), E::make(E::EVENT_ENDING)});
    eng->step();
    for (const ObjRef* r : {&gsm->backButtonObj, &gsm->shareButtonObj, &gsm->itemContloller,
                            &gsm->hintButtonObj, &gsm->moveDownButtonObj})
        EXPECT_FALSE(visible(*r));

    // Marked after the first step, so the sound found below was played during the wait or by the
    // ending step.
    eng->audio().mark();
    // 2.5 s of waiting, and the ending step plays on the frame after.
    ASSERT_EQ(151, framesUntil([&] { return visible(gsm->endingPanelTitlelogo); }));
    auto played = eng->audio().playedSinceMark();
    EXPECT_NE(played.end(), std::find(played.begin(), played.end(), "ending"));
    EXPECT_EQ(std::vector<int>(EVSW_MAX, NON), gm->eventSwitch) << "the progress is reset";
    EXPECT_TRUE(gm->items.empty());
    // If nothing was saved, the fallback is an empty list, which differs from EVSW_MAX entries and
    // fails the check instead of throwing.
    EXPECT_EQ(std::vector<int32_t>(EVSW_MAX, NON),
              store->loadIntList("EVENTSWITCH").value_or(std::vector<int32_t>{}));
    // The title logo comes first and the panel later. The lock is already free in between, while
    // the buttons are still hidden.
    EXPECT_FALSE(visible(gsm->endingPanel));
    EXPECT_EQ(0, gsm->_gameLock);

    EXPECT_NEAR(90, framesUntil([&] { return visible(gsm->endingPanel); }), 1) << "1.5 s later";
    ASSERT_TRUE(visible(gsm->backButtonObj) && visible(gsm->shareButtonObj));
    EXPECT_FALSE(visible(gsm->hintButtonObj));
    EXPECT_FALSE(object("Canvas/sceneButtons/hintButton/reviewButton")->activeInHierarchy())
        << "the review button leaves with the hint button";
    // These are local positions, relative to the parent; the check against the panel below uses
    // world rectangles.
    EXPECT_EQ((Vec3{-250, -154, 0}), gsm->backButtonObj->localPosition());
    EXPECT_EQ((Vec3{-119, -154, 0}), gsm->shareButtonObj->localPosition());
    Rect panel = imageRect(gsm->endingPanel.get());
    // Two opposite corners are enough, because both rectangles are aligned to the axes.
    for (GameObject* b : {gsm->backButtonObj.get(), gsm->shareButtonObj.get()}) {
        Rect r = imageRect(b);
        SCOPED_TRACE(b->name());
        EXPECT_TRUE(panel.contains({r.x, r.y}) && panel.contains({r.x + r.w, r.y + r.h}))
            << "on the ending panel";
        // The hit test must return the button itself, so neither the panel nor anything else lies
        // over its centre.
        EXPECT_EQ(b, eng->input().hitTest(eng->worldToScreen(b->position()))) << "and tappable there";
    }
    EXPECT_TRUE(interactable(gsm->backButtonObj));

    // Checked before counting, so the 60 frames run from the panel's appearance and a request made
    // earlier would fail here.
    EXPECT_EQ(0, util->reviewRequests());
    EXPECT_NEAR(60, framesUntil([&] { return util->reviewRequests() > 0; }), 1)
        << "the review flow 1 s later";
    EXPECT_EQ(1, util->reviewRequests());
}

TEST_F(SceneButtonsTest, TheLayoutKeepsToTheScreenBands) {
    // The lambda returns the entries by value, so the list outlives the local Fields while the
    // loop runs over it.
    for (auto& e : [&] {
             Fields f;
             gsm->describe(f);
             return f.entries();
         }()) {
        if (!e.isReference) continue;
        EXPECT_FALSE(e.write().is_null()) << e.name << " is set in the scene";
    }
    // Checks the vertical extent only, with half a unit of slack at each edge for rounding.
    auto within = [](Rect r, float bottom, float top) {
        return r.y >= bottom - 0.5f && r.y + r.h <= top + 0.5f;
    };
    for (const char* b : {"backButton", "hintButton/reviewButton", "hintButton", "shareButton"})
        EXPECT_TRUE(within(imageRect(object(std::string("Canvas/sceneButtons/") + b)), 456, 576)) << b;
    // The view's band runs from -344 to 456, 800 units high, and meets the buttons' band at 456.
    EXPECT_TRUE(within(imageRect(gsm->moveDownButtonObj.get()), -344, 456));
    Rect bar = imageRect(tc->blackBar.get());
    EXPECT_TRUE(within(bar, -344, -164) && bar.h >= 179) << "the message bar lies over the lower view";
    // The background is drawn by a SpriteRenderer and has its size there, so imageRect cannot be
    // used for it.
    Rect bg =
        rectOf(gsm->backGounrdImageObj.get(), gsm->backGounrdImageObj->getComponent<SpriteRenderer>()->size);
    EXPECT_EQ((Rect{-360, -344, 720, 800}), bg);

    // With every overlay up at once, nothing in the banner's band takes a tap.
    for (const ObjRef* r : {&gsm->textPanel, &gsm->tyutrialPanel, &gsm->hintPanel, &gsm->endingPanel,
                            &gsm->touchBlocker, &ic->itemWindowPanel})
        if (r->get()) (*r)->setActive(true);
    // Samples 15 columns by 5 rows. The steps are whole numbers that a float holds exactly, so the
    // end points 350 and -470 are included.
    for (float x = -350; x <= 350; x += 50)
        for (float y = -570; y <= -470; y += 25) {
            bool swallowed = false;
            EXPECT_EQ(nullptr, eng->input().hitTest(eng->worldToScreen({x, y, 0}), &swallowed))
                << x << "," << y;
        }
    // These four go off before the second pass, so a tap swallowed there cannot be put down to
    // them. The text and ending panels stay as they are.
    gsm->touchBlocker->setActive(false);
    gsm->tyutrialPanel->setActive(false);
    gsm->hintPanel->setActive(false);
    ic->itemWindowPanel->setActive(false);
    for (float x = -350; x <= 350; x += 50)
        for (float y = -570; y <= -470; y += 25) {
            // Starts at false for each point, so a true from the point before cannot carry over.
            bool swallowed = false;
            eng->input().hitTest(eng->worldToScreen({x, y, 0}), &swallowed);
            EXPECT_TRUE(swallowed) << "the banner's place swallows " << x << "," << y;
        }
}

}  // namespace
}  // namespace kel::testing
