/*
 * Reads a good's combined-price (svod) rows, picks the colours of their grid cells, reads the
 * output price column names and turns the rows into diagram bars. readCombinedPriceRows is the one
 * query behind both the grid and the diagram, so both list the same rows in the same order. The
 * diagram puts the shop's own price, with the chosen column's markup added, ahead of one bar per
 * supplier row.
 */
#include "combined_price.h"

#include "catalogue/goods_list.h"
#include "storage/price_text.h"
#include "storage/value_helpers.h"

#include <cmath>

namespace velmora::catalogue {

QList<CombinedPriceRow> readCombinedPriceRows(db::Connection& priceDb, qint64 goodCode)
{
    // Cheapest rows come first, and rowid breaks ties so rows with equal prices keep a fixed
    // order.
    db::Statement select = priceDb.prepare(QStringLiteral(
        "SELECT rowid, Art, Tovar, Price, Pricemax, Postavshik, Code_sootv, Obrab, Dates, Garant, Sklad FROM svod "
        "WHERE Code_sootv = ?1 ORDER BY Price, rowid"));
    select.bindInt(1, goodCode);
    QList<CombinedPriceRow> rows;
    // The initializer follows the SELECT list position by position, so a column added to the query
    // must go into the same place in CombinedPriceRow.
    while (select.step())
        rows.append({select.integer(0), select.text(1), select.text(2), select.number(3), select.number(4),
                     select.text(5), select.integer(6), select.text(7), select.integer(8), select.text(9),
                     select.text(10)});
    return rows;
}

CellColours combinedPriceCellColours(const QString& obrab, double price, const QString& postavshik,
                                     bool priceColumn, double priceBase, const QString& saleSupplier)
{
    CellColours colours;
    // Only the exact text "True" counts as processed; any other Obrab text takes the else branch.
    if (obrab == QLatin1String("True")) {
        colours.background = kSkyBlue;
        colours.font = kBlack;
        // A processed row's price cell turns fuchsia when its positive price equals the base price
        // within 0.001. For example, 120.0005 against 120 is fuchsia, while 120.01 stays sky blue.
        if (priceColumn && price > 0 && std::abs(price - priceBase) < 0.001)
            colours.background = kFuchsia;
    } else if (priceColumn && priceBase > price) {
        colours.background = kRed;
    }
    // The sale supplier's rows override every earlier choice, in every column.
    if (postavshik == saleSupplier) {
        colours.background = kLightYellow;
        colours.font = kBlack;
    }
    return colours;
}

QStringList outputPriceColumnNames(db::Connection& priceDb)
{
    QStringList names;
    db::Statement select = priceDb.prepare(QStringLiteral("SELECT Name_out FROM parametr WHERE Id = ?1"));
    // The query always runs for ids 1 to 4, so the list always has four entries, with an empty
    // name for a missing id. Index i therefore stands for Id i+1, and reset lets the statement run
    // again with the next id.
    for (int id = 1; id <= 4; ++id) {
        select.bindInt(1, id);
        names << (select.step() ? select.text(0) : QString());
        select.reset();
    }
    return names;
}

QList<DiagramBar> combinedPriceDiagram(db::Connection& priceDb, const DiagramRequest& request)
{
    QList<DiagramBar> bars;
    Good good;
    if (readGood(priceDb, request.goodCode, good)) {
        // A good without a positive base price still gets an own bar, at zero.
        if (good.priceBase <= 0) {
            bars.append({request.ownName, 0});
        } else {
            const ParsedPrice selling = ParsePriceText(goodPriceTexts(good, request.pricing).Price_nacen);
            db::Statement markup = priceDb.prepare(QStringLiteral("SELECT Nacen_out FROM parametr WHERE Id = ?1"));
            // priceColumn is the 0-based choice index, while parametr ids start at 1.
            markup.bindInt(1, request.priceColumn + 1);
            // Without a price to show, or without the column, there is no own bar.
            if (selling.isPrice && markup.step() && !markup.isNull(0))
                bars.append({request.ownName,
                             RoundValue(request.roundDigits, selling.value * (1 + markup.number(0) / 100.0))});
        }
    }
    // Supplier bars come even when the good can't be read, in the rows' price order, showing Price
    // for the minimum view and Pricemax otherwise.
    for (const CombinedPriceRow& row : readCombinedPriceRows(priceDb, request.goodCode))
        bars.append({row.postavshik, request.minimum ? row.price : row.pricemax});
    return bars;
}

} // namespace velmora::catalogue
