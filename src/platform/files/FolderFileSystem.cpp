#include "platform/files/FolderFileSystem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "engine/Log.h"

namespace kel::files {
namespace {

namespace fs = std::filesystem;

// No file the game writes in its data folder, nor any file a tester hands
// it, comes near this: the picture cache keeps no file above its own cap of
// the same size, and the feed's body is capped far lower. A larger one is
// not ours, and reading it would cost the memory it names.
constexpr off_t kMaxReadBytes = off_t(64) << 20;

// Assets are read whole, many a frame when a view is entered: one read
// into a buffer of the file's size, not a copy through a stream. The type
// and size are checked on the opened file itself, before a byte is read.
bool readWhole(const fs::path& file, std::string& out, bool capped = true) {
    // Non-blocking: a pipe under an asset's name must not hold the frame.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (ok && capped && st.st_size > kMaxReadBytes) {
        log::error("file " + file.string() + " is " + std::to_string(st.st_size) +
                   " bytes, more than any file the game reads; not read");
        ok = false;
    }
    std::string bytes;
    if (ok) {
        // The size is a hint: a file that grows or shrinks meanwhile is read to its end.
        bytes.resize(static_cast<size_t>(st.st_size) + 1);
        size_t got = 0;
        for (;;) {
            if (got == bytes.size()) {
                // Grown since it was measured: still never past the cap.
                if (capped && got >= static_cast<size_t>(kMaxReadBytes)) {
                    log::error("file " + file.string() + " grew past " + std::to_string(kMaxReadBytes) +
                               " bytes while read; not read");
                    ok = false;
                    break;
                }
                bytes.resize(bytes.size() * 2);
            }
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

// Writes `bytes` into a file made afresh at `path`. Whatever stood there
// (a leftover of a killed run, or a link to some file elsewhere) is removed,
// never followed or written through: the new file is created exclusively.
bool writeFresh(const fs::path& path, const std::string& bytes) {
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) return false;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    bool ok = true;
    for (size_t done = 0; ok && done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) ok = false;
        else done += static_cast<size_t>(n);
    }
    if (::close(fd) != 0) ok = false;
    if (!ok) ::unlink(path.c_str());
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
        return safeAssetPath(path) && readWhole(assets_ / path, out, false);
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
        if (!writeFresh(aside, bytes)) {
            log::error("data folder: cannot write " + target.string());
            return false;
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
