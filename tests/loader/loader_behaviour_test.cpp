// What a load replaces and what a failed load leaves alone.
#include "loader_test_support.h"

#include "platform/db/day_numbers.h"
#include "storage/goods_search_index.h"
#include "storage/schema.h"
#include "storage/settings_store.h"
#include "suppliers/loader/file_stamp.h"
#include "suppliers/brands/article_normaliser.h"
#include "suppliers/loader/price_list_loader.h"

#include <gtest/gtest.h>

#include <QFile>

#include <functional>

namespace velmora::loader::test {
namespace {

// The apostrophe in this name is why raw SQL below writes it as 'Д''Арт', with the quote doubled,
// while queries that bind it as a parameter take it unchanged.
const QString kName = QStringLiteral("Д'Арт");
const QString kOther = QStringLiteral("Другой");

// Article, name, price and max price sit in columns 1 to 4 and prices are in US dollars; callers
// vary only the sheet name.
SheetSetup UsdSheet(const QString& sheetName = QStringLiteral("usd"))
{
    SheetSetup sheet;
    sheet.sheetName = sheetName;
    sheet.columnArt = 1;
    sheet.columnTovar = 2;
    sheet.columnPrice = 3;
    sheet.columnPricemax = 4;
    sheet.valuta = CurrencyUSD;
    return sheet;
}

// A whole load, or one stopped after its commit (before its offers went
// into the search index).
enum class Stage { Whole, Stored };

// Loads the named list with the test rates; Stage::Whole runs LoadPriceList, and Stage::Stored
// runs StorePriceList, which the tests treat as a load that commits but leaves the search index
// behind.
LoadResult Load(TestDatabases& dbs, const QString& name, bool ormita = false, Stage stage = Stage::Whole)
{
    LoadRequest request;
    request.name = name;
    request.settings.rates = TestRates();
    request.settings.ormita = ormita;
    return stage == Stage::Whole ? LoadPriceList(dbs.price, dbs.order, request)
                                 : StorePriceList(dbs.price, dbs.order, request);
}

// Holds what a load may change: this list's offers, the rate row count of the whole AllTovarValuta
// table (both lists together), the list's Dates value and its _DataLoad setting.
struct Snapshot {
    std::vector<StoredOffer> offers;
    qint64 rateRows = 0;
    qint64 dates = 0;
    qint64 dataLoad = 0;
};

// Reads both databases at the moment of the call, so a snapshot taken before a breaking step
// records the last good load.
Snapshot Take(TestDatabases& dbs, const QString& name)
{
    Snapshot s;
    s.offers = ReadOffers(dbs.price, name);
    s.rateRows = CountRows(dbs.price, QStringLiteral("SELECT COUNT(*) FROM AllTovarValuta"));
    s.dates = dbs.price.scalar(QStringLiteral("SELECT Dates FROM AllPostavSetup WHERE Postavshik = ?1"), {name}).toLongLong();
    s.dataLoad = SettingsStore(dbs.order).readInteger(name + QStringLiteral("_DataLoad"));
    return s;
}

// Two lists loaded, each from the xlsx fixture; returns the fixture path.
QString LoadTwoLists(TestDatabases& dbs, Stage stage = Stage::Whole)
{
    // Both lists point at the same fixture but read different sheets: the first reads "usd" and
    // "round", the other reads "eur".
    const QString file = TestDataPath(QStringLiteral("loader_cases.xlsx"));
    AddPriceList(dbs.price, kName, file);
    AddSheet(dbs.price, kName, UsdSheet());
    AddSheet(dbs.price, kName, UsdSheet(QStringLiteral("round")));
    AddPriceList(dbs.price, kOther, file);
    AddSheet(dbs.price, kOther, UsdSheet(QStringLiteral("eur")));
    // EXPECT is used because gtest's fatal ASSERT macros compile only in functions returning void;
    // a failed load is still reported, and the caller's own checks then fail.
    EXPECT_TRUE(Load(dbs, kName, false, stage).loaded);
    EXPECT_TRUE(Load(dbs, kOther, false, stage).loaded);
    return file;
}

// A reload of one list keeps its offer count, gives each offer a new number and exactly one rate
// row, and leaves the other list as it was.
TEST(LoaderReplace, ReloadReplacesOffersWithFreshNumbersAndOneRateEach)
{
    TestDatabases dbs;
    const QString file = LoadTwoLists(dbs);
    const Snapshot first = Take(dbs, kName);
    ASSERT_EQ(first.offers.size(), 4u); // 1 from "usd", 3 from "round"
    const Snapshot other = Take(dbs, kOther);

    ASSERT_TRUE(Load(dbs, kName).loaded);
    const Snapshot second = Take(dbs, kName);
    ASSERT_EQ(second.offers.size(), first.offers.size());
    for (const StoredOffer& offer : second.offers) {
        // Each new number must exceed the last old one, so a reload never hands out a number an
        // earlier offer held.
        EXPECT_GT(offer.number, first.offers.back().number) << "numbers are never reused";
        EXPECT_EQ(offer.rateRows, 1);
    }
    // The rate table holds one row per offer of both lists, e.g. this list's 4 plus the other
    // list's count; a row left from the replaced offers would push the total above that.
    EXPECT_EQ(second.rateRows, qint64(second.offers.size() + other.offers.size()));
    EXPECT_EQ(ReadOffers(dbs.price, kOther).size(), other.offers.size());

    // Both the list's Dates and the first offer's dates must hold today's day number after a
    // successful load.
    const qint64 today = db::dayNumber(QDate::currentDate());
    EXPECT_EQ(second.dates, today);
    EXPECT_EQ(second.offers.front().dates, today);
    // _DataLoad must equal the fixture's FileDosStamp and be positive, so a zero stamp can't pass
    // for a real one.
    EXPECT_EQ(second.dataLoad, FileDosStamp(file));
    EXPECT_GT(second.dataLoad, 0);
}

// No history rows after the first two loads; once _PriceHistoryLoad is True, the reload writes 4
// rows for this list, one per offer.
TEST(LoaderReplace, HistoryCopyOnlyWhenSwitchedOn)
{
    TestDatabases dbs;
    LoadTwoLists(dbs);
    EXPECT_EQ(CountRows(dbs.price, QStringLiteral("SELECT COUNT(*) FROM AllPriceHistory")), 0);
    WriteSetting(dbs.order, kName + QStringLiteral("_PriceHistoryLoad"), QStringLiteral("TypeBoolean"), QStringLiteral("True"));
    ASSERT_TRUE(Load(dbs, kName).loaded);
    EXPECT_EQ(CountRows(dbs.price, QStringLiteral("SELECT COUNT(*) FROM AllPriceHistory WHERE Postavshik = 'Д''Арт'")), 4);
}

// With a second entry "[US]" the count stays at the 1 offer "usd" gives, so no worksheet's rows
// are stored twice.
TEST(LoaderReplace, EachWorksheetIsReadOnce)
{
    TestDatabases dbs;
    AddPriceList(dbs.price, kName, TestDataPath(QStringLiteral("loader_cases.xlsx")));
    AddSheet(dbs.price, kName, UsdSheet());
    AddSheet(dbs.price, kName, UsdSheet(QStringLiteral("[US]")));
    ASSERT_TRUE(Load(dbs, kName).loaded);
    EXPECT_EQ(ReadOffers(dbs.price, kName).size(), 1u);
}

// After the page setup is changed to sheet name 'null' and Valuta 2, a client-mode reload keeps
// all 4 rows, sets each Description to its article, and leaves the other list's descriptions
// empty.
TEST(LoaderReplace, OrmitaStoresEveryRowAndCopiesArticlesOfThisListOnly)
{
    TestDatabases dbs;
    LoadTwoLists(dbs);
    dbs.price.exec(QStringLiteral("UPDATE AllPostavPage SET SheetName = 'null', Valuta = 2 WHERE Postavshik = 'Д''Арт'"));
    ASSERT_TRUE(Load(dbs, kName, true).loaded);
    const std::vector<StoredOffer> offers = ReadOffers(dbs.price, kName);
    ASSERT_EQ(offers.size(), 4u); // the row without a name too
    // The row without a name comes last and is stored with a single space as its name.
    EXPECT_EQ(offers[3].tovar, QStringLiteral(" "));
    for (const StoredOffer& offer : offers)
        EXPECT_EQ(offer.description, offer.art);
    for (const StoredOffer& offer : ReadOffers(dbs.price, kOther))
        EXPECT_TRUE(offer.description.isEmpty());
}

// With "Преобразовывать артикулы при загрузке" on, a load stores each
// offer's normalised article as its Description, in client mode too; the
// other list, loaded before, keeps its own.
TEST(LoaderReplace, ArticlesConvertedOnLoadBecomeTheDescriptionKey)
{
    TestDatabases dbs;
    LoadTwoLists(dbs);
    // The switches are written to the order database, from which the load reads them; the expected
    // description is the article without hyphens, e.g. "AB-12" gives "AB12".
    brands::ArticleSwitches switches;
    switches.convertOnLoad = true;
    switches.lettersAndDigits = true;
    SettingsStore settings(dbs.order);
    switches.write(settings);
    // Both passes use the same databases, so the client-mode pass is also a reload of what the
    // plain pass stored.
    for (const bool ormita : {false, true}) {
        SCOPED_TRACE(ormita ? "client mode" : "plain");
        ASSERT_TRUE(Load(dbs, kName, ormita).loaded);
        const std::vector<StoredOffer> offers = ReadOffers(dbs.price, kName);
        ASSERT_EQ(offers.size(), 4u);
        for (const StoredOffer& offer : offers)
            EXPECT_EQ(offer.description, QString(offer.art).remove(u'-')) << offer.art.toStdString();
    }
    // The other list was loaded before the switches were written and is not reloaded, so its
    // descriptions stay empty.
    for (const StoredOffer& offer : ReadOffers(dbs.price, kOther))
        EXPECT_TRUE(offer.description.isEmpty());
}

// After a whole load the search index agrees with the offers: the engine's
// own check against them, and every offer of both lists found through its
// article and name.
void ExpectIndexFollowsOffers(TestDatabases& dbs)
{
    // Inserting 'integrity-check' with rank 1 asks SQLite's FTS5 to compare the index with its
    // content table; a mismatch surfaces as an error from exec, which EXPECT_NO_THROW reports.
    EXPECT_NO_THROW(dbs.price.exec(QStringLiteral(
        "INSERT INTO AllTovarPostav_SearchText(AllTovarPostav_SearchText, rank) VALUES('integrity-check', 1)")));
    EXPECT_TRUE(supplierGoodsIndexCurrent(dbs.price));
    for (const QString& list : {kName, kOther}) {
        for (const StoredOffer& offer : ReadOffers(dbs.price, list)) {
            // The article, or the name when the article has no trigram the
            // index keeps.
            QString term = supplierGoodsIndexTerm(offer.art, QString());
            // Falls back to the name, and skips the offer when neither yields a term, since there
            // is nothing to MATCH on.
            if (term.isEmpty())
                term = supplierGoodsIndexTerm(offer.tovar, QString());
            if (term.isEmpty())
                continue;
            SCOPED_TRACE(term.toStdString());
            // Binding the offer's number as rowid means a hit on another offer doesn't count;
            // exactly 1 means this offer is found by its own text.
            const qint64 found = dbs.price
                                     .scalar(QStringLiteral("SELECT count(*) FROM AllTovarPostav_SearchText "
                                                            "WHERE AllTovarPostav_SearchText MATCH ?1 AND rowid = ?2"),
                                             {term, offer.number})
                                     .toLongLong();
            EXPECT_EQ(found, 1);
        }
    }
}

// The index must agree with the offers after plain loads, after reloads that follow a stored-only
// load, and after a client-mode load.
TEST(LoaderReplace, SearchIndexFollowsLoadsAndReloads)
{
    TestDatabases dbs;
    LoadTwoLists(dbs);
    ExpectIndexFollowsOffers(dbs);
    // A list that is most of the table and one that is not, and a load
    // that writes the descriptions as it goes; each loaded once more after
    // a load stopped before its catch-up, so that the reload deletes offers
    // the index does not hold yet.
    for (const QString& list : {kName, kOther}) {
        SCOPED_TRACE(list.toStdString());
        // The stored-only load leaves index work pending; the whole load that follows must drop
        // offers the index never received and index the new ones.
        ASSERT_TRUE(Load(dbs, list, false, Stage::Stored).loaded);
        EXPECT_TRUE(supplierGoodsIndexPendingAbove(dbs.price));
        ASSERT_TRUE(Load(dbs, list).loaded);
        ExpectIndexFollowsOffers(dbs);
    }
    // After the client-mode load nothing is pending and the AllTovarPostav_PriceOut index exists
    // exactly once in sqlite_master.
    ASSERT_TRUE(Load(dbs, kName, true).loaded);
    ExpectIndexFollowsOffers(dbs);
    EXPECT_FALSE(supplierGoodsIndexPendingAbove(dbs.price));
    EXPECT_EQ(CountRows(dbs.price, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'AllTovarPostav_PriceOut'")),
              1);
}

// The program stopped between a load's commit and its catch-up: the next
// start's upgrade indexes the loaded offers and builds the index on the
// articles the load left for after the catch-up.
TEST(LoaderReplace, StartUpIndexesALoadWhoseCatchUpNeverRan)
{
    // Counts the AllTovarPostav_Art index: 0 right after the stored-only loads, 1 once the upgrade
    // has run.
    const QString articleIndex = QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'AllTovarPostav_Art'");
    TestDatabases dbs;
    LoadTwoLists(dbs, Stage::Stored);
    ASSERT_TRUE(supplierGoodsIndexPendingAbove(dbs.price));
    ASSERT_EQ(CountRows(dbs.price, articleIndex), 0) << "the first list was a bulk load into an empty table";
    // Closing and reopening the price database stands in for a restart, so the upgrade sees only
    // what the commits left on disk.
    dbs.price.close();
    dbs.price.open(dbs.pricePath);
    UpgradeSchema(dbs.price, dbs.order, false);
    EXPECT_FALSE(supplierGoodsIndexPendingAbove(dbs.price));
    // After the upgrade both catchUpSupplierGoodsIndex and completeOfferIndexes are expected to
    // return false, in line with nothing being pending.
    EXPECT_FALSE(catchUpSupplierGoodsIndex(dbs.price));
    EXPECT_EQ(CountRows(dbs.price, articleIndex), 1);
    EXPECT_FALSE(completeOfferIndexes(dbs.price));
    ExpectIndexFollowsOffers(dbs);
}

// A label for SCOPED_TRACE, a step that breaks the setup after a good load, and text the load's
// error must contain.
struct FailureCase {
    const char* label;
    std::function<void(TestDatabases&)> breakIt;
    QString errorPart;
};

TEST(LoaderFailure, LeavesOffersRatesAndDatesAlone)
{
    // Every case starts from fresh databases with both lists loaded, then breaks exactly one thing
    // before reloading kName.
    const std::vector<FailureCase> cases = {
        {"disabled list",
         [](TestDatabases& dbs) {
             WriteSetting(dbs.order, kName + QStringLiteral("_PostavDisable"), QStringLiteral("TypeBoolean"), QStringLiteral("True"));
         },
         DisabledText(kName)},
        {"missing file",
         [](TestDatabases& dbs) {
             // There is no WHERE clause, so both lists' paths change; only kName is loaded
             // afterwards.
             dbs.price.exec(QStringLiteral("UPDATE AllPostavSetup SET Path = '/nowhere/x.xlsx'"));
         },
         MissingFileText(kName)},
        {"unreadable file",
         [](TestDatabases& dbs) {
             const QString broken = dbs.dir.filePath(QStringLiteral("broken.xlsx"));
             QFile f(broken);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             // The bytes begin with a zip archive's signature but hold no workbook, so the failure
             // comes from reading rather than from a missing file.
             f.write("PK\x03\x04 this is no workbook");
             f.close();
             db::Statement update = dbs.price.prepare(QStringLiteral("UPDATE AllPostavSetup SET Path = ?1 WHERE Postavshik = ?2"));
             update.bindText(1, broken).bindText(2, kName);
             update.execute();
         },
         QStringLiteral("Не удалось прочитать прайс-лист ") + kName},
        {"no configured sheet in the workbook",
         [](TestDatabases& dbs) {
             dbs.price.exec(QStringLiteral("UPDATE AllPostavPage SET SheetName = 'Нет такого' WHERE Postavshik = 'Д''Арт'"));
         },
         QStringLiteral("нет ни одного листа")},
        {"no offers in the file",
         [](TestDatabases& dbs) {
             // Points the name column at column 20, from which the load finds no offer names.
             dbs.price.exec(QStringLiteral("UPDATE AllPostavPage SET Column_Tovar = 20 WHERE Postavshik = 'Д''Арт'"));
         },
         QStringLiteral("не найдено ни одного товара")},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.label);
        TestDatabases dbs;
        LoadTwoLists(dbs);
        // Dates 100 is a marker a failed load must leave in place, since a load that went ahead
        // would write today's day number.
        dbs.price.exec(QStringLiteral("UPDATE AllPostavSetup SET Dates = 100"));
        const Snapshot before = Take(dbs, kName);
        c.breakIt(dbs);

        const LoadResult result = Load(dbs, kName);
        EXPECT_FALSE(result.loaded);
        EXPECT_TRUE(result.errorText.contains(c.errorPart)) << result.errorText.toStdString();

        const Snapshot after = Take(dbs, kName);
        // Numbers are compared index by index, so the same offers survive in the same order, each
        // still with one rate row.
        ASSERT_EQ(after.offers.size(), before.offers.size());
        for (size_t i = 0; i < after.offers.size(); ++i) {
            EXPECT_EQ(after.offers[i].number, before.offers[i].number);
            EXPECT_EQ(after.offers[i].rateRows, 1);
        }
        EXPECT_EQ(after.rateRows, before.rateRows);
        EXPECT_EQ(after.dates, 100);
        EXPECT_EQ(after.dataLoad, before.dataLoad);
        // A failed load must still leave the search index agreeing with both lists' offers.
        ExpectIndexFollowsOffers(dbs);
    }
}

// A stop asked for while offers are written rolls the whole list back.
class StopWhileStoring : public LoadProgress {
public:
    // Returning false from offersStored asks the load to stop while it writes offers.
    bool offersStored(int) override { return false; }
};

TEST(LoaderFailure, StopDuringWriteRollsBack)
{
    TestDatabases dbs;
    LoadTwoLists(dbs);
    // "low" has 98 rows; a stop is polled every few thousand, so give more.
    QString big = dbs.dir.filePath(QStringLiteral("big.csv"));
    {
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Each row is article;name;price, e.g. row 7 is "A7;Item 7;7", written as Latin-1 with
        // CRLF line ends.
        for (int i = 1; i <= 5000; ++i)
            f.write(QStringLiteral("A%1;Item %1;%1\r\n").arg(i).toLatin1());
    }
    db::Statement update = dbs.price.prepare(QStringLiteral("UPDATE AllPostavSetup SET Path = ?1 WHERE Postavshik = ?2"));
    update.bindText(1, big).bindText(2, kName);
    update.execute();
    const Snapshot before = Take(dbs, kName);

    // The request matches what Load builds, plus the progress object, which Load has no parameter
    // for.
    StopWhileStoring stop;
    LoadRequest request;
    request.name = kName;
    request.settings.rates = TestRates();
    request.progress = &stop;
    const LoadResult result = LoadPriceList(dbs.price, dbs.order, request);
    EXPECT_FALSE(result.loaded);
    EXPECT_TRUE(result.errorText.contains(QStringLiteral("прервана"))) << result.errorText.toStdString();
    const Snapshot after = Take(dbs, kName);
    // The rollback must leave this list's offer count and the whole rate table as they were.
    EXPECT_EQ(after.offers.size(), before.offers.size());
    EXPECT_EQ(after.rateRows, before.rateRows);
    // The search index and the offers' indexes come back with the list.
    ExpectIndexFollowsOffers(dbs);
}

// A workbook whose sheet breaks off after thousands of rows: offers already
// written are rolled back with the rest.
TEST(LoaderFailure, FileBreakingOffHalfWayRollsBack)
{
    TestDatabases dbs;
    LoadTwoLists(dbs);
    const QString good = dbs.dir.filePath(QStringLiteral("good.xlsx"));
    const QString broken = dbs.dir.filePath(QStringLiteral("broken.xlsx"));
    // WriteLargeXlsx writes 20000 rows on sheet "usd"; the script copies the archive, cutting each
    // worksheet part to three quarters of its length and appending a broken row tag, so reading
    // fails only after many rows were parsed.
    WriteLargeXlsx(good, 20000, QStringLiteral("usd"));
    RunPython(QStringLiteral(R"(
import sys, zipfile
source, target = zipfile.ZipFile(sys.argv[1]), zipfile.ZipFile(sys.argv[2], "w", zipfile.ZIP_DEFLATED)
for item in source.infolist():
    data = source.read(item.filename)
    if item.filename.startswith("xl/worksheets/sheet"):
        data = data[: len(data) * 3 // 4] + b"<row r=\"x\"><c <<<"
    target.writestr(item, data)
target.close()
)"), {good, broken});
    db::Statement update = dbs.price.prepare(QStringLiteral("UPDATE AllPostavSetup SET Path = ?1 WHERE Postavshik = ?2"));
    update.bindText(1, broken).bindText(2, kName);
    update.execute();
    const Snapshot before = Take(dbs, kName);

    const LoadResult result = Load(dbs, kName);
    EXPECT_FALSE(result.loaded);
    // startsWith, not contains: the error must begin with the read-failure text.
    EXPECT_TRUE(result.errorText.startsWith(QStringLiteral("Не удалось прочитать прайс-лист"))) << result.errorText.toStdString();
    const Snapshot after = Take(dbs, kName);
    ASSERT_EQ(after.offers.size(), before.offers.size());
    // The first offer keeps its number, so the old list was not deleted and rewritten.
    EXPECT_EQ(after.offers.front().number, before.offers.front().number);
    EXPECT_EQ(after.rateRows, before.rateRows);
    EXPECT_EQ(after.dataLoad, before.dataLoad);
}

} // namespace
} // namespace velmora::loader::test
