/*
 * Keeps the full-text index and the offers' own indexes right while many offers are deleted,
 * inserted or rewritten: it takes a trigger or an index off inside the caller's transaction and
 * rebuilds once instead of row by row. Each scope class is built inside that transaction, before
 * the writes, and its finish() runs before the commit; a rollback takes any trigger's removal
 * back. Each decides once, comparing the offers touched with the table's size, whether the bulk
 * path pays.
 */
#include "storage/goods_bulk_writes.h"

#include "storage/goods_text_index.h"
#include "storage/goods_text_index_parts.h"
#include "storage/offer_indexes.h"

namespace velmora {

using namespace goods_index;

namespace {

// A rewrite reaching half the offers costs less as one pass over all of
// them than as the trigger's delete and insert for each.
bool rebuildPays(const db::Connection& db, qint64 changedOffers)
{
    // Example: 400 changed of 800 offers gives 800 >= 800, a rebuild; 399 gives 798, left to the
    // trigger. No change never pays.
    return changedOffers > 0 && changedOffers * 2 >= offerCount(db);
}

} // namespace

qint64 deleteSupplierOffers(db::Connection& priceDb, const QString& supplier)
{
    const qint64 offers =
        priceDb.scalar(QStringLiteral("SELECT count(*) FROM AllTovarPostav WHERE Postavshik = ?1"), {supplier})
            .toLongLong();
    if (offers == 0)
        return 0;
    const qint64 others = offerCount(priceDb) - offers;
    // Example: 600 of 1000 offers leaves 400 others, fewer, so the index is emptied and rebuilt;
    // an even split goes row by row.
    const bool wholesale = others < offers && supplierGoodsIndexExists(priceDb);
    if (!wholesale) {
        db::Statement remove = priceDb.prepare(QStringLiteral("DELETE FROM AllTovarPostav WHERE Postavshik = ?1"));
        remove.bind(1, supplier);
        remove.execute();
        return offers;
    }
    // With the trigger off the delete writes no 'delete' per row; the index is emptied first, and
    // the trigger is put back at the end, before the caller commits.
    priceDb.exec(QStringLiteral("DROP TRIGGER ") + deleteTrigger().name);
    priceDb.exec(QStringLiteral("INSERT INTO %1 (%1) VALUES ('delete-all')").arg(textIndex()));
    if (others == 0) {
        // Without a delete trigger the engine empties the table at once.
        priceDb.exec(QStringLiteral("DELETE FROM AllTovarPostav"));
        clearWatermark(priceDb);
    } else {
        // Dropped before the delete so it does not keep them up row by row; rebuilt with the
        // article index too, since no catch-up follows.
        dropOfferIndexes(priceDb);
        db::Statement remove = priceDb.prepare(QStringLiteral("DELETE FROM AllTovarPostav WHERE Postavshik = ?1"));
        remove.bind(1, supplier);
        remove.execute();
        createOfferIndexes(priceDb, ArticleOrder::WithTheRest);
        // Offers still waiting for the catch-up are indexed with the rest.
        indexOffersAbove(priceDb, 0);
        clearWatermark(priceDb);
    }
    priceDb.exec(deleteTrigger().sql);
    return offers;
}

SupplierGoodsBulkInsert::SupplierGoodsBulkInsert(db::Connection& priceDb, qint64 expectedOffers) : db_(priceDb)
{
    if (!supplierGoodsIndexExists(db_))
        return;
    // Numbers are never reused, so the new offers are those above the top.
    // A watermark already there (an earlier load not caught up) stays.
    if (!supplierGoodsIndexPendingAbove(db_)) {
        // Only when no watermark waits, so an earlier load's lower mark keeps covering its offers
        // as well.
        setWatermarkAtLastOffer(db_);
    }
    db_.exec(QStringLiteral("DROP TRIGGER ") + insertTrigger().name);
    // Example: reloading 5000 offers into a table of 3000 takes the indexes off; 2000 into 3000
    // keeps them.
    offerIndexesOff_ = expectedOffers >= offerCount(db_);
    if (offerIndexesOff_)
        dropOfferIndexes(db_);
    active_ = true;
}

void SupplierGoodsBulkInsert::finish()
{
    if (!active_)
        return;
    // Cleared before the statements, so a finish that threw is not run again; the rollback undoes
    // the rest.
    active_ = false;
    db_.exec(insertTrigger().sql);
    if (offerIndexesOff_)
        createOfferIndexes(db_, ArticleOrder::OnceSearchable);
}

SupplierGoodsBulkUpdate::SupplierGoodsBulkUpdate(db::Connection& priceDb, qint64 changedOffers) : db_(priceDb)
{
    // Any early return leaves active_ false, so finish() does nothing.
    if (changedOffers == 0 || !supplierGoodsIndexExists(db_) || !rebuildPays(db_, changedOffers))
        return;
    db_.exec(QStringLiteral("DROP TRIGGER ") + updateTrigger().name);
    active_ = true;
}

void SupplierGoodsBulkUpdate::finish()
{
    if (!active_)
        return;
    active_ = false;
    db_.exec(updateTrigger().sql);
    rebuildSupplierGoodsIndex(db_);
}

qint64 rewriteSupplierGoods(db::Connection& priceDb, const std::function<qint64()>& write)
{
    if (!supplierGoodsIndexExists(priceDb))
        return write();
    // The savepoint lets the first write and the trigger's removal be undone together when a
    // rebuild does not pay.
    db::Savepoint triggerOff(priceDb, QStringLiteral("rewrite_supplier_goods"));
    priceDb.exec(QStringLiteral("DROP TRIGGER ") + updateTrigger().name);
    const qint64 changed = write();
    if (rebuildPays(priceDb, changed)) {
        priceDb.exec(updateTrigger().sql);
        rebuildSupplierGoodsIndex(priceDb);
        triggerOff.release();
        return changed;
    }
    triggerOff.rollBack();
    // The second write runs with the trigger back on, so only the changed offers are reindexed.
    return changed == 0 ? 0 : write();
}

OfferPricesBulkUpdate::OfferPricesBulkUpdate(db::Connection& priceDb, qint64 changedOffers) : db_(priceDb)
{
    // Example: 200 of 1000 offers gives 1000, not below 1000, so the index is dropped; 199 keeps
    // it.
    if (changedOffers == 0 || changedOffers * 5 < offerCount(db_) || !priceOrderPresent(db_))
        return;
    dropPriceOrder(db_);
    indexOff_ = true;
}

void OfferPricesBulkUpdate::finish()
{
    if (!indexOff_)
        return;
    indexOff_ = false;
    createPriceOrder(db_);
}

} // namespace velmora
