/*
 * Computes one output price in C++ for writers that price goods one at a time, and offers the same
 * computation as the SQL function OutputPrice. Both versions call catalogue::markedUpPrice, so the
 * goods-by-goods writers and the set-based SQL writers agree.
 */
#include "output_prices.h"

#include "catalogue/goods_prices.h"

#include "platform/db/db_error.h"
#include "storage/value_helpers.h"

#include <sqlite3.h>

namespace velmora::output {

std::optional<double> outputPrice(double price1, double nacen, bool superPrice, double markup, double rate,
                                  int digits)
{
    // Written as a negation so that a NaN Price_1 also gives nullopt.
    if (!(price1 > 0))
        return std::nullopt;
    return RoundValue(digits, catalogue::markedUpPrice(price1, nacen, superPrice, markup) * rate);
}

void registerOutputPriceFunction(db::Connection& connection)
{
    // The lambda captures nothing, so it converts to the plain C callback sqlite3_create_function
    // expects.
    const auto function = [](sqlite3_context* context, int, sqlite3_value** argv) {
        // A NULL Price_1 gives NULL. The other arguments are read with sqlite3_value_double and
        // sqlite3_value_int64, which turn NULL into 0.
        if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
            return sqlite3_result_null(context);
        sqlite3_result_double(context, catalogue::markedUpPrice(sqlite3_value_double(argv[0]), sqlite3_value_double(argv[1]),
                                                     sqlite3_value_int64(argv[2]) != 0,
                                                     sqlite3_value_double(argv[3])));
    };
    // SQLITE_DETERMINISTIC lets SQLite treat calls with the same arguments as giving the same
    // result.
    if (sqlite3_create_function(connection.handle(), "OutputPrice", 4, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                function, nullptr, nullptr)
        != SQLITE_OK)
        throw db::DbError(QStringLiteral("OutputPrice: ") + QString::fromUtf8(sqlite3_errmsg(connection.handle())));
}

} // namespace velmora::output
