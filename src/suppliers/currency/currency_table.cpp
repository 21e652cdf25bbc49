/*
 * Maps currency indexes to their codes and back, says why a single rate cannot serve, and derives
 * conversion values from a CurrencyTable. Every function here computes only from its arguments and
 * the table it is called on.
 */
#include "currency_table.h"

#include <cmath>

namespace velmora {

QString CurrencyCode(int index)
{
    static const std::array<QString, kCurrencyCount> codes{
        QStringLiteral("USD"), QStringLiteral("EUR"), QStringLiteral("RUB"),
        QStringLiteral("BYN"), QStringLiteral("UAH")};
    return CurrencyTable::isCurrencyIndex(index) ? codes[size_t(index)] : QString();
}

int CurrencyIndexOfCode(const QString& code)
{
    // Trimming comes before the case-insensitive compare, so " usd " finds index 0. An empty or
    // unknown code runs past all five and gives -1.
    const QString wanted = code.trimmed();
    for (int i = 0; i < kCurrencyCount; ++i)
        if (wanted.compare(CurrencyCode(i), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString RateRefusal(double rate)
{
    // NaN is tested first because it fails every comparison below. Otherwise "!(rate > 0)" would
    // catch it with the wrong reason.
    if (std::isnan(rate))
        return QStringLiteral("не число");
    if (!(rate > 0))
        return QStringLiteral("не больше нуля");
    if (rate > kLargestRate)
        return QStringLiteral("больше миллиона за единицу");
    if (rate < kSmallestRate)
        return QStringLiteral("меньше миллионной доли за единицу");
    return QString();
}

std::optional<double> CurrencyTable::roublesPerDisplayUnit() const
{
    if (displayIndex == CurrencyRUB)
        return 1.0;
    const double display = rate(displayIndex);
    const double rouble = rate(CurrencyRUB);
    // Two rates equal within a relative 1e-9 count as unknown. With display EUR and RUB both still
    // at the default 1, the answer is none rather than 1.
    if (!IsUsableRate(display) || !IsUsableRate(rouble) || std::fabs(display - rouble) <= 1e-9 * display)
        return std::nullopt;
    return display / rouble;
}

double CurrencyTable::factor(int index) const
{
    if (!isCurrencyIndex(index))
        return 1.0;
    const double from = rate(index);
    const double to = rate(displayIndex);
    if (!IsUsableRate(from) || !IsUsableRate(to))
        return 1.0;
    // Example: USD at 90 and EUR at 100 with display EUR gives factor(CurrencyUSD) = 90 / 100 =
    // 0.9.
    return from / to;
}

bool CurrencyTable::pricesAlike(const CurrencyTable& other) const
{
    if (displayIndex != other.displayIndex)
        return false;
    for (int i = 0; i < kCurrencyCount; ++i)
        if (!(std::fabs(rates[size_t(i)] - other.rates[size_t(i)]) <= kRateTolerance))
            return false;
    return true;
}

} // namespace velmora
