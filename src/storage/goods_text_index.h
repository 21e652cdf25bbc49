#pragma once

#include "platform/db/connection.h"

#include <optional>

namespace velmora {

// The full-text index over the offers' six searched fields: its tables (the
// index itself and the watermark of offers not in it yet) and the triggers
// that keep it in step with every writer of AllTovarPostav.

// The full-text index's name in the database.
inline constexpr const char* kGoodsTextIndex = "AllTovarPostav_SearchText";

// The one-row table holding the watermark: offers numbered above its Above
// are not in the full-text index yet. Empty when the index is complete.
inline constexpr const char* kGoodsIndexPending = "AllTovarPostav_SearchPending";

// True when the full-text index, its triggers and the watermark table are in
// place.
bool supplierGoodsIndexExists(const db::Connection& priceDb);

// True when every object of the index is there as this build defines it
// and no offers wait for the catch-up.
bool supplierGoodsIndexCurrent(const db::Connection& priceDb);

// Creates what is missing or differs from this build's definition, fills a
// new full-text index from the rows already there and otherwise indexes the
// offers waiting above the watermark. Runs inside the caller's transaction.
void createSupplierGoodsIndex(db::Connection& priceDb);

// createSupplierGoodsIndex in a transaction of its own; does nothing (and
// writes nothing) when the index is current.
void ensureSupplierGoodsIndex(db::Connection& priceDb);

// The watermark when set: offers numbered above it are not in the full-text
// index yet, and the search tests each of them on the row itself.
std::optional<qint64> supplierGoodsIndexPendingAbove(const db::Connection& priceDb);

// Indexes every offer anew in one pass (the watermark cleared), inside the
// caller's transaction. Without the index it does nothing.
void rebuildSupplierGoodsIndex(db::Connection& priceDb);

// Removes the index and its triggers (benchmarks compare the plain
// statements without them).
void dropSupplierGoodsIndex(db::Connection& priceDb);

} // namespace velmora
