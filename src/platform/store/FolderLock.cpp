#include "platform/store/FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/Log.h"

namespace kel {

std::unique_ptr<FolderLock> FolderLock::take(const std::string& folder) {
    std::unique_ptr<FolderLock> lock(new FolderLock);
    const std::string path = (folder.empty() ? std::string(".") : folder) + "/kelvarro.lock";
    // Never through a link: the lock is a file of the folder's own. A
    // read-only folder still lets an existing lock file be locked.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
    if (fd < 0) fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        log::debug("save store: no lock file " + path + " (" + std::strerror(errno) +
                   "); another copy on this folder would go unnoticed");
        return lock;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        log::error("save store: " + path + " is not a plain file; another copy on this folder would go unnoticed");
        return lock;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        lock->fd_ = fd;
        lock->state_ = State::Held;
        return lock;
    }
    const int error = errno;
    ::close(fd);
    if (error == EWOULDBLOCK) {
        lock->state_ = State::OtherCopy;
        log::error("save store: another copy of the game holds " + path +
                   "; this copy reads the progress but never writes it");
    } else {
        log::debug("save store: cannot lock " + path + " (" + std::strerror(error) +
                   "); another copy on this folder would go unnoticed");
    }
    return lock;
}

FolderLock::~FolderLock() {
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace kel
