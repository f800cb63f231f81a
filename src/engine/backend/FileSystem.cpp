/*
 * Routes file access through one replaceable pointer and counts the replacements. The pointer
 * starts on a null file system and returns to it when null is installed, so `fileSystem()` can
 * always be dereferenced.
 */
#include "engine/backend/FileSystem.h"

namespace kel {
namespace {

// Answers as an empty machine: nothing exists, nothing can be written.
class NullFileSystem final : public IFileSystem {
public:
    bool assetExists(const std::string&) override { return false; }
    bool readAsset(const std::string&, std::string&) override { return false; }
    std::string dataPath(const std::string& name) override { return name; }
    bool dataExists(const std::string&) override { return false; }
    bool readData(const std::string&, std::string&) override { return false; }
    bool writeData(const std::string&, const std::string&) override { return false; }
    // True, unlike its neighbours: the answer means "gone afterwards", and here no file ever
    // exists.
    bool removeData(const std::string&) override { return true; }
    bool readExternal(const std::string&, std::string&) override { return false; }
};

NullFileSystem nullFs;
IFileSystem* current = &nullFs;
unsigned generation = 0;

}  // namespace

IFileSystem& fileSystem() { return *current; }

void setFileSystem(IFileSystem* fs) {
    current = fs ? fs : &nullFs;
    // Counts every call, even one that installs the same object again, so caches may forget more
    // than needed.
    ++generation;
}

unsigned fileSystemGeneration() { return generation; }

}  // namespace kel
