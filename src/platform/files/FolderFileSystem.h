// The desktop's file system: the assets are a folder beside the game, the
// data folder is a folder of the user's, and tester-named files are read as
// they are.
#pragma once
#include <memory>
#include <string>

#include "engine/backend/FileSystem.h"

namespace kel::files {

/// A file system over an asset folder and a data folder (made on first write).
std::unique_ptr<IFileSystem> makeFolderFileSystem(const std::string& assetRoot, const std::string& dataDir);

/// Installs a process-wide folder file system (replacing an earlier one made
/// here) as the engine's file system: the application's and tests' one call.
IFileSystem& useFolders(const std::string& assetRoot, const std::string& dataDir = "");

}  // namespace kel::files
