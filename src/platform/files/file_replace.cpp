#include "file_replace.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora {

namespace {

bool syncPath(const QString& path, int flags)
{
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

} // namespace

bool syncFile(const QString& path) { return syncPath(path, O_RDONLY); }

bool renameOver(const QString& from, const QString& to, QString* error)
{
    // rename(2) replaces the target in one step; QFile::rename would refuse
    // an existing one.
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) {
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    // The new directory entry reaches the disk only with its folder.
    syncPath(QFileInfo(to).absolutePath(), O_RDONLY | O_DIRECTORY);
    return true;
}

namespace {

// Makes a new entry "<path>.XXXXXX<suffix>" by `make`, which returns
// false when the name is taken (errno EEXIST) or the entry cannot be made;
// the entry's name, or empty.
template <typename Make>
QString makeTemporaryBeside(const QString& path, const QString& suffix, Make make)
{
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        QString name = path + u'.';
        for (int i = 0; i < 6; ++i)
            name += QLatin1Char(kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters) - 1)]);
        name += suffix;
        if (make(QFile::encodeName(name)))
            return name;
        if (errno != EEXIST)
            return QString();
    }
    return QString();
}

} // namespace

QString reserveTemporaryBeside(const QString& path)
{
    // Made by open(2) with 0666, so that the user's umask gives the file the
    // mode any new file of theirs gets (QTemporaryFile makes it 0600, which
    // the renamed file kept: no other reader, no accounting program's user,
    // no web server could read an output).
    return makeTemporaryBeside(path, QStringLiteral(".part"), [](const QByteArray& name) {
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0)
            return false;
        ::close(fd);
        return true;
    });
}

QString reserveTemporaryFolderBeside(const QString& path, const QString& suffix)
{
    return makeTemporaryBeside(path, suffix,
                               [](const QByteArray& name) { return ::mkdir(name.constData(), 0777) == 0; });
}

ReplacementFile::ReplacementFile(const QString& target) : target_(target)
{
    removeLeftoversBeside(target);
    path_ = reserveTemporaryBeside(target);
    if (!path_.isEmpty())
        claim_ = TemporaryClaim(path_);
}

ReplacementFile::~ReplacementFile()
{
    if (path_.isEmpty() || replaced_)
        return;
    claim_.release();
    removeLeftover(path_);
}

bool ReplacementFile::replaceTarget(QString* error)
{
    if (path_.isEmpty()) {
        if (error)
            *error = QStringLiteral("нет временного файла");
        return false;
    }
    if (!syncFile(path_)) {
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    claim_.release();
    replaced_ = renameOver(path_, target_, error);
    return replaced_;
}

} // namespace velmora
