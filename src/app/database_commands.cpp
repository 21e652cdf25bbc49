/*
 * Implements the administrator's save, compaction and restore commands on the working price
 * database. Each command first refuses to start while the busy callback reports work on that
 * database. It then closes the main window's price connection and runs the file work on a worker
 * through runBehindWaitWindow, with status and messages routed back through showStatus and say.
 * Each run is wrapped in guarded with a failure handler. Save and compaction open the connection
 * again whatever happened, while a successful restore restarts the program instead.
 */
#include "database_commands.h"

#include "choose_database.h"
#include "form_main.h"
#include "form_progress.h"
#include "main_status_bar.h"
#include "platform/widgets/guarded.h"
#include "startup_messages.h"
#include "storage/database_restore.h"
#include "storage/database_save.h"
#include "storage/price_list_loads.h"
#include "wait_window_run.h"

#include <QDir>
#include <QFileInfo>

namespace velmora {

namespace {

// User texts shown through say; their lines are split by \r, which the save's failure handler
// turns into spaces for the one-line status bar.
const QString kRestoreCancelled = QStringLiteral("База данных не выбрана, загрузка отменена.");
const QString kRestored = QStringLiteral("База данных обновлена!\r\rТребуется перезапуск программы");
const QString kSaveFailed = QStringLiteral("Произошла ошибка при сохранение базы данных\rпопробуйте ещё раз!");

} // namespace

// The form is the parent, so this object is deleted with the window and form_ stays valid for as
// long as it lives.
DatabaseCommands::DatabaseCommands(Form_main& form, std::function<bool()> busy)
    : QObject(&form), form_(form), busy_(std::move(busy))
{
    setObjectName(QStringLiteral("DatabaseCommands"));
}

QString DatabaseCommands::workingPath() const { return form_.workingPricePath(); }

// The same text goes to panel 1 of the status bar and to statusShown.
void DatabaseCommands::showStatus(const QString& text)
{
    setMainStatusText(form_, 1, text);
    emit statusShown(text);
}

// Without a message dialog on the form, the text is dropped.
void DatabaseCommands::say(const QString& text)
{
    if (form_.dialogs().message)
        form_.dialogs().message(text);
}

// A missing busy callback counts as never busy; when busy, the user is told why the command does
// nothing.
bool DatabaseCommands::refusedWhileBusy()
{
    if (!busy_ || !busy_())
        return false;
    say(startup_messages::priceDatabaseBusy());
    return true;
}

bool DatabaseCommands::reconnect() { return form_.reopenWorkingDatabase(); }

// The saved file is passed with its labels first and the working database second, so the question
// names which loads would be lost; a refusal is reported in the status bar.
bool DatabaseCommands::mayReplace(const QString& savePath)
{
    // No database there (a first save) holds no loads that could be lost.
    if (mayReplaceLoads(
            savePath, {QStringLiteral("База ") + savePath, QStringLiteral("в базе ") + savePath}, workingPath(),
            {QStringLiteral("Рабочая база"), QStringLiteral("в рабочей базе")},
            QStringLiteral("Записать рабочую базу на её место? Загрузки, которых нет в рабочей базе, будут потеряны."),
            form_.dialogs().confirm))
        return true;
    showStatus(QStringLiteral("Сохранение отменено: база ") + savePath + QStringLiteral(" не изменена."));
    return false;
}

// Path.dat's location is set in the globals before anything else, so later readers of the globals
// find it whether or not the save succeeds.
void DatabaseCommands::SaveDatabase()
{
    if (refusedWhileBusy())
        return;
    const StartupFolders& folders = form_.folders();
    QDir().mkpath(folders.dataFolder);
    form_.globals().PathDatFile = QDir(folders.dataFolder).filePath(QStringLiteral("Path.dat"));
    QString savePath;
    try {
        // A throw here leaves savePath empty, which skips the replace question; the same call is
        // made again inside guarded, where a throw becomes the save's failure message.
        savePath = databaseSavePath(folders.dataFolder, folders.programFolder);
    } catch (const std::exception&) {
        // Reported as the save's failure below.
    }
    // A save never replaces loads it does not hold without the user's yes.
    if (!savePath.isEmpty() && !mayReplace(savePath))
        return;
    // The connection is closed so that the worker can replace and compact the file; it is opened
    // again at the end.
    form_.ADOConnection.close();

    MaintenanceReport report;
    report.status = [this](const QString& text) { showStatus(text); };
    report.message = [this](const QString& text) { say(text); };
    guarded(
        [this](const QString& reason) {
            const QString text = kSaveFailed + QStringLiteral("\r\r") + reason;
            // For example, "error\rtry again" becomes "error try again" in the status bar, while
            // the dialog keeps its line breaks.
            showStatus(QString(text).replace(u'\r', u' '));
            say(text);
        },
        [&] {
            // Both paths are fixed here, on the window's thread, and copied into the worker's
            // lambda, so the worker never touches the form.
            const DatabaseSaveFiles files{workingPath(), databaseSavePath(folders.dataFolder, folders.programFolder)};
            runBehindWaitWindow(&form_, form_.findChild<Form_Progress*>(), report,
                                [files](const MaintenanceReport& onWorker) {
                                    return SaveDatabaseFiles(files, onWorker);
                                });
        });
    // Reached whether the save succeeded, failed or threw, because guarded handles the failure.
    reconnect();
}

void DatabaseCommands::CompactDatabaseClick()
{
    if (refusedWhileBusy())
        return;
    form_.ADOConnection.close();
    MaintenanceReport report;
    report.status = [this](const QString& text) { showStatus(text); };
    report.message = [this](const QString& text) { say(text); };
    // The path is read on this thread; the worker gets its own copy.
    const QString working = workingPath();
    // The database is opened again however the compaction ended.
    guarded(report.message, [&] {
        runBehindWaitWindow(&form_, form_.findChild<Form_Progress*>(), report,
                            [working](const MaintenanceReport& onWorker) {
                                return CompactWorkingDatabase(working, onWorker);
                            });
    });
    reconnect();
}

void DatabaseCommands::ToolButton_BaseLoadClick()
{
    if (refusedWhileBusy())
        return;
    // A form without a file dialog counts as a cancelled choice.
    const QString chosen = form_.dialogs().openFileName
        ? form_.dialogs().openFileName(&form_, databaseFileFilter())
        : QString();
    if (chosen.isEmpty()) {
        say(kRestoreCancelled);
        return;
    }
    // The restore writes the working copy into the data folder, so the folder must exist first.
    QDir().mkpath(form_.folders().dataFolder);
    form_.ADOConnection.close();

    MaintenanceReport report;
    report.status = [this](const QString& text) { showStatus(text); };
    report.message = [this](const QString& text) { say(text); };
    const QString working = workingPath();
    // Written on the worker; read once the wait window's run has ended.
    RestoreResult result = RestoreResult::Refused;
    // A restore that failed leaves the working database to be opened again.
    guarded(report.message, [&] {
        runBehindWaitWindow(&form_, form_.findChild<Form_Progress*>(), report,
                            [chosen, working, &result](const MaintenanceReport& onWorker) {
                                onWorker.showStatus(QStringLiteral("Загрузка базы данных..."));
                                result = RestoreDatabase(chosen, working, onWorker);
                                // The worker's boolean tells the wait window's run whether it
                                // succeeded; the full result is kept in result.
                                return result == RestoreResult::Restored;
                            });
    });
    // Clears the restore's status text before the outcome is handled.
    showStatus(QString());
    if (result != RestoreResult::Restored) {
        reconnect();
        // A sound database that could not be copied into place: the user
        // may choose a database to work on instead.
        if (result == RestoreResult::NotCopied)
            form_.ChooseDatabaseFile();
        return;
    }
    say(kRestored);
    // The database was replaced under this run, so the program restarts rather than reconnecting.
    form_.restartProgram();
}

} // namespace velmora
