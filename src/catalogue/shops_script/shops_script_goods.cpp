/*
 * Reads the four output-price columns from parametr rows 1 to 4, then the goods of one group with
 * their export details, and gives each good one marked-up, rounded price per column.
 * readOutputPriceColumns runs first, because the markups it returns feed readShopsScriptGoods,
 * which calls outputPrice once for each column of each good.
 */
#include "shops_script_goods.h"

#include "catalogue/goods_prices.h"

#include "storage/value_helpers.h"

namespace velmora::catalogue {

OutputPriceColumns readOutputPriceColumns(db::Connection& priceDb)
{
    OutputPriceColumns columns;
    db::Statement select =
        priceDb.prepare(QStringLiteral("SELECT ifnull(Name_out, ''), ifnull(Nacen_out, 0) FROM parametr WHERE Id = ?1"));
    // A missing parametr row leaves its column at the default: an empty name and markup 0.
    for (int id = 1; id <= kOutputPriceColumns; ++id) {
        select.bindInt(1, id);
        if (select.step())
            columns[size_t(id - 1)] = OutputPriceColumn{select.text(0).trimmed(), int(select.integer(1))};
        // The reset lets the same prepared statement be bound again for the next id.
        select.reset();
    }
    return columns;
}

double outputPrice(double price1, int nacen, bool superPrice, int columnMarkup, int roundDigits)
{
    return RoundValue(roundDigits, markedUpPrice(price1, nacen, superPrice, columnMarkup));
}

std::vector<ShopsScriptGood> readShopsScriptGoods(db::Connection& priceDb, qint64 group, double priceNull,
                                                  const OutputPriceColumns& columns, int roundDigits)
{
    std::vector<ShopsScriptGood> goods;
    db::Statement select = priceDb.prepare(QStringLiteral(
        "SELECT m.Code, ifnull(m.Art, ''), ifnull(m.Tovar, ''), ifnull(m.Price_1, 0), ifnull(m.Nacen, 0),"
        " ifnull(i.URL, ''), ifnull(i.Pictures, ''), ifnull(m.SuperPrice, 0)"
        " FROM price_main m LEFT JOIN Price_Tovar_Info i ON i.Code = m.Code"
        " WHERE m.Kategor = ?1 AND m.Price_1 > ?2 ORDER BY m.Tovar, m.Code"));
    // Kategor is compared as text, so the group code is bound as its decimal string, for example
    // 12 as "12". Goods priced at or below priceNull are left out.
    select.bindText(1, QString::number(group)).bindDouble(2, priceNull);
    while (select.step()) {
        ShopsScriptGood g;
        g.code = select.integer(0);
        g.art = select.text(1);
        g.tovar = select.text(2);
        g.price1 = select.number(3);
        g.nacen = int(select.integer(4));
        g.url = select.text(5);
        g.pictures = select.text(6);
        g.superPrice = select.integer(7) != 0;
        // Each column applies its own markup to the same price1 and nacen. With columns marked up
        // 0, 10, 20 and 0, the first and last output prices differ only if their names differ.
        for (int k = 0; k < kOutputPriceColumns; ++k)
            g.priceOut[size_t(k)] = outputPrice(g.price1, g.nacen, g.superPrice, columns[size_t(k)].markup, roundDigits);
        goods.push_back(std::move(g));
    }
    return goods;
}

} // namespace velmora::catalogue
