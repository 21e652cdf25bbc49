/*
 * Runs the two steps after a committed bulk load, each in its own transaction: the offers above
 * the watermark go into the full-text index, then the deferred article index is built.
 */
#include "storage/goods_index_catch_up.h"

#include "storage/goods_text_index.h"
#include "storage/goods_text_index_parts.h"
#include "storage/offer_indexes.h"

namespace velmora {

using namespace goods_index;

bool catchUpSupplierGoodsIndex(db::Connection& priceDb)
{
    if (!supplierGoodsIndexExists(priceDb) || !supplierGoodsIndexPendingAbove(priceDb))
        return false;
    db::Transaction transaction(priceDb);
    indexPendingOffers(priceDb);
    transaction.commit();
    return true;
}

bool completeOfferIndexes(db::Connection& priceDb)
{
    // Checked before any transaction opens, so nothing is written when present.
    if (deferredIndexesPresent(priceDb))
        return false;
    db::Transaction transaction(priceDb);
    createDeferredIndexes(priceDb);
    transaction.commit();
    return true;
}

} // namespace velmora
