#pragma once

#include "app_globals.h"
#include "platform/db/connection.h"
#include "platform/files/message_sink.h"
#include "platform/files/run_lock.h"

#include <QString>

#include <functional>

namespace velmora {

// Where start-up works: the program folder (default databases, INI files,
// Path.dat), the per-user data folder (working copies) and who runs it.
// Both folders end in "/".
struct StartupFolders {
    QString programFolder;
    QString dataFolder;
    QString userName;
};

// Lets the user pick a price database when the shared one cannot be read;
// returns true when this run is to end (the user asked for a restart).
using DatabaseChooser = std::function<bool()>;

// What start-up puts to the user: messages, Yes/No questions, and the
// database choice.
struct StartupDialogs {
    MessageSink message;
    Question confirm;
    DatabaseChooser chooseDatabaseFile;
};

// How long start-up checks each working database before it opens it; what
// is left is checked while the program runs.
constexpr int kStartupCheckMs = 1500;

// The lock file in the data folder that one running program holds.
inline const QString kDataFolderLockName = QStringLiteral("Velmora.lock");

// Makes the data folder when it is missing and takes it for this run (the
// lock file kDataFolderLockName in it). False after saying why not: the
// folder cannot be made or written to, or another running program holds
// it. Nothing is written in a folder that another program holds.
bool takeDataFolder(const QString& dataFolder, RunLock& lock, const MessageSink& messages);

struct DatabaseStartup {
    // Both connections are open; false means the program is to end (the
    // reason has been shown already).
    bool connected = false;
    // The shared price database named by Path.dat (empty when none was
    // read) and the Path.dat it was read from.
    QString sharedDatabasePath;
    QString sharedPathFile;
    // The `AutoExportPrice` setting, for the administrator's switch.
    bool autoExportPrice = true;
    // Databases in use whose check did not finish in the time start-up
    // gives it: the rest is checked while the program runs.
    QStringList uncheckedFiles;
};

// Opens the two databases the way every start does, in a data folder this
// run holds (takeDataFolder): what killed runs left there removed
// (database_leftovers.h), the working copy of the order database, the
// administrator role, the refresh of a non-administrator's price database
// from the shared copy, the working copy of the price database. Every user,
// the administrator too, works on the data folder's copies; the shared
// file is only read. Each working copy is checked before it is opened: a
// file that cannot be written to ends the start with a message naming it;
// a damaged one is never written to, and the user chooses between setting
// it aside (a new copy then takes its place) and ending the start. The
// checks run beside the window (checkDatabaseFileBesideWindow): its events
// go on while the start waits for each answer. Stops at
// the first failure after showing its message. Fills IsLoadAdmin,
// UserIniPath and PathDatFile. Engine errors outside those the messages
// cover propagate.
// `checkMs`: how long each working copy is checked before it is opened.
DatabaseStartup openStartupDatabases(const StartupFolders& folders, db::Connection& priceDb,
                                     db::Connection& orderDb, AppGlobals& globals, const StartupDialogs& dialogs,
                                     int checkMs = kStartupCheckMs);

// Moves a damaged database out of the way under a free name beside it
// ("PRICE.vdb.damaged", "PRICE.vdb_2.damaged" ...), with the log and
// journal that belong to it (they would be replayed into the file that
// takes its place); its bytes are not touched. Returns the new name, empty
// when it could not be moved.
QString setAsideDamagedDatabase(const QString& path);



// The administrator role from SetupUser.ini: the first user to start the
// program becomes the administrator (his name is written there); stores and
// returns the setting `LoadBasePostav`.
bool settleAdminRole(const QString& userIniPath, const QString& userName, db::Connection& orderDb,
                     const MessageSink& messages);

// Stores the role as setting `LoadBasePostav` and returns the
// administrator's auto-export switch (`AutoExportPrice`).
bool applyAdminRoleSettings(db::Connection& orderDb, bool isLoadAdmin);

} // namespace velmora
