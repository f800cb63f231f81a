/*
 * Plays the game with random moves, then kills whole games at random moments, checking that the
 * running game and its saved record stay consistent. runSoak makes one Soak, whose run plays the
 * moves inside this process and, if kills are asked for, launches the game binary afterwards.
 * Random play goes in stretches, each from a checkpoint record; when check finds a problem, shrink
 * replays the stretch with fewer and fewer moves and writes what is left as a script. Both halves
 * judge the store with wholeRecordProblem, draw from one seeded generator and add to one
 * SoakReport.
 */
#include "Soak.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <set>
#include <sstream>

#include "ProcessRun.h"
#include "app/DriveInput.h"
#include "app/GameProbe.h"
#include "engine/Engine.h"
#include "state/Enums.h"

namespace kel::proof {
namespace {

// The store holds one whole record: every key, lists of the right shape,
// every value one the game can have written.
std::string wholeRecordProblem(KeyValueStore& store) {
    // The 7 tested below is the length of this list, so a key added here must change that number
    // and the message too. shrink writes the same seven names into its save file.
    const char* keys[] = {"NOW_AREANO", "LAST_AREANO", "LAUNCH_COUNT", "NEWGAME_FLG",
                          "FIRST_FLG",  "EVENTSWITCH", "ITEMS"};
    int present = 0;
    for (const char* k : keys) present += store.exists(k) ? 1 : 0;
    if (present == 0) return {};  // nothing saved yet: a fresh install
    // A store with some of the keys but not all is a half-written record. It is reported before
    // readRecord, so the checks below judge complete records only.
    if (present != 7) return "the store holds " + std::to_string(present) + " of the 7 keys";
    Record r = readRecord(store);
    if (!content().area(r.area)) return "area " + std::to_string(r.area);
    // Only a list that is too short is refused; a longer one passes, and its extra values still go
    // through the range check below.
    if (r.switches.size() < size_t(content().switchCount()))
        return "a switch list of " + std::to_string(r.switches.size());
    for (int v : r.switches)
        if (v < 0 || v > 3) return "a switch value " + std::to_string(v);
    for (int v : r.items)
        if (v <= 0 || !content().item(v)) return "an item value " + std::to_string(v);
    return {};
}

// One random move of the soak, kept so a failure can be played again.
struct Move {
    // Point uses x and y, Slot and Wait use n, and the other kinds carry no data. An aimed tap is
    // kept as its coordinates, so a replay needs neither the random generator nor the list of
    // actions.
    enum Kind { Point, Slot, Back, MoveDown, Wait, Restart } kind = Point;
    float x = 0, y = 0;
    int n = 0;  // slot, or frames
};

// Holds the state of one soak: the options, the generator, the temporary directory of the random
// play and the extremes seen for the report. One object serves one run.
class Soak {
public:
    Soak(const app::Options& o, const SoakOptions& so) : opt_(o), so_(so), rng_(so.seed) {}

    SoakReport run() {
        SoakReport rep;
        dataDir_ = makeTempDir("kelvarro-soak");
        playTaps(rep);
        rep.lines.push_back("random play saw " + std::to_string(areas_.size()) + " areas, at most " +
                            std::to_string(mostItems_) + " items carried and " +
                            std::to_string(mostSwitches_) + " switches set");
        // The kills run even when the random play failed, as they work in a directory of their
        // own. The game of playTaps is gone by now, so its store directory can be removed straight
        // after.
        if (so_.kills > 0) killGames(rep);
        removeDir(dataDir_);
        rep.lines.push_back("taps " + std::to_string(rep.taps) + ", restarts " +
                            std::to_string(rep.restarts) + ", kills " + std::to_string(rep.killsLanded) +
                            " of " + std::to_string(rep.kills) + ", failures " +
                            std::to_string(rep.failures));
        return rep;
    }

private:
    // A game on a real store file, started from a new game.
    std::unique_ptr<Game> freshGame(const std::string& dir) {
        auto g = std::make_unique<Game>(opt_);
        g->useStore(app::openStore(dir));
        return g;
    }

    Move randomMove(Game& g) {
        std::uniform_int_distribution<int> kind(0, 999);
        // One draw out of 1000 picks the kind: 600 for points, 250 for slots, 50 for moveDown, 10
        // for back, 89 for waits and 1 for a restart.
        int k = kind(rng_);
        Move m;
        if (k < 300) {
            // Half the taps on the screen aim at something that answers.
            std::vector<Action> acts = g.actions(false);
            std::vector<Vec3> points;
            for (const Action& a : acts)
                if (a.kind == Action::Tap && a.slot < 0) points.push_back(a.point);
            // With nothing to aim at, control falls through to the next test, which k also meets:
            // k = 120 then becomes a tap at a random place, not a lost move.
            if (!points.empty()) {
                Vec3 p = points[std::uniform_int_distribution<size_t>(0, points.size() - 1)(rng_)];
                m.kind = Move::Point;
                m.x = p.x;
                m.y = p.y;
                return m;
            }
        }
        if (k < 600) {
            std::uniform_real_distribution<float> x(-360, 360), y(-576, 576);
            m.kind = Move::Point;
            m.x = x(rng_);
            m.y = y(rng_);
        } else if (k < 850) {
            m.kind = Move::Slot;
            m.n = std::uniform_int_distribution<int>(0, 5)(rng_);
        } else if (k < 900) {
            m.kind = Move::MoveDown;
        } else if (k < 910) {
            m.kind = Move::Back;
        } else if (k < 999) {
            m.kind = Move::Wait;
            m.n = std::uniform_int_distribution<int>(1, 90)(rng_);
        } else {
            m.kind = Move::Restart;
        }
        return m;
    }

    // Plays one move; the title (after back, a restart or the ending) is
    // left again at once through continue, or a new game when none is left.
    void play(Game& g, const Move& m, SoakReport* rep) {
        switch (m.kind) {
            case Move::Point:
                g.tap({m.x, m.y, 0});
                break;
            case Move::Slot:
                // A slot or button that has no point right now makes the move a no-op. Shrinking
                // relies on this, since dropping earlier moves can leave a later one without its
                // target.
                if (auto p = g.slotPoint(m.n)) g.tap(*p);
                break;
            case Move::MoveDown:
                if (auto p = g.objectPoint("moveDown")) g.tap(*p);
                break;
            case Move::Back:
                if (auto p = g.objectPoint("back")) g.tap(*p);
                break;
            case Move::Wait:
                g.frames(m.n);
                break;
            case Move::Restart:
                // rep is null in replays, so restarts repeated while shrinking do not add to the
                // report.
                if (rep) ++rep->restarts;
                g.restartAndContinue(false);
                break;
        }
        leaveTitle(g);
    }

    void leaveTitle(Game& g) {
        // Does nothing outside the title or while work is still pending there, so play can call it
        // after every move.
        if (g.engine().world().activeSceneName() != "TitleScene" || app::pendingWork(g.engine())) return;
        if (auto c = g.objectPoint("continue")) {
            g.tap(*c);
        } else if (auto n = g.objectPoint("newGame")) {
            g.tap(*n);
        }
        // Waits at most 600 frames for GameScene. FirstScene is tapped once every 60 frames, first
        // at f = 59, to move it along.
        for (int f = 0; f < 600 && g.engine().world().activeSceneName() != "GameScene"; ++f) {
            g.frames(1);
            if (g.engine().world().activeSceneName() == "FirstScene" && f % 60 == 59) g.tap({0, 0, 0});
        }
    }

    // The invariants, once the game is left to come to rest.
    std::string check(Game& g) {
        // The locks and the queue are only required to be empty at rest, so the game is settled
        // first, and one that never gets idle is itself a failure.
        Outcome o = g.settle(60);
        if (o.ending) {
            // The ending resets the progress: nothing is owed any more.
            g.frames(600);
            leaveTitle(g);
            o = g.settle(60);
        }
        if (!o.idle) return "the game never came to rest: " + o.why;
        if (g.engine().world().activeSceneName() != "GameScene") return {};
        Json d = app::probe::dump();
        for (auto& [name, v] : d["counts"].items())
            if (v.get<int>() != 0)
                return "the lock " + name + " is " + std::to_string(v.get<int>()) + " at rest";
        if (d.value("queue", 0) != 0) return "the event queue holds steps at rest";
        Record r = g.record();
        std::vector<int> have = r.items;
        // Items on the poles count as still held; without them, each item put there would be
        // reported as lost.
        for (int v : g.itemsOnPoles()) have.push_back(v);
        if (auto lost = lostItems(r, have); !lost.empty()) {
            std::ostringstream s;
            s << "an item was lost:";
            for (int v : lost) s << ' ' << itemName(v);
            s << "; the bar and the poles hold";
            for (int v : have) s << ' ' << itemName(v);
            return s.str();
        }
        if (std::string p = wholeRecordProblem(g.store()); !p.empty()) return "the store: " + p;
        return {};
    }

    void playTaps(SoakReport& rep) {
        auto g = freshGame(dataDir_);
        if (!g->startNewGame()) {
            ++rep.failures;
            rep.lines.push_back("the soak's new game never reached the first cell");
            return;
        }
        Record checkpoint = g->record();
        std::vector<Move> since;
        const long checkEvery = 200;
        for (long t = 0; t < so_.taps; ++t) {
            Move m = randomMove(*g);
            since.push_back(m);
            play(*g, m, &rep);
            ++rep.taps;  // waits and restarts are the player's moves too
            // Checks come after every 200 moves and after the last one: with 450 moves, after 200,
            // 400 and 450.
            if ((t + 1) % checkEvery != 0 && t + 1 != so_.taps) continue;
            std::string why = check(*g);
            if (!why.empty()) {
                ++rep.failures;
                rep.lines.push_back("soak failure after " + std::to_string(t + 1) + " moves: " + why);
                g.reset();  // one game at a time: the replays make their own
                shrink(checkpoint, since, why, rep);
                return;
            }
            // The extremes are sampled here only, after a check that passed, so what came and went
            // within a stretch is not in the report.
            noteProgress(g->record());
            // The next stretch starts from what is saved now, loaded afresh, so
            // that a failure in it replays from this record alone.
            checkpoint = readRecord(g->store());
            // The checkpoint and the moves since it must change together: a replay is right only
            // if these moves start from exactly that record.
            since.clear();
            g->restore(checkpoint, true);
            if (so_.verbose && (t + 1) % 100000 == 0) std::cerr << t + 1 << " moves\n";
        }
    }

    // Plays moves from a record in a memory store; the failure text, or "".
    std::string replay(const Record& start, const std::vector<Move>& moves) {
        // Each replay gets a new game, so nothing carries over from the one before. Any text
        // returned, whatever the reason, counts to shrink as still failing.
        Game g(opt_);
        if (!g.restore(start)) return "no start";
        for (const Move& m : moves) play(g, m, nullptr);
        return check(g);
    }

    // Fewer moves that still fail, then written as a save and a drive script.
    void shrink(const Record& start, std::vector<Move> moves, const std::string& why, SoakReport& rep) {
        // Tries to drop runs of moves, halving the run length once a whole pass drops nothing. If
        // only the last of 8 moves matters, the list goes from 8 to 4, 2 and 1. Every cut shortens
        // the list, so this ends.
        size_t chunk = moves.size() / 2;
        while (chunk >= 1) {
            bool cut = false;
            for (size_t at = 0; at + chunk <= moves.size();) {
                std::vector<Move> fewer(moves.begin(), moves.begin() + long(at));
                fewer.insert(fewer.end(), moves.begin() + long(at + chunk), moves.end());
                if (!replay(start, fewer).empty()) {
                    moves = std::move(fewer);
                    cut = true;
                } else {
                    // Only a failed cut moves on. After a successful one, the moves behind it have
                    // slid into position at, so the same position is tried again.
                    at += chunk;
                }
            }
            if (!cut) chunk /= 2;
        }
        if (so_.scriptOut.empty()) return;
        std::vector<std::string> lines;
        {
            Game g(opt_);
            g.restore(start);
            // Recording starts after the restore, because the script gets the record from the save
            // file and opens with its own tap on the start button.
            startRecording(&lines);
            for (const Move& m : moves) {
                if (m.kind == Move::Restart) {
                    // Recording stops around a restart so that the script holds the single line
                    // for it and not the taps restartAndContinue makes itself.
                    stopRecording();
                    lines.push_back("restart");
                    g.restartAndContinue(false);
                    startRecording(&lines);
                } else {
                    play(g, m, nullptr);
                }
            }
            stopRecording();
        }
        std::ofstream s(so_.scriptOut);
        s << "# The soak's failure in " << moves.size() << " moves: " << why << "\n";
        s << "# Start from the saved record in " << so_.scriptOut << ".save.json\n";
        s << "wait 0.2\ntap TitleSceneController.startBtn\nwait 2\nidle\n";
        for (auto& l : lines) s << l << "\n";
        s << "idle\n";
        std::ofstream j(so_.scriptOut + ".save.json");
        Json rec = {{"NOW_AREANO", start.area},
                    {"LAST_AREANO", start.lastArea},
                    {"LAUNCH_COUNT", start.launchCount},
                    {"NEWGAME_FLG", start.newGameFlg},
                    {"FIRST_FLG", start.firstFlg},
                    {"EVENTSWITCH", start.switches},
                    {"ITEMS", start.items}};
        j << rec.dump(2) << "\n";
        rep.lines.push_back("shrunk to " + std::to_string(moves.size()) + " moves: " + so_.scriptOut);
    }

    // Whole games in real processes, each SIGKILLed at a random moment, each
    // followed by a continue that must show what the store held.
    void killGames(SoakReport& rep) {
        // Kills asked for without a script to play count as a failure, so the run cannot pass with
        // that half left out.
        if (so_.walkthrough.empty()) {
            rep.lines.push_back("no whole-game script for the kills");
            ++rep.failures;
            return;
        }
        const std::string dir = makeTempDir("kelvarro-kill");
        auto args = [&](const std::string& script) {
            return std::vector<std::string>{"--data-dir", dir, "--offline", "--script", script};
        };
        // How long one uninterrupted game takes, so kills land all through it.
        auto t0 = std::chrono::steady_clock::now();
        int rc = runGame(so_.gameBinary, args(so_.walkthrough));
        double whole = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (rc != 0) {
            ++rep.failures;
            rep.lines.push_back("the whole game does not run to its end (status " + std::to_string(rc) + ")");
            removeDir(dir);
            return;
        }
        const std::string cont = dir + "/continue.drive", dump = dir + "/dump.json";
        {
            std::ofstream s(cont);
            s << "wait 0.2\ntap TitleSceneController.startBtn\nwait 2\nidle\ndump " << dump << "\n";
        }
        // A game that ends before its kill is run again: the count is of kills that landed.
        std::uniform_real_distribution<double> when(0.0, whole * 0.95);
        // Tries are capped at three per wanted kill, so 100 kills take at most 300 runs even if
        // many games end first. rep.kills counts the tries, killsLanded the hits.
        for (long k = 0; rep.killsLanded < so_.kills && k < so_.kills * 3; ++k) {
            // Each round starts from an empty directory, as a fresh install. This also deletes the
            // continue script, which is why it is written again below.
            removeDir(dir);
            std::filesystem::create_directories(dir);
            {
                std::ofstream s(cont);
                s << "wait 0.2\ntap TitleSceneController.startBtn\nwait 2\nidle\ndump " << dump << "\n";
            }
            ++rep.kills;
            const double at = when(rng_);
            if (runGameAndKill(so_.gameBinary, args(so_.walkthrough), at)) ++rep.killsLanded;
            std::string why;
            Record saved;
            {
                auto store = app::openStore(dir);
                why = wholeRecordProblem(*store);
                saved = readRecord(*store);
            }
            // A record with newGameFlg at 0 is not continued; for it the check of the store is the
            // whole test.
            if (why.empty() && saved.newGameFlg != 0) {
                // An old dump must not be there, or a continue that wrote none would be judged by
                // it.
                std::remove(dump.c_str());
                std::string out;
                int crc = runGame(so_.gameBinary, args(cont), &out);
                Record got;
                int selection = -1;
                std::string look;
                // The order matters: the dump is looked for only after a clean exit, and got is
                // compared only once it has been read. Outside the ending area, the area, switches
                // and items must equal the saved ones.
                if (crc != 0)
                    why = "the continue ended with " + std::to_string(crc) + ": " + out.substr(0, 300);
                else if (!readDump(dump, got, selection, look))
                    why = "the continue wrote no dump";
                else if (saved.area == content().endingArea()) {
                    // Continued in the ending view, the ending plays again and
                    // starts the progress afresh.
                    if (got.area != AREA_A_WINDOWSIDE || !got.items.empty() ||
                        std::count(got.switches.begin(), got.switches.end(), 0) != long(got.switches.size()))
                        why = "the continue in the ending view shows " + got.text();
                } else if (got.area != saved.area || got.switches != saved.switches ||
                           got.items != saved.items)
                    why = "the continue shows " + got.text() + ", the store held " + saved.text();
            }
            if (!why.empty()) {
                ++rep.failures;
                std::ostringstream s;
                s << "kill " << k + 1 << " after " << at << " s: " << why;
                rep.lines.push_back(s.str());
                // The count includes a failure from the random play, so after one there, the fifth
                // failed kill already ends the loop.
                if (rep.failures > 5) break;
            }
            if (so_.verbose && (k + 1) % 100 == 0) std::cerr << k + 1 << " kills\n";
        }
        removeDir(dir);
    }

    void noteProgress(const Record& r) {
        areas_.insert(r.area);
        mostItems_ = std::max(mostItems_, r.items.size());
        size_t set = 0;
        // Adds one for each switch that is not 0, whatever its value: 0, 2, 3 counts as two.
        for (int v : r.switches) set += v != 0;
        mostSwitches_ = std::max(mostSwitches_, set);
    }

    std::set<int> areas_;
    size_t mostItems_ = 0, mostSwitches_ = 0;
    app::Options opt_;
    SoakOptions so_;
    // Shared by the moves and the kill times, so the moments of the kills also depend on how many
    // draws the random play made before.
    std::mt19937_64 rng_;
    std::string dataDir_;
};

}  // namespace

SoakReport runSoak(const app::Options& options, const SoakOptions& so) {
    Soak s(options, so);
    return s.run();
}

}  // namespace kel::proof
