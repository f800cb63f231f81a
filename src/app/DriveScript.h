// The drive script: the game playing itself through the real input path,
// for tests, benchmarks and the makers. Parsed whole before it runs, so a
// bad line is reported (file and line) before anything happens.
#pragma once
#include <string>
#include <vector>

#include "app/Options.h"

namespace kel::app {

struct ScriptLine {
    int line = 0;
    std::vector<std::string> words;  // quoted texts unescaped
};

/// Splits a script into lines of words; false with "FILE:LINE: message".
bool parseScript(const std::string& file, const std::string& text, std::vector<ScriptLine>& out,
                 std::string& error);

/// One command of the language (or one kind of expect, named "expect KIND"),
/// as its table entry describes it: the usage ("wait S", "idle [S]",
/// "echo TEXT..."), and what it does or when it holds.
struct ScriptCommand {
    std::string name;
    std::string usage;
    std::string does;
};
/// Every command and every kind of expect, in the table's order.
std::vector<ScriptCommand> scriptCommands();

/// Runs a script; returns the exit status (0 ran to its end, 1 an expect
/// failed, 2 bad script).
///
/// `endProcess`: once the run's own work is done (its session ended, its
/// screenshots written, its output flushed) the process ends with the
/// run's status, leaving the platform's teardown to the operating system.
/// Only for a process that runs one script and nothing after it.
int runDriveScript(const Options& options, bool endProcess = false);

}  // namespace kel::app
