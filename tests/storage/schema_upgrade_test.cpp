// The start-up upgrade from databases in the state before it.

#include "storage_test_support.h"
#include "../common/unprivileged.h"

#include "platform/db/db_error.h"
#include "storage/goods_search_index.h"
#include "storage/schema.h"

#include <QFile>

#include <unistd.h>

using namespace velmora;

namespace {

// Gathers the declared column names in the definition's order. QStringList equality is ordered, so
// comparing with a database's columns also checks that the upgrade put them in that order.
QStringList columnNamesOf(const TableDef& table)
{
    QStringList names;
    for (const ColumnDef& c : table.columns)
        names << c.name;
    return names;
}

// Each test builds the price and order files in the fixture's temporary folder and brings them to
// an earlier state by hand. It then runs the upgrade and reopens the files to check the result.
class SchemaUpgradeTest : public StorageTest {
protected:
    // A price database from before price histories and the search index,
    // holding one offer.
    void makeOldPriceDatabase()
    {
        // Starts from the current schema and takes away what the upgrade must add. The file then
        // differs from a new one only in those parts and in its single offer.
        createPriceDatabase(pricePath());
        db::Connection c(pricePath());
        // Dropped before the offer is inserted, so that offer reaches the search index only if the
        // upgrade builds the index over existing rows.
        dropSupplierGoodsIndex(c);
        // 'Поставщик' is stored in mixed case so a later check can look it up as 'ПОСТАВЩИК'.
        // 'Монитор' is the offer the search tests expect to find.
        c.exec(QStringLiteral("DROP TABLE AllPriceHistory; DROP TABLE AllTovarValuta; DROP TABLE BrendPriory;"
                              "INSERT INTO AllTovarPostav (Postavshik, Tovar, Price) VALUES ('Поставщик', 'Монитор', 99.5)"));
    }

    // An order database from before offer references: two order lines, no
    // TovarNumber, no selection templates.
    void makeOldOrderDatabase()
    {
        // Only the settings table comes from the current definition. The order tables are written
        // out in their older shape, so the upgrade has columns and tables to add.
        db::Connection c(orderPath(), db::OpenMode::Create);
        const TableDef& settings = settingsTableDef();
        createTable(c, settings);
        c.exec(QStringLiteral(
            "CREATE TABLE AllZakazFull (ID INTEGER PRIMARY KEY AUTOINCREMENT, ZakazNumber INTEGER, ClientName TEXT,"
            " Art TEXT NOT NULL DEFAULT '', Tovar TEXT NOT NULL DEFAULT '', Quantity REAL NOT NULL DEFAULT 1);"
            "CREATE TABLE AllClientZakaz (ID INTEGER PRIMARY KEY AUTOINCREMENT, ClientName TEXT NOT NULL DEFAULT '');"
            "INSERT INTO AllZakazFull (ZakazNumber, ClientName, Tovar) VALUES (1, 'Иванов', 'Монитор'), (1, 'Иванов', 'Мышь');"));
    }

    QString pricePath() const { return path(QStringLiteral("PRICE.vdb")); }
    QString orderPath() const { return path(QStringLiteral("BaseZakaz.vdb")); }

    // Opens its own connections and closes them on return, so a test's later connections read the
    // files as the upgrade left them. The flag goes straight through as the brand-priority switch.
    void upgrade(bool brendPrioryOn)
    {
        db::Connection price(pricePath());
        db::Connection order(orderPath());
        UpgradeSchema(price, order, brendPrioryOn);
    }
};

TEST_F(SchemaUpgradeTest, OldPriceDatabaseGainsPriceHistoryAndQuotedPrices)
{
    makeOldPriceDatabase();
    makeOldOrderDatabase();
    upgrade(false);

    db::Connection price(pricePath());
    EXPECT_EQ(price.columnNames(QStringLiteral("AllPriceHistory")), columnNamesOf(priceTable("AllPriceHistory")));
    EXPECT_EQ(price.columnNames(QStringLiteral("AllTovarValuta")), columnNamesOf(priceTable("AllTovarValuta")));
    EXPECT_EQ(price.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name='AllTovarValuta_ID_Tovar'")).toInt(), 1);

    // Inserting only ID_Tovar leaves every other column to its declared default, which the next
    // checks read back.
    price.exec(QStringLiteral("INSERT INTO AllTovarValuta (ID_Tovar) VALUES (7)"));
    db::Statement s = price.prepare(QStringLiteral("SELECT Price, Valuta, Nacen, Dates FROM AllTovarValuta"));
    ASSERT_TRUE(s.step());
    EXPECT_EQ(s.number(0), 0);
    EXPECT_EQ(s.text(1), QString());
    EXPECT_EQ(s.integer(2), 0);
    // Dates should be the moment of insertion as the connection's Now() gives it, a day number.
    // 1.0 / 24 / 60 of a day gives one minute of tolerance.
    EXPECT_NEAR(s.number(3), price.scalar(QStringLiteral("SELECT Now()")).toDouble(), 1.0 / 24 / 60);

    // The offer was stored as 'Поставщик', so finding it with 'ПОСТАВЩИК' shows the upgraded
    // column compares suppliers without letter case.
    EXPECT_EQ(price.scalar(QStringLiteral("SELECT Tovar FROM AllTovarPostav WHERE Postavshik='ПОСТАВЩИК'")).toString(),
              QStringLiteral("Монитор"));
}

TEST_F(SchemaUpgradeTest, PriceHistoryOfEarlierBuildsGainsItsLoadsIndex)
{
    createPriceDatabase(pricePath());
    makeOldOrderDatabase();
    {
        db::Connection c(pricePath());
        // The table is current but lacks its index and holds one row, so the upgrade must add the
        // index without losing the row. 45000.5 is a day number with half a day.
        c.exec(QStringLiteral("DROP INDEX AllPriceHistory_Postav_Dates;"
                              "INSERT INTO AllPriceHistory (Postavshik, Tovar, Dates) VALUES ('А', 'Монитор', 45000.5)"));
    }
    upgrade(false);
    db::Connection price(pricePath());
    EXPECT_EQ(price.scalar(QStringLiteral("SELECT count(*) FROM AllPriceHistory")).toInt(), 1);
    // The loads list reads the index alone.
    db::Statement explain = price.prepare(QStringLiteral(
        "EXPLAIN QUERY PLAN SELECT Dates, count(ID) FROM AllPriceHistory WHERE Postavshik = 'А' GROUP BY Dates"));
    QString details;
    // Column 3 of each plan row is its detail text. Joining the rows keeps the whole plan for the
    // failure message.
    while (explain.step())
        details += explain.text(3) + u'\n';
    EXPECT_TRUE(details.contains(QStringLiteral("COVERING INDEX AllPriceHistory_Postav_Dates"))) << details.toStdString();
}

TEST_F(SchemaUpgradeTest, OldPriceDatabaseGainsTheCatalogueAndMatchingTablesWithTheirIndexes)
{
    makeOldPriceDatabase();
    makeOldOrderDatabase();
    // Fifteen tables that the current schema has and earlier files lacked. Each is dropped below
    // and must come back with its current columns.
    const QStringList added = {"Tovar_tree_history", "price_main_history", "New_tovar",     "krit",
                               "kritiskl",           "price_all",          "price_one",     "musor",
                               "sootv",              "Sootv_All",          "Sootv_temp",    "Price_temp",
                               "MinPrice_Nacen",     "MinPrice_Group",     "Price_Out"};
    {
        // As earlier builds made it: the goods and groups without their
        // newer look-up indexes, no matching tables.
        db::Connection c(pricePath());
        // Each name is quoted when it is put into the statement text.
        for (const QString& table : added)
            c.exec(QStringLiteral("DROP TABLE \"%1\"").arg(table));
        c.exec(QStringLiteral("DROP INDEX price_main_Art; DROP INDEX price_main_Kategor_Tovar;"
                              "INSERT INTO price_main (Code, Kategor, Tovar) VALUES (1, '5', 'Ёлка');"
                              "INSERT INTO Tovar_tree (Code, Parent, Pos, Comment) VALUES (5, 0, 1, 'Праздник')"));
    }
    upgrade(false);

    db::Connection price(pricePath());
    for (const QString& table : added)
        EXPECT_EQ(price.columnNames(table), columnNamesOf(priceTable(table))) << table.toStdString();
    // The two dropped look-up indexes of price_main, plus indexes of recreated tables. Each must
    // exist exactly once after the upgrade.
    for (const char* index : {"price_main_Art", "price_main_Kategor_Tovar", "krit_Code_krit", "sootv_Postav_Tovar",
                              "MinPrice_Group_Kategor_Postav"})
        EXPECT_EQ(price.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='index' AND name=?1"),
                               {QString::fromLatin1(index)})
                      .toInt(),
                  1)
            << index;
    // The rows put into price_main and Tovar_tree before the upgrade must survive it unchanged.
    EXPECT_EQ(price.scalar(QStringLiteral("SELECT Tovar FROM price_main WHERE Kategor='5'")).toString(),
              QStringLiteral("Ёлка"));
    EXPECT_EQ(price.scalar(QStringLiteral("SELECT Comment FROM Tovar_tree WHERE Code=5")).toString(),
              QStringLiteral("Праздник"));
}

TEST_F(SchemaUpgradeTest, OldPriceDatabaseGainsTheOrderListAndItsSuppliersUnits)
{
    makeOldPriceDatabase();
    makeOldOrderDatabase();
    {
        db::Connection c(pricePath());
        // svod stays and gets a row whose Obrab holds 'True', so the check below shows the upgrade
        // leaves that value as it is.
        c.exec(QStringLiteral("DROP TABLE Zakaz; DROP TABLE ZakazPostav;"
                              "INSERT INTO svod (Code_sootv, Postavshik, Obrab) VALUES (3, 'Альфа', 'True')"));
    }
    upgrade(false);

    db::Connection price(pricePath());
    for (const char* table : {"Zakaz", "ZakazPostav"})
        EXPECT_EQ(price.columnNames(QString::fromLatin1(table)), columnNamesOf(priceTable(QString::fromLatin1(table))))
            << table;
    // One row per good and supplier, the supplier compared without case.
    price.exec(QStringLiteral("INSERT INTO ZakazPostav (Code, Postavshik, Obrab) VALUES (3, 'Альфа', '4')"));
    // 'АЛЬФА' differs from the stored 'Альфа' only in letter case, so this insert with code 3
    // again must be rejected.
    EXPECT_THROW(price.exec(QStringLiteral("INSERT INTO ZakazPostav (Code, Postavshik, Obrab) VALUES (3, 'АЛЬФА', '1')")),
                 db::DbError);
    EXPECT_EQ(price.scalar(QStringLiteral("SELECT Obrab FROM svod")).toString(), QStringLiteral("True"));
}

// Offers found through the search index, as the search asks it.
int indexedOffers(const db::Connection& price, const QString& text)
{
    // The term is bound as ?1, so the searched text never becomes part of the SQL. MATCH on the
    // table's own name searches all of its indexed columns.
    return price
        .scalar(QStringLiteral("SELECT count(*) FROM AllTovarPostav_SearchText WHERE AllTovarPostav_SearchText MATCH ?1"),
                {supplierGoodsIndexTerm(text, QString())})
        .toInt();
}

TEST_F(SchemaUpgradeTest, SearchIndexIsBuiltOverTheOffersAlreadyThere)
{
    // Each: how the index stands before the upgrade.
    struct Case {
        const char* name;
        const char* prepare;
    };
    // "missing" changes nothing, since makeOldPriceDatabase has already dropped the index. The
    // second case leaves a trigram index of another definition with no triggers. "#" marks the
    // case handled in code below.
    const Case cases[] = {
        {"missing", ""},
        {"of an older definition",
         "CREATE VIRTUAL TABLE AllTovarPostav_SearchText USING fts5(Art, Tovar, content='AllTovarPostav', "
         "content_rowid='Number', tokenize='trigram');"},
        {"without its triggers", "#"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removing both files makes every case start from newly made old databases rather than the
        // previous case's upgraded ones.
        QFile::remove(pricePath());
        QFile::remove(orderPath());
        makeOldPriceDatabase();
        makeOldOrderDatabase();
        {
            db::Connection price(pricePath());
            const QString prepare = QString::fromUtf8(c.prepare);
            if (prepare == u"#") {
                // The current index is built and then its insert trigger dropped, so the offer
                // 'Мышь' added next is in the table but not in the index.
                ensureSupplierGoodsIndex(price);
                price.exec(QStringLiteral("DROP TRIGGER AllTovarPostav_SearchText_ai"));
                price.exec(QStringLiteral("INSERT INTO AllTovarPostav (Postavshik, Tovar) VALUES ('Б', 'Мышь')"));
            } else if (!prepare.isEmpty()) {
                price.exec(prepare);
            }
            // Each prepared state must count as out of date beforehand, or the checks after the
            // upgrade would prove nothing.
            EXPECT_FALSE(supplierGoodsIndexCurrent(price));
        }
        upgrade(false);
        db::Connection price(pricePath());
        EXPECT_TRUE(supplierGoodsIndexCurrent(price));
        // The mixed-case fragment 'мОНИт' must find the one offer 'Монитор'.
        EXPECT_EQ(indexedOffers(price, QStringLiteral("мОНИт")), 1);
        // Expected 0 in the first two cases and 1 in the "#" case, where 'Мышь' was added past the
        // index and must now be indexed too.
        EXPECT_EQ(indexedOffers(price, QStringLiteral("мышь")),
                  price.scalar(QStringLiteral("SELECT count(*) FROM AllTovarPostav WHERE Tovar = 'Мышь'")).toInt());
        // The FTS5 'integrity-check' command compares the index with its content table and fails
        // if they disagree.
        EXPECT_NO_THROW(price.exec(
            QStringLiteral("INSERT INTO AllTovarPostav_SearchText(AllTovarPostav_SearchText) VALUES('integrity-check')")));
        // From now on the triggers keep it current.
        price.exec(QStringLiteral("UPDATE AllTovarPostav SET Tovar = 'Монитор X270' WHERE Tovar = 'Монитор'"));
        // The update goes through the index's triggers, so lower-case 'x270' must find the new
        // 'X270'.
        EXPECT_EQ(indexedOffers(price, QStringLiteral("x270")), 1);
    }
}

TEST_F(SchemaUpgradeTest, TextColumnsOfEarlierBuildsMoveToTheProgramsCollation)
{
    // A file made fresh here gives the schema text the upgraded file must end up with.
    const QString freshPath = path(QStringLiteral("fresh.vdb"));
    createPriceDatabase(freshPath);
    createPriceDatabase(pricePath());
    createOrderDatabase(orderPath());
    QStringList dataBefore;
    {
        db::Connection price(pricePath());
        db::Connection order(orderPath());
        // The first two offers differ only in the case of supplier, article and name, and 'Ёлка'
        // has Ё. The case-free comparisons after the upgrade therefore have something to tell
        // apart.
        price.exec(QStringLiteral(
            "INSERT INTO AllTovarPostav (Postavshik, Art, Tovar, Price) VALUES"
            " ('Поставщик Альфа', 'a-1', 'Болт М6 ОЦИНК', 1), ('ПОСТАВЩИК альфа', 'A-1', 'болт м6 оцинк', 2),"
            " ('Бета', 'Ё-2', 'Ёлка', 3);"
            "INSERT INTO AllPostavSetup (Id, Postavshik) VALUES (1, 'Поставщик Альфа'), (2, 'Бета');"));
        order.exec(QStringLiteral("INSERT INTO settings (ParName, TypeText) VALUES ('Бета_DataLoad', 'x')"));
        // Both connections now sort NOCASE with the program's folding, so the renamed declarations
        // match the order their indexes already have.
        declareOnEarlierNoCase(price);
        declareOnEarlierNoCase(order);
        ASSERT_TRUE(db::schemaDeclaresCollation(price, QStringLiteral("NOCASE")));
        // Taken after the renaming, so the comparison after the upgrade shows that moving the
        // collation changed no row.
        dataBefore = dataOf(price) + dataOf(order);
    }
    upgrade(false);

    db::Connection price(pricePath());
    db::Connection order(orderPath());
    EXPECT_FALSE(db::schemaDeclaresCollation(price, QStringLiteral("NOCASE")));
    EXPECT_FALSE(db::schemaDeclaresCollation(order, QStringLiteral("NOCASE")));
    EXPECT_EQ(schemaOf(price), schemaOf(db::Connection(freshPath))) << "as a new file declares it";
    EXPECT_EQ(dataOf(price) + dataOf(order), dataBefore);
    // An index sorted by a rule other than its declared collation would show up here.
    EXPECT_EQ(price.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    EXPECT_EQ(order.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    // 'поставщик АЛЬФА' must match both 'Поставщик Альфа' and 'ПОСТАВЩИК альфа', hence 2.
    EXPECT_EQ(price.scalar(QStringLiteral("SELECT count(*) FROM AllTovarPostav WHERE Postavshik = 'поставщик АЛЬФА'"))
                  .toInt(),
              2);
    EXPECT_EQ(price.scalar(QStringLiteral("SELECT count(*) FROM AllTovarPostav WHERE Tovar = 'ёлка'")).toInt(), 1);
    // The order database's settings names compare without case too: 'БЕТА_dataload' finds
    // 'Бета_DataLoad'.
    EXPECT_EQ(order.scalar(QStringLiteral("SELECT TypeText FROM settings WHERE ParName = 'БЕТА_dataload'")).toString(),
              QStringLiteral("x"));
}

TEST_F(SchemaUpgradeTest, OrderLinesGainAnEmptyTovarNumber)
{
    makeOldPriceDatabase();
    makeOldOrderDatabase();
    upgrade(false);

    db::Connection order(orderPath());
    // Both lines made by makeOldOrderDatabase must remain, each with a NULL TovarNumber, and the
    // new column must be declared INTEGER.
    EXPECT_TRUE(order.columnExists(QStringLiteral("AllZakazFull"), QStringLiteral("TovarNumber")));
    EXPECT_EQ(order.scalar(QStringLiteral("SELECT count(*) FROM AllZakazFull")).toInt(), 2);
    EXPECT_EQ(order.scalar(QStringLiteral("SELECT count(*) FROM AllZakazFull WHERE TovarNumber IS NULL")).toInt(), 2);
    EXPECT_EQ(order.scalar(QStringLiteral("SELECT type FROM pragma_table_info('AllZakazFull') WHERE name='TovarNumber'"))
                  .toString(),
              QStringLiteral("INTEGER"));
}

// Suppliers of the older loading windows from before their prices had a
// currency keep their rows, in the shop's currency (an empty Valuta).
TEST_F(SchemaUpgradeTest, OlderLoadingSuppliersGainAnEmptyCurrency)
{
    makeOldPriceDatabase();
    makeOldOrderDatabase();
    {
        db::Connection c(pricePath());
        // The column is dropped and a row added without it, so the upgrade has to add the column
        // to a table that already holds data.
        c.exec(QStringLiteral("ALTER TABLE postavshik DROP COLUMN Valuta;"
                              "INSERT INTO postavshik (Postavshik, Path, Sheet) VALUES ('Альфа', 'a.xls', 1)"));
        ASSERT_FALSE(c.columnExists(QStringLiteral("postavshik"), QStringLiteral("Valuta")));
    }
    upgrade(false);
    db::Connection price(pricePath());
    // ifnull shows a NULL Valuta as the text null. Without it the whole concatenation would be
    // NULL.
    EXPECT_EQ(price.scalar(QStringLiteral("SELECT Postavshik || '|' || Path || '|' || ifnull(Valuta, 'null') "
                                          "FROM postavshik")).toString(),
              QStringLiteral("Альфа|a.xls|null"));
}

TEST_F(SchemaUpgradeTest, SelectionTemplatesGoToTheOrderDatabaseOnly)
{
    makeOldPriceDatabase();
    makeOldOrderDatabase();
    upgrade(false);

    db::Connection price(pricePath());
    db::Connection order(orderPath());
    // The templates table belongs with the orders. The loop below checks that none of the order
    // tables went into the price file.
    EXPECT_TRUE(order.tableExists(QStringLiteral("SelectTempPostav")));
    EXPECT_EQ(order.columnNames(QStringLiteral("SelectTempPostav")), columnNamesOf(orderTable("SelectTempPostav")));
    for (const char* table : {"SelectTempPostav", "AllZakazFull", "AllClientZakaz"})
        EXPECT_FALSE(price.tableExists(QString::fromUtf8(table))) << table;
}

TEST_F(SchemaUpgradeTest, OrderDatabaseWithoutOrderTablesGetsThemWithEveryColumn)
{
    makeOldPriceDatabase();
    {
        // An order file with nothing but settings, so the upgrade must create every order table,
        // not only add columns to existing ones.
        db::Connection c(orderPath(), db::OpenMode::Create);
        createTable(c, settingsTableDef());
    }
    upgrade(false);

    db::Connection order(orderPath());
    for (const char* table : {"AllZakazFull", "AllClientZakaz", "SelectTempPostav"})
        EXPECT_EQ(order.columnNames(QString::fromUtf8(table)), columnNamesOf(orderTable(QString::fromUtf8(table))))
            << table;
    EXPECT_FALSE(db::Connection(pricePath()).tableExists(QStringLiteral("AllZakazFull")));
}

TEST_F(SchemaUpgradeTest, BrandPrioritiesOnlyWithTheirSwitch)
{
    makeOldPriceDatabase();
    makeOldOrderDatabase();
    // makeOldPriceDatabase dropped BrendPriory, so with the switch off it stays absent. The second
    // run, with the switch on over an already upgraded file, creates it.
    upgrade(false);
    EXPECT_FALSE(db::Connection(pricePath()).tableExists(QStringLiteral("BrendPriory")));
    upgrade(true);
    db::Connection price(pricePath());
    EXPECT_EQ(price.columnNames(QStringLiteral("BrendPriory")), (QStringList{"ID", "BrendName"}));
}

TEST_F(SchemaUpgradeTest, SecondRunChangesNothing)
{
    makeOldPriceDatabase();
    makeOldOrderDatabase();
    // With the switch on, the first run makes everything, so the second has nothing left to add
    // and must leave both schema and rows as they were.
    upgrade(true);
    QStringList schemaBefore, dataBefore;
    {
        db::Connection price(pricePath());
        db::Connection order(orderPath());
        schemaBefore = schemaOf(price) + schemaOf(order);
        dataBefore = dataOf(price) + dataOf(order);
    }
    upgrade(true);
    db::Connection price(pricePath());
    db::Connection order(orderPath());
    EXPECT_EQ(schemaOf(price) + schemaOf(order), schemaBefore);
    EXPECT_EQ(dataOf(price) + dataOf(order), dataBefore);
}

TEST_F(SchemaUpgradeTest, CurrentDatabasesAreLeftAsTheyAre)
{
    createPriceDatabase(pricePath());
    createOrderDatabase(orderPath());
    QStringList before;
    {
        db::Connection price(pricePath());
        db::Connection order(orderPath());
        before = schemaOf(price) + schemaOf(order);
    }
    // Files of the current schema get no object added, dropped or redefined, even with the brand
    // switch on.
    upgrade(true);
    db::Connection price(pricePath());
    db::Connection order(orderPath());
    EXPECT_EQ(schemaOf(price) + schemaOf(order), before);
}

TEST_F(SchemaUpgradeTest, ReadOnlyDatabaseReportsTheFailure)
{
    makeOldPriceDatabase();
    makeOldOrderDatabase();
    // Only the price file is read-only, so creating AllPriceHistory there is what fails.
    db::Connection price(pricePath(), db::OpenMode::ReadOnly);
    db::Connection order(orderPath());
    try {
        UpgradeSchema(price, order, false);
        // FAIL ends the test at once, so the check after the catch runs only when the upgrade
        // threw.
        FAIL() << "the upgrade reported success";
    } catch (const SchemaError& e) {
        // The message must name the file by its path and name the table that could not be made.
        EXPECT_TRUE(e.message().contains(pricePath())) << e.what();
        EXPECT_TRUE(e.message().contains(QStringLiteral("AllPriceHistory"))) << e.what();
    }
    EXPECT_FALSE(price.tableExists(QStringLiteral("AllPriceHistory")));
}

TEST_F(SchemaUpgradeTest, ReadOnlyDatabaseWithItsTablesIsSearchedWithoutTheIndex)
{
    createPriceDatabase(pricePath());
    createOrderDatabase(orderPath());
    QStringList before;
    {
        db::Connection price(pricePath());
        // The file gets every table but not the search index, and is then opened read-only.
        dropSupplierGoodsIndex(price);
        before = schemaOf(price);
    }
    db::Connection price(pricePath(), db::OpenMode::ReadOnly);
    db::Connection order(orderPath());
    // A missing search index alone does not fail a file that cannot be written. Nothing throws,
    // the schema stays as it was and the index stays absent.
    EXPECT_NO_THROW(UpgradeSchema(price, order, true));
    EXPECT_EQ(schemaOf(price), before);
    EXPECT_FALSE(supplierGoodsIndexExists(price));
}

TEST_F(SchemaUpgradeTest, WriteProtectedFileReportsTheFailure)
{
    makeOldPriceDatabase();
    makeOldOrderDatabase();
    // The folder and the order file are opened to everyone so the unprivileged run can reach them.
    // Only the price file refuses writes.
    velmora::testing::openToEveryone(dir_.path());
    velmora::testing::openToEveryone(orderPath());
    velmora::testing::makeReadOnlyForEveryone(pricePath());
    QStringList before;
    {
        db::Connection price(pricePath(), db::OpenMode::ReadOnly);
        before = schemaOf(price);
    }
    // As a user the file's permissions bind (not root): the upgrade says
    // which database it could not change, in the program's words.
    EXPECT_TRUE(velmora::testing::runUnprivileged([&] {
        try {
            // Runs with the unprivileged user's rights, where the price file's permissions make
            // the upgrade fail.
            upgrade(false);
        } catch (const SchemaError& e) {
            // True only for a SchemaError that names the price file, has the program's
            // no-write-permission text and contains no CREATE statement. No throw, or any other
            // message, gives false.
            return e.message().contains(pricePath()) && e.message().contains(QStringLiteral("Нет права записи"))
                && !e.message().contains(QStringLiteral("CREATE"));
        }
        return false;
    }));
    // Permissions are handed back before reading, and the schema must match the one read before
    // the run.
    velmora::testing::openToEveryone(pricePath());
    db::Connection price(pricePath(), db::OpenMode::ReadOnly);
    EXPECT_EQ(schemaOf(price), before);
}

TEST_F(SchemaUpgradeTest, FailedStatementRollsBackThatDatabasesChanges)
{
    makeOldPriceDatabase();
    makeOldOrderDatabase();
    {
        // An index of another table already holds the name the new table's index needs.
        db::Connection c(pricePath());
        // Creating the new table's index under this name now fails partway through the price
        // file's upgrade. declareOnEarlierNoCase also gives the file NOCASE declarations for the
        // upgrade to change.
        c.exec(QStringLiteral("CREATE INDEX AllTovarValuta_ID_Tovar ON AllTovarPostav (Number)"));
        declareOnEarlierNoCase(c);
    }
    try {
        upgrade(false);
        FAIL() << "the upgrade reported success";
    } catch (const SchemaError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("AllTovarValuta"))) << e.what();
    }
    db::Connection price(pricePath());
    // Neither new table remains and the NOCASE declarations are back. Every change to the price
    // file, including those made before the failing statement, was undone.
    EXPECT_FALSE(price.tableExists(QStringLiteral("AllPriceHistory")));
    EXPECT_FALSE(price.tableExists(QStringLiteral("AllTovarValuta")));
    EXPECT_TRUE(db::schemaDeclaresCollation(price, QStringLiteral("NOCASE")));
}

TEST_F(SchemaUpgradeTest, UnreadableCatalogueIsReportedNotTakenForMissing)
{
    makeOldOrderDatabase();
    // A connection opened on no file, so its catalogue cannot be read. The upgrade must throw
    // rather than treat the file as empty and create tables in it.
    db::Connection closed;
    db::Connection order(orderPath());
    EXPECT_THROW(UpgradeSchema(closed, order, false), SchemaError);
    // The failure leaves the order file without the templates table the upgrade would otherwise
    // add.
    EXPECT_FALSE(order.tableExists(QStringLiteral("SelectTempPostav"))) << "nothing is half done";
}

} // namespace
