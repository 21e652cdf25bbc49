/*
 * Reads and writes the currency settings as typed rows of the price database's settings table,
 * passing each one's type tag and default text to ReadPriceDbSetting or WritePriceDbSetting. Every
 * getter turns an unreadable stored value into a fixed fallback, so callers always get a usable
 * number. The rates and display currency that the offers were last re-priced with are kept as one
 * text of code=value entries, and pricedAtRates reads that text back only when every expected
 * entry is present.
 */
#include "rate_settings.h"

#include "currency_table.h"

#include "storage/settings_store.h"

#include <QLocale>
#include <QStringList>

#include <cmath>

namespace velmora::rate_settings {
namespace {

// These type tags go with every read and write and name the stored type of the setting's row.
const QString kTypeInteger = QStringLiteral("TypeInteger");
const QString kTypeDouble = QStringLiteral("TypeDouble");
const QString kTypeBoolean = QStringLiteral("TypeBoolean");

// One row per currency, named by its code; the USD rate, for example, lives in ValutaKurs_USD.
QString rateSettingName(int currencyIndex)
{
    return QStringLiteral("ValutaKurs_") + CurrencyCode(currencyIndex);
}

const QString kPricedAtRates = QStringLiteral("PricedAtRates");
const QString kTypeText = QStringLiteral("TypeText");
// This key marks the display-currency entry in the PricedAtRates text, apart from the five
// currency codes.
const QString kDisplayKey = QStringLiteral("display");

} // namespace

int displayIndex(db::Connection& priceDb)
{
    bool ok = false;
    // A value that is not a number, or that is outside the currency indexes, falls back to
    // CurrencyRUB rather than to the default text's index.
    const int index = ReadPriceDbSetting(priceDb, QStringLiteral("ComboBox_ValutaName"), kTypeInteger,
                                         QStringLiteral("2")).toInt(&ok);
    return ok && CurrencyTable::isCurrencyIndex(index) ? index : int(CurrencyRUB);
}

void setDisplayIndex(db::Connection& priceDb, int index)
{
    WritePriceDbSetting(priceDb, QStringLiteral("ComboBox_ValutaName"), kTypeInteger, QString::number(index));
}

int sourceSetting(db::Connection& priceDb)
{
    bool ok = false;
    const int value = ReadPriceDbSetting(priceDb, QStringLiteral("ComboBox_ValutaSite"), kTypeInteger,
                                         QStringLiteral("1")).toInt(&ok);
    // Any integer passes unchecked. Only a value that fails to parse falls back to 1, the same as
    // the default text.
    return ok ? value : 1;
}

void setSourceSetting(db::Connection& priceDb, int value)
{
    WritePriceDbSetting(priceDb, QStringLiteral("ComboBox_ValutaSite"), kTypeInteger, QString::number(value));
}

bool downloadEnabled(db::Connection& priceDb)
{
    // The stored value can come back as text or as a typed value. Text goes through parseBoolean,
    // and text that parseBoolean rejects reads as on. Any other type goes through
    // QVariant::toBool.
    const QVariant value = ReadPriceDbSetting(priceDb, QStringLiteral("ValutaKurs"), kTypeBoolean,
                                              QStringLiteral("-1"));
    if (value.typeId() == QMetaType::QString) {
        try {
            return parseBoolean(value.toString());
        } catch (const std::exception&) {
            return true;
        }
    }
    return value.toBool();
}

void setDownloadEnabled(db::Connection& priceDb, bool on)
{
    WritePriceDbSetting(priceDb, QStringLiteral("ValutaKurs"), kTypeBoolean,
                        on ? QStringLiteral("True") : QStringLiteral("False"));
}

double readDouble(db::Connection& priceDb, const QString& name, double fallback)
{
    // The default text is always "1", whatever `fallback` is. `fallback` applies only when the
    // stored value does not parse (for example "abc" makes parseDecimal throw) or parses to NaN or
    // infinity.
    const QVariant value = ReadPriceDbSetting(priceDb, name, kTypeDouble, QStringLiteral("1"));
    double number = 0;
    bool ok = false;
    if (value.typeId() == QMetaType::QString) {
        try {
            number = parseDecimal(value.toString());
            ok = true;
        } catch (const std::exception&) {
        }
    } else {
        number = value.toDouble(&ok);
    }
    return ok && std::isfinite(number) ? number : fallback;
}

void writeDouble(db::Connection& priceDb, const QString& name, double value)
{
    // 17 significant digits let any double read back exactly. QString::number always writes '.' as
    // the decimal point, whatever the locale.
    WritePriceDbSetting(priceDb, name, kTypeDouble, QString::number(value, 'g', 17));
}

double storedRate(db::Connection& priceDb, int currencyIndex)
{
    const double rate = readDouble(priceDb, rateSettingName(currencyIndex), 1.0);
    // A rate of 0 or less would divide by zero in every conversion, and one
    // beyond any real rate would price every offer at 0 or near infinity.
    return IsUsableRate(rate) ? rate : 1.0;
}

void storeRate(db::Connection& priceDb, int currencyIndex, double rate)
{
    // The rate is stored without checks; storedRate filters unusable values when it reads them
    // back.
    writeDouble(priceDb, rateSettingName(currencyIndex), rate);
}

// "USD=73.4567;EUR=80.1234;RUB=1;BYN=28.1234;UAH=2.51234;display=2"
void setPricedAtRates(db::Connection& priceDb, const CurrencyTable& table)
{
    // Entries go in currency-index order with the display entry last, but pricedAtRates accepts
    // them in any order.
    QStringList parts;
    for (int i = 0; i < kCurrencyCount; ++i)
        parts << CurrencyCode(i) + u'=' + QString::number(table.rates[size_t(i)], 'g', 17);
    parts << kDisplayKey + u'=' + QString::number(table.displayIndex);
    WritePriceDbSetting(priceDb, kPricedAtRates, kTypeText, parts.join(u';'));
}

std::optional<CurrencyTable> pricedAtRates(db::Connection& priceDb)
{
    SettingsStore store(priceDb);
    if (!store.contains(kPricedAtRates))
        return std::nullopt;
    // The contains check comes first so that a record that was never written reads as none and no
    // row is created.
    const QStringList parts = store.readText(kPricedAtRates).split(u';');
    CurrencyTable table;
    int found = 0;
    for (const QString& part : parts) {
        const QString key = part.section(u'=', 0, 0);
        bool ok = false;
        // The C locale matches the '.' that setPricedAtRates writes. One entry with an unparseable
        // or missing value rejects the whole record.
        const double value = QLocale::c().toDouble(part.section(u'=', 1), &ok);
        if (!ok)
            return std::nullopt;
        if (key == kDisplayKey && CurrencyTable::isCurrencyIndex(int(value))) {
            table.displayIndex = int(value);
            ++found;
        } else if (const int index = CurrencyIndexOfCode(key); index >= 0) {
            table.rates[size_t(index)] = value;
            ++found;
        }
    }
    // Exactly the five rates plus the display entry must be recognised. A text with one entry
    // dropped or mangled reads as none, so the re-pricing is seen as due.
    if (found != kCurrencyCount + 1)
        return std::nullopt;
    return table;
}

} // namespace velmora::rate_settings
