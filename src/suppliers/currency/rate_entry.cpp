/*
 * Rules for the rate edits. FilterRateKey vets each keystroke. ParseTypedRate turns the finished
 * text into a usable four-decimal rate. TakeTypedRate puts that rate into the in-memory table and
 * only reads the store. StoreTypedRate writes it once writing is possible.
 */
#include "rate_entry.h"

#include "rate_refresh.h"
#include "rate_settings.h"

#include "storage/value_helpers.h"

#include <QLocale>

#include <cmath>

namespace velmora {

RateKeyDecision FilterRateKey(const QString& currentText, QChar key, QChar decimalSeparator)
{
    if (key == u'\b')
        return {true, key};
    // The first of ",", "." or the locale's own separator counts. A text holding the other
    // separator, for example a pasted one, still blocks a second separator.
    const qsizetype separatorAt = [&] {
        const qsizetype comma = currentText.indexOf(u',');
        const qsizetype dot = currentText.indexOf(u'.');
        const qsizetype own = currentText.indexOf(decimalSeparator);
        qsizetype first = -1;
        for (qsizetype at : {comma, dot, own})
            if (at >= 0 && (first < 0 || at < first))
                first = at;
        return first;
    }();
    if (key == u',' || key == u'.') {
        if (currentText.isEmpty() || separatorAt >= 0)
            return {};
        return {true, decimalSeparator};
    }
    // QChar::isDigit accepts non-ASCII digits too, which the C-locale parse would not read. The
    // code check keeps input to "0".."9".
    if (key.isDigit() && key.unicode() < 128) {
        // Counts every character after the separator, wherever the caret is. With "1.2345", a
        // fifth decimal is refused even if typed before the separator.
        if (separatorAt >= 0 && currentText.size() - separatorAt - 1 > 3)
            return {};
        return {true, key};
    }
    return {};
}

std::optional<double> ParseTypedRate(const QString& text)
{
    QString normal = text.trimmed();
    // An empty edit means 1, the same rate a currency never set has.
    if (normal.isEmpty())
        return 1.0;
    normal.replace(u',', u'.');
    bool ok = false;
    const double value = QLocale::c().toDouble(normal, &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    // The bounds are checked on the rounded value, so a text that rounds below kSmallestRate is
    // refused.
    const double rounded = RoundValue(4, value);
    if (!IsUsableRate(rounded))
        return std::nullopt;
    return rounded;
}

TypedRateChange TakeTypedRate(db::Connection& priceDb, CurrencyTable& table, int currencyIndex, double rate)
{
    TypedRateChange change;
    // A bad index or a rate not above 0 returns both flags false, so the caller does nothing.
    if (!CurrencyTable::isCurrencyIndex(currencyIndex) || !(rate > 0))
        return change;
    // Compared with the store, not the table: the two differ after a failed download, and either
    // difference makes a re-pricing due.
    change.storeDue = std::fabs(rate - rate_settings::storedRate(priceDb, currencyIndex)) > kRateTolerance;
    // The table may hold another value than the store (a failed download):
    // what the user typed is what prices must use.
    double& current = table.rates[size_t(currencyIndex)];
    if (std::fabs(rate - current) > kRateTolerance) {
        current = rate;
        change.tableChanged = true;
    }
    return change;
}

void StoreTypedRate(db::Connection& priceDb, int currencyIndex, double rate, const QString& extraSettingName)
{
    rate_settings::storeRate(priceDb, currencyIndex, rate);
    if (!extraSettingName.isEmpty())
        rate_settings::writeDouble(priceDb, extraSettingName, rate);
}

} // namespace velmora
