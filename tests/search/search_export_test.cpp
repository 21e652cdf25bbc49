// The search's rows in a workbook, read back by openpyxl: both layouts'
// headers, widths and formats, text kept as text and prices as numbers,
// the empty result, the numbered names of a day, and the failures.
#include "search_fixture.h"

#include "../common/unprivileged.h"

#include "suppliers/exports/search_export.h"
#include "suppliers/search/supplier_goods_search.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

namespace velmora::exports {
namespace {

using search::test::PriceDbFixture;

// A fixed day, so that the expected file names can spell it out instead of depending on the clock.
const QDate kDay(2024, 3, 5);

// Runs the Python dump script on the saved workbook and returns the first entry of its "sheets"
// array. If the script fails or prints no JSON, this returns an empty object, so later
// expectations fail instead of crashing.
QJsonObject firstSheet(const QString& path)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(VELMORA_TEST_DATA "/../spreadsheet/dump_xlsx.py"), path});
    // EXPECT rather than ASSERT, because gtest's ASSERT macros cannot be used in a function that
    // returns a value.
    EXPECT_TRUE(python.waitForFinished(60000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object().value("sheets").toArray().at(0).toObject();
}

// Wraps one sheet of the dump. A cell missing from "cells" gives an empty object, so its value
// reads as an empty string and its format as "".
struct Sheet {
    QJsonObject dump;
    QJsonObject cell(const QString& a1) const { return dump.value("cells").toObject().value(a1).toObject(); }
    QJsonValue value(const QString& a1) const { return cell(a1).value("value"); }
    // The row's values from A to `last` joined by "|"; numbers marked "#".
    QString row(int r, char last) const
    {
        QStringList values;
        for (char c = 'A'; c <= last; ++c) {
            const QJsonValue v = value(QString(QChar(c)) + QString::number(r));
            // For row 2 of the standard layout, 80 becomes "#80" and the empty description becomes
            // "", which is why the expected strings can end in "|".
            values << (v.isDouble() ? u'#' + QString::number(v.toDouble()) : v.toString());
        }
        return values.join(u'|');
    }
    // Missing columns read as 0, which the width checks below would reject.
    double width(const char* column) const { return dump.value("widths").toObject().value(column).toDouble(); }
    QString format(const QString& a1) const { return cell(a1).value("numberFormat").toString(); }
};

class SearchExportTest : public ::testing::Test {
protected:
    // Offers 1 and 2 contain "Дрель" and are the only ones the drill search finds. Offer 3 is
    // filled only up to its price and is only reached by the catch-all search.
    void SetUp() override
    {
        fixture.addSupplier({QStringLiteral("Альфа"), 1});
        fixture.addSupplier({QStringLiteral("Бета"), 1});
        fixture.addOffer({1, QStringLiteral("Альфа"), QStringLiteral("007"), QStringLiteral("Дрель ударная"), 120.5,
                          QStringLiteral("Китай"), QStringLiteral("есть"), QStringLiteral("мощная"),
                          QStringLiteral("Bosch"), 99.25});
        fixture.addOffer({2, QStringLiteral("Бета"), QStringLiteral("0012"), QStringLiteral("Дрель простая"), 80,
                          QStringLiteral("Россия"), QStringLiteral("10"), {}, QStringLiteral("Зубр"), 3});
        fixture.addOffer({3, QStringLiteral("Бета"), QStringLiteral("П-1"), QStringLiteral("Пила"), 50});
        program = fixture.folder() + QStringLiteral("/program");
    }
    // The search as the grid runs it, its statement kept for the export.
    SearchExportInput search(const QString& text)
    {
        search::SearchState state;
        outcome = search::SearchSupplierGoods(fixture.db(), search::SearchOptions{}, text, state, 1);
        EXPECT_EQ(outcome.status, search::SearchStatus::Opened);
        SearchExportInput input;
        // The pointer stays valid only while `outcome` keeps owning the query, so a later search()
        // call replaces what earlier inputs point to.
        input.query = outcome.query.get();
        input.programFolder = program;
        input.today = kDay;
        return input;
    }
    // Ends in a slash, as the folder path does in the export's error message.
    QString excelFolder() const { return program + QStringLiteral("/Excel/"); }

    PriceDbFixture fixture;
    search::SearchOutcome outcome;
    QString program;
};

TEST_F(SearchExportTest, StandardLayoutWithTheUsersTitlesAndTheDisplayCurrency)
{
    SearchExportInput input = search(QStringLiteral("дрель"));
    // The user's title replaces the default header of column A, as row 1 shows.
    input.titles.ColumnTitleArt = QStringLiteral("Код товара");
    // The currency code appears only in the price header, as "Цена (EUR)".
    input.currencyCode = QStringLiteral("EUR");
    const QString path = ExportSearchToExcel(input);
    // The first export of the day gets no number suffix.
    EXPECT_EQ(path, excelFolder() + "Search_Tovar_05.03.2024.xlsx");

    const Sheet sheet{firstSheet(path)};
    EXPECT_EQ(sheet.dump.value("name").toString(), "Search_Tovar");
    EXPECT_EQ(sheet.row(1, 'I'), "Код товара|Товар|Поставщик|Цена (EUR)|Цена (розн.)|Склад|Страна|Производит.|Описание");
    // In the search's order, by price.
    EXPECT_EQ(sheet.row(2, 'I'), "0012|Дрель простая|Бета|#80|#96|10|Россия|Зубр|");
    // The retail column holds 1.2 times the price in both rows: 80 gives 96, and 120.5 gives
    // 144.6.
    EXPECT_EQ(sheet.row(3, 'I'), "007|Дрель ударная|Альфа|#120.5|#144.6|есть|Китай|Bosch|мощная");
    // The header row plus the two drills; the saw does not match.
    EXPECT_EQ(sheet.dump.value("maxRow").toInt(), 3);
    const std::pair<const char*, double> widths[] = {{"A", 20}, {"B", 50}, {"C", 12}, {"D", 10}, {"E", 10},
                                                    {"F", 8},  {"G", 10}, {"H", 20}, {"I", 10}};
    // Widths are compared with a tolerance of one unit.
    for (const auto& [column, width] : widths)
        EXPECT_NEAR(sheet.width(column), width, 1) << column;
    const QJsonObject font = sheet.cell("D1").value("font").toObject();
    EXPECT_TRUE(font.value("bold").toBool());
    EXPECT_EQ(font.value("size").toDouble(), 10);
    EXPECT_EQ(sheet.cell("B1").value("hAlign").toString(), "center");
    EXPECT_FALSE(sheet.cell("B2").value("font").toObject().value("bold").toBool());
    // Article, name and supplier cells carry the text format "@", so "0012" and "007" keep their
    // leading zeros.
    for (const char* a1 : {"A1", "A2", "B3", "C3"})
        EXPECT_EQ(sheet.format(a1), "@") << a1;
    for (const char* a1 : {"D2", "E3", "F2", "I3"})
        EXPECT_NE(sheet.format(a1), "@") << a1;
}

TEST_F(SearchExportTest, QuorvelLayoutHasTheSuppliersPriceAndNotTheConvertedOne)
{
    // The search result goes straight into the second layout, with no titles or currency set.
    const QString path = ExportSearchToExcelQuorvel(search(QStringLiteral("дрель")));
    const Sheet sheet{firstSheet(path)};
    // Column G is read as a check that the layout stops at six columns.
    EXPECT_EQ(sheet.row(1, 'G'), "Артикул|Производит.|Цена (поставщика)|Товар|Поставщик|Склад|");
    // The price shown is the supplier's own (3 and 99.25), not the 80 and 120.5 of the standard
    // layout.
    EXPECT_EQ(sheet.row(2, 'G'), "0012|Зубр|#3|Дрель простая|Бета|10|");
    EXPECT_EQ(sheet.row(3, 'G'), "007|Bosch|#99.25|Дрель ударная|Альфа|есть|");
    const std::pair<const char*, double> widths[] = {{"A", 15}, {"B", 30}, {"C", 17}, {"D", 50}, {"E", 15}, {"F", 10}};
    for (const auto& [column, width] : widths)
        EXPECT_NEAR(sheet.width(column), width, 1) << column;
    for (const QJsonValue& cell : sheet.dump.value("cells").toObject()) {
        const QJsonValue v = cell.toObject().value("value");
        EXPECT_NE(v.toDouble(), 80.0) << "PriceOut written";
        EXPECT_NE(v.toDouble(), 120.5) << "PriceOut written";
    }
    EXPECT_EQ(sheet.format("B3"), "@");
    EXPECT_NE(sheet.format("C2"), "@") << "the price column is no text";
}

TEST_F(SearchExportTest, AnEmptyResultGivesTheHeaderAloneAndADayNumbersItsFiles)
{
    // An input with no query at all is exported as a sheet with just the header.
    SearchExportInput none;
    none.programFolder = program;
    none.today = kDay;
    const QString first = ExportSearchToExcel(none);
    const Sheet sheet{firstSheet(first)};
    EXPECT_EQ(sheet.dump.value("maxRow").toInt(), 1);
    // Only the first three titles are checked; they are the defaults, since no titles were set.
    EXPECT_EQ(sheet.row(1, 'C'), "Артикул|Товар|Поставщик");

    // A text that matches nothing also leaves the header alone.
    const QString second = ExportSearchToExcel(search(QStringLiteral("нетакоготовара")));
    EXPECT_EQ(Sheet{firstSheet(second)}.dump.value("maxRow").toInt(), 1);
    const QString third = ExportSearchToExcelQuorvel(search(QStringLiteral("пила")));
    // Numbering is per day and shared by both layouts: the Quorvel export after two standard ones
    // is the third file.
    EXPECT_EQ(second, excelFolder() + "Search_Tovar_05.03.2024_2.xlsx");
    EXPECT_EQ(third, excelFolder() + "Search_Tovar_05.03.2024_3.xlsx");
    EXPECT_EQ(QFileInfo(first).fileName(), "Search_Tovar_05.03.2024.xlsx");
}

TEST_F(SearchExportTest, AFolderThatCannotBeMadeOrWrittenIsReportedAndLeavesNothing)
{
    // A file stands where the folder goes.
    QDir().mkpath(program);
    // A plain file named like the folder makes creating the folder fail.
    QFile blocker(program + QStringLiteral("/Excel"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    try {
        ExportSearchToExcel(search(QStringLiteral("дрель")));
        ADD_FAILURE() << "no error";
    } catch (const ExportError& e) {
        // The message ends with the folder path, including its trailing slash.
        EXPECT_EQ(e.message(), "Невозможно создать директорию " + excelFolder());
    }
    // Removed so that the second half can create the real folder.
    QFile::remove(program + QStringLiteral("/Excel"));

    // A folder nobody may write to: the save fails and leaves no file.
    QDir().mkpath(excelFolder());
    // The fixture folder and the program folder are opened first, so that the code run through
    // runUnprivileged can reach the Excel folder.
    velmora::testing::openToEveryone(fixture.folder());
    velmora::testing::openToEveryone(program);
    // Read and enter rights for owner and others, but no write right.
    QFile::setPermissions(excelFolder(), QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther
                                             | QFileDevice::ExeOther);
    SearchExportInput none;
    none.programFolder = program;
    none.today = kDay;
    // The lambda returns true only when the export throws with the save-failure message.
    EXPECT_TRUE(velmora::testing::runUnprivileged([&none] {
        try {
            ExportSearchToExcel(none);
            return false;
        } catch (const ExportError& e) {
            return e.message() == QStringLiteral("Файл не был сохранен!");
        }
    }));
    // Hidden files are listed too, so that a leftover temporary file would also fail the check.
    EXPECT_EQ(QDir(excelFolder()).entryList(QDir::Files | QDir::Hidden), QStringList{});
}

TEST_F(SearchExportTest, AResultLongerThanTheSheetIsRefusedWithItsCountAndWritesNothing)
{
    // "%" finds all three offers, one more than the two rows allowed below.
    SearchExportInput input = search(QStringLiteral("%"));
    // A small limit, so the refusal can be reached with three offers.
    input.sheetRows = 2;
    try {
        ExportSearchToExcel(input);
        ADD_FAILURE() << "no error";
    } catch (const ExportError& e) {
        // The parts of the message are separated by "\r".
        EXPECT_EQ(e.message(),
                  "Товаров в результате поиска: 3.\rНа лист Excel помещается не более 2.\rВыгрузка невозможна!");
    }
    // Not even the Excel folder exists, so the row count is checked before anything is created.
    EXPECT_FALSE(QFileInfo::exists(excelFolder()));
    // Called with only a count, the message reports a limit of 1048575.
    EXPECT_EQ(searchTooLongMessage(1048576),
              "Товаров в результате поиска: 1048576.\rНа лист Excel помещается не более 1048575.\rВыгрузка невозможна!");
}

} // namespace
} // namespace velmora::exports
