// The web shop's tables uploaded into a MariaDB server the test starts, read
// back through MariaDB's ODBC driver and the server's own client.
#include "../odbc/odbc_test_support.h"
#include "mariadb_server.h"
#include "pricing_fixture.h"

#include "output/shop_upload/shop_data_source.h"
#include "output/shop_upload/shop_upload.h"

#include "platform/odbc/data_source.h"
#include "platform/odbc/odbc_connection.h"

#include <QElapsedTimer>
#include <QFile>

#include <memory>

#include <signal.h>

using namespace velmora;
using namespace velmora::output;
using namespace velmora::testing;
using velmora::test::MariaDbServer;
using velmora::test::SuiteServer;
using velmora::test::ScopedEnvironment;

namespace {

// One MariaDB server is started once for the whole suite. Each test makes its own database on it.
class ShopUploadTest : public PricingTest {
protected:
    static void SetUpTestSuite() { SuiteServer::start(); }
    static void TearDownTestSuite() { SuiteServer::stop(); }
    void SetUp() override
    {
        // The server is checked before the base setup, so a failed start stops the test with the
        // start error as its message.
        server_ = SuiteServer::server();
        ASSERT_TRUE(server_) << SuiteServer::startError();
        PricingTest::SetUp();
    }

    // The shop's database, its data source registered by the wizard's code
    // and its connection string in parametr row 6.
    void useDatabase(const QString& database, const QString& charset = QStringLiteral("utf8mb4"))
    {
        // Remembered so that client() and tables() query this database.
        database_ = database;
        server_->createDatabase(database, charset);
        // Writes the data source into the odbc.ini that ODBCINI points at, that is, the test's
        // temporary folder.
        RegisterShopDataSource(server_->host(), database, odbc::MariaDbDriverPath(), QString::number(server_->port()));
        // The connection string is padded with blanks, so the upload must trim what it reads from
        // row 6.
        exec(QStringLiteral("UPDATE parametr SET Path = ?1 WHERE Id = 6"), {u' ' + shopConnectionString() + u' '});
    }
    // Runs the server's own client against the current database. Rows come back with tab-separated
    // fields, each row ending in \n.
    QString client(const QString& sql) const { return server_->clientQuery(sql, database_); }
    QString tables() const { return client(QStringLiteral("SHOW TABLES")); }

    void addPriceOut(qint64 code, const QString& art, const QString& tovar, double price1)
    {
        // Price_2 to Price_4 are 1.05, 1.1 and 1.2 times Price_1. The test later reads back 110 ×
        // 1.05 and 110 × 1.2.
        exec(QStringLiteral("INSERT INTO Price_Out (Code, Kategor, NameKat0, Art, Tovar, Nacen, PriceBase, Price_1, "
                            "Price_2, Price_3, Price_4, Dates, Garant, SuperPrice) "
                            "VALUES (?1, '1', 'Группа', ?2, ?3, 10, 80.5, ?4, ?4 * 1.05, ?4 * 1.1, ?4 * 1.2, 45000, "
                            "'1 год', 0)"),
             {code, art, tovar, price1});
    }
    // A small shop: groups, its output price table, offers with stock texts.
    void makeShop()
    {
        addGroup(1, 0, 1, QStringLiteral("Бытовая техника"));
        addGroup(2, 1, 1, QStringLiteral("Чайники «Ёлка»"));
        addPriceOut(11, QStringLiteral("А-1"), QStringLiteral("Чайник «Витязь» 2л"), 110);
        addPriceOut(12, QStringLiteral("B-2"), QStringLiteral("Тостер ∞"), 55.5);
        // The stock texts "есть" and "нет" stay behind. The svod table on the server has no column
        // for them.
        addOffer(11, QStringLiteral("Поставщик Ё"), 99.5, today(), QStringLiteral("есть"));
        addOffer(12, QStringLiteral("Поставщик Ё"), 50, today(), QStringLiteral("нет"));
        // Row 1's output name and markup are read back through the server's client in the first
        // test.
        exec(QStringLiteral("UPDATE parametr SET Name_out = 'Розница', Nacen_out = 5 WHERE Id = 1"));
    }

    MariaDbServer* server_ = nullptr;
    QTemporaryDir odbcDir_;
    // Declared after odbcDir_, so the folder already exists when its path is taken. ODBCINI then
    // points at that folder for the whole test.
    ScopedEnvironment odbcIni_{"ODBCINI", QFile::encodeName(odbcDir_.filePath("odbc.ini"))};
    QString database_;
};


TEST_F(ShopUploadTest, TheWizardsSourceCarriesTheShopsTables)
{
    useDatabase(QStringLiteral("shop"));
    QFile ini(odbcDir_.filePath("odbc.ini"));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(ini.readAll());
    // The data source line names the 3.51 driver, while Driver= holds the real MariaDB driver
    // path.
    for (const QString& line :
         {QStringLiteral("[ODBC Data Sources]"), QStringLiteral("VelmoraShopODBCDataAdmin=MySQL ODBC 3.51 Driver"),
          QStringLiteral("[VelmoraShopODBCDataAdmin]"), QStringLiteral("Database=shop"),
          QStringLiteral("Description=MySQL ODBC 3.51 Driver DSN"), QStringLiteral("Driver=") + odbc::MariaDbDriverPath(),
          QStringLiteral("Option=3"), QStringLiteral("Server=127.0.0.1")})
        EXPECT_TRUE(text.contains(line)) << line.toStdString() << "\n" << text.toStdString();

    makeShop();
    const ShopUploadResult result = UploadShopTables(priceDb);
    ASSERT_TRUE(result.done) << result.message.toStdString();
    EXPECT_EQ(result.message, shopUploadDoneMessage());
    // Two output price rows, the six parametr rows, two offers and two groups.
    EXPECT_EQ(result.priceMainRows, 2);
    EXPECT_EQ(result.parametrRows, 6);
    EXPECT_EQ(result.svodRows, 2);
    EXPECT_EQ(result.tovarTreeRows, 2);
    // Exactly the four tables, under lower-case names, and nothing left over from the upload's
    // work.
    EXPECT_EQ(tables(), QStringLiteral("parametr\nprice_main\nsvod\ntovar_tree\n"));

    // Through the driver ...
    odbc::Connection shop(shopConnectionString());
    odbc::Statement goods = shop.query(QStringLiteral(
        "SELECT Code, Art, Kategor, Tovar, PriceBase, Nacen, Price_1, Price_2, Price_4, Dates, Garant "
        "FROM price_main ORDER BY Code"));
    ASSERT_TRUE(goods.step());
    EXPECT_EQ(goods.integer(0), 11);
    EXPECT_EQ(goods.text(1), QStringLiteral("А-1"));
    EXPECT_EQ(goods.text(2), QStringLiteral("1"));
    EXPECT_EQ(goods.text(3), QStringLiteral("Чайник «Витязь» 2л"));
    // PriceBase is compared as a float because the server column is a float. 80.5 survives that
    // exactly.
    EXPECT_FLOAT_EQ(float(goods.number(4)), 80.5f);
    EXPECT_EQ(goods.integer(5), 10);
    EXPECT_DOUBLE_EQ(goods.number(6), 110);
    EXPECT_DOUBLE_EQ(goods.number(7), 110 * 1.05);
    EXPECT_DOUBLE_EQ(goods.number(8), 110 * 1.2);
    // Dates comes through as the whole number 45000 that was stored.
    EXPECT_EQ(goods.integer(9), 45000);
    EXPECT_EQ(goods.text(10), QStringLiteral("1 год"));
    ASSERT_TRUE(goods.step());
    EXPECT_EQ(goods.text(3), QStringLiteral("Тостер ∞"));
    EXPECT_FALSE(goods.step());

    // ... and by the server's own client: the stored texts themselves, the
    // combined price without its stock texts, the tree without its markups.
    EXPECT_EQ(client(QStringLiteral("SELECT Postavshik, Price, Code_sootv, Obrab FROM svod ORDER BY Code_sootv")),
              QStringLiteral("Поставщик Ё\t99.5\t11\tTrue\nПоставщик Ё\t50\t12\tTrue\n"));
    EXPECT_EQ(client(QStringLiteral("SELECT Code, Parent, Pos, Comment FROM tovar_tree ORDER BY Code")),
              QStringLiteral("1\t0\t1\tБытовая техника\n2\t1\t1\tЧайники «Ёлка»\n"));
    EXPECT_EQ(client(QStringLiteral("SELECT Id, Name_out, Nacen_out FROM parametr WHERE Id = 1")),
              QStringLiteral("1\tРозница\t5\n"));
    // None of the tables has Sklad. Nacen is only in price_main, and Garant is in price_main and
    // svod.
    const QString columns = client(QStringLiteral(
        "SELECT table_name, column_name FROM information_schema.columns WHERE table_schema = 'shop' "
        "AND column_name IN ('Sklad', 'Nacen', 'Garant') ORDER BY table_name, column_name"));
    EXPECT_EQ(columns, QStringLiteral("price_main\tGarant\nprice_main\tNacen\nsvod\tGarant\n"));
    // Every uploaded table uses the MyISAM engine.
    EXPECT_EQ(client(QStringLiteral("SELECT DISTINCT engine FROM information_schema.tables WHERE table_schema = 'shop'")),
              QStringLiteral("MyISAM\n"));
}

TEST_F(ShopUploadTest, AnotherUploadReplacesTheTablesAndAnEmptyOneStaysATable)
{
    useDatabase(QStringLiteral("again"));
    makeShop();
    ASSERT_TRUE(UploadShopTables(priceDb).done);
    // An empty svod must still be uploaded as a table, and the Миксер added next makes three
    // goods.
    exec(QStringLiteral("DELETE FROM svod"));
    addPriceOut(13, QStringLiteral("C-3"), QStringLiteral("Миксер"), 10);
    const ShopUploadResult result = UploadShopTables(priceDb);
    ASSERT_TRUE(result.done) << result.message.toStdString();
    EXPECT_EQ(tables(), QStringLiteral("parametr\nprice_main\nsvod\ntovar_tree\n"));
    EXPECT_EQ(client(QStringLiteral("SELECT COUNT(*) FROM svod")), QStringLiteral("0\n"));
    EXPECT_EQ(client(QStringLiteral("SELECT COUNT(*) FROM price_main")), QStringLiteral("3\n"));
}

// The tables are made in utf8mb4 whatever the database's own set is: a
// shop that reads in code page 1251 still gets its names.
TEST_F(ShopUploadTest, ACodePage1251DatabaseKeepsCyrillic)
{
    // The database's own character set is cp1251.
    useDatabase(QStringLiteral("shop1251"), QStringLiteral("cp1251"));
    addGroup(1, 0, 1, QStringLiteral("Ёлочные игрушки"));
    addPriceOut(11, QStringLiteral("А-1"), QStringLiteral("чайник"), 110);
    const ShopUploadResult result = UploadShopTables(priceDb);
    ASSERT_TRUE(result.done) << result.message.toStdString();
    // Each table's collation maps to utf8mb4, whatever the database default is.
    EXPECT_EQ(client(QStringLiteral("SELECT DISTINCT CCSA.CHARACTER_SET_NAME FROM information_schema.TABLES T "
                                    "JOIN information_schema.COLLATION_CHARACTER_SET_APPLICABILITY CCSA "
                                    "ON CCSA.COLLATION_NAME = T.TABLE_COLLATION WHERE T.TABLE_SCHEMA = 'shop1251'")),
              QStringLiteral("utf8mb4\n"));
    // The stored name, converted to cp1251 by the server, must give exactly these bytes.
    EXPECT_EQ(client(QStringLiteral("SELECT HEX(CONVERT(Tovar USING cp1251)) FROM price_main")),
              QStringLiteral("F7E0E9EDE8EA\n"));
    odbc::Connection shop(shopConnectionString());
    EXPECT_EQ(shop.scalar(QStringLiteral("SELECT Comment FROM tovar_tree")).toString(),
              QStringLiteral("Ёлочные игрушки"));
}

// A value the server cannot store midway through the combined price, in
// the second array of rows, or in the output price table: the message names
// the row and its column in Russian, and the shop keeps its tables.
TEST_F(ShopUploadTest, AValueTheServerCannotStoreIsNamedAndKeepsTheShopsTables)
{
    struct Case {
        const char* what;
        // Both updates take two parameters, so one exec() call below serves every case.
        const char* update; // ?1 the value, ?2 the svod row
        QVariant value;
        const char* named;
    };
    const Case cases[] = {
        {"a good's code past the server's int(11)", "UPDATE svod SET Code_sootv = ?1 WHERE rowid = ?2",
         qint64(3000000000),
         "Сводный прайс: товар с кодом 3000000000, поставщик \"Поставщик 1198\", позиция \"Предложение\": "
         "поле Code_sootv таблицы svod — число 3000000000 не помещается в колонку сервера int(11)"},
        {"a base price past the server's float", "UPDATE Price_Out SET PriceBase = ?1 WHERE Code = 12 OR ?2 = 0",
         1e39,
         "Товар с кодом 12 \"Тостер ∞\": поле PriceBase таблицы price_main — число 1.0e+39 не помещается в "
         "колонку сервера float"},
    };
    useDatabase(QStringLiteral("strict"));
    makeShop();
    // The first upload gives the shop live tables, with two svod rows that the failing runs must
    // leave alone.
    ASSERT_TRUE(UploadShopTables(priceDb).done);
    // 1500 more offers make the combined price long, so the bad row can sit deep inside it.
    for (int i = 0; i < 1500; ++i)
        addOffer(11, QStringLiteral("Поставщик %1").arg(i), i);
    // The row 1200 places past the first by rowid. This is where the value that is out of range is
    // put.
    const qint64 row = priceDb.scalar(QStringLiteral("SELECT rowid FROM svod ORDER BY rowid LIMIT 1 OFFSET 1200")).toLongLong();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from the same data. Its change is rolled back at the end of the loop.
        db::Savepoint restore(priceDb, QStringLiteral("one_case"));
        exec(QString::fromUtf8(c.update), {c.value, row});
        const ShopUploadResult result = UploadShopTables(priceDb);
        EXPECT_FALSE(result.done);
        EXPECT_EQ(result.message, shopUploadFailedMessage(QString::fromUtf8(c.named)));
        EXPECT_EQ(tables(), QStringLiteral("parametr\nprice_main\nsvod\ntovar_tree\n"));
        // Still the two rows of the first upload, not any part of the failed one.
        EXPECT_EQ(client(QStringLiteral("SELECT COUNT(*) FROM svod")), QStringLiteral("2\n"));
        restore.rollBack();
    }
}

// A name longer than the server's column: the message names the good and
// the column before anything is sent; the shop keeps its tables.
TEST_F(ShopUploadTest, AValueTooLongForItsColumnIsNamedAndNothingIsSent)
{
    useDatabase(QStringLiteral("lengths"));
    makeShop();
    ASSERT_TRUE(UploadShopTables(priceDb).done);
    const QString before = client(QStringLiteral("SELECT Code, Tovar FROM price_main ORDER BY Code"));
    // 203 characters; SQLite's length() alone would stop at the NUL.
    const QString longName = QStringLiteral("Чайник") + QChar(0) + QString(196, u'ё');
    exec(QStringLiteral("UPDATE Price_Out SET Tovar = ?1 WHERE Code = 12"), {longName});
    // 136 characters, one over the 135 the tree's Comment column holds.
    exec(QStringLiteral("UPDATE Tovar_tree SET Comment = ?1 WHERE Code = 2"), {QString(136, u'я')});
    // Reads the server's Connections counter. The client opens one connection to read it, so a
    // rise of exactly 1 means the upload opened none.
    const auto connections = [this] {
        return client(QStringLiteral("SHOW GLOBAL STATUS LIKE 'Connections'")).section(u'\t', 1).trimmed().toLongLong();
    };
    const qint64 connectionsBefore = connections();

    const ShopUploadResult result = UploadShopTables(priceDb);
    EXPECT_FALSE(result.done);
    EXPECT_EQ(connections(), connectionsBefore + 1) << "only the client's own connection";
    // Each too-long value gets its own line in the message, separated by \r.
    const QStringList lines = result.message.split(u'\r');
    EXPECT_TRUE(result.message.startsWith(shopUploadFailedMessage(QString()))) << result.message.toStdString();
    // The name in the message is cut to 60 characters plus "…". The NUL shows as a blank, so
    // "Чайник" (6) + blank (1) + 53 ё makes 60.
    EXPECT_TRUE(lines.contains(QStringLiteral("Товар с кодом 12 \"Чайник ") + QString(53, u'ё') +
                               QStringLiteral("…\": поле Tovar таблицы price_main — 203 знака, на сервере не больше 200")))
        << result.message.toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("Группа с кодом 2 \"") + QString(60, u'я') +
                               QStringLiteral("…\": поле Comment таблицы tovar_tree — 136 знаков, на сервере не больше 135")))
        << result.message.toStdString();
    EXPECT_EQ(tables(), QStringLiteral("parametr\nprice_main\nsvod\ntovar_tree\n"));
    EXPECT_EQ(client(QStringLiteral("SELECT Code, Tovar FROM price_main ORDER BY Code")), before);

    // Exactly at the column's length it goes.
    exec(QStringLiteral("UPDATE Price_Out SET Tovar = ?1 WHERE Code = 12"), {longName.left(200)});
    exec(QStringLiteral("UPDATE Tovar_tree SET Comment = ?1 WHERE Code = 2"), {QString(135, u'я')});
    const ShopUploadResult fits = UploadShopTables(priceDb);
    EXPECT_TRUE(fits.done) << fits.message.toStdString();
    // CHAR_LENGTH of 200 shows that the NUL and everything after it reached the server.
    EXPECT_EQ(client(QStringLiteral("SELECT CHAR_LENGTH(Tovar) FROM price_main WHERE Code = 12")), QStringLiteral("200\n"));
}

// A shop's database at a server whose default character set is latin1,
// holding tables of its own under names an upload might have used.
TEST_F(ShopUploadTest, ALatin1DatabaseTakesCyrillicAndKeepsTheShopsOwnTables)
{
    // This test gets its own server, whose default is latin1, instead of the suite's server.
    MariaDbServer latin1({QStringLiteral("--character-set-server=latin1"),
                          QStringLiteral("--collation-server=latin1_swedish_ci")});
    database_ = QStringLiteral("latin1shop");
    // An empty charset leaves the database at the server default. The assertion below confirms
    // latin1.
    latin1.createDatabase(database_, QString());
    ASSERT_EQ(latin1.clientQuery(QStringLiteral("SELECT DEFAULT_CHARACTER_SET_NAME FROM information_schema.SCHEMATA "
                                                "WHERE SCHEMA_NAME = 'latin1shop'")),
              QStringLiteral("latin1\n"));
    // The names look like the upload's working and backup tables. price_main_velmora_new is also
    // the name that a stalled upload is seen to leave behind.
    const QStringList ownTables = {QStringLiteral("price_main_old"), QStringLiteral("svod_tmp"),
                                   QStringLiteral("parametr_old"), QStringLiteral("tovar_tree_tmp"),
                                   QStringLiteral("price_main_velmora_new")};
    for (const QString& table : ownTables)
        latin1.clientQuery(QStringLiteral("CREATE TABLE %1 (id int, note varchar(20)); "
                                          "INSERT INTO %1 VALUES (1, 'shop''s own')").arg(table),
                           database_);
    RegisterShopDataSource(latin1.host(), database_, odbc::MariaDbDriverPath(), QString::number(latin1.port()));
    exec(QStringLiteral("UPDATE parametr SET Path = ?1 WHERE Id = 6"), {shopConnectionString()});
    makeShop();

    // The second run through a connection string that asks for latin1.
    const QString latin1Session = QStringLiteral("DRIVER=%1;SERVER=127.0.0.1;PORT=%2;DATABASE=%3;CHARSET=latin1")
                                      .arg(odbc::MariaDbDriverPath())
                                      .arg(latin1.port())
                                      .arg(database_);
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        if (run == 2)
            exec(QStringLiteral("UPDATE parametr SET Path = ?1 WHERE Id = 6"), {latin1Session});
        const ShopUploadResult result = UploadShopTables(priceDb);
        ASSERT_TRUE(result.done) << result.message.toStdString();
        // Both runs leave the four uploaded tables next to the shop's five own tables, and all
        // five keep their one row.
        EXPECT_EQ(latin1.clientQuery(QStringLiteral("SHOW TABLES"), database_),
                  QStringLiteral("parametr\nparametr_old\nprice_main\nprice_main_old\nprice_main_velmora_new\nsvod\n"
                                 "svod_tmp\ntovar_tree\ntovar_tree_tmp\n"));
        for (const QString& table : ownTables)
            EXPECT_EQ(latin1.clientQuery(QStringLiteral("SELECT * FROM ") + table, database_),
                      QStringLiteral("1\tshop's own\n"))
                << table.toStdString();
        // The names as they were, through the server's own client and
        // through the driver.
        EXPECT_EQ(latin1.clientQuery(QStringLiteral("SELECT Tovar FROM price_main ORDER BY Code"), database_),
                  QStringLiteral("Чайник «Витязь» 2л\nТостер ∞\n"));
        EXPECT_EQ(latin1.clientQuery(QStringLiteral("SELECT Comment FROM tovar_tree ORDER BY Code"), database_),
                  QStringLiteral("Бытовая техника\nЧайники «Ёлка»\n"));
        // Connects through the registered data source, not through the latin1 string.
        odbc::Connection shop(shopConnectionString());
        EXPECT_EQ(shop.scalar(QStringLiteral("SELECT Postavshik FROM svod LIMIT 1")).toString(),
                  QStringLiteral("Поставщик Ё"));
    }
}

// A server that stops answering midway (stopped, not killed): the upload
// gives up within its timeout with a message in Russian; once the server
// goes on, the shop's live tables are as they were, and the next upload
// clears what the stopped one left behind.
TEST_F(ShopUploadTest, AServerThatStopsAnsweringEndsTheUploadWithinTheTimeout)
{
    useDatabase(QStringLiteral("stalled"));
    makeShop();
    ASSERT_TRUE(UploadShopTables(priceDb).done);
    // Counts and names of the live tables. These must stay as they were while the upload is
    // stalled.
    const QString live = QStringLiteral("SELECT (SELECT COUNT(*) FROM price_main), (SELECT COUNT(*) FROM svod), "
                                        "(SELECT GROUP_CONCAT(Tovar ORDER BY Code) FROM price_main)");
    const QString before = client(live);
    // 3000 more offers keep the combined price running long enough for the stop to land in the
    // middle of it.
    for (int i = 0; i < 3000; ++i)
        addOffer(11, QStringLiteral("Поставщик %1").arg(i), i);
    addPriceOut(13, QStringLiteral("C-3"), QStringLiteral("Миксер"), 10);

    // The server is stopped as the combined price begins, and goes on
    // whatever happens to the test.
    struct StopServer : Progress {
        qint64 pid;
        bool stopped = false;
        QElapsedTimer sinceStop;
        explicit StopServer(qint64 pid) : pid(pid) {}
        // Resumes the server even if an assertion ends the test early, so later tests on the
        // suite's server still get answers.
        ~StopServer() override { goOn(); }
        void start(const QString& text, int) override
        {
            // The server is stopped once, at the first progress step whose text names the combined
            // price.
            if (text.contains(QStringLiteral("Экспорт сводного прайса")) && !stopped) {
                // SIGSTOP pauses the server process without ending it. stopped is true only if the
                // signal was sent.
                stopped = ::kill(pid_t(pid), SIGSTOP) == 0;
                sinceStop.start();
            }
        }
        void step(int) override {}
        void goOn()
        {
            if (stopped)
                ::kill(pid_t(pid), SIGCONT);
            stopped = false;
        }
    } stopServer(server_->pid());
    ShopUploadOptions options;
    // In seconds. The expected message below says "3 секунды".
    options.serverTimeout = 3;
    const ShopUploadResult result = UploadShopTables(priceDb, &stopServer, options);
    ASSERT_TRUE(stopServer.stopped);
    const qint64 elapsed = stopServer.sinceStop.elapsed();
    // The server resumes before the checks, which need the client to get answers.
    stopServer.goOn();

    EXPECT_FALSE(result.done);
    EXPECT_EQ(result.message,
              shopUploadFailedMessage(QStringLiteral("Сервер MySQL не ответил за 3 секунды. Проверьте, работает ли "
                                                     "сервер и есть ли связь с ним, и повторите обновление.")));
    // A margin of 2000 ms over the 3 s timeout.
    EXPECT_LT(elapsed, 3000 + 2000) << "the upload waited " << elapsed << " ms for the stopped server";
    EXPECT_EQ(client(live), before);
    // The working tables it made are still there: the server did not
    // answer when they were to be dropped.
    EXPECT_EQ(tables(), QStringLiteral("parametr\nparametr_velmora_new\nprice_main\nprice_main_velmora_new\nsvod\n"
                                       "svod_velmora_new\ntovar_tree\ntovar_tree_velmora_new\n"));

    const ShopUploadResult again = UploadShopTables(priceDb);
    ASSERT_TRUE(again.done) << again.message.toStdString();
    EXPECT_EQ(tables(), QStringLiteral("parametr\nprice_main\nsvod\ntovar_tree\n"));
    // 2 offers from makeShop plus the 3000 added, so the new run replaced the leftovers.
    EXPECT_EQ(client(QStringLiteral("SELECT COUNT(*) FROM svod")), QStringLiteral("3002\n"));
}

// Stopped as the combined price begins: the tables made so far are dropped
// and the shop keeps its own.
TEST_F(ShopUploadTest, AStoppedUploadLeavesTheShopsTablesAsTheyWere)
{
    useDatabase(QStringLiteral("stopped"));
    makeShop();
    ASSERT_TRUE(UploadShopTables(priceDb).done);
    const QString live = QStringLiteral("SELECT (SELECT COUNT(*) FROM price_main), (SELECT COUNT(*) FROM svod)");
    const QString before = client(live);
    addPriceOut(13, QStringLiteral("C-3"), QStringLiteral("Миксер"), 10);
    addOffer(13, QStringLiteral("Поставщик Ж"), 9);

    bool stop = false;
    struct StopAtCombinedPrice : Progress {
        bool& stop;
        explicit StopAtCombinedPrice(bool& stop) : stop(stop) {}
        void start(const QString& text, int) override
        {
            // Once the text names the combined price, stop stays true for the rest of the upload.
            stop = stop || text.contains(QStringLiteral("Экспорт сводного прайса"));
        }
        void step(int) override {}
    } progress(stop);
    ShopUploadOptions options;
    // The upload polls this, so the request comes while the combined price is being written.
    options.stopRequested = [&stop] { return stop; };
    const ShopUploadResult result = UploadShopTables(priceDb, &progress, options);
    EXPECT_FALSE(result.done);
    EXPECT_TRUE(result.cancelled);
    EXPECT_EQ(result.message, shopUploadCancelledMessage());
    // The live tables still have the counts from before Миксер and its offer were added.
    EXPECT_EQ(client(live), before);
    EXPECT_EQ(tables(), QStringLiteral("parametr\nprice_main\nsvod\ntovar_tree\n"));
}

TEST_F(ShopUploadTest, WithoutAConnectionStringNothingIsSent)
{
    // A connection string of blanks only counts as none.
    exec(QStringLiteral("UPDATE parametr SET Path = '   ' WHERE Id = 6"));
    ShopUploadResult result = UploadShopTables(priceDb);
    EXPECT_FALSE(result.done);
    EXPECT_EQ(result.message, shopUploadNoConnectionMessage());
    // A missing row 6 gives the same message as a blank one.
    exec(QStringLiteral("DELETE FROM parametr WHERE Id = 6"));
    result = UploadShopTables(priceDb);
    EXPECT_EQ(result.message, shopUploadNoConnectionMessage());

    // A source nobody registered: the driver manager's words, nothing made.
    exec(QStringLiteral("INSERT INTO parametr (Id, Path) VALUES (6, 'DSN=NoSuchSource')"));
    result = UploadShopTables(priceDb);
    EXPECT_FALSE(result.done);
    // IM002 is the ODBC state for a data source name that was not found. Either it or the source's
    // name must be in the message.
    EXPECT_TRUE(result.message.contains(QStringLiteral("IM002")) || result.message.contains(QStringLiteral("NoSuchSource")))
        << result.message.toStdString();
}

} // namespace
