#pragma once

#include "currency_table.h"

#include "platform/db/connection.h"
#include "suppliers/pricing.h"

#include <functional>

namespace velmora {

struct RepriceResult {
    qint64 offersExamined = 0; // offers with a currency row and Price above 0
    qint64 offersChanged = 0;  // offers whose stored prices were rewritten
    bool stopped = false;      // the progress asked to stop: nothing changed
};

// Told how far the re-pricing has come, in parts of `total`, a few times a
// second at most; returns false to stop it (everything is rolled back).
using RepriceProgress = std::function<bool(qint64 done, qint64 total)>;

// Recomputes Price, Pricemax and PriceOut of every loaded offer from its
// quoted prices in AllTovarValuta with ComputeStoredPrices, the factor of
// its currency code in `table` and `rounding`, so a re-priced offer equals
// a freshly loaded one. Offers with Price 0, without a currency row, or
// whose code is none of the five are left alone; rows whose prices come out
// the same are not rewritten. Records `table` as the rates the offers are
// priced at (rate_settings::pricedAtRates). All in one transaction: on
// failure nothing changes and the DbError reaches the caller. Time grows
// with the offers in a straight line: one pass over them, the changes in
// the order of their numbers, and the price order rebuilt in one sort when
// many change.
RepriceResult RepriceForeignGoods(db::Connection& priceDb, const CurrencyTable& table,
                                  const PriceRounding& rounding, const RepriceProgress& progress = {});

// The offers are not recorded as priced at `table`'s rates: never re-priced
// since the record began, or the last re-pricing failed or ran with others.
bool RepricingDue(db::Connection& priceDb, const CurrencyTable& table);

} // namespace velmora
