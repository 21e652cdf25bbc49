#pragma once

#include <QString>

#include <functional>

namespace velmora {

// The file filter of the dialogs that choose a price database.
QString databaseFileFilter();

// Turns a chosen name into the database file itself (unpacking an archive).
using ArchiveResolver = std::function<QString(const QString& name)>;

enum class ChooseOutcome {
    NotFound, // the resolved file does not exist
    Chosen,   // it is now the shared price database
    Failed,   // it is no sound price database, or it could not be remembered
};

struct ChooseResult {
    ChooseOutcome outcome = ChooseOutcome::NotFound;
    QString path;   // the resolved file
    QString reason; // why it failed, in the user's words (may be empty)
};

// Takes a file the user chose (an empty name for a cancelled choice) as the
// shared price database: the one a save publishes to and the other users
// copy at their start. It must be a sound price database; it is only read.
// It is remembered as the only line of the data folder's Path.dat. The
// working database and its connection are left as they are. The file's
// check runs beside the window (checkDatabaseFileBesideWindow): a window
// that calls this holds its own commands meanwhile.
ChooseResult rememberChosenDatabase(const QString& chosenName, const QString& dataFolder,
                                    const ArchiveResolver& resolveArchiveFile);

} // namespace velmora
