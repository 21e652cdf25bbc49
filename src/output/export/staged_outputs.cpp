/*
 * Stages the output files of one export run and swaps them into place at the end. stage gives each
 * target its own claimed folder beside it and returns the path to write to there. putInPlace
 * renames each written file over its target in staging order. The destructor always clears the
 * staging folders, whether or not putInPlace ran.
 */
#include "staged_outputs.h"

#include "output/dbase/tdbf.h"
#include "output/output_error.h"

#include "platform/files/file_replace.h"

#include <QDir>
#include <QFileInfo>

#include <sys/file.h>

namespace velmora::output {

// For a target /a/price.dbf and a folder /a/price.dbf.XXXXXX.part this gives
// /a/price.dbf.XXXXXX.part/price.dbf.
QString StagedOutputs::Staged::path() const { return QDir(folder).filePath(QFileInfo(target).fileName()); }

StagedOutputs::~StagedOutputs()
{
    // This runs after success and after a throw alike: each folder's claim is released, then the
    // folder is passed to removeLeftover.
    for (Staged& s : staged_) {
        s.claim.release();
        removeLeftover(s.folder);
    }
}

QString StagedOutputs::stage(const QString& target, bool lockTarget)
{
    // Targets are compared by absolute path, so "price.dbf" and "./price.dbf" count as the same
    // file.
    const QString absolute = QFileInfo(target).absoluteFilePath();
    for (const Staged& s : staged_)
        if (s.target == absolute)
            throw OutputError(QStringLiteral("Два файла экспорта сохраняются под одним именем: ") + absolute);
    Staged s;
    s.target = absolute;
    if (lockTarget && QFileInfo::exists(absolute)) {
        s.targetLock = std::make_unique<QFile>(absolute);
        // LOCK_NB makes a lock another program holds fail at once instead of waiting. The QFile
        // stays open in targetLock, which keeps the lock until putInPlace replaces the file.
        if (!s.targetLock->open(QIODevice::ReadOnly) || ::flock(s.targetLock->handle(), LOCK_EX | LOCK_NB) != 0)
            throw ED(fileInUseMessage(absolute));
    }
    // What killed runs left beside the same target goes first.
    removeLeftoversBeside(absolute);
    s.folder = reserveTemporaryFolderBeside(absolute);
    if (s.folder.isEmpty())
        throw OutputError(QStringLiteral("Файл не был сохранен: ") + absolute);
    s.claim = TemporaryClaim(s.folder);
    staged_.push_back(std::move(s));
    // s was moved into the vector, so the path is read from the stored element.
    return staged_.back().path();
}

void StagedOutputs::putInPlace()
{
    for (Staged& s : staged_) {
        // A staged file that was never written leaves its old target untouched.
        if (!QFileInfo::exists(s.path()))
            continue;
        QString reason;
        if (!renameOver(s.path(), s.target, &reason))
            throw OutputError(QStringLiteral("Файл не был сохранен: ") + s.target + QStringLiteral(" (") + reason
                              + u')');
        // The lock is dropped only once this target has been replaced.
        s.targetLock.reset();
    }
}

} // namespace velmora::output
