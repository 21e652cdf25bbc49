// Loading suppliers' workbooks into the matching tables: the rows, the
// pipeline through trash, correspondences and remainder, the queue's
// checks, the rate box, the supplier settings, deleting and renaming.
#include "catalogue/loading/data_load.h"
#include "catalogue/loading/supplier_edit.h"
#include "catalogue/loading/supplier_setup.h"
#include "matching_test_support.h"
#include "sheet_fixtures.h"

#include <QDate>
#include <QFile>

using namespace velmora;
using namespace velmora::catalogue;
using namespace velmora::testing;

namespace {

// Tests for loading suppliers' workbooks into the price database. parseLoadRow turns one sheet row
// into an item, with the rate and rounding applied. The rate box filters keys and converts between
// text and rate. loadQueueEntry sends a supplier's rows to the trash (musor), the combined price
// (svod, via sootv correspondences) or the remainder (price_all), and leaves other suppliers' rows
// alone. queueProblem and saveSupplierSetup check their input before anything is written. Deleting
// and renaming a supplier act on seven tables. The fixtures build each workbook and database row a
// test needs, so each test depends on nothing but its own setup.
const QString kS = QStringLiteral("Поставщик С");
const QString kOther = QStringLiteral("Другой");

TEST(LoadRow, ParsedAsTheLoaderReadsIt)
{
    // One row per case: the cells, the rate and rounding passed to the parser, whether a row comes
    // back, and the price, retail price and article expected when it does.
    struct Case {
        const char* what;
        SheetRows cells; // A article, B name, C price, D retail
        double rate;
        LoadRounding rounding;
        bool loaded;
        double price;
        double pricemax;
        QString art;
    };
    // Forty characters go in and only the first thirty are expected back, so the article is cut to
    // thirty.
    const QString art40 = QString(40, u'A');
    const Case cases[] = {
        {"a number", {{"A1", "Болт", 10.0, 12.0}}, 1, {}, true, 10, 12, "A1"},
        {"a decimal comma in a text", {{"A1", "Болт", "10,5", "12"}}, 1, {}, true, 10.5, 12, "A1"},
        {"a price that is no number", {{"A1", "Болт", "abc", 12.0}}, 1, {}, false, 0, 0, ""},
        {"no name", {{"A1", QVariant(), 10.0, 12.0}}, 1, {}, false, 0, 0, ""},
        {"no price", {{"A1", "Болт", QVariant(), 12.0}}, 1, {}, false, 0, 0, ""},
        // With a rate the prices are multiplied: 10 x 0,3333 = 3.333, 20 x 0,3333 = 6.666.
        {"rate 0,3333, three decimals", {{"A1", "Болт", 10.0, 20.0}}, 0.3333, {}, true, 3.333, 6.666, "A1"},
        {"rate 0,3333, RoundingPostav at 2", {{"A1", "Болт", 10.0, 20.0}}, 0.3333, {true, 2}, true, 3.33, 6.67, "A1"},
        // 12,34 USD x 92,4 = 1140.216; 1,2345 x 92,4 = 114.0678 -> 114.068.
        {"USD at 92,4", {{"A1", "Болт", "12,34", 1.2345}}, 92.4, {}, true, 1140.216, 114.068, "A1"},
        {"no rate, RoundingPostav at 1", {{"A1", "Болт", 10.26, 20.0}}, 1, {true, 1}, true, 10.3, 20, "A1"},
        {"a 40-character article", {{art40, "Болт", 10.0, 12.0}}, 1, {}, true, 10, 12, QString(30, u'A')},
        {"a numeric article", {{12345.0, "Болт", 10.0, 12.0}}, 1, {}, true, 10, 12, "12345"},
    };
    // Columns are numbered from 1, so 1 to 4 are sheet columns A to D, as the Case comment lists
    // them.
    SupplierSetup setup;
    setup.columnArt = 1;
    setup.columnTovar = 2;
    setup.columnPrice = 3;
    setup.columnPricemax = 4;
    for (const Case& c : cases) {
        // The row index 1 picks the block's only row. A row whose name is empty, or whose price is
        // empty or not a number, yields no item rather than a zero price.
        const std::optional<LoadedItem> item = parseLoadRow(makeBlock(c.cells), 1, setup, c.rate, c.rounding);
        ASSERT_EQ(item.has_value(), c.loaded) << c.what;
        // Refused rows have no fields to compare, so only the has_value check applies to them.
        if (!item)
            continue;
        EXPECT_DOUBLE_EQ(item->price, c.price) << c.what;
        EXPECT_DOUBLE_EQ(item->pricemax, c.pricemax) << c.what;
        EXPECT_EQ(item->art, c.art) << c.what;
    }
    // No retail column: the retail price is the purchase price; texts cut to 50.
    setup.columnPricemax = 0;
    setup.columnGarant = 4;
    const std::optional<LoadedItem> item =
        parseLoadRow(makeBlock({{"A1", "Болт", 7.0, QString(60, u'g')}}), 1, setup, 1, {});
    ASSERT_TRUE(item);
    EXPECT_DOUBLE_EQ(item->pricemax, 7);
    EXPECT_EQ(item->garant.size(), 50);
}

// filterLoadRateKey judges one key from the current text and caret. A comma is refused on empty
// text, at the start, or when a comma is already there. A '.' after a digit is accepted as a
// comma. A fifth decimal typed at the end is refused, but a digit at caret 0 passes. Backspace
// passes and letters are refused.
TEST(RateBox, KeysAndTexts)
{
    struct Case {
        const char* text;
        int caret;
        QChar key;
        RateKey result;
    };
    const Case cases[] = {
        {"", 0, u',', RateKey::Refuse},      {"1", 1, u'.', RateKey::AsComma}, {"1,5", 3, u',', RateKey::Refuse},
        {"1,2345", 6, u'7', RateKey::Refuse}, {"1,234", 5, u'4', RateKey::Pass}, {"1,2345", 0, u'9', RateKey::Pass},
        {"15", 0, u',', RateKey::Refuse},    {"15", 2, u'\b', RateKey::Pass},  {"15", 2, u'a', RateKey::Refuse},
    };
    for (const Case& c : cases)
        EXPECT_EQ(filterLoadRateKey(QString::fromUtf8(c.text), c.caret, c.key), c.result)
            << c.text << " + " << QString(c.key).toStdString();
    // A rate of 1 means no conversion and is shown as the word "Нет", which converts back to 1.
    // Zero, zero with decimals and empty text give no rate, so they cannot reach a queue entry.
    EXPECT_EQ(rateBoxText(1), QStringLiteral("Нет"));
    EXPECT_EQ(rateBoxText(27.5), QStringLiteral("27,5"));
    EXPECT_EQ(rateFromBoxText(QStringLiteral("Нет")), 1.0);
    EXPECT_EQ(rateFromBoxText(QStringLiteral("27,5")), 27.5);
    EXPECT_FALSE(rateFromBoxText(QStringLiteral("0")));
    EXPECT_FALSE(rateFromBoxText(QStringLiteral("0,000")));
    EXPECT_FALSE(rateFromBoxText(QString()));
}

class DataLoadTest : public MatchingTest {
protected:
    // Writes a one-sheet workbook into the test's directory and returns its path, so setUpSupplier
    // can point the supplier at it.
    QString workbook(const SheetRows& rows, const QString& name = QStringLiteral("s.xls"))
    {
        const QString path = dir.filePath(name);
        writeXls(path, {{QStringLiteral("Лист1"), rows}});
        return path;
    }
    // Maps A, B and C to article, name and price, with no retail column. An ASSERT in this void
    // helper only leaves the helper, so a failed save still lets the calling test run on and fail
    // later.
    void setUpSupplier(const QString& path, bool byArticle = false, int currency = kShopCurrency)
    {
        SupplierSetup setup;
        setup.postavshik = kS;
        setup.path = path;
        setup.columnArt = 1;
        setup.columnTovar = 2;
        setup.columnPrice = 3;
        setup.artObrab = byArticle;
        setup.currency = currency;
        ASSERT_EQ(saveSupplierSetup(priceDb, setup, QDate(2024, 1, 1)), QString());
    }
    // Loads supplier S alone with 45500 as the load's Dates value. The tests expect that value in
    // postavshik and in new trash rows.
    EntryLoad load(double rate = 1, bool withCriteria = false)
    {
        LoadQueueEntry entry{kS, 45500, rate};
        return loadQueueEntry(priceDb, entry, {}, withCriteria, {});
    }
    // S's trash row X, correspondence (7, Y) with its old combined-price row,
    // old remainder items; the other supplier's rows in every table.
    void putOldData()
    {
        // The other supplier's rows share the names X and Y with S's rows, so the expected results
        // prove that matching and clearing stay within one supplier.
        priceDb.exec(QStringLiteral(
            "INSERT INTO musor (Art, Tovar, Price, Postavshik) VALUES ('x-old', 'X', 1, 'Поставщик С'), "
            "('o', 'X', 1, 'Другой');"
            "INSERT INTO sootv (Code, Art, Tovar, Postavshik) VALUES (7, 'y-old', 'Y', 'Поставщик С'), "
            "(8, 'o', 'Y', 'Другой');"
            "INSERT INTO svod (Art, Tovar, Price, Postavshik, Code_sootv, Obrab) VALUES "
            "('y-old', 'Y', 1, 'Поставщик С', 7, 'True'), ('o', 'Y', 1, 'Другой', 8, 'True');"));
        // One remainder item per supplier; only S's must disappear when S's list loads.
        addItem(QStringLiteral("старый"), kS);
        addItem(QStringLiteral("чужой"), kOther);
    }
};

// The header row ("Цена" is not a number) and the empty last row are skipped, so three items load.
// x-new matches trash name X, y-new matches correspondence 7, and z matches nothing and goes to
// the remainder.
TEST_F(DataLoadTest, TheListGoesToTheTrashTheCombinedPriceAndTheRemainder)
{
    putOldData();
    setUpSupplier(workbook({{"Артикул", "Название", "Цена"},
                            {"x-new", "X", 11.0},
                            {"y-new", "y", 22.0},
                            {"z", "Z", 33.0},
                            {"", "", ""}}));
    const EntryLoad result = load();
    ASSERT_TRUE(result.loaded) << result.failure.toStdString();
    EXPECT_EQ(result.counts.loaded, 3);
    EXPECT_EQ(result.counts.trashed, 1);
    EXPECT_EQ(result.counts.combined, 1);
    EXPECT_EQ(result.counts.remainder, 1);
    // S's old trash row x-old is replaced by x-new, stamped with the load's value. The other
    // supplier's row keeps an empty Dates.
    EXPECT_EQ(rows("SELECT Art, Tovar, Price, Postavshik, Dates FROM musor ORDER BY Postavshik"),
              QStringList({QStringLiteral("o|X|1.0|Другой|"), QStringLiteral("x-new|X|11.0|Поставщик С|45500")}));
    // By name, whatever the case; the correspondence takes the new article.
    EXPECT_EQ(rows("SELECT Art, Tovar, Price, Code_sootv, Obrab FROM svod ORDER BY Postavshik"),
              QStringList({QStringLiteral("o|Y|1.0|8|True"), QStringLiteral("y-new|y|22.0|7|false")}));
    EXPECT_EQ(rows("SELECT Code, Art FROM sootv ORDER BY Code"), QStringList({"7|y-new", "8|o"}));
    // S's old remainder item "старый" is gone and z takes its place. The other supplier's "чужой"
    // stays first by Number.
    EXPECT_EQ(rows("SELECT Tovar, Postavshik FROM price_all ORDER BY Number"),
              QStringList({QStringLiteral("чужой|Другой"), QStringLiteral("Z|Поставщик С")}));
    // The supplier's own row takes the load's value too, which the failing-load test shows does
    // not happen when nothing loads.
    EXPECT_EQ(rows("SELECT Dates FROM postavshik"), QStringList{"45500"});
    EXPECT_EQ(rows("SELECT count(*) FROM price_one"), QStringList{"1"});
}

// Rates as the central bank gives them: roubles for one unit.
CurrencyTable centralBankRates(int display)
{
    CurrencyTable rates;
    // Indexed by currency. The test's own arithmetic shows USD at 92.4 and EUR at 100.1, and
    // displayIndex is the shop's currency.
    rates.rates = {92.4, 100.1, 1, 28.5, 2.3};
    rates.displayIndex = display;
    return rates;
}

// A supplier whose prices are in dollars: its entry takes the table's rate
// of the dollar, and its prices reach the trash, the combined price and the
// remainder in the shop's roubles.
TEST_F(DataLoadTest, ADollarSuppliersPricesEnterInTheShopsCurrency)
{
    putOldData();
    setUpSupplier(workbook({{"x-new", "X", 10.0}, {"y-new", "y", 19.99}, {"z", "Z", 5.5}}), false, CurrencyUSD);
    const CurrencyTable rates = centralBankRates(CurrencyRUB);
    // A USD supplier with the shop showing RUB takes the USD rate directly: 92.4 roubles for one
    // dollar.
    const LoadQueueEntry entry = queueEntryFor(*readSupplierSetup(priceDb, kS), 45500, rates);
    EXPECT_DOUBLE_EQ(entry.rate, 92.4);
    EXPECT_EQ(queueEntryText(entry), QStringLiteral("Поставщик С   [USD, курс 92,4]"));
    EXPECT_EQ(rateUnitText(entry, rates), QStringLiteral("RUB за 1 USD"));
    const EntryLoad result = loadQueueEntry(priceDb, entry, {}, false, {});
    ASSERT_TRUE(result.loaded) << result.failure.toStdString();
    // 10 x 92,4 = 924; 19,99 x 92,4 = 1847.076; 5,5 x 92,4 = 508.2.
    EXPECT_EQ(rows("SELECT Price, Pricemax FROM musor WHERE Postavshik = 'Поставщик С'"), QStringList{"924.0|924.0"});
    EXPECT_EQ(rows("SELECT Price, Pricemax, Code_sootv FROM svod WHERE Postavshik = 'Поставщик С'"),
              QStringList{"1847.076|1847.076|7"});
    EXPECT_EQ(rows("SELECT Price FROM price_all WHERE Postavshik = 'Поставщик С'"), QStringList{"508.2"});

    // Other pairs of the supplier's and the shop's currency, one price each.
    struct Case {
        const char* what;
        int supplier;
        int display;
        double price;
        double stored;
        QString unit;
    };
    const Case cases[] = {
        // 1000 x 1 / 92,4 = 10.8225... -> 10.823.
        {"roubles into dollars", CurrencyRUB, CurrencyUSD, 1000, 10.823, QStringLiteral("USD за 1 RUB")},
        // 10 x 100,1 / 92,4 = 10.8333... -> 10.833.
        {"euros into dollars", CurrencyEUR, CurrencyUSD, 10, 10.833, QStringLiteral("USD за 1 EUR")},
        {"roubles into roubles", CurrencyRUB, CurrencyRUB, 10.26, 10.26, QString()},
        {"the shop's own", kShopCurrency, CurrencyUSD, 10.26, 10.26, QString()},
    };
    // The other supplier has only name and price columns (A and B), so makeBlock rows carry two
    // cells.
    SupplierSetup setup;
    setup.postavshik = kOther;
    setup.columnTovar = 1;
    setup.columnPrice = 2;
    for (const Case& c : cases) {
        setup.currency = c.supplier;
        const LoadQueueEntry other = queueEntryFor(setup, 45500, centralBankRates(c.display));
        const std::optional<LoadedItem> item = parseLoadRow(makeBlock({{"Болт", c.price}}), 1, setup, other.rate, {});
        ASSERT_TRUE(item) << c.what;
        EXPECT_DOUBLE_EQ(item->price, c.stored) << c.what;
        EXPECT_EQ(rateUnitText(other, centralBankRates(c.display)), c.unit) << c.what;
        // The box shows "Нет" exactly when there is no unit text, that is when the rate is 1.
        EXPECT_EQ(rateBoxText(other.rate) == QStringLiteral("Нет"), c.unit.isEmpty()) << c.what;
    }
}

// Y matches correspondence 7 and lowercase x matches trash name X, so nothing reaches the
// remainder. S's old "старый" is still cleared, leaving zero rows.
TEST_F(DataLoadTest, AWhollyMatchedListLeavesNothingInTheRemainder)
{
    putOldData();
    setUpSupplier(workbook({{"", "Y", 5.0}, {"", "x", 6.0}}));
    const EntryLoad result = load();
    EXPECT_EQ(result.counts.remainder, 0);
    EXPECT_EQ(rows("SELECT count(*) FROM price_all WHERE Postavshik = 'Поставщик С'"), QStringList{"0"});
    // An item without an article gets its good all the same.
    EXPECT_EQ(rows("SELECT Art, Code_sootv FROM svod WHERE Postavshik = 'Поставщик С'"), QStringList{"|7"});
}

// With artObrab set, y-old finds correspondence 7 by article despite its new name, and sootv and
// svod take that name. The article-less X falls back to the name and goes to the trash with an
// empty article, and z goes to the remainder.
TEST_F(DataLoadTest, ByArticleWhenTheSupplierSaysSoAndTheItemHasOne)
{
    putOldData();
    setUpSupplier(workbook({{"y-old", "Y переименован", 5.0}, {"", "X", 6.0}, {"z", "Z", 7.0}}), true);
    const EntryLoad result = load();
    EXPECT_EQ(result.counts.combined, 1);
    EXPECT_EQ(result.counts.trashed, 1);
    EXPECT_EQ(rows("SELECT Tovar FROM sootv WHERE Code = 7"), QStringList{QStringLiteral("Y переименован")});
    EXPECT_EQ(rows("SELECT Tovar, Code_sootv FROM svod WHERE Postavshik = 'Поставщик С'"),
              QStringList{QStringLiteral("Y переименован|7")});
    EXPECT_EQ(rows("SELECT Tovar FROM price_all WHERE Postavshik = 'Поставщик С'"), QStringList{"Z"});
    EXPECT_EQ(rows("SELECT Art, Price FROM musor WHERE Postavshik = 'Поставщик С'"), QStringList{"|6.0"});
}

// A header-only sheet gives zero items, which counts as a failure that names the supplier. An
// unreadable file fails too. Neither touches price_all or svod, and postavshik keeps the Dates
// written when the setup was saved.
TEST_F(DataLoadTest, AWorkbookThatFailsOrYieldsNothingKeepsTheSuppliersData)
{
    putOldData();
    const QStringList before = rows("SELECT Tovar FROM price_all ORDER BY Number") + rows("SELECT Tovar FROM svod");
    setUpSupplier(workbook({{"Артикул", "Название", "Цена"}}));
    EntryLoad result = load();
    EXPECT_FALSE(result.loaded);
    EXPECT_TRUE(result.failure.contains(kS));
    QFile file(dir.filePath(QStringLiteral("s.xls")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("not a workbook");
    file.close();
    result = load();
    EXPECT_FALSE(result.loaded);
    EXPECT_EQ(rows("SELECT Tovar FROM price_all ORDER BY Number") + rows("SELECT Tovar FROM svod"), before);
    EXPECT_EQ(rows("SELECT Dates FROM postavshik"), QStringList{QString::number(45292)});
}

TEST_F(DataLoadTest, TheQueueIsCheckedBeforeAnythingLoads)
{
    setUpSupplier(workbook({{"a", "b", 1.0}}));
    // Inserted directly with a path that does not exist, so only queueProblem's file check can
    // catch it.
    priceDb.exec(QStringLiteral("INSERT INTO postavshik (Postavshik, Path) VALUES ('Пропал', '/нет/такого.xls')"));
    const LoadQueueEntry good{kS, 45500, 1};
    // An empty string means the queue may load. One bad entry anywhere fails the whole queue, and
    // a rate of 0 gets a message naming the supplier.
    EXPECT_EQ(queueProblem(priceDb, {good}), QString());
    EXPECT_EQ(queueProblem(priceDb, {good, {QStringLiteral("Пропал"), 45500, 1}}),
              QStringLiteral("Указанный файл не существует!"));
    EXPECT_EQ(queueProblem(priceDb, {{kS, 45500, 0}}), badRateMessage(kS));
}

// Good 1 has the criterion "болт" in lowercase. After loading with criteria, matchEntryItems
// counts only S's items. It finds both bolts whatever their case, skips the nut, and leaves the
// other supplier's "болт чужой" uncounted.
TEST_F(DataLoadTest, CriteriaAfterTheLoadFindTheSuppliersItems)
{
    priceDb.exec(QStringLiteral("INSERT INTO price_main (Code, Kategor, Tovar) VALUES (1, '5', 'Болт'); "
                                "INSERT INTO krit (Code_krit, Krit_1) VALUES (1, 'болт')"));
    addItem(QStringLiteral("болт чужой"), kOther);
    setUpSupplier(workbook({{"1", "Болт М6", 1.0}, {"2", "Болт М8", 2.0}, {"3", "Гайка", 3.0}}));
    ASSERT_TRUE(load(1, true).loaded);
    EXPECT_EQ(matchEntryItems(priceDb, kS, {}), 2);
    EXPECT_EQ(rows("SELECT Tovar FROM Sootv_All ORDER BY Tovar"), QStringList({"Болт М6", "Болт М8"}));
}

TEST_F(DataLoadTest, SettingsAreCheckedThenStored)
{
    const QString path = workbook({{"a", "b", 1.0}});
    struct Case {
        const char* what;
        int art, tovar, price, pricemax;
        QString path;
        QString message;
    };
    // Each case fails one check with its own message. A missing price column or path counts as
    // missing fields, and any two role columns sharing a number clash. Only "fine" is stored.
    const Case cases[] = {
        {"no price column", 1, 2, 0, 0, path, setupFieldsMissingMessage()},
        {"no path", 1, 2, 3, 0, QString(), setupFieldsMissingMessage()},
        {"article = name", 2, 2, 3, 0, path, setupColumnsClashMessage()},
        {"name = retail", 1, 2, 3, 2, path, setupColumnsClashMessage()},
        {"no file", 1, 2, 3, 0, path + u'x', missingWorkbookMessage()},
        {"fine", 1, 2, 3, 4, path, QString()},
    };
    for (const Case& c : cases) {
        SupplierSetup setup;
        setup.postavshik = QStringLiteral("O'Neil");
        setup.path = c.path;
        setup.columnArt = c.art;
        setup.columnTovar = c.tovar;
        setup.columnPrice = c.price;
        setup.columnPricemax = c.pricemax;
        EXPECT_EQ(saveSupplierSetup(priceDb, setup, QDate(2024, 1, 1)), c.message) << c.what;
    }
    // The apostrophe in O'Neil survives storage. A new supplier gets sheet 1, article matching
    // off, Obrab False, Obrab_Def True and an empty Valuta for the shop's currency.
    EXPECT_EQ(rows("SELECT Postavshik, Column_art, Column_Tovar, Column_Price, Column_Pricemax, Sheet, Art_obrab, "
                   "Obrab, Dates, Obrab_Def, Valuta FROM postavshik"),
              QStringList{QStringLiteral("O'Neil|1|2|3|4|1|false|False|45292|True|")});
    SupplierSetup update = *readSupplierSetup(priceDb, QStringLiteral("O'Neil"));
    EXPECT_EQ(update.currency, kShopCurrency);
    update.columnArt = 0;
    update.artObrab = true;
    update.sheet = 0; // none chosen: the stored one stays
    update.currency = CurrencyEUR;
    // Saving an existing supplier keeps its stored Dates despite the later date. Sheet 0 keeps the
    // stored sheet 1, and CurrencyEUR is stored as Valuta 1.
    ASSERT_EQ(saveSupplierSetup(priceDb, update, QDate(2025, 1, 1)), QString());
    EXPECT_EQ(rows("SELECT Column_art, Sheet, Art_obrab, Obrab, Dates, Valuta FROM postavshik"),
              QStringList{QStringLiteral("0|1|true|False|45292|1")});
    EXPECT_EQ(readSupplierSetup(priceDb, QStringLiteral("O'Neil"))->currency, CurrencyEUR);
}

class SupplierEditTest : public MatchingTest {
protected:
    // Gives each of two suppliers one row in all seven tables: price_all through addItem and the
    // other six by direct insert, so each edit can be checked table by table.
    void SetUp() override
    {
        MatchingTest::SetUp();
        for (const char* name : {"Альфа", "Бета"}) {
            const QString s = QString::fromUtf8(name);
            addItem(QStringLiteral("товар"), s);
            for (const char* table : {"musor", "sootv", "Sootv_All", "svod", "postavshik", "MinPrice_Group"}) {
                db::Statement insert = priceDb.prepare(
                    QStringLiteral("INSERT INTO %1 (Postavshik) VALUES (?1)").arg(QLatin1String(table)));
                insert.bindText(1, s);
                insert.execute();
            }
        }
    }
    // Lists each table as "table:names" with the names sorted and comma-joined, so one comparison
    // shows every supplier name in all seven tables.
    QStringList everywhere()
    {
        QStringList out;
        for (const char* table : {"price_all", "musor", "MinPrice_Group", "sootv", "Sootv_All", "svod", "postavshik"})
            out << QLatin1String(table) + u':'
                    + queryRows(priceDb, QStringLiteral("SELECT Postavshik FROM %1 ORDER BY Postavshik")
                                             .arg(QLatin1String(table)))
                          .join(u',');
        return out;
    }
};

TEST_F(SupplierEditTest, DeleteAndRenameTouchTheSevenTables)
{
    // Deleting removes Альфа from every table and leaves Бета's row in each.
    deleteLoadingSupplier(priceDb, QStringLiteral("Альфа"));
    for (const QString& table : everywhere())
        EXPECT_TRUE(table.endsWith(QStringLiteral(":Бета"))) << table.toStdString();

    // Renaming to a name no other supplier has needs no question, so an empty ask callback is
    // enough.
    EXPECT_EQ(renameLoadingSupplier(priceDb, QStringLiteral("Бета"), QStringLiteral("Гамма"), {}, {}),
              SupplierRename::Renamed);
    for (const QString& table : everywhere())
        EXPECT_TRUE(table.endsWith(QStringLiteral(":Гамма"))) << table.toStdString();
}

TEST_F(SupplierEditTest, RenamingOntoAnotherNameAsksBeforeMerging)
{
    QStringList told;
    // A blank name is refused, and the reason goes through the tell callback.
    EXPECT_EQ(renameLoadingSupplier(priceDb, QStringLiteral("Альфа"), QStringLiteral("  "), {},
                                    [&](const QString& t) { told << t; }),
              SupplierRename::Refused);
    EXPECT_EQ(told, QStringList{emptySupplierNameMessage()});

    QStringList asked;
    // Builds an ask callback that records each question and gives a fixed answer.
    const auto answer = [&asked](bool yes) {
        return [&asked, yes](const QString& q) {
            asked << q;
            return yes;
        };
    };
    const QStringList before = everywhere();
    // "бета" differs from Бета only in case, yet it still counts as another supplier's name, so
    // the question is asked. Refusing leaves all seven tables as they were.
    EXPECT_EQ(renameLoadingSupplier(priceDb, QStringLiteral("Альфа"), QStringLiteral("бета"), answer(false), {}),
              SupplierRename::Refused);
    EXPECT_EQ(everywhere(), before);
    EXPECT_EQ(renameLoadingSupplier(priceDb, QStringLiteral("Альфа"), QStringLiteral("Бета"), answer(true), {}),
              SupplierRename::Merged);
    // Two questions in total, one for each attempt to merge.
    EXPECT_EQ(asked, QStringList(2, mergeSuppliersQuestion()));
    const QStringList merged = everywhere();
    // After the merge one postavshik row remains, while price_all keeps both suppliers' items
    // under the one name.
    EXPECT_EQ(merged.last(), QStringLiteral("postavshik:Бета"));
    EXPECT_EQ(merged.first(), QStringLiteral("price_all:Бета,Бета"));
    // A new spelling of the same name is a rename.
    EXPECT_EQ(renameLoadingSupplier(priceDb, QStringLiteral("Бета"), QStringLiteral("БЕТА"), {}, {}),
              SupplierRename::Renamed);
}

} // namespace
