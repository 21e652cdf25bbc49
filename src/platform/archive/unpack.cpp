/*
 * Unpacks an archive into a new work folder beside the target folder, then moves its entries into
 * the target, so that a failed unpack or a failed placing leaves the target as it was.
 * unpackArchive clears work folders left by earlier runs for the same target, fills a new one
 * through seven_zip_unpack for ARJ or libarchive for every other kind, and keeps the list of
 * entries. placeInto moves the entries in, parking each replaced file in the work folder so that
 * it can go back. The UnpackedArchive owns the work folder: drop, run by the destructor and after
 * any failure, deletes it together with whatever was parked there.
 */
#include "unpack.h"

#include "libarchive_unpack.h"
#include "seven_zip_unpack.h"
#include "unpack_rules.h"

#include "platform/files/file_replace.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

#include <stdexcept>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

namespace velmora::archive {

namespace {

// makeWorkFolder and removeUnpackLeftovers share this suffix; changing it means folders made
// before the change no longer match the leftover pattern.
const QString kUnpackSuffix = QStringLiteral(".unpack");

// A new folder "<target>.XXXXXX.unpack" beside the target.
QString makeWorkFolder(const QString& target)
{
    const QString parent = QFileInfo(target).absolutePath();
    if (!QDir().mkpath(parent))
        fail(QStringLiteral("cannot make folder ") + parent);
    const QString folder = reserveTemporaryFolderBeside(target, kUnpackSuffix);
    if (folder.isEmpty())
        fail(QStringLiteral("cannot make a folder beside ") + target);
    return folder;
}

// Swaps `from` with the regular file at `to` in one step; false (nothing
// done) when `to` is no regular file or the file system cannot swap.
bool exchangeWithFile(const QString& from, const QString& to)
{
    // lstat does not follow a link, so a symbolic link at `to` counts as not being a regular file;
    // the caller then moves the entry over it instead of swapping. A file system without
    // RENAME_EXCHANGE makes renameat2 fail, which also returns false.
    struct stat there {};
    const QByteArray toName = QFile::encodeName(to);
    if (::lstat(toName.constData(), &there) != 0 || !S_ISREG(there.st_mode))
        return false;
    return ::renameat2(AT_FDCWD, QFile::encodeName(from).constData(), AT_FDCWD, toName.constData(),
                       RENAME_EXCHANGE)
        == 0;
}

} // namespace

UnpackedArchive::UnpackedArchive(UnpackedArchive&& other) noexcept
    : folder_(std::move(other.folder_)), claim_(std::move(other.claim_)), entries_(std::move(other.entries_)),
      failure_(other.failure_), error_(std::move(other.error_))
{
    // Emptying the source's folder keeps the source's destructor from deleting the folder that
    // this object now owns.
    other.folder_.clear();
}

UnpackedArchive& UnpackedArchive::operator=(UnpackedArchive&& other) noexcept
{
    if (this != &other) {
        // The folder this object held before is deleted first, as the destructor would delete it.
        drop();
        folder_ = std::move(other.folder_);
        claim_ = std::move(other.claim_);
        entries_ = std::move(other.entries_);
        failure_ = other.failure_;
        error_ = std::move(other.error_);
        other.folder_.clear();
    }
    return *this;
}

UnpackedArchive::~UnpackedArchive() { drop(); }

void UnpackedArchive::drop()
{
    if (!folder_.isEmpty())
        QDir(folder_).removeRecursively();
    folder_.clear();
    claim_.release();
}

// Entries are relative paths with '/' separators, which is also how placeInto splits them.
QString UnpackedArchive::pathOf(const QString& entry) const { return folder_ + u'/' + entry; }

QString UnpackedArchive::newestEntry() const
{
    QString newest;
    QDateTime newestTime;
    for (const QString& entry : entries_) {
        const QDateTime modified = QFileInfo(pathOf(entry)).lastModified();
        // The >= lets a later entry with the same time win, so of two entries stamped alike the
        // second is returned; with no entries the result is an empty name.
        if (newest.isEmpty() || modified >= newestTime) {
            newest = entry;
            newestTime = modified;
        }
    }
    return newest;
}

QStringList UnpackedArchive::placeInto(const QString& targetFolder)
{
    if (!ok() || folder_.isEmpty())
        return {};
    const QString root = QDir::cleanPath(targetFolder);
    // This is noted before mkpath so that a failure removes a root that this call made, and never
    // one that was already there.
    const bool rootMade = !QFileInfo(root).isDir();
    QStringList placed;
    QHash<QString, QString> replaced; // placed file -> the entry that holds its old one
    UnpackFolder target(root);
    try {
        if (rootMade && !QDir().mkpath(root))
            fail(QStringLiteral("cannot make folder ") + root);
        for (const QString& entry : std::as_const(entries_)) {
            QStringList parts = entry.split(u'/');
            const QString name = parts.takeLast();
            // Missing subfolders are made here; the ones reported by made() are removed again if
            // placing fails.
            const QString to = target.folder(parts) + u'/' + name;
            // A file already there trades places with the new one, so that
            // it waits in the work folder until every entry is placed and
            // can go back if one fails.
            const bool traded = exchangeWithFile(pathOf(entry), to);
            QString reason;
            // Without a swap the entry is moved over whatever is there, and the old file is not
            // kept, so a rollback can only remove the new file.
            if (!traded && !renameOver(pathOf(entry), to, &reason))
                fail(QStringLiteral("cannot write %1: %2").arg(to, reason));
            placed << to;
            if (traded)
                replaced.insert(to, entry);
        }
        return placed;
    } catch (const UnpackError& error) {
        // Each placed file either swaps back with its parked original, which restores the old file
        // and returns the new one to the work folder, or is removed.
        for (const QString& file : std::as_const(placed)) {
            const auto old = replaced.constFind(file);
            if (old == replaced.cend() || !exchangeWithFile(pathOf(*old), file))
                QFile::remove(file);
        }
        QStringList made = target.made();
        if (rootMade)
            made.prepend(root);
        // Folders are removed in the reverse order of making, with the root last; rmdir removes
        // only empty folders, so a folder that still holds files stays.
        for (auto folder = made.crbegin(); folder != made.crend(); ++folder)
            QDir().rmdir(*folder);
        failure_ = error.failure;
        error_ = error.reason;
        // Because the entries are cleared and the failure is recorded, a second call places
        // nothing.
        entries_.clear();
        return {};
    }
}

UnpackedArchive unpackArchive(const QString& archivePath, ArchiveKind kind, const QString& targetFolder,
                              const UnpackLimits& limits)
{
    UnpackedArchive result;
    const QString target = QDir::cleanPath(targetFolder);
    try {
        // Work folders from earlier runs for this target are cleared before a new one is reserved.
        removeUnpackLeftovers(QFileInfo(target).absolutePath(), QFileInfo(target).fileName());
        result.folder_ = makeWorkFolder(target);
        result.claim_ = TemporaryClaim(result.folder_);
        UnpackFolder folder(result.folder_);
        const UnpackBounds bounds(result.folder_, limits);
        // Both unpackers write into the work folder within the bounds and return the entries as
        // paths relative to it.
        result.entries_ = kind == ArchiveKind::Arj ? unpackWithSevenZip(archivePath, folder, bounds, limits)
                                                   : unpackWithLibarchive(archivePath, kind, folder, bounds, limits);
        result.failure_ = UnpackFailure::None;
    } catch (const UnpackError& error) {
        result.failure_ = error.failure;
        result.error_ = error.reason;
    } catch (const std::exception& error) {
        result.error_ = QString::fromUtf8(error.what());
    }
    // A failed unpack keeps only its failure and message; the work folder and any entries already
    // written are deleted.
    if (!result.ok()) {
        result.drop();
        result.entries_.clear();
    }
    return result;
}

void removeUnpackLeftovers(const QString& folder, const QString& targetName)
{
    // An empty target name matches any name, so every work folder in the folder is removed. For a
    // target "prices" the pattern is ^prices\.<temporary name>\.unpack$; both names are escaped so
    // that a dot in them matches only a dot.
    const QString name = targetName.isEmpty() ? QStringLiteral(".+") : QRegularExpression::escape(targetName);
    removeLeftoversIn(folder, QRegularExpression(QStringLiteral("^%1\\.%2%3$")
                                                     .arg(name, temporaryNamePattern(),
                                                          QRegularExpression::escape(kUnpackSuffix))));
}

} // namespace velmora::archive
