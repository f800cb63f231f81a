/*
 * Plays a text script against the running game and turns the outcome into an exit code. The text
 * is split and checked line by line against two tables, one of commands and one of expects, before
 * the platform starts; each entry pairs argument kinds with a Runner member function. The Runner
 * then starts a session, looks each line up again and calls its function, which steps the engine,
 * feeds it input or compares what a probe reports. A step answers 0, 1 or 2, and the first 1 or 2
 * ends the run with that code.
 */
#include "app/DriveScript.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>

#include "app/AdSwitches.h"
#include "app/DriveInput.h"
#include "app/DriveWords.h"
#include "app/GameProbe.h"
#include "app/Platforms.h"
#include "app/Recorder.h"
#include "app/Session.h"
#include "engine/backend/Device.h"
#include "engine/backend/FileSystem.h"
#include "engine/Builtins.h"
#include "engine/Log.h"
#include "state/Enums.h"

namespace kel::app {
namespace {

// Declared ahead because Step points at its member functions, and the checks that come before the
// class need the tables holding those pointers.
class Runner;
/// What a command does, or what an expect checks: 0 done (or holds), 1 an
/// expect failed, 2 the line cannot be run; `err` says why. `w` is the
/// line's words, the command's name first.
using Step = int (Runner::*)(const std::vector<std::string>& w, std::string& err);

/// The kinds of words a command takes, each checked before the script runs.
enum class Kind {
    Seconds,  // a number of seconds of game clock, 0 to a day
    Frames,   // a whole number of frames, 0 to a day's worth
    Target,   // one of the target forms (one to three words)
    Word,     // any one word (a name, or a text in quotes)
    Choice,   // one of the words the argument's name lists, "a|b"
    Pixels,   // a whole number of pixels, 1 to 8192
    Whole,    // a whole 32-bit number
    Rest,     // any number of words, none included
};

struct Arg {
    const char* name;  // as the usage shows it; a Choice lists its words
    Kind kind;
    // checkArgs stops with success at the first missing optional argument and looks at nothing
    // behind it, so optional arguments belong at the end of a list.
    bool optional = false;
};

/// One command, or one kind of expect: its name, its arguments, what it
/// does (or when it holds), and the runner's function for it.
struct Entry {
    const char* name;
    std::vector<Arg> args;
    const char* does;
    Step step;
};

// Both tables are defined after Runner, since their entries take the addresses of its member
// functions; these declarations let the checks use them earlier.
const std::vector<Entry>& commandTable();
const std::vector<Entry>& expectTable();

// The tables are constant function statics, so the returned pointer stays valid for the rest of
// the run. Null means the name is not in the table.
const Entry* find(const std::vector<Entry>& table, const std::string& name) {
    for (const Entry& e : table)
        if (name == e.name) return &e;
    return nullptr;
}

// Built from the same arguments the check uses, so the two cannot drift apart: idle gives "idle
// [S]", echo gives "echo TEXT...", and counter with the lead "expect " gives "expect counter N".
std::string usageOf(const std::string& lead, const Entry& e) {
    std::string u = lead + e.name;
    for (const Arg& a : e.args) {
        u += " ";
        if (a.kind == Kind::Rest)
            u += std::string(a.name) + "...";
        else if (a.optional)
            u += std::string("[") + a.name + "]";
        else
            u += a.name;
    }
    return u;
}

// Checks w[from...] against `args`; `what` names the line's command in the
// message ("wait", "expect counter").
bool checkArgs(const std::string& what, const std::vector<Arg>& args, const std::vector<std::string>& w,
               size_t from, std::string& err) {
    // Reads w[k] without a bounds check, so it may be called only once i is known to be inside the
    // line, as it is in the switch below.
    const auto got = [&](size_t k) { return ", got \"" + w[k] + "\""; };
    const std::string wrongCount = "wrong number of words for \"" + what + "\"";
    size_t i = from;
    for (const Arg& a : args) {
        // Rest accepts whatever is left, even nothing, and returns before the surplus check at the
        // end, so it has to be the last argument of its entry.
        if (a.kind == Kind::Rest) return true;
        if (i >= w.size()) {
            if (a.optional) return true;
            // The comma operator stores the message first and then yields false. The other returns
            // of this shape work the same way; in the steps the value after the comma is 2.
            return err = wrongCount, false;
        }
        switch (a.kind) {
            case Kind::Seconds:
                if (!words::seconds(w[i]))
                    return err = what + " takes a number of seconds, finite, from 0 to 86400" + got(i), false;
                break;
            case Kind::Frames:
                if (!words::whole(w[i], 0, words::kMaxFrames))
                    return err = what + " takes a whole number from 0 to " + std::to_string(words::kMaxFrames) +
                                 got(i),
                           false;
                break;
            case Kind::Pixels:
                if (!words::whole(w[i], 1, words::kMaxPixels))
                    return err = what + " takes a width and a height in pixels, whole, 1 to 8192" + got(i),
                           false;
                break;
            case Kind::Whole:
                if (!words::whole(w[i], INT32_MIN, INT32_MAX))
                    return err = what + " takes a whole number" + got(i), false;
                break;
            case Kind::Choice: {
                // The bars on both ends keep part of a choice from matching: "fill|show-fail"
                // becomes "|fill|show-fail|", which contains "|fill|" but not "|show|".
                const std::string choices = std::string("|") + a.name + "|";
                if (choices.find("|" + w[i] + "|") == std::string::npos || w[i].empty())
                    return err = what + " takes " + a.name + got(i), false;
                break;
            }
            case Kind::Target: {
                // A target may span several words, and the loop's own ++i accounts for one of
                // them. In "tap xy 10 20" the target starts at word 1 and takes 3, so i goes to 3
                // here and to 4 below, which is the line's size.
                size_t taken = 1;
                if (!words::checkTarget(w, i, taken, err)) return false;
                i += taken - 1;
                break;
            }
            // Any word will do here; names are looked up when the step runs. Rest has already
            // returned above and is listed only to complete the switch.
            case Kind::Word:
            case Kind::Rest:
                break;
        }
        ++i;
    }
    // Words left over after the last argument are an error, so a misplaced extra value is reported
    // instead of being ignored.
    if (i < w.size()) return err = wrongCount, false;
    return true;
}

// Checks a whole line against the tables.
bool checkLine(const std::vector<std::string>& w, std::string& err) {
    // Reads w[0] straight away, so the line must hold at least one word; parseScript tests for
    // that before calling.
    const Entry* c = find(commandTable(), w[0]);
    if (!c) return err = "unknown command \"" + w[0] + "\"", false;
    if (!checkArgs(w[0], c->args, w, 1, err)) return false;
    if (w[0] != "expect") return true;
    // w[1] exists at this point: the command entry for expect requires KIND, so a bare "expect"
    // has already failed the check above. The kind's own arguments therefore start at word 2.
    const Entry* e = find(expectTable(), w[1]);
    if (!e) return err = "unknown expect \"" + w[1] + "\"", false;
    return checkArgs("expect " + w[1], e->args, w, 2, err);
}

}  // namespace

// Stops at the first bad line, with the file name and line number in the error; out then still
// holds the good lines before it. Lines that split into no words are counted but not stored, so
// the numbers match what an editor shows.
bool parseScript(const std::string& file, const std::string& text, std::vector<ScriptLine>& out,
                 std::string& error) {
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    while (std::getline(in, raw)) {
        ++lineNo;
        // getline removes only the line feed, so a script with CRLF endings would otherwise carry
        // a carriage return into the last word of each line.
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        ScriptLine sl;
        sl.line = lineNo;
        std::string why;
        if (!words::split(raw, sl.words, why) || (!sl.words.empty() && !checkLine(sl.words, why))) {
            error = file + ":" + std::to_string(lineNo) + ": " + why;
            return false;
        }
        if (!sl.words.empty()) out.push_back(std::move(sl));
    }
    return true;
}

namespace {

// One run of a script. The platform is made once and lasts for the whole run, while the session is
// ended and built anew by restart and kill. Steps index w[1], w[2] and so on without testing the
// size where their table entry makes those words mandatory.
class Runner {
public:
    Runner(const Options& o, std::string file) : opt_(o), file_(std::move(file)) {}

    // Returns 0 when no line failed, 1 when a step did not find what it expected, and 2 when the
    // platform, the first scene or a line could not be run. Messages go to the standard error, led
    // by the file and line.
    int run(const std::vector<ScriptLine>& lines) {
        platform_ = makePlatform(opt_, true);
        if (!platform_) {
            std::cerr << "kelvarro: cannot start the platform\n";
            return 2;
        }
        if (!startSession()) return 2;
        for (const ScriptLine& l : lines) {
            std::string err;
            const Entry* c = find(commandTable(), l.words[0]);
            // Starts at 2 so that an unknown command or a line that fails the check counts as one
            // that cannot be run, without a branch of its own.
            int rc = 2;
            // The parser has checked every line already; checking again keeps a
            // line built some other way from reaching the game unchecked.
            if (c && checkLine(l.words, err))
                rc = (this->*(c->step))(l.words, err);
            else if (err.empty())
                err = "unknown command";
            if (rc == 1 || rc == 2) {
                std::cerr << file_ << ":" << l.line << ": " << err << "\n";
                endSession(false);
                return rc;
            }
            // Once the game has asked to quit, the remaining lines are not run and the result is
            // still 0. The session is tested first because the engine is reached through it.
            if (session_ && session_->engine().quitRequested()) break;
        }
        endSession(false);
        return 0;
    }

    // Commands (commandTable) ----------------------------------------------
    int wait(const std::vector<std::string>& w, std::string&) {
        // Moves the audio mark before the frames run, so a following "expect sound" sees what
        // starts during them and nothing older. The steps frames, idle and pointer do the same.
        eng().audio().mark();
        // Sixty frames make a second of game clock, rounded to the nearest frame: 0.5 gives 30,
        // 0.01 gives 0.6 and so 1, and 0.004 gives 0.24 and so none.
        runFrames(std::lround(words::seconds(w[1]).value_or(0.0) * 60.0));
        return 0;
    }
    int frames(const std::vector<std::string>& w, std::string&) {
        eng().audio().mark();
        runFrames(static_cast<long>(words::whole(w[1], 0, words::kMaxFrames).value_or(0)));
        return 0;
    }
    // A timeout answers 1, like a failed expect, and names the work still pending; a quit request
    // ends the wait with success.
    int idle(const std::vector<std::string>& w, std::string& err) {
        eng().audio().mark();
        const double limit = w.size() > 1 ? words::seconds(w[1]).value_or(30.0) : 30.0;
        const long maxFrames = std::lround(limit * 60.0);
        std::string why;
        // The frame runs before the question, so at least one frame passes even when nothing is
        // pending or the limit is 0. With "idle 1" maxFrames is 60, and the failure comes after
        // the 61st frame, when f reaches 60.
        for (long f = 0;; ++f) {
            frame();
            if (!pendingWork(eng(), &why)) return 0;
            if (f >= maxFrames) {
                err = "expected idle within " + (w.size() > 1 ? w[1] : std::string("30")) + " s got " + why;
                return 1;
            }
            if (eng().quitRequested()) return 0;
        }
    }
    // The four pointer commands differ only in the flags they pass: which of press and release to
    // send, and for click that both reach the engine in a single step.
    int tap(const std::vector<std::string>& w, std::string& err) { return pointer(w, true, true, err); }
    int click(const std::vector<std::string>& w, std::string& err) { return pointer(w, true, true, err, true); }
    int press(const std::vector<std::string>& w, std::string& err) { return pointer(w, true, false, err); }
    int release(const std::vector<std::string>& w, std::string& err) { return pointer(w, false, true, err); }
    // Serves both restart and kill, told apart by the command word. The session was given the
    // platform's renderer, audio and events, so it has to end before the platform is reset, and
    // the new one may start only after that.
    int restart(const std::vector<std::string>& w, std::string&) {
        endSession(w[0] == "kill");
        platform_->reset();
        return startSession() ? 0 : 2;
    }
    int screenshot(const std::vector<std::string>& w, std::string& err) {
        std::string why;
        if (!platform_->screenshot(eng(), w[1], why)) return err = "could not write the screenshot " + w[1], 2;
        return 0;
    }
    int dump(const std::vector<std::string>& w, std::string& err) {
        const std::string text = probe::stateDump(eng()).dump(2);
        if (w.size() < 2) {
            std::cout << text << std::endl;
            return 0;
        }
        // Overwrites an existing file. If the file could not be opened, the write on the next line
        // fails too, so the single test after it also covers a bad path.
        std::ofstream out(w[1]);
        out << text << "\n";
        if (!out) return err = "could not write " + w[1], 2;
        return 0;
    }
    // The conditional picks which switch to assign to, so "ads show-fail on" sets showFail to true
    // and leaves fill alone. The choices were checked beforehand, which is why everything but
    // "fill" and "on" can be taken as the other word.
    int ads(const std::vector<std::string>& w, std::string&) {
        (w[1] == "fill" ? adSwitches().fill : adSwitches().showFail) = w[2] == "on";
        return 0;
    }
    int dialog(const std::vector<std::string>& w, std::string& err) {
        if (!probe::showDialog(w[1])) return err = "no device service to show a dialog", 2;
        return 0;
    }
    // Joins the words with single spaces, so the spacing between words in the script is not kept;
    // a bare echo prints an empty line.
    int echo(const std::vector<std::string>& w, std::string&) {
        std::string text;
        for (size_t i = 1; i < w.size(); ++i) text += (i > 1 ? " " : "") + w[i];
        std::cout << text << std::endl;
        return 0;
    }
    int resize(const std::vector<std::string>& w, std::string& err) {
        const int rw = int(words::whole(w[1], 1, words::kMaxPixels).value_or(0));
        const int rh = int(words::whole(w[2], 1, words::kMaxPixels).value_or(0));
        if (!platform_->resize(rw, rh))
            return err = opt_.window ? "the window could not be resized" : "resize needs a window (--window)", 2;
        frame();  // the game sees the new size, as after a player's drag
        return 0;
    }
    int back(const std::vector<std::string>&, std::string&) {
        eng().pressBack();
        frame();
        return 0;
    }
    int key(const std::vector<std::string>&, std::string&) {
        eng().pressEscape();  // the one key the game reads; the table's choice names it
        frame();
        return 0;
    }
    // The second dispatch: w[1] selects the entry in the expect table, and its function gets the
    // whole line, so a kind's own words begin at w[2]. Its answer becomes the answer of the
    // command.
    int expect(const std::vector<std::string>& w, std::string& err) {
        const Entry* e = find(expectTable(), w[1]);
        if (!e) return err = "unknown expect " + w[1], 2;
        return (this->*(e->step))(w, err);
    }

    // Expects (expectTable): w[1] is the kind, w[2...] its words -----------
    int scene(const std::vector<std::string>& w, std::string& err) {
        const std::string cur = eng().world().activeSceneName();
        return cur == w[2] ? 0 : fail(err, "scene " + w[2], "scene " + cur);
    }
    // Sets the pattern for the expects that take names: a name that cannot be resolved answers 2,
    // as the script itself is wrong, while a missing record or a different value answers 1. The
    // name is resolved first, so a misspelt one is reported even when no record exists.
    int area(const std::vector<std::string>& w, std::string& err) {
        auto want = areaFromName(w[2]);
        if (!want) return err = "unknown area " + w[2], 2;
        auto a = probe::area();
        if (!a) return notRunning(w, err, "progress record");
        return *a == *want ? 0
                           : fail(err, "area " + areaName(*want),
                                  "area " + areaName(*a) + " (" + std::to_string(*a) + ")");
    }
    int eventSwitch(const std::vector<std::string>& w, std::string& err) {
        auto sw = eventSwitchFromName(w[2]);
        auto val = evswFromName(w[3]);
        if (!sw || !val) return err = "expect switch EVSW VALUE", 2;
        auto s = probe::switches();
        if (!s) return notRunning(w, err, "progress record");
        // A switch number outside the record reads as -1 instead of indexing past the vector. The
        // message below shows a value without a name as its number.
        const int got = *sw >= 0 && *sw < int(s->size()) ? (*s)[size_t(*sw)] : -1;
        return got == *val ? 0
                           : fail(err, w[2] + " " + evswName(*val),
                                  w[2] + " " + (evswName(got).empty() ? std::to_string(got) : evswName(got)));
    }
    // Compares the whole list, so a missing, additional or reordered item fails. With no names
    // given, want stays empty and the check asks for an empty item list.
    int items(const std::vector<std::string>& w, std::string& err) {
        std::vector<int> want;
        for (size_t k = 2; k < w.size(); ++k) {
            auto v = itemFromName(w[k]);
            if (!v) return err = "unknown item " + w[k], 2;
            want.push_back(*v);
        }
        auto got = probe::items();
        if (!got) return notRunning(w, err, "progress record");
        return *got == want ? 0
                            : fail(err, "items " + listText(want, itemName), "items " + listText(*got, itemName));
    }
    int selected(const std::vector<std::string>& w, std::string& err) {
        auto want = itemFromName(w[2]);
        if (!want) return err = "unknown item " + w[2], 2;
        auto got = probe::selectedItem();
        if (!got) return notRunning(w, err, "inventory");
        return *got == *want ? 0 : fail(err, "selected " + itemName(*want), "selected " + itemName(*got));
    }
    // Handles message and no-message, told apart by w[1]. A missing probe value means there is no
    // message bar at all and fails both kinds; an empty text means the bar shows nothing.
    int message(const std::vector<std::string>& w, std::string& err) {
        auto got = probe::message();
        if (!got) return notRunning(w, err, "message bar");
        if (w[1] == "no-message") return got->empty() ? 0 : fail(err, "no message", "message " + quoted(*got));
        return *got == w[2] ? 0
                            : fail(err, "message " + quoted(w[2]),
                                   got->empty() ? "no message" : "message " + quoted(*got));
    }
    int counter(const std::vector<std::string>& w, std::string& err) {
        auto got = probe::counter();
        if (!got) return notRunning(w, err, "game scene");
        // Compared as text, so N has to be written the way std::to_string writes it: 5, not 05.
        return std::to_string(*got) == w[2] ? 0 : fail(err, "counter " + w[2], "counter " + std::to_string(*got));
    }
    // One function for the five kinds that look at a target. Absent is settled first, because for
    // it a missing object is the success; for the others it is a failure. Visible and hidden need
    // only the object, while interactable and greyed also need a Button on it.
    int looks(const std::vector<std::string>& w, std::string& err) {
        const std::string& kind = w[1];
        size_t i = 2;
        Target t;
        // Passing false for forTap lets inactive objects be found, without which hidden and greyed
        // could not see an object that is switched off.
        if (!readTarget(w, i, t, false, err)) return 2;
        if (t.isPoint) return err = "expect " + kind + " needs an object", 2;
        const std::string& name = w[2];
        if (kind == "absent") return t.obj ? fail(err, name + " absent", name + " present") : 0;
        if (!t.obj) return fail(err, name + " " + kind, "no such object");
        if (kind == "visible") return probe::drawn(t.obj) ? 0 : fail(err, name + " visible", name + " hidden");
        if (kind == "hidden") return probe::drawn(t.obj) ? fail(err, name + " hidden", name + " visible") : 0;
        auto* b = t.obj->getComponent<Button>();
        if (!b) return fail(err, name + " " + kind, name + " is not a button");
        // A button whose object or one of its parents is inactive counts as greyed, even when its
        // own interactable flag is set.
        const bool on = b->interactable && t.obj->activeInHierarchy();
        if (kind == "interactable") return on ? 0 : fail(err, name + " interactable", name + " greyed");
        return on ? fail(err, name + " greyed", name + " interactable") : 0;
    }
    // Needs the exact name, and looks only at sounds played since the last mark. The failure
    // message lists them all, so a misspelt name is easy to spot.
    int sound(const std::vector<std::string>& w, std::string& err) {
        auto& played = eng().audio().playedSinceMark();
        for (auto& p : played)
            if (p == w[2]) return 0;
        std::string got;
        for (auto& p : played) got += (got.empty() ? "" : ", ") + p;
        return fail(err, "sound " + w[2], got.empty() ? "no sound" : "sounds " + got);
    }
    // Searches the log lines held so far rather than those since the last command, so a line from
    // an earlier step can satisfy it too.
    int logLine(const std::vector<std::string>& w, std::string& err) {
        for (auto& l : log::lines())
            if (l.find(w[2]) != std::string::npos) return 0;
        return fail(err, "log line with " + quoted(w[2]), "none");
    }
    int dialogShown(const std::vector<std::string>& w, std::string& err) {
        auto got = probe::dialogText();
        if (!got) return notRunning(w, err, "device services");
        if (w[1] == "no-dialog") return got->empty() ? 0 : fail(err, "no dialog", "dialog " + quoted(*got));
        // The emptiness test comes first because find succeeds for an empty search text even in an
        // empty string; without it, expecting a dialog with an empty text would pass while none is
        // shown.
        return !got->empty() && got->find(w[2]) != std::string::npos
                   ? 0
                   : fail(err, "dialog " + quoted(w[2]), got->empty() ? "no dialog" : "dialog " + quoted(*got));
    }
    int url(const std::vector<std::string>& w, std::string& err) {
        auto got = probe::lastUrl();
        if (!got) return notRunning(w, err, "device services");
        if (w[1] == "no-url") return got->empty() ? 0 : fail(err, "no url", quoted(*got));
        return !got->empty() && got->find(w[2]) != std::string::npos
                   ? 0
                   : fail(err, "url with " + quoted(w[2]), got->empty() ? "no url" : quoted(*got));
    }
    int share(const std::vector<std::string>& w, std::string& err) {
        auto got = probe::lastShare();
        if (!got) return notRunning(w, err, "device services");
        // Searching backwards from position 0 can match only at the very start, which makes this a
        // prefix test: "abc" starts with "ab" but not with "bc".
        return !got->empty() && got->rfind(w[2], 0) == 0
                   ? 0
                   : fail(err, "share starting " + quoted(w[2]), got->empty() ? "no share" : quoted(*got));
    }
    int interstitials(const std::vector<std::string>& w, std::string& err) {
        auto got = probe::interstitials();
        if (!got) return notRunning(w, err, "advertising");
        return std::to_string(*got) == w[2] ? 0
                                            : fail(err, "interstitials " + w[2],
                                                   "interstitials " + std::to_string(*got));
    }
    // Device and no-device share one search through the recorded calls. Without a text the name
    // alone decides; with one, at least one argument value of the call must contain it.
    int deviceCall(const std::vector<std::string>& w, std::string& err) {
        const std::string& call = w[2];
        const std::string text = w.size() > 3 ? w[3] : std::string();
        std::string made;  // the frames of the calls of that name, for the message
        const DeviceCall* match = nullptr;
        for (const DeviceCall& c : deviceCalls()) {
            if (c.call != call) continue;
            bool fits = text.empty();
            for (const auto& [name, value] : c.args) fits = fits || value.find(text) != std::string::npos;
            if (fits && !match) match = &c;
            // Collects the frames of each call with that name, including those whose arguments do
            // not fit. A failure can then read "none" or "NAME on frames 12, 40", which tells a
            // call never made from one made with other values.
            made += (made.empty() ? "" : ", ") + std::to_string(c.frame);
        }
        const std::string what = call + (text.empty() ? "" : " with " + quoted(text));
        const std::string seen = made.empty() ? "none" : call + " on frames " + made;
        if (w[1] == "no-device") return match ? fail(err, "no " + what, seen) : 0;
        return match ? 0 : fail(err, what, seen);
    }

private:
    // The previous session must already have ended: make_unique builds the new one before the
    // assignment would destroy the old. A scene that does not load answers false, which its
    // callers turn into 2.
    bool startSession() {
        session_ =
            std::make_unique<Session>(opt_, platform_->renderer(), platform_->audio(), platform_->events());
        if (!session_->start()) {
            std::cerr << "kelvarro: the first scene could not be loaded\n";
            return false;
        }
        // The first frame runs before the script's first line, as a player's
        // first look at the screen does: every object has started.
        frame();
        return true;
    }
    // Does nothing when there is no session. Kill or quit is called while the session still
    // exists, and only then is the object destroyed.
    void endSession(bool kill) {
        if (!session_) return;
        if (kill)
            session_->kill();
        else
            session_->quit();
        session_.reset();
    }
    // Valid only between startSession and endSession; it dereferences the session without a test.
    Engine& eng() { return session_->engine(); }

    void frame() {
        eng().step();
        platform_->paceAndPresent(eng());  // headless: real time only while a request is in flight
    }
    // Looks at the quit request before each frame, so a long wait ends early once the game wants
    // to close, and a count of 0 runs nothing.
    void runFrames(long n) {
        for (long i = 0; i < n && !eng().quitRequested(); ++i) frame();
    }

    // Targets --------------------------------------------------------------
    struct Target {
        // Null with isPoint false means that nothing matched. That is no error at this level:
        // pointer fails on it, while "expect absent" succeeds.
        GameObject* obj = nullptr;
        bool isPoint = false;
        Vec3 point{};
    };

    // Tells whether the object calls the named method when touched: through the tap, press or
    // release handlers of its TapTrigger, or the click handlers of its Button.
    static bool handlerNames(GameObject* o, const std::string& method) {
        auto has = [&](const std::vector<Handler>& hs) {
            for (auto& h : hs)
                if (h.method == method) return true;
            return false;
        };
        if (auto* t = o->getComponent<TapTrigger>())
            if (has(t->onTap) || has(t->onPress) || has(t->onRelease)) return true;
        if (auto* b = o->getComponent<Button>())
            if (has(b->onClick)) return true;
        return false;
    }

    // All objects matching, in scene order.
    std::vector<GameObject*> matches(const std::string& wanted) {
        // The forms are tried in a fixed order and each one returns its own result, even an empty
        // one. A word starting with @ or OBJ_ is therefore never looked up as a plain object name.
        std::vector<GameObject*> out;
        World& w = eng().world();
        if (wanted.empty()) return out;
        if (wanted[0] == '@') {
            const std::string m = wanted.substr(1);
            w.forEachObject([&](GameObject* o) {
                if (handlerNames(o, m)) out.push_back(o);
            });
            return out;
        }
        if (wanted.rfind("OBJ_", 0) == 0) {
            if (GameObject* o = probe::escapeObject(wanted)) out.push_back(o);
            return out;
        }
        if (wanted == "dialog-ok") {
            if (GameObject* o = probe::dialogOk()) out.push_back(o);
            return out;
        }
        const auto dot = wanted.find('.');
        // The capital letter separates a component field from an object name with a dot in it:
        // "Door.handle" means field handle of component Door, while "door.handle" is a plain name.
        // The cast is needed because isupper is undefined for negative char values.
        if (dot != std::string::npos && dot > 0 && std::isupper(static_cast<unsigned char>(wanted[0]))) {
            const std::string type = wanted.substr(0, dot), field = wanted.substr(dot + 1);
            GameObject* found = nullptr;
            bool typeSeen = false;
            w.forEachObject([&](GameObject* o) {
                // The walk over the objects is not cut short, so this flag makes the remaining
                // calls return at once. Inactive objects are passed over and do not set it.
                if (typeSeen || !o->activeInHierarchy()) return;
                for (auto& c : o->components()) {
                    if (type != c->typeName()) continue;
                    Fields f;
                    c->describe(f);
                    // Only a field that refers to an object has a refSlot. An unknown field,
                    // another kind of field or an empty reference leaves found null, and the
                    // result is an empty list.
                    if (const Fields::Entry* e = f.find(field); e && e->refSlot) found = e->refSlot->get();
                    typeSeen = true;  // the first active one speaks, its field empty or not
                    break;
                }
            });
            if (found) out.push_back(found);
            return out;
        }
        w.forEachObject([&](GameObject* o) {
            // Either name is enough, so several copies of one template all match, and inactive
            // objects are included; readTarget decides between them.
            if (o->name() == wanted || o->templateName() == wanted) out.push_back(o);
        });
        return out;
    }

    // Reads a target at words[i...]; advances i. Empty obj and !isPoint: no match.
    bool readTarget(const std::vector<std::string>& w, size_t& i, Target& t, bool forTap, std::string& err) {
        // False means the words themselves are wrong, with err set. True with an empty target
        // means the words were fine but nothing matched. The check is repeated here because it
        // also reports how many words the target takes.
        if (i >= w.size()) return err = "a target is missing", false;
        size_t taken = 1;
        if (!words::checkTarget(w, i, taken, err)) return false;
        const std::string& first = w[i];
        if (first == "xy") {
            t.isPoint = true;
            t.point = {float(words::real(w[i + 1]).value_or(0)), float(words::real(w[i + 2]).value_or(0)), 0};
            i += taken;
            return true;
        }
        if (first == "slot") {
            // Taken directly from the probe, without the sorting into active and inactive below.
            t.obj = probe::slot(int(words::whole(w[i + 1], 0, words::kSlots - 1).value_or(0)));
            i += taken;
            return true;
        }
        std::string wanted;
        long long nth = 1;
        words::splitNth(first, wanted, nth, err);
        ++i;
        std::vector<GameObject*> active, rest;
        // Active objects come before inactive ones, each group in scene order. If A is inactive
        // and B and C are active, the first is B, the second C and the third A, which is offered
        // only when the target is not for a tap.
        for (GameObject* o : matches(wanted)) (o->activeInHierarchy() ? active : rest).push_back(o);
        if (static_cast<long long>(active.size()) >= nth) {
            t.obj = active[size_t(nth - 1)];
        } else if (!forTap && static_cast<long long>(active.size() + rest.size()) >= nth) {
            active.insert(active.end(), rest.begin(), rest.end());
            t.obj = active[size_t(nth - 1)];
        }
        return true;
    }

    // Shared by tap, click, press and release. An unreadable target answers 2; a target that
    // matches no active object answers 1, since the game is then not in the state the script
    // expected.
    int pointer(const std::vector<std::string>& w, bool down, bool up, std::string& err, bool oneFrame = false) {
        size_t i = 1;
        Target t;
        if (!readTarget(w, i, t, true, err)) return 2;
        if (!t.isPoint && !t.obj) {
            err = "expected a target " + w[1] + " got none";
            return 1;
        }
        // Taken once, before any frame runs, so the release of a tap lands where its press did
        // even if the object moves in between. Design points become screen positions here because
        // the input queue is fed in screen coordinates.
        const Vec2 s = eng().worldToScreen(t.isPoint ? t.point : tapPoint(t.obj));
        eng().audio().mark();
        // Both events are queued before a single step, so the game meets press and release
        // together; the separate branches below put a step between them.
        if (down && up && oneFrame) {
            eng().input().push({AppEvent::PointerDown, s.x, s.y});
            eng().input().push({AppEvent::PointerUp, s.x, s.y});
            frame();
            return 0;
        }
        if (down) {
            eng().input().push({AppEvent::PointerDown, s.x, s.y});
            frame();
        }
        if (up) {
            eng().input().push({AppEvent::PointerUp, s.x, s.y});
            frame();
        }
        return 0;
    }

    // The function passed in turns a number into its name. A value without a name is shown as its
    // number, and an empty list as "(none)", so the message never ends in a blank.
    static std::string listText(const std::vector<int>& v, std::string (*name)(int)) {
        std::string s;
        for (int x : v) {
            const std::string n = name(x);
            s += (s.empty() ? "" : " ") + (n.empty() ? std::to_string(x) : n);
        }
        return s.empty() ? "(none)" : s;
    }

    // Escapes line feeds and quotes, so a text of several lines stays on one line of the message
    // and its end can be seen.
    static std::string quoted(const std::string& s) {
        std::string out = "\"";
        for (char c : s) {
            if (c == '\n')
                out += "\\n";
            else if (c == '"')
                out += "\\\"";
            else
                out += c;
        }
        return out + "\"";
    }

    // Returns 1 in every case, so a step can hand back its result directly and have message and
    // code set together.
    static int fail(std::string& err, const std::string& expected, const std::string& got) {
        err = "expected " + expected + " got " + got;
        return 1;
    }
    // Counts as a failed check, not as a line that cannot be run. For "expect counter 5" outside
    // the game scene it gives "expected counter 5 got no game scene". The size test is for kinds
    // that take no word.
    static int notRunning(const std::vector<std::string>& w, std::string& err, const char* what) {
        return fail(err, w[1] + " " + (w.size() > 2 ? w[2] : std::string()), std::string("no ") + what);
    }

    // Held by reference, so the options must outlive the runner.
    const Options& opt_;
    std::string file_;
    // Declared before the session so that it is destroyed after it: the session uses the renderer,
    // audio and events that belong to the platform.
    std::unique_ptr<Platform> platform_;
    std::unique_ptr<Session> session_;
};

// The language, one entry a command. docs/drive-scripts.md documents each
// (its tables are checked against these by a test).
const std::vector<Entry>& commandTable() {
    using K = Kind;
    using R = Runner;
    // Built on the first call and kept. The arguments listed here are what allows a step to read
    // its words without testing for them, so a change to an entry has to go together with a change
    // to its function.
    static const std::vector<Entry> table = {
        {"wait", {{"S", K::Seconds}}, "runs frames for S seconds of game clock", &R::wait},
        {"frames", {{"N", K::Frames}}, "runs N frames", &R::frames},
        {"idle", {{"S", K::Seconds, true}},
         "runs frames until nothing is pending; fails after S seconds (default 30)", &R::idle},
        {"tap", {{"TARGET", K::Target}}, "pointer press on the target's centre on one frame, release on the next",
         &R::tap},
        {"press", {{"TARGET", K::Target}}, "only the press", &R::press},
        {"release", {{"TARGET", K::Target}}, "only the release", &R::release},
        {"click", {{"TARGET", K::Target}}, "press and release on the same frame, as a mouse click", &R::click},
        {"back", {}, "the device's back key, then one frame", &R::back},
        {"key", {{"escape", K::Choice}}, "the desktop's key of that name, then one frame", &R::key},
        {"restart", {}, "quits as a player would, starts again on the same data folder", &R::restart},
        {"kill", {}, "ends with no shutdown work at all, starts again on the same data folder", &R::restart},
        {"screenshot", {{"FILE", K::Word}}, "writes the current frame as PNG", &R::screenshot},
        {"dump", {{"FILE", K::Word, true}}, "the game's state as JSON, to FILE or the standard output", &R::dump},
        {"ads", {{"fill|show-fail", K::Choice}, {"on|off", K::Choice}},
         "the ad stand-in fills every load (or fails it) / fails the next shows of the rewarded ad", &R::ads},
        {"dialog", {{"\"TEXT\"", K::Word}}, "shows a message dialog as the game's own callers do", &R::dialog},
        {"resize", {{"W", K::Pixels}, {"H", K::Pixels}}, "resizes the window (with --window)", &R::resize},
        {"echo", {{"TEXT", K::Rest}}, "prints TEXT", &R::echo},
        {"expect", {{"KIND", K::Word}, {"WORD", K::Rest}}, "checks KIND (expectTable); fails the run if not",
         &R::expect},
    };
    return table;
}

const std::vector<Entry>& expectTable() {
    using K = Kind;
    using R = Runner;
    // Kinds that share a function, such as visible and hidden, are told apart inside it by w[1]. A
    // new kind that reuses one of these functions therefore needs a branch there as well as an
    // entry here.
    static const std::vector<Entry> table = {
        {"scene", {{"NAME", K::Word}}, "NAME is the current scene", &R::scene},
        {"area", {{"AREA", K::Word}}, "nowAreaNo is AREA (name or number)", &R::area},
        {"switch", {{"EVSW", K::Word}, {"VALUE", K::Word}}, "the switch has VALUE", &R::eventSwitch},
        {"items", {{"ITEM", K::Rest}}, "the item list is exactly these, in order", &R::items},
        {"selected", {{"ITEM", K::Word}}, "nowSelectingItem() is ITEM", &R::selected},
        {"message", {{"\"TEXT\"", K::Word}}, "the message bar shows TEXT", &R::message},
        {"no-message", {}, "the message bar shows nothing", &R::message},
        {"visible", {{"TARGET", K::Target}}, "the target is drawn", &R::looks},
        {"hidden", {{"TARGET", K::Target}}, "the target exists but is not drawn", &R::looks},
        {"absent", {{"TARGET", K::Target}}, "the target does not exist", &R::looks},
        {"interactable", {{"TARGET", K::Target}}, "the button is pressable", &R::looks},
        {"greyed", {{"TARGET", K::Target}}, "the button is not pressable", &R::looks},
        {"sound", {{"NAME", K::Word}}, "NAME was started during the most recent action command", &R::sound},
        {"log", {{"\"TEXT\"", K::Word}}, "a log line so far contains TEXT", &R::logLine},
        {"dialog", {{"\"TEXT\"", K::Word}}, "a message dialog with TEXT is shown", &R::dialogShown},
        {"no-dialog", {}, "no message dialog is shown", &R::dialogShown},
        {"url", {{"\"TEXT\"", K::Word}}, "the last opened URL contains TEXT", &R::url},
        {"no-url", {}, "no URL was opened", &R::url},
        {"share", {{"\"PREFIX\"", K::Word}}, "the last share text starts with PREFIX", &R::share},
        {"interstitials", {{"N", K::Whole}}, "N interstitials were shown since start-up", &R::interstitials},
        {"counter", {{"N", K::Whole}}, "_eventCounter is N", &R::counter},
        {"device", {{"CALL", K::Word}, {"\"TEXT\"", K::Word, true}},
         "the device record holds CALL (with a given value containing TEXT)", &R::deviceCall},
        {"no-device", {{"CALL", K::Word}, {"\"TEXT\"", K::Word, true}},
         "the device record holds no such CALL", &R::deviceCall},
    };
    return table;
}

}  // namespace

// Lists the commands in table order and then each expect kind as an entry of its own, with "expect
// " in front. The general expect command is left out, since those entries take its place.
std::vector<ScriptCommand> scriptCommands() {
    std::vector<ScriptCommand> out;
    for (const Entry& e : commandTable())
        if (std::string(e.name) != "expect") out.push_back({e.name, usageOf("", e), e.does});
    for (const Entry& e : expectTable()) out.push_back({std::string("expect ") + e.name, usageOf("expect ", e), e.does});
    return out;
}

// Reads and checks the whole script before a platform exists, so a mistake on the last line is
// reported without the game having started. Both an unreadable file and a bad line answer 2.
int runDriveScript(const Options& options, bool endProcess) {
    std::string text;
    if (!fileSystem().readExternal(options.scriptFile, text)) {
        std::cerr << options.scriptFile << ":0: cannot read the script\n";
        return 2;
    }
    std::vector<ScriptLine> lines;
    std::string error;
    if (!parseScript(options.scriptFile, text, lines, error)) {
        std::cerr << error << "\n";
        return 2;
    }
    auto runner = std::make_unique<Runner>(options, options.scriptFile);
    const int rc = runner->run(lines);
    // The shortcut is taken only when the caller allows it and no recording is active; otherwise
    // the code is returned and everything is destroyed in the usual order.
    if (endProcess && !Recorder::active()) {
        // Nothing is left to keep: the progress is in the store, closed with
        // the session. Freeing the frames, pictures and libraries one by one
        // would only keep the caller waiting.
        std::cout.flush();
        // _Exit runs no destructors or exit handlers and need not flush buffers, so the C++
        // streams and, with a null argument, all open C output streams are written out by hand
        // first.
        std::cerr.flush();
        std::fflush(nullptr);
        std::_Exit(rc);
    }
    return rc;
}

}  // namespace kel::app
