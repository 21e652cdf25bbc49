/*
 * Splits each line of the order Zakaz over the suppliers offering its good in svod, stores each
 * supplier's code in ZakazPostav, and derives reports, sums and export rows from that split.
 * ReadDistribution loads every order line with its offers and stored codes into DistributedGood
 * values, and every other function here works on that vector. AutoDistribute and AddUnits write
 * through DistributionWriter inside one transaction each. An Obrab code is a unit count, "0", ""
 * or "-"; only a positive integer counts as units.
 */
#include "orders/order_distribution.h"

#include "platform/db/text_functions.h"
#include "storage/price_text.h"
#include "storage/value_helpers.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <map>

namespace velmora::orders {

namespace {

// Supplier names always match ignoring case, as in ReadDistribution's de-duplication and
// ExportSuppliers' keys.
bool sameSupplier(const QString& a, const QString& b) { return db::foldCase(a) == db::foldCase(b); }

// Obrab of a supplier that holds units (neither "", "0" nor "-").
bool holdsUnits(const QString& obrab) { return UnitsOf(obrab) > 0; }

// Up to 15 significant digits without trailing zeros, e.g. 12.5 gives "12.5".
QString numberText(double value) { return QString::number(value, 'g', 15); }

// Writes one good's codes, the earlier ones of the good gone.
class DistributionWriter {
public:
    // The three statements are prepared once and reused, so each call resets before binding. The
    // upsert's ON CONFLICT target needs a unique key on (Code, Postavshik), and it makes a
    // repeated set for a supplier replace its Obrab.
    explicit DistributionWriter(db::Connection& priceDb)
        : clear_(priceDb.prepare(QStringLiteral("DELETE FROM ZakazPostav WHERE Code = ?1"))),
          set_(priceDb.prepare(QStringLiteral(
              "INSERT INTO ZakazPostav (Code, Postavshik, Obrab) VALUES (?1, ?2, ?3)"
              " ON CONFLICT (Code, Postavshik) DO UPDATE SET Obrab = excluded.Obrab"))),
          clearMarks_(priceDb.prepare(QStringLiteral("UPDATE ZakazPostav SET Obrab = '' WHERE Code = ?1 AND Obrab = '-'")))
    {
    }

    // Removes every supplier row of the code, so a redistribution does not keep rows of suppliers
    // that no longer offer the good.
    void reset(qint64 code)
    {
        clear_.reset();
        clear_.bindInt(1, code).execute();
    }
    void set(qint64 code, const QString& supplier, const QString& obrab)
    {
        set_.reset();
        set_.bindInt(1, code).bindText(2, supplier).bindText(3, obrab).execute();
    }
    // Turns the good's "-" marks into "" and leaves counts and empty codes alone.
    void clearDeselectMarks(qint64 code)
    {
        clearMarks_.reset();
        clearMarks_.bindInt(1, code).execute();
    }

private:
    db::Statement clear_;
    db::Statement set_;
    db::Statement clearMarks_;
};

} // namespace

// Fills the stocks greedily in the given order. Example: need 10, stocks {4, 0, 8} gives "4", "0",
// "6" with shortage 0. Need 5, stocks {0, 0} gives "-", "0" with shortage 5. No stocks gives no
// codes and the whole need as the shortage.
GoodSplit DistributeGood(qint64 need, const QVector<qint64>& stocks)
{
    GoodSplit split;
    split.codes.reserve(stocks.size());
    bool given = false;
    for (qint64 stock : stocks) {
        qint64 units = 0;
        if (need > 0 && stock > 0) {
            units = std::min(stock, need);
            need -= units;
            given = true;
        }
        split.codes << QString::number(units);
    }
    // The "-" on the first code marks a good that was handled but received nothing. It is written
    // only when the good has at least one offer.
    if (!given && !split.codes.isEmpty())
        split.codes[0] = QStringLiteral("-");
    split.shortage = std::max<qint64>(need, 0);
    return split;
}

// Takes the first number of the trimmed text, floored and capped at 1e15. Text with no number, a
// value of 0 or less, or a non-finite value gives 0, so a first number of 12.7 gives 12.
qint64 StockUnits(const QString& sklad)
{
    const ParsedNumber parsed = ParseFirstNumber(sklad.trimmed());
    if (!parsed.hasNumber || parsed.value <= 0 || !std::isfinite(parsed.value))
        return 0;
    return qint64(std::min(std::floor(parsed.value), 1e15));
}

// Separates stock text with no number at all from a stock of 0. MaxUnitsToAdd treats the first as
// unbounded.
bool StockHasNumber(const QString& sklad) { return ParseFirstNumber(sklad.trimmed()).hasNumber; }

// "", "0", "-", negative numbers and non-integers all give 0.
qint64 UnitsOf(const QString& obrab)
{
    bool ok = false;
    const qint64 units = obrab.trimmed().toLongLong(&ok);
    return ok && units > 0 ? units : 0;
}

qint64 DistributedGood::assigned() const
{
    qint64 sum = 0;
    for (const SupplierOffer& o : offers)
        sum += UnitsOf(o.obrab);
    return sum;
}

const SupplierOffer* DistributedGood::offer(const QString& supplier) const
{
    for (const SupplierOffer& o : offers)
        if (sameSupplier(o.supplier, supplier))
            return &o;
    return nullptr;
}

// True once any supplier of the good has a ZakazPostav row, even one holding "" or "-".
bool DistributedGood::distributed() const
{
    return std::any_of(offers.begin(), offers.end(), [](const SupplierOffer& o) { return o.stored; });
}

QVector<DistributedGood> ReadDistribution(db::Connection& priceDb)
{
    // One pass over the order with its offers; the svod index on
    // (Code_sootv, Postavshik) serves the join.
    db::Statement select = priceDb.prepare(QStringLiteral(
        "SELECT z.Id, z.Code, z.Art, z.Tovar, z.Price_1, z.PriceOut, z.Quantity,"
        " s.Postavshik, s.Art, s.Tovar, s.Price, s.Sklad, p.Obrab, p.rowid IS NOT NULL"
        " FROM Zakaz z"
        " LEFT JOIN svod s ON s.Code_sootv = z.Code AND s.Postavshik IS NOT NULL"
        " LEFT JOIN ZakazPostav p ON p.Code = z.Code AND p.Postavshik = s.Postavshik"
        " ORDER BY z.Id, coalesce(s.Price, 0), s.Postavshik, s.rowid"));
    // The rows arrive ordered by z.Id, so a new good starts whenever the Id changes. Because the
    // query sorts by price, each good's offers come cheapest first, with a null price sorted as 0.
    QVector<DistributedGood> goods;
    QSet<QString> suppliersOfGood;
    while (select.step()) {
        const qint64 id = select.integer(0);
        if (goods.isEmpty() || goods.last().line.id != id) {
            DistributedGood good;
            good.line = ZakazRow{id, select.integer(1), select.text(2), select.text(3),
                                 select.number(4), select.number(5), select.integer(6)};
            goods << good;
            suppliersOfGood.clear();
        }
        // A line whose good has no svod row arrives once with a null supplier and keeps an empty
        // offer list.
        if (select.isNull(7))
            continue;
        // A supplier offering the good twice is taken at its cheaper row.
        const QString supplier = select.text(7);
        const QString key = db::foldCase(supplier);
        if (suppliersOfGood.contains(key))
            continue;
        suppliersOfGood.insert(key);
        goods.last().offers << SupplierOffer{supplier,          select.text(8),  select.text(9),
                                             select.number(10), select.text(11), select.text(12),
                                             select.integer(13) != 0};
    }
    return goods;
}

// Offers are cheapest first, so the cheapest suppliers are filled first. Every write happens in
// one transaction that commits only at the end.
void AutoDistribute(db::Connection& priceDb, DistributionScope scope)
{
    const QVector<DistributedGood> goods = ReadDistribution(priceDb);
    db::Transaction transaction(priceDb);
    DistributionWriter writer(priceDb);
    QSet<qint64> done;
    for (const DistributedGood& good : goods) {
        // Several order lines may share a Code. Only the first of them is distributed, with its
        // quantity, because every write replaces the whole code.
        if (good.offers.isEmpty() || done.contains(good.line.code))
            continue;
        // UndistributedGoods skips a good that has any stored row.
        if (scope == DistributionScope::UndistributedGoods && good.distributed())
            continue;
        done.insert(good.line.code);
        QVector<qint64> stocks;
        for (const SupplierOffer& offer : good.offers)
            stocks << StockUnits(offer.sklad);
        const GoodSplit split = DistributeGood(good.line.quantity, stocks);
        writer.reset(good.line.code);
        for (qsizetype i = 0; i < good.offers.size(); ++i)
            writer.set(good.line.code, good.offers[i].supplier, split.codes[i]);
    }
    transaction.commit();
}

NotFoundRows NoOfferRows(const QVector<DistributedGood>& goods)
{
    NotFoundRows rows;
    for (const DistributedGood& good : goods)
        if (good.offers.isEmpty())
            rows << NotFoundRow{good.line.art, good.line.tovar, numberText(good.line.priceOut),
                                QString::number(good.line.quantity)};
    return rows;
}

// Counts only units held by codes. A good whose offers all hold "-" or "0" is reported with its
// full quantity.
NotFoundRows ShortStockRows(const QVector<DistributedGood>& goods)
{
    NotFoundRows rows;
    for (const DistributedGood& good : goods) {
        const qint64 missing = good.line.quantity - good.assigned();
        if (!good.offers.isEmpty() && missing > 0)
            rows << NotFoundRow{good.line.art, good.line.tovar, numberText(good.line.priceOut),
                                QString::number(missing)};
    }
    return rows;
}

// The limit is the units still open, and for stock text with a number also the stock less this
// supplier's units. Example: quantity 10 with 6 assigned, stock "3" and Obrab "1" gives min(2, 4)
// = 2. A negative result becomes 0.
qint64 MaxUnitsToAdd(const DistributedGood& good, const SupplierOffer& offer)
{
    const qint64 open = good.line.quantity - good.assigned();
    const qint64 most = StockHasNumber(offer.sklad) ? std::min(StockUnits(offer.sklad) - UnitsOf(offer.obrab), open) : open;
    return std::max<qint64>(most, 0);
}

// A supplier the good lacks gives Done without writing anything. k < 1 marks the supplier "-",
// dropping its units, and a positive k adds to its current count. TooMany when the assigned units
// plus k exceed the quantity.
AddUnitsOutcome AddUnits(db::Connection& priceDb, const DistributedGood& good, const QString& supplier, qint64 k)
{
    const SupplierOffer* offer = good.offer(supplier);
    if (!offer)
        return AddUnitsOutcome::Done;
    const qint64 current = UnitsOf(offer->obrab);
    const qint64 assigned = good.assigned();
    if (assigned + std::max<qint64>(k, 0) > good.line.quantity)
        return AddUnitsOutcome::TooMany;
    const qint64 afterwards = k < 1 ? assigned - current : assigned + k;
    db::Transaction transaction(priceDb);
    DistributionWriter writer(priceDb);
    writer.set(good.line.code, offer->supplier, k < 1 ? QStringLiteral("-") : QString::number(current + k));
    // While the good still holds units, every "-" of the good becomes "", including the one just
    // written. Example: quantity 5, 3 assigned with 1 of them at this supplier, k = 0: afterwards
    // is 2, so "-" is written and then cleared to "".
    if (afterwards > 0)
        writer.clearDeselectMarks(good.line.code);
    transaction.commit();
    return AddUnitsOutcome::Done;
}

// An empty supplier sums every offer. Each sum is rounded, and the income comes from the rounded
// sums.
DistributionSums SumDistribution(const QVector<DistributedGood>& goods, const QString& supplier, double rate,
                                 int roundDigits)
{
    double purchase = 0;
    double sale = 0;
    for (const DistributedGood& good : goods)
        for (const SupplierOffer& offer : good.offers) {
            if (!supplier.isEmpty() && !sameSupplier(offer.supplier, supplier))
                continue;
            const qint64 units = UnitsOf(offer.obrab);
            purchase += offer.price * rate * double(units);
            sale += good.line.priceOut * double(units);
        }
    DistributionSums sums;
    sums.purchase = RoundValue(roundDigits, purchase);
    sums.sale = RoundValue(roundDigits, sale);
    sums.income = RoundValue(roundDigits, sums.sale - sums.purchase);
    return sums;
}

QStringList ExportSuppliers(const QVector<DistributedGood>& goods, ExportChoice choice)
{
    // The map orders suppliers by folded name, and emplace keeps the first spelling met. Outside
    // AllGoods, only suppliers holding units are listed.
    std::map<QString, QString> byKey; // folded name -> the name as first met
    for (const DistributedGood& good : goods)
        for (const SupplierOffer& offer : good.offers)
            if (choice == ExportChoice::AllGoods || holdsUnits(offer.obrab))
                byKey.emplace(db::foldCase(offer.supplier), offer.supplier);
    QStringList suppliers;
    for (const auto& [key, name] : byKey)
        suppliers << name;
    return suppliers;
}

// With AllGoods a row carries the line's whole quantity, otherwise the supplier's assigned units.
// The rows point into `goods`, which must outlive them.
QVector<SupplierOrderRow> SupplierOrderRows(const QVector<DistributedGood>& goods, const QString& supplier,
                                            ExportChoice choice)
{
    QVector<SupplierOrderRow> rows;
    for (const DistributedGood& good : goods) {
        const SupplierOffer* offer = good.offer(supplier);
        if (!offer)
            continue;
        if (choice == ExportChoice::AllGoods)
            rows << SupplierOrderRow{&good, offer, good.line.quantity};
        else if (holdsUnits(offer->obrab))
            rows << SupplierOrderRow{&good, offer, UnitsOf(offer->obrab)};
    }
    // Stable, so goods with equal folded supplier names keep their order position.
    std::stable_sort(rows.begin(), rows.end(), [](const SupplierOrderRow& a, const SupplierOrderRow& b) {
        return db::foldCase(a.offer->tovar) < db::foldCase(b.offer->tovar);
    });
    return rows;
}

// Totals each supplier's rows with the same rounding as SumDistribution. The goods count is the
// number of rows.
QVector<SupplierExportRow> SupplierExportRows(const QVector<DistributedGood>& goods, ExportChoice choice, double rate,
                                              int roundDigits)
{
    QVector<SupplierExportRow> result;
    for (const QString& supplier : ExportSuppliers(goods, choice)) {
        double purchase = 0;
        double sale = 0;
        const QVector<SupplierOrderRow> rows = SupplierOrderRows(goods, supplier, choice);
        for (const SupplierOrderRow& row : rows) {
            purchase += row.offer->price * rate * double(row.quantity);
            sale += row.good->line.priceOut * double(row.quantity);
        }
        SupplierExportRow line;
        line.supplier = supplier;
        line.purchase = RoundValue(roundDigits, purchase);
        line.sale = RoundValue(roundDigits, sale);
        line.income = RoundValue(roundDigits, line.sale - line.purchase);
        line.goods = int(rows.size());
        result << line;
    }
    return result;
}

} // namespace velmora::orders
