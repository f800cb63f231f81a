/*
 * Stacks one file system on another: asset lookups try the top one and fall back to the base,
 * while data and external files go straight to the base. The installing function wraps the file
 * system in force, makes the wrapper the current one and keeps it alive in a function static.
 */
#include "app/AssetOverlay.h"

#include <memory>

#include "engine/backend/FileSystem.h"
#include "platform/files/FolderFileSystem.h"

namespace kel::app {
namespace {

class OverlayFileSystem final : public IFileSystem {
public:
    OverlayFileSystem(std::unique_ptr<IFileSystem> top, IFileSystem& base)
        : top_(std::move(top)), base_(base) {}

    bool assetExists(const std::string& path) override {
        return top_->assetExists(path) || base_.assetExists(path);
    }
    bool readAsset(const std::string& path, std::string& out) override {
        // The base is read only when the folder's read returns false; the first success ends the
        // search.
        return top_->readAsset(path, out) || base_.readAsset(path, out);
    }
    std::string dataPath(const std::string& name) override { return base_.dataPath(name); }
    bool dataExists(const std::string& name) override { return base_.dataExists(name); }
    bool readData(const std::string& name, std::string& out) override { return base_.readData(name, out); }
    bool writeData(const std::string& name, const std::string& bytes) override {
        return base_.writeData(name, bytes);
    }
    bool removeData(const std::string& name) override { return base_.removeData(name); }
    bool readExternal(const std::string& path, std::string& out) override {
        return base_.readExternal(path, out);
    }

private:
    std::unique_ptr<IFileSystem> top_;
    // Borrowed, not owned, so the file system underneath has to outlive this one.
    IFileSystem& base_;
};

}  // namespace

void useAssetOverlay(const std::string& folder) {
    static std::unique_ptr<IFileSystem> installed;
    auto next = std::make_unique<OverlayFileSystem>(files::makeFolderFileSystem(folder, ""), fileSystem());
    setFileSystem(next.get());
    installed = std::move(next);
}

}  // namespace kel::app
