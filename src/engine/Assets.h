// How the game's names for assets become asset paths of the file system:
// "Images/map_01_01" is drawn from "Images/map_01_01.svg" (or .png),
// "Sounds/start" plays "Sounds/start.wav", scene NAME is "Scenes/NAME.json".
#pragma once
#include <string>

namespace kel::assets {

/// The asset of a picture path ("Images/x" -> "Images/x.svg", or ".png" when
/// there is no SVG); empty when neither exists.
std::string imageAsset(const std::string& path);
/// The asset of a sound path ("Sounds/x" -> "Sounds/x.wav"); empty when missing.
std::string soundAsset(const std::string& path);
/// "Scenes/NAME.json" and "Prefabs/NAME.json".
std::string sceneAsset(const std::string& name);
std::string prefabAsset(const std::string& name);
/// Reads a whole asset through the file system; false when it cannot be read.
bool readAsset(const std::string& path, std::string& out);
/// The declared size of a picture file's bytes: an SVG's width and height
/// attributes (px or unitless; the viewBox when they are absent) or a PNG's
/// header. False when the bytes are neither or give no size.
bool declaredPictureSize(const std::string& bytes, float& w, float& h);

}  // namespace kel::assets
