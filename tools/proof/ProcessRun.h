// Real kelvarro processes for the proof tools: started on a data folder
// with a drive script, waited for or killed with SIGKILL.
#pragma once
#include <string>
#include <vector>

#include "Harness.h"

namespace kel::proof {

/// A fresh folder under the system's temporary folder.
std::string makeTempDir(const std::string& stem);
void removeDir(const std::string& dir);

/// The maker's asset folder every game process is started with ("" for none).
std::string& extraAssetsFolder();

/// Runs the game to its end; the exit status, or -1 when it could not start.
int runGame(const std::string& binary, const std::vector<std::string>& args, std::string* output = nullptr);
/// Starts the game and SIGKILLs it after `seconds` of wall time (unless it
/// ended first). True when the kill landed on a running process.
bool runGameAndKill(const std::string& binary, const std::vector<std::string>& args, double seconds);

/// The record put in a data folder's store file, the game started on it in a
/// process that taps continue and dumps: "" when the progress and the view
/// (`look`, as Game::viewLook prints it) came back, else what differed.
std::string continueInProcess(const std::string& binary, const Record& r, const std::string& look);

/// What a data folder's store file holds, read the way the game reads it.
Record recordInFolder(const std::string& dataDir);
void writeRecordInFolder(const std::string& dataDir, const Record& r);
/// A record from a file in the form --dump-save prints.
Record recordFromSaveFile(const std::string& file);
/// The look of a dump file, in Game::viewLook's words; the record part too.
bool readDump(const std::string& file, Record& progress, int& selection, std::string& look);

}  // namespace kel::proof
