#pragma once

#include "platform/db/background_checkpoint.h"
#include "platform/db/connection.h"
#include "suppliers/currency/currency_table.h"
#include "suppliers/loader/load_progress.h"
#include "suppliers/loader/load_settings.h"

#include <QDateTime>
#include <QString>

namespace velmora::loader {

struct LoadRequest {
    QString name;               // the price list (AllPostavSetup.Postavshik)
    LoadSettings settings;
    LoadProgress* progress = nullptr;
    // Copies the write-ahead log into the database file on a thread of its
    // own after the list is stored and again after it is indexed (for a
    // connection whose own copies are paused); none: the connection's own.
    db::BackgroundCheckpoint* logCopy = nullptr;
    QDateTime startTime = QDateTime::currentDateTime(); // the load's time stamp
};

struct LoadResult {
    bool loaded = false;     // the goods were replaced
    int offerCount = 0;      // offers stored
    int skippedRows = 0;     // rows of the chosen sheets that are no offer
    // Rows whose price text is no one price ("10-15", "от 5 шт"), and the
    // first of them as "строка 5: «10-15»" (with its sheet when the list
    // reads several).
    int unclearPrices = 0;
    QString firstUnclearPrice;
    QString filePath;        // the file that was read ("" before it was found)
    QString errorText;       // why nothing was loaded; "" when loaded
};

// Replaces the goods of one price list with the offers of its newest file.
//
// The file (the newest one in the folder of the list's Path that matches
// its name) is read and parsed with the list's sheet settings on a second
// thread, chunk by chunk, while this thread writes the offers and their
// currency rows; the old offers and currency rows are replaced in one
// transaction on `priceDb`, together with the load date and, when switched
// on, the price-history copy, which commits only after the whole file has
// been read. A disabled list, a missing or unreadable file (also one that
// breaks off half-way), a workbook without a configured sheet or a file
// without offers leaves everything as it was and returns the reason in
// errorText, as does a stop asked for through the progress. The file's time
// stamp goes to the setting "<name>_DataLoad" of `settingsDb` (the order
// database) after a load. With the setting CheckBox_Art_All on, each
// offer's Description is its article normalised by the article switches
// there (brands/article_normaliser.h).
//
// The new offers are not put in the search index inside that transaction:
// once it has committed (the progress hears listStored; the search finds
// them, testing them on the rows) they are indexed in one pass and the
// index on their articles is built, each in a transaction of its own
// (catchUpSupplierGoodsIndex, completeOfferIndexes; a failure there leaves
// them to the search's test on the rows and the next start). The pages of
// each commit go from the write-ahead log into the file through
// `request.logCopy`.
//
// A disk without room for the new offers (SQLITE_FULL) leaves the old ones
// too and returns DiskFullText; other database failures throw db::DbError,
// the transaction then rolled back.
LoadResult LoadPriceList(db::Connection& priceDb, db::Connection& settingsDb, const LoadRequest& request);

// The load up to its commit, without the search index's catch-up and the
// log copy: what a load that was stopped between the two leaves.
LoadResult StorePriceList(db::Connection& priceDb, db::Connection& settingsDb, const LoadRequest& request);

// The texts a load reports.
QString DisabledText(const QString& name);      // Поставщик "<name>" Отключен!
QString MissingFileText(const QString& name);   // прайс-лист <name> отсутствует
// The disk had no room for the list: it is not loaded, its old offers kept.
QString DiskFullText(const QString& name);
// "<name>: цена не прочитана в 3 строках (строка 5: «10-15»)"; "" when
// every price read.
QString UnclearPricesText(const QString& name, const LoadResult& result);

} // namespace velmora::loader
