#pragma once

#include <QString>

namespace velmora::startup_messages {

// The texts of start-up and of the database choice, exactly as the user
// sees them; "\r" is the line break (message windows turn it into one).
QString orderDatabaseError();                              // S1
QString orderDatabaseMissing(const QString& path);         // S2
QString sharedDatabaseMissing(const QString& path);        // S3
QString defaultDatabaseConnected(const QString& programFolder); // S4
QString defaultDatabaseCopyFailed(const QString& programFolder); // S5
QString defaultDatabaseCopied();                           // S6
QString priceDatabaseError(const QString& path);           // S7
QString priceDatabaseMissing(const QString& path);         // S8
QString chosenDatabaseNotFound();                          // C1
QString chosenDatabaseRestart();                           // C2
QString chosenDatabaseError();                             // C3

// Start-up's own words on what keeps it from a database: the folder or
// file named, the reason, and what the user can do.
QString dataFolderNotWritable(const QString& folder);
QString dataFolderNotCreated(const QString& folder);
QString alreadyRunning(const QString& folder);
QString databaseNotWritable(const QString& path);
// A working copy found damaged ("condition" says how): the question whether
// to set it aside under `asideName` and go on with `replacement` (a copy of
// the default database, or of the shared one); `wayBack` says how the data
// can come back.
QString damagedDatabaseQuestion(const QString& path, const QString& condition, const QString& asideName,
                                const QString& replacement, const QString& wayBack);
// How the data of a set-aside database can come back: the price lists
// from a saved copy; the orders and clients not at all.
QString setAsidePricesWayBack();
QString setAsideOrdersWayBack();
// A command that replaces the price database refused while a load or an
// export works on it.
QString priceDatabaseBusy();
// A shared price database found damaged before it was copied.
QString sharedDatabaseDamaged(const QString& path, const QString& condition);
// Damage the check after start-up found in a database in use.
QString damageFoundInUse(const QString& path, const QString& condition, const QString& wayBack);

} // namespace velmora::startup_messages
