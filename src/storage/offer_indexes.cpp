#include "storage/offer_indexes.h"

#include "platform/db/jet_dialect.h"
#include "platform/db/pragma_override.h"
#include "storage/schema.h"

#include <QStringList>

#include <algorithm>
#include <functional>
#include <thread>

namespace velmora::goods_index {
namespace {

const QString kPriceOrderIndex = QStringLiteral("AllTovarPostav_PriceOut");

// How a bulk load or a wholesale delete treats each index of the schema on
// the offers and their quoted prices.
enum class BulkTreatment { Rebuilt, RebuiltOnceSearchable, KeptUp, LeftForSave };

BulkTreatment bulkTreatment(const TableDef& table, const IndexDef& index)
{
    // A list's quoted prices are added in the order of their offers' numbers,
    // so each lands at the end of the index that joins them to their offer.
    // Nothing asks for them by currency code; that index is the database
    // save's to build.
    if (table.name == u"AllTovarValuta")
        return index.name == u"Valuta" ? BulkTreatment::LeftForSave : BulkTreatment::KeptUp;
    // A list's offers are one run of the supplier index, added at its end or
    // taken out whole: kept up row by row that is a short walk each, where a
    // sort would compare every offer's supplier through the collation.
    if (index.name == u"Postav")
        return BulkTreatment::KeptUp;
    // The index on the names serves no statement (the search looks names up
    // through the full-text index) and the database save builds it; sorted
    // again here it would be the dearest of all.
    if (index.name == u"Tovar")
        return BulkTreatment::LeftForSave;
    // The index on the articles orders the grid by article; the search and
    // its default order do without it. A load builds it once the list is
    // searchable (completeOfferIndexes), the next start if the program
    // stopped before.
    if (index.name == u"Art")
        return BulkTreatment::RebuiltOnceSearchable;
    return BulkTreatment::Rebuilt;
}

const QStringList kBulkTables = {QStringLiteral("AllTovarPostav"), QStringLiteral("AllTovarValuta")};

// Runs `visit` with the name and statement of each index of the offers'
// tables whose bulk treatment `chosen` picks.
void forEachOfferIndex(const std::function<bool(BulkTreatment)>& chosen,
                       const std::function<void(const QString&, const QString&)>& visit)
{
    for (const QString& name : kBulkTables) {
        const TableDef& table = priceTable(name);
        const QStringList statements = createIndexSql(table);
        for (qsizetype i = 0; i < table.indexes.size(); ++i)
            if (chosen(bulkTreatment(table, table.indexes.at(i))))
                visit(db::uniqueIndexName(table.name, table.indexes.at(i).name), statements.at(i));
    }
}

void forEachOfferIndex(BulkTreatment treatment, const std::function<void(const QString&, const QString&)>& visit)
{
    forEachOfferIndex([treatment](BulkTreatment t) { return t == treatment; }, visit);
}

// Building an index sorts every offer. The engine's sorter hands each slice
// that fills its memory (the cache size) to a worker thread and merges the
// sorted slices, so with a few workers and slices of a few megabytes a
// million offers are sorted on several cores instead of one. Both settings
// return to what they were.
class SortOnWorkerThreads {
public:
    explicit SortOnWorkerThreads(db::Connection& db)
        : threads_(db, "threads", std::clamp(int(std::thread::hardware_concurrency()) - 1, 0, kMaxWorkers)),
          cacheSize_(db, "cache_size", -kSliceKiB)
    {
    }

private:
    static constexpr int kMaxWorkers = 4;
    static constexpr int kSliceKiB = 8192;
    const db::PragmaOverride threads_;
    const db::PragmaOverride cacheSize_;
};

bool indexPresent(const db::Connection& db, const QString& name)
{
    return db.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name = ?1"), {name})
               .toInt()
        == 1;
}

} // namespace

// The plain indexes the search's statements lean on: the default order and
// the join to each offer's quoted prices (part of that table's definition,
// missing from some older files).
bool plainIndexesPresent(const db::Connection& db)
{
    const bool hasValuta = db.tableExists(QStringLiteral("AllTovarValuta"));
    return db.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name IN "
                                    "('AllTovarValuta_ID_Tovar', 'AllTovarPostav_PriceOut')"))
               .toInt()
        == (hasValuta ? 2 : 1);
}

bool priceOrderPresent(const db::Connection& db)
{
    return indexPresent(db, kPriceOrderIndex);
}

void dropPriceOrder(db::Connection& db)
{
    db.exec(QStringLiteral("DROP INDEX IF EXISTS ") + kPriceOrderIndex);
}

void createPriceOrder(db::Connection& db)
{
    const SortOnWorkerThreads sorting(db);
    createPlainIndexes(db);
}

void createPlainIndexes(db::Connection& db)
{
    db.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS AllTovarPostav_PriceOut ON AllTovarPostav (PriceOut)"));
    if (db.tableExists(QStringLiteral("AllTovarValuta")))
        db.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS AllTovarValuta_ID_Tovar ON AllTovarValuta (ID_Tovar)"));
}

// The indexes a bulk change puts off, and the price order. Kept up row by
// row, a large load or delete pays a search down each for every offer, in
// no order; built again once, each is one sort.
void dropOfferIndexes(db::Connection& db)
{
    forEachOfferIndex([](BulkTreatment t) { return t != BulkTreatment::KeptUp; },
                      [&](const QString& name, const QString&) {
                          db.exec(QStringLiteral("DROP INDEX IF EXISTS \"%1\"").arg(name));
                      });
    dropPriceOrder(db);
}

// Whether the indexes a bulk load builds only once its list is searchable
// are there.
bool deferredIndexesPresent(const db::Connection& db)
{
    bool present = true;
    forEachOfferIndex(BulkTreatment::RebuiltOnceSearchable,
                      [&](const QString& name, const QString&) { present = present && indexPresent(db, name); });
    return present;
}

// Builds those of them that are missing.
void createDeferredIndexes(db::Connection& db)
{
    if (deferredIndexesPresent(db))
        return;
    const SortOnWorkerThreads sorting(db);
    forEachOfferIndex(BulkTreatment::RebuiltOnceSearchable, [&](const QString& name, const QString& sql) {
        if (!indexPresent(db, name))
            db.exec(sql);
    });
}

// The indexes a bulk change put off, each in one sort.
void createOfferIndexes(db::Connection& db, ArticleOrder articleOrder)
{
    {
        const SortOnWorkerThreads sorting(db);
        forEachOfferIndex(BulkTreatment::Rebuilt, [&](const QString&, const QString& sql) { db.exec(sql); });
        createPlainIndexes(db);
    }
    if (articleOrder == ArticleOrder::WithTheRest)
        createDeferredIndexes(db);
}

} // namespace velmora::goods_index
