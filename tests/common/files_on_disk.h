#pragma once

// What a run left on disk: a file's bytes and its permission bits, and the
// umask a write runs under.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <sys/stat.h>

namespace velmora::testing {

// The file's bytes; empty when it cannot be read.
inline QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The permission bits of a file; 0 when it cannot be read.
inline mode_t modeOf(const QString& path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? (info.st_mode & 0777) : 0;
}

// The process's umask for the life of the object; the one before comes
// back after, also when an assertion leaves the test early.
class UmaskFor {
public:
    explicit UmaskFor(mode_t mask) : previous_(::umask(mask)) {}
    ~UmaskFor() { ::umask(previous_); }
    UmaskFor(const UmaskFor&) = delete;
    UmaskFor& operator=(const UmaskFor&) = delete;

private:
    mode_t previous_;
};

} // namespace velmora::testing
