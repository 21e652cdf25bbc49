/*
 * Recalculates each good's base price and Price_1 from the cheapest usable supplier offer in svod.
 * readMinPriceSettings gathers the switches. RecalcMinPrices runs everything in one transaction.
 * It first ages out stale suppliers and offers. It then marks each offer usable or not by supplier
 * tick, group supplier choice, stock criteria and sale-supplier exclusion. Finally it reprices the
 * run's goods, applies thresholds, falls back to the sale supplier, rounds, and counts goods left
 * unpriced. RunTable and RunGroups hold the group list in a temporary table for the run's
 * lifetime, and cheapestOffers builds the per-good minimum subquery.
 */
#include "recalc_min_prices.h"

#include "markup_thresholds.h"
#include "min_price_suppliers.h"

#include "catalogue/group_tree_walk.h"

#include "platform/db/day_numbers.h"
#include "storage/settings_store.h"
#include "storage/value_helpers.h"

namespace velmora::output {
namespace {

// Progress reserves this many steps for each thresholds row applied. They are all stepped in one
// call after applyThresholds.
constexpr int kThresholdSteps = 6; // one per band, as the bands were priced one by one

// Every price update repeats this condition, so goods with a nonzero SuperPrice keep their prices.
// A NULL SuperPrice counts as 0.
const char* const kNotSuperPriced = "COALESCE(price_main.SuperPrice, 0) = 0";

// A temporary table of the run, dropped when the run is over.
class RunTable {
public:
    RunTable(db::Connection& priceDb, const QString& name, const QString& columns) : priceDb_(priceDb), name_(name)
    {
        priceDb_.exec(QStringLiteral("CREATE TEMP TABLE %1 (%2)").arg(name_, columns));
    }
    // This may run while a failed run is unwinding, so a DROP error is swallowed rather than
    // thrown out of a destructor.
    ~RunTable()
    {
        try {
            priceDb_.exec(QStringLiteral("DROP TABLE IF EXISTS temp.%1").arg(name_));
        } catch (...) {
        }
    }
    // A copy would drop the same table a second time.
    RunTable(const RunTable&) = delete;
    RunTable& operator=(const RunTable&) = delete;

private:
    db::Connection& priceDb_;
    QString name_;
};

// The groups of a group run, for the statements to name.
class RunGroups : RunTable {
public:
    // Codes are stored as text, to match what price_main.Kategor is compared with. INSERT OR
    // IGNORE lets a code that appears twice pass the primary key.
    RunGroups(db::Connection& priceDb, const std::vector<qint64>& groups)
        : RunTable(priceDb, QStringLiteral("recalc_groups"), QStringLiteral("Kategor TEXT PRIMARY KEY"))
    {
        db::Statement insert = priceDb.prepare(QStringLiteral("INSERT OR IGNORE INTO recalc_groups VALUES (?1)"));
        for (qint64 code : groups) {
            insert.bindText(1, QString::number(code));
            insert.execute();
            // The reset lets the one prepared insert be rebound for the next code.
            insert.reset();
        }
    }
};

// Values bind in order to ?1, ?2 and so on, because parameters are numbered from 1.
void run(db::Connection& priceDb, const QString& sql, const QVariantList& values = {})
{
    db::Statement statement = priceDb.prepare(sql);
    for (int i = 0; i < values.size(); ++i)
        statement.bind(i + 1, values.at(i));
    statement.execute();
}

// The smallest of the offers above 0 of each good (of the goods of a group
// run only, when given): the price and its row's Dates (SQLite takes a bare
// column from the row that holds the minimum).
QString cheapestOffers(const QString& offers, const QString& groupGoods)
{
    // An empty groupGoods adds no restriction. For example, offers "Obrab = 'True'" with no
    // groupGoods gives "(SELECT Code_sootv, min(Price) AS Price, Dates FROM svod WHERE Obrab =
    // 'True' AND Price > 0 GROUP BY Code_sootv)".
    const QString only = groupGoods.isEmpty()
        ? QString()
        : QStringLiteral(" AND Code_sootv IN (SELECT Code FROM price_main WHERE %1)").arg(groupGoods);
    return QStringLiteral("(SELECT Code_sootv, min(Price) AS Price, Dates FROM svod WHERE %1 AND Price > 0%2 "
                          "GROUP BY Code_sootv)")
        .arg(offers, only);
}

} // namespace

QString recalcReportText(const RecalcResult& result)
{
    return QStringLiteral("Пересчет цен: удалено устаревших предложений поставщиков - %1, "
                          "товаров осталось без цены - %2")
        .arg(result.staleOffers)
        .arg(result.goodsLeftWithoutPrice);
}

MinPriceSettings readMinPriceSettings(SettingsStore& orderSettings, int roundDigits, const QString& saleSupplierName)
{
    MinPriceSettings s;
    // A missing actual_price reads as 7 days. roundDigits and the sale supplier name come from the
    // caller, not from the store.
    s.actualDays = int(orderSettings.readInteger(QStringLiteral("actual_price"), QStringLiteral("7")));
    s.thresholds = orderSettings.readBoolean(QStringLiteral("CheckBox_NacenDop"));
    s.perGroup = orderSettings.readBoolean(QStringLiteral("CheckBox_KatMinPrice"));
    s.groupThresholds = orderSettings.readBoolean(QStringLiteral("CheckBox_KatNacen"));
    s.groupSuppliers = orderSettings.readBoolean(QStringLiteral("CheckBox_KatPost"));
    s.stock = catalogue::readStockSwitches(orderSettings);
    s.rounding = orderSettings.readBoolean(QStringLiteral("RoundingYes"));
    s.roundDigits = roundDigits;
    s.saleSupplierName = saleSupplierName;
    return s;
}

RecalcResult RecalcMinPrices(db::Connection& priceDb, const MinPriceSettings& settings, const RecalcRequest& request,
                             Progress* progress)
{
    // A group code of 0 or below means the run covers all goods.
    const bool groupRun = request.group > 0;
    const std::vector<qint64> groups =
        groupRun ? catalogue::groupWithSubgroups(catalogue::loadGroupTree(priceDb), request.group)
                 : std::vector<qint64>{};
    const int g = int(groups.size());
    // Worked example: today's day number 1000 with actualDays 7 gives 993. Rows dated 992 or
    // earlier go, and rows dated 993 stay.
    const qint64 oldestDay = db::dayNumber(request.today) - settings.actualDays;
    const QString sale = settings.saleSupplierName.trimmed();
    RecalcResult result;

    // A throw before commit leaves prices, ticks and offers as they were.
    db::Transaction transaction(priceDb);
    if (request.resetSupplierTicks)
        priceDb.exec(QStringLiteral("UPDATE postavshik SET Obrab = Obrab_Def"));
    // This runs after the reset, so a stale supplier is switched off even when its default is on.
    run(priceDb, QStringLiteral("UPDATE postavshik SET Obrab = 'False' WHERE Dates < ?1"), {oldestDay});
    run(priceDb, QStringLiteral("DELETE FROM svod WHERE Dates < ?1"), {oldestDay});
    // This is read straight after the DELETE, before any later statement overwrites the change
    // count.
    result.staleOffers = priceDb.changes();
    // n is counted after the age rule, so progress only counts suppliers that are still active.
    const int n = priceDb.scalar(QStringLiteral("SELECT count(*) FROM postavshik WHERE Obrab = 'True'")).toInt();
    result.activeSuppliers = n;
    // The copy has to happen before svod is marked from MinPrice_Group, so the subgroups' copied
    // choice takes effect.
    if (groupRun && request.copyChoiceToSubgroups)
        copySupplierChoiceToSubgroups(priceDb, request.group);

    const bool groupChoice = groupRun || (settings.perGroup && settings.groupSuppliers);
    const bool ownThresholds = groupRun || (settings.perGroup && settings.groupThresholds);
    // The three fixed steps are the marking stages. Group run with g=2, n=5 and thresholds:
    // 3+2×(5+6)=25. All goods with n=5, thresholds and 4 own rows: 3+5+6+24=38.
    int steps = 3;
    if (groupRun) {
        steps += g * (n + (settings.thresholds ? kThresholdSteps : 0));
    } else {
        steps += n;
        if (settings.thresholds) {
            steps += kThresholdSteps;
            if (ownThresholds)
                steps += kThresholdSteps
                    * priceDb.scalar(QStringLiteral("SELECT count(*) FROM MinPrice_Nacen WHERE Kategor > 0")).toInt();
        }
    }
    startProgress(progress, groupRun ? kRecalcGroupText : kRecalcAllText, steps);

    // Which offers are usable. A row that already holds the value is left
    // alone, so a run that changes little writes little; that test compares
    // the bytes (a flag in another case is merely rewritten), which spares
    // the collation a call per offer.
    priceDb.exec(QStringLiteral("UPDATE svod SET Obrab = p.Obrab FROM postavshik AS p "
                                "WHERE p.Postavshik = svod.Postavshik AND svod.Obrab IS NOT p.Obrab COLLATE BINARY"));
    stepProgress(progress);
    if (groupChoice)
        priceDb.exec(QStringLiteral(
            "UPDATE svod SET Obrab = m.Obrab FROM price_main AS good, MinPrice_Group AS m "
            "WHERE good.Code = svod.Code_sootv AND m.Kategor = good.Kategor AND m.Postavshik = svod.Postavshik "
            "AND svod.Obrab IS NOT m.Obrab COLLATE BINARY"));
    // This steps even when groupChoice is off, so exactly three marking steps are always taken.
    stepProgress(progress);
    catalogue::ApplyStockCriteria(priceDb, settings.stock);
    stepProgress(progress);
    // The sale supplier's offers stay out of the minimum. They are only used later, as a fallback.
    if (!sale.isEmpty())
        run(priceDb,
            QStringLiteral("UPDATE svod SET Obrab = 'False' WHERE Postavshik = ?1 AND Obrab IS NOT 'False' COLLATE BINARY"),
            {sale});

    // The goods of the run.
    std::optional<RunGroups> runGroups;
    // The object is optional so the temporary table exists only in group runs. It is declared
    // after the transaction, so on a throw it is dropped before the transaction unwinds.
    if (groupRun)
        runGroups.emplace(priceDb, groups);
    // "1" makes the goods filter true for every good in an all-goods run.
    const QString goods = groupRun ? QStringLiteral("price_main.Kategor IN (SELECT Kategor FROM temp.recalc_groups)")
                                   : QStringLiteral("1");
    const QString priced = QStringLiteral("%1 AND (%2)").arg(QLatin1String(kNotSuperPriced), goods);
    const QString groupGoods = groupRun ? goods : QString();

    // Prices are zeroed first, so a good with no usable offer ends at 0. It keeps its Dates
    // because the next update only touches goods that have a match.
    run(priceDb, QStringLiteral("UPDATE price_main SET PriceBase = 0, Price_1 = 0 WHERE %1").arg(priced));
    priceDb.exec(QStringLiteral("UPDATE price_main SET PriceBase = m.Price, Price_1 = m.Price, Dates = m.Dates "
                                "FROM %1 AS m WHERE price_main.Code = m.Code_sootv AND %2")
                     .arg(cheapestOffers(QStringLiteral("Obrab = 'True'"), groupGoods), priced));
    // This matches the supplier share that was reserved when steps were counted.
    stepProgress(progress, groupRun ? g * n : n);

    if (settings.thresholds) {
        // rowOfGood gives the good's own group key when MinPrice_Nacen has a row for that group,
        // and otherwise 0, the general row.
        const QString rowOfGood =
            ownThresholds ? QStringLiteral("COALESCE((SELECT own.Kategor FROM MinPrice_Nacen AS own "
                                           "WHERE own.Kategor = price_main.Kategor LIMIT 1), 0)")
                          : QStringLiteral("0");
        applyThresholds(priceDb, goods, rowOfGood);
        // This moves progress by whatever remains. In a group run that is 3+g×(n+6)−3−g×n=6g, so
        // the counter ends exactly at steps.
        stepProgress(progress, steps - 3 - (groupRun ? g * n : n));
    }

    // This only applies to goods whose PriceBase is still 0. Example: a sale offer of 120 with
    // Nacen 20 gives Price_1 = 120/1.2 = 100. Nacen −100 is skipped because it would make the
    // divisor 0.
    if (!sale.isEmpty())
        run(priceDb,
            QStringLiteral("UPDATE price_main SET PriceBase = s.Price, "
                           "Price_1 = s.Price / (1 + COALESCE(price_main.Nacen, 0) / 100.0), Dates = s.Dates "
                           "FROM %1 AS s WHERE price_main.Code = s.Code_sootv AND %2 "
                           "AND COALESCE(price_main.PriceBase, 0) = 0 AND COALESCE(price_main.Nacen, 0) <> -100")
                .arg(cheapestOffers(QStringLiteral("Postavshik = ?1"), groupGoods), priced),
            {sale});

    // Rounding covers the whole Price_1 column, not just the run's goods. A failure is flagged in
    // the result instead of thrown, so the new prices still commit.
    if (settings.rounding
        && !RoundPriceColumn(priceDb, QStringLiteral("price_main"), QStringLiteral("Price_1"), settings.roundDigits))
        result.roundingFailed = true;
    // Every good of the run the list shows without a price, whether the run
    // took its price or it had none before.
    result.goodsLeftWithoutPrice =
        priceDb.scalar(QStringLiteral("SELECT count(*) FROM price_main WHERE (%1) AND NOT COALESCE(Price_1, 0) > 0")
                           .arg(goods))
            .toLongLong();
    // The temporary table is dropped inside the transaction, before commit.
    runGroups.reset();
    transaction.commit();
    return result;
}

} // namespace velmora::output
