// The content lists on hostile files: the input is a maker's additions
// merged onto the game's lists, and on odd sizes the game's lists
// themselves. A broken entry is left out with a line, never a crash, and
// whatever loads can be asked about.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/Log.h"
#include "FuzzFiles.h"
#include "scene/SceneData.h"
#include "state/Content.h"
#include "state/Enums.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kel::fuzz::OverlayFiles& files = kel::fuzz::installFiles();
    const std::string text(reinterpret_cast<const char*>(data), size);
    files.assets.clear();
    if ((size & 1) != 0)
        files.assets["content.json"] = text;
    else
        files.assets["additions.json"] = text;
    kel::log::clear();
    kel::loadContent();
    const kel::Content& c = kel::content();
    for (const kel::AreaEntry& a : c.areas()) {
        (void)kel::moveDownTarget(a.no);
        (void)kel::areaName(a.no);
    }
    for (const kel::ItemEntry& i : c.items()) (void)kel::itemFromName(i.name);
    for (const kel::RecipeEntry& r : c.recipes()) (void)c.recipeFor(r.second, r.first);
    (void)kel::hintTextsFor([](int) { return 0; });
    (void)c.switchCount();
    return 0;
}
