#pragma once

#include "suppliers/currency/currency_table.h"

#include <QString>

namespace velmora::loader {

// How price lists are read, the same for every list of a run: the switches
// of SetupUser.ini [SetupUsers], the client mode and the currency rates.
// Made once when a load is asked for and handed whole to the loader and
// its parser.
struct LoadSettings {
    QString degreePricePostav = QStringLiteral("2"); // places, or "X": no rounding
    bool loadPriceNull = false;                      // a price without digits loads as 0
    bool ormita = false;                             // ClientModeOrmita
    CurrencyTable rates;                             // a copy taken when the load was asked for

    // DegreePricePostav (default "2") and LoadPriceNull (default "0") of the
    // user's INI file, with the client mode and the rates.
    static LoadSettings read(const QString& userIniPath, bool ormita, const CurrencyTable& rates);
};

} // namespace velmora::loader
