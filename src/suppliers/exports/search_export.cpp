/*
 * Writes the goods search result to a new xlsx workbook in one of two column layouts. searchFrame
 * builds the sheet with column widths and the header row, then exportSearch opens a RowStream on
 * that book and streamRows walks the query, writing each result row as it is read. A layout is a
 * fixed table of LayoutColumn entries whose order sets the sheet columns, the field list handed to
 * the query and each cell's number or text treatment. A result longer than input.sheetRows is
 * counted to the end and then refused with an ExportError.
 */
#include "search_export.h"

#include "platform/files/file_helpers.h"
#include "platform/spreadsheet/cell_ref.h"
#include "platform/spreadsheet/row_stream.h"
#include "platform/spreadsheet/sheet_error.h"
#include "platform/spreadsheet/workbook.h"
#include "platform/spreadsheet/worksheet.h"
#include "storage/value_helpers.h"
#include "platform/db/statement.h"
#include "suppliers/search/goods_query.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <iterator>
#include <optional>
#include <vector>

namespace velmora::exports {
namespace {

// Where the header text of a column comes from; headerText reads the matching LayoutColumn member.
enum class Header { Title, Fixed, DisplayPrice };

struct LayoutColumn {
    double width;
    Header header;
    // A pointer to member, so one table serves any ColumnTitles value passed in with the input.
    QString search::ColumnTitles::*title; // Header::Title
    const char* fixed;                    // Header::Fixed
    const char* field;                    // the search statement's column
    bool price;                           // written as a number; else as text
    bool textFormat;                      // formatted "@"
};

using Titles = search::ColumnTitles;

const LayoutColumn kStandardLayout[] = {
    {20, Header::Title, &Titles::ColumnTitleArt, nullptr, "Art", false, true},
    {50, Header::Title, &Titles::ColumnTitleTovar, nullptr, "Tovar", false, true},
    {12, Header::Fixed, nullptr, "Поставщик", "Postavshik", false, true},
    {10, Header::DisplayPrice, nullptr, nullptr, "PriceOut", true, false},
    {10, Header::Title, &Titles::ColumnTitlePricemax, nullptr, "Pricemax", true, false},
    {8, Header::Title, &Titles::ColumnTitleSklad, nullptr, "Sklad", false, false},
    {10, Header::Title, &Titles::ColumnTitleGarant, nullptr, "Garant", false, false},
    {20, Header::Title, &Titles::ColumnTitleTextNoName, nullptr, "TextNoName", false, false},
    {10, Header::Title, &Titles::ColumnTitleDescription, nullptr, "Description", false, false},
};

const LayoutColumn kQuorvelLayout[] = {
    {15, Header::Title, &Titles::ColumnTitleArt, nullptr, "Art", false, true},
    {30, Header::Title, &Titles::ColumnTitleTextNoName, nullptr, "TextNoName", false, true},
    {17, Header::Fixed, nullptr, "Цена (поставщика)", "PricePostav", true, false},
    {50, Header::Title, &Titles::ColumnTitleTovar, nullptr, "Tovar", false, false},
    {15, Header::Fixed, nullptr, "Поставщик", "Postavshik", false, false},
    {10, Header::Title, &Titles::ColumnTitleSklad, nullptr, "Sklad", false, false},
};

// The switch covers every Header value; the final return only satisfies the compiler.
QString headerText(const LayoutColumn& column, const SearchExportInput& input)
{
    switch (column.header) {
    case Header::Title: return input.titles.*column.title;
    case Header::Fixed: return QString::fromUtf8(column.fixed);
    case Header::DisplayPrice: return QStringLiteral("Цена (") + input.currencyCode + u')';
    }
    return QString();
}

// One value of a row into its cell: a price as a number, the rest as text;
// an empty value leaves the cell empty.
void putValue(sheet::StreamRow& out, int column, const db::Statement& values, int field, bool price)
{
    // A null field writes nothing, so the cell stays empty rather than holding empty text.
    if (values.isNull(field))
        return;
    if (price) {
        // A price that does not convert to a double falls through and is written as text, unless
        // its text is empty.
        bool ok = false;
        const double number = values.value(field).toDouble(&ok);
        if (ok) {
            out.setNumber(column, number);
            return;
        }
    }
    const QString text = values.text(field);
    if (!text.isEmpty())
        out.setText(column, text);
}

// The text columns at the left, formatted "@" over the header and every row.
int textColumnCount(const std::vector<LayoutColumn>& layout)
{
    // Only the unbroken run of textFormat columns from the left counts: 3 for the standard layout
    // (Art, Tovar, Postavshik) and 2 for Quorvel, whose third column is a price.
    int count = 0;
    while (count < int(layout.size()) && layout[size_t(count)].textFormat)
        ++count;
    return count;
}

// The sheet with its widths and the header row; the rows are streamed below.
sheet::Workbook searchFrame(const SearchExportInput& input, const std::vector<LayoutColumn>& layout)
{
    sheet::Workbook book;
    sheet::Worksheet& ws = book.sheet(1);
    ws.setName(kSearchExportSheet);
    const int columns = int(layout.size());
    for (int c = 0; c < columns; ++c)
        ws.setColumnWidth(c + 1, layout[size_t(c)].width);
    // Row 1 gets the header style; the number format below covers only its leading text columns.
    sheet::Range header = ws.rows(1, 1);
    header.setBold(true);
    header.setFontSize(10);
    header.setFontColor(sheet::Color::fromBgr(0));
    header.setHorizontalAlignment(sheet::HAlign::Center);
    for (int c = 0; c < columns; ++c)
        ws.setText(1, c + 1, headerText(layout[size_t(c)], input));
    if (const int textColumns = textColumnCount(layout); textColumns > 0)
        ws.range(sheet::CellRef{1, 1}, sheet::CellRef{1, textColumns}).setNumberFormat(QStringLiteral("@"));
    ws.setActiveCell(sheet::CellRef{1, 1});
    return book;
}

// The search's rows from row 2, each written as it is read; a result
// longer than the sheet is only counted, for the refusal.
void streamRows(const SearchExportInput& input, const std::vector<LayoutColumn>& layout, sheet::RowStream& out)
{
    // A missing query writes the header alone, as an empty result.
    if (!input.query)
        return;
    QStringList fields;
    // The field list follows the layout order, so field index c is also sheet column c + 1 in
    // putValue.
    for (const LayoutColumn& column : layout)
        fields << QLatin1String(column.field);
    const int columns = int(layout.size());
    sheet::CellStyle text;
    text.numberFormat = QStringLiteral("@");
    // The "@" style is interned once and reused for each row's text cells.
    const std::uint32_t textStyle = out.intern(text);
    const int textColumns = textColumnCount(layout);
    qint64 total = 0;
    input.query->forEachRow(fields, [&](const db::Statement& values) {
        // Rows past the limit are counted but not written. With sheetRows 3 and five results,
        // results 1 to 3 go to rows 2 to 4, and the error then reports 5 against 3.
        if (++total > input.sheetRows)
            return true;
        sheet::StreamRow& row = out.row(int(total) + 1);
        for (int c = 0; c < textColumns; ++c)
            row.setStyle(c + 1, textStyle);
        for (int c = 0; c < columns; ++c)
            putValue(row, c + 1, values, c, layout[size_t(c)].price);
        return true;
    });
    // The throw comes only after the full walk, so the message carries the true total.
    if (total > input.sheetRows)
        throw ExportError(searchTooLongMessage(total, input.sheetRows));
}

QString exportSearch(const SearchExportInput& input, const std::vector<LayoutColumn>& layout)
{
    sheet::Workbook book = searchFrame(input, layout);
    const QString folder = QDir(input.programFolder).filePath(kSearchExportFolder) + u'/';
    // Checked before EnsureFolder, so a refusal removes only a folder that this call created.
    const bool folderWasThere = QFileInfo(folder).isDir();
    EnsureFolder(folder);
    const QString stem = QStringLiteral("Search_Tovar_") + DateToDottedText(QDateTime(input.today, QTime(0, 0)));
    const QString path = FreeNumberedFileName(folder, stem, QStringLiteral(".xlsx"));
    try {
        sheet::RowStream out(book, 1, path);
        streamRows(input, layout, out);
        out.finish();
    } catch (const sheet::SheetError&) {
        // Spreadsheet failures reach the caller as the user-facing "not saved" text.
        throw ExportError(sheet::kFileNotSaved);
    } catch (const ExportError&) {
        // A refused result leaves nothing behind, not even the folder.
        if (!folderWasThere)
            QDir().rmdir(folder);
        // Rethrown unchanged, so the caller still sees the too-long message.
        throw;
    }
    return path;
}

} // namespace

QString searchTooLongMessage(qint64 rows, qint64 sheetRows)
{
    // The \r characters break the message into lines.
    return QStringLiteral("Товаров в результате поиска: %1.\rНа лист Excel помещается не более %2.\r"
                          "Выгрузка невозможна!")
        .arg(rows)
        .arg(sheetRows);
}

QString ExportSearchToExcel(const SearchExportInput& input)
{
    // Copies the static table into the vector that exportSearch takes.
    return exportSearch(input, {std::begin(kStandardLayout), std::end(kStandardLayout)});
}

QString ExportSearchToExcelQuorvel(const SearchExportInput& input)
{
    return exportSearch(input, {std::begin(kQuorvelLayout), std::end(kQuorvelLayout)});
}

} // namespace velmora::exports
