/*
 * Maps the shop's display currency code to the YML catalogue's currency choice and to the price
 * list's currency tick. Codes are compared trimmed and without case.
 */
#include "shop_currency.h"

namespace velmora::output {
namespace {

bool isRouble(const QString& code) { return code.trimmed().compare(QLatin1String("RUB"), Qt::CaseInsensitive) == 0; }

} // namespace

int ymlCurrencyNamed(const QString& displayCode)
{
    static const char* const codes[] = {"RUB", "USD", "EUR"};
    for (int i = 0; i < 3; ++i)
        if (displayCode.trimmed().compare(QLatin1String(codes[i]), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int ymlCurrencyFor(const QString& displayCode)
{
    const int named = ymlCurrencyNamed(displayCode);
    // An unknown code, such as "GBP", falls back to 1, dollars.
    return named < 0 ? 1 : named;
}

int priceColumnCurrencyFor(const QString& displayCode) { return isRouble(displayCode) ? 1 : 0; }

} // namespace velmora::output
