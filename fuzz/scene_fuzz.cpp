// The scene and template loader on hostile data: the first byte says whether
// the rest is a scene or a template placed in one; the scene is loaded with
// every component of the game registered and run for a few frames, so the
// components' own set-up meets the data too.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "app/Session.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "FuzzFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool registered = (kel::app::registerAllComponents(), true);
    (void)registered;
    kel::fuzz::OverlayFiles& fs = kel::fuzz::installFiles();
    if (size < 1) return 0;
    const bool asTemplate = (data[0] & 1) != 0;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    fs.assets.clear();
    if (asTemplate) {
        fs.assets["Prefabs/FuzzPf.json"] = text;
        fs.assets["Scenes/FuzzScene.json"] =
            R"({"objects": [{"prefab": "FuzzPf", "name": "Placed"}, {"name": "Holder"}]})";
    } else {
        fs.assets["Scenes/FuzzScene.json"] = text;
    }
    kel::setFileSystem(&fs);  // a new generation: no template read before is reused
    kel::log::clear();
    {
        kel::Engine engine(nullptr, nullptr, nullptr);
        if (engine.world().loadSceneNow("FuzzScene", kel::LoadMode::Single)) {
            if (asTemplate) engine.world().instantiate("Prefabs/FuzzPf", nullptr);
            for (int frame = 0; frame < 3; ++frame) engine.step();
        }
        engine.world().clear(true);
    }
    return 0;
}
