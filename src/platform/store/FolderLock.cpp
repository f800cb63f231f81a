#include "platform/store/FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>

#include "engine/Log.h"

namespace kel {
namespace {

FolderLock* holder = nullptr;  // the lock this process holds, if any

// A name in the abstract socket space (no file, so nothing is left behind)
// that is the same for every path to one folder.
sockaddr_un doorbellAddress(const struct stat& folder, socklen_t* length) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string name = "kelvarro-" + std::to_string(folder.st_dev) + "-" + std::to_string(folder.st_ino);
    std::memcpy(address.sun_path + 1, name.data(), name.size());
    *length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    return address;
}

int doorbellSocket() { return ::socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0); }

}  // namespace

bool FolderLock::anotherCopyCalled() {
    if (holder == nullptr || holder->doorbell_ < 0) return false;
    bool rung = false;
    char byte = 0;
    while (::recv(holder->doorbell_, &byte, 1, 0) >= 0) rung = true;
    return rung;
}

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
    struct stat folderStat {};
    const bool named = ::stat((folder.empty() ? std::string(".") : folder).c_str(), &folderStat) == 0;
    socklen_t length = 0;
    const sockaddr_un address = doorbellAddress(folderStat, &length);
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        lock->fd_ = fd;
        lock->state_ = State::Held;
        // Only the holder listens; without the doorbell a later copy still
        // learns of this one from the lock, it just cannot call it forward.
        lock->doorbell_ = named ? doorbellSocket() : -1;
        if (lock->doorbell_ >= 0 &&
            ::bind(lock->doorbell_, reinterpret_cast<const sockaddr*>(&address), length) != 0) {
            ::close(lock->doorbell_);
            lock->doorbell_ = -1;
        }
        holder = lock.get();
        return lock;
    }
    const int error = errno;
    ::close(fd);
    if (error == EWOULDBLOCK) {
        lock->state_ = State::OtherCopy;
        if (const int bell = named ? doorbellSocket() : -1; bell >= 0) {
            const char ring = 1;
            ::sendto(bell, &ring, 1, 0, reinterpret_cast<const sockaddr*>(&address), length);
            ::close(bell);
        }
        log::error("save store: another copy of the game holds " + path +
                   "; this copy reads the progress but never writes it");
    } else {
        log::debug("save store: cannot lock " + path + " (" + std::strerror(error) +
                   "); another copy on this folder would go unnoticed");
    }
    return lock;
}

FolderLock::~FolderLock() {
    if (holder == this) holder = nullptr;
    if (doorbell_ >= 0) ::close(doorbell_);
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace kel
