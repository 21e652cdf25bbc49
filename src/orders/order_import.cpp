/*
 * Reads an order spreadsheet and adds each row with a positive whole quantity to the price
 * database's Zakaz list. ImportOrder reads the cells up to the highest configured column, empties
 * the list unless the settings add to it, and runs ImportOrderCells, all inside one transaction
 * that is committed only after ImportOrderCells returns. Each row is matched to an own good by
 * article or by folded name through OwnGoodMatcher. A good already listed has its quantity raised;
 * a new one is appended at the file's price or at its marked-up price converted at the settings'
 * rate. Rows counted as found but not loaded come back in notFound with their cell texts.
 */
#include "orders/order_import.h"

#include "orders/order_rate.h"
#include "orders/order_workbook_parts.h"
#include "orders/zakaz_list.h"
#include "platform/db/text_functions.h"
#include "platform/spreadsheet/reader.h"
#include "platform/spreadsheet/sheet_error.h"
#include "storage/price_text.h"
#include "storage/value_helpers.h"

#include <QFileInfo>
#include <QHash>

#include <cmath>
#include <limits>
#include <optional>

namespace velmora::orders {

namespace {

// A number cell as it stands; a text as the price lists' prices read
// (none for "10-15") or, for a quantity, its first number ("2 шт" 2); none
// for an empty cell, a text without digits, a date, a boolean or an error.
enum class CellNumber { Price, Quantity };
std::optional<double> cellNumber(const sheet::ValueBlock& cells, int row, int column, CellNumber kind)
{
    // A column of 0 or less is one the settings leave unset, so its cell reads as no number.
    if (column <= 0)
        return std::nullopt;
    const sheet::CellValue value = cells.value(row, column);
    // A number cell is returned as it is, even when negative or fractional; the caller decides
    // what such a value means.
    if (value.isNumber())
        return value.toNumber();
    if (value.isText()) {
        const QString text = value.textValue().trimmed();
        if (kind == CellNumber::Price) {
            const ParsedPrice parsed = ParsePriceText(text);
            if (parsed.isPrice)
                return parsed.value;
        } else {
            const ParsedNumber parsed = ParseFirstNumber(text);
            if (parsed.hasNumber)
                return parsed.value;
        }
    }
    return std::nullopt;
}

QString cellText(const sheet::ValueBlock& cells, int row, int column)
{
    // An unset column (0 or less) gives an empty text, just as an empty cell does.
    return column > 0 ? cells.text(row, column).trimmed() : QString();
}

// The own goods by article (through the index on Art) and by name (a map
// of the folded names, built when the first name is looked up: the names
// have no index of their own). The first good of a key wins.
class OwnGoodMatcher {
public:
    // The article query is prepared once and reused for every lookup the matcher makes.
    explicit OwnGoodMatcher(db::Connection& priceDb)
        : priceDb_(priceDb),
          byArt_(priceDb.prepare(QStringLiteral("SELECT %1 FROM price_main WHERE Art = ?1 LIMIT 1")
                                     .arg(QLatin1String(kOwnGoodColumns))))
    {
    }

    std::optional<OwnGood> byArticle(const QString& art)
    {
        // Resetting first lets the same prepared statement be rebound for each new article.
        byArt_.reset();
        byArt_.bindText(1, art);
        if (!byArt_.step())
            return std::nullopt;
        return OwnGoodOfRow(byArt_);
    }

    std::optional<OwnGood> byName(const QString& tovar)
    {
        // An empty optional means the name map is not built yet, so one matcher scans price_main
        // for names at most once.
        if (!names_) {
            names_.emplace();
            db::Statement all = priceDb_.prepare(
                QStringLiteral("SELECT %1 FROM price_main ORDER BY rowid").arg(QLatin1String(kOwnGoodColumns)));
            // Rows come in rowid order, and the contains check keeps the earliest row of each
            // folded name.
            while (all.step()) {
                const QString key = db::foldCase(all.text(2));
                if (!names_->contains(key))
                    names_->insert(key, OwnGoodOfRow(all));
            }
        }
        // The looked-up name is folded the same way as the keys, so names that differ only in case
        // find the same good.
        const auto it = names_->constFind(db::foldCase(tovar));
        if (it == names_->constEnd())
            return std::nullopt;
        return *it;
    }

private:
    db::Connection& priceDb_;
    db::Statement byArt_;
    std::optional<QHash<QString, OwnGood>> names_;
};

} // namespace

QString ImportReportText(const OrderImportResult& result)
{
    // With 5 found and 5 loaded the text ends at "5"; with 3 loaded of 5 found, " из  5" is
    // appended after the 3.
    QString text = QStringLiteral("Загружено в заказ: ") + QString::number(result.loaded);
    if (result.loaded != result.found)
        text += QStringLiteral(" из  ") + QString::number(result.found);
    return text;
}

sheet::ValueBlock ReadOrderCells(const QString& path, int sheetIndex, int lastColumn)
{
    // A blank path or a path that is not a regular file throws before any reading is attempted.
    if (path.trimmed().isEmpty() || !QFileInfo(path).isFile())
        throw OrderImportError(kMissingOrderFileMessage);
    try {
        sheet::WorkbookReader reader(path);
        sheet::ReadOptions options;
        // At least one column is read, even when every column in the settings is unset (0).
        options.maxColumns = std::max(lastColumn, 1);
        return reader.readSheet(sheetIndex, options).values;
    } catch (const sheet::SheetError& error) {
        // Sheet-layer failures reach the caller as OrderImportError with the same message.
        throw OrderImportError(error.message());
    }
}

OrderImportResult ImportOrderCells(db::Connection& priceDb, const sheet::ValueBlock& cells,
                                   const OrderImportSettings& settings, int roundDigits,
                                   const ExportProgress& progress)
{
    OrderImportResult result;
    // The start row is clamped to 1, so a setting of 0 or below starts at the first row.
    const int startRow = std::max(settings.startRow, 1);
    // One step per row from startRow: 20 rows from row 5 give 16 steps; a start beyond the last
    // row gives 0.
    detail::ProgressScope steps(progress, std::max(cells.rows() - startRow + 1, 0));

    OwnGoodMatcher matcher(priceDb);
    ZakazWriter writer(priceDb);
    // The goods already in the list (adding to an order): Code -> Id.
    QHash<qint64, qint64> listed;
    // Only the first line ID of each code is kept, and added quantities go to that line.
    for (const ZakazRow& row : ReadZakazRows(priceDb))
        if (!listed.contains(row.code))
            listed.insert(row.code, row.id);

    for (int row = startRow; row <= cells.rows(); ++row) {
        steps.step();
        const QString art = cellText(cells, row, settings.artColumn);
        const QString tovar = cellText(cells, row, settings.tovarColumn);
        const std::optional<double> price = cellNumber(cells, row, settings.priceColumn, CellNumber::Price);
        const QString priceText = cellText(cells, row, settings.priceColumn);
        // Built before any check, so a row that is not loaded is reported with its cell texts as
        // they stand in the file.
        const NotFoundRow listedRow{art, tovar, priceText, cellText(cells, row, settings.quantityColumn)};
        // Without a quantity column no row is counted, though every row still advances the
        // progress.
        if (settings.quantityColumn <= 0)
            continue;

        const std::optional<double> quantity = cellNumber(cells, row, settings.quantityColumn, CellNumber::Quantity);
        if (!quantity) {
            // A quantity that is no number, on a row that names a good with
            // a price, is a row the customer meant: found, not loaded.
            if (!cells.value(row, settings.quantityColumn).isEmpty() && !tovar.isEmpty() && price.value_or(0) > 0) {
                ++result.found;
                result.notFound << listedRow;
            }
            continue;
        }
        // Zero and negative quantities are skipped without being counted as found.
        if (*quantity <= 0)
            continue;
        ++result.found;
        // A fractional quantity such as 2.5, or one beyond int range, counts as found but is not
        // loaded.
        if (*quantity != std::floor(*quantity) || *quantity > double(std::numeric_limits<int>::max())) {
            result.notFound << listedRow;
            continue;
        }

        // The article is used only when the setting asks for it and the cell is non-empty;
        // otherwise the name is looked up, even when matching by article.
        const std::optional<OwnGood> good = settings.matchByArticle && !art.isEmpty() ? matcher.byArticle(art)
                                                                                      : matcher.byName(tovar);
        // A good whose code is 0 or less counts as not found.
        if (!good || good->code <= 0) {
            result.notFound << listedRow;
            continue;
        }
        // Even with priceFromFile set, this can be empty when the cell holds no price, and the
        // computed price is then used.
        const std::optional<double> filePrice = settings.priceFromFile ? price : std::nullopt;
        const qint64 units = qint64(*quantity);
        // This finds goods listed before the import and goods appended by earlier rows, so two
        // rows of one good add up on one line.
        if (const auto it = listed.constFind(good->code); it != listed.constEnd()) {
            writer.addQuantity(*it, units, filePrice);
        } else {
            // The sale price in the order tab's currency, as its purchase
            // prices are shown.
            const double price1 = RoundValue(roundDigits, MarkedUpPrice(*good));
            // The new ID is recorded so later rows of this good raise its quantity. For example,
            // price1 10.125 at rate 2 gives 20.25.
            listed.insert(good->code, writer.append(*good, roundDigits, units,
                                                    filePrice.value_or(TruncatedToCents(price1, settings.rate))));
        }
        // loaded counts rows, not units.
        ++result.loaded;
    }
    return result;
}

OrderImportResult ImportOrder(db::Connection& priceDb, const QString& path, const OrderImportSettings& settings,
                              int roundDigits, const ExportProgress& progress)
{
    // The workbook is read only as far as the rightmost column any field uses.
    const int lastColumn = std::max({settings.artColumn, settings.tovarColumn, settings.priceColumn,
                                     settings.quantityColumn});
    const sheet::ValueBlock cells = ReadOrderCells(path, settings.sheetIndex, lastColumn);
    // Emptying the list and every insert share this transaction.
    db::Transaction transaction(priceDb);
    if (!settings.addToOrder)
        EmptyZakaz(priceDb);
    OrderImportResult result = ImportOrderCells(priceDb, cells, settings, roundDigits, progress);
    transaction.commit();
    return result;
}

} // namespace velmora::orders
