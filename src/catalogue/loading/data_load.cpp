/*
 * Turns supplier spreadsheet rows into LoadedItem values and stores them. loadQueueEntry reads the
 * sheet through parseLoadRow and loadPrice, then storeItems fills price_one in one transaction and
 * splits it by what musor and sootv recognise. markKnownItems copies the supplier's rows of a
 * table into Price_temp and flags recognised price_one rows with Check_obrab 'True'. Each split
 * copies the flagged rows out and deletes them, so price_one shrinks to the remainder, which
 * replaces the supplier's price_all rows. matchEntryItems runs afterwards as its own step; the
 * remaining functions build, show and check queue entries and their rates.
 */
#include "data_load.h"

#include "catalogue/import/sheet_cells.h"
#include "catalogue/matching/auto_match.h"
#include "catalogue/matching/item_lists.h"

#include "platform/spreadsheet/reader.h"
#include "platform/spreadsheet/sheet_error.h"
#include "storage/price_text.h"
#include "storage/settings_store.h"
#include "storage/value_helpers.h"
#include "platform/db/text_functions.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <functional>

namespace velmora::catalogue {
namespace {

constexpr int kArtWidth = 30;
constexpr int kTovarWidth = 200;
constexpr int kTextWidth = 50;

// The status callback is optional.
void say(const LoadReport& report, const QString& status)
{
    if (report.status)
        report.status(status);
}

// Prepares the statement, binds it through the callback and runs it once.
void run(db::Connection& priceDb, const QString& sql, const std::function<void(db::Statement&)>& bind)
{
    db::Statement statement = priceDb.prepare(sql);
    bind(statement);
    statement.execute();
}

// The rows of the statement's table that are known among `source` (a table
// or subquery with the columns Art and Tovar): by name, or by article when
// recognising by article and the row has an article.
QString knownAmong(bool byArticle, const QString& source)
{
    const QString byName = QStringLiteral("Tovar IN (SELECT Tovar FROM %1)").arg(source);
    // By article, a row with a non-empty article is recognised only by article, even when its name
    // is known; a row with an empty or null article falls back to its name.
    if (!byArticle)
        return byName;
    return QStringLiteral("(CASE WHEN coalesce(Art, '') <> '' THEN Art IN (SELECT Art FROM %1) ELSE %2 END)")
        .arg(source, byName);
}

// The rows of the statement's table (the trash) that recognised an item of
// `items` (a subquery with the columns Art and Tovar), each item by its own
// article or name as knownAmong recognises it.
QString recognisedOneOf(bool byArticle, const QString& items)
{
    // Tests from the trash side: a trash row goes when its article equals an item's non-empty
    // article, or its name equals the name of an item without an article. An item with an article
    // never removes trash rows by name.
    if (!byArticle)
        return QStringLiteral("Tovar IN (SELECT Tovar FROM %1)").arg(items);
    return QStringLiteral("(Art IN (SELECT Art FROM %1 WHERE coalesce(Art, '') <> '') "
                          "OR Tovar IN (SELECT Tovar FROM %1 WHERE coalesce(Art, '') = ''))")
        .arg(items);
}

qint64 count(db::Connection& priceDb, const QString& sql)
{
    return priceDb.scalar(sql).toLongLong();
}

// A text compared as the database compares it: folded, a null apart from
// every text.
QString comparedText(const db::Statement& row, int column)
{
    // The differing prefixes make a null's key unequal to every text's key, which the null-safe
    // article match needs.
    return row.isNull(column) ? QStringLiteral("\x01") : u'\x02' + db::foldCase(row.text(column));
}

// The supplier's new combined-price rows take their good from the
// correspondences in Price_temp: by article and name, the articles compared
// null-safely so that items without one get their good too (by article:
// an item without one by its name alone). The two tables have no index
// that a join could use, so each is read once and matched in memory; where
// several correspondences fit, the first one counts.
void setCombinedPriceGoods(db::Connection& priceDb, const QString& supplier, bool byArticle)
{
    QHash<QString, qint64> byItem; // article + name
    QHash<QString, qint64> byName; // name alone
    db::Statement known = priceDb.prepare(QStringLiteral("SELECT Code, Art, Tovar FROM Price_temp ORDER BY rowid"));
    while (known.step()) {
        const QString name = comparedText(known, 2);
        // The key joins the compared article and name with \x03 between them.
        byItem.insert(comparedText(known, 1) + u'\x03' + name, known.integer(0)); // the first one stays
        // contains keeps the first code met for a name, in Price_temp's rowid order.
        if (!byName.contains(name))
            byName.insert(name, known.integer(0));
    }
    // Updates are gathered first and written after the read, so svod is not changed while the
    // SELECT over it is still stepping.
    struct Update {
        qint64 rowid;
        qint64 code;
    };
    std::vector<Update> updates;
    db::Statement rows = priceDb.prepare(
        QStringLiteral("SELECT rowid, Art, Tovar FROM svod WHERE Code_sootv = 0 AND Postavshik = ?1"));
    rows.bindText(1, supplier);
    while (rows.step()) {
        const QString name = comparedText(rows, 2);
        const bool withArticle = !rows.isNull(1) && !rows.text(1).isEmpty();
        // By article, a row without an article looks up by name alone. Otherwise article and name
        // must both match, and a null article matches only a null one. A missing key gives 0,
        // which leaves the row unmatched.
        const qint64 code = byArticle && !withArticle ? byName.value(name)
                                                      : byItem.value(comparedText(rows, 1) + u'\x03' + name);
        if (code != 0)
            updates.push_back({rows.integer(0), code});
    }
    db::Statement update = priceDb.prepare(QStringLiteral("UPDATE svod SET Code_sootv = ?2 WHERE rowid = ?1"));
    for (const Update& u : updates) {
        update.bindInt(1, u.rowid).bindInt(2, u.code);
        update.execute();
        update.reset();
    }
}

// Marks the items of price_one that are known among the supplier's rows of
// `table`, copied with `columns` into Price_temp (where the next step finds
// them too), and unmarks the rest; returns how many are marked.
qint64 markKnownItems(db::Connection& priceDb, const QString& supplier, bool byArticle, const QString& table,
                      const QString& columns)
{
    // Every mark is cleared first; only rows not already 'False' are written. Price_temp is
    // emptied so it holds just this table's supplier rows.
    priceDb.exec(QStringLiteral("UPDATE price_one SET Check_obrab = 'False' WHERE Check_obrab IS NOT 'False'; "
                                "DELETE FROM Price_temp"));
    run(priceDb,
        QStringLiteral("INSERT INTO Price_temp (%1) SELECT %1 FROM %2 WHERE Postavshik = ?1").arg(columns, table),
        [&supplier](db::Statement& s) { s.bindText(1, supplier); });
    priceDb.exec(QStringLiteral("UPDATE price_one SET Check_obrab = 'True' WHERE ") +
                 knownAmong(byArticle, QStringLiteral("Price_temp")));
    return count(priceDb, QStringLiteral("SELECT count(*) FROM price_one WHERE Check_obrab = 'True'"));
}

// Steps 4 to 12 of a load, in the caller's transaction.
LoadCounts storeItems(db::Connection& priceDb, const SupplierSetup& setup, const LoadQueueEntry& entry,
                      const std::vector<LoadedItem>& items, const LoadReport& report)
{
    const QString& supplier = entry.postavshik;
    const auto bindSupplier = [&supplier](db::Statement& s) { s.bindText(1, supplier); };
    LoadCounts counts;
    // The supplier's Dates takes the entry's day inside the caller's transaction, so it rolls back
    // with the rest.
    run(priceDb, QStringLiteral("UPDATE postavshik SET Dates = ?2 WHERE Postavshik = ?1"),
        [&](db::Statement& s) { s.bindText(1, supplier).bindInt(2, entry.day); });

    say(report, load_status::kClearing);
    // price_one holds only this load. Items go in with Check_obrab 'true', which markKnownItems
    // resets before it marks.
    priceDb.exec(QStringLiteral("DELETE FROM price_one"));
    db::Statement insert = priceDb.prepare(QStringLiteral(
        "INSERT INTO price_one (Art, Tovar, Price, Pricemax, Postavshik, Check_sootv, Check_obrab, Dates, Garant, "
        "Sklad) VALUES (?1, ?2, ?3, ?4, ?5, 'false', 'true', ?6, ?7, ?8)"));
    for (const LoadedItem& item : items) {
        insert.bindText(1, item.art).bindText(2, item.tovar).bindDouble(3, item.price).bindDouble(4, item.pricemax);
        insert.bindText(5, supplier).bindInt(6, entry.day).bindText(7, item.garant).bindText(8, item.sklad);
        insert.execute();
        insert.reset();
    }
    counts.loaded = count(priceDb, QStringLiteral("SELECT count(*) FROM price_one"));
    say(report, load_status::kProcessing);

    // Items thrown away before go back into the trash with their new prices.
    say(report, load_status::kTrash);
    const bool byArticle = setup.artObrab;
    const QString marked = QStringLiteral("Check_obrab = 'True'");
    // trashed counts the items known among the supplier's musor rows.
    counts.trashed =
        markKnownItems(priceDb, supplier, byArticle, QStringLiteral("musor"), QStringLiteral("Art, Tovar, Postavshik"));
    // The old trash rows these items recognise are deleted and the items reinserted with their new
    // prices. Then they leave price_one, so the next step does not see them.
    run(priceDb,
        QStringLiteral("DELETE FROM musor WHERE Postavshik = ?1 AND ") +
            recognisedOneOf(byArticle, QStringLiteral("(SELECT Art, Tovar FROM price_one WHERE %1)").arg(marked)),
        bindSupplier);
    // DISTINCT drops sheet rows repeated in every copied column.
    priceDb.exec(QStringLiteral("INSERT INTO musor (Art, Tovar, Price, Pricemax, Postavshik, Check_sootv, Check_obrab, "
                                "Dates, Garant, Sklad) SELECT DISTINCT Art, Tovar, Price, Pricemax, Postavshik, "
                                "Check_sootv, Check_obrab, Dates, Garant, Sklad FROM price_one WHERE %1")
                     .arg(marked));
    priceDb.exec(QStringLiteral("DELETE FROM price_one WHERE ") + marked);
    stepProgress(report.bar, int(counts.trashed));

    // Items matched before refresh their correspondences and the combined price.
    say(report, load_status::kCombined);
    // The supplier's combined rows are rebuilt from scratch.
    run(priceDb, QStringLiteral("DELETE FROM svod WHERE Postavshik = ?1"), bindSupplier);
    // Before marking, each correspondence takes its other field from the sheet: by article its
    // name, otherwise its article, so sootv follows the items as the supplier now writes them.
    if (byArticle)
        priceDb.exec(QStringLiteral("UPDATE sootv SET Tovar = p.Tovar FROM price_one AS p "
                                    "WHERE sootv.Art = p.Art AND sootv.Postavshik = p.Postavshik AND p.Art <> ''"));
    else
        priceDb.exec(QStringLiteral("UPDATE sootv SET Art = p.Art FROM price_one AS p "
                                    "WHERE sootv.Tovar = p.Tovar AND sootv.Postavshik = p.Postavshik"));
    counts.combined = markKnownItems(priceDb, supplier, byArticle, QStringLiteral("sootv"),
                                     QStringLiteral("Code, Art, Tovar, Postavshik"));
    // New svod rows start with Code_sootv 0. setCombinedPriceGoods fills it from Price_temp, which
    // still holds the sootv rows markKnownItems copied.
    priceDb.exec(QStringLiteral("INSERT INTO svod (Art, Tovar, Price, Pricemax, Postavshik, Code_sootv, Obrab, Dates, "
                                "Garant, Sklad) SELECT DISTINCT Art, Tovar, Price, Pricemax, Postavshik, 0, 'false', "
                                "Dates, Garant, Sklad FROM price_one WHERE %1")
                     .arg(marked));
    setCombinedPriceGoods(priceDb, supplier, byArticle);
    priceDb.exec(QStringLiteral("DELETE FROM price_one WHERE ") + marked);
    stepProgress(report.bar, int(counts.combined));

    // The rest replace the supplier's items in the remainder.
    counts.remainder = count(priceDb, QStringLiteral("SELECT count(*) FROM price_one"));
    run(priceDb, QStringLiteral("DELETE FROM price_all WHERE Postavshik = ?1"), bindSupplier);
    // The supplier's previous remainder is replaced, in sheet order by rowid.
    priceDb.exec(QStringLiteral("INSERT INTO price_all (Art, Tovar, Price, Pricemax, Postavshik, Check_sootv, "
                                "Check_obrab, Dates, Garant, Sklad) SELECT Art, Tovar, Price, Pricemax, Postavshik, "
                                "Check_sootv, Check_obrab, Dates, Garant, Sklad FROM price_one ORDER BY rowid"));
    stepProgress(report.bar, int(counts.remainder));
    return counts;
}

} // namespace

LoadRounding readLoadRounding(SettingsStore& settings)
{
    // With nothing stored, rounding is off, with 2 digits.
    return {settings.readBoolean(QStringLiteral("RoundingPostav"), QStringLiteral("0")),
            int(settings.readInteger(QStringLiteral("RoundingDegreePostav"), QStringLiteral("2")))};
}

// A number cell is taken as it is; a text cell must parse as a price, or there is no value. The
// rounding setting wins over the rate's 3 places. Example: text "12,5" with rate 2 and rounding
// off gives 12.5 × 2 = 25 through RoundValue(3, ...); with rate 1 and rounding off the value is
// returned unrounded.
std::optional<double> loadPrice(const sheet::CellValue& cell, double rate, const LoadRounding& rounding)
{
    double value = 0;
    if (cell.isNumber()) {
        value = cell.toNumber();
    } else {
        const ParsedPrice parsed = ParsePriceText(cell.toText().trimmed());
        if (!parsed.isPrice)
            return std::nullopt;
        value = parsed.value;
    }
    const bool withRate = rate != 1;
    if (withRate)
        value *= rate;
    if (rounding.on)
        return RoundValue(rounding.digits, value);
    if (withRate)
        return RoundValue(3, value);
    return value;
}

std::optional<LoadedItem> parseLoadRow(const sheet::ValueBlock& cells, int row, const SupplierSetup& setup, double rate,
                                       const LoadRounding& rounding)
{
    LoadedItem item;
    item.tovar = importCellText(cells, row, setup.columnTovar).left(kTovarWidth);
    // The name and the price cell's shown text must be non-empty, so a price column of 0 drops
    // every row.
    if (item.tovar.isEmpty() || importCellText(cells, row, setup.columnPrice).isEmpty())
        return std::nullopt;
    item.art = importCellText(cells, row, setup.columnArt).left(kArtWidth);
    const std::optional<double> price = loadPrice(cells.value(row, setup.columnPrice), rate, rounding);
    // Without a Pricemax column the retail price copies the purchase price.
    const std::optional<double> pricemax =
        setup.columnPricemax > 0 ? loadPrice(cells.value(row, setup.columnPricemax), rate, rounding) : price;
    if (!price || !pricemax)
        return std::nullopt;
    item.price = *price;
    item.pricemax = *pricemax;
    item.garant = importCellText(cells, row, setup.columnGarant).left(kTextWidth);
    item.sklad = importCellText(cells, row, setup.columnSklad).left(kTextWidth);
    return item;
}

QString loadCountText(const std::optional<qint64>& count)
{
    return count ? QString::number(*count) : QStringLiteral("Нет");
}

QString rateBoxText(double rate) { return rate == 1 ? QStringLiteral("Нет") : rateText(rate); }

std::optional<double> rateFromBoxText(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed == QStringLiteral("Нет"))
        return 1.0;
    bool ok = false;
    // A comma or a point both serve as the decimal sign. !(rate > 0) refuses 0, negatives and NaN
    // alike.
    const double rate = QString(trimmed).replace(u',', u'.').toDouble(&ok);
    if (!ok || !(rate > 0))
        return std::nullopt;
    return rate;
}

// Digits before the comma always pass. Example: text "27,5" and key '3' behind the comma has one
// decimal, below kRateDecimals, so it passes; "27,5000" refuses it. A separator is refused at the
// caret's start, in empty text, and when a comma is already there.
RateKey filterLoadRateKey(const QString& text, int caret, QChar key)
{
    if (key == u'\b')
        return RateKey::Pass;
    const qsizetype comma = text.indexOf(u',');
    // Only ASCII digits; QChar::isDigit alone also accepts other scripts' digits.
    if (key.isDigit() && key.unicode() < 128)
        return comma < 0 || caret <= comma || text.size() - comma - 1 < kRateDecimals ? RateKey::Pass
                                                                                      : RateKey::Refuse;
    if (key == u',' || key == u'.')
        return caret > 0 && !text.isEmpty() && comma < 0 ? RateKey::AsComma : RateKey::Refuse;
    return RateKey::Refuse;
}

namespace {

double tableRate(int currency, const CurrencyTable& rates)
{
    // Any index the table does not know as a currency gives 1.
    return CurrencyTable::isCurrencyIndex(currency) ? rates.factor(currency) : 1.0;
}

} // namespace

LoadQueueEntry queueEntryFor(const SupplierSetup& setup, qint64 day, const CurrencyTable& rates)
{
    LoadQueueEntry entry;
    entry.postavshik = setup.postavshik;
    entry.day = day;
    entry.currency = setup.currency;
    entry.rate = tableRate(setup.currency, rates);
    return entry;
}

void takeTableRate(LoadQueueEntry& entry, const CurrencyTable& rates)
{
    // A typed rate is kept when the table's rates are taken again.
    if (!entry.typedRate)
        entry.rate = tableRate(entry.currency, rates);
}

QString queueEntryText(const LoadQueueEntry& entry)
{
    // Rate 1 shows only the supplier. Otherwise the bracket lists the currency code when known,
    // the rate (or "?" for one not above 0), and a mark for a typed rate.
    if (entry.rate == 1)
        return entry.postavshik;
    QStringList parts;
    if (CurrencyTable::isCurrencyIndex(entry.currency))
        parts << CurrencyCode(entry.currency);
    parts << QStringLiteral("курс ") + (entry.rate > 0 ? rateText(entry.rate) : QStringLiteral("?"));
    if (entry.typedRate)
        parts << QStringLiteral("введен");
    return entry.postavshik + QStringLiteral("   [") + parts.join(QStringLiteral(", ")) + u']';
}

QString rateUnitText(const LoadQueueEntry& entry, const CurrencyTable& rates)
{
    // Empty for an unknown currency or the display currency itself.
    if (!CurrencyTable::isCurrencyIndex(entry.currency) || entry.currency == rates.displayIndex)
        return QString();
    return rates.displayCode() + QStringLiteral(" за 1 ") + CurrencyCode(entry.currency);
}

QString cancelledLoadStatus(int loaded, int entries)
{
    return QStringLiteral("Загрузка остановлена: загружено %1 из %2, цены товаров не пересчитаны.")
        .arg(loaded)
        .arg(entries);
}

QString badRateMessage(const QString& postavshik)
{
    return QStringLiteral("Курс должен быть больше нуля!\rПоставщик: ") + postavshik;
}

QString queueProblem(db::Connection& priceDb, const QList<LoadQueueEntry>& entries)
{
    // Stops at the first entry with a problem, checking the rate before the setup: an entry with
    // rate 0 reports the rate even when its workbook is also missing.
    for (const LoadQueueEntry& entry : entries) {
        if (!(entry.rate > 0))
            return badRateMessage(entry.postavshik);
        if (!readLoadableSetup(priceDb, entry.postavshik))
            return missingWorkbookMessage();
    }
    return QString();
}

EntryLoad loadQueueEntry(db::Connection& priceDb, const LoadQueueEntry& entry, const LoadRounding& rounding,
                         bool withCriteria, const LoadReport& report)
{
    EntryLoad result;
    // Sheet reading and parsing run outside any transaction, so a SheetError or an empty result
    // returns with the database untouched; only the store step opens one.
    const std::optional<SupplierSetup> setup = readLoadableSetup(priceDb, entry.postavshik);
    if (!setup) {
        result.failure = missingWorkbookMessage();
        return result;
    }
    say(report, load_status::kReading);
    std::vector<LoadedItem> items;
    int rows = 0;
    try {
        sheet::WorkbookReader reader(setup->path);
        // Only columns up to the highest chosen one are read.
        const int maxColumn = std::max({setup->columnArt, setup->columnTovar, setup->columnPrice,
                                        setup->columnPricemax, setup->columnGarant, setup->columnSklad});
        // A sheet number below 1 reads as 1.
        const sheet::SheetData data = reader.readSheet(std::max(setup->sheet, 1), {0, maxColumn});
        rows = data.values.rows();
        // One step per sheet row now, and later one per loaded item across the trash, combined and
        // remainder steps. Example: 100 rows giving 80 items use 180 of the 200 steps, plus the
        // criteria share.
        startProgress(report.bar, load_status::kReading, 2 * rows + (withCriteria ? kCriteriaSteps : 0));
        for (int row = 1; row <= rows; ++row) {
            if (std::optional<LoadedItem> item = parseLoadRow(data.values, row, *setup, entry.rate, rounding))
                items.push_back(std::move(*item));
            stepProgress(report.bar);
        }
    } catch (const sheet::SheetError& e) {
        result.failure = QStringLiteral("Не удалось прочитать файл поставщика %1:\r%2\r\r%3\r\rДанные поставщика "
                                        "оставлены без изменений.")
                             .arg(entry.postavshik, setup->path, e.message());
        return result;
    }
    if (items.empty()) {
        result.failure = QStringLiteral("В файле поставщика %1 нет ни одной строки для загрузки:\r%2\r\rДанные "
                                        "поставщика оставлены без изменений.")
                             .arg(entry.postavshik, setup->path);
        return result;
    }

    db::Transaction transaction(priceDb);
    result.counts = storeItems(priceDb, *setup, entry, items, report);
    transaction.commit();
    result.loaded = true;
    return result;
}

qint64 matchEntryItems(db::Connection& priceDb, const QString& supplier, const LoadReport& report)
{
    say(report, load_status::kCriteria);
    // The marks are reset for all suppliers and set for this one in their own committed
    // transaction before the run, so the matching sees only this supplier's items.
    db::Transaction marks(priceDb);
    MarkSupplierForMatching(priceDb, allSuppliersEntry(), QStringLiteral("false"));
    MarkSupplierForMatching(priceDb, supplier, QStringLiteral("true"));
    marks.commit();
    MatchingRun matching;
    // The bar's own checks (a cancel among them) between pieces of the run:
    // a step of none.
    matching.checkpoint = [&report] {
        if (report.bar)
            report.bar->step(0);
    };
    const qint64 hits = RunCriteriaMatching(priceDb, matching).hitItems;
    // The bar's reserved criteria steps are taken at once after the run.
    stepProgress(report.bar, kCriteriaSteps);
    return hits;
}

} // namespace velmora::catalogue
