#pragma once

#include "platform/db/connection.h"

// The offers' own indexes (those the schema gives AllTovarPostav and
// AllTovarValuta, and the price order), and how writes of many offers treat
// each: kept up row by row, left off and built again in one sort, built once
// the list is searchable, or left to the database save. For the storage
// code that writes offers in bulk; no other layer uses them.
namespace velmora::goods_index {

// The plain indexes the search's statements lean on: the default order
// (PriceOut) and the join to each offer's quoted prices.
bool plainIndexesPresent(const db::Connection& db);
void createPlainIndexes(db::Connection& db);

// Drops the indexes a bulk change puts off, and the price order.
void dropOfferIndexes(db::Connection& db);

// The indexes a bulk load builds only once its list is searchable (the one
// on the articles): whether they are there, and building those missing.
bool deferredIndexesPresent(const db::Connection& db);
void createDeferredIndexes(db::Connection& db);

// When those are built after a bulk change: with the rest, or after the
// search index's catch-up.
enum class ArticleOrder { WithTheRest, OnceSearchable };

// The indexes a bulk change put off, each in one sort.
void createOfferIndexes(db::Connection& db, ArticleOrder articleOrder);

// The price order alone (the index on PriceOut): whether it is there,
// dropping it, and building it in one sort.
bool priceOrderPresent(const db::Connection& db);
void dropPriceOrder(db::Connection& db);
void createPriceOrder(db::Connection& db);

} // namespace velmora::goods_index
