/*
 * Runs commands on the price-list table AllPostavSetup and on the rows that other tables tie to a
 * supplier name: adding, deleting, sorting, disabling and counting goods. Deleting and sorting
 * both rewrite the Ids to 1..n through renumber. renumber is fed by rowKeys in current Id order,
 * or by a sorted copy of it. Each command that spans several statements runs inside one
 * db::Transaction, committed at its end. The disabled flag lives in the order database's settings
 * under the list name plus _PostavDisable, while the goods live in the price database.
 */
#include "suppliers/tree/supplier_commands.h"

#include "platform/db/statement.h"
#include "platform/db/text_functions.h"
#include "storage/goods_search_index.h"
#include "storage/settings_store.h"
#include "suppliers/tree/price_lists.h"


#include <algorithm>
#include <vector>

namespace velmora {

namespace {

// One price-list row's rowid and supplier name: enough to order the rows and give them new Ids.
struct RowKey {
    qint64 rowid = 0;
    QString name;
};

std::vector<RowKey> rowKeys(db::Connection& priceDb)
{
    std::vector<RowKey> keys;
    // Ordering by Id and then rowid keeps the current order, and rows sharing an Id keep their
    // insertion order. After a delete leaves Ids 1, 2 and 4, renumber turns them into 1, 2 and 3.
    db::Statement st = priceDb.prepare(QStringLiteral("SELECT rowid, Postavshik FROM AllPostavSetup ORDER BY Id, rowid"));
    while (st.step())
        keys.push_back({st.integer(0), st.text(1)});
    return keys;
}

// Writes Id = 1..n in the given order. The rows first leave the range 1..n
// (negative Ids), so no two rows share an Id at any step.
void renumber(db::Connection& priceDb, const std::vector<RowKey>& order)
{
    priceDb.exec(QStringLiteral("UPDATE AllPostavSetup SET Id = -rowid"));
    db::Statement st = priceDb.prepare(QStringLiteral("UPDATE AllPostavSetup SET Id = ?1 WHERE rowid = ?2"));
    qint64 id = 1;
    for (const RowKey& key : order) {
        // reset lets the one prepared statement be bound again for each row.
        st.reset();
        st.bind(1, id++).bind(2, key.rowid);
        st.execute();
    }
}

void deleteByName(db::Connection& priceDb, const QString& table, const QString& name)
{
    // The table name is placed into the SQL text, while the supplier name is bound as a value.
    db::Statement st = priceDb.prepare(QStringLiteral("DELETE FROM %1 WHERE Postavshik = ?1").arg(table));
    st.bind(1, name);
    st.execute();
}

} // namespace

std::optional<qint64> AddPriceList(db::Connection& priceDb, qint64 todayDayNumber)
{
    db::Transaction tx(priceDb);
    // Only one entry may carry kNewPriceListName at a time; while it exists, nullopt is returned.
    // The check and the insert share the same transaction.
    if (FindPriceList(priceDb, kNewPriceListName))
        return std::nullopt;
    // coalesce gives Id 1 on an empty table; otherwise the new Id is one above the largest.
    const qint64 id = priceDb.scalar(QStringLiteral("SELECT coalesce(max(Id), 0) + 1 FROM AllPostavSetup")).toLongLong();
    db::Statement st = priceDb.prepare(QStringLiteral(
        "INSERT INTO AllPostavSetup (Id, Postavshik, Path, SheetCount, Obrab, PostavVisible, Dates, PriceConversion, Valuta) "
        "VALUES (?1, ?2, '-', 0, '', 1, ?3, 1, 0)"));
    st.bind(1, id).bind(2, kNewPriceListName).bind(3, todayDayNumber);
    st.execute();
    tx.commit();
    return id;
}

void DeleteSupplierGoods(db::Connection& priceDb, const QString& name)
{
    // The currency rows are found through the supplier's offers, so they must go before
    // deleteSupplierOffers removes the offers; afterwards the subquery would find nothing. No
    // transaction is opened here: both shown callers wrap the call in one.
    db::Statement valuta = priceDb.prepare(QStringLiteral(
        "DELETE FROM AllTovarValuta WHERE ID_Tovar IN (SELECT Number FROM AllTovarPostav WHERE Postavshik = ?1)"));
    valuta.bind(1, name);
    valuta.execute();
    deleteSupplierOffers(priceDb, name);
}

bool DeletePriceList(db::Connection& priceDb, const QString& name)
{
    db::Transaction tx(priceDb);
    // An unknown name returns false and no table is touched.
    if (!FindPriceList(priceDb, name))
        return false;
    deleteByName(priceDb, QStringLiteral("AllPostavSetup"), name);
    // Renumbering straight after the setup row is removed closes the gap it left in the Ids.
    renumber(priceDb, rowKeys(priceDb));
    deleteByName(priceDb, QStringLiteral("AllPostavPage"), name);
    DeleteSupplierGoods(priceDb, name);
    deleteByName(priceDb, QStringLiteral("AllPriceHistory"), name);
    tx.commit();
    return true;
}

void SortPriceLists(db::Connection& priceDb)
{
    db::Transaction tx(priceDb);
    std::vector<RowKey> keys = rowKeys(priceDb);
    // stable_sort with a case-insensitive comparison: names that differ only in case keep their
    // previous relative order.
    std::stable_sort(keys.begin(), keys.end(),
                     [](const RowKey& a, const RowKey& b) { return db::lessNoCase(a.name, b.name); });
    renumber(priceDb, keys);
    tx.commit();
}

bool IsPriceListDisabled(db::Connection& orderDb, const QString& name)
{
    // A list with no stored flag reads as enabled, through the default "0".
    return SettingsStore(orderDb).readBoolean(name + QStringLiteral("_PostavDisable"), QStringLiteral("0"));
}

bool SetPriceListDisabled(db::Connection& priceDb, db::Connection& orderDb, const QString& name, bool disabled)
{
    SettingsStore(orderDb).write(name + QStringLiteral("_PostavDisable"), QStringLiteral("TypeBoolean"),
                                 disabled ? QStringLiteral("-1") : QStringLiteral("0"));
    // The result is read back from the store rather than taken from the argument. Goods are
    // deleted only when the stored flag says disabled; enabling a list deletes nothing.
    const bool stored = IsPriceListDisabled(orderDb, name);
    if (stored) {
        db::Transaction tx(priceDb);
        DeleteSupplierGoods(priceDb, name);
        tx.commit();
    }
    return stored;
}

GoodsSummary ReadGoodsSummary(db::Connection& priceDb, const QString& name)
{
    GoodsSummary summary;
    db::Statement count = priceDb.prepare(QStringLiteral("SELECT count(*) FROM AllTovarPostav WHERE Postavshik = ?1"));
    count.bind(1, name);
    if (count.step())
        summary.count = count.integer(0);
    // The first offer's Dates is looked up only when there are offers. firstDates keeps its
    // default when there are none or when that value is NULL.
    if (summary.count > 0) {
        db::Statement first = priceDb.prepare(
            QStringLiteral("SELECT Dates FROM AllTovarPostav WHERE Postavshik = ?1 ORDER BY Number LIMIT 1"));
        first.bind(1, name);
        if (first.step() && !first.isNull(0))
            summary.firstDates = first.integer(0);
    }
    return summary;
}

} // namespace velmora
