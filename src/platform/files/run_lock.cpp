/*
 * Holds a folder's lock file open under an exclusive flock. The descriptor is the lock, so closing
 * it frees the folder, whether that happens through release, the destructor or the end of the
 * process.
 */
#include "run_lock.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace velmora {

RunLock::RunLock(RunLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

RunLock& RunLock::operator=(RunLock&& other) noexcept
{
    if (this != &other) {
        release();
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

RunLock::Outcome RunLock::take(const QString& folder, const QString& fileName)
{
    release();
    const QByteArray path = QFile::encodeName(QDir(folder).filePath(fileName));
    // O_NOFOLLOW makes open fail when a symbolic link stands in the lock file's place, which gives
    // Failed.
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0)
        return Outcome::Failed;
    // LOCK_NB answers at once, and only EWOULDBLOCK means another holder.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool held = errno == EWOULDBLOCK;
        ::close(fd);
        return held ? Outcome::HeldElsewhere : Outcome::Failed;
    }
    fd_ = fd;
    return Outcome::Taken;
}

void RunLock::release()
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

} // namespace velmora
