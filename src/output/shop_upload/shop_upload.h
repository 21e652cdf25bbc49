#pragma once

#include "platform/db/connection.h"
#include "platform/files/progress.h"

#include <QString>

#include <functional>

namespace velmora::output {

// The messages of the upload.
QString shopUploadNoConnectionMessage();
QString shopUploadDoneMessage();
QString shopUploadFailedMessage(const QString& reason);
QString shopUploadCancelledMessage();

// The server's four tables in the order they are copied, with their rows.
struct ShopUploadResult {
    bool done = false;
    bool cancelled = false;
    QString message;
    qint64 priceMainRows = 0;
    qint64 parametrRows = 0;
    qint64 svodRows = 0;
    qint64 tovarTreeRows = 0;
};

// How the upload runs.
struct ShopUploadOptions {
    // Seconds the upload waits for each answer of the server: a server that
    // stops answering ends the upload with a message rather than holding it.
    int serverTimeout = 60;
    // Asked between pieces of work (it may be called on the upload's
    // thread): true stops the upload before the new tables take the place
    // of the shop's.
    std::function<bool()> stopRequested;
};

// MySQL_UpdaitClick: the web shop's tables in its MySQL database, through
// the ODBC connection string of parametr row 6 (trimmed; an ADO string for
// the ODBC provider is taken as its data source, user and password).
//
// The output price table goes to price_main, the export parameters to
// parametr, the combined price to svod (without Sklad), the group tree to
// tovar_tree (without Nacen and Garant), all read at one moment of the
// price database. Each is first loaded into a working table of its own
// ("<table>_velmora_new", MyISAM, utf8mb4 whatever the database's default,
// explicit columns, marked as the upload's by its comment, rows sent in
// arrays of about a thousand, strict mode, so a value the server cannot
// store fails the upload rather than being cut); one RENAME TABLE then puts
// all four in place at once, the old ones under "<table>_velmora_old",
// which are dropped after. The shop sees either the old tables or the new
// ones. Only tables the upload made are ever dropped: a working name the
// shop uses for a table of its own is passed over, and working tables an
// earlier upload left behind (they carry its mark) are dropped first.
//
// Values longer than their server columns are looked for before anything
// is sent: the message names each (a good by its Code and name) and its
// column, and the server is not even connected. A value the server refuses
// is named the same way. Any other failure, a server that does not answer
// within the timeout, and a cancel leave the live tables as they were,
// drop what the upload made while the server still answers, close the
// connection and the progress, and come back as the message.
ShopUploadResult UploadShopTables(db::Connection& priceDb, Progress* progress = nullptr,
                                  const ShopUploadOptions& options = {});

} // namespace velmora::output
