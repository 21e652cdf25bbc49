#pragma once

#include "platform/db/connection.h"

#include <optional>

namespace velmora::output {

// The price of a good in an output price column, the same in every output,
// is catalogue::markedUpPrice: the good's selling price (Price_1 with its
// markup of Nacen percent, or Price_1 alone for a SuperPrice good, whose
// price is set by hand) with the column's output markup.

// catalogue::markedUpPrice times `rate` (roubles per unit of the display currency for
// a column in roubles, else 1), rounded half away from zero to `digits`
// places; nullopt when Price_1 is 0 or below (the lists show " - ").
std::optional<double> outputPrice(double price1, double nacen, bool superPrice, double markup, double rate,
                                  int digits);

// Makes OutputPrice(Price_1, Nacen, SuperPrice, markup), the unrounded
// catalogue::markedUpPrice, a function of the connection's SQL, so the statements that
// write prices compute them exactly as the writers that price goods one by
// one (a missing Nacen or SuperPrice counts 0). Throws db::DbError.
void registerOutputPriceFunction(db::Connection& connection);

} // namespace velmora::output
