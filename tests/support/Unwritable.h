// Makes a save folder readable but not writable in the three ways a phone or a
// desktop does it: a read-only file, a read-only folder, a full disk. As root
// permissions do not stop anyone, so there the folder is a tiny file system of
// its own (read-only mounts, a filler file); tests skip with a message when
// mounting is not permitted.
#pragma once
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace kel::test {

enum class Unwritable { File, Folder, FullDisk };

inline const char* nameOf(Unwritable kind) {
    switch (kind) {
        case Unwritable::File:
            return "a read-only save file";
        case Unwritable::Folder:
            return "a read-only folder";
        case Unwritable::FullDisk:
            return "a full disk";
    }
    return "?";
}

/// A data folder that can be made unwritable and writable again. The folder
/// is made at once; the caller fills it, then calls lock() and unlock().
class UnwritableFolder {
public:
    explicit UnwritableFolder(Unwritable kind) : kind_(kind) {
        std::string pattern = (std::filesystem::temp_directory_path() / "kel-unwritable-XXXXXX").string();
        root_ = mkdtemp(pattern.data());
        data_ = root_ / "data";
        std::filesystem::create_directories(data_);
        root = ::geteuid() == 0;
        if (kind_ == Unwritable::FullDisk && !root) {
            skipReason = "a full disk needs a tiny file system of its own, and only root may mount one";
            return;
        }
        if (root) {
            if (!sh("mount -t tmpfs -o size=256k,mode=0755 kel-save " + data_.string())) {
                skipReason = "mounting a tiny tmpfs is not permitted here";
                return;
            }
            mounted_ = true;
        }
    }
    ~UnwritableFolder() {
        unlock();
        if (mounted_) sh("umount -l " + data_.string());
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    UnwritableFolder(const UnwritableFolder&) = delete;
    UnwritableFolder& operator=(const UnwritableFolder&) = delete;

    std::string skipReason;  // not empty: this kind cannot be made here
    bool root = false;

    const std::filesystem::path& data() const { return data_; }
    std::filesystem::path db() const { return data_ / "save.db"; }

    /// Makes the store unwritable; false when that failed.
    bool lock() {
        if (locked_) return true;
        const std::string file = db().string();
        bool ok = false;
        switch (kind_) {
            case Unwritable::File:
                ok = root ? sh("mount --bind " + file + " " + file) &&
                                (sh("mount -o remount,bind,ro " + file) || (sh("umount " + file), false))
                          : sh("chmod 0444 " + file);
                break;
            case Unwritable::Folder:
                ok = root ? sh("mount -o remount,ro " + data_.string()) : sh("chmod 0555 " + data_.string());
                break;
            case Unwritable::FullDisk:
                ok = fill();
                break;
        }
        locked_ = ok;
        return ok;
    }
    void unlock() {
        if (!locked_) return;
        locked_ = false;
        const std::string file = db().string();
        switch (kind_) {
            case Unwritable::File:
                // Lazily: the store may still hold the file open through the read-only mount.
                root ? sh("umount -l " + file) : sh("chmod 0644 " + file);
                break;
            case Unwritable::Folder:
                root ? sh("mount -o remount,rw " + data_.string()) : sh("chmod 0755 " + data_.string());
                break;
            case Unwritable::FullDisk:
                std::filesystem::remove(root_ / "data" / "filler");
                break;
        }
    }

    /// Every name in the folder, so a test can see nothing was moved or added.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(data_)) out.push_back(e.path().filename());
        return out;
    }

private:
    static bool sh(const std::string& command) {
        return std::system((command + " 2>/dev/null").c_str()) == 0;
    }

    // Writes a filler file until the file system has no block left.
    bool fill() {
        std::FILE* f = std::fopen((data_ / "filler").c_str(), "wb");
        if (f == nullptr) return false;
        std::vector<char> block(4096, 'f');
        while (std::fwrite(block.data(), 1, block.size(), f) == block.size() && std::fflush(f) == 0) {
        }
        // Single bytes fill the last partial block.
        while (std::fputc('f', f) != EOF && std::fflush(f) == 0) {
        }
        const int why = errno;
        std::fclose(f);
        return why == ENOSPC;
    }

    Unwritable kind_;
    std::filesystem::path root_, data_;
    bool mounted_ = false;
    bool locked_ = false;
};

}  // namespace kel::test
