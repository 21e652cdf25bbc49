// The loader's price rules over small workbooks, one table of cases run on
// the same sheets as .xlsx, .xls and .csv.
#include "loader_test_support.h"

#include "catalogue/loading/data_load.h"
#include "catalogue/supplier_files/supplier_file_rows.h"
#include "platform/spreadsheet/reader.h"
#include "suppliers/currency/reprice.h"
#include "suppliers/loader/price_list_loader.h"

#include <gtest/gtest.h>

#include <QFile>

namespace velmora::loader::test {
namespace {

// Bit flags for PriceCase::formats. A case runs in a format only when `c.formats & format` is
// non-zero, so Workbooks (3) covers .xlsx and .xls, and AllFormats (7) adds .csv.
enum Format : unsigned { Xlsx = 1, Xls = 2, Csv = 4, Workbooks = Xlsx | Xls, AllFormats = 7 };

// One stored offer, in the order ReadOffers returns them; the doubles are compared with
// EXPECT_DOUBLE_EQ. price holds the sheet's number after conversion, factor and rounding, while
// quotedPrice keeps the sheet's own number. For example, 10.5 USD at rate 90 and factor 2 stores
// price 1890, with quotedPrice still 10.5.
struct Expected {
    QString art;
    QString tovar;
    double price;
    // The second price is converted at the rate but not by the factor: a quoted 12 USD at 90 gives
    // 1080 in the USD cases, with factor 2 and with factor 1 alike.
    double pricemax;
    // With a positive markup only priceOut carries it (1890 × 1.25 = 2362.5). With a negative
    // markup, price and priceOut are both lowered (1890 × 0.9 = 1701) and pricemax is left alone.
    double priceOut;
    QString code;        // AllTovarValuta.Valuta
    double quotedPrice;  // AllTovarValuta.Price
};

// One row of the table: which sheet and columns to load, the settings the load runs with, and the
// offers it must store, in order. The defaulted members after expected let short cases give only
// what differs, but as aggregate members they must be given by position: conversion, degree,
// loadPriceNull, display, formats, then the texts.
struct PriceCase {
    const char* label;
    QString worksheet;   // sheet of the workbooks, stem of the CSV file
    SheetSetup sheet;    // sheetName empty: the worksheet's name
    std::vector<Expected> expected;
    // The factor stored with the price list; every offer must report it back as rateConversion.
    double conversion = 1;
    // Rounding setting as text. As the rounding cases show, it is places after the point, a
    // negative number rounds to tens or hundreds, "X" turns rounding off, and a non-number counts
    // as 2.
    QString degree = QStringLiteral("2");
    // When true, rows without a readable price are stored at 0 instead of being left out.
    bool loadPriceNull = false;
    // Currency the prices are shown in; it is passed to TestRates for the load.
    int display = CurrencyRUB;
    unsigned formats = AllFormats;
    // Extra texts of the first offer, checked when set.
    QString garant = {}, description = {}, textNoName = {};
};

// Builds the setup most cases use. Column numbers are specs in the DecodeFieldColumns form: 305
// picks columns 3 then 5, and 100000004 means hyperlink column 4 for a field that may hold a link.
// Members not named here keep their defaults.
SheetSetup Columns(qint64 art, qint64 tovar, qint64 price, qint64 pricemax = 0, int valuta = CurrencyRUB, int nacen = 0)
{
    SheetSetup sheet;
    sheet.columnArt = art;
    sheet.columnTovar = tovar;
    sheet.columnPrice = price;
    sheet.columnPricemax = pricemax;
    sheet.valuta = valuta;
    sheet.nacen = nacen;
    return sheet;
}

// WithName, WithPrefix and WithTexts take the setup by value and return the changed copy, so they
// nest around Columns(...).
SheetSetup WithName(SheetSetup sheet, const QString& name)
{
    sheet.sheetName = name;
    return sheet;
}

SheetSetup WithPrefix(SheetSetup sheet, const QString& prefix)
{
    sheet.tovarPrefiks = prefix;
    return sheet;
}

SheetSetup WithTexts(SheetSetup sheet, qint64 garant, qint64 description, qint64 textNoName)
{
    sheet.columnGarant = garant;
    sheet.columnDescription = description;
    sheet.columnTextNoName = textNoName;
    return sheet;
}

// Expected offers of the "low" sheet: 98 of them, for rows 3 to 100, each priced in RUB at its row
// number. The list starts at row 3 because the sheet's used range starts below row 1.
std::vector<Expected> LowRows()
{
    std::vector<Expected> rows;
    for (int r = 3; r <= 100; ++r)
        rows.push_back({QStringLiteral("L-%1").arg(r), QStringLiteral("Строка %1").arg(r), double(r), 0, double(r),
                        QStringLiteral("RUB"), double(r)});
    return rows;
}

// Built once, on first call, as a function-local static. Prices follow the rates of TestRates, USD
// 90 and EUR 100: "display EUR, USD sheet" turns 100 USD into 100 × 90 / 100 = 90 EUR. The last
// case runs on CSV only, where the file's single sheet is read even though the setting "Прайс"
// names no such sheet. Its factor is 1, so 10.5 × 90 = 945.
const std::vector<PriceCase>& Cases()
{
    // In "rowcur", a sheet with valuta 5 + 4 stores each row in the currency its text or column
    // names: R-2's 10 EUR becomes 1000, and R-6's $7 becomes 630. A CurrencyRUB sheet stores every
    // row in RUB at its quoted number. Degree 0 turns 10.5 into 11; -2 turns 1234 into 1200 and
    // 10.5 into 0; quotedPrice stays unrounded. In the composite case, art 305 joins columns 3 and
    // 5, and garant 30605 joins columns 3, 6 and 5 in that order.
    static const std::vector<PriceCase> cases = {
        {"USD sheet, factor 2, markup 25", "usd", Columns(1, 2, 3, 4, CurrencyUSD, 25),
         {{"U-1", "Товар U", 1890, 1080, 2362.5, "USD", 10.5}}, 2},
        {"negative markup lowers Price, not Pricemax", "usd", Columns(1, 2, 3, 4, CurrencyUSD, -10),
         {{"U-1", "Товар U", 1701, 1080, 1701, "USD", 10.5}}, 2},
        {"display EUR, USD sheet", "eur", Columns(1, 2, 3, 0, CurrencyUSD),
         {{"E-1", "Товар E", 90, 0, 90, "USD", 100}}, 1, "2", false, CurrencyEUR},
        {"EUR sheet in RUB", "eur", Columns(1, 2, 3, 0, CurrencyEUR),
         {{"E-1", "Товар E", 10000, 0, 10000, "EUR", 100}}},
        {"currency per row: words beat the column, codes carry", "rowcur", Columns(1, 2, 3, 0, 5 + 4),
         {{"R-1", "Рубли словом", 1234.5, 0, 1234.5, "RUB", 1234.5},
          {"R-2", "Евро колонкой", 1000, 0, 1000, "EUR", 10},
          {"R-3", "Валюта перенесена", 200, 0, 200, "EUR", 2},
          {"R-4", "Белорусские", 90, 0, 90, "BYN", 3},
          {"R-5", "Неизвестная", 5, 0, 5, "RUB", 5},
          {"R-6", "Доллар знаком", 630, 0, 630, "USD", 7}}},
        {"currency words ignored on a fixed-currency sheet", "rowcur", Columns(1, 2, 3, 0, CurrencyRUB),
         {{"R-1", "Рубли словом", 1234.5, 0, 1234.5, "RUB", 1234.5},
          {"R-2", "Евро колонкой", 10, 0, 10, "RUB", 10},
          {"R-3", "Валюта перенесена", 2, 0, 2, "RUB", 2},
          {"R-4", "Белорусские", 3, 0, 3, "RUB", 3},
          {"R-5", "Неизвестная", 5, 0, 5, "RUB", 5},
          {"R-6", "Доллар знаком", 7, 0, 7, "RUB", 7}}},
        {"rows without a price or name are no offers", "null", Columns(1, 2, 3),
         {{"N-3", "Обычный", 7, 0, 7, "RUB", 7}}},
        {"LoadPriceNull stores priceless rows at 0", "null", Columns(1, 2, 3),
         {{"N-1", "Звоните", 0, 0, 0, "RUB", 0},
          {"N-2", "Пустая цена", 0, 0, 0, "RUB", 0},
          {"N-3", "Обычный", 7, 0, 7, "RUB", 7}},
         1, "2", true},
        {"rounding to whole numbers", "round", Columns(1, 2, 3),
         {{"D-1", "Половина", 11, 0, 11, "RUB", 10.5},
          {"D-2", "Три знака", 10, 0, 10, "RUB", 10.125},
          {"D-3", "Сотни", 1234, 0, 1234, "RUB", 1234}},
         1, "0"},
        {"rounding to hundreds", "round", Columns(1, 2, 3),
         {{"D-1", "Половина", 0, 0, 0, "RUB", 10.5},
          {"D-2", "Три знака", 0, 0, 0, "RUB", 10.125},
          {"D-3", "Сотни", 1200, 0, 1200, "RUB", 1234}},
         1, "-2"},
        {"X switches rounding off", "round", Columns(1, 2, 3),
         {{"D-1", "Половина", 10.5, 0, 10.5, "RUB", 10.5},
          {"D-2", "Три знака", 10.125, 0, 10.125, "RUB", 10.125},
          {"D-3", "Сотни", 1234, 0, 1234, "RUB", 1234}},
         1, "X"},
        {"a non-number rounding setting means 2 places", "round", Columns(1, 2, 3),
         {{"D-1", "Половина", 10.5, 0, 10.5, "RUB", 10.5},
          {"D-2", "Три знака", 10.13, 0, 10.13, "RUB", 10.125},
          {"D-3", "Сотни", 1234, 0, 1234, "RUB", 1234}},
         1, "два"},
        {"name prefix", "round", WithPrefix(Columns(1, 2, 3), QStringLiteral("PFX")),
         {{"D-1", "PFX Половина", 10.5, 0, 10.5, "RUB", 10.5},
          {"D-2", "PFX Три знака", 10.13, 0, 10.13, "RUB", 10.125},
          {"D-3", "PFX Сотни", 1234, 0, 1234, "RUB", 1234}}},
        {"composite columns join first-chosen first", "comp", WithTexts(Columns(305, 2, 4), 30605, 0, 7),
         {{"AB 12", "Составной", 5, 0, 5, "RUB", 5}},
         1, "2", false, CurrencyRUB, AllFormats, "AB  12", "", "x"},
        {"thousands separators", "sep", Columns(1, 2, 3),
         {{"S-1", "Тысячи точкой", 1234.5, 0, 1234.5, "RUB", 1234.5},
          {"S-2", "Тысячи запятой", 1234.5, 0, 1234.5, "RUB", 1234.5},
          {"S-3", "Запятая", 12.5, 0, 12.5, "RUB", 12.5}}},
        {"numbers as articles stay whole, texts keep leading zeros", "arts", Columns(1, 2, 3),
         {{"4601234567890", "Штрихкод числом", 1, 0, 1, "RUB", 1},
          {"007", "Ведущие нули", 2, 0, 2, "RUB", 2}}},
        // Every error value and a date in the price column: no offer, as a
        // row without a price (not the 0 or 15.03 their digits would give).
        // The articles that follow look like numbers and are stored as written.
        {"error and date cells are no price; articles stay as written", "noprice", Columns(1, 2, 3),
         {{"1.10", "Ноль в конце", 1, 0, 1, "RUB", 1},
          {"007", "Ведущие нули", 2, 0, 2, "RUB", 2},
          {"123456789012345678", "Длинный номер", 3, 0, 3, "RUB", 3},
          {"1E5", "Похож на степень", 4, 0, 4, "RUB", 4}}},
        {"hyperlink columns give their links", "links", WithTexts(Columns(1, 2, 3), 0, 100000004, 100000005),
         {{"H-1", "Со ссылкой", 3, 0, 3, "RUB", 3}},
         1, "2", false, CurrencyRUB, Workbooks, "", "http://example.com/a", "http://example.com/f"},
        {"[text] setting finds the sheet containing it", "",
         WithName(Columns(1, 2, 3), QStringLiteral("[прайс]")),
         {{"P-1", "Из прайса", 3, 0, 3, "RUB", 3}},
         1, "2", false, CurrencyRUB, Workbooks},
        {"a used range below row 1 loads to its last row", "low", Columns(1, 2, 3), LowRows()},
        {"a one-sheet file is read whatever the setting", "usd",
         WithName(Columns(1, 2, 3, 4, CurrencyUSD), QStringLiteral("Прайс")),
         {{"U-1", "Товар U", 945, 1080, 945, "USD", 10.5}},
         1, "2", false, CurrencyRUB, Csv},
    };
    return cases;
}

// The two workbook formats share one file, with each case as its own sheet. CSV has one file per
// case, named by the worksheet stem under csv/. A case with an empty worksheet would point at
// csv/.csv, and the "[прайс]" case runs on Workbooks only.
QString FixtureFor(const PriceCase& c, Format format)
{
    switch (format) {
    case Xlsx: return TestDataPath(QStringLiteral("loader_cases.xlsx"));
    case Xls: return TestDataPath(QStringLiteral("loader_cases.xls"));
    default: return TestDataPath(QStringLiteral("csv/") + c.worksheet + QStringLiteral(".csv"));
    }
}

const char* FormatName(Format format)
{
    return format == Xlsx ? "xlsx" : format == Xls ? "xls" : "csv";
}

// Every case runs once per allowed format, each time on new TestDatabases, so no run sees the
// offers of another.
TEST(PriceCases, StoreTheRulesPrices)
{
    const QString name = QStringLiteral("Поставщик");
    for (const PriceCase& c : Cases()) {
        for (const Format format : {Xlsx, Xls, Csv}) {
            if (!(c.formats & format))
                continue;
            SCOPED_TRACE(std::string(c.label) + " (" + FormatName(format) + ")");
            TestDatabases dbs;
            const QString file = FixtureFor(c, format);
            ASSERT_TRUE(QFile::exists(file)) << file.toStdString();
            AddPriceList(dbs.price, name, file, c.conversion);
            // A setup without a sheet name loads the sheet named after the case's worksheet;
            // explicit settings such as "[прайс]" are kept as given.
            SheetSetup sheet = c.sheet;
            if (sheet.sheetName.isEmpty())
                sheet.sheetName = c.worksheet;
            AddSheet(dbs.price, name, sheet);

            LoadRequest request;
            request.name = name;
            request.settings.degreePricePostav = c.degree;
            request.settings.loadPriceNull = c.loadPriceNull;
            request.settings.rates = TestRates(c.display);
            // The order database is passed to the load but not inspected; only the result and the
            // price database's offers are checked.
            const LoadResult result = LoadPriceList(dbs.price, dbs.order, request);
            EXPECT_TRUE(result.loaded) << result.errorText.toStdString();
            EXPECT_TRUE(result.errorText.isEmpty()) << result.errorText.toStdString();

            const std::vector<StoredOffer> offers = ReadOffers(dbs.price, name);
            // An ASSERT, so a size mismatch stops the run before expected is indexed out of range.
            // The result's offerCount must then agree with what was stored.
            ASSERT_EQ(offers.size(), c.expected.size());
            EXPECT_EQ(result.offerCount, int(offers.size()));
            for (size_t i = 0; i < offers.size(); ++i) {
                const StoredOffer& got = offers[i];
                const Expected& want = c.expected[i];
                SCOPED_TRACE("offer " + want.art.toStdString());
                EXPECT_EQ(got.art, want.art);
                EXPECT_EQ(got.tovar, want.tovar);
                EXPECT_DOUBLE_EQ(got.price, want.price);
                EXPECT_DOUBLE_EQ(got.pricemax, want.pricemax);
                EXPECT_DOUBLE_EQ(got.priceOut, want.priceOut);
                // Every stored offer must carry check "True/True" and exactly one currency row,
                // whose nacen repeats the sheet's markup.
                EXPECT_EQ(got.check, QStringLiteral("True/True"));
                ASSERT_EQ(got.rateRows, 1);
                EXPECT_EQ(got.rateCode, want.code);
                EXPECT_DOUBLE_EQ(got.ratePrice, want.quotedPrice);
                EXPECT_DOUBLE_EQ(got.rateConversion, c.conversion);
                EXPECT_EQ(got.rateNacen, sheet.nacen);
            }
            if (!offers.empty()) {
                if (!c.garant.isEmpty()) {
                    EXPECT_EQ(offers[0].garant, c.garant);
                }
                if (!c.description.isEmpty()) {
                    EXPECT_EQ(offers[0].description, c.description);
                }
                if (!c.textNoName.isEmpty()) {
                    EXPECT_EQ(offers[0].textNoName, c.textNoName);
                }
            }
        }
    }
}

// The second price of the USD case: currency row holds the quoted 12.
TEST(PriceCases, CurrencyRowKeepsQuotedSecondPrice)
{
    // Loads the .xlsx "usd" sheet with factor 2 and markup 25 to check the currency row's second
    // price, which StoreTheRulesPrices does not compare.
    TestDatabases dbs;
    const QString name = QStringLiteral("П");
    AddPriceList(dbs.price, name, TestDataPath(QStringLiteral("loader_cases.xlsx")), 2);
    AddSheet(dbs.price, name, WithName(Columns(1, 2, 3, 4, CurrencyUSD, 25), QStringLiteral("usd")));
    LoadRequest request;
    request.name = name;
    request.settings.rates = TestRates();
    ASSERT_TRUE(LoadPriceList(dbs.price, dbs.order, request).loaded);
    const std::vector<StoredOffer> offers = ReadOffers(dbs.price, name);
    ASSERT_EQ(offers.size(), 1u);
    // The currency row keeps the quoted 12, while the offer's pricemax is 12 × 90 = 1080.
    EXPECT_DOUBLE_EQ(offers[0].ratePricemax, 12);
    EXPECT_EQ(offers[0].rateNacen, 25);
    EXPECT_DOUBLE_EQ(offers[0].rateConversion, 2);
}

// Price texts as suppliers write them, on a sheet whose rows name their
// currency in a column: the loader reads each as written, and re-pricing
// at new rates leaves every offer as a fresh load at those rates stores it.
TEST(PriceCases, PriceTextsReadAlikeByTheLoaderAndTheRepricing)
{
    // quoted is the number read from the text and code the currency chosen for it. price is
    // expected in both Price and Pricemax, because the sheet takes both from column 3.
    struct Case {
        const char* text;
        const char* column; // the row's currency cell
        double quoted;
        const char* code;
        double price; // at USD 90, EUR 100, display RUB
    };
    // A currency written in the text beats the row's column: "$7" with column RUB is stored as
    // USD, 7 × 90 = 630, and "руб." with column USD stays RUB. "1,234,567" is read with group
    // separators as 1234567, × 90 = 111111030, while "0,125" has a decimal comma, 0.125 × 90 =
    // 11.25.
    const Case cases[] = {
        {"1 234,50 руб.", "USD", 1234.5, "RUB", 1234.5},
        {"руб. 12,50", "USD", 12.5, "RUB", 12.5},
        {"р.1200", "USD", 1200, "RUB", 1200},
        {"у.е. 15", "USD", 15, "USD", 1350},
        {"100 руб./шт", "USD", 100, "RUB", 100},
        {"1,234,567", "USD", 1234567, "USD", 111111030},
        {"15 евро", "USD", 15, "EUR", 1500},
        {"€ 20", "USD", 20, "EUR", 2000},
        {"EUR 30", "USD", 30, "EUR", 3000},
        {"$7", "RUB", 7, "USD", 630},
        {"0,125", "USD", 0.125, "USD", 11.25},
        {"83141,22 руб", "USD", 83141.22, "RUB", 83141.22},
    };
    const QString name = QStringLiteral("Поставщик");
    // The CSV goes into a temporary directory in UTF-8, one row per case as
    // "T-n;Товар;text;currency" with CRLF line ends.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("texts.csv"));
    {
        QFile csv(file);
        ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
        int row = 0;
        for (const Case& c : cases)
            csv.write(QStringLiteral("T-%1;Товар;%2;%3\r\n")
                          .arg(++row)
                          .arg(QString::fromUtf8(c.text), QString::fromUtf8(c.column))
                          .toUtf8());
        // A last row with no number in its price. The offer count asserted below leaves it out, so
        // it is not stored under the request's default settings.
        csv.write(QStringLiteral("T-0;Без цены;звоните;USD\r\n").toUtf8());
    }
    // Each call registers the same list in the given databases and loads it at the given rates,
    // with price and pricemax both read from column 3.
    auto load = [&](TestDatabases& dbs, const CurrencyTable& rates) {
        AddPriceList(dbs.price, name, file);
        AddSheet(dbs.price, name, WithName(Columns(1, 2, 3, 3, 5 + 4), QStringLiteral("texts")));
        LoadRequest request;
        request.name = name;
        request.settings.rates = rates;
        const LoadResult result = LoadPriceList(dbs.price, dbs.order, request);
        EXPECT_TRUE(result.loaded) << result.errorText.toStdString();
        return ReadOffers(dbs.price, name);
    };

    TestDatabases loaded;
    const std::vector<StoredOffer> offers = load(loaded, TestRates());
    ASSERT_EQ(offers.size(), std::size(cases));
    for (size_t i = 0; i < offers.size(); ++i) {
        SCOPED_TRACE(cases[i].text);
        // EXPECT_EQ on doubles, not a tolerance: the numbers must come out exactly.
        EXPECT_EQ(offers[i].ratePrice, cases[i].quoted);
        EXPECT_EQ(offers[i].rateCode, QString::fromLatin1(cases[i].code));
        EXPECT_EQ(offers[i].price, cases[i].price);
        EXPECT_EQ(offers[i].pricemax, cases[i].price);
    }

    // The rates move to values that do not divide evenly. For the exact comparisons below to pass,
    // repricing the stored offers at 91.37 and 99.25 with two-place rounding must give, bit for
    // bit, what a fresh load at those rates stores.
    CurrencyTable moved = TestRates();
    moved.rates[CurrencyUSD] = 91.37;
    moved.rates[CurrencyEUR] = 99.25;
    RepriceForeignGoods(loaded.price, moved, PriceRounding::fromDegreeText(QStringLiteral("2")));
    TestDatabases fresh;
    // The fresh load uses new databases, so the repriced offers are compared with a load that
    // never saw the old rates.
    const std::vector<StoredOffer> expected = load(fresh, moved);
    const std::vector<StoredOffer> repriced = ReadOffers(loaded.price, name);
    ASSERT_EQ(repriced.size(), expected.size());
    for (size_t i = 0; i < repriced.size(); ++i) {
        SCOPED_TRACE(cases[i].text);
        EXPECT_EQ(repriced[i].price, expected[i].price);
        EXPECT_EQ(repriced[i].pricemax, expected[i].pricemax);
        EXPECT_EQ(repriced[i].priceOut, expected[i].priceOut);
    }
}

// Price texts of the sheet "texts" in each format, as every reader of a
// price reads them: the loader, the catalogue's price update and invoice
// (one reader of supplier files) and its older loading window. A text of
// two numbers, or of a number whose words change what it means, is no
// price: its row is no offer, and the load counts it in its report.
// Worked by hand on a RUB sheet shown in RUB, factor 1, no markup, rate 1:
// "1 234,50 руб." is 1 234.50 and "99.90" is 99.90.
TEST(PriceCases, TextsOfMoreThanOneNumberAreNoPriceWhereverPricesAreRead)
{
    // The sheet "texts" of each fixture: row r holds the art in column 1 and the price text in
    // column 3, as the fixture check below asserts.
    const struct {
        const char* art;
        const char* text;
        std::optional<double> price; // none: no price
    } rows[] = {
        {"T-1", "10-15", std::nullopt},
        {"T-2", "2 шт. по 100", std::nullopt},
        {"T-3", "от 5 шт", std::nullopt},
        {"T-4", "1 234,50 руб.", 1234.5},
        {"T-5", "99.90", 99.9},
    };
    // Only rows with a price are expected from every reader, in sheet order.
    std::vector<std::pair<QString, double>> expected;
    for (const auto& row : rows)
        if (row.price)
            expected.emplace_back(QString::fromUtf8(row.art), *row.price);
    const QString name = QStringLiteral("Поставщик");

    for (const Format format : {Xlsx, Xls, Csv}) {
        SCOPED_TRACE(FormatName(format));
        // A default PriceCase with worksheet "texts" lets FixtureFor choose the file, which is
        // csv/texts.csv for CSV.
        PriceCase c{};
        c.worksheet = QStringLiteral("texts");
        const QString file = FixtureFor(c, format);
        {
            // The fixture holds the texts as written.
            sheet::WorkbookReader reader(file);
            // The fixture itself is checked first, so a failure further down lies in a reader and
            // not in the file.
            const sheet::ValueBlock cells = reader.readSheet(QStringLiteral("texts")).values;
            for (int r = 1; r <= int(std::size(rows)); ++r)
                ASSERT_EQ(cells.text(r, 3), QString::fromUtf8(rows[r - 1].text));
        }

        // The loader runs both with and without LoadPriceNull. Either way, unclearPrices counts
        // the three unreadable texts, and the report quotes the first of them, row 1.
        for (const bool priceless : {false, true}) {
            SCOPED_TRACE(priceless ? "LoadPriceNull 1" : "LoadPriceNull 0");
            TestDatabases dbs;
            AddPriceList(dbs.price, name, file);
            AddSheet(dbs.price, name, WithName(Columns(1, 2, 3), QStringLiteral("texts")));
            LoadRequest request;
            request.name = name;
            request.settings.loadPriceNull = priceless;
            request.settings.rates = TestRates();
            const LoadResult result = LoadPriceList(dbs.price, dbs.order, request);
            ASSERT_TRUE(result.loaded) << result.errorText.toStdString();
            std::vector<std::pair<QString, double>> stored;
            for (const StoredOffer& offer : ReadOffers(dbs.price, name))
                stored.emplace_back(offer.art, offer.price);
            // With LoadPriceNull the rows without a price are stored at 0.
            std::vector<std::pair<QString, double>> want = expected;
            // The priceless rows keep their sheet order, T-1 to T-3, ahead of T-4 and T-5.
            if (priceless)
                want.insert(want.begin(), {{"T-1", 0}, {"T-2", 0}, {"T-3", 0}});
            EXPECT_EQ(stored, want);
            EXPECT_EQ(result.unclearPrices, 3);
            EXPECT_EQ(UnclearPricesText(name, result),
                      QStringLiteral("Поставщик: цена не прочитана в 3 строках (строка 1: «10-15»)"));
        }

        // The catalogue's supplier-file reader gets the same file, sheet and columns, and must
        // return the same two priced rows.
        catalogue::SupplierFileSettings update;
        update.path = file;
        update.sheetNames = {QStringLiteral("texts")};
        update.columnArt = 1;
        update.columnTovar = 2;
        update.columnPrice = 3;
        std::vector<std::pair<QString, double>> read;
        for (const catalogue::SupplierFileRow& row : catalogue::readSupplierFile(update).rows)
            read.emplace_back(row.art, row.price);
        EXPECT_EQ(read, expected) << "price update and invoice";

        // The older path reads the cells itself and parses them row by row, skipping rows that
        // give no item.
        catalogue::SupplierSetup older;
        older.columnArt = 1;
        older.columnTovar = 2;
        older.columnPrice = 3;
        sheet::WorkbookReader reader(file);
        const sheet::ValueBlock cells = reader.readSheet(QStringLiteral("texts")).values;
        read.clear();
        for (int r = 1; r <= cells.rows(); ++r)
            if (const std::optional<catalogue::LoadedItem> item = catalogue::parseLoadRow(cells, r, older, 1, {}))
                read.emplace_back(item->art, item->price);
        EXPECT_EQ(read, expected) << "older loading window";
    }
}

} // namespace
} // namespace velmora::loader::test
