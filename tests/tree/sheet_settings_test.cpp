/*
 * Tests for the supplier price-list setup code against fresh in-memory databases from
 * SupplierDatabases, whose priceDb holds the AllPostavSetup list rows and AllPostavPage sheet
 * rows. One group reconciles a list's sheet rows with the worksheet names of its workbook. Another
 * group changes or renames single sheet rows. Other tests turn column specs to and from selector
 * choices and save a whole settings form, including renames and the conversion factor. The rest
 * build the list's info text. Each test builds its own databases, so no state passes between
 * tests.
 */
#include "tree_test_support.h"

#include "platform/db/day_numbers.h"
#include "platform/spreadsheet/cell_ref.h"
#include "suppliers/setup/column_picking.h"
#include "suppliers/setup/price_list_settings.h"
#include "suppliers/setup/sheet_settings.h"
#include "suppliers/tree/price_lists.h"

#include <gtest/gtest.h>

using namespace velmora;
using velmora::testing::SupplierDatabases;

namespace {

// The name holds a single quote, double quotes and Cyrillic letters, so every query that takes a
// list name must carry them through intact.
const QString kName = QStringLiteral("O'Neil \"Ёлка\"");

TEST(SyncSheets, KeepsMatchingRowsAddsNewWorksheetsDropsTheRest)
{
    SupplierDatabases d;
    d.addList(1, kName);
    d.addSheet(kName, QStringLiteral("S2"), 305);
    d.addSheet(kName, QStringLiteral("S3"), 4);
    // Hiding the list and setting a wrong sheet count lets the test see the sync write both back:
    // visible again, and the count of worksheets passed in.
    d.exec(d.priceDb, QStringLiteral("UPDATE AllPostavSetup SET PostavVisible = 0, SheetCount = 7"));

    // The last argument is the currency given to newly added rows, which is why S1 reads back with
    // Valuta 2.
    const SheetSyncResult r = SyncSheetsWithWorkbook(d.priceDb, kName, QStringLiteral("/x/Прайс.xlsx"),
                                                     {QStringLiteral("S1"), QStringLiteral("S2")}, 2);
    EXPECT_EQ(r.added, QStringList({"S1"}));
    EXPECT_EQ(r.kept, QStringList({"S2"}));
    EXPECT_EQ(r.removed, QStringList({"S3"}));

    // Rows come back ordered by sheet name, so the new S1 comes before the kept S2.
    const std::vector<SheetSettings> rows = ReadSheets(d.priceDb, kName);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].SheetName, "S1");
    for (qint64 spec : rows[0].columns)
        EXPECT_EQ(spec, 0);
    EXPECT_EQ(rows[0].Nacen, 0);
    EXPECT_EQ(rows[0].PriceSet, 0);
    EXPECT_EQ(rows[0].Obrab, "");
    EXPECT_EQ(rows[0].TovarPrefiks, "");
    EXPECT_EQ(rows[0].Valuta, 2);
    // Added rows get a real currency, so no sheet row is left with a NULL Valuta.
    EXPECT_EQ(d.count(d.priceDb, QStringLiteral("SELECT count(*) FROM AllPostavPage WHERE Valuta IS NULL")), 0);
    EXPECT_EQ(rows[1].SheetName, "S2");
    // A kept row keeps its old settings; only missing names are added with zero specs.
    EXPECT_EQ(rows[1].spec(SheetField::Art), 305);
    EXPECT_EQ(rows[1].Nacen, 7);

    const PriceListRow list = *FindPriceList(d.priceDb, kName);
    EXPECT_EQ(list.Path, "/x/Прайс.xlsx");
    EXPECT_EQ(list.SheetCount, 2);
    EXPECT_TRUE(list.PostavVisible);
}

TEST(SyncSheets, RowsTheLoaderWouldReadAreKept)
{
    const struct {
        QStringList existing;
        QStringList worksheets;
        QStringList added;
        QStringList removed;
        // Most cases read an .xlsx path; the CSV case gives its own file name, because a CSV sheet
        // is named after its file.
        const char* file = "/x.xlsx";
    } cases[] = {
        // A "[text]" row reads every worksheet whose name holds the text,
        // and stays when none does now.
        {{"[прайс]"}, {"Лист1", "Прайс-лист 2012", "ПРАЙС 2"}, {"Лист1"}, {}},
        {{"[склад]"}, {"Лист1", "Прайс"}, {"Лист1", "Прайс"}, {}},
        // The only worksheet of a file is read by the first row when no row
        // names it.
        {{"Старый лист"}, {"price_0312"}, {}, {}},
        // A workbook that lost a sheet loses its row, also when one sheet is left.
        {{"Акции", "Прайс"}, {"Прайс"}, {}, {"Акции"}},
        {{"Акции", "Прайс", "Склад"}, {"Прайс", "Склад"}, {}, {"Акции"}},
        // A CSV file's sheet is named after the file: its rows all stay.
        {{"price_0311", "price_0312"}, {"price_0313"}, {}, {}, "/x/price_0313.csv"},
        // Names compare without case and surrounding blanks.
        {{"лист1 "}, {"Лист1", "Лист2"}, {"Лист2"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.existing.join(u',').toStdString());
        SupplierDatabases d;
        d.addList(1, kName);
        for (const QString& sheet : c.existing)
            d.addSheet(kName, sheet);
        // Currency 0 is passed because these cases only check which names are added and removed.
        const SheetSyncResult r = SyncSheetsWithWorkbook(d.priceDb, kName, QString::fromUtf8(c.file), c.worksheets, 0);
        EXPECT_EQ(r.added, c.added);
        EXPECT_EQ(r.removed, c.removed);
    }
}

// Each setter changes one field of one named sheet row and returns false when no row has that
// name.
TEST(SheetColumns, SingleValueUpdatesReachOnlyTheirRow)
{
    SupplierDatabases d;
    d.addList(1, kName);
    // The quotes in the sheet name check that the setters carry them through.
    d.addSheet(kName, QStringLiteral("Лист 'A'"));
    d.addSheet(kName, QStringLiteral("Лист B"));
    const QString sheet = QStringLiteral("Лист 'A'");
    EXPECT_TRUE(SetSheetColumnSpec(d.priceDb, kName, sheet, SheetField::Description, 100000004));
    EXPECT_TRUE(SetSheetColumnSpec(d.priceDb, kName, sheet, SheetField::Art, 305));
    EXPECT_TRUE(SetSheetValuta(d.priceDb, kName, sheet, 7));
    EXPECT_TRUE(SetSheetNacen(d.priceDb, kName, sheet, -10));
    EXPECT_TRUE(SetSheetPriceSet(d.priceDb, kName, sheet, 6));
    EXPECT_TRUE(SetSheetPrefix(d.priceDb, kName, sheet, QStringLiteral("\"Ёлка\"")));
    EXPECT_FALSE(SetSheetNacen(d.priceDb, kName, QStringLiteral("Нет листа"), 1));

    const SheetSettings a = *ReadSheet(d.priceDb, kName, sheet);
    EXPECT_EQ(a.spec(SheetField::Description), 100000004);
    EXPECT_EQ(a.spec(SheetField::Art), 305);
    // Tovar was not set here, so 2 is the value the row already had; the setters leave other
    // fields untouched.
    EXPECT_EQ(a.spec(SheetField::Tovar), 2);
    EXPECT_EQ(a.Valuta, 7);
    EXPECT_EQ(a.Nacen, -10);
    EXPECT_EQ(a.PriceSet, 6);
    EXPECT_EQ(a.TovarPrefiks, "\"Ёлка\"");
    const SheetSettings b = *ReadSheet(d.priceDb, kName, QStringLiteral("Лист B"));
    EXPECT_EQ(b.spec(SheetField::Art), 0);
    // The second sheet keeps its own values, including currency 1, so the updates touched only the
    // named row.
    EXPECT_EQ(b.Valuta, 1);
    // A field's database column is its name with a Column_ prefix.
    EXPECT_EQ(SheetFieldColumn(SheetField::TextNoName), "Column_TextNoName");
}

TEST(SheetRename, RefusesEmptyAndTakenNames)
{
    SupplierDatabases d;
    d.addList(1, kName);
    d.addSheet(kName, QStringLiteral("S1"), 3);
    d.addSheet(kName, QStringLiteral("S2"));
    EXPECT_EQ(RenameSheet(d.priceDb, kName, "S1", ""), SheetRenameResult::EmptyName);
    // The taken-name check ignores case: "s2" clashes with the existing "S2".
    EXPECT_EQ(RenameSheet(d.priceDb, kName, "S1", "s2"), SheetRenameResult::NameTaken);
    EXPECT_EQ(RenameSheet(d.priceDb, kName, "S1", "S1"), SheetRenameResult::Unchanged);
    EXPECT_EQ(RenameSheet(d.priceDb, kName, "S9", "S8"), SheetRenameResult::NoSuchSheet);
    // A rename keeps the row's settings; here Art spec 3 moves to the new name.
    EXPECT_EQ(RenameSheet(d.priceDb, kName, "S1", "[прайс]"), SheetRenameResult::Renamed);
    EXPECT_EQ(ReadSheet(d.priceDb, kName, "[прайс]")->spec(SheetField::Art), 3);
    // Only a name in square brackets counts as a pattern; a lone closing bracket does not.
    EXPECT_TRUE(IsSheetNamePattern("[прайс]"));
    EXPECT_FALSE(IsSheetNamePattern("прайс]"));
}

// Specs 0 to 26 select the list item with the same index (0 is "Нет", 1 to 26 are A to Z). Any
// other spec selects item 27 and shows its text there. Each two-digit group names a column, so 305
// is C+E, and 100000003 is column 3 shown as "C (Hiper)".
TEST(ColumnSelectors, SpecsShowAsTheirItem)
{
    const struct {
        qint64 spec;
        int index;
        const char* extra;
    } cases[] = {
        {0, 0, ""}, {3, 3, ""}, {26, 26, ""}, {27, 27, "AA"}, {305, 27, "C+E"},
        {30506, 27, "C+E+F"}, {100000003, 27, "C (Hiper)"},
    };
    for (const auto& c : cases) {
        const SelectorChoice choice = SelectorChoiceForSpec(c.spec);
        EXPECT_EQ(choice.index, c.index) << c.spec;
        EXPECT_EQ(choice.extraText, QString::fromUtf8(c.extra)) << c.spec;
    }
    EXPECT_EQ(sheet::columnChoiceItems().size(), 27);
    EXPECT_EQ(sheet::columnChoiceItems().first(), "Нет");
    EXPECT_EQ(sheet::columnChoiceItems().last(), "Z");

    // A currency of 7 selects the column item and shows B, so the currency is read from a sheet
    // column; 3 is a fixed choice at its own index.
    EXPECT_EQ(SelectorChoiceForValuta(7).index, kCurrencyColumnItem);
    EXPECT_EQ(SelectorChoiceForValuta(7).extraText, "B");
    EXPECT_EQ(SelectorChoiceForValuta(3).index, 3);
    EXPECT_EQ(CurrencySelectorItems().size(), 5);
}

// Joining appends the new column as two more digits: 3 then 5 gives 3*100+5 = 305, then 30506. A
// fourth join is refused and leaves the spec as it was.
TEST(ColumnSelectors, JoiningStopsAtThreeColumns)
{
    JoinResult r = JoinColumnSpec(0, 3);
    EXPECT_EQ(r.spec, 3);
    r = JoinColumnSpec(r.spec, 5);
    EXPECT_EQ(r.spec, 305);
    r = JoinColumnSpec(r.spec, 6);
    EXPECT_EQ(r.spec, 30506);
    EXPECT_FALSE(r.refused);
    r = JoinColumnSpec(r.spec, 7);
    EXPECT_TRUE(r.refused);
    EXPECT_EQ(r.spec, 30506);
    // A Hiper spec is not joined but replaced by the new column, while 27 (AA) is joined like any
    // column: 27*100+2 = 2702.
    EXPECT_EQ(JoinColumnSpec(100000003, 4).spec, 4);
    EXPECT_EQ(JoinColumnSpec(27, 2).spec, 2702);
    EXPECT_EQ(JoinRefusedText(), "Можно объединить только 3 колонки!");
}

// A link already on the cell wins. Otherwise the first argument of a HYPERLINK or ГИПЕРССЫЛКА
// formula is used, with either a comma or a semicolon as separator. Other formulas and empty cells
// give no link.
TEST(ColumnSelectors, PickedCellLinks)
{
    EXPECT_EQ(PickedCellLink("http://a/1", "=HYPERLINK(\"http://b\")"), "http://a/1");
    EXPECT_EQ(PickedCellLink("", "=HYPERLINK(\"http://b/2\",\"текст\")"), "http://b/2");
    EXPECT_EQ(PickedCellLink("", "=ГИПЕРССЫЛКА(\"http://c/3\";\"текст\")"), "http://c/3");
    EXPECT_EQ(PickedCellLink("", "=SUM(A1:A2)"), "");
    EXPECT_EQ(PickedCellLink("", ""), "");
}

// The fixture has two lists so a rename can clash. It hides them and sets factor 2.5, so a save
// must visibly change both. The eight column texts follow the order of the sheet fields.
struct SaveTest : ::testing::Test {
    SupplierDatabases d;
    PriceListSettingsInput input;

    void SetUp() override
    {
        d.addList(1, QStringLiteral("Альфа"));
        d.addList(2, QStringLiteral("Бета"));
        d.addSheet(QStringLiteral("Альфа"), QStringLiteral("Лист1"));
        d.exec(d.priceDb, QStringLiteral("UPDATE AllPostavSetup SET PriceConversion = 2.5, PostavVisible = 0"));
        input.id = 1;
        input.name = QStringLiteral("Альфа");
        input.path = QStringLiteral("/data/альфа.xls");
        input.sheet = QStringLiteral("Лист1");
        input.columnTexts = {"C+E", "B", "Нет", "AA", "", "F", "D (Hiper)", "G+H+I"};
    }
};

TEST_F(SaveTest, StoresPathFactorAndTheEightSpecs)
{
    // An empty factor text saves as 1.0.
    input.conversionText = QStringLiteral("");
    const SaveOutcome out = SavePriceListSettings(d.priceDb, d.orderDb, input);
    EXPECT_TRUE(out.saved);
    EXPECT_TRUE(out.message.isEmpty());
    const PriceListRow row = *FindPriceListById(d.priceDb, 1);
    EXPECT_EQ(row.Path, "/data/альфа.xls");
    EXPECT_EQ(row.PriceConversion, 1.0);
    EXPECT_TRUE(row.PostavVisible);
    const SheetSettings s = *ReadSheet(d.priceDb, "Альфа", "Лист1");
    // Each text becomes its spec: "C+E" is 305, "AA" is 27, "Нет" and "" are 0, "D (Hiper)" is
    // 100000004 and "G+H+I" is 70809.
    const std::array<qint64, kSheetFieldCount> expected{305, 2, 0, 27, 0, 6, 100000004, 70809};
    EXPECT_EQ(s.columns, expected);
}

TEST_F(SaveTest, DecimalCommaAndBadFactor)
{
    input.conversionText = QStringLiteral("1,25");
    EXPECT_TRUE(SavePriceListSettings(d.priceDb, d.orderDb, input).saved);
    EXPECT_EQ(FindPriceListById(d.priceDb, 1)->PriceConversion, 1.25);
    // A refused factor does not stop the save: the rest is stored, the old 1.25 stays, and the
    // message says so.
    for (const char* refused : {"abc", "0", "-2"}) {
        input.conversionText = QString::fromUtf8(refused);
        const SaveOutcome out = SavePriceListSettings(d.priceDb, d.orderDb, input);
        EXPECT_TRUE(out.saved);
        EXPECT_TRUE(out.message.endsWith(QStringLiteral("Сохранено прежнее значение."))) << out.message.toStdString();
        EXPECT_EQ(FindPriceListById(d.priceDb, 1)->PriceConversion, 1.25) << refused;
    }
}

TEST_F(SaveTest, ARefusedRenameStoresNothing)
{
    // "бета" differs from the existing "Бета" only in case, so the rename is refused.
    input.name = QStringLiteral("бета");
    const SaveOutcome out = SavePriceListSettings(d.priceDb, d.orderDb, input);
    EXPECT_FALSE(out.saved);
    EXPECT_EQ(out.rename, RenameResult::NameTaken);
    EXPECT_FALSE(out.message.isEmpty());
    // "/p/x.xlsx" is the path the list already had, so a refused rename leaves the path and sheet
    // specs as they were.
    EXPECT_EQ(FindPriceListById(d.priceDb, 1)->Path, "/p/x.xlsx");
    EXPECT_EQ(ReadSheet(d.priceDb, "Альфа", "Лист1")->spec(SheetField::Art), 0);
}

TEST_F(SaveTest, ARenameCarriesTheSheetSettings)
{
    input.name = QStringLiteral("Гамма");
    EXPECT_TRUE(SavePriceListSettings(d.priceDb, d.orderDb, input).saved);
    // A rename moves the sheet rows to the new name and leaves none under the old one.
    EXPECT_EQ(ReadSheet(d.priceDb, "Гамма", "Лист1")->spec(SheetField::Art), 305);
    EXPECT_FALSE(ReadSheet(d.priceDb, "Альфа", "Лист1"));
}

TEST(PriceListView, InfoTextAndConversionFactor)
{
    // With no goods the date line stays blank instead of showing the date that day 0 would give.
    const QString none = PriceListInfoText("А", GoodsSummary{}, 2);
    EXPECT_TRUE(none.contains("Дата обновления:     \n")) << none.toStdString();
    EXPECT_FALSE(none.contains("1899"));
    // GoodsSummary gives the goods count and a day number, and the day is printed as dd.MM.yyyy.
    const QString some = PriceListInfoText("А", GoodsSummary{5, 46001}, 2);
    EXPECT_TRUE(some.contains("Кол-во товаров:        5")) << some.toStdString();
    EXPECT_TRUE(some.contains("Дата обновления:     " + db::dateFromDayNumber(46001).toString("dd.MM.yyyy")));
    // Goods stored with day 0 have no date either.
    EXPECT_FALSE(PriceListInfoText("А", GoodsSummary{5, 0}, 2).contains("1899"));
}

// Every price is multiplied by the factor: one of 0 or below would make
// every price 0 or negative, and is refused like a text that is no number.
TEST(PriceListView, ConversionFactorsThatCanWork)
{
    // An empty text means factor 1. A comma counts as the decimal point and surrounding blanks are
    // trimmed. Zero, negatives, non-numbers and values too big for a double are refused.
    const struct {
        const char* text;
        std::optional<double> factor;
    } cases[] = {
        {"", 1.0},   {"1", 1.0},         {"0.5", 0.5},          {"1,25", 1.25},        {" 2 ", 2.0},
        {"0", {}},   {"0,0", {}},        {"-1", {}},            {"-0,5", {}},          {"x", {}},
        {"1e400", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseConversionFactor(QString::fromUtf8(c.text)), c.factor) << c.text;
        // The refusal text is empty exactly when the factor parses.
        EXPECT_EQ(ConversionFactorRefusal(QString::fromUtf8(c.text)).isEmpty(), c.factor.has_value()) << c.text;
    }
    // The refusal quotes the text as entered and gives examples of factors that work.
    EXPECT_EQ(ConversionFactorRefusal("0"),
              QStringLiteral("Коэффициент пересчета \"0\" не подходит: нужно число больше нуля, например 1 или 1,2."));
}

} // namespace
