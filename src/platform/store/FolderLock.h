// One copy of the game per data folder: the copy that holds the folder's
// lock file is the one that saves. The operating system lets go of the lock
// when the process ends in any way, a kill included, so a stale lock file
// never keeps the next start from saving. A copy that finds the lock held
// rings the holder (a datagram on a socket named after the folder), so the
// running window can come forward.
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

    /// True once for every time another copy was started on the folder of the
    /// lock this process holds since the last call (it asks the holder to
    /// come forward); false when this process holds none. Never waits.
    static bool anotherCopyCalled();

private:
    FolderLock() = default;
    int fd_ = -1;
    int doorbell_ = -1;  // where a later copy on the same folder rings
    State state_ = State::Unavailable;
};

}  // namespace kel
