/*
 * Routes log lines to one of two places: the list of the Capture in force on the calling thread,
 * or the shared store with an optional echo to stderr. The store has no lock, so threads other
 * than the frame thread must write under a Capture and have their lines handed over later.
 */
#include "engine/Log.h"

#include <algorithm>
#include <cstdio>

namespace kel::log {
namespace {
// Built on first use, so a line logged during static initialisation finds it ready.
std::vector<std::string>& store() {
    static std::vector<std::string> kept;
    return kept;
}
bool echo = true;
bool chatty = false;
// A long run must not grow the log without bound; the oldest half goes.
constexpr size_t kMaxLines = 20000;

thread_local std::vector<Line>* captured = nullptr;

void write(const char* tag, Line::Level level, const std::string& line, bool shown) {
    if (captured) {
        captured->push_back({level, line});
        return;
    }
    auto& kept = store();
    // At 20000 lines the first 10000 go in one sweep, so the costly shift is rare.
    if (kept.size() >= kMaxLines) kept.erase(kept.begin(), kept.begin() + kMaxLines / 2);
    kept.push_back(line);
    if (echo && shown) std::fprintf(stderr, "[%s] %s\n", tag, line.c_str());
}
}  // namespace

void debug(const std::string& line) { write("debug", Line::Debug, line, chatty); }
void warn(const std::string& line) { write("warning", Line::Warning, line, true); }
void error(const std::string& line) { write("error", Line::Error, line, true); }

// Remembering the outer target lets captures nest; they must end in reverse order, on the same
// thread.
Capture::Capture(std::vector<Line>& into) : previous_(captured) { captured = &into; }
Capture::~Capture() { captured = previous_; }

void write(const std::vector<Line>& lines) {
    for (const Line& l : lines) {
        if (captured) {
            captured->push_back(l);
            continue;
        }
        // Compares the whole text with lines still kept; cleared or dropped ones no longer count.
        if (l.once && std::find(store().begin(), store().end(), l.text) != store().end()) continue;
        if (l.level == Line::Debug)
            debug(l.text);
        else if (l.level == Line::Warning)
            warn(l.text);
        else
            error(l.text);
    }
}
const std::vector<std::string>& lines() { return store(); }
void clear() { store().clear(); }
void setEcho(bool on) { echo = on; }
void setVerbose(bool on) { chatty = on; }
bool verbose() { return chatty; }

void writeUnsaid(const std::vector<Line>& lines) {
    for (Line l : lines) {
        l.once = true;
        write({l});
    }
}

}  // namespace kel::log
