#include "Search.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <unordered_map>
#include <unordered_set>

#include "CommitWatch.h"
#include "Folding.h"
#include "ProcessRun.h"
#include "WorkerPool.h"
#include "app/GameProbe.h"
#include "objects/EscapeObjManager.h"
#include "scene/SceneData.h"
#include "state/Enums.h"

namespace kel::proof {
namespace {

struct Edge {
    int to;
    Action action;
};

struct Node {
    Record record;
    std::string key;
    Record base;                 // the record the view was loaded from
    std::vector<Action> suffix;  // taps in the view since it was loaded
    int parent = -1;
    int parentEdge = -1;  // index into the parent's edges
    int depth = 0;
    bool expanded = false;
    bool stuck = false;      // the game never came back to rest here
    bool lossNoted = false;  // an item the switches owe is missing here
    int crash = -1;          // a record a kill left: its entry in the crash list, reached from `parent`
    int kills = 0;           // kills on the way here (first found)
    std::vector<Edge> edges;
};

// A record a kill mid-step leaves, and the first step found to leave it.
struct CrashEntry {
    Record record;
    int from = -1;  // the state the step started from
    Action action;
    int commit = 0, of = 0;
    int state = -1;  // what continuing it gives (-1: not known yet)
};

// Distinct from -1, which marks a missing parent. Code that indexes nodes_ with an edge's target
// has to rule this value out first.
constexpr int kGoal = -2;

class Search {
public:
    Search(const app::Options& o, const SearchOptions& so, std::set<int> neverFold)
        : game_(o), so_(so), folding_(so.fold ? std::move(neverFold) : everyItem()) {
        game_.watchCommits(so_.crashes > 0);
        if (so_.wrapStores) game_.wrapStores(so_.wrapStores);
    }

    static std::set<int> everyItem() {
        std::set<int> all;
        for (const ItemEntry& item : content().items()) all.insert(item.no);
        return all;
    }

    /// Items folded somewhere that a tap then showed to matter after all.
    const std::set<int>& foldViolations() const { return foldViolations_; }

    SearchReport run() {
        SearchReport rep;
        if (!game_.startNewGame()) {
            rep.lines.push_back("the new game never reached an idle first cell");
            rep.lines.push_back(summary(rep));
            return rep;
        }
        add(game_.record(), game_.viewKey(), game_.record(), {}, -1, -1);
        const auto t0 = std::chrono::steady_clock::now();
        explore(0, so_.maxStates, t0);
        // Play is searched whole before any crash is: what a crash reaches
        // then is reached by no play, and leaves the verdicts of play alone.
        // So is each number of kills in a row before the next.
        playStates_ = nodes_.size();
        for (level_ = 1; level_ <= so_.crashes; ++level_) {
            const size_t from = nodes_.size();
            for (size_t c = 0; c < crashes_.size(); ++c) resolveCrash(c);
            if (nodes_.size() == from) break;
            explore(from, so_.maxStates > 0 ? from + size_t(so_.maxStates) : 0, t0);
        }
        if (so_.verbose)
            std::cerr << "taps with an item answered by the same tap without one: " << answeredByPlainTap_ << "\n";
        return report();
    }

private:
    // Expands every state from `next` on, new ones included, up to `bound` (0: none).
    void explore(size_t next, size_t bound, std::chrono::steady_clock::time_point t0) {
        // The workers are handed the states a batch at a time (one each until
        // the batch is done): large batches keep them busy to its end.
        const size_t batch = so_.jobs > 1 ? size_t(so_.jobs) * 64 : 1;
        while (next < nodes_.size()) {
            size_t end = std::min(nodes_.size(), next + batch);
            if (bound > 0) end = std::min(end, bound);
            if (end <= next) break;
            expandBatch(next, end);
            if (so_.verbose && (next / 200 != end / 200 || end == nodes_.size())) {
                double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
                std::cerr << "expanded " << end << " of " << nodes_.size() << " states, " << s << " s\n";
            }
            next = end;
        }
    }

    std::string stateKey(const Record& r, const std::string& view) const { return folding_.key(r) + "#" + view; }

    int add(const Record& r, const std::string& view, const Record& base, std::vector<Action> suffix,
            int parent, int parentEdge) {
        if (level_ == 0) unfolded_.insert(std::hash<std::string>{}(r.progressKey() + "#" + view));
        std::string key = stateKey(r, view);
        if (auto it = index_.find(key); it != index_.end()) return it->second;
        Node n;
        n.record = r;
        n.key = key;
        n.base = base;
        n.suffix = std::move(suffix);
        n.parent = parent;
        n.parentEdge = parentEdge;
        n.depth = parent >= 0 ? nodes_[size_t(parent)].depth + 1 : 0;
        n.kills = level_;
        nodes_.push_back(std::move(n));
        index_[key] = int(nodes_.size() - 1);
        return int(nodes_.size() - 1);
    }

    // Back at a state: its record loaded, then the taps it took inside the view.
    bool restore(int id) {
        Node& n = nodes_[size_t(id)];
        if (!(so_.loadScenes ? game_.restore(n.base) : game_.restoreQuick(n.base))) return false;
        for (const Action& a : n.suffix)
            if (!game_.act(a).idle) return false;
        return true;
    }

    // What one state's expansion found, worked out by the game alone so that
    // it can run in a worker process and be taken in by the search after.
    struct Tried {
        Action action;
        Outcome outcome;
        Record record;
        std::string view;
        std::string lost;  // items the switches owe that the bar and poles lack
        std::vector<CrashPoint> crashes;  // what a kill during it could leave
        int same = -1;     // an earlier one of the same expansion that ended alike
    };
    struct Expansion {
        bool restored = true, mismatch = false;
        std::string look;  // the view as loaded, when the state is a loaded view
        std::vector<std::string> notes;
        long roundTrips = 0, roundTripFailures = 0, processRuns = 0, restoreChecks = 0, restoreCheckFailures = 0;
        long answeredByPlainTap = 0;
        std::vector<Tried> tried;
        // A state a kill left: the view it loads as, or that it is no game
        // view at all (continue greyed: a new game only; the ending).
        std::string view;
        bool newGameOnly = false, ending = false;
    };

    // A record a kill left, continued from the title as a player would: false
    // when that is not a game view at rest (`x` says what it is instead).
    bool continueCrash(int id, Expansion& x, Record& got, std::string& view) {
        const Record& r = nodes_[size_t(id)].record;
        if (!game_.continueRecord(r)) {
            if (r.newGameFlg == 0)
                x.newGameOnly = true;
            else
                x.restored = false;
            return false;
        }
        if (game_.record().area == content().endingArea()) {
            x.ending = true;
            return false;
        }
        got = game_.record();
        view = game_.viewKey();
        return true;
    }

    Expansion compute(int id) {
        Expansion x;
        const bool entry = nodes_[size_t(id)].crash >= 0;
        Record continued;
        std::string continuedView;
        if (entry && !continueCrash(id, x, continued, continuedView)) return x;
        if (!restore(id)) {
            x.restored = false;
            return x;
        }
        const Node& n = nodes_[size_t(id)];
        if (so_.checkRestores) checkRestore(id, x);
        const std::string view = game_.viewKey();
        if (entry) {
            // The search's own load of the record must be what continue gives.
            x.view = view;
            x.mismatch = continuedView != view || continued != game_.record();
            if (x.mismatch)
                x.notes.push_back("  a crash record continues as " + continuedView + "\n  but loads as       " + view +
                                  "\n  " + n.record.text());
            return x;
        } else {
            x.mismatch = stateKey(n.record, view) != n.key;
        }
        if (x.mismatch && !entry) {
            std::string taps;
            for (const Action& a : n.suffix) taps += "; " + a.label;
            x.notes.push_back("  reached as " + n.key.substr(n.key.find('#') + 1) + "\n  loads as   " + view +
                              "\n  from " + n.base.text() + taps);
        }
        if (n.suffix.empty()) x.look = game_.viewLook();
        if (so_.roundTrip) roundTrip(id, x);
        std::vector<Action> acts = inPlayOrder(game_.actions());
        // Most taps leave the state as it was (an item the object ignores):
        // the game is then already where the next tap starts from, or there
        // with an item still selected (`lingering`), which the next tap's
        // own slot selects over, as a player picking another item does.
        bool atState = true;
        int lingering = -1;
        // Targets whose tap without an item never asked which item was
        // selected: with any item the same code runs, to the same end.
        std::map<std::pair<float, float>, size_t> blind;
        for (size_t k = 0; k < acts.size(); ++k) {
            const Action& a = acts[k];
            const bool itemTap = a.kind == Action::Tap && a.slot >= 0;
            auto same = itemTap ? blind.find({a.point.x, a.point.y}) : blind.end();
            if (same != blind.end() && !so_.checkRestores) {
                Tried t = x.tried[same->second];
                t.action = a;
                x.tried.push_back(std::move(t));
                ++x.answeredByPlainTap;
                continue;
            }
            if (atState && lingering >= 0 && (!itemTap || a.slot == lingering)) {
                Outcome let = game_.clearSelection(lingering);
                atState = let.idle && stateKey(game_.record(), game_.viewKey()) == n.key;
                lingering = -1;
            }
            if (!atState) {
                if (!restore(id)) break;
                lingering = -1;
            }
            const bool nextOtherSlot = k + 1 < acts.size() && acts[k + 1].kind == Action::Tap &&
                                       acts[k + 1].slot >= 0 && acts[k + 1].slot != a.slot;
            auto keep = [&] { return nextOtherSlot && stateKey(game_.record(), game_.viewKey()) == n.key; };
            Tried t;
            t.action = a;
            if (so_.checkRestores && lingering >= 0) checkOverSelection(id, a, x);
            CommitWatch* watch = game_.commits();
            if (watch) watch->mark();
            t.outcome = game_.act(t.action, keep);
            if (watch) t.crashes = watch->crashPoints();
            t.record = game_.record();
            t.view = game_.viewKey();
            if (t.outcome.idle && !t.outcome.ending) {
                std::vector<int> held = t.record.items;
                for (int v : game_.itemsOnPoles()) held.push_back(v);
                for (int v : lostItems(t.record, held)) t.lost += (t.lost.empty() ? "" : " ") + itemName(v);
            }
            atState = t.outcome.idle && !t.outcome.ending && stateKey(t.record, t.view) == n.key;
            lingering = t.outcome.keptSelection ? a.slot : -1;
            if (a.kind == Action::Tap && a.slot < 0 && t.outcome.idle && !t.outcome.ending &&
                !t.outcome.askedSelection)
                blind[{a.point.x, a.point.y}] = x.tried.size();
            if (same != blind.end()) {
                // Checked: played all the same, it must end where the plain tap did.
                const Tried& p = x.tried[same->second];
                ++x.restoreChecks;
                if (stateKey(p.record, p.view) != stateKey(t.record, t.view) || p.outcome.idle != t.outcome.idle) {
                    ++x.restoreCheckFailures;
                    x.notes.push_back("state " + std::to_string(id) + ": " + a.label +
                                      " ends elsewhere than the same tap without an item, which never asked for one");
                }
            }
            x.tried.push_back(std::move(t));
        }
        // Most actions end alike (where they began): said once, referred to after.
        std::unordered_map<std::string, int> ends;
        for (size_t k = 0; k < x.tried.size(); ++k) {
            Tried& t = x.tried[k];
            std::string end = t.record.key() + '#' + t.view + '#' + t.lost + '#' + std::to_string(t.outcome.idle) +
                              std::to_string(t.outcome.ending) + t.outcome.why;
            for (const CrashPoint& c : t.crashes)
                end += '#' + c.record.key() + ':' + std::to_string(c.commit) + '/' + std::to_string(c.of);
            auto [it, fresh] = ends.insert({std::move(end), int(k)});
            if (!fresh) t.same = it->second;
        }
        return x;
    }

    // A record a kill left, once continued: a way on to the state it is
    // (new, or known already), to a new game, or to the ending.
    void settleCrashState(int id, const Expansion& x) {
        Action cont;
        cont.kind = Action::BackContinue;
        cont.label = "continue";
        int to = kGoal;
        if (!x.restored) {
            nodes_[size_t(id)].stuck = true;  // never at rest, as any state
        } else if (x.newGameOnly) {
            cont.label = "new game (continue is greyed)";
            to = 0;
        } else if (!x.ending) {
            const Record r = nodes_[size_t(id)].record;
            to = add(r, x.view, r, {}, id, 0);
            loaded_.emplace(r.progressKey(), to);
        }
        Node& n = nodes_[size_t(id)];
        if (!n.stuck) n.edges.push_back({to, cont});
        n.expanded = true;
    }

    // A record some step commits on its way: continued from the title once
    // the states with as many kills behind them are searched, unless a state
    // loaded from the very same record is known by then.
    void noteCrash(int from, const Action& a, const CrashPoint& c) {
        if (level_ >= so_.crashes) return;
        auto [it, fresh] = crashIndex_.emplace(c.record.key(), crashes_.size());
        if (!fresh) return;
        CrashEntry e;
        e.record = c.record;
        e.from = from;
        e.action = a;
        e.commit = c.commit;
        e.of = c.of;
        crashes_.push_back(std::move(e));
    }

    void resolveCrash(size_t c) {
        CrashEntry& e = crashes_[c];
        if (e.state != -1) return;
        if (auto it = loaded_.find(e.record.progressKey()); it != loaded_.end()) {
            e.state = it->second;
            return;
        }
        Node n;
        n.record = e.record;
        n.base = e.record;
        n.key = "crash:" + e.record.key();  // a way on to the state continuing it gives
        n.parent = e.from;
        n.crash = int(c);
        n.depth = nodes_[size_t(e.from)].depth + 1;
        n.kills = level_;
        e.state = int(nodes_.size());
        index_[n.key] = e.state;
        nodes_.push_back(std::move(n));
    }

    void integrate(int id, Expansion&& x) {
        // What play reaches tells which objects, items and hint rows matter;
        // what only a crash reaches is searched for the ending alone.
        const bool play = level_ == 0;
        if (nodes_[size_t(id)].crash >= 0) {
            if (x.mismatch && ++restoreMismatches_ <= 5)
                notes_.push_back("state " + std::to_string(id) + ", a crash record, continues differently from its load");
            for (auto& note : x.notes) notes_.push_back(note);
            return settleCrashState(id, x);
        }
        if (!x.restored) {
            nodes_[size_t(id)].stuck = true;
            nodes_[size_t(id)].expanded = true;
            return;
        }
        if (x.mismatch && ++restoreMismatches_ <= 5)
            notes_.push_back(
                "state " + std::to_string(id) +
                " comes back different from how it was reached: " + nodes_[size_t(id)].record.text());
        if (!x.mismatch && nodes_[size_t(id)].suffix.empty())
            loaded_.emplace(nodes_[size_t(id)].base.progressKey(), id);
        if (!x.look.empty()) lookOf_[nodes_[size_t(id)].record.key()] = x.look;
        if (play) seenHintRow(id, nodes_[size_t(id)].record);
        roundTrips_ += x.roundTrips;
        roundTripFailures_ += x.roundTripFailures;
        processRuns_ += int(x.processRuns);
        restoreChecks_ += x.restoreChecks;
        restoreCheckFailures_ += x.restoreCheckFailures;
        answeredByPlainTap_ += x.answeredByPlainTap;
        for (auto& note : x.notes) notes_.push_back(note);
        std::map<std::string, int> plainResult;  // target -> state its tap without an item led to
        std::vector<int> toOf(x.tried.size(), kGoal);
        for (size_t k = 0; k < x.tried.size(); ++k) {
            Tried& t = x.tried[k];
            const Action& a = t.action;
            const Outcome& o = t.outcome;
            if (a.kind == Action::Tap && play) markObject(a.label);
            int to;
            const int edgeNo = int(nodes_[size_t(id)].edges.size());
            if (t.same >= 0) {
                to = toOf[k] = toOf[size_t(t.same)];
                noteUse(id, a, to, plainResult, play);
                nodes_[size_t(id)].edges.push_back({to, a});
                continue;
            }
            for (const CrashPoint& c : t.crashes) noteCrash(id, a, c);
            if (o.ending) {
                to = kGoal;
                endingReached_ = true;
            } else if (!o.idle) {
                to = add(t.record, "stuck:" + o.why + ":" + t.view, t.record, {}, id, edgeNo);
                nodes_[size_t(to)].stuck = true;
                nodes_[size_t(to)].expanded = true;
            } else {
                const Node& from = nodes_[size_t(id)];
                const bool newView = t.record.area != from.record.area || a.kind == Action::BackContinue;
                std::vector<Action> suffix;
                if (!newView) {
                    suffix = from.suffix;
                    suffix.push_back(a);
                }
                Record base = newView ? t.record : from.base;
                to = add(t.record, t.view, base, std::move(suffix), id, edgeNo);
                if (play) largest_ = std::max<long>(largest_, long(t.record.items.size()));
            }
            if (play && !t.lost.empty() && to >= 0 && !nodes_[size_t(to)].lossNoted) {
                nodes_[size_t(to)].lossNoted = true;
                ++lossStates_;
                if (lossStates_ <= 5)
                    notes_.push_back("item lost (" + t.lost + ") by " + a.label + " from state " +
                                     std::to_string(id) + ": now " + t.record.text());
            }
            toOf[k] = to;
            noteUse(id, a, to, plainResult, play);
            if (play && to >= 0 && o.idle && !o.ending) seenHintRow(to, t.record);
            nodes_[size_t(id)].edges.push_back({to, a});
        }
        nodes_[size_t(id)].expanded = true;
    }

    // Several states at once, each worker a copy of this process. The
    // workers take the states one at a time from a shared count, so that a
    // worker that drew slow states does not hold the others up.
    void expandBatch(size_t from, size_t to) {
        if (so_.jobs <= 1 || to - from < 2) {
            for (size_t id = from; id < to; ++id) integrate(int(id), compute(int(id)));
            return;
        }
        // Forked once, at the first batch worth sharing: the workers keep
        // their game loaded, and a state costs a message each way.
        if (!pool_)
            pool_ = std::make_unique<WorkerPool>(so_.jobs, [this](const std::string& r) { return answer(r); });
        std::vector<std::string> requests;
        for (size_t id = from; id < to; ++id) requests.push_back(request(id));
        std::vector<std::optional<std::string>> answers = pool_->run(requests);
        bool failed = false;
        for (size_t id = from; id < to; ++id) {
            std::optional<Expansion> x;
            if (const auto& a = answers[id - from]) x = expansionFrom(*a);
            if (!x) failed = true;
            integrate(int(id), x ? std::move(*x) : compute(int(id)));
        }
        if (failed) notes_.push_back("a worker of the search failed; its states were explored here");
    }

    // A state as a worker needs it: what compute() reads of it.
    std::string request(size_t id) const {
        const Node& n = nodes_[id];
        Json suffix = Json::array();
        for (const Action& a : n.suffix) suffix.push_back(toJson(a));
        Json j = {{"id", id}, {"record", toJson(n.record)}, {"key", n.key}, {"base", toJson(n.base)},
                  {"suffix", suffix}, {"crash", n.crash}};
        if (auto look = lookOf_.find(n.record.key()); look != lookOf_.end()) j["look"] = look->second;
        return j.dump();
    }

    // In a worker: the state taken in, expanded, and its expansion sent back.
    std::string answer(const std::string& request) {
        Json j = Json::parse(request, nullptr, false);
        if (!j.is_object()) return "null";
        const size_t id = j["id"].get<size_t>();
        if (nodes_.size() <= id) nodes_.resize(id + 1);
        Node& n = nodes_[id];
        n.record = recordFrom(j["record"]);
        n.key = j["key"].get<std::string>();
        n.base = recordFrom(j["base"]);
        n.suffix.clear();
        for (const Json& a : j["suffix"]) n.suffix.push_back(actionFrom(a));
        n.crash = j["crash"].get<int>();
        if (j.contains("look")) lookOf_[n.record.key()] = j["look"].get<std::string>();
        return toJson(compute(int(id))).dump();
    }

    static std::optional<Expansion> expansionFrom(const std::string& text) {
        Json j = Json::parse(text, nullptr, false);
        if (!j.is_array()) return std::nullopt;
        try {
            return fromJson(j);
        } catch (const Json::exception&) {
            return std::nullopt;
        }
    }

    static Json toJson(const Record& r) {
        return {r.area, r.lastArea, r.launchCount, r.newGameFlg, r.firstFlg, r.switches, r.items};
    }
    static Record recordFrom(const Json& j) {
        Record r;
        r.area = j[0];
        r.lastArea = j[1];
        r.launchCount = j[2];
        r.newGameFlg = j[3];
        r.firstFlg = j[4];
        r.switches = j[5].get<std::vector<int>>();
        r.items = j[6].get<std::vector<int>>();
        return r;
    }
    static Json toJson(const Action& a) {
        return {int(a.kind), a.point.x, a.point.y, a.slot, a.first, a.second, a.label};
    }
    static Action actionFrom(const Json& j) {
        Action a;
        a.kind = Action::Kind(j[0].get<int>());
        a.point = {j[1].get<float>(), j[2].get<float>(), 0};
        a.slot = j[3];
        a.first = j[4];
        a.second = j[5];
        a.label = j[6];
        return a;
    }
    static Json toJson(const Expansion& x) {
        Json tried = Json::array();
        for (const Tried& t : x.tried)
            if (t.same >= 0)
                tried.push_back({toJson(t.action), t.same});
            else
                tried.push_back({toJson(t.action),
                                 {t.outcome.idle, t.outcome.ending, t.outcome.wasSelected, t.outcome.selectedSlot,
                                  t.outcome.why},
                                 toJson(t.record),
                                 t.view,
                                 t.lost,
                                 crashesJson(t.crashes)});
        return {x.restored,   x.mismatch,          x.look,        x.notes,
                x.roundTrips, x.roundTripFailures, x.processRuns, tried,
                x.restoreChecks, x.restoreCheckFailures, x.answeredByPlainTap, x.view,
                x.newGameOnly, x.ending};
    }
    static Json crashesJson(const std::vector<CrashPoint>& cs) {
        Json out = Json::array();
        for (const CrashPoint& c : cs) out.push_back({toJson(c.record), c.commit, c.of});
        return out;
    }
    static Expansion fromJson(const Json& j) {
        Expansion x;
        x.restored = j[0];
        x.mismatch = j[1];
        x.look = j[2];
        x.notes = j[3].get<std::vector<std::string>>();
        x.roundTrips = j[4];
        x.roundTripFailures = j[5];
        x.processRuns = j[6];
        x.restoreChecks = j[8];
        x.restoreCheckFailures = j[9];
        x.answeredByPlainTap = j[10];
        x.view = j[11].get<std::string>();
        x.newGameOnly = j[12];
        x.ending = j[13];
        for (const Json& t : j[7]) {
            Tried tr;
            if (t.size() == 2) {
                tr = x.tried[t[1].get<size_t>()];
                tr.same = t[1];
                tr.action = actionFrom(t[0]);
                x.tried.push_back(std::move(tr));
                continue;
            }
            tr.action = actionFrom(t[0]);
            const Json& o = t[1];
            tr.outcome = {o[0].get<bool>(), o[1].get<bool>(), o[2].get<bool>(), o[3].get<int>(), false,
                          o[4].get<std::string>()};
            tr.record = recordFrom(t[2]);
            tr.view = t[3];
            tr.lost = t[4].get<std::string>();
            for (const Json& c : t[5]) tr.crashes.push_back({recordFrom(c[0]), c[1].get<int>(), c[2].get<int>()});
            x.tried.push_back(std::move(tr));
        }
        return x;
    }

    // Which object a tap aimed at, and whether taps or items ever changed anything.
    void markObject(const std::string& label) {
        std::string name = label.substr(0, label.find(' '));
        if (auto v = EscapeObjManager::objIdFromName(name)) tappedObjects_.insert(*v);
    }
    // `play`: a use that counts for the objects and items that matter; the
    // folding is checked on every tap all the same.
    void noteUse(int from, const Action& a, int to, std::map<std::string, int>& plain, bool play) {
        if (to == from) return;
        const std::string name = a.label.substr(0, a.label.find(' '));
        if (a.kind == Action::Tap) {
            if (auto v = EscapeObjManager::objIdFromName(name); v && play) usefulObjects_.insert(*v);
            if (a.slot < 0) {
                plain[name] = to;
            } else {
                const int item = nodes_[size_t(from)].record.items[size_t(a.slot)];
                auto it = plain.find(name);
                if (it == plain.end() || it->second != to) {
                    if (play) usefulItems_.insert(item);
                    if (isSpent(from, item)) foldViolations_.insert(item);
                }
            }
        } else if (a.kind == Action::Combine) {
            const auto& items = nodes_[size_t(from)].record.items;
            if (play) {
                usefulItems_.insert(items[size_t(a.first)]);
                usefulItems_.insert(items[size_t(a.second)]);
            }
            for (int item : {items[size_t(a.first)], items[size_t(a.second)]})
                if (isSpent(from, item)) foldViolations_.insert(item);
        }
    }

    bool isSpent(int id, int item) const {
        auto s = folding_.spent(nodes_[size_t(id)].record);
        return std::find(s.begin(), s.end(), item) != s.end();
    }

    int hintRow(const Record& r) const {
        const auto& table = hintTable();
        auto sw = [&](int i) { return i >= 0 && i < int(r.switches.size()) ? r.switches[size_t(i)] : 0; };
        for (size_t i = 0; i < table.size(); ++i)
            if (hintFits(table[i], sw)) return int(i);
        return int(table.size());  // every row passed: no hint
    }
    // A hint row shown by a record reached as state `id`: the state's own
    // record or one folded into it, whose spent switches the row may read.
    void seenHintRow(int id, const Record& r) {
        const int row = hintRow(r);
        if (hintSeen_.insert({row, id}).second) hintRows_[row].push_back({id, r});
    }

    // The actions in the order that lets the most of them start where the
    // last one left the game: taps without an item and the other actions
    // first, then the taps with an item, target by target, each target's
    // slots turned so that its first differs from the one before it.
    static std::vector<Action> inPlayOrder(const std::vector<Action>& acts) {
        std::vector<Action> out;
        std::vector<std::vector<Action>> byTarget;
        std::map<std::pair<float, float>, size_t> targetOf;
        for (const Action& a : acts) {
            if (a.kind != Action::Tap || a.slot < 0) {
                out.push_back(a);
                continue;
            }
            auto [it, fresh] = targetOf.insert({{a.point.x, a.point.y}, byTarget.size()});
            if (fresh) byTarget.emplace_back();
            byTarget[it->second].push_back(a);
        }
        int last = -1;
        for (auto& group : byTarget) {
            if (group.size() > 1 && group.front().slot == last)
                std::rotate(group.begin(), group.begin() + 1, group.end());
            for (const Action& a : group) out.push_back(a);
            last = group.back().slot;
        }
        return out;
    }

    // A tap with an item played over another item left selected, against the
    // same tap from the state itself: the game must end up the same.
    void checkOverSelection(int id, const Action& a, Expansion& x) {
        ++x.restoreChecks;
        Outcome over = game_.act(a);
        const std::string overState = game_.sceneState();
        const Record overRecord = game_.record();
        bool ok = restore(id);
        Outcome plain = game_.act(a);
        if (ok && over.idle == plain.idle && overRecord == game_.record() && overState == game_.sceneState())
            ;
        else {
            ++x.restoreCheckFailures;
            std::string where = over.idle != plain.idle ? "rest" : overRecord != game_.record() ? "progress" : "scene";
            if (where == "scene") {
                std::istringstream sa(overState), sb(game_.sceneState());
                std::string la, lb;
                while (std::getline(sa, la) && std::getline(sb, lb) && la == lb) {
                }
                where += ":\n    over: " + la + "\n    from the state: " + lb;
            }
            x.notes.push_back("state " + std::to_string(id) + ": " + a.label +
                              " over another selected item ends elsewhere than from the state itself (" + where +
                              ")");
        }
        // Back where the search expects the game: the state, the item left selected.
        restore(id);
    }

    // The state as the quick restore left it against the same state through
    // a new session and a scene load: every object and field alike.
    void checkRestore(int id, Expansion& x) {
        const Node& n = nodes_[size_t(id)];
        const std::string quick = game_.sceneState();
        ++x.restoreChecks;
        bool ok = game_.restore(n.base);
        for (const Action& a : n.suffix) ok = ok && game_.act(a).idle;
        const std::string loaded = game_.sceneState();
        if (ok && quick == loaded) return;
        ++x.restoreCheckFailures;
        std::istringstream a(quick), b(loaded);
        std::string la, lb;
        int line = 0;
        while (true) {
            bool ga = bool(std::getline(a, la)), gb = bool(std::getline(b, lb));
            ++line;
            if (!ga && !gb) break;
            if (la != lb || ga != gb) break;
        }
        x.notes.push_back("state " + std::to_string(id) + " restored in the view differs from its load at line " +
                          std::to_string(line) + ":\n  in the view: " + la + "\n  loaded:      " + lb +
                          "\n  " + n.record.text());
    }

    // Save, a new session on the same store, continue: the same progress and view.
    void roundTrip(int id, Expansion& x) {
        const Node& n = nodes_[size_t(id)];
        Record expect = game_.record();
        // Items on the poles of an unsolved device come back to the bar.
        // Once the device is solved they stay on the poles for good.
        if (expect.switches.size() > size_t(EVSW_ITEM_DRIVER) && expect.switches[EVSW_ITEM_DRIVER] == NON)
            for (int v : game_.itemsOnPoles()) expect.items.push_back(v);
        ++x.roundTrips;
        bool ok = game_.restartAndContinue(false);
        std::string why;
        if (!ok) why = "the continued game never came to rest";
        Record got = game_.record();
        // Only the order of the items is forgiven: 3, 5 against 5, 3 passes, while any other field
        // that differs still fails.
        if (ok && got != expect) {
            // The poles give back in the order the view was entered with.
            Record a = got, b = expect;
            std::sort(a.items.begin(), a.items.end());
            std::sort(b.items.begin(), b.items.end());
            if (a != b) why = "progress " + got.text() + ", expected " + expect.text();
        }
        if (ok && why.empty() && game_.selected().value_or(0) != 0) why = "an item is still selected";
        if (ok && why.empty()) {
            // Looks are noted by integrate under the full record key, so this compares only with a
            // loaded view that was taken in earlier. Without one the look goes unchecked here.
            auto look = lookOf_.find(got.key());
            if (look != lookOf_.end() && look->second != game_.viewLook())
                why = "the view shows " + game_.viewLook() + ", expected " + look->second;
        }
        // The sample: every seventh state that is a loaded view, the first so many of them.
        if (ok && why.empty() && n.suffix.empty() && id % 7 == 0 && id / 7 < so_.processSample) {
            ++x.processRuns;
            why = processRoundTrip(got, game_.viewLook());
        }
        if (!why.empty()) {
            ++x.roundTripFailures;
            x.notes.push_back("round trip of state " + std::to_string(id) + " (" + n.record.text() +
                              "): " + why);
        }
        if (!restore(id)) x.restored = false;
    }

    // The same through real processes: the record in a store file, the game
    // started on it with a script that continues and dumps.
    std::string processRoundTrip(const Record& r, const std::string& look) {
        if (so_.gameBinary.empty()) return {};
        return continueInProcess(so_.gameBinary, r, look);
    }

    // One step of a way through the search: the action into a state, or a
    // kill mid-step that leaves a record (an entry of the crash list).
    struct Step {
        int node = -1, crash = -1;
    };
    std::vector<Step> stepsTo(int id) const {
        std::vector<Step> out;
        for (int at = id; at >= 0 && nodes_[size_t(at)].parent >= 0; at = nodes_[size_t(at)].parent) {
            const Node& n = nodes_[size_t(at)];
            if (n.crash >= 0)
                out.push_back({-1, n.crash});
            else if (nodes_[size_t(n.parent)].crash < 0)  // else reached by the kill's continue
                out.push_back({at, -1});
        }
        std::reverse(out.begin(), out.end());
        return out;
    }
    std::string crashLabel(const CrashEntry& e) const {
        return e.action.label + ", killed after commit " + std::to_string(e.commit) + " of " + std::to_string(e.of) +
               ", then continue";
    }
    std::string pathText(const std::vector<Step>& steps) const {
        std::string out = "new game";
        for (const Step& s : steps)
            out += "; " + (s.crash >= 0 ? crashLabel(crashes_[size_t(s.crash)])
                                        : nodes_[size_t(nodes_[size_t(s.node)].parent)]
                                              .edges[size_t(nodes_[size_t(s.node)].parentEdge)]
                                              .action.label);
        return out;
    }

    // The lines of a recorded step that play its first `frames` frames (a tap
    // is a press and a release, a frame each).
    static std::vector<std::string> firstFrames(const std::vector<std::string>& lines, long frames) {
        std::vector<std::string> out;
        for (const std::string& l : lines) {
            if (frames <= 0) break;
            if (l.rfind("frames ", 0) == 0) {
                const long n = std::stol(l.substr(7));
                out.push_back("frames " + std::to_string(std::min(n, frames)));
                frames -= n;
            } else if (l.rfind("tap ", 0) == 0) {
                out.push_back(frames >= 2 ? l : "press " + l.substr(4));
                frames -= 2;
            } else {
                out.push_back(l);
            }
        }
        return out;
    }

    // A kill mid-step played again: the step up to the frame whose end made
    // the commit, the kill, and continue. False (and nothing written) when
    // the step no longer commits that record there, or another commit
    // follows in the same frame, which no script can stop between.
    bool writeCrash(std::ostream& out, const CrashEntry& e) {
        CommitWatch* watch = game_.commits();
        if (!watch) return false;
        watch->mark();
        const uint64_t start = game_.engine().frameCount();
        std::vector<std::string> lines;
        startRecording(&lines);
        game_.act(e.action);
        stopRecording();
        const auto& commits = watch->commits();
        if (int(commits.size()) != e.of || commits[size_t(e.commit - 1)].record != e.record) return false;
        const uint64_t at = commits[size_t(e.commit - 1)].frame;
        if (size_t(e.commit) < commits.size() && commits[size_t(e.commit)].frame == at) return false;
        for (auto& l : firstFrames(lines, long(at - start))) out << l << "\n";
        out << "kill\n";
        lines.clear();
        startRecording(&lines);
        const bool ok = game_.continueRecord(e.record);
        stopRecording();
        for (auto& l : lines) out << l << "\n";
        return ok;
    }

    // The way to a state (or, `crash` given, to a kill that leaves a record)
    // played again from a new game, as the script will play it.
    void writeScript(const std::vector<Step>& steps, const std::string& file, const std::string& head,
                     const Record& last) {
        std::ofstream out(file);
        out << head;
        std::vector<std::string> lines;
        startRecording(&lines);
        game_.startNewGame();
        stopRecording();
        for (auto& l : lines) out << l << "\n";
        bool crashed = false;
        Record at = last;
        for (const Step& s : steps) {
            if (s.crash >= 0) {
                const CrashEntry& e = crashes_[size_t(s.crash)];
                const Record before = game_.record();
                out << "# " << crashLabel(e) << "\n";
                if (writeCrash(out, e)) {
                    crashed = true;
                    continue;
                }
                // The script ends where that step begins.
                out << "# This kill falls between two commits of one frame, where no script\n"
                       "# can stop: the record it leaves is in "
                    << file << ".save.json\n# (kelvarro --write-save FILE, then continue).\n";
                writeSave(e.record, file + ".save.json");
                at = before;
                break;
            }
            const Node& n = nodes_[size_t(s.node)];
            const Edge& e = nodes_[size_t(n.parent)].edges[size_t(n.parentEdge)];
            out << "# " << e.action.label << "\n";
            lines.clear();
            startRecording(&lines);
            game_.act(e.action);
            stopRecording();
            for (auto& l : lines) out << l << "\n";
        }
        out << "expect area " << areaName(at.area) << "\n";
        out << "expect items";
        for (int v : at.items) out << ' ' << itemName(v);
        out << "\n";
        // After a kill, what the record holds is the point: every switch too.
        for (size_t i = 0; crashed && i < at.switches.size(); ++i)
            if (at.switches[i] != NON)
                out << "expect switch " << eventSwitchName(int(i)) << ' ' << evswName(at.switches[i]) << "\n";
    }

    void writeScript(int id, const std::string& file, const std::string& why) {
        writeScript(stepsTo(id), file,
                    "# The shortest way from a fresh install to a state from which the\n"
                    "# ending can no longer be reached: " +
                        why + "\n# " + nodes_[size_t(id)].record.text() + "\n",
                    nodes_[size_t(id)].record);
    }

    static void writeSave(const Record& r, const std::string& file) {
        std::ofstream j(file);
        Json rec = {{"NOW_AREANO", r.area},          {"LAST_AREANO", r.lastArea},
                    {"LAUNCH_COUNT", r.launchCount}, {"NEWGAME_FLG", r.newGameFlg},
                    {"FIRST_FLG", r.firstFlg},       {"EVENTSWITCH", r.switches},
                    {"ITEMS", r.items}};
        j << rec.dump(2) << "\n";
    }

    // Records a kill mid-step leaves from which the ending cannot be reached,
    // and states reached only after a crash that cannot reach it either.
    void reportCrashes(SearchReport& rep, const std::vector<char>& good, bool scriptTaken) {
        auto& L = rep.lines;
        rep.crashRecords = long(crashes_.size());
        long continued = 0;  // records no state was loaded from, continued from the title
        for (size_t i = playStates_; i < nodes_.size(); ++i) continued += nodes_[i].crash >= 0;
        rep.crashStates = long(nodes_.size() - playStates_) - continued;
        int first = -1;
        long singleKill = 0;  // faults a kill in play leaves, the others a kill after kills
        for (size_t c = 0; c < crashes_.size(); ++c) {
            const int s = crashes_[c].state;
            if (s < 0 || good[size_t(s)]) continue;
            ++rep.crashFaults;
            // The one shown is the nearest to a new game that a single kill
            // leaves; a kill after a kill only where there is none.
            auto rank = [&](size_t k) {
                const Node& from = nodes_[size_t(crashes_[k].from)];
                return std::make_pair(from.kills, from.depth);
            };
            if (nodes_[size_t(crashes_[c].from)].kills == 0) ++singleKill;
            if (first < 0 || rank(c) < rank(size_t(first))) first = int(c);
        }
        int firstLock = -1;
        // The state a crash record continues as is the record's own verdict.
        for (size_t i = playStates_; i < nodes_.size(); ++i)
            if (!good[i] && nodes_[i].crash < 0 && nodes_[size_t(nodes_[i].parent)].crash < 0) {
                ++rep.crashSoftLocks;
                if (firstLock < 0 || nodes_[i].depth < nodes_[size_t(firstLock)].depth) firstLock = int(i);
            }
        L.push_back("crash records " + std::to_string(rep.crashRecords) + " (" + std::to_string(rep.crashStates) +
                    " new states), unwinnable after a crash: " + std::to_string(rep.crashFaults));
        long unexplored = 0;
        for (size_t i = playStates_; i < nodes_.size(); ++i) unexplored += !nodes_[i].expanded;
        if (unexplored)
            L.push_back("bounded: " + std::to_string(unexplored) + " states after a crash not explored");
        if (so_.verbose)
            std::cerr << "crash records: " << rep.crashRecords - continued << " loaded states already, " << continued
                      << " continued from the title\n";
        if (first >= 0 && so_.crashes > 1)
            L.push_back("  of them left by a single kill in play: " + std::to_string(singleKill) +
                        ", the others by a kill in a game continued after a kill");
        if (first >= 0) {
            const CrashEntry& e = crashes_[size_t(first)];
            std::vector<Step> steps = stepsTo(e.from);
            steps.push_back({-1, first});
            L.push_back("unwinnable after a crash: " + e.action.label + " from state " + std::to_string(e.from) +
                        " at depth " + std::to_string(nodes_[size_t(e.from)].depth) + ", killed after commit " +
                        std::to_string(e.commit) + " of " + std::to_string(e.of) + ", leaves " + e.record.text());
            L.push_back("  path: " + pathText(steps));
            if (!so_.scriptOut.empty()) {
                const std::string file = scriptTaken ? so_.scriptOut + ".crash.drive" : so_.scriptOut;
                writeScript(steps, file,
                            "# The shortest way from a fresh install to a kill that leaves a record\n"
                            "# from which the ending can no longer be reached (the record is also in\n# " +
                                file + ".save.json):\n# " + e.record.text() + "\n",
                            e.record);
                writeSave(e.record, file + ".save.json");
                L.push_back("crash path written to " + file);
                scriptTaken = true;
            }
        }
        if (firstLock >= 0) {
            const Node& n = nodes_[size_t(firstLock)];
            L.push_back("soft-locks reached only after a crash: " + std::to_string(rep.crashSoftLocks) + "; state " +
                        std::to_string(firstLock) + ": " + n.record.text());
            L.push_back("  path: " + pathText(stepsTo(firstLock)));
            if (!so_.scriptOut.empty()) {
                const std::string file = scriptTaken ? so_.scriptOut + ".after-crash.drive" : so_.scriptOut;
                writeScript(firstLock, file, "reached only after a crash");
                L.push_back("soft-lock path written to " + file);
            }
        }
    }

    SearchReport report() {
        SearchReport rep;
        const size_t N = nodes_.size();
        // Which states can still reach the ending, or a state not yet explored
        // (a bounded run cannot call those lost).
        std::vector<std::vector<int>> back(N);
        std::vector<char> good(N, 0);
        std::deque<int> q;
        std::set<std::pair<int, int>> edges;
        for (size_t i = 0; i < N; ++i) {
            const Node& n = nodes_[i];
            if (!n.expanded) {
                good[i] = 1;
                q.push_back(int(i));
                if (i < playStates_) ++rep.unexpanded;
            }
            for (const Edge& e : n.edges) {
                if (e.to == int(i)) continue;
                if (i < playStates_) edges.insert({int(i), e.to});
                if (e.to == kGoal) {
                    if (!good[i]) {
                        good[i] = 1;
                        q.push_back(int(i));
                    }
                } else {
                    back[size_t(e.to)].push_back(int(i));
                }
            }
        }
        // Distance to the ending along forward edges, for the hint check.
        std::vector<int> toGoal(N, -1);
        std::deque<int> gq;
        for (size_t i = 0; i < N; ++i)
            for (const Edge& e : nodes_[i].edges)
                if (e.to == kGoal && toGoal[i] < 0) {
                    toGoal[i] = 1;
                    gq.push_back(int(i));
                }
        while (!gq.empty()) {
            int at = gq.front();
            gq.pop_front();
            for (int p : back[size_t(at)])
                if (toGoal[size_t(p)] < 0) {
                    toGoal[size_t(p)] = toGoal[size_t(at)] + 1;
                    gq.push_back(p);
                }
        }
        while (!q.empty()) {
            int at = q.front();
            q.pop_front();
            for (int p : back[size_t(at)])
                if (!good[size_t(p)]) {
                    good[size_t(p)] = 1;
                    q.push_back(p);
                }
        }
        int firstLock = -1;
        for (size_t i = 0; i < playStates_; ++i) {
            if (nodes_[i].stuck) ++rep.stuck;
            if (!good[i]) {
                ++rep.softLocks;
                if (firstLock < 0 || nodes_[i].depth < nodes_[size_t(firstLock)].depth) firstLock = int(i);
            }
        }
        rep.states = long(playStates_);
        rep.unfolded = long(unfolded_.size());
        rep.edges = long(edges.size());
        rep.largestInventory = largest_;
        rep.endingReached = endingReached_;
        rep.restoreMismatches = restoreMismatches_;
        rep.roundTripFailures = roundTripFailures_;
        auto& L = rep.lines;
        L.push_back(std::string("ending reached: ") + (endingReached_ ? "yes" : "no"));
        if (rep.unexpanded)
            L.push_back("bounded: " + std::to_string(rep.unexpanded) + " states not explored");
        if (firstLock >= 0) {
            const Node& n = nodes_[size_t(firstLock)];
            std::string why = n.stuck ? "the game never comes back to rest" : "no way leads to the ending";
            L.push_back("soft-lock: state " + std::to_string(firstLock) + " at depth " +
                        std::to_string(n.depth) + ", " + why + ": " + n.record.text());
            if (!so_.scriptOut.empty()) {
                writeScript(firstLock, so_.scriptOut, why);
                L.push_back("soft-lock path written to " + so_.scriptOut);
            }
        }
        // Objects and items that never made a difference.
        std::string never, idle;
        for (const ObjectEntry& o : content().objects()) {
            const int v = o.id;
            if (!tappedObjects_.count(v))
                never += " " + EscapeObjManager::objIdName(v);
            else if (!usefulObjects_.count(v))
                idle += " " + EscapeObjManager::objIdName(v);
        }
        L.push_back("objects never met:" + (never.empty() ? std::string(" none") : never));
        L.push_back("objects whose taps never changed anything:" +
                    (idle.empty() ? std::string(" none") : idle));
        std::set<int> carried;
        for (size_t i = 0; i < playStates_; ++i)
            for (int v : nodes_[i].record.items) carried.insert(v);
        std::string unused, neverCarried;
        for (const ItemEntry& item : content().items()) {
            const int v = item.no;
            if (!carried.count(v))
                neverCarried += " " + itemName(v);
            else if (!usefulItems_.count(v))
                unused += " " + itemName(v);
        }
        L.push_back("items never carried:" + (neverCarried.empty() ? std::string(" none") : neverCarried));
        L.push_back("items never used:" + (unused.empty() ? std::string(" none") : unused));
        // Hint rows: reached, and pointing at progress still to be made.
        const auto& table = hintTable();
        std::string missing, wrong;
        for (size_t row = 0; row <= table.size(); ++row) {
            auto it = hintRows_.find(int(row));
            if (it == hintRows_.end()) {
                missing += " " + std::to_string(row + 1);
                continue;
            }
            if (row == table.size()) continue;
            for (const HintSeen& seen : it->second) {
                const int id = seen.state;
                if (toGoal[size_t(id)] < 0) continue;  // a soft-lock speaks for itself
                if (!hintLeadsOn(id, seen.record, table[row], toGoal)) {
                    wrong += " " + std::to_string(row + 1) + " (state " + std::to_string(id) + ")";
                    break;
                }
            }
        }
        L.push_back("hint rows never reached:" + (missing.empty() ? std::string(" none") : missing));
        L.push_back("hint rows reached where they point at nothing left to do:" +
                    (wrong.empty() ? std::string(" none") : wrong));
        rep.hintRowsMissing = !missing.empty();
        rep.hintRowsWrong = !wrong.empty();
        L.push_back("states where an item the switches owe is missing: " + std::to_string(lossStates_));
        rep.itemLosses = lossStates_;
        if (so_.roundTrip)
            L.push_back("round trips " + std::to_string(roundTrips_) + " (" + std::to_string(processRuns_) +
                        " through processes), failures " + std::to_string(roundTripFailures_));
        if (so_.checkRestores)
            L.push_back("restores in the view checked against a load: " + std::to_string(restoreChecks_) +
                        ", different " + std::to_string(restoreCheckFailures_));
        rep.restoreCheckFailures = restoreCheckFailures_;
        if (so_.crashes) reportCrashes(rep, good, firstLock >= 0 && !so_.scriptOut.empty());
        for (auto& n : notes_) L.push_back(n);
        L.push_back("unfolded states " + std::to_string(rep.unfolded) + " (each record reached, before folding)");
        L.push_back(summary(rep));
        return rep;
    }

    // A hint is right when the switch it reads changes on some shortest way
    // to the ending (of several equally short ways any will do). A switch
    // of an item spent in the record never changes: nothing needs it.
    bool hintLeadsOn(int id, const Record& shownBy, const HintRow& row, const std::vector<int>& toGoal) const {
        std::vector<std::pair<int, int>> watch;
        std::set<int> frozen;
        for (int item : folding_.spent(shownBy))
            if (const ItemEntry* e = content().item(item)) frozen.insert(e->sw);
        auto value = [](const Record& r, int sw) {
            return sw >= 0 && sw < int(r.switches.size()) ? r.switches[size_t(sw)] : 0;
        };
        for (int sw : {row.sw, row.orSw})
            if (sw >= 0 && !frozen.count(sw)) watch.push_back({sw, value(shownBy, sw)});
        if (watch.empty()) return false;
        std::vector<int> stack{id};
        std::set<int> seen{id};
        while (!stack.empty()) {
            const int at = stack.back();
            stack.pop_back();
            const Node& n = nodes_[size_t(at)];
            // A state's spent switches hold whatever its first record had:
            // no change can be read from them.
            std::set<int> unread;
            for (int item : folding_.spent(n.record))
                if (const ItemEntry* e = content().item(item)) unread.insert(e->sw);
            for (const auto& [sw, start] : watch)
                if (!unread.count(sw) && value(n.record, sw) != start) return true;
            for (const Edge& e : n.edges)
                if (e.to >= 0 && toGoal[size_t(e.to)] >= 0 && toGoal[size_t(e.to)] == toGoal[size_t(at)] - 1 &&
                    seen.insert(e.to).second)
                    stack.push_back(e.to);
        }
        return false;
    }

public:
    // Closes the report, also when the new game could not be started.
    static std::string summary(const SearchReport& r) {
        return "states " + std::to_string(r.states) + ", edges " + std::to_string(r.edges) + ", soft-locks " +
               std::to_string(r.softLocks) + ", largest inventory " + std::to_string(r.largestInventory);
    }

private:
    Game game_;
    SearchOptions so_;
    std::vector<Node> nodes_;
    std::unordered_map<std::string, int> index_;
    Folding folding_;
    std::set<int> foldViolations_;
    // Records left by kills mid-step, by their record; states loaded from
    // exactly a record, by the record (what continuing it gives).
    std::vector<CrashEntry> crashes_;
    std::unordered_map<std::string, size_t> crashIndex_;
    std::unordered_map<std::string, int> loaded_;
    size_t playStates_ = 0;  // the states play reaches come first
    int level_ = 0;          // kills behind the states being searched
    std::unordered_set<size_t> unfolded_;  // every state reached, by its unfolded key
    std::vector<std::string> notes_;
    std::unordered_map<std::string, std::string> lookOf_;
    std::unique_ptr<WorkerPool> pool_;
    struct HintSeen {
        int state;
        Record record;
    };
    std::map<int, std::vector<HintSeen>> hintRows_;
    std::set<std::pair<int, int>> hintSeen_;
    std::set<int> tappedObjects_, usefulObjects_, usefulItems_;
    long restoreChecks_ = 0, restoreCheckFailures_ = 0, answeredByPlainTap_ = 0;
    long lossStates_ = 0, largest_ = 0, restoreMismatches_ = 0, roundTripFailures_ = 0, roundTrips_ = 0;
    int processRuns_ = 0;
    bool endingReached_ = false;
};

}  // namespace

SearchReport runSearch(const app::Options& options, const SearchOptions& so) {
    // An item folded away that a tap then showed to matter makes the run
    // void: it is searched again with that item kept.
    std::set<int> never;
    std::vector<std::string> redone;
    while (true) {
        Search s(options, so, never);
        SearchReport rep = s.run();
        if (s.foldViolations().empty()) {
            rep.lines.insert(rep.lines.begin(), redone.begin(), redone.end());
            return rep;
        }
        for (int item : s.foldViolations()) {
            never.insert(item);
            redone.push_back("folding " + itemName(item) + " was wrong (a tap with it mattered): searched again");
        }
    }
}

}  // namespace kel::proof
