// One copy of the game per data folder: the copy that holds the folder's
// lock file is the one that saves. The operating system lets go of the lock
// when the process ends in any way, a kill included, so a stale lock file
// never keeps the next start from saving.
#pragma once
#include <memory>
#include <string>

namespace kel {

/// An advisory lock on "kelvarro.lock" in a data folder, held while the object lives.
///
/// Frame thread only. Taking it never waits.
class FolderLock {
public:
    enum class State {
        Held,         // this copy holds it
        OtherCopy,    // another process holds it: another copy of the game plays on this folder
        Unavailable,  // no lock file can be made or locked here (read-only folder, no locking)
    };
    /// Tries to take the lock of `folder` (the folder must exist); logs what it finds.
    static std::unique_ptr<FolderLock> take(const std::string& folder);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    State state() const { return state_; }

private:
    FolderLock() = default;
    int fd_ = -1;
    State state_ = State::Unavailable;
};

}  // namespace kel
