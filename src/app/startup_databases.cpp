#include "startup_databases.h"

#include "file_check_beside_window.h"
#include "platform/db/backup.h"
#include "platform/db/db_error_text.h"
#include "platform/files/file_helpers.h"
#include "platform/files/ini_file.h"
#include "platform/files/leftovers.h"
#include "startup_messages.h"
#include "storage/database_leftovers.h"
#include "storage/price_list_loads.h"
#include "storage/settings_store.h"

#include <QDir>
#include <QFileInfo>

#include <stdexcept>

#include <unistd.h>

namespace velmora {

namespace {

namespace msg = startup_messages;

const QString OrderFileName = QStringLiteral("BaseZakaz.vdb");
const QString PriceFileName = QStringLiteral("PRICE.vdb");
const QString PathDatName = QStringLiteral("Path.dat");

bool isFile(const QString& path) { return QFileInfo(path).isFile(); }

// The system's answer, which file permissions bind for every user but
// root (who writes everywhere but on a read-only file system).
bool writable(const QString& path) { return ::access(QFile::encodeName(path).constData(), W_OK) == 0; }

void say(const MessageSink& messages, const QString& text)
{
    if (messages)
        messages(text);
}

// The engine's reason for a failed open, as a line after a message.
QString reasonLine(const std::exception& error) { return QStringLiteral("\r\r") + db::userErrorText(error); }

// A working copy and what stands in for it when it is set aside.
struct WorkingCopy {
    QString path;
    QString replacement; // "базой "по-умолчанию"" ...
    QString wayBack;     // how the set-aside data can come back
};

// The free name a damaged database is set aside under.
QString asideName(const QString& path)
{
    const QFileInfo info(path);
    return FreeNumberedFileName(info.absolutePath(), info.fileName(), QStringLiteral(".damaged"));
}

} // namespace

QString setAsideDamagedDatabase(const QString& path)
{
    const QString aside = asideName(path);
    if (!QFile::rename(path, aside))
        return QString();
    for (const char* suffix : {"-wal", "-journal"})
        if (QFileInfo::exists(path + QLatin1String(suffix)))
            QFile::rename(path + QLatin1String(suffix), aside + QLatin1String(suffix));
    QFile::remove(path + QStringLiteral("-shm"));
    return aside;
}

namespace {

enum class Checked {
    Usable,   // sound, missing, or set aside (a new copy is to take its place)
    EndStart, // the reason has been said
};

// Checks a working copy before anything opens it for writing: a file the
// user may not write to, or a damaged one, is never opened so.
Checked checkWorkingCopy(const WorkingCopy& copy, const StartupDialogs& dialogs, int checkMs, DatabaseStartup& result)
{
    if (!isFile(copy.path))
        return Checked::Usable;
    if (!writable(copy.path)) {
        say(dialogs.message, msg::databaseNotWritable(copy.path));
        return Checked::EndStart;
    }
    const db::FileCheck check = checkDatabaseFileBesideWindow(copy.path, std::chrono::milliseconds(checkMs));
    if (check.condition == db::FileCondition::Unfinished) {
        result.uncheckedFiles << copy.path;
        return Checked::Usable;
    }
    if (!check.damaged())
        return Checked::Usable; // an unreadable file fails to open below, with its reason
    const QString question = msg::damagedDatabaseQuestion(copy.path, db::describeCondition(check),
                                                          QFileInfo(asideName(copy.path)).fileName(), copy.replacement,
                                                          copy.wayBack);
    if (!dialogs.confirm || !dialogs.confirm(question))
        return Checked::EndStart;
    if (setAsideDamagedDatabase(copy.path).isEmpty()) {
        say(dialogs.message, msg::dataFolderNotWritable(QFileInfo(copy.path).absolutePath()));
        return Checked::EndStart;
    }
    return Checked::Usable;
}

const QString DefaultReplacement = QStringLiteral("базой \"по-умолчанию\"");

bool openOrderDatabase(const StartupFolders& folders, db::Connection& orderDb, const MessageSink& messages)
{
    const QString programCopy = folders.programFolder + OrderFileName;
    const QString workingCopy = folders.dataFolder + OrderFileName;
    try {
        if (!isFile(workingCopy) && !CopyFileShell(programCopy, workingCopy))
            throw std::runtime_error("default order database cannot be copied");
        orderDb.open(workingCopy);
        return true;
    } catch (const std::exception& error) {
        if (!isFile(programCopy))
            say(messages, msg::orderDatabaseMissing(programCopy));
        else if (isFile(workingCopy))
            say(messages, msg::orderDatabaseError() + reasonLine(error));
        else
            say(messages, msg::orderDatabaseMissing(workingCopy));
        return false;
    }
}

bool samePath(const QString& a, const QString& b)
{
    const QString canonicalA = QFileInfo(a).canonicalFilePath();
    return !canonicalA.isEmpty() && canonicalA == QFileInfo(b).canonicalFilePath();
}

// The Path.dat a non-administrator's shared database is named in: the
// user's own choice (the data folder's) wins over the program's.
QString sharedPathFile(const StartupFolders& folders)
{
    const QString userPathDat = folders.dataFolder + PathDatName;
    return isFile(userPathDat) ? userPathDat : folders.programFolder + PathDatName;
}

bool mayReplaceWorkingCopy(const QString& workingCopy, const QString& shared, const StartupDialogs& dialogs)
{
    if (!isFile(workingCopy))
        return true;
    return mayReplaceLoads(workingCopy, {QStringLiteral("Рабочая база"), QStringLiteral("в рабочей базе")}, shared,
                           {QStringLiteral("Общая база ") + shared, QStringLiteral("в общей базе")},
                           QStringLiteral("Заменить рабочую базу общей? Загрузки, которых нет в общей базе, "
                                          "будут потеряны."),
                           dialogs.confirm);
}

// A non-administrator works on a copy of the shared price database.
// Returns false when the program is to end.
bool refreshFromSharedDatabase(const StartupFolders& folders, DatabaseStartup& result, const StartupDialogs& dialogs)
{
    const QString pathDat = sharedPathFile(folders);
    if (!isFile(pathDat))
        return true;
    const QString workingCopy = folders.dataFolder + PriceFileName;
    try {
        const QString shared = ReadPathDat(pathDat);
        result.sharedDatabasePath = shared;
        result.sharedPathFile = pathDat;
        if (isFile(shared)) {
            if (samePath(shared, workingCopy))
                return true;
            // A damaged shared file is not copied over the user's copy.
            const db::FileCheck check = checkDatabaseFileBesideWindow(shared, std::chrono::milliseconds(kStartupCheckMs));
            if (check.damaged()) {
                say(dialogs.message, msg::sharedDatabaseDamaged(shared, db::describeCondition(check)));
                throw std::runtime_error("damaged shared database");
            }
            // A copy that holds loads the shared file lacks (a role handed
            // over before a save) is replaced only on the user's yes.
            if (!mayReplaceWorkingCopy(workingCopy, shared, dialogs))
                return true;
            // The shared file may be open by the administrator: copy a
            // consistent snapshot, never the bytes of a file in use.
            db::copyDatabase(shared, workingCopy);
            return true;
        }
        say(dialogs.message, msg::sharedDatabaseMissing(shared));
        // An unreachable shared file must not cost the user his last good
        // copy; the default copy only stands in when there is none.
        if (isFile(workingCopy))
            return true;
        if (CopyFileShell(folders.programFolder + PriceFileName, workingCopy)) {
            say(dialogs.message, msg::defaultDatabaseConnected(folders.programFolder));
            return true;
        }
        say(dialogs.message, msg::defaultDatabaseCopyFailed(folders.programFolder));
        return false;
    } catch (const std::exception&) {
        return !(dialogs.chooseDatabaseFile && dialogs.chooseDatabaseFile());
    }
}

bool openPriceDatabase(const StartupFolders& folders, db::Connection& priceDb, const MessageSink& messages)
{
    const QString workingCopy = folders.dataFolder + PriceFileName;
    if (!isFile(workingCopy)) {
        if (!CopyFileShell(folders.programFolder + PriceFileName, workingCopy)) {
            say(messages, msg::defaultDatabaseCopyFailed(folders.programFolder));
            return false;
        }
        say(messages, msg::defaultDatabaseCopied());
    }
    try {
        priceDb.open(workingCopy);
        return true;
    } catch (const std::exception& error) {
        say(messages, isFile(workingCopy) ? msg::priceDatabaseError(workingCopy) + reasonLine(error)
                                          : msg::priceDatabaseMissing(workingCopy));
        return false;
    }
}

// The working copies, with what stands in for each when it is set aside:
// the default database, or for a user who works on a copy of the shared
// price database, that copy. `isLoadAdmin`: the role the start is to
// settle.
QList<WorkingCopy> workingCopies(const StartupFolders& folders, bool isLoadAdmin)
{
    WorkingCopy order{folders.dataFolder + OrderFileName, DefaultReplacement, msg::setAsideOrdersWayBack()};
    WorkingCopy price{folders.dataFolder + PriceFileName, DefaultReplacement, msg::setAsidePricesWayBack()};
    if (!isLoadAdmin && isFile(sharedPathFile(folders)))
        price = {price.path, QStringLiteral("копией общей базы с прайс-листами"), QString()};
    return {order, price};
}

// The role SetupUser.ini gives the user, read before anything is written.
bool adminByUserIni(const QString& userIniPath, const QString& userName, const MessageSink& messages)
{
    const QString adminName =
        ReadIniString(userIniPath, QStringLiteral("SetupUsers"), QString(), QStringLiteral("UserAdminName"), messages);
    return adminName.isEmpty() || adminName == userName;
}

} // namespace

bool takeDataFolder(const QString& dataFolder, RunLock& lock, const MessageSink& messages)
{
    const QString folder = QDir::cleanPath(dataFolder);
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder)) {
        say(messages, msg::dataFolderNotCreated(folder));
        return false;
    }
    if (!writable(folder)) {
        say(messages, msg::dataFolderNotWritable(folder));
        return false;
    }
    switch (lock.take(folder, kDataFolderLockName)) {
    case RunLock::Outcome::Taken: return true;
    case RunLock::Outcome::HeldElsewhere: say(messages, msg::alreadyRunning(folder)); return false;
    case RunLock::Outcome::Failed: say(messages, msg::dataFolderNotWritable(folder)); return false;
    }
    return false;
}

bool settleAdminRole(const QString& userIniPath, const QString& userName, db::Connection& orderDb,
                     const MessageSink& messages)
{
    const QString section = QStringLiteral("SetupUsers");
    const QString key = QStringLiteral("UserAdminName");
    const QString adminName = ReadIniString(userIniPath, section, QString(), key, messages);
    bool isAdmin = false;
    if (adminName.isEmpty()) {
        WriteIniString(userIniPath, section, userName, key, messages);
        isAdmin = true;
    } else {
        isAdmin = adminName == userName; // user names compare exactly
    }
    SettingsStore settings(orderDb);
    settings.write(QStringLiteral("LoadBasePostav"), QStringLiteral("TypeBoolean"), isAdmin ? QStringLiteral("-1") : QStringLiteral("0"));
    return settings.readBoolean(QStringLiteral("LoadBasePostav"), QStringLiteral("0"));
}

bool applyAdminRoleSettings(db::Connection& orderDb, bool isLoadAdmin)
{
    SettingsStore settings(orderDb);
    settings.write(QStringLiteral("LoadBasePostav"), QStringLiteral("TypeBoolean"),
                   isLoadAdmin ? QStringLiteral("-1") : QStringLiteral("0"));
    return settings.readBoolean(QStringLiteral("AutoExportPrice"), QStringLiteral("-1"));
}

DatabaseStartup openStartupDatabases(const StartupFolders& folders, db::Connection& priceDb,
                                     db::Connection& orderDb, AppGlobals& globals, const StartupDialogs& dialogs,
                                     int checkMs)
{
    DatabaseStartup result;
    // What killed runs left in the data folder goes before anything is
    // copied or opened there.
    removeDatabaseLeftovers(folders.dataFolder + PriceFileName);
    removeLeftoversBeside(folders.dataFolder + OrderFileName);
    orderDb.close();
    priceDb.close();
    // Both working copies are checked before either is written to.
    const QString userIni = folders.programFolder + QStringLiteral("SetupUser.ini");
    for (const WorkingCopy& copy : workingCopies(folders, adminByUserIni(userIni, folders.userName, dialogs.message)))
        if (checkWorkingCopy(copy, dialogs, checkMs, result) == Checked::EndStart)
            return result;
    if (!openOrderDatabase(folders, orderDb, dialogs.message))
        return result;

    globals.UserIniPath = userIni;
    globals.IsLoadAdmin = settleAdminRole(globals.UserIniPath, folders.userName, orderDb, dialogs.message);
    result.autoExportPrice = applyAdminRoleSettings(orderDb, globals.IsLoadAdmin);

    globals.PathDatFile = folders.programFolder + PathDatName;
    if (!globals.IsLoadAdmin && !refreshFromSharedDatabase(folders, result, dialogs))
        return result;
    if (!openPriceDatabase(folders, priceDb, dialogs.message))
        return result;
    result.connected = true;
    return result;
}

} // namespace velmora
