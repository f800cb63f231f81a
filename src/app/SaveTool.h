// The tester's tools on the save store: print its keys as JSON, or write
// the keys of such a JSON file into it.
#pragma once
#include <string>

namespace kel::app {

/// Prints the seven progress keys (missing ones as null) and any other key.
int dumpSave(const std::string& dataDir);
/// Writes the keys of FILE (the form dumpSave prints) into the store; 2 on a bad file.
int writeSave(const std::string& dataDir, const std::string& file);

}  // namespace kel::app
