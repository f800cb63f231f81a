/*
 * Plays the game from code: it starts a session or puts a given record into one, plays an action
 * as taps, and waits until the game rests. Frames advance through stepOn(), and settle() also
 * answers the panels that wait for a tap, so each action ends in a state the next can start from.
 * Records go in through the lowest layer of the save store and are read back from the live game.
 * The keys near the end turn a record, a view or a whole scene into text for comparing. Taps and
 * frames also feed one global recorder.
 */
#include "Harness.h"

#include "CommitWatch.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <functional>
#include <sstream>
#include <iostream>

#include "app/DriveInput.h"
#include "app/GameProbe.h"
#include "engine/Builtins.h"
#include "engine/Wake.h"
#include "engine/null/MemoryStore.h"
#include "inventory/ItemController.h"
#include "objects/EscapeObjManager.h"
#include "objects/gimic16.h"
#include "objects/gimic4.h"
#include "objects/gimicbar.h"
#include "scene/GameSceneManager.h"
#include "scene/TextController.h"
#include "screens/TitleSceneController.h"
#include "state/Enums.h"
#include "state/GameManager.h"

namespace kel::proof {
namespace {

// These lookups run afresh on each call, because a scene change replaces the objects they find.
// Each finder gives null when the current scenes have no such object, so callers test before use.
World& world() { return Engine::get().world(); }
GameManager* progress() { return world().findObjectOfType<GameManager>(); }
GameSceneManager* sceneManager() {
    GameObject* o = world().find("GameMain");
    return o ? o->getComponent<GameSceneManager>() : nullptr;
}
ItemController* inventory() {
    GameObject* o = world().find("ItemPanel");
    return o ? o->getComponent<ItemController>() : nullptr;
}

// A run-time field as the dump lists it (private state included).
Json field(Component* c, const std::string& name) {
    // A name the component does not list gives a null Json, which is why callers test is_number()
    // before taking a value.
    Fields f;
    c->describe(f);
    if (const Fields::Entry* e = f.find(name)) return e->write();
    return {};
}

bool drawnSprite(GameObject* o) {
    auto* sr = o->getComponent<SpriteRenderer>();
    return o->activeInHierarchy() && sr && sr->enabled && !sr->sprite.empty() && sr->color.a > 0;
}

std::string spriteOf(GameObject* o) {
    if (auto* sr = o ? o->getComponent<SpriteRenderer>() : nullptr) return sr->sprite;
    if (auto* im = o ? o->getComponent<Image>() : nullptr) return im->sprite;
    return {};
}

std::string fmt(float v) {
    std::ostringstream s;
    s << std::round(v * 100) / 100;
    return s.str();
}

// True while an active object has a nonzero eventSwitch2. The walk over the objects cannot be cut
// short, so once one is found the remaining calls just return.
bool rolling() {
    bool any = false;
    world().forEachObject([&](GameObject* o) {
        if (any || !o->activeInHierarchy()) return;
        if (auto* e = o->getComponent<EscapeObjManager>()) {
            Json v = field(e, "eventSwitch2");
            if (v.is_number() && v.get<int>() != 0) any = true;
        }
    });
    return any;
}

// Lines of the drive script that the actions and settles play, kept as
// they happen so a path replays frame for frame.
struct Recorder {
    std::vector<std::string>* lines = nullptr;
    long pendingFrames = 0;
    // Frames are only summed here and written as one line when something else happens: 3 frames,
    // then 9, then a tap give "frames 12" followed by the tap line.
    void frames(long n) { pendingFrames += n; }
    void flush() {
        if (lines && pendingFrames > 0) lines->push_back("frames " + std::to_string(pendingFrames));
        pendingFrames = 0;
    }
    // The flush must come first, or the wait before a tap would land after it in the script.
    void line(const std::string& l) {
        flush();
        if (lines) lines->push_back(l);
    }
};
// One recorder serves every Game in the process, so whatever any of them plays while recording
// lands in the same list.
Recorder gRec;

// What may have left the bar for good besides the ingredients of a recipe
// whose product was made: the first set of window bars, carried on as the
// pair, and the four things the solved four-pole device keeps on its poles.
struct Consumed {
    int item;
    int productSwitch;
};
constexpr Consumed kConsumedInPlay[] = {
    {ITEM_TETUGOUSHI, EVSW_ITEM_TETUGOUSHI2}, {ITEM_TSUMAYOUJI, EVSW_ITEM_DRIVER},
    {ITEM_ENPITSU, EVSW_ITEM_DRIVER},         {ITEM_OHASHI, EVSW_ITEM_DRIVER},
    {ITEM_DESK_FOOT, EVSW_ITEM_DRIVER},
};

// The items the switches say the player still has: taken (GET), not used up
// in place (SET) and not gone into a product.
std::vector<int> itemsOwed(const Record& r) {
    std::vector<int> out;
    auto sw = [&](int i) { return i >= 0 && i < int(r.switches.size()) ? r.switches[size_t(i)] : 0; };
    const Content& c = content();
    for (const ItemEntry& item : c.items()) {
        // Only GET counts as still owed. Each such item is then struck off if any recipe using it
        // has a product whose switch has left NON, or if the table above ties it to a switch that
        // has.
        if (sw(item.sw) != GET) continue;
        bool gone = false;
        for (const RecipeEntry& recipe : c.recipes())
            if ((recipe.first == item.no || recipe.second == item.no) && c.item(recipe.makes) &&
                sw(c.item(recipe.makes)->sw) != NON)
                gone = true;
        for (const Consumed& k : kConsumedInPlay)
            if (k.item == item.no && sw(k.productSwitch) != NON) gone = true;
        if (!gone) out.push_back(item.no);
    }
    return out;
}

}  // namespace

// The difference needs both lists sorted, so it works on copies. Items held but not owed are
// ignored: owed 2, 5, 7 against held 5, 9 gives 2 and 7 as lost.
std::vector<int> lostItems(const Record& r, const std::vector<int>& held) {
    std::vector<int> owed = itemsOwed(r), have = held, lost;
    std::sort(owed.begin(), owed.end());
    std::sort(have.begin(), have.end());
    std::set_difference(owed.begin(), owed.end(), have.begin(), have.end(), std::back_inserter(lost));
    return lost;
}

std::string itemName(int item) {
    // The kel:: is needed: without it the call would find this very function and recurse without
    // end. An item without a name is shown by its number.
    std::string n = kel::itemName(item);
    return n.empty() ? std::to_string(item) : n;
}

// The lists go in just as they are stored, so the same items in another order make another key.
// The bars keep the end of one list from running into the next.
std::string Record::key() const {
    std::ostringstream s;
    s << area << ',' << lastArea << ',' << launchCount << ',' << newGameFlg << ',' << firstFlg << '|';
    for (int v : switches) s << v << ',';
    s << '|';
    for (int v : items) s << v << ',';
    return s.str();
}

// Launch counts from 4 up count as the same: 4 and 9 give one key, 3 another. The order of up to
// six items is dropped too, as all of them fit in the slots that actions() offers. A longer list
// keeps its order, since that decides which items are among the first six.
std::string Record::progressKey() const {
    Record r = *this;
    r.launchCount = std::min(r.launchCount, 4);
    if (r.items.size() <= 6) std::sort(r.items.begin(), r.items.end());
    return r.key();
}

std::string Record::text() const {
    std::ostringstream s;
    s << areaName(area) << " launch " << launchCount;
    s << " switches";
    for (size_t i = 0; i < switches.size(); ++i)
        if (switches[i]) s << ' ' << eventSwitchName(int(i)) << '=' << evswName(switches[i]);
    s << " items";
    if (items.empty()) s << " (none)";
    for (int v : items) s << ' ' << itemName(v);
    return s.str();
}

// The transaction makes the seven writes one commit, so a CommitWatch beneath notes the finished
// record once and no half-written mixtures. The key names must match those in readRecord().
void writeRecord(KeyValueStore& store, const Record& r) {
    store.begin();
    store.saveInt("NOW_AREANO", r.area);
    store.saveInt("LAST_AREANO", r.lastArea);
    store.saveInt("LAUNCH_COUNT", r.launchCount);
    store.saveInt("NEWGAME_FLG", r.newGameFlg);
    store.saveInt("FIRST_FLG", r.firstFlg);
    store.saveIntList("EVENTSWITCH", std::vector<int32_t>(r.switches.begin(), r.switches.end()));
    store.saveIntList("ITEMS", std::vector<int32_t>(r.items.begin(), r.items.end()));
    store.commit();
}

// Every key has a fallback, so an empty store still gives a usable record: area 1, no items, and
// as many zero switches as the content defines. A stored switch list is taken at whatever length
// it has.
Record readRecord(KeyValueStore& store) {
    Record r;
    r.area = store.loadInt("NOW_AREANO").value_or(1);
    r.lastArea = store.loadInt("LAST_AREANO").value_or(1);
    r.launchCount = store.loadInt("LAUNCH_COUNT").value_or(0);
    r.newGameFlg = store.loadInt("NEWGAME_FLG").value_or(0);
    r.firstFlg = store.loadInt("FIRST_FLG").value_or(0);
    auto sw =
        store.loadIntList("EVENTSWITCH").value_or(std::vector<int32_t>(size_t(content().switchCount()), 0));
    auto it = store.loadIntList("ITEMS").value_or(std::vector<int32_t>{});
    r.switches.assign(sw.begin(), sw.end());
    r.items.assign(it.begin(), it.end());
    return r;
}

Game::Game(app::Options options) : options_(std::move(options)) {
    platform_ = app::makePlatform(options_, true);
}

Game::~Game() { endSession(false); }

// Keeps a store that is already there, which is how a restart goes on from the earlier save. The
// old session must have been ended by the caller, because the new one is constructed before the
// assignment would destroy it.
bool Game::startSession(const std::string& firstScene) {
    if (!platform_) return false;
    if (!store_) store_ = freshStore();
    session_ = std::make_unique<app::Session>(options_, platform_->renderer(), platform_->audio(),
                                              platform_->events(), store_);
    if (!session_->start(firstScene)) return false;
    engine().step();  // every object has started, as in a drive script
    return true;
}

// Stacks the layers from the bottom up: the memory store, a CommitWatch when watching, then
// whatever wrap_ adds. The session gets the top layer, while lasting_ keeps the one below wrap_,
// where records are written directly.
std::shared_ptr<KeyValueStore> Game::freshStore() {
    std::shared_ptr<KeyValueStore> s(makeMemoryStore().release());
    watch_ = nullptr;
    if (watching_) {
        auto w = std::make_shared<CommitWatch>(std::move(s));
        // A bare pointer that owns nothing: lasting_ keeps the watch alive. It is cleared at the
        // top of this function because the old watch may go when lasting_ is replaced.
        watch_ = w.get();
        s = std::move(w);
    }
    lasting_ = s;
    return wrap_ ? wrap_(std::move(s)) : s;
}

// Does nothing without a session, so callers need not check first. The session goes before the
// platform is reset, as it was built on the platform's renderer, audio and events. The store is
// left alone for the next session.
void Game::endSession(bool kill) {
    if (!session_) return;
    if (kill)
        session_->kill();
    else
        session_->quit();
    session_.reset();
    if (platform_) platform_->reset();
}

void Game::frames(int n) {
    // Each call covers at least one frame, so the loop ends. It stops early once the game asks to
    // quit, and then fewer than n frames have run.
    for (int i = 0; i < n && !engine().quitRequested();) i += int(stepOn(n - i));
}

// Advances by at most `most` frames and returns how many went by. The skip is capped at most - 1
// to leave room for the real step: with most = 60 and 12 quiet frames skipped, 13 are recorded and
// returned.
long Game::stepOn(long most) {
    if (most <= 0) return 0;
    // Frames where only the clock moves cost next to nothing; a replay runs
    // them one by one, to the same end.
    long quiet = engine().skipQuietFrames(most - 1);
    wake::clear();  // what this frame asks for is what counts
    engine().step();
    gRec.frames(quiet + 1);
    return quiet + 1;
}

void Game::tap(Vec3 p) {
    app::tapAt(engine(), p);
    gRec.line("tap xy " + fmt(p.x) + " " + fmt(p.y));
}

std::optional<Vec3> Game::slotPoint(int k) const {
    GameObject* o = app::probe::slot(k);
    if (!o || !o->activeInHierarchy()) return std::nullopt;
    return app::tapPoint(o);
}

// Gives a point only for what a player could press now: an unknown name, an object that is not
// active or a button that is not interactable all give nothing. Callers take that as "not possible
// here", not as an error.
std::optional<Vec3> Game::objectPoint(const std::string& what) const {
    GameObject* o = nullptr;
    GameSceneManager* g = sceneManager();
    if (what == "moveDown" && g) o = g->moveDownButtonObj.get();
    if (what == "back" && g) o = g->backButtonObj.get();
    if (what == "textPanel" && g) o = g->textPanel.get();
    if (what == "tutorial" && g) o = g->tyutrialPanel.get();
    if (auto* inv = inventory()) {
        if (what == "itemWindow") o = inv->itemWindow.get();
        if (what == "closeBtn") o = inv->closeBtn.get();
    }
    if (auto* t = (what == "continue" || what == "newGame") ? world().findObjectOfType<TitleSceneController>()
                                                            : nullptr) {
        if (what == "continue") o = t->startBtn.get();
        if (what == "newGame") o = t->newGameBtn.get();
    }
    if (!o || !o->activeInHierarchy()) return std::nullopt;
    if (auto* b = o->getComponent<Button>(); b && !b->interactable) return std::nullopt;
    return app::tapPoint(o);
}

namespace {
// The condition is tested before each advance and once more after the last, so success on the
// final frame still counts. Seconds are taken at 60 frames each: 10 seconds allow 600 frames.
bool waitFor(Game& g, const std::function<bool()>& done, double seconds) {
    for (long f = 0, limit = long(seconds * 60); f < limit;) {
        if (done()) return true;
        f += g.stepOn(limit - f);
    }
    return done();
}
bool inScene(const std::string& name) { return world().activeSceneName() == name; }
}  // namespace

bool Game::startNewGame() {
    endSession(false);
    // Dropping the store makes startSession() create an empty one; otherwise the title would come
    // up on the earlier save.
    store_.reset();
    if (!startSession("TitleScene")) return false;
    frames(12);
    auto newGame = objectPoint("newGame");
    if (!newGame) return false;
    tap(*newGame);
    // The opening text, on the first game only; its tap goes on at once.
    if (!waitFor(
            *this, [] { return inScene("FirstScene") || inScene("GameScene"); }, 10))
        return false;
    if (inScene("FirstScene")) {
        frames(300);
        tap({0, 0, 0});
    }
    if (!waitFor(
            *this, [] { return inScene("GameScene"); }, 15))
        return false;
    return settle().idle;
}

// Writes the record beneath wrap_ and before the session starts, so that the game scene comes up
// on it. With keepStore the same store and its watch are used again, and this write then shows up
// among the watch's commits.
bool Game::restore(const Record& r, bool keepStore) {
    endSession(false);
    if (!keepStore || !store_) store_ = freshStore();
    writeRecord(*lasting_, r);
    if (!startSession("GameScene")) return false;
    // What the area's objects create while they set themselves up (the
    // desk's rice cake and chopsticks) sets itself up a frame later.
    engine().step();
    engine().step();
    return settle().idle;
}

// Swaps the record under a running game scene, without loading the scene again. It refuses unless
// the game is fully at rest, outside the ending area and with no item window open. False can also
// come after the swap, when the game does not settle; restoreQuick() then does a full load, which
// ends this session anyway.
bool Game::restoreInView(const Record& r) {
    if (!session_ || !store_ || !inScene("GameScene") || app::pendingWork(engine()) || rolling() ||
        engine().tweens().count() > 0 || engine().quitRequested())
        return false;
    GameManager* gm = progress();
    GameSceneManager* g = sceneManager();
    ItemController* inv = inventory();
    if (!gm || !g || !inv || gm->nowAreaNo == content().endingArea() || inv->viewingNo != ITEM_NON)
        return false;
    // The view's objects go first: the four-pole drawer hands its poles'
    // items back as it goes, into the list the record then replaces.
    inv->unSelecting();
    g->removeEventObject();
    engine().step();
    writeRecord(*lasting_, r);
    // The order matters from here: the manager must take in the new record before the bar, the
    // objects and the background are rebuilt, or they would show the progress just replaced.
    gm->LoadGameData();
    inv->refreshItemController();
    g->_eventCounter = 0;
    g->setEventObject();
    g->refreshBackGround();
    ++viewRestores;
    // As after a load: what the objects create while they set themselves up
    // sets itself up a frame later.
    engine().step();
    engine().step();
    return settle().idle;
}

// A swap that was made but never settled adds to both counters, since viewRestores has already
// gone up when the full load starts.
bool Game::restoreQuick(const Record& r) {
    if (restoreInView(r)) return true;
    ++sceneLoads;
    return restore(r);
}

// The store outlives the session, so what the continue button finds is what the last session left
// in it, whether that one was killed or quit in order.
bool Game::restartAndContinue(bool kill) {
    endSession(kill);
    if (!startSession("TitleScene")) return false;
    frames(12);
    auto cont = objectPoint("continue");
    if (!cont) return false;
    tap(*cont);
    if (!waitFor(
            *this, [] { return inScene("GameScene") && !app::pendingWork(Engine::get()); }, 15))
        return false;
    return settle().idle;
}

// Unlike restore(), this enters through the title's continue button. The session is already gone
// when restartAndContinue() runs, so the kill passed to it has nothing left to act on.
bool Game::continueRecord(const Record& r) {
    endSession(false);
    store_ = freshStore();
    writeRecord(*lasting_, r);
    return restartAndContinue(true);
}

// Runs the game until nothing is pending, answering panels on the way, and gives up after the time
// limit. Reaching the ending area returns at once, without waiting for rest. A tap uses up one
// count of the limit too, so a panel that never closes cannot hold the loop for ever.
Outcome Game::settle(double seconds) {
    Outcome out;
    const int limit = int(seconds * 60);
    // Looked up again only when the scene changes under the loop.
    Scene* scene = nullptr;
    std::string sceneName;
    GameManager* gm = nullptr;
    GameSceneManager* g = nullptr;
    ItemController* inv = nullptr;
    for (int f = 0; f < limit; ++f) {
        if (engine().quitRequested()) break;
        // A new scene may land at the address of the one it replaced: the name tells them apart.
        if (Scene* now = world().activeScene(); now != scene || world().activeSceneName() != sceneName) {
            scene = now;
            sceneName = world().activeSceneName();
            gm = progress();
            g = sceneManager();
            inv = inventory();
        }
        if (gm && gm->nowAreaNo == content().endingArea()) {
            out.ending = true;
            return out;
        }
        // What waits for the player's tap is answered as a player would.
        if (g && g->_gameLock == 1 && g->_eventPlaying == 0 && g->tyutrialPanel &&
            g->tyutrialPanel->activeInHierarchy())
            if (auto p = objectPoint("tutorial")) {
                tap(*p);
                continue;
            }
        if (g && g->_eventPlaying > 0 && g->textPanel && g->textPanel->activeInHierarchy())
            if (auto* tc = g->textPanel->getComponent<TextController>(); tc && tc->mode() == 1) {
                tap(app::tapPoint(g->textPanel.get()));
                continue;
            }
        // A window with getFlgs above zero is answered by tapping the window itself, any other by
        // its close button. While viewLock is set neither is tried and the frames just run on.
        if (inv && inv->viewingNo != ITEM_NON && inv->viewLock == 0) {
            if (inv->getFlgs > 0) {
                if (auto p = objectPoint("itemWindow")) {
                    tap(*p);
                    continue;
                }
            } else if (auto p = objectPoint("closeBtn")) {
                tap(*p);
                continue;
            }
        }
        // Rest counts only after a frame has run: what the last frame made
        // sets itself up on the next one.
        if (f > 0 && !app::pendingWork(engine(), &out.why) && !rolling()) {
            out.why.clear();
            // A slot still selected does not count as unrest. It is only reported here, and
            // finishAction() decides whether to clear it.
            if (inv && inv->selectingBoxNo != ItemController::NONSELECT) {
                out.wasSelected = true;
                out.selectedSlot = inv->selectingBoxNo;
            }
            return out;
        }
        // While the game is busy, the frames until the next thing happens
        // go at once; the first frame is the one rest is judged after.
        const int run = int(stepOn(f == 0 ? 1 : limit - f));
        // The loop adds one itself, so only the rest is added here: at f = 1 a run of 40 frames
        // makes the next f 41.
        f += run - 1;
    }
    out.idle = false;
    // Reached on a timeout or when the game asks to quit. The reason is worked out afresh, with an
    // open item window named before other pending work.
    out.why.clear();
    if (inventory() && inventory()->viewingNo != ITEM_NON)
        out.why = "the item window stays open";
    else if (!app::pendingWork(engine(), &out.why))
        out.why = rolling() ? "a faucet roll" : "the game";
    return out;
}

Outcome Game::clearSelection(int slot) {
    auto p = slotPoint(slot);
    if (!p) return {false, false, false, -1, false, "no slot"};
    tap(*p);
    frames(20);  // the window's opening animation refuses taps
    tap(*p);
    return settle();
}

Outcome Game::act(const Action& a, const std::function<bool()>& keepSelection) {
    Outcome o = playAction(a);
    // A changed counter means the game read the selection at some point during the action. This
    // must be noted before finishAction(), whose clearing taps could move the counter as well.
    o.askedSelection = ItemController::selectionReads != readsBefore_;
    return finishAction(o, keepSelection);
}

// Plays the taps of one action and settles, leaving any selection in place. A target that cannot
// be tapped gives a failed outcome with the reason, and by then earlier taps of the same action
// may already have been played.
Outcome Game::playAction(const Action& a) {
    readsBefore_ = ItemController::selectionReads;
    Outcome o;
    switch (a.kind) {
        case Action::Tap:
            if (a.slot >= 0) {
                auto p = slotPoint(a.slot);
                if (!p) return {false, false, false, -1, false, "no slot"};
                tap(*p);
            }
            tap(a.point);
            o = settle();
            break;
        case Action::MoveDown: {
            auto p = objectPoint("moveDown");
            if (!p) return {false, false, false, -1, false, "no move-down"};
            tap(*p);
            o = settle();
            break;
        }
        case Action::BackContinue: {
            auto p = objectPoint("back");
            if (!p) return {false, false, false, -1, false, "no back button"};
            tap(*p);
            if (!waitFor(
                    *this, [] { return inScene("TitleScene") && !app::pendingWork(Engine::get()); }, 15))
                return {false, false, false, -1, false, "the title never came"};
            frames(12);
            auto c = objectPoint("continue");
            if (!c) return {false, false, false, -1, false, "no continue button"};
            tap(*c);
            if (!waitFor(
                    *this, [] { return inScene("GameScene") && !app::pendingWork(Engine::get()); }, 15))
                return {false, false, false, -1, false, "the game scene never came back"};
            o = settle();
            break;
        }
        case Action::Combine: {
            auto p1 = slotPoint(a.first), p2 = slotPoint(a.second);
            if (!p1 || !p2) return {false, false, false, -1, false, "no slot"};
            // The first item's slot is tapped twice to open the window on it, then the second item
            // is selected and used on the open window. That makes the order of the two items part
            // of the action.
            tap(*p1);
            tap(*p1);
            frames(20);  // the window's opening animation refuses taps
            tap(*p2);
            auto w = objectPoint("itemWindow");
            if (w) tap(*w);
            o = settle();
            break;
        }
    }
    return o;
}

Outcome Game::finishAction(Outcome o, const std::function<bool()>& keepSelection) {
    // A selection left over is cleared the player's way: the selected slot
    // twice (the window opens on it, then closes and lets go).
    if (o.idle && !o.ending && o.wasSelected) {
        // Without a keepSelection callback the selection is cleared every time.
        if (keepSelection && keepSelection()) {
            o.keptSelection = true;
            return o;
        }
        if (slotPoint(o.selectedSlot)) {
            Outcome again = clearSelection(o.selectedSlot);
            // Clearing returns an outcome of its own, so what the action itself showed about the
            // selection is copied over before that outcome replaces the first.
            again.wasSelected = o.wasSelected;
            again.selectedSlot = o.selectedSlot;
            again.askedSelection = o.askedSelection;
            o = again;
        }
    }
    return o;
}

// Lists what a player could try now: each target bare and with each distinct item, the navigation
// buttons, and each ordered pair of items. Items 3, 5, 3 give the slots -1, 0 and 1, so three taps
// per target and two combinations.
std::vector<Action> Game::actions(bool withBackContinue) {
    std::vector<Action> out;
    GameManager* gm = progress();
    if (!gm) return out;
    const int carried = int(std::min<size_t>(gm->items.size(), 6));
    // One selection per distinct item: two slots with the same item play alike.
    std::vector<int> slots{-1};
    std::set<int> seen;
    for (int k = 0; k < carried; ++k)
        if (seen.insert(gm->items[size_t(k)]).second) slots.push_back(k);

    std::vector<std::pair<Vec3, std::string>> targets;
    std::set<std::pair<int, int>> points;
    world().forEachObject([&](GameObject* o) {
        if (!o->activeInHierarchy()) return;
        std::string label;
        if (auto* e = o->getComponent<EscapeObjManager>())
            label = EscapeObjManager::objIdName(int(e->_objId));
        else if (o->getComponent<gimic4>() || o->getComponent<gimic16>() || o->getComponent<gimicbar>())
            label = o->name();
        else
            return;
        // Without a tap area nothing reaches the object.
        if (auto* c = o->getComponent<BoxCollider2D>(); !c || !c->enabled) return;
        Vec3 p = app::tapPoint(o);
        // Points are compared in quarter units, and the first object found at one is kept: x =
        // 10.0 and 10.1 both round to 40, while 10.2 gives 41 and counts as another target.
        if (!points.insert({int(std::lround(p.x * 4)), int(std::lround(p.y * 4))}).second) return;
        targets.push_back({p, label.empty() ? o->name() : label});
    });
    for (auto& [p, label] : targets)
        for (int s : slots) {
            Action a;
            a.kind = Action::Tap;
            a.point = p;
            a.slot = s;
            a.label = label + (s >= 0 ? " with " + itemName(gm->items[size_t(s)]) : "");
            out.push_back(a);
        }
    if (objectPoint("moveDown")) out.push_back({Action::MoveDown, {}, -1, -1, -1, "move-down"});
    if (withBackContinue && objectPoint("back"))
        out.push_back({Action::BackContinue, {}, -1, -1, -1, "back and continue"});
    // Starts at 1 to pass over the -1 that stands for no selection. Both orders of a pair are
    // listed, as the first item is the one the window opens on.
    for (size_t i = 1; i < slots.size(); ++i)
        for (size_t j = 1; j < slots.size(); ++j) {
            if (i == j) continue;
            int a = slots[i], b = slots[j];
            out.push_back({Action::Combine,
                           {},
                           -1,
                           a,
                           b,
                           "combine " + itemName(gm->items[size_t(a)]) + " in the window with " +
                               itemName(gm->items[size_t(b)])});
        }
    return out;
}

// Taken from the live manager and not from the store. Without a manager, as when the scene has
// none, it is a default record.
Record Game::record() const {
    Record r;
    if (GameManager* gm = progress()) {
        r.area = int(gm->nowAreaNo);
        r.lastArea = int(gm->lastAreaNo);
        r.launchCount = gm->launchCount;
        r.newGameFlg = gm->tyutorialFlg;
        r.firstFlg = gm->firstMessageFlg;
        r.switches = gm->eventSwitch;
        r.items = gm->items;
    }
    return r;
}

// Describes what the view holds beyond the record, for telling apart states with equal progress.
// Lamps and bars are gathered over the whole walk and written after it, so arrangements that
// differ only in which one is which give the same key.
std::string Game::viewKey() const {
    std::ostringstream s;
    s << world().activeSceneName();
    GameSceneManager* g = sceneManager();
    if (!g) return s.str();
    s << '|' << spriteOf(g->backGounrdImageObj.get()) << '|' << g->_eventCounter << '|';
    int lampsHit = 0, lampsOther = 0;
    std::vector<int> barsOff;
    world().forEachObject([&](GameObject* o) {
        if (!o->activeInHierarchy()) return;
        if (auto* e = o->getComponent<EscapeObjManager>()) {
            s << int(e->_objId) << ':' << field(e, "eventSwitch1").dump() << ','
              << field(e, "eventSwitch2").dump() << ',' << drawnSprite(o) << ',' << spriteOf(o);
            if (!e->items_bk.empty()) {
                s << ",bk";
                std::vector<int> bk = e->items_bk;
                if (bk.size() <= 6) std::sort(bk.begin(), bk.end());
                for (int v : bk) s << '.' << v;
            }
            s << ';';
        } else if (auto* p = o->getComponent<gimic4>()) {
            s << "pole" << int(p->okNo) << '=' << int(p->nowNo) << ';';
        } else if (auto* b = o->getComponent<gimic16>()) {
            // The device counts lamps only: which marked lamp is on does not matter.
            if (b->nowRampOn) ++(b->hitFlg ? lampsHit : lampsOther);
        } else if (auto* bar = o->getComponent<gimicbar>()) {
            // Nor which bar stands how many presses from its colour.
            Json now = field(bar, "nowColor");
            int n = now.is_number() ? now.get<int>() : 0;
            // The presses left until the bar shows its colour, kept within 0 to 4: hitBarColor 1
            // with nowColor 3 gives -2, which becomes 3. The extra + 5 is needed because % keeps
            // the minus sign in C++.
            barsOff.push_back(((int(bar->hitBarColor) - n) % 5 + 5) % 5);
        }
    });
    std::sort(barsOff.begin(), barsOff.end());
    s << "lamps" << lampsHit << '/' << lampsOther << "|bars";
    for (int v : barsOff) s << v;
    return s.str();
}

std::string Game::viewLook() const {
    std::ostringstream s;
    GameSceneManager* g = sceneManager();
    s << world().activeSceneName() << " background " << (g ? spriteOf(g->backGounrdImageObj.get()) : "");
    std::vector<std::string> objs;
    world().forEachObject([&](GameObject* o) {
        if (!o->activeInHierarchy()) return;
        if (auto* e = o->getComponent<EscapeObjManager>())
            objs.push_back(EscapeObjManager::objIdName(int(e->_objId)) +
                           (drawnSprite(o) ? " shown " : " hidden ") + spriteOf(o));
    });
    // Sorting makes the text independent of the order in which the world lists its objects.
    std::sort(objs.begin(), objs.end());
    for (auto& o : objs) s << "; " << o;
    return s.str();
}

std::string Game::sceneState() const {
    std::ostringstream s;
    // What is hidden keeps whatever it last showed until it shows again,
    // which sets it anew: only what is active counts. The clock and the
    // tutorial panel (gone once dismissed, and a visit without it keeps the
    // same lock-out) are no part of what a tap can meet.
    // An empty slot refuses every tap by itself, whatever its button says
    // (it is greyed or not by the last release of the bar).
    std::set<GameObject*> emptySlots;
    if (GameManager* gm = progress())
        for (int k = int(gm->items.size()); k < ItemController::ITEM_MAX; ++k)
            if (GameObject* slot = app::probe::slot(k)) emptySlots.insert(slot);
    std::function<void(GameObject*, int)> walk = [&](GameObject* o, int depth) {
        // Testing the object's own flag is enough: the walk starts at the roots and stops at
        // anything inactive, so whatever it reaches has only active parents.
        if (!o->activeSelf()) return;
        if (emptySlots.count(o)) {
            s << std::string(size_t(depth), ' ') << o->name() << " (empty slot)\n";
            return;
        }
        s << std::string(size_t(depth), ' ') << o->name();
        Vec3 p = o->localPosition();
        s << " @" << fmt(p.x) << ',' << fmt(p.y) << '\n';
        for (auto& c : o->components()) {
            if (!c->enabled) continue;
            Fields f;
            c->describe(f);
            s << std::string(size_t(depth) + 2, ' ') << c->typeName();
            for (const Fields::Entry& e : f.entries())
                if (e.name != "startedTime" && e.name != "tyutrialPanel") s << ' ' << e.name << '=' << e.write().dump();
            s << '\n';
        }
        for (auto& ch : o->children()) walk(ch.get(), depth + 1);
    };
    for (Scene* sc : world().scenes())
        for (auto& r : sc->roots()) walk(r.get(), 0);
    return s.str();
}

std::vector<int> Game::itemsOnPoles() const {
    std::vector<int> out;
    world().forEachObject([&](GameObject* o) {
        if (!o->activeInHierarchy()) return;
        if (auto* p = o->getComponent<gimic4>(); p && p->nowNo != ITEM_NON) out.push_back(int(p->nowNo));
    });
    return out;
}

std::optional<int> Game::selected() const { return app::probe::selectedItem(); }

// Flushing first closes off frames counted before this call: they go to the earlier list, or are
// dropped if there was none. The caller owns the list and must keep it alive until
// stopRecording().
void startRecording(std::vector<std::string>* lines) {
    gRec.flush();
    gRec.lines = lines;
}
void stopRecording() {
    // Writes the frames since the last tap, which would otherwise be missing from the end of the
    // script.
    gRec.flush();
    gRec.lines = nullptr;
}

}  // namespace kel::proof
