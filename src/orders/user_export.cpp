#include "orders/user_export.h"

#include "orders/order_workbook_parts.h"
#include "platform/db/db_error.h"
#include "platform/db/text_functions.h"
#include "platform/db/db_error_text.h"
#include "platform/files/error_text.h"
#include "platform/spreadsheet/sheet_error.h"
#include "platform/spreadsheet/row_stream.h"
#include "platform/spreadsheet/value_block.h"
#include "platform/spreadsheet/workbook.h"
#include "storage/price_text.h"
#include "storage/settings_store.h"

#include <QDir>

#include <algorithm>
#include <iterator>
#include <string>
#include <unordered_map>
#include <vector>

namespace velmora::orders {

namespace {

using namespace detail;

// The template's cell map.
constexpr int kDateRow = 1, kDateColumn = 4;  // D1
constexpr int kHeaderRow = 2;
constexpr int kSupplierColumn = 6;             // F: the supplier column copied per supplier
constexpr int kFirstRow = 4;                   // the data row
constexpr int kFixedColumns = 5;               // A..E before the suppliers

const QString kPreparing = QStringLiteral("Подготовка данных для выгрузки:  -  ");
const QString kWriting = QStringLiteral(" Экспорт данных в Excel:  -  ");
const QString kCopyingFormats = QStringLiteral(" Копирование формата строчек");
const QString kWritingRows = QStringLiteral(" Выгрузка товаров по собственному складу");
const QString kFinished = QStringLiteral(" Экспорт сводного успешно ЗАВЕРШЕН!    файл обновлен: ");

// Passes a status on only when it differs from the last one, and polls the
// stop request.
class Status {
public:
    explicit Status(const UserExportReport& report) : report_(report) {}

    void show(const QString& status, const QString& caption = kUserExportStopCaption)
    {
        if (status == lastStatus_ && caption == lastCaption_)
            return;
        lastStatus_ = status;
        lastCaption_ = caption;
        if (report_.status)
            report_.status(status, caption);
    }
    void percent(const QString& prefix, qint64 done, qint64 total)
    {
        const qint64 p = total > 0 ? done * 100 / total : 100;
        show(prefix + QString::number(p) + u'%');
    }
    bool stopRequested() const { return report_.stopRequested && report_.stopRequested(); }
    // Reports the stop; true when one was requested.
    bool stopped(const QString& text = kUserExportStopped)
    {
        if (!stopRequested())
            return false;
        show(text, kUserExportCaption);
        return true;
    }

private:
    const UserExportReport& report_;
    QString lastStatus_;
    QString lastCaption_;
};

// The rows of the workbook as read, kept compact: a million own-stock
// articles cost their texts and a few words each, whatever the number of
// suppliers (most articles are offered by few of them).
struct ExportRows {
    struct Own {
        sheet::StringPool::Span art, tovar, textNoName, sklad;
    };
    // A supplier's stock text of an article; an empty text empties the
    // cell.
    struct Stock {
        std::uint32_t row;      // from 0
        std::uint32_t supplier; // from 0, the column after the fixed ones
        sheet::StringPool::Span sklad;
    };

    int suppliers = 0;
    sheet::StringPool texts;
    std::vector<Own> own;           // one per row, in the rows' order
    std::vector<Stock> stocks;      // by row and supplier once read whole
    std::vector<double> largest;    // one per row

    int rows() const { return int(own.size()); }
    sheet::StringPool::Span add(std::string_view text) { return texts.addUtf8(text.data(), text.size()); }

    // Calls `cell(column, text)` for each non-empty text of row `row`
    // (from 0), columns from 1: B ... E the own stock's, then the
    // suppliers'; `next` is the row's first stock.
    template <typename Cell>
    void forEachText(int row, std::size_t& next, Cell&& cell) const
    {
        const Own& o = own[std::size_t(row)];
        const sheet::StringPool::Span fixed[] = {o.art, o.tovar, o.textNoName, o.sklad};
        for (int c = 0; c < 4; ++c)
            if (fixed[c].length > 0)
                cell(c + 2, fixed[c]);
        for (; next < stocks.size() && stocks[next].row == std::uint32_t(row); ++next)
            if (stocks[next].sklad.length > 0)
                cell(kFixedColumns + 1 + int(stocks[next].supplier), stocks[next].sklad);
    }
};

std::optional<ExportRows> readRows(db::Connection& priceDb, const QStringList& suppliers,
                                   const QString& ownStockName, Status& status)
{
    const int n = int(suppliers.size());
    ExportRows rows;
    rows.suppliers = n;

    // The own stock's keys in the database's order; the first offer of a
    // key stands for it.
    db::Statement own = priceDb.prepare(QStringLiteral(
        "SELECT Description, Art, Tovar, TextNoName, Sklad FROM AllTovarPostav"
        " WHERE Postavshik = ?1 AND Description <> '*****' ORDER BY Description, Number"));
    own.bindText(1, ownStockName);
    std::unordered_map<std::string, std::uint32_t> rowOfKey;
    std::string buffer;
    while (own.step()) {
        std::string key(db::foldUtf8(own.utf8(0), buffer));
        if (rowOfKey.count(key))
            continue;
        rowOfKey.emplace(std::move(key), std::uint32_t(rows.own.size()));
        rows.own.push_back({rows.add(own.utf8(1)), rows.add(own.utf8(2)), rows.add(own.utf8(3)), rows.add(own.utf8(4))});
    }
    if (status.stopped())
        return std::nullopt;

    // Each chosen supplier's offers of those keys, a later one replacing an
    // earlier one.
    if (n > 0) {
        std::unordered_map<std::string, std::vector<std::uint32_t>> suppliersOf;
        for (int i = 0; i < n; ++i)
            suppliersOf[db::foldUtf8(suppliers[i].toStdString())].push_back(std::uint32_t(i));
        // One pass over the table in Number order, the keys looked up
        // first: most offers are of no own-stock key, and an index on the
        // suppliers would cost a sort by Number.
        db::Statement offers = priceDb.prepare(
            QStringLiteral("SELECT Number, Description, Postavshik, Sklad FROM AllTovarPostav NOT INDEXED"
                           " WHERE Description <> '*****' ORDER BY Number"));
        const qint64 total = priceDb.scalar(QStringLiteral("SELECT max(Number) FROM AllTovarPostav")).toLongLong();
        std::string supplierBuffer;
        qint64 done = 0;
        while (offers.step()) {
            if ((++done & 1023) == 0) {
                if (status.stopped())
                    return std::nullopt;
                status.percent(kPreparing, offers.integer(0), total);
            }
            const auto found = rowOfKey.find(std::string(db::foldUtf8(offers.utf8(1), buffer)));
            if (found == rowOfKey.end())
                continue;
            const auto columns = suppliersOf.find(std::string(db::foldUtf8(offers.utf8(2), supplierBuffer)));
            if (columns == suppliersOf.end())
                continue;
            const sheet::StringPool::Span sklad = rows.add(offers.utf8(3));
            for (std::uint32_t supplier : columns->second)
                rows.stocks.push_back({found->second, supplier, sklad});
        }
        // By row and supplier; of one supplier's offers of a key the last
        // read stands.
        std::stable_sort(rows.stocks.begin(), rows.stocks.end(), [](const auto& a, const auto& b) {
            return a.row != b.row ? a.row < b.row : a.supplier < b.supplier;
        });
        auto kept = rows.stocks.begin();
        for (auto it = rows.stocks.begin(); it != rows.stocks.end(); ++it) {
            const auto next = std::next(it);
            if (next != rows.stocks.end() && next->row == it->row && next->supplier == it->supplier)
                continue;
            *kept++ = *it;
        }
        rows.stocks.erase(kept, rows.stocks.end());
        rows.stocks.shrink_to_fit();
    }
    status.percent(kPreparing, 1, 1);

    // The largest quantity: with one supplier its own, with more the
    // largest from 0.
    rows.largest.assign(std::size_t(rows.rows()), 0);
    std::size_t next = 0;
    for (int row = 0; row < rows.rows(); ++row) {
        if (((row + 1) & 1023) == 0 && status.stopped(u' ' + kUserExportStopped))
            return std::nullopt;
        double largest = 0;
        rows.forEachText(row, next, [&](int column, sheet::StringPool::Span text) {
            if (column > kFixedColumns)
                largest = std::max(largest, ParsePrice(rows.texts.text(text)));
        });
        rows.largest[std::size_t(row)] = largest;
    }
    if (status.stopped(u' ' + kUserExportStopped))
        return std::nullopt;
    return rows;
}

QStringList columnSuppliers(const QStringList& names)
{
    QStringList suppliers;
    for (const QString& name : names)
        if (!name.isEmpty())
            suppliers << name;
    return suppliers;
}

// The template with the date and a column per supplier in column F's
// format, the maximum's column after them; the rows are streamed into it.
sheet::Workbook frame(const UserExportRequest& request, const QStringList& suppliers)
{
    sheet::Workbook book = OpenOrderTemplate(request.programFolder, kUserExportTemplate);
    sheet::Worksheet& sheet = book.sheet(1);
    sheet.activate();
    sheet.setValue(kDateRow, kDateColumn, sheet::CellValue::date(QDateTime(request.today, QTime(0, 0))));
    for (qsizetype i = suppliers.size() - 1; i >= 0; --i) {
        sheet.setText(kHeaderRow, kSupplierColumn, suppliers[i]);
        sheet.insertColumnCopy(kSupplierColumn, kSupplierColumn + 1);
    }
    sheet.deleteColumns(kSupplierColumn);
    sheet.setActiveCell({2, 2});
    return book;
}

// Row `row` (from 0) into the sheet's row kFirstRow + row, formatted as the
// template's data row.
void writeRow(const ExportRows& rows, int row, std::size_t& nextStock, sheet::RowStream& out)
{
    sheet::StreamRow& line = out.row(kFirstRow + row, kFirstRow);
    rows.forEachText(row, nextStock, [&](int column, sheet::StringPool::Span text) {
        line.setText(column, rows.texts.text(text));
    });
    line.setNumber(kFixedColumns + rows.suppliers + 1, rows.largest[std::size_t(row)]);
}

} // namespace

QString UserExportFileName(const QDate& today)
{
    return QStringLiteral("Сводный от ") + DottedDate(today) + QStringLiteral(".xlsx");
}

QString DefaultUserExportFolder(const QString& programFolder)
{
    QString folder = QDir::cleanPath(programFolder);
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

QString ReadUserExportFolder(db::Connection& orderDb, const QString& programFolder)
{
    QString folder = SettingsStore(orderDb)
                         .readText(kUserExportFolderSetting, DefaultUserExportFolder(programFolder))
                         .trimmed();
    if (folder.isEmpty())
        return DefaultUserExportFolder(programFolder);
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

std::optional<sheet::ValueBlock> ReadUserExportRows(db::Connection& priceDb, const QStringList& suppliers,
                                                    const QString& ownStockName, const UserExportReport& report)
{
    Status status(report);
    const std::optional<ExportRows> rows = readRows(priceDb, columnSuppliers(suppliers), ownStockName, status);
    if (!rows)
        return std::nullopt;
    const int maxColumn = kFixedColumns + rows->suppliers + 1;
    sheet::ValueBlock block(rows->rows(), maxColumn);
    std::size_t next = 0;
    for (int row = 0; row < rows->rows(); ++row) {
        rows->forEachText(row, next, [&](int column, sheet::StringPool::Span text) {
            block.setTextUtf8(row + 1, column, rows->texts.bytes(text), text.length);
        });
        block.setNumber(row + 1, maxColumn, rows->largest[std::size_t(row)]);
    }
    return block;
}

UserExportResult RunUserExport(db::Connection& priceDb, const UserExportRequest& request,
                               const UserExportReport& report)
{
    Status status(report);
    UserExportResult result;
    status.show(QString());
    const QStringList suppliers = columnSuppliers(request.supplierNames);
    if (status.stopped()) {
        result.outcome = UserExportOutcome::Stopped;
        return result;
    }
    try {
        const std::optional<ExportRows> rows = readRows(priceDb, suppliers, request.ownStockName, status);
        if (!rows) {
            result.outcome = UserExportOutcome::Stopped;
            return result;
        }
        sheet::Workbook book = frame(request, suppliers);
        const int m = rows->rows();
        status.percent(kWriting, m, m);
        status.show(kCopyingFormats);
        status.show(kWritingRows);
        if (status.stopped(u' ' + kUserExportStopped)) {
            result.outcome = UserExportOutcome::Stopped;
            return result;
        }
        const QString folder = request.folder.isEmpty() ? DefaultUserExportFolder(request.programFolder)
                                                        : request.folder;
        const QString path = QDir(folder).filePath(UserExportFileName(request.today));
        EnsureOrderFolder(folder);
        // Each row goes to the file as it is made; a stop leaves the old
        // file as it was.
        sheet::RowStream out(book, 1, path);
        std::size_t nextStock = 0;
        for (int row = 0; row < m; ++row) {
            if (((row + 1) & 1023) == 0 && status.stopped(u' ' + kUserExportStopped)) {
                result.outcome = UserExportOutcome::Stopped;
                return result;
            }
            writeRow(*rows, row, nextStock, out);
        }
        out.finish();
        result.outcome = UserExportOutcome::Finished;
        result.path = path;
        status.show(kFinished + path, kUserExportCaption);
    } catch (const OrderExportError& error) {
        result.errorText = QString::fromStdString(error.what());
    } catch (const sheet::SheetError& error) {
        result.errorText = error.message();
    } catch (const db::DbError& error) {
        result.errorText = db::userErrorText(error);
    } catch (const std::bad_alloc&) {
        result.errorText = QStringLiteral("Недостаточно памяти для экспорта сводного прайс-листа");
    } catch (const std::exception& error) {
        result.errorText = ErrorText(error);
    }
    if (result.outcome == UserExportOutcome::Failed)
        status.show(result.errorText, kUserExportCaption);
    return result;
}

} // namespace velmora::orders
