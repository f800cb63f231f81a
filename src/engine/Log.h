// The game's debug log: plain lines, kept in memory for the drive script's
// `expect log` and echoed to stderr: errors and warnings always, debug lines
// only when verbose, so a player's terminal stays quiet.
#pragma once
#include <string>
#include <vector>

namespace kel::log {

/// Writes a debug line.
void debug(const std::string& line);
/// Writes a warning line: something went wrong and was handled.
void warn(const std::string& line);
/// Writes an error line.
void error(const std::string& line);
/// Every line written since start-up (or the last clear), oldest first.
const std::vector<std::string>& lines();
/// Forgets the kept lines (tests).
void clear();
/// Stops or starts echoing to stderr (the echo is on by default).
void setEcho(bool on);
/// Echoes debug lines too (off by default); they are kept in memory either way.
void setVerbose(bool on);
bool verbose();

/// A line written while a Capture was in force on its thread.
struct Line {
    enum Level { Debug, Warning, Error } level;
    std::string text;
    bool once = false;  // written only if the log does not hold it yet (writeUnsaid)
};

/// While alive, lines written on the thread that made it are kept in
/// `into` instead of the log, for a thread other than the frame thread (the
/// log itself is the frame thread's). Hand them over with `write` there.
class Capture {
public:
    explicit Capture(std::vector<Line>& into);
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;

private:
    std::vector<Line>* previous_;
};

/// Writes captured lines to the log, in their order; a line marked `once`
/// only if the log does not hold it yet. Under a Capture they are captured
/// again, marks and all.
void write(const std::vector<Line>& lines);
/// Writes the lines the log does not hold yet (a second renderer meeting a
/// broken picture the first one named already). Under a Capture they are
/// captured marked `once`, and the log they finally reach decides.
void writeUnsaid(const std::vector<Line>& lines);

}  // namespace kel::log
