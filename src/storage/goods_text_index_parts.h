#pragma once

#include "platform/db/connection.h"

#include <QString>

// The full-text index's inner parts for the storage code that writes
// offers in bulk and catches the index up after them; no other layer uses
// them.
namespace velmora::goods_index {

// The index's table name.
QString textIndex();

// The triggers that keep the index in step: on insert, on delete, and on a
// change of the searched fields.
struct Trigger {
    QString name;
    QString sql;
};
const Trigger& insertTrigger();
const Trigger& deleteTrigger();
const Trigger& updateTrigger();

// Sets the watermark at the highest offer number there (0 for none): the
// offers added after it wait for the catch-up.
void setWatermarkAtLastOffer(db::Connection& db);
void clearWatermark(db::Connection& db);

// Indexes the offers numbered above `number` in one statement, in Number
// order, as one sorted run.
void indexOffersAbove(db::Connection& db, qint64 number);

// Indexes the offers above the watermark and clears it, inside the caller's
// transaction.
void indexPendingOffers(db::Connection& db);

qint64 offerCount(const db::Connection& db);

} // namespace velmora::goods_index
