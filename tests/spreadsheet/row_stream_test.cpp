// Sheets written as their rows come: the same workbook as the model writes,
// read back by openpyxl; the refusals; nothing left by a stream that did
// not finish.
#include "sheet_test_support.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

namespace velmora::sheet {
namespace {

using test::readWithOpenpyxl;

// A frame as a template gives it: a merged title, a header with a link and
// its own height, widths, a column format, an autofilter, frozen panes, a
// landscape page, a formatted data row 3, a footer at row 9 with a formula
// and partly bold text, and a second sheet.
Workbook makeFrame()
{
    // A new Workbook already has sheet 1, which is why it is taken without adding it first.
    Workbook book;
    Worksheet& ws = book.sheet(1);
    ws.setName(QStringLiteral("Выгрузка"));
    ws.setText(1, 1, QStringLiteral("Остатки на 01.02.2026"));
    ws.range(QStringLiteral("A1:D1")).merge();
    ws.range(QStringLiteral("A1:D1")).setBold(true);
    ws.range(QStringLiteral("A1:D1")).setFillColorIndex(40);
    const QStringList header{QStringLiteral("Артикул"), QStringLiteral("Товар"), QStringLiteral("Цена"),
                             QStringLiteral("Дата")};
    for (int c = 0; c < header.size(); ++c)
        ws.setText(2, c + 1, header[c]);
    ws.range(QStringLiteral("A2:D2")).setFillColorIndex(33);
    ws.setRowHeight(2, 20);
    ws.setHyperlink(2, 2, QStringLiteral("http://example.com/шапка"));
    ws.setColumnWidth(1, 12);
    ws.setColumnWidth(2, 40);
    ws.columns(3, 3).setNumberFormat(QStringLiteral("0.00"));
    ws.setAutoFilter(parseRange(QStringLiteral("A2:D2")));
    // Freezing at row 3, column 1 keeps rows 1 and 2 in view while the data scrolls.
    ws.freezePanes(CellRef{3, 1});
    PageSetup page;
    page.landscape = true;
    ws.setPageSetup(page);
    ws.range(QStringLiteral("A3:D3")).setBorder(BorderEdge::Bottom, LineStyle::Continuous, BorderWeight::Thin);
    ws.cells(3, 4).setItalic(true);
    ws.setRowHeight(3, 18);
    ws.setText(9, 1, QStringLiteral("Строк: 5"));
    ws.cells(9, 1).changeCharactersFont(0, 6, [](Font& f) { f.bold = true; });
    ws.setFormula(9, 2, QStringLiteral("=2+3"));
    ws.setOutlineSummaryAbove(true);
    Worksheet& other = book.addSheet(QStringLiteral("Прочее"));
    other.setNumber(1, 1, 5);
    other.setFormula(1, 2, QStringLiteral("=A1*2"));
    // The first sheet is made active so that both routes save the same active sheet.
    book.setActiveSheet(1);
    return book;
}

// Rows 3 ... 7 in the format of row 3; rows 4 ... 6 one outline level deep,
// row 5 two; a date in D5.
struct Line {
    // One data row to write, with the outline level it should end up at.
    int row;
    int level;
};
// Row 3 is the frame's formatted row that the other rows copy. The levels 0, 1, 2, 1, 0 are the
// same ones the model route gets from its two groupRows calls.
const Line kLines[] = {{3, 0}, {4, 1}, {5, 2}, {6, 1}, {7, 0}};

// Takes the setter as a parameter, so the model route and the stream route write identical values.
// Column C gets row × 1.5, so row 6 holds 9. Only row 5 gets a value in column D.
void fillLine(const std::function<void(int column, const CellValue&)>& set, int row)
{
    set(1, CellValue::text(QStringLiteral("АРТ-%1").arg(row)));
    set(2, CellValue::text(QStringLiteral("Товар %1").arg(row)));
    set(3, CellValue::number(row * 1.5));
    if (row == 5)
        set(4, CellValue::date(46054));
}

// Builds the same sheet twice: once through the in-memory model, and once through RowStream, which
// writes rows as they are given. The two files are then compared through openpyxl's dump.
TEST(RowStream, WritesTheWorkbookTheModelWrites)
{
    QTemporaryDir dir;
    const QString modelPath = dir.filePath(QStringLiteral("model.xlsx"));
    {
        Workbook book = makeFrame();
        Worksheet& ws = book.sheet(1);
        for (const Line& line : kLines) {
            if (line.row != 3)
                ws.rows(3, 3).copyTo(ws.rows(line.row, line.row));
            fillLine([&](int column, const CellValue& v) { ws.setValue(line.row, column, v); }, line.row);
        }
        // The outer group over rows 4–6 gives level 1, and the inner group over row 5 raises that
        // row to level 2.
        ws.groupRows(4, 6);
        ws.groupRows(5, 5);
        book.saveAs(modelPath);
    }
    const QString streamPath = dir.filePath(QStringLiteral("stream.xlsx"));
    {
        Workbook book = makeFrame();
        RowStream out(book, 1, streamPath);
        for (const Line& line : kLines) {
            // The second argument names the frame row whose format the new row takes, matching the
            // copyTo of the model route.
            StreamRow& row = out.row(line.row, 3);
            fillLine([&](int column, const CellValue& v) { row.setValue(column, v); }, line.row);
            row.setOutlineLevel(line.level);
        }
        // Only finish writes the file; a stream dropped without it leaves nothing behind.
        out.finish();
    }
    const QJsonObject model = readWithOpenpyxl(modelPath);
    const QJsonObject stream = readWithOpenpyxl(streamPath);
    // The whole dumps are compared as JSON text, so any difference shows up in the failure output.
    // The spot checks that follow name what both files are expected to hold.
    EXPECT_EQ(QJsonDocument(stream).toJson().toStdString(), QJsonDocument(model).toJson().toStdString());
    // What both hold, in a few cells.
    const QJsonObject sheet = stream[QStringLiteral("sheets")].toArray()[0].toObject();
    const QJsonObject cells = sheet[QStringLiteral("cells")].toObject();
    EXPECT_EQ(cells[QStringLiteral("A7")].toObject()[QStringLiteral("value")].toString(), QStringLiteral("АРТ-7"));
    EXPECT_EQ(cells[QStringLiteral("C6")].toObject()[QStringLiteral("numberFormat")].toString(), QStringLiteral("0.00"));
    EXPECT_EQ(cells[QStringLiteral("D5")].toObject()[QStringLiteral("date")].toString(), QStringLiteral("2026-02-01 00:00:00"));
    // B9 holds =2+3, and its cached result 5 is what a non-recalculating reader sees.
    EXPECT_EQ(cells[QStringLiteral("B9")].toObject()[QStringLiteral("cached")].toInt(), 5);
    EXPECT_EQ(sheet[QStringLiteral("rows")].toObject()[QStringLiteral("5")].toObject()[QStringLiteral("level")].toInt(), 2);
    EXPECT_EQ(sheet[QStringLiteral("merges")].toArray().first().toString(), QStringLiteral("A1:D1"));
    EXPECT_EQ(cells[QStringLiteral("B2")].toObject()[QStringLiteral("hyperlink")].toString(),
              QStringLiteral("http://example.com/шапка"));
}

// Rows must come in strictly rising order, so repeating row 5 or going back to 4 throws. A column
// beyond kMaxColumns also throws.
TEST(RowStream, RowsOutOfOrderAndMergesOverRowsAreRefused)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.xlsx"));
    {
        Workbook book;
        RowStream out(book, 1, path);
        // This scope ends without finish, so the stream writes nothing even though row 5 was
        // started.
        out.row(5);
        EXPECT_THROW(out.row(5), SheetError);
        EXPECT_THROW(out.row(4), SheetError);
        EXPECT_THROW(out.row(6).setText(kMaxColumns + 1, QStringLiteral("x")), SheetError);
    }
    Workbook merged;
    merged.sheet(1).range(QStringLiteral("A1:A2")).merge();
    // A merge that spans more than one row is refused when the stream is constructed, before any
    // row is written.
    EXPECT_THROW(RowStream(merged, 1, path), SheetError);
    Workbook oneSheet;
    // A book with one sheet has no sheet 2 to stream.
    EXPECT_THROW(RowStream(oneSheet, 2, path), SheetError);
}

TEST(RowStream, NothingIsLeftWithoutFinish)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.xlsx"));
    // Puts an old file at the target path, so the test can prove it is left untouched.
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    {
        Workbook book;
        RowStream out(book, 1, path);
        out.row(1).setText(1, QStringLiteral("новое"));
    }
    // Only the old file remains: the abandoned stream left no temporary file, hidden or not.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("out.xlsx")});
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("old"));
}

} // namespace
} // namespace velmora::sheet
