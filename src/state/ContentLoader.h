// Reads the content lists' files into a Content: the game's own lists, then
// a maker's additions merged onto them; every reference resolved by name or
// number, and every entry that cannot stand left out with an error line
// naming its file and entry.
#pragma once
#include <string>

#include "state/Content.h"

namespace kel {

/// The file names the lists are read from, among the assets.
inline constexpr const char* kContentListsFile = "content.json";
inline constexpr const char* kContentAdditionsFile = "additions.json";

/// Fills `out` from the texts of the game's lists and, with `haveAdditions`,
/// a maker's additions. With `checkAssets` every picture and template the
/// lists name is looked up in the file system's assets, and each one missing
/// is an error line. False when a text is no JSON object; the errors of
/// single entries are in `out.errors()`.
bool readContentLists(Content& out, const std::string& base, const std::string& additions, bool haveAdditions,
                      bool checkAssets);

}  // namespace kel
