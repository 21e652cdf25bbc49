/*
 * Works out the selling price of an own good and the price texts that the goods list calculates
 * for it. sellingPrice is the base rule, and markedUpPrice adds an output column's markup on top
 * of it. goodPriceTexts rounds the selling price once and derives the markup and rouble texts from
 * that rounded value.
 */
#include "goods_prices.h"

#include "storage/value_helpers.h"

namespace velmora::catalogue {

double sellingPrice(double price1, double nacen, bool superPrice)
{
    // Example: Price_1 100 with Nacen 25 gives 125; a SuperPrice good stays at 100.
    return superPrice ? price1 : price1 + price1 * nacen / 100.0;
}

double markedUpPrice(double price1, double nacen, bool superPrice, double markup)
{
    return sellingPrice(price1, nacen, superPrice) * (1 + markup / 100.0);
}

GoodPriceTexts goodPriceTexts(const Good& good, const GoodsPricing& pricing)
{
    const int digits = pricing.roundDigits;
    auto shown = [digits](double value) { return RoundedDecimalText(value, digits, u','); };
    GoodPriceTexts texts;
    if (good.price1 == 0) {
        texts.Price_nacen = QStringLiteral("нет");
        texts.NacenAll = QString::number(good.nacen);
        texts.NacenDollars = QStringLiteral("-");
        texts.Price_RUB = QStringLiteral(" - ");
        return texts;
    }
    const double selling = RoundValue(digits, sellingPrice(good.price1, good.nacen, good.superPrice));
    texts.Price_nacen = shown(selling);
    if (good.superPrice || good.priceBase == 0) {
        texts.NacenAll = QStringLiteral("-");
        texts.NacenDollars = QStringLiteral("-");
    } else {
        // Example: a selling price of 125 over a base of 80 is 56.25 percent, shown with one
        // decimal, with 45 as the amount.
        texts.NacenAll = RoundedDecimalText((selling / good.priceBase - 1) * 100, 1, u',');
        texts.NacenDollars = shown(selling - good.priceBase);
    }
    texts.Price_RUB = shown(selling * pricing.kursRub);
    return texts;
}

} // namespace velmora::catalogue
