#pragma once

#include "platform/db/connection.h"

#include <functional>

namespace velmora {

// Writing many offers with the full-text index and the offers' own indexes
// kept right at a fraction of the cost of keeping them up row by row: a
// supplier's offers deleted, a list's offers inserted, many offers'
// searched fields rewritten.

// Deletes one supplier's offers inside the caller's transaction and returns
// how many there were. The delete trigger takes each offer's trigrams out
// of the index, about as costly as putting them in; when the offers are
// most of the table, the index is emptied and the remaining offers indexed
// again instead, and the offers' indexes are built anew over them (but for
// the one on Postavshik, kept up meanwhile, and the one on Tovar and the
// quoted prices' one on Valuta, which serve no statement and which the
// database save builds).
qint64 deleteSupplierOffers(db::Connection& priceDb, const QString& supplier);

// For a writer of many offers (the loader): the full-text index would
// tokenize each offer in its own statement and write its pending trigrams
// out at every one, several times slower than one pass, and the writer's
// transaction would hold the lock all that time. Inside this scope, opened
// within the writer's transaction, the insert trigger is off and the
// watermark is set at the offers already there (unless an earlier scope's
// still is), so the new offers are left out of the index; finish() puts the
// trigger back, and the caller calls it before it commits: when it fails (a
// full disk) it throws, and the caller's transaction rolls back with the
// offers. After the commit, catchUpSupplierGoodsIndex indexes them in
// one pass; until then the search tests them on the rows. A transaction
// that is rolled back takes the trigger's removal and the watermark back
// with it. Without the index it does nothing. Offers may be updated and
// deleted inside the scope, but deleteSupplierOffers runs before it (its
// wholesale path indexes everything there and clears the watermark).
// `expectedOffers` tells how many the writer expects to add (a reload: the
// list's old size); when they would outnumber the offers already there, the
// offers' indexes (those of the schema and the price order) are left off
// until finish() builds each in one sort; the one on Postavshik is kept up
// (the list is one run of it), the one on Art is left for
// completeOfferIndexes, and the one on Tovar and the quoted prices' one on
// Valuta are left for the database save.
class SupplierGoodsBulkInsert {
public:
    explicit SupplierGoodsBulkInsert(db::Connection& priceDb, qint64 expectedOffers = 0);
    SupplierGoodsBulkInsert(const SupplierGoodsBulkInsert&) = delete;
    SupplierGoodsBulkInsert& operator=(const SupplierGoodsBulkInsert&) = delete;
    // Writes nothing: a scope left unfinished (an exception on its way, or a
    // writer giving up) is undone by the caller's rollback.
    ~SupplierGoodsBulkInsert() = default;

    // Puts the trigger and the offers' indexes back; throws db::DbError.
    void finish();
    // The caller's transaction is about to roll back and takes the trigger's
    // removal back with it: nothing left to do.
    void cancel() { active_ = false; }

private:
    db::Connection& db_;
    bool active_ = false;
    bool offerIndexesOff_ = false;
};

// For a writer that changes the searched fields of many offers in place
// (the article recalculation): the update trigger takes each changed
// offer's old trigrams out of the full-text index and puts the new ones in,
// a statement each, about twice the cost of indexing the offer once. When
// the changes reach half the offers, this scope, opened within the writer's
// transaction, takes the trigger off, and finish() puts it back and indexes
// every offer anew in one pass; fewer changes are left to the trigger. The
// caller calls finish() before it commits; when finishing fails it throws
// and the caller's transaction rolls back, taking the trigger's removal
// back with it. Without the index it does nothing.
class SupplierGoodsBulkUpdate {
public:
    SupplierGoodsBulkUpdate(db::Connection& priceDb, qint64 changedOffers);
    SupplierGoodsBulkUpdate(const SupplierGoodsBulkUpdate&) = delete;
    SupplierGoodsBulkUpdate& operator=(const SupplierGoodsBulkUpdate&) = delete;
    // Writes nothing: left unfinished, the caller's rollback undoes it.
    ~SupplierGoodsBulkUpdate() = default;

    // Puts the trigger back and indexes every offer anew; throws
    // db::DbError.
    void finish();

private:
    db::Connection& db_;
    bool active_ = false;
};

// For a writer that changes the searched fields of offers in place and
// learns how many only by writing (the article recalculation, one statement
// over all offers): `write` runs with the update trigger off and returns the
// offers it changed. When they reach half the offers the index is built anew
// in one pass, as SupplierGoodsBulkUpdate does; fewer are undone (with the
// trigger's removal) and written again by a second `write` with the trigger
// on, which keeps just those offers in step. Inside the caller's
// transaction; an exception leaves everything as it was before the call.
// Returns the offers changed.
qint64 rewriteSupplierGoods(db::Connection& priceDb, const std::function<qint64()>& write);

// For a writer that changes the prices of many offers in place (the
// re-pricing): kept up row by row, the index of the price order takes a
// search down for each changed offer, in no order, at a cost per offer that
// grows with the table. When the changes reach a fifth of the offers, this
// scope, opened within the writer's transaction, takes that index off, and
// finish(), before the commit, builds it again in one sort. Left
// unfinished, the caller's rollback undoes it.
class OfferPricesBulkUpdate {
public:
    OfferPricesBulkUpdate(db::Connection& priceDb, qint64 changedOffers);
    OfferPricesBulkUpdate(const OfferPricesBulkUpdate&) = delete;
    OfferPricesBulkUpdate& operator=(const OfferPricesBulkUpdate&) = delete;

    // Builds the price order again; throws db::DbError.
    void finish();

private:
    db::Connection& db_;
    bool indexOff_ = false;
};

} // namespace velmora
