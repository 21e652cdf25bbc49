/*
 * Checks the workbook writer from outside: saved files are read back by openpyxl, whose JSON dump
 * readWithOpenpyxl returns, as well as by WorkbookReader and Workbook::open. makeSample builds one
 * workbook carrying the writer's features; sheetNamed and cell pick sheets and cells out of the
 * dump. Further tests cover the results saved with formulas, filled copies of a template that
 * leave the template file byte for byte, failed saves that keep the old file and leave no
 * temporary, the deflate level recorded in the zip, and handing a file over when desktop opening
 * is off.
 */
#include "sheet_test_support.h"
#include "../common/small_disk.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QProcess>
#include <QTemporaryDir>

namespace velmora::sheet {
namespace {

using test::fixture;
using test::readWithOpenpyxl;

QByteArray fileHash(const QString& path)
{
    // A SHA-1 of the content lets a test prove that a file is unchanged, byte for byte.
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1);
}

// The width a file stores for a column of `characters` default-font digits
// (the spreadsheet adds 5 pixels of padding to 7-pixel digits).
double storedWidth(double characters)
{
    // For 40 characters, 40 × 7 + 0.5 = 280.5, which truncates to 280; adding 5 gives 285 pixels.
    // Then 285 / 7 × 256 = 10422.86, truncated to 10422, and 10422 / 256 = 40.7109375, which is
    // the width the file stores.
    const int pixels = int(characters * 7 + 0.5) + 5;
    return double(int(pixels / 7.0 * 256)) / 256;
}

QJsonObject sheetNamed(const QJsonObject& dump, const QString& name)
{
    // A linear search by sheet name. A miss adds a non-fatal failure and returns an empty object,
    // so later lookups on it read as undefined instead of stopping the test.
    for (const QJsonValue& s : dump.value(QStringLiteral("sheets")).toArray())
        if (s.toObject().value(QStringLiteral("name")).toString() == name)
            return s.toObject();
    ADD_FAILURE() << "no sheet " << name.toStdString();
    return {};
}

QJsonObject cell(const QJsonObject& sheet, const char* address)
{
    // A cell missing from the dump gives an empty object, and every value looked up in it is
    // undefined.
    return sheet.value(QStringLiteral("cells")).toObject().value(QString::fromLatin1(address)).toObject();
}

// A workbook with every feature the layer writes. Without the merged title
// the writer streams rows out (inline texts); with it, it writes the whole
// sheet at the end (shared strings): both paths are checked.
Workbook makeSample(bool mergedTitle = true)
{
    // A new Workbook already has sheet 1.
    Workbook book;
    Worksheet& ws = book.sheet(1);
    ws.setName(QStringLiteral("Прайс-лист"));
    ws.setText(1, 1, QStringLiteral("Каталог от 15.03.2024"));
    if (mergedTitle)
        ws.range(QStringLiteral("A1:D1")).merge();
    // The range is styled whether or not it was merged, so every cell of A1:D1 gets the title look
    // in both variants.
    Range title = ws.range(QStringLiteral("A1:D1"));
    title.setBold(true);
    title.setFontSize(14);
    title.setHorizontalAlignment(HAlign::Center);
    title.setFillColorIndex(40);
    ws.setText(3, 1, QStringLiteral("Группа"));
    ws.range(QStringLiteral("A3")).setFontColor(Color::fromBgr(0x0000FF)); // red
    ws.range(QStringLiteral("A3")).setItalic(true);
    ws.range(QStringLiteral("A3")).setUnderline(true);
    ws.range(QStringLiteral("A3")).setFontName(QStringLiteral("Times New Roman"));
    // Rows 4–8 each get B = r × 10.5 and C = r, so row 5 holds 52.5 and 5.
    for (int r = 4; r <= 8; ++r) {
        ws.setText(r, 1, QStringLiteral("Товар %1").arg(r - 3));
        ws.setNumber(r, 2, r * 10.5);
        ws.setNumber(r, 3, r);
    }
    ws.range(QStringLiteral("B4:B8")).setNumberFormat(QStringLiteral("0.00"));
    ws.range(QStringLiteral("A4:C8")).setBorder(BorderEdge::Bottom, LineStyle::Continuous, BorderWeight::Thin);
    // The relative R1C1 formula resolves per row, so D4 becomes =B4*C4.
    ws.range(QStringLiteral("D4:D8")).setFormulaR1C1(QStringLiteral("=RC[-2]*RC[-1]"));
    // Seen from F10, R[-3]C:R[-2]C is F7:F8.
    ws.setFormulaR1C1(10, 6, QStringLiteral("=SUM(R[-3]C:R[-2]C)"));
    // The groups are nested: rows 4 and 8 end at level 1, and rows 5 and 6 at level 2.
    ws.rows(4, 8).group();
    ws.rows(5, 6).group();
    ws.setOutlineSummaryAbove(true);
    ws.setAutoFilter(parseRange(QStringLiteral("A3:D8")));
    ws.setColumnWidth(1, 40);
    ws.setColumnWidth(2, 12.5);
    // A link with display text: the cell shows the text and carries the link.
    ws.setHyperlink(9, 1, QStringLiteral("http://example.com/товар?id=1"), QStringLiteral("ссылка"));
    ws.setValue(9, 2, CellValue::date(45366));
    ws.setText(11, 1, QStringLiteral("Итого: 100 руб."));
    ws.cells(11, 1).changeCharactersFont(8, 3, [](Font& f) { f.bold = true; });
    ws.setRowHeight(3, 25);
    Worksheet& second = book.addSheet(QStringLiteral("Второй"));
    second.setText(1, 1, QStringLiteral("второй лист"));
    second.setValue(2, 1, CellValue::boolean(true));
    // Copies sheet 2 under a new name, so the book has three sheets.
    book.copySheet(2, QStringLiteral("Копия"));
    book.setActiveSheet(1);
    return book;
}

TEST(Writer, IndependentReaderSeesValuesFormulasMergesOutlineAndFonts)
{
    // Runs every check once with the merge and once without, covering both writer routes named
    // above makeSample.
    for (const bool merged : {true, false}) {
    SCOPED_TRACE(merged ? "with a merge" : "without merges");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("проба.xlsx"));
    makeSample(merged).saveAs(path);
    const QJsonObject dump = readWithOpenpyxl(path);
    const QJsonObject ws = sheetNamed(dump, QStringLiteral("Прайс-лист"));
    EXPECT_EQ(cell(ws, "A1").value(QStringLiteral("value")).toString(), QStringLiteral("Каталог от 15.03.2024"));
    if (merged)
        EXPECT_EQ(ws.value(QStringLiteral("merges")).toArray().first().toString(), QStringLiteral("A1:D1"));
    else
        EXPECT_TRUE(ws.value(QStringLiteral("merges")).toArray().isEmpty());
    const QJsonObject titleFont = cell(ws, "A1").value(QStringLiteral("font")).toObject();
    EXPECT_TRUE(titleFont.value(QStringLiteral("bold")).toBool());
    EXPECT_EQ(titleFont.value(QStringLiteral("size")).toDouble(), 14);
    EXPECT_EQ(cell(ws, "A1").value(QStringLiteral("hAlign")).toString(), QStringLiteral("center"));
    // Fill index 40 of the palette comes back as this RGB.
    EXPECT_EQ(cell(ws, "A1").value(QStringLiteral("fill")).toString(), QStringLiteral("FFCC99"));
    const QJsonObject groupFont = cell(ws, "A3").value(QStringLiteral("font")).toObject();
    EXPECT_EQ(groupFont.value(QStringLiteral("color")).toString(), QStringLiteral("FF0000"));
    EXPECT_TRUE(groupFont.value(QStringLiteral("italic")).toBool());
    EXPECT_EQ(groupFont.value(QStringLiteral("underline")).toString(), QStringLiteral("single"));
    EXPECT_EQ(groupFont.value(QStringLiteral("name")).toString(), QStringLiteral("Times New Roman"));
    EXPECT_EQ(cell(ws, "B5").value(QStringLiteral("value")).toDouble(), 52.5);
    EXPECT_EQ(cell(ws, "B5").value(QStringLiteral("numberFormat")).toString(), QStringLiteral("0.00"));
    // The bottom edge of A4:C8 is row 8's.
    EXPECT_EQ(cell(ws, "C8").value(QStringLiteral("border")).toObject().value(QStringLiteral("bottom")).toString(),
              QStringLiteral("thin"));
    // A bottom border on a range goes only on its last row; C5 gets none.
    EXPECT_FALSE(cell(ws, "C5").value(QStringLiteral("border")).toObject().contains(QStringLiteral("bottom")));
    EXPECT_EQ(cell(ws, "D4").value(QStringLiteral("formula")).toString(), QStringLiteral("=B4*C4"));
    EXPECT_EQ(cell(ws, "F10").value(QStringLiteral("formula")).toString(), QStringLiteral("=SUM(F7:F8)"));
    EXPECT_EQ(cell(ws, "A9").value(QStringLiteral("hyperlink")).toString(),
              QStringLiteral("http://example.com/товар?id=1"));
    EXPECT_EQ(cell(ws, "A9").value(QStringLiteral("value")).toString(), QStringLiteral("ссылка"));
    EXPECT_EQ(cell(ws, "B9").value(QStringLiteral("date")).toString(), QStringLiteral("2024-03-15 00:00:00"));
    EXPECT_EQ(cell(ws, "A11").value(QStringLiteral("value")).toString(), QStringLiteral("Итого: 100 руб."));
    const QJsonObject rows = ws.value(QStringLiteral("rows")).toObject();
    EXPECT_EQ(rows.value(QStringLiteral("4")).toObject().value(QStringLiteral("level")).toInt(), 1);
    EXPECT_EQ(rows.value(QStringLiteral("5")).toObject().value(QStringLiteral("level")).toInt(), 2);
    EXPECT_EQ(rows.value(QStringLiteral("8")).toObject().value(QStringLiteral("level")).toInt(), 1);
    EXPECT_EQ(rows.value(QStringLiteral("3")).toObject().value(QStringLiteral("height")).toDouble(), 25);
    // Row 9 has neither a height nor an outline level, so the dump has no entry for it.
    EXPECT_FALSE(rows.contains(QStringLiteral("9")));
    EXPECT_FALSE(ws.value(QStringLiteral("summaryBelow")).toBool()); // summary row above
    EXPECT_EQ(ws.value(QStringLiteral("autofilter")).toString(), QStringLiteral("A3:D8"));
    // Compared exactly to storedWidth, for example 40.7109375 for 40 characters.
    EXPECT_EQ(ws.value(QStringLiteral("widths")).toObject().value(QStringLiteral("A")).toDouble(), storedWidth(40));
    EXPECT_EQ(ws.value(QStringLiteral("widths")).toObject().value(QStringLiteral("B")).toDouble(), storedWidth(12.5));
    EXPECT_EQ(dump.value(QStringLiteral("active")).toString(), QStringLiteral("Прайс-лист"));
    const QJsonObject copy = sheetNamed(dump, QStringLiteral("Копия"));
    EXPECT_EQ(cell(copy, "A1").value(QStringLiteral("value")).toString(), QStringLiteral("второй лист"));
    EXPECT_TRUE(cell(copy, "A2").value(QStringLiteral("value")).toBool());
    // Partial bold survives as rich text: our reader joins the runs.
    EXPECT_EQ(WorkbookReader(path).readSheet(1).values.text(11, 1), QStringLiteral("Итого: 100 руб."));
    }
}

TEST(Writer, OwnReaderReadsBackWithCachedResults)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("проба.xlsx"));
    Workbook book = makeSample();
    book.sheet(1).setNumber(7, 6, 2);
    book.sheet(1).setNumber(8, 6, 3);
    // The value is set before the formula, so it is kept as the formula's saved result. The reader
    // then returns both the formula and 5.
    book.sheet(1).setValue(10, 6, CellValue::number(5)); // the cached result
    book.sheet(1).setFormula(10, 6, QStringLiteral("=SUM(F7:F8)"));
    book.saveAs(path);
    WorkbookReader reader(path);
    EXPECT_EQ(reader.sheetNames(),
              (QStringList{QStringLiteral("Прайс-лист"), QStringLiteral("Второй"), QStringLiteral("Копия")}));
    const SheetData data = reader.readSheet(1);
    EXPECT_EQ(data.formula(10, 6), QStringLiteral("=SUM(F7:F8)"));
    EXPECT_EQ(data.values.number(10, 6), 5);
    EXPECT_EQ(data.values.type(9, 2), CellType::Date);
    EXPECT_EQ(data.hyperlink(9, 1), QStringLiteral("http://example.com/товар?id=1"));
    EXPECT_EQ(data.values.text(4, 1), QStringLiteral("Товар 1"));
    // The last used cell is the highest row in use (11, from A11) paired with the highest column
    // in use (6, from the F cells).
    EXPECT_EQ(data.info.lastUsedCell, (CellRef{11, 6}));
    // And the model reopens it with its formats.
    Workbook again = Workbook::open(path);
    EXPECT_TRUE(again.sheet(1).style(1, 1).font.bold);
    EXPECT_EQ(again.sheet(1).outlineLevel(5), 2);
    EXPECT_TRUE(again.sheet(1).outlineSummaryAbove());
    EXPECT_EQ(again.sheet(1).columnWidth(1), 40);
    EXPECT_EQ(again.sheet(1).style(3, 1).font.color, Color::fromBgr(0x0000FF));
}

// A reader that does not recalculate (openpyxl with data_only, a mail
// preview) shows the result saved with each formula: worked out by the
// writer for the forms the workbooks use, the value the cell holds for
// any other.
TEST(Writer, FormulasAreSavedWithTheirResults)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("итоги.xlsx"));
    Workbook book;
    Worksheet& ws = book.sheet(1);
    // Lines: price in B, quantity in C, their product in D; totals below.
    const QVariant prices[] = {12.5, QVariant(), QStringLiteral("3"), QStringLiteral("нет"), 19.99};
    const double quantities[] = {2, 4, 2, 1, 3};
    for (int i = 0; i < 5; ++i) {
        const int row = i + 1;
        // Text goes in as text. An invalid QVariant leaves column B of that row empty.
        if (prices[i].typeId() == QMetaType::QString)
            ws.setText(row, 2, prices[i].toString());
        else if (prices[i].isValid())
            ws.setNumber(row, 2, prices[i].toDouble());
        ws.setNumber(row, 3, quantities[i]);
        ws.setFormulaR1C1(row, 4, QStringLiteral("=RC[-2]*RC[-1]"));
    }
    ws.setText(6, 2, QStringLiteral("Сумма"));
    // AD10 and AD11 refer to each other, which gives the circle case E10.
    ws.setFormula(10, 30, QStringLiteral("=AD11"));
    ws.setFormula(11, 30, QStringLiteral("=AD10"));
    const struct {
        const char* cell;
        const char* formula;
        QVariant cached;
    } cases[] = {
        {"E1", "=SUM(D1:D3)", 31.0},                // 12.5 × 2 + 0 (no price) + "3" × 2
        {"E2", "=SUM(D1:D5)", "#VALUE!"},           // "нет" × 1 is no number, and the sum passes it on
        {"E3", "=SUBTOTAL(9,B6:D6,D1:D3,E4)", 31.0}, // the text and the other subtotal are left out
        {"E4", "=SUBTOTAL(9,D1:D2)", 25.0},
        {"E5", "=SUM(D5)+D1/2-(1+2*3)", 59.97 + 12.5 - 7},
        {"E6", "=-D1*1E+2/4", -625.0},
        {"E7", "=D1/C2/0", "#DIV/0!"},
        {"E8", "=B6", "Сумма"},                     // a reference to a text shows the text
        {"E9", "=F1", 0.0},                         // and to an empty cell 0
        {"E10", "=AD10", 0.0},                      // a circle: the value the cell holds
        {"E11", "=TODAY()", 0.0},                   // another function: likewise
        {"E12", "=Прочее!A1*2", 0.0},               // another sheet: likewise
    };
    // Each formula is placed through a range given in A1 form.
    for (const auto& c : cases)
        ws.range(QString::fromLatin1(c.cell)).setFormula(QString::fromUtf8(c.formula));
    book.saveAs(path);

    const QJsonObject sheet = readWithOpenpyxl(path).value(QStringLiteral("sheets")).toArray().first().toObject();
    EXPECT_EQ(cell(sheet, "D1").value(QStringLiteral("cached")).toDouble(), 25);
    EXPECT_EQ(cell(sheet, "D2").value(QStringLiteral("cached")).toDouble(), 0) << "an empty price is 0";
    EXPECT_EQ(cell(sheet, "D4").value(QStringLiteral("cached")).toString(), QStringLiteral("#VALUE!"));
    // Texts are compared exactly. Numbers are compared within 1e-9, because sums such as 59.97 +
    // 12.5 - 7 are not exact in doubles.
    for (const auto& c : cases) {
        const QJsonValue cached = cell(sheet, c.cell).value(QStringLiteral("cached"));
        if (c.cached.typeId() == QMetaType::QString)
            EXPECT_EQ(cached.toString(), c.cached.toString()) << c.cell << " " << c.formula;
        else
            EXPECT_NEAR(cached.toDouble(), c.cached.toDouble(), 1e-9) << c.cell << " " << c.formula;
    }
}

TEST(Templates, RichTextRunsSurviveOpeningAndSaving)
{
    Workbook book = Workbook::open(fixture(QStringLiteral("sample.xlsx")));
    // Run start and length count characters: 0 + 6 for the first run, then 4 from position 6.
    const std::vector<RichRun> runs = book.sheet(1).richText(4, 2); // "Объеди" bold, "нено" plain
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].start, 0);
    EXPECT_EQ(runs[0].length, 6);
    EXPECT_TRUE(runs[0].font.bold);
    EXPECT_EQ(runs[1].start, 6);
    EXPECT_FALSE(runs[1].font.bold);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("rich.xlsx"));
    book.saveAs(path);
    // The two runs survive a save and a second open with the same split.
    const std::vector<RichRun> again = Workbook::open(path).sheet(1).richText(4, 2);
    ASSERT_EQ(again.size(), 2u);
    EXPECT_TRUE(again[0].font.bold);
    EXPECT_EQ(again[1].length, 4);
}

TEST(Templates, FilledCopyKeepsTheTemplatesCellsStylesMergesAndWidths)
{
    QTemporaryDir dir;
    const QString templateFile = dir.filePath(QStringLiteral("template.xlsx"));
    // The template is copied into the temporary folder, so its hash can be taken and saving over
    // it tried without touching the fixture.
    ASSERT_TRUE(QFile::copy(fixture(QStringLiteral("template.xlsx")), templateFile));
    const QByteArray before = fileHash(templateFile);

    // The lookup is given the .xls name while only template.xlsx sits in the folder. A name with
    // no matching file throws, as the last check shows.
    Workbook book = Workbook::openTemplate(templatePath(dir.path(), QStringLiteral("template.xls")));
    Worksheet& ws = book.sheet(1);
    EXPECT_EQ(ws.name(), QStringLiteral("Заказ"));
    EXPECT_EQ(ws.value(1, 1).toText(), QStringLiteral("Заказ №"));
    EXPECT_TRUE(ws.pageSetup().landscape);
    // Row 3 repeats at the top of every printed page.
    EXPECT_EQ(ws.pageSetup().repeatRows, std::make_optional(std::make_pair(3, 3)));
    ws.setName(QStringLiteral("Заказ 7 от 15.03.2024"));
    ws.setText(1, 1, QStringLiteral("Заказ № 7"));
    for (int line = 0; line < 3; ++line) {
        const int r = 4 + line;
        // Three passes fill rows 4–6 with data copies of the template row. Row 4 gets 10.25 and
        // row 6 gets 30.75. A spare copy is left in row 7.
        ws.insertRowCopy(r, r + 1);
        ws.setNumber(r, 1, line + 1);
        ws.setText(r, 2, QStringLiteral("АРТ-%1").arg(line + 1));
        ws.setText(r, 3, QStringLiteral("Товар"));
        ws.setNumber(r, 4, 10.25 * (line + 1));
    }
    ws.deleteRows(7); // the spare copy of the data row
    // Seen from D8, R[-4]C:R[-2]C is D4:D6.
    ws.setFormulaR1C1(8, 4, QStringLiteral("=SUM(R[-4]C:R[-2]C)"));
    // A workbook opened as a template refuses to be saved to its own template file.
    EXPECT_THROW(book.saveAs(templateFile), SheetError); // never over the template
    const QString output = dir.filePath(QStringLiteral("Заказ 7.xlsx"));
    book.saveAs(output);
    // The template's hash is unchanged after both saves.
    EXPECT_EQ(fileHash(templateFile), before);

    const QJsonObject sheet = sheetNamed(readWithOpenpyxl(output), QStringLiteral("Заказ 7 от 15.03.2024"));
    EXPECT_EQ(cell(sheet, "A1").value(QStringLiteral("value")).toString(), QStringLiteral("Заказ № 7"));
    const QJsonObject titleFont = cell(sheet, "A1").value(QStringLiteral("font")).toObject();
    EXPECT_EQ(titleFont.value(QStringLiteral("name")).toString(), QStringLiteral("Arial"));
    EXPECT_EQ(titleFont.value(QStringLiteral("size")).toDouble(), 14);
    EXPECT_TRUE(titleFont.value(QStringLiteral("bold")).toBool());
    EXPECT_EQ(titleFont.value(QStringLiteral("color")).toString(), QStringLiteral("FF0000"));
    EXPECT_EQ(sheet.value(QStringLiteral("merges")).toArray().first().toString(), QStringLiteral("A1:D1"));
    EXPECT_EQ(cell(sheet, "B3").value(QStringLiteral("value")).toString(), QStringLiteral("Артикул"));
    EXPECT_EQ(cell(sheet, "B3").value(QStringLiteral("fill")).toString(), QStringLiteral("FFFF00"));
    EXPECT_EQ(cell(sheet, "C3").value(QStringLiteral("border")).toObject().value(QStringLiteral("left")).toString(),
              QStringLiteral("thin"));
    const QJsonObject widths = sheet.value(QStringLiteral("widths")).toObject();
    // The template's own stored widths (openpyxl writes them as given).
    EXPECT_NEAR(widths.value(QStringLiteral("C")).toDouble(), 40, 0.01);
    EXPECT_NEAR(widths.value(QStringLiteral("A")).toDouble(), 5, 0.01);
    EXPECT_NEAR(widths.value(QStringLiteral("B")).toDouble(), 20, 0.01);
    EXPECT_EQ(sheet.value(QStringLiteral("rows")).toObject().value(QStringLiteral("3")).toObject()
                  .value(QStringLiteral("height")).toDouble(), 30);
    for (const char* address : {"B4", "B5", "B6"}) {
        SCOPED_TRACE(address);
        EXPECT_TRUE(cell(sheet, address).value(QStringLiteral("font")).toObject().value(QStringLiteral("italic")).toBool());
        EXPECT_EQ(cell(sheet, address).value(QStringLiteral("border")).toObject().value(QStringLiteral("left")).toString(),
                  QStringLiteral("thin"));
    }
    EXPECT_EQ(cell(sheet, "D6").value(QStringLiteral("numberFormat")).toString(), QStringLiteral("0.00"));
    EXPECT_EQ(cell(sheet, "D6").value(QStringLiteral("value")).toDouble(), 30.75);
    EXPECT_TRUE(cell(sheet, "B7").value(QStringLiteral("value")).isUndefined());
    EXPECT_EQ(cell(sheet, "D8").value(QStringLiteral("formula")).toString(), QStringLiteral("=SUM(D4:D6)"));
    // How it prints survives too.
    const QJsonObject page = sheet.value(QStringLiteral("page")).toObject();
    EXPECT_EQ(page.value(QStringLiteral("orientation")).toString(), QStringLiteral("landscape"));
    EXPECT_EQ(page.value(QStringLiteral("paperSize")).toInt(), 9);
    EXPECT_TRUE(page.value(QStringLiteral("fitToPage")).toBool());
    // One page wide is the format's default, which a file may leave out.
    const QJsonValue width = page.value(QStringLiteral("fitToWidth"));
    EXPECT_TRUE(width.isNull() || width.toInt() == 1);
    EXPECT_EQ(page.value(QStringLiteral("fitToHeight")).toInt(), 0);
    // The row range may carry $ signs, so they are stripped before 3:3 is compared with
    // repeatRows.
    EXPECT_EQ(page.value(QStringLiteral("titleRows")).toString().remove(u'$'), QStringLiteral("3:3"));
    EXPECT_EQ(page.value(QStringLiteral("marginLeft")).toDouble(), 0.5);
    EXPECT_TRUE(page.value(QStringLiteral("centered")).toBool());
    EXPECT_THROW(templatePath(dir.path(), QStringLiteral("нет.xls")), SheetError);
}

TEST(Saving, FailedSavesLeaveNoPartialFileAndKeepTheOldOne)
{
    QTemporaryDir dir;
    Workbook book = makeSample();
    const QString missing = dir.filePath(QStringLiteral("нет папки/книга.xlsx"));
    // The folder does not exist: the save throws and creates no file at that path.
    EXPECT_THROW(book.saveAs(missing), SheetError);
    EXPECT_FALSE(QFileInfo::exists(missing));
    EXPECT_THROW(book.saveAs(dir.path()), SheetError); // a folder, not a file

    const QString path = dir.filePath(QStringLiteral("книга.xlsx"));
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("старое содержимое");
    old.close();
    // A folder with the target's name blocks the save to that path.
    QDir(dir.path()).mkdir(QStringLiteral("занято.xlsx"));
    EXPECT_THROW(book.saveAs(dir.filePath(QStringLiteral("занято.xlsx"))), SheetError);
    // A normal save over a plain file replaces it; the sample's three sheets are there afterwards.
    book.saveAs(path); // replaces the old file
    EXPECT_EQ(WorkbookReader(path).sheetCount(), 3);
    // Nothing else is left in the folder: no temporary files.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("книга.xlsx")});
}

// A disk that fills while the workbook is written: the message names the
// file that was to be saved (not its temporary) and says why in Russian;
// the old file stays byte for byte and no temporary is left.
TEST(Saving, ADiskWithoutRoomIsSaidAndTheOldFileKept)
{
    QTemporaryDir dir;
    // Mounts a small file system at this path. Where mounting is not permitted, the test is
    // skipped rather than failed.
    const testing::SmallDisk disk(dir.filePath(QStringLiteral("диск")));
    if (!disk.mounted())
        GTEST_SKIP() << "no right to mount a file system here";
    const QString path = dir.filePath(QStringLiteral("диск/книга.xlsx"));
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("старое содержимое");
    old.close();
    const QByteArray before = fileHash(path);
    // Leaves no free room, so the save runs out of space while writing.
    disk.leaveRoom(0);

    // The exact message is compared inside catch. A save that goes through is recorded as a
    // failure.
    try {
        makeSample().saveAs(path);
        ADD_FAILURE() << "saved on a full disk";
    } catch (const SheetError& error) {
        EXPECT_EQ(error.message(),
                  QStringLiteral("Не удалось записать книгу \"") + path +
                      QStringLiteral("\": на диске нет места. Освободите место на диске и повторите."));
    }
    EXPECT_EQ(fileHash(path), before);
    EXPECT_EQ(QDir(QFileInfo(path).path()).entryList(QDir::Files), QStringList{QStringLiteral("книга.xlsx")});
}

// Saving lowers libxlsxwriter's deflate level: the zip records the level
// class of each part in its flags (0x4: fast).
TEST(Saving, PartsAreDeflatedAtTheFastLevel)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("книга.xlsx"));
    makeSample().saveAs(path);
    // Python's zipfile lists each part with its compression method and bits 1–2 of the
    // general-purpose flags. Method 8 is deflate, so every line must end in " 8 4".
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys, zipfile\n"
                                 "for i in zipfile.ZipFile(sys.argv[1]).infolist():\n"
                                 "    print(i.filename, i.compress_type, i.flag_bits & 0x6)\n"),
                  path});
    // Waits at most 60 seconds for the script to finish.
    ASSERT_TRUE(python.waitForFinished(60000));
    const QStringList parts = QString::fromUtf8(python.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    // No output means the script failed, so its error output is printed.
    ASSERT_FALSE(parts.isEmpty()) << python.readAllStandardError().toStdString();
    for (const QString& part : parts)
        EXPECT_TRUE(part.endsWith(QLatin1String(" 8 4"))) << part.toStdString();
}

TEST(HandOver, SavesAndReportsThePathWhenOpeningIsOff)
{
    // With opening off, handOverVisible only saves the file. It reports the absolute path and
    // opened = false, and openInDesktop also returns false.
    setDesktopOpeningEnabled(false);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Заказ.xlsx"));
    const HandOver result = handOverVisible(makeSample(), path);
    EXPECT_FALSE(result.opened);
    EXPECT_EQ(result.savedPath, QFileInfo(path).absoluteFilePath());
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_FALSE(openInDesktop(path));
    setDesktopOpeningEnabled(true); // a batch run has no desktop to open in
    EXPECT_FALSE(handOverVisible(makeSample(), path).opened);
    // Opening is switched off again so that no later call tries to open a desktop.
    setDesktopOpeningEnabled(false);
    // The .xls extension is replaced by .xlsx, and a name that already ends in .xlsx is kept as it
    // is.
    EXPECT_EQ(xlsxNameFor(QStringLiteral("Заказ 5.xls")), QStringLiteral("Заказ 5.xlsx"));
    EXPECT_EQ(xlsxNameFor(QStringLiteral("a.xlsx")), QStringLiteral("a.xlsx"));
}

} // namespace
} // namespace velmora::sheet
