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

}  // namespace kel::log
