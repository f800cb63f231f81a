// A maker's asset folder laid over the game's own: an asset is read from
// the folder when it holds one, else from the game's assets, so new views,
// templates and pictures (and additions to the content lists) can be tried
// without touching the shipped files.
#pragma once
#include <string>

namespace kel::app {

/// Installs a file system whose assets come from `folder` first and then
/// from the file system in force; the data folder stays the latter's. Call
/// after the game's own file system is set, before anything loads.
void useAssetOverlay(const std::string& folder);

}  // namespace kel::app
