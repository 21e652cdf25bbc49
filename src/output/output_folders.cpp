/*
 * Works out where the export outputs go and under what file names. ensureOutputFolder creates the
 * folder if needed and always returns it with a trailing "/". outputFileName swaps a user-given
 * file name's old extension for a new one.
 */
#include "output_folders.h"

#include "output_error.h"

#include "platform/files/file_helpers.h"

#include <QDir>
#include <QFileInfo>

namespace velmora::output {

QString ensureOutputFolder(const QString& programFolder, const QString& name, const QString& chosen)
{
    // QDir::filePath returns an absolute `chosen` as it is, so only a relative one ends up under
    // programFolder.
    QString folder = QDir(programFolder).filePath(chosen.trimmed().isEmpty() ? name : chosen.trimmed());
    if (!folder.endsWith(u'/'))
        folder += u'/';
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder))
        throw OutputError(QStringLiteral("Невозможно создать директорию ") + folder);
    return folder;
}

QString outputFileName(const QString& fileName, const QStringList& oldExtensions, const QString& defaultStem,
                       const QString& extension)
{
    QString stem = fileName.trimmed();
    for (const QString& old : oldExtensions) {
        // The size test keeps a name that is only the extension, such as ".mdb", from being cut
        // down to nothing. Only the first matching extension is dropped. For example, "Prices.MDB"
        // with {".mdb"} and ".sqlite" becomes "Prices.sqlite".
        if (stem.size() > old.size() && stem.endsWith(old, Qt::CaseInsensitive)) {
            stem.chop(old.size());
            break;
        }
    }
    // The chopped stem is trimmed only for this emptiness test, so "Price .mdb" keeps its trailing
    // space.
    if (stem.trimmed().isEmpty())
        stem = defaultStem;
    return ReplaceFileNameCharacters(stem) + extension;
}

} // namespace velmora::output
