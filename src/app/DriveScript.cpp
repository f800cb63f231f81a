#include "app/DriveScript.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <set>
#include <sstream>

#include "app/DriveInput.h"
#include "app/GameProbe.h"
#include "app/Platforms.h"
#include "app/Recorder.h"
#include "app/Session.h"
#include "engine/backend/FileSystem.h"
#include "engine/Builtins.h"
#include "engine/Log.h"
#include "state/Enums.h"

namespace kel::app {
namespace {

// Command name -> allowed word counts after it (min, max; -1 = any).
struct Shape {
    const char* name;
    int min, max;
};
const Shape kCommands[] = {
    {"wait", 1, 1},    {"frames", 1, 1},  {"idle", 0, 1},    {"tap", 1, 3},        {"press", 1, 3},
    {"release", 1, 3}, {"restart", 0, 0}, {"kill", 0, 0},    {"screenshot", 1, 1}, {"dump", 0, 1},
    {"ads", 2, 2},     {"echo", 0, -1},   {"expect", 1, -1}, {"resize", 2, 2},     {"dialog", 1, 1},
    {"click", 1, 3},   {"back", 0, 0},
};
const std::set<std::string> kExpects = {
    "scene",   "area",      "switch", "items",        "selected",      "message", "no-message",
    "visible", "hidden",    "absent", "interactable", "greyed",        "sound",   "log",
    "dialog",  "no-dialog", "url",    "share",        "interstitials", "counter", "no-url"};

bool isNumber(const std::string& s, double* out = nullptr) {
    if (s.empty()) return false;
    char* end = nullptr;
    double v = std::strtod(s.c_str(), &end);
    if (*end) return false;
    if (out) *out = v;
    return true;
}

// The longest stretch of game clock one line may ask for: a day. Beyond it a
// line is a typing slip, and running it would look like a hang.
constexpr double kMaxSeconds = 86400.0;
constexpr long long kMaxFrames = 86400LL * 60;
// Design coordinates far past any screen: a tap there is a slip, not a test.
constexpr double kMaxCoordinate = 100000.0;
constexpr int kSlots = 6;

// A finite decimal number, the whole word; no "inf", "nan", hex or blanks.
// (strtod on a word of plain decimal characters: the browser build's
// standard library has no floating-point from_chars.)
std::optional<double> realWord(const std::string& s) {
    if (s.empty() || s[0] == '+' || s.find_first_not_of("0123456789.eE+-") != std::string::npos)
        return std::nullopt;
    char* end = nullptr;
    double v = std::strtod(s.c_str(), &end);
    if (end != s.c_str() + s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

// A whole number, the whole word, within [lo, hi].
std::optional<long long> wholeWord(const std::string& s, long long lo, long long hi) {
    long long v = 0;
    const char* end = s.data() + s.size();
    auto [ptr, ec] = std::from_chars(s.data(), end, v);
    if (s.empty() || ec != std::errc() || ptr != end || v < lo || v > hi) return std::nullopt;
    return v;
}

std::optional<double> secondsWord(const std::string& s) {
    auto v = realWord(s);
    if (!v || *v < 0 || *v > kMaxSeconds) return std::nullopt;
    return v;
}

// Splits "NAME#N" into the name and N; N is 1 without a "#". A "#" followed by
// something that is plainly meant as a number must be a whole number from 1.
bool splitNth(const std::string& word, std::string& name, long long& nth, std::string& error) {
    name = word;
    nth = 1;
    const auto hash = word.rfind('#');
    if (hash == std::string::npos || hash + 1 >= word.size()) return true;
    const std::string tail = word.substr(hash + 1);
    const char c = tail[0];
    const bool numeric =
        std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+' || c == '.' || isNumber(tail);
    if (!numeric) return true;
    auto n = wholeWord(tail, 1, 1000000);
    if (!n) {
        error = "#N counts matches from 1, got \"" + tail + "\"";
        return false;
    }
    name = word.substr(0, hash);
    nth = *n;
    return true;
}

// Checks the target starting at words[i] as readTarget will read it, so a
// malformed one is refused before the script runs.
bool checkTarget(const std::vector<std::string>& w, size_t i, std::string& error) {
    if (i >= w.size()) return true;  // the word count check speaks for it
    if (w[i] == "xy") {
        if (i + 2 >= w.size()) return error = "xy takes two numbers", false;
        for (size_t k = i + 1; k <= i + 2; ++k) {
            auto v = realWord(w[k]);
            if (!v || std::fabs(*v) > kMaxCoordinate)
                return error = "xy takes two finite numbers within +-100000, got \"" + w[k] + "\"", false;
        }
        return true;
    }
    if (w[i] == "slot") {
        if (i + 1 >= w.size() || !wholeWord(w[i + 1], 0, kSlots - 1))
            return error = "slot takes a whole number 0-5" +
                           (i + 1 < w.size() ? ", got \"" + w[i + 1] + "\"" : std::string()),
                   false;
        return true;
    }
    std::string name;
    long long nth = 1;
    return splitNth(w[i], name, nth, error);
}

// Every number of a line: finite, in range, whole where a count is meant.
bool checkNumbers(const std::vector<std::string>& w, std::string& error) {
    const std::string& cmd = w[0];
    const auto got = [&](size_t k) { return ", got \"" + w[k] + "\""; };
    if (cmd == "wait" || (cmd == "idle" && w.size() > 1)) {
        if (!secondsWord(w[1]))
            return error = cmd + " takes a number of seconds, finite, from 0 to 86400" + got(1), false;
    } else if (cmd == "frames") {
        if (!wholeWord(w[1], 0, kMaxFrames))
            return error = "frames takes a whole number from 0 to " + std::to_string(kMaxFrames) + got(1),
                   false;
    } else if (cmd == "tap" || cmd == "press" || cmd == "release" || cmd == "click") {
        return checkTarget(w, 1, error);
    } else if (cmd == "resize") {
        for (size_t k = 1; k <= 2; ++k)
            if (!wholeWord(w[k], 1, 8192))
                return error = "resize takes a width and a height in pixels, whole, 1 to 8192" + got(k),
                       false;
    } else if (cmd == "expect" && w.size() > 2) {
        const std::string& kind = w[1];
        if (kind == "visible" || kind == "hidden" || kind == "absent" || kind == "interactable" ||
            kind == "greyed")
            return checkTarget(w, 2, error);
        if ((kind == "counter" || kind == "interstitials") && !wholeWord(w[2], INT32_MIN, INT32_MAX))
            return error = "expect " + kind + " takes a whole number" + got(2), false;
    }
    return true;
}

}  // namespace

bool parseScript(const std::string& file, const std::string& text, std::vector<ScriptLine>& out,
                 std::string& error) {
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    auto bad = [&](const std::string& msg) {
        error = file + ":" + std::to_string(lineNo) + ": " + msg;
        return false;
    };
    while (std::getline(in, raw)) {
        ++lineNo;
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        ScriptLine sl;
        sl.line = lineNo;
        size_t i = 0;
        while (i < raw.size()) {
            char c = raw[i];
            if (c == ' ' || c == '\t') {
                ++i;
                continue;
            }
            if (c == '#') break;
            std::string word;
            if (c == '"') {
                ++i;
                bool closed = false;
                while (i < raw.size()) {
                    char d = raw[i++];
                    if (d == '\\' && i < raw.size()) {
                        char e = raw[i++];
                        if (e == 'n')
                            word += '\n';
                        else if (e == '"')
                            word += '"';
                        else if (e == '\\')
                            word += '\\';
                        else if (e == 't')
                            word += '\t';
                        else {
                            word += '\\';
                            word += e;
                        }
                    } else if (d == '"') {
                        closed = true;
                        break;
                    } else {
                        word += d;
                    }
                }
                if (!closed) return bad("unterminated text");
            } else {
                while (i < raw.size() && raw[i] != ' ' && raw[i] != '\t') word += raw[i++];
            }
            sl.words.push_back(word);
        }
        if (sl.words.empty()) continue;
        const std::string& cmd = sl.words[0];
        const Shape* shape = nullptr;
        for (auto& s : kCommands)
            if (cmd == s.name) shape = &s;
        if (!shape) return bad("unknown command \"" + cmd + "\"");
        int n = int(sl.words.size()) - 1;
        if (n < shape->min || (shape->max >= 0 && n > shape->max))
            return bad("wrong number of words for \"" + cmd + "\"");
        if (std::string why; !checkNumbers(sl.words, why)) return bad(why);
        if (cmd == "ads" && ((sl.words[1] != "fill" && sl.words[1] != "show-fail") ||
                             (sl.words[2] != "on" && sl.words[2] != "off")))
            return bad("ads fill on|off, or ads show-fail on|off");
        if (cmd == "expect" && !kExpects.count(sl.words[1]))
            return bad("unknown expect \"" + sl.words[1] + "\"");
        out.push_back(std::move(sl));
    }
    return true;
}

namespace {

class Failure {
public:
    std::string expected, got;
};

class Runner {
public:
    Runner(const Options& o, std::string file) : opt_(o), file_(std::move(file)) {}

    int run(const std::vector<ScriptLine>& lines) {
        platform_ = makePlatform(opt_, true);
        if (!platform_) {
            std::cerr << "kelvarro: cannot start the platform\n";
            return 2;
        }
        if (!startSession()) return 2;
        for (const ScriptLine& l : lines) {
            line_ = &l;
            std::string err;
            int rc = exec(l, err);
            if (rc == 1 || rc == 2) {
                std::cerr << file_ << ":" << l.line << ": " << err << "\n";
                endSession(false);
                return rc;
            }
            if (session_ && session_->engine().quitRequested()) break;
        }
        endSession(false);
        return 0;
    }

private:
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
    void endSession(bool kill) {
        if (!session_) return;
        if (kill)
            session_->kill();
        else
            session_->quit();
        session_.reset();
    }
    Engine& eng() { return session_->engine(); }

    void frame() {
        eng().step();
        platform_->paceAndPresent(eng());  // headless: real time only while a request is in flight
    }
    void runFrames(long n) {
        for (long i = 0; i < n && !eng().quitRequested(); ++i) frame();
    }

    bool pending(std::string* why) { return pendingWork(eng(), why); }

    // Targets --------------------------------------------------------------
    struct Target {
        GameObject* obj = nullptr;
        bool isPoint = false;
        Vec3 point{};
    };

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

    // All objects matching, in scene order; `activeOnly` for taps.
    std::vector<GameObject*> matches(const std::string& wanted) {
        std::vector<GameObject*> out;
        World& w = eng().world();
        if (wanted.empty()) return out;
        if (wanted[0] == '@') {
            std::string m = wanted.substr(1);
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
        auto dot = wanted.find('.');
        if (dot != std::string::npos && dot > 0 && std::isupper(static_cast<unsigned char>(wanted[0]))) {
            std::string type = wanted.substr(0, dot), field = wanted.substr(dot + 1);
            GameObject* found = nullptr;
            w.forEachObject([&](GameObject* o) {
                if (found || !o->activeInHierarchy()) return;
                for (auto& c : o->components()) {
                    if (type != c->typeName()) continue;
                    Fields f;
                    c->describe(f);
                    if (const Fields::Entry* e = f.find(field); e && e->refSlot) found = e->refSlot->get();
                    if (!found)
                        found = reinterpret_cast<GameObject*>(1);  // the type exists, the field is empty
                    break;
                }
            });
            if (found && found != reinterpret_cast<GameObject*>(1)) out.push_back(found);
            return out;
        }
        w.forEachObject([&](GameObject* o) {
            if (o->name() == wanted || o->templateName() == wanted) out.push_back(o);
        });
        return out;
    }

    // Reads a target at words[i...]; advances i. Empty obj and !isPoint: no match.
    bool readTarget(const std::vector<std::string>& w, size_t& i, Target& t, bool forTap, std::string& err) {
        if (i >= w.size()) {
            err = "a target is missing";
            return false;
        }
        const std::string& first = w[i];
        // The parser has checked the numbers already; checking again keeps a
        // line built some other way from reaching the game unchecked.
        if (!checkTarget(w, i, err)) return false;
        if (first == "xy") {
            t.isPoint = true;
            t.point = {float(realWord(w[i + 1]).value_or(0)), float(realWord(w[i + 2]).value_or(0)), 0};
            i += 3;
            return true;
        }
        if (first == "slot") {
            t.obj = probe::slot(int(wholeWord(w[i + 1], 0, kSlots - 1).value_or(0)));
            i += 2;
            return true;
        }
        std::string wanted;
        long long nth = 1;
        splitNth(first, wanted, nth, err);
        ++i;
        auto all = matches(wanted);
        std::vector<GameObject*> active, rest;
        for (GameObject* o : all) (o->activeInHierarchy() ? active : rest).push_back(o);
        if (static_cast<long long>(active.size()) >= nth)
            t.obj = active[size_t(nth - 1)];
        else if (!forTap && static_cast<long long>(active.size() + rest.size()) >= nth) {
            active.insert(active.end(), rest.begin(), rest.end());
            t.obj = active[size_t(nth - 1)];
        }
        return true;
    }

    Vec3 centreOf(GameObject* o) { return tapPoint(o); }

    static bool drawn(GameObject* o) {
        if (!o->activeInHierarchy()) return false;
        for (GameObject* a = o; a; a = a->parent())
            if (auto* g = a->getComponent<CanvasGroup>(); g && g->alpha <= 0.001f) return false;
        if (auto* sr = o->getComponent<SpriteRenderer>())
            return sr->enabled && !sr->sprite.empty() && sr->color.a > 0;
        if (auto* img = o->getComponent<Image>()) return img->enabled && img->color.a > 0;
        if (auto* tx = o->getComponent<Text>()) return tx->enabled && !tx->text.empty() && tx->color.a > 0;
        return true;  // a plain group object is drawn through its children
    }

    // Commands -------------------------------------------------------------
    int pointer(const std::vector<std::string>& w, bool down, bool up, std::string& err,
                bool oneFrame = false) {
        size_t i = 1;
        Target t;
        if (!readTarget(w, i, t, true, err)) return 2;
        if (!t.isPoint && !t.obj) {
            err = "expected a target " + w[1] + " got none";
            return 1;
        }
        Vec3 p = t.isPoint ? t.point : centreOf(t.obj);
        Vec2 s = eng().worldToScreen(p);
        eng().audio().mark();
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

    int exec(const ScriptLine& l, std::string& err) {
        const auto& w = l.words;
        const std::string& cmd = w[0];
        if (cmd == "wait") {
            eng().audio().mark();
            runFrames(std::lround(secondsWord(w[1]).value_or(0.0) * 60.0));
            return 0;
        }
        if (cmd == "frames") {
            eng().audio().mark();
            runFrames(static_cast<long>(wholeWord(w[1], 0, kMaxFrames).value_or(0)));
            return 0;
        }
        if (cmd == "idle") {
            eng().audio().mark();
            double limit = w.size() > 1 ? secondsWord(w[1]).value_or(30.0) : 30.0;
            long maxFrames = std::lround(limit * 60.0);
            std::string why;
            for (long f = 0;; ++f) {
                frame();
                if (!pending(&why)) return 0;
                if (f >= maxFrames) {
                    err =
                        "expected idle within " + (w.size() > 1 ? w[1] : std::string("30")) + " s got " + why;
                    return 1;
                }
                if (eng().quitRequested()) return 0;
            }
        }
        if (cmd == "tap") return pointer(w, true, true, err);
        if (cmd == "click") return pointer(w, true, true, err, true);
        if (cmd == "press") return pointer(w, true, false, err);
        if (cmd == "release") return pointer(w, false, true, err);
        if (cmd == "restart" || cmd == "kill") {
            endSession(cmd == "kill");
            platform_->reset();
            return startSession() ? 0 : 2;
        }
        if (cmd == "screenshot") {
            std::string why;
            if (!platform_->screenshot(eng(), w[1], why)) {
                err = "could not write the screenshot " + w[1];
                return 2;
            }
            return 0;
        }
        if (cmd == "dump") {
            std::string text = dumpJson().dump(2);
            if (w.size() > 1) {
                std::ofstream out(w[1]);
                out << text << "\n";
                if (!out) {
                    err = "could not write " + w[1];
                    return 2;
                }
            } else {
                std::cout << text << std::endl;
            }
            return 0;
        }
        if (cmd == "ads") {
            adSwitch(w[1], w[2] == "on");
            return 0;
        }
        if (cmd == "dialog") {
            if (!probe::showDialog(w[1])) return err = "no device service to show a dialog", 2;
            return 0;
        }
        if (cmd == "echo") {
            std::string text;
            for (size_t i = 1; i < w.size(); ++i) text += (i > 1 ? " " : "") + w[i];
            std::cout << text << std::endl;
            return 0;
        }
        if (cmd == "resize") {
            int rw = int(wholeWord(w[1], 1, 8192).value_or(0)),
                rh = int(wholeWord(w[2], 1, 8192).value_or(0));
            if (!platform_->resize(rw, rh)) {
                err = opt_.window ? "the window could not be resized" : "resize needs a window (--window)";
                return 2;
            }
            frame();  // the game sees the new size, as after a player's drag
            return 0;
        }
        if (cmd == "back") {
            eng().pressBack();
            frame();
            return 0;
        }
        if (cmd == "expect") return expect(w, err);
        err = "unknown command";
        return 2;
    }

    static std::string listText(const std::vector<int>& v, std::string (*name)(int)) {
        std::string s;
        for (int x : v) {
            std::string n = name(x);
            s += (s.empty() ? "" : " ") + (n.empty() ? std::to_string(x) : n);
        }
        return s.empty() ? "(none)" : s;
    }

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

    int fail(std::string& err, const std::string& expected, const std::string& got) {
        err = "expected " + expected + " got " + got;
        return 1;
    }

    int expect(const std::vector<std::string>& w, std::string& err) {
        const std::string& kind = w[1];
        auto arg = [&](size_t k) -> std::string { return w.size() > k ? w[k] : std::string{}; };
        auto notRunning = [&](const char* what) {
            return fail(err, kind + " " + arg(2), std::string("no ") + what);
        };
        if (kind == "scene") {
            std::string cur = eng().world().activeSceneName();
            if (w.size() != 3) return err = "expect scene NAME", 2;
            return cur == w[2] ? 0 : fail(err, "scene " + w[2], "scene " + cur);
        }
        if (kind == "area") {
            auto want = areaFromName(arg(2));
            if (!want) return err = "unknown area " + arg(2), 2;
            auto a = probe::area();
            if (!a) return notRunning("progress record");
            return *a == *want ? 0
                               : fail(err, "area " + areaName(*want),
                                      "area " + areaName(*a) + " (" + std::to_string(*a) + ")");
        }
        if (kind == "switch") {
            auto sw = eventSwitchFromName(arg(2));
            auto val = evswFromName(arg(3));
            if (!sw || !val) return err = "expect switch EVSW VALUE", 2;
            auto s = probe::switches();
            if (!s) return notRunning("progress record");
            int got = *sw >= 0 && *sw < int(s->size()) ? (*s)[size_t(*sw)] : -1;
            return got == *val
                       ? 0
                       : fail(err, arg(2) + " " + evswName(*val),
                              arg(2) + " " + (evswName(got).empty() ? std::to_string(got) : evswName(got)));
        }
        if (kind == "items") {
            std::vector<int> want;
            for (size_t k = 2; k < w.size(); ++k) {
                auto v = itemFromName(w[k]);
                if (!v) return err = "unknown item " + w[k], 2;
                want.push_back(*v);
            }
            auto got = probe::items();
            if (!got) return notRunning("progress record");
            return *got == want
                       ? 0
                       : fail(err, "items " + listText(want, itemName), "items " + listText(*got, itemName));
        }
        if (kind == "selected") {
            auto want = itemFromName(arg(2));
            if (!want) return err = "unknown item " + arg(2), 2;
            auto got = probe::selectedItem();
            if (!got) return notRunning("inventory");
            return *got == *want ? 0 : fail(err, "selected " + itemName(*want), "selected " + itemName(*got));
        }
        if (kind == "message" || kind == "no-message") {
            auto got = probe::message();
            if (!got) return notRunning("message bar");
            if (kind == "no-message")
                return got->empty() ? 0 : fail(err, "no message", "message " + quoted(*got));
            return *got == arg(2) ? 0
                                  : fail(err, "message " + quoted(arg(2)),
                                         got->empty() ? "no message" : "message " + quoted(*got));
        }
        if (kind == "counter") {
            auto got = probe::counter();
            if (!got) return notRunning("game scene");
            return std::to_string(*got) == arg(2)
                       ? 0
                       : fail(err, "counter " + arg(2), "counter " + std::to_string(*got));
        }
        if (kind == "visible" || kind == "hidden" || kind == "absent" || kind == "interactable" ||
            kind == "greyed") {
            size_t i = 2;
            Target t;
            if (!readTarget(w, i, t, false, err)) return 2;
            if (t.isPoint) return err = "expect " + kind + " needs an object", 2;
            std::string name = arg(2);
            if (kind == "absent") return t.obj ? fail(err, name + " absent", name + " present") : 0;
            if (!t.obj) return fail(err, name + " " + kind, "no such object");
            if (kind == "visible") return drawn(t.obj) ? 0 : fail(err, name + " visible", name + " hidden");
            if (kind == "hidden") return drawn(t.obj) ? fail(err, name + " hidden", name + " visible") : 0;
            auto* b = t.obj->getComponent<Button>();
            if (!b) return fail(err, name + " " + kind, name + " is not a button");
            bool on = b->interactable && t.obj->activeInHierarchy();
            if (kind == "interactable") return on ? 0 : fail(err, name + " interactable", name + " greyed");
            return on ? fail(err, name + " greyed", name + " interactable") : 0;
        }
        if (kind == "sound") {
            auto& played = eng().audio().playedSinceMark();
            for (auto& p : played)
                if (p == arg(2)) return 0;
            std::string got;
            for (auto& p : played) got += (got.empty() ? "" : ", ") + p;
            return fail(err, "sound " + arg(2), got.empty() ? "no sound" : "sounds " + got);
        }
        if (kind == "log") {
            for (auto& l : log::lines())
                if (l.find(arg(2)) != std::string::npos) return 0;
            return fail(err, "log line with " + quoted(arg(2)), "none");
        }
        if (kind == "dialog" || kind == "no-dialog") {
            auto got = probe::dialogText();
            if (!got) return notRunning("device services");
            if (kind == "no-dialog")
                return got->empty() ? 0 : fail(err, "no dialog", "dialog " + quoted(*got));
            return got->find(arg(2)) != std::string::npos && !got->empty()
                       ? 0
                       : fail(err, "dialog " + quoted(arg(2)),
                              got->empty() ? "no dialog" : "dialog " + quoted(*got));
        }
        if (kind == "no-url") {
            auto got = probe::lastUrl();
            if (!got) return notRunning("device service");
            return got->empty() ? 0 : fail(err, "no url", quoted(*got));
        }
        if (kind == "url") {
            auto got = probe::lastUrl();
            if (!got) return notRunning("device services");
            return !got->empty() && got->find(arg(2)) != std::string::npos
                       ? 0
                       : fail(err, "url with " + quoted(arg(2)), got->empty() ? "no url" : quoted(*got));
        }
        if (kind == "share") {
            auto got = probe::lastShare();
            if (!got) return notRunning("device services");
            return got->rfind(arg(2), 0) == 0 && !got->empty()
                       ? 0
                       : fail(err, "share starting " + quoted(arg(2)),
                              got->empty() ? "no share" : quoted(*got));
        }
        if (kind == "interstitials") {
            auto got = probe::interstitials();
            if (!got) return notRunning("advertising");
            return std::to_string(*got) == arg(2)
                       ? 0
                       : fail(err, "interstitials " + arg(2), "interstitials " + std::to_string(*got));
        }
        err = "unknown expect " + kind;
        return 2;
    }

    Json dumpJson() {
        Json d = probe::dump();
        d["scene"] = eng().world().activeSceneName();
        d["frame"] = eng().frameCount();
        d["fading"] = eng().fader().busy();
        Json objs = Json::array();
        eng().world().forEachObject([&](GameObject* o) {
            if (!o->activeInHierarchy()) return;
            Json j;
            j["name"] = o->name();
            if (!o->templateName().empty()) j["template"] = o->templateName();
            j["active"] = true;
            j["visible"] = drawn(o);
            Vec3 c = centreOf(o);
            j["centre"] = {std::round(c.x * 100) / 100, std::round(c.y * 100) / 100};
            Json comps = Json::object();
            for (auto& comp : o->components()) {
                Fields f;
                comp->describe(f);
                Json cj = Json::object();
                for (auto& e : f.entries()) cj[e.name] = e.write();
                comps[comp->typeName()] = cj;
            }
            j["components"] = comps;
            objs.push_back(j);
        });
        d["objects"] = objs;
        return d;
    }

    void adSwitch(const std::string& which, bool on);

    const Options& opt_;
    std::string file_;
    std::unique_ptr<Platform> platform_;
    std::unique_ptr<Session> session_;
    const ScriptLine* line_ = nullptr;
};

}  // namespace

}  // namespace kel::app

#include "app/AdSwitches.h"

namespace kel::app {
namespace {
void Runner::adSwitch(const std::string& which, bool on) {
    if (which == "fill")
        adSwitches().fill = on;
    else
        adSwitches().showFail = on;
}
}  // namespace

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
    if (endProcess && !Recorder::active()) {
        // Nothing is left to keep: the progress is in the store, closed with
        // the session. Freeing the frames, pictures and libraries one by one
        // would only keep the caller waiting.
        std::cout.flush();
        std::cerr.flush();
        std::fflush(nullptr);
        std::_Exit(rc);
    }
    return rc;
}

}  // namespace kel::app
