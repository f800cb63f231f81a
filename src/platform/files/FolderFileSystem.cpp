#include "platform/files/FolderFileSystem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "engine/Log.h"

namespace kel::files {
namespace {

namespace fs = std::filesystem;

// Assets are read whole, many a frame when a view is entered: one read
// into a buffer of the file's size, not a copy through a stream.
bool readWhole(const fs::path& file, std::string& out) {
    // Non-blocking: a pipe under an asset's name must not hold the frame.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    std::string bytes;
    if (ok) {
        // The size is a hint: a file that grows or shrinks meanwhile is read to its end.
        bytes.resize(static_cast<size_t>(st.st_size) + 1);
        size_t got = 0;
        for (;;) {
            if (got == bytes.size()) bytes.resize(bytes.size() * 2);
            const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) ok = false;
            if (n <= 0) break;
            got += static_cast<size_t>(n);
        }
        bytes.resize(got);
    }
    ::close(fd);
    if (ok) out = std::move(bytes);
    return ok;
}

// A data-folder name is one plain file name: nothing may climb out of the folder.
bool plainName(const std::string& name) {
    return !name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
           name != "." && name != "..";
}

// An asset path is relative and never climbs out of the asset folder.
bool safeAssetPath(const std::string& path) {
    if (path.empty() || path[0] == '/') return false;
    for (const auto& part : fs::path(path))
        if (part == "..") return false;
    return true;
}

class FolderFileSystem final : public IFileSystem {
public:
    FolderFileSystem(std::string assets, std::string data)
        : assets_(std::move(assets)), data_(std::move(data)) {}

    bool assetExists(const std::string& path) override {
        std::error_code ec;
        return safeAssetPath(path) && fs::is_regular_file(assets_ / path, ec);
    }
    bool readAsset(const std::string& path, std::string& out) override {
        return safeAssetPath(path) && readWhole(assets_ / path, out);
    }

    std::string dataPath(const std::string& name) override { return (data_ / name).string(); }
    bool dataExists(const std::string& name) override {
        std::error_code ec;
        return plainName(name) && fs::is_regular_file(data_ / name, ec);
    }
    bool readData(const std::string& name, std::string& out) override {
        return plainName(name) && readWhole(data_ / name, out);
    }
    bool writeData(const std::string& name, const std::string& bytes) override {
        if (!plainName(name)) {
            log::error("data folder: refused to write \"" + name + "\": not a plain file name");
            return false;
        }
        std::error_code ec;
        fs::create_directories(data_, ec);
        fs::path target = data_ / name, aside = data_ / (name + ".part");
        {
            std::ofstream out(aside, std::ios::binary | std::ios::trunc);
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            out.flush();
            if (!out) {
                out.close();
                fs::remove(aside, ec);
                log::error("data folder: cannot write " + target.string());
                return false;
            }
        }
        fs::rename(aside, target, ec);
        if (ec) {
            fs::remove(aside, ec);
            log::error("data folder: cannot replace " + target.string());
            return false;
        }
        return true;
    }
    bool removeData(const std::string& name) override {
        if (!plainName(name)) return false;
        std::error_code ec;
        fs::remove(data_ / name, ec);
        return !fs::exists(data_ / name, ec);
    }

    bool readExternal(const std::string& path, std::string& out) override { return readWhole(path, out); }

private:
    fs::path assets_, data_;
};

}  // namespace

std::unique_ptr<IFileSystem> makeFolderFileSystem(const std::string& assetRoot, const std::string& dataDir) {
    return std::make_unique<FolderFileSystem>(assetRoot, dataDir);
}

IFileSystem& useFolders(const std::string& assetRoot, const std::string& dataDir) {
    static std::unique_ptr<IFileSystem> installed;
    auto next = makeFolderFileSystem(assetRoot, dataDir);
    setFileSystem(next.get());
    installed = std::move(next);
    return *installed;
}

}  // namespace kel::files
