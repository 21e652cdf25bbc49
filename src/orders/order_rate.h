#pragma once

#include "platform/db/connection.h"

#include <QString>

#include <functional>
#include <optional>

namespace velmora::orders {

// The order tab's stored dollar rate (setting Edit_KursDollar,
// TypeCurrency, default 30) and currency choice (GroupBox_PriceName,
// TypeBoolean: true for roubles, the default), in the order database's
// settings.
double ReadDollarRate(db::Connection& orderDb);
// Stores the rate text when it is a number; returns the stored rate, or
// `current` unchanged when the text does not parse (a text being typed).
double StoreDollarRateText(db::Connection& orderDb, const QString& text, double current);
bool ReadPricesInRoubles(db::Connection& orderDb);
void StorePricesInRoubles(db::Connection& orderDb, bool roubles);

// Roubles per unit of the display currency as the currency table gives
// them (1 when the display currency is the rouble); none when the table
// does not know the rate. An empty getter knows none.
using TableRate = std::function<std::optional<double>()>;

// The order tab's dollar rate (DollarRate): the currency table's rate, the
// stored one only when the table has none.
struct OrderRate {
    double rate = 1;
    bool stored = false; // the stored Edit_KursDollar, for want of the table's
};
OrderRate ReadOrderRate(db::Connection& orderDb, const TableRate& tableRate);
// The rate the sale prices of Zakaz stand at: the dollar rate when the
// order is priced in roubles, else 1. Purchase prices shown beside them
// are converted at it, so both sides are in one currency.
double ReadZakazRate(db::Connection& orderDb, const TableRate& tableRate);

// Price_1 * rate truncated to whole cents, computed on the four-decimal
// currency values exactly (1,15 at rate 1 stays 1,15).
double TruncatedToCents(double price1, double rate);
// PriceOut of every row of the price database's Zakaz becomes Price_1 at
// the rate truncated to cents; one transaction.
void UpdateZakazPrices(db::Connection& priceDb, double rate);

} // namespace velmora::orders
