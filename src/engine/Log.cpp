#include "engine/Log.h"

#include <cstdio>

namespace kel::log {
namespace {
std::vector<std::string>& store() {
    static std::vector<std::string> kept;
    return kept;
}
bool echo = true;
bool chatty = false;
// A long run must not grow the log without bound; the oldest half goes.
constexpr size_t kMaxLines = 20000;

void write(const char* tag, const std::string& line, bool shown) {
    auto& kept = store();
    if (kept.size() >= kMaxLines) kept.erase(kept.begin(), kept.begin() + kMaxLines / 2);
    kept.push_back(line);
    if (echo && shown) std::fprintf(stderr, "[%s] %s\n", tag, line.c_str());
}
}  // namespace

void debug(const std::string& line) { write("debug", line, chatty); }
void warn(const std::string& line) { write("warning", line, true); }
void error(const std::string& line) { write("error", line, true); }
const std::vector<std::string>& lines() { return store(); }
void clear() { store().clear(); }
void setEcho(bool on) { echo = on; }
void setVerbose(bool on) { chatty = on; }
bool verbose() { return chatty; }

}  // namespace kel::log
