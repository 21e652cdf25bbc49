/*
 * Rebuilds the Price_Out table from price_main, group by group, inside one transaction.
 * RebuildPriceOut loads the group tree and walks it in its given order. For each group it rebinds
 * one prepared INSERT … SELECT with the group's code and the names of the levels above it, then
 * runs it. That statement works out every output price in SQL through the OutputPrice and
 * RoundValue functions, so both must be registered on the connection before it is prepared. The
 * goods counted over all groups decide whether the emptied and refilled table is committed.
 */
#include "price_out.h"

#include "catalogue/group_tree_walk.h"
#include "output/output_prices.h"

#include "storage/value_helpers.h"

#include <QHash>
#include <QStringList>

#include <algorithm>
#include <array>

namespace velmora::output {
namespace {

// ?1 ... ?10 the level names, ?11 ... ?14 the output markups, ?15 the group,
// ?16 the places the prices are rounded to.
QString insertGoodsSql()
{
    // Builds the column lists side by side so that the k-th entry of each list lines up: NameKat0
    // is filled from ?1 and NameKat9 from ?10.
    QStringList names, levels, prices, formulas;
    for (int level = 0; level < kPriceOutLevels; ++level) {
        names << QStringLiteral("NameKat%1").arg(level);
        levels << QStringLiteral("?%1").arg(level + 1);
    }
    // Column k's formula takes its markup from parameter ?(10+k). For k = 1 it reads
    // "RoundValue(?16, OutputPrice(Price_1, Nacen, SuperPrice, ?11))", so every price column is
    // derived from Price_1, not from its own stored value.
    for (int k = 1; k <= kPriceColumnCount; ++k) {
        prices << QStringLiteral("Price_%1").arg(k);
        formulas << QStringLiteral("RoundValue(?16, OutputPrice(Price_1, Nacen, SuperPrice, ?%1))").arg(10 + k);
    }
    return QStringLiteral("INSERT INTO Price_Out (Code, Kategor, %1, Art, Tovar, Nacen, PriceBase, %2, Dates, "
                          "Garant, SuperPrice) SELECT Code, Kategor, %3, Art, Tovar, Nacen, PriceBase, %4, Dates, "
                          "Garant, SuperPrice FROM price_main WHERE Kategor = ?15 "
                          "ORDER BY Tovar COLLATE UNOCASE, Code")
        .arg(names.join(u','), prices.join(u','), levels.join(u','), formulas.join(u','));
}

} // namespace

PriceOutResult RebuildPriceOut(db::Connection& priceDb, const ExportParameters& parameters, int roundDigits,
                               Progress* progress)
{
    // The walk fixes the order of the inserts, and so the order of the IDs the goods get in
    // Price_Out.
    const std::vector<catalogue::GroupLevel> walk = catalogue::wholeGroupTree(catalogue::loadGroupTree(priceDb));
    PriceOutResult result;
    result.groups = int(walk.size());
    startProgress(progress, QString(), result.groups);

    // Until commit is called, the DELETE and all inserts below stay inside this transaction, so a
    // throw anywhere below leaves the old table in place.
    db::Transaction transaction(priceDb);
    priceDb.exec(QStringLiteral("DELETE FROM Price_Out"));
    // The statement text calls OutputPrice and RoundValue, so they must exist on the connection
    // before prepare, or preparing fails.
    registerOutputPriceFunction(priceDb);
    registerRoundValueFunction(priceDb);
    db::Statement insert = priceDb.prepare(insertGoodsSql());
    // Markups and the rounding places are bound once. A SQLite reset keeps bindings, so only the
    // names and the group change per execution.
    for (int k = 1; k <= kPriceColumnCount; ++k)
        insert.bindInt(10 + k, parameters.priceColumnMarkup(k));
    insert.bindInt(16, roundDigits);

    // A group code missing from Tovar_tree reads as an empty name through QHash::value.
    QHash<qint64, QString> groupNames;
    db::Statement readNames = priceDb.prepare(QStringLiteral("SELECT Code, Comment FROM Tovar_tree"));
    while (readNames.step())
        groupNames.insert(readNames.integer(0), readNames.text(1));

    std::array<QString, kPriceOutLevels> names;
    for (const catalogue::GroupLevel& group : walk) {
        // Level 1 maps to index 0, and any level above kPriceOutLevels maps to index 9. A level of
        // 0 or less also lands on index 0.
        const int index = std::clamp(group.level, 1, kPriceOutLevels) - 1;
        names[size_t(index)] = groupNames.value(group.code);
        // Entering a level-3 group after a level-5 one sets index 2 and blanks indexes 3 to 9, so
        // no deeper name is left over from an earlier branch.
        std::fill(names.begin() + index + 1, names.end(), QString());

        for (int level = 0; level < kPriceOutLevels; ++level)
            insert.bindText(level + 1, names[size_t(level)]);
        insert.bindText(15, QString::number(group.code));
        insert.execute();
        // Reset makes the statement runnable again for the next group.
        insert.reset();
        // changes() counts the rows this execution inserted, which is the number of goods in this
        // group.
        result.goods += priceDb.changes();
        stepProgress(progress);
    }
    // A catalogue without goods is no price table: the last one stays.
    if (result.goods > 0)
        transaction.commit();
    return result;
}

} // namespace velmora::output
