/*
 * Writes the catalogue workbook: one sheet with a merged title row, a header row naming as many
 * category levels as Price_Out fills, and one row per Price_Out row streamed straight to the file.
 * catalogueLevels fixes the column layout first. dataRowStyles then formats a small scratch block
 * to learn the cell formats of a first, middle and last data row. WriteCatalogueWorkbook interns
 * those formats in the row stream and applies the matching set to each row as it reads the query.
 * Failures of the sheet writer surface as OutputError.
 */
#include "catalogue_workbook.h"

#include "output/output_error.h"

#include "platform/spreadsheet/spreadsheet.h"

#include <QStringList>

#include <algorithm>
#include <vector>

namespace velmora::output {
namespace {

// At most one column for each of NameKat0 to NameKat9.
constexpr int kMaxLevels = 10;
constexpr int kHeaderRow = 3;
constexpr int kFirstDataRow = 4;
// Inner horizontal lines only from this last data row down, as the sheet
// has always been drawn.
constexpr int kInnerLinesFromRow = 13;

// Levels 0 to 3 have names of their own; from 4 on the caption is numbered from 1, so level 4
// gives "Подраздел 1" and level 9 gives "Подраздел 6". The level must not be negative.
QString levelCaption(int level)
{
    static const char* const named[] = {"Категория", "Группа", "Подгруппа", "Раздел"};
    return level < 4 ? QString::fromUtf8(named[level]) : QStringLiteral("Подраздел %1").arg(level - 3);
}

// Outer edges get the `outer` weight and the vertical lines between columns are always thin. Thin
// horizontal lines between rows are drawn only when `innerHorizontal` is set; the header passes
// false, so its single row keeps just its frame.
void drawGrid(sheet::Range range, sheet::BorderWeight outer, bool innerHorizontal)
{
    using sheet::BorderEdge;
    using sheet::LineStyle;
    for (BorderEdge edge : {BorderEdge::Left, BorderEdge::Top, BorderEdge::Bottom, BorderEdge::Right})
        range.setBorder(edge, LineStyle::Continuous, outer);
    range.setBorder(BorderEdge::InsideVertical, LineStyle::Continuous, sheet::BorderWeight::Thin);
    if (innerHorizontal)
        range.setBorder(BorderEdge::InsideHorizontal, LineStyle::Continuous, sheet::BorderWeight::Thin);
}

} // namespace

int catalogueLevels(db::Connection& priceDb)
{
    // Probes from the deepest level down, so the first column with any non-empty name decides: if
    // NameKat3 is filled and NameKat4 to NameKat9 are not, the loop returns 4. NameKat0 is never
    // probed, so a table with no deeper names, or none at all, still gets one level column.
    for (int level = kMaxLevels - 1; level > 0; --level) {
        const QString probe =
            QStringLiteral("SELECT 1 FROM Price_Out WHERE NameKat%1 <> '' LIMIT 1").arg(level);
        if (priceDb.scalar(probe).isValid())
            return level + 1;
    }
    return 1;
}

namespace {

// The formats of the data rows: of the first, a middle and the last row,
// made as the block of `rows` rows is formatted (thin borders, the inner
// horizontal lines as asked, fill, size, the article centred, the prices
// as text) on a scratch sheet of up to three rows, dropped again. `columns`
// formats per row; one row for a single data row, two for two.
std::vector<std::vector<sheet::CellStyle>> dataRowStyles(sheet::Workbook& book, int rows, int columns, int artColumn,
                                                         int firstPrice, bool innerHorizontal)
{
    // The borders a range draws depend on where a cell sits (top row, inner rows, bottom row), so
    // three rows capture every variant. A block of 1 or 2 rows gives 1 or 2 style rows.
    const int sample = std::min(rows, 3);
    sheet::Worksheet& scratch = book.addSheet();
    sheet::Range data = scratch.range(sheet::CellRef{1, 1}, sheet::CellRef{sample, columns});
    drawGrid(data, sheet::BorderWeight::Thin, innerHorizontal);
    data.setFillColorIndex(35);
    data.setFontSize(8);
    scratch.range(sheet::CellRef{1, artColumn}, sheet::CellRef{sample, artColumn})
        .setHorizontalAlignment(sheet::HAlign::Center);
    // The four price columns from firstPrice are set to the text format.
    scratch.range(sheet::CellRef{1, firstPrice}, sheet::CellRef{sample, firstPrice + 3})
        .setNumberFormat(QStringLiteral("@"));
    std::vector<std::vector<sheet::CellStyle>> styles(static_cast<std::size_t>(sample));
    for (int r = 1; r <= sample; ++r)
        for (int c = 1; c <= columns; ++c)
            styles[std::size_t(r - 1)].push_back(scratch.style(r, c));
    // The scratch sheet is removed before returning, so the workbook is back to the sheets it had.
    book.removeSheet(book.indexOf(scratch));
    return styles;
}

} // namespace

CatalogueResult WriteCatalogueWorkbook(db::Connection& priceDb, const ExportParameters& parameters,
                                       const QString& path, const QDate& today, Progress* progress)
{
    CatalogueResult result;
    result.levels = catalogueLevels(priceDb);
    const int levels = result.levels;
    // For 3 levels: columns 1 to 3 hold the levels, 4 the article, 5 the name, 6 to 9 the prices
    // and 10 the guarantee, giving 10 columns.
    const int artColumn = levels + 1;
    const int firstPrice = levels + 3;
    const int columns = levels + 7;
    const qint64 rows = priceDb.scalar(QStringLiteral("SELECT count(*) FROM Price_Out")).toLongLong();

    sheet::Workbook book;
    sheet::Worksheet& ws = book.sheet(1);
    ws.setName(QString::fromUtf8(kCatalogueSheetName));
    for (int column = 1; column <= levels; ++column)
        ws.setColumnWidth(column, 15);
    ws.setColumnWidth(artColumn, 9);
    ws.setColumnWidth(artColumn + 1, 65);
    for (int column = firstPrice; column <= columns; ++column)
        ws.setColumnWidth(column, 10);

    ws.setText(1, 1, QStringLiteral("Каталог от:") + today.toString(QStringLiteral("dd.MM.yyyy")));
    sheet::Range title = ws.range(sheet::CellRef{1, 1}, sheet::CellRef{1, columns});
    title.merge();
    title.setBold(true);
    title.setFontSize(14);
    title.setHorizontalAlignment(sheet::HAlign::Center);
    title.setFillColorIndex(40);

    QStringList header;
    for (int level = 0; level < levels; ++level)
        header << levelCaption(level);
    header << QStringLiteral("Артикул") << QStringLiteral("Наименование");
    for (int price = 1; price <= kPriceColumnCount; ++price)
        header << parameters.priceColumnName(price);
    header << QStringLiteral("Гарантия");
    // The header list holds levels + 2 + kPriceColumnCount + 1 captions and is read by position up
    // to `columns`, so it covers the sheet only while kPriceColumnCount is 4, matching the four
    // price columns of the layout.
    for (int column = 1; column <= columns; ++column)
        ws.setText(kHeaderRow, column, header.at(column - 1));
    sheet::Range head = ws.range(sheet::CellRef{kHeaderRow, 1}, sheet::CellRef{kHeaderRow, columns});
    head.setBold(true);
    head.setFontSize(10);
    head.setFontColor(sheet::Color());
    head.setHorizontalAlignment(sheet::HAlign::Center);
    head.setFillColorIndex(33);
    drawGrid(head, sheet::BorderWeight::Medium, false);

    // The rows fit the sheet below the header.
    const int dataRows = int(std::clamp<qint64>(rows, 0, sheet::kMaxRows - kHeaderRow));
    // The filter spans the header and every data row, from row 3 to row 3 + dataRows.
    ws.setAutoFilter(sheet::CellRange{{kHeaderRow, 1}, {kHeaderRow + dataRows, columns}});
    const int lastRow = kFirstDataRow + dataRows - 1;
    // lastRow >= kInnerLinesFromRow holds from 10 data rows on: 9 rows end at row 12 with no inner
    // horizontal lines, while 10 rows end at row 13 and get them. With no rows no styles are made
    // and the loop below never runs.
    const std::vector<std::vector<sheet::CellStyle>> looks =
        dataRows > 0 ? dataRowStyles(book, dataRows, columns, artColumn, firstPrice, lastRow >= kInnerLinesFromRow)
                     : std::vector<std::vector<sheet::CellStyle>>{};

    startProgress(progress, QString(), dataRows);
    try {
        // Each row goes to the file as it is read.
        sheet::RowStream out(book, 1, path);
        // Each sampled format is interned once in the stream, giving ids that every data row
        // reuses, indexed like looks: by position, then by column.
        std::vector<std::vector<std::uint32_t>> styles;
        for (const auto& row : looks) {
            styles.emplace_back();
            for (const sheet::CellStyle& look : row)
                styles.back().push_back(out.intern(look));
        }
        // The query always reads all ten NameKat columns and the rest by fixed index (10 article,
        // 11 name, 12 to 15 prices, 16 guarantee); only the first `levels` names are written.
        db::Statement select = priceDb.prepare(QStringLiteral(
            "SELECT NameKat0, NameKat1, NameKat2, NameKat3, NameKat4, NameKat5, NameKat6, NameKat7, NameKat8, "
            "NameKat9, Art, Tovar, Price_1, Price_2, Price_3, Price_4, Garant FROM Price_Out ORDER BY ID"));
        int row = 0;
        // Stops at the clamped row count or when the query runs dry, whichever comes first.
        while (row < dataRows && select.step()) {
            const std::vector<std::uint32_t>& rowStyles =
                styles[row == 0 ? 0 : row == dataRows - 1 ? styles.size() - 1 : 1];
            sheet::StreamRow& line = out.row(kFirstDataRow + row);
            ++row;
            for (int column = 1; column <= columns; ++column)
                line.setStyle(column, rowStyles[std::size_t(column - 1)]);
            for (int level = 0; level < levels; ++level)
                line.setText(level + 1, select.text(level));
            line.setText(artColumn, select.text(10));
            line.setText(artColumn + 1, select.text(11));
            for (int price = 0; price < kPriceColumnCount; ++price)
                if (!select.isNull(12 + price))
                    line.setNumber(firstPrice + price, select.number(12 + price));
            line.setText(columns, select.text(16));
            stepProgress(progress);
        }
        // Counts the rows actually written, which is fewer than dataRows if the query yields
        // fewer.
        result.rows = row;
        out.finish();
    } catch (const sheet::SheetError&) {
        // Only sheet writer errors become the "not saved" error; database errors from the query
        // pass through unchanged.
        throw OutputError(kFileNotSaved);
    }
    return result;
}

} // namespace velmora::output
