#pragma once

#include "platform/db/connection.h"

namespace velmora {

// After a bulk load has committed: its offers go into the full-text index
// in one pass, then the index on their articles is built, each in a
// transaction of its own.

// The catch-up after a bulk insert: indexes the offers above the watermark
// in one pass and clears it, in a transaction of its own. False (nothing
// written) when nothing waits.
bool catchUpSupplierGoodsIndex(db::Connection& priceDb);

// After the catch-up: builds the offers' index on their articles (the
// grid's order by article), which a bulk load leaves off so that its list
// is searchable sooner, in a transaction of its own. False (nothing
// written) when it is there. A start that finds it missing builds it too.
bool completeOfferIndexes(db::Connection& priceDb);

} // namespace velmora
