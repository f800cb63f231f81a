// Where the game's data lives on disk, and how an asset path such as
// "Images/map_01_01" or "Sounds/start" becomes a file.
#pragma once
#include <string>

namespace kel::assets {

/// Sets the folder that holds Images/, Sounds/, Prefabs/ and Scenes/.
void setRoot(const std::string& folder);
const std::string& root();
/// The file of a picture path ("Images/x" -> ROOT/Images/x.svg, or .png when
/// there is no SVG); empty when neither exists.
std::string imageFile(const std::string& path);
/// The file of a sound path ("Sounds/x" -> ROOT/Sounds/x.wav); empty when missing.
std::string soundFile(const std::string& path);
/// ROOT/Scenes/NAME.json or ROOT/Prefabs/NAME.json.
std::string sceneFile(const std::string& name);
std::string prefabFile(const std::string& name);
/// Reads a whole file; false when it cannot be read.
bool readFile(const std::string& file, std::string& out);

}  // namespace kel::assets
