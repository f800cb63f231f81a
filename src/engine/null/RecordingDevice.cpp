#include "engine/null/RecordingDevice.h"

#include <algorithm>

#include "engine/backend/FileSystem.h"

namespace kel {

bool RecordingDevice::showNativeDialog(const std::string& message) {
    if (!nativeDialogs) return false;
    dialogs.push_back(message);
    return true;
}

void RecordingDevice::share(const std::string& text, const std::string& url, const std::string& imagePath) {
    // The sheet is handed a full path; the data folder names it by its last part.
    std::string name = imagePath.substr(imagePath.find_last_of('/') + 1);
    bool there = !name.empty() && fileSystem().dataExists(name) && fileSystem().dataPath(name) == imagePath;
    shares.push_back({text, url, imagePath, there});
}

bool RecordingDevice::isInstalled(const std::string& packageName) {
    if (packageName.empty()) return false;
    return std::find(installed.begin(), installed.end(), packageName) != installed.end();
}

}  // namespace kel
