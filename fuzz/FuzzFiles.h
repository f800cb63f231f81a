// The game's assets with a few files put in place by the fuzzer: the input
// becomes a scene, a template or the settings while everything else is read
// from the real asset folder.
#pragma once
#include <map>
#include <memory>
#include <string>

#include "engine/Log.h"
#include "engine/backend/FileSystem.h"
#include "platform/files/FolderFileSystem.h"

namespace kel::fuzz {

class OverlayFiles final : public IFileSystem {
public:
    OverlayFiles(const std::string& assetRoot, const std::string& dataDir)
        : base_(files::makeFolderFileSystem(assetRoot, dataDir)) {}

    std::map<std::string, std::string> assets;  // path -> bytes, read before the folder

    bool assetExists(const std::string& path) override {
        return assets.count(path) != 0 || base_->assetExists(path);
    }
    bool readAsset(const std::string& path, std::string& out) override {
        if (auto it = assets.find(path); it != assets.end()) {
            out = it->second;
            return true;
        }
        return base_->readAsset(path, out);
    }
    std::string dataPath(const std::string& name) override { return base_->dataPath(name); }
    bool dataExists(const std::string& name) override { return base_->dataExists(name); }
    bool readData(const std::string& name, std::string& out) override { return base_->readData(name, out); }
    bool writeData(const std::string& name, const std::string& bytes) override {
        return base_->writeData(name, bytes);
    }
    bool removeData(const std::string& name) override { return base_->removeData(name); }
    bool readExternal(const std::string& path, std::string& out) override {
        if (auto it = assets.find(path); it != assets.end()) {
            out = it->second;
            return true;
        }
        return base_->readExternal(path, out);
    }

private:
    std::unique_ptr<IFileSystem> base_;
};

/// The overlay over the built asset folder, made and installed as the file
/// system on the first call, with the log's echo off; later calls return the
/// same one. It lives as long as the process: the fuzzer may end it at any time.
inline OverlayFiles& installFiles() {
    static OverlayFiles* const files = [] {
        log::setEcho(false);
        auto* fs = new OverlayFiles(KEL_FUZZ_ASSETS, "");
        setFileSystem(fs);
        return fs;
    }();
    return *files;
}

}  // namespace kel::fuzz
