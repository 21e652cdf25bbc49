/*
 * Takes a file the user picked as the shared price database and records it. The chosen name is
 * first resolved (an archive unpacked through the given resolver), then checked for damage beside
 * the window, then opened read-only to confirm that it holds both supplier tables, and finally
 * written to Path.dat in the data folder. The outcome stays NotFound until the resolved file
 * exists, then stays Failed until every later step has succeeded.
 */
#include "choose_database.h"

#include "file_check_beside_window.h"
#include "platform/db/connection.h"
#include "platform/db/db_error_text.h"
#include "platform/files/ini_file.h"
#include "startup_databases.h"

#include <QDir>
#include <QFileInfo>

namespace velmora {

QString databaseFileFilter() { return QStringLiteral("Базы данных VDB (*.vdb *.zip *.rar *.arj);;Все файлы (*)"); }

ChooseResult rememberChosenDatabase(const QString& chosenName, const QString& dataFolder,
                                    const ArchiveResolver& resolveArchiveFile)
{
    ChooseResult result;
    // An empty name, or no resolver, leaves the name as it is; an empty path then ends as
    // NotFound.
    result.path = chosenName.isEmpty() || !resolveArchiveFile ? chosenName : resolveArchiveFile(chosenName);
    if (result.path.isEmpty() || !QFileInfo(result.path).isFile())
        return result;
    result.outcome = ChooseOutcome::Failed;
    const db::FileCheck check = checkDatabaseFileBesideWindow(result.path, std::chrono::milliseconds(kStartupCheckMs));
    // An unreadable file is refused along with a damaged one, because the tables below could not
    // be looked up in it.
    if (check.damaged() || check.condition == db::FileCondition::Unreadable) {
        result.reason = db::describeCondition(check);
        return result;
    }
    try {
        const db::Connection chosen(result.path, db::OpenMode::ReadOnly);
        if (!chosen.tableExists(QStringLiteral("AllPostavSetup")) || !chosen.tableExists(QStringLiteral("AllTovarPostav"))) {
            result.reason = QStringLiteral("Файл не является базой данных с прайс-листами.");
            return result;
        }
    } catch (const std::exception& error) {
        result.reason = db::userErrorText(error);
        return result;
    }
    // A data folder that cannot be made ends as Failed with an empty reason.
    if (!QDir().mkpath(dataFolder))
        return result;
    try {
        WritePathDat(QDir(dataFolder).filePath(QStringLiteral("Path.dat")), result.path);
    } catch (const std::exception& error) {
        result.reason = db::userErrorText(error);
        return result;
    }
    result.outcome = ChooseOutcome::Chosen;
    return result;
}

} // namespace velmora
