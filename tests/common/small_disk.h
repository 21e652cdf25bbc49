#pragma once

// A real file system that fills up: a small tmpfs mounted on a folder for
// the life of the object, for tests of what a full disk does to writes
// that the engine's page limit does not reach (the files beside a
// database, the program's outputs). Mounting takes the right to mount;
// where the test runs without it, mounted() is false.

#include <QDir>
#include <QFile>

#include <algorithm>

#include <sys/mount.h>
#include <sys/statvfs.h>

namespace velmora::testing {

class SmallDisk {
public:
    explicit SmallDisk(const QString& folder, qint64 megabytes = 16) : folder_(QFile::encodeName(folder))
    {
        QDir().mkpath(folder);
        const QByteArray size = "size=" + QByteArray::number(megabytes) + "m";
        mounted_ = ::mount("velmora-small-disk", folder_.constData(), "tmpfs", MS_NOSUID | MS_NODEV, size.constData()) == 0;
    }
    ~SmallDisk()
    {
        if (mounted_)
            ::umount2(folder_.constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return mounted_; }

    qint64 freeBytes() const
    {
        struct statvfs disk {};
        return ::statvfs(folder_.constData(), &disk) == 0 ? qint64(disk.f_bavail) * qint64(disk.f_frsize) : -1;
    }

    // Fills the disk with a file of its own until `bytes` are left.
    void leaveRoom(qint64 bytes) const
    {
        QFile filler(QFile::decodeName(folder_) + QStringLiteral("/.filler"));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Append))
            return;
        const QByteArray block(64 * 1024, '\0');
        for (qint64 left = freeBytes() - bytes; left > 0; left -= block.size())
            filler.write(block.constData(), std::min<qint64>(left, block.size()));
    }

private:
    QByteArray folder_;
    bool mounted_ = false;
};

} // namespace velmora::testing
