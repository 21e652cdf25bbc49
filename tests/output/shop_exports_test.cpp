// The catalogue commands over a small price database: the YML catalogue
// (checked by xmllint against the shipped shops.dtd) and the Shop-Script
// file, with their folders, messages and failures.
#include "output_test_support.h"
#include "pricing_fixture.h"

#include "output/empty_catalogue.h"
#include "output/output_error.h"
#include "output/shop_script/shop_script_export.h"
#include "output/yml/yml_catalog.h"
#include "output/yml/yml_export.h"

#include "platform/db/db_error.h"
#include "platform/files/cp1251.h"
#include "storage/settings_store.h"

#include <QDir>
#include <QFile>

using namespace velmora;
using namespace velmora::output;
using namespace velmora::testing;
using velmora::output::test::ToolRun;
using velmora::output::test::dataFile;
using velmora::output::test::readBytes;
using velmora::output::test::runTool;
using velmora::output::test::writeBytes;

namespace {

const QDateTime kNow(QDate(2024, 3, 5), QTime(14, 7));

class ShopExportsTest : public PricingTest {
protected:
    void SetUp() override
    {
        // The base setup runs first, so its databases and exec() are ready before this fixture
        // copies files and the tests add rows.
        PricingTest::SetUp();
        ASSERT_TRUE(program.isValid());
        // shops.dtd goes into the program folder. The export looks for it there, and the failure
        // test shows that a missing file is reported in the message rather than stopping the
        // write.
        ASSERT_TRUE(QFile::copy(QStringLiteral(VELMORA_PROGRAM_DIR "/shops.dtd"), program.filePath("shops.dtd")));
        input.programFolder = program.path();
        input.dataFolder = dataFolder();
        // Each export reads its time through this clock. The date attribute of the catalogue is
        // then always 2024-03-05 14:07, whenever the test runs.
        input.clock = [] { return kNow; };
    }
    // Adds the description row a good needs before the catalogues take it. Art is left empty, and
    // an empty QString is passed for a picture or comment the test does not set.
    void info(qint64 code, const QString& url, const QString& picture, const QString& comment = QString())
    {
        exec(QStringLiteral("INSERT INTO Price_Tovar_Info (Code, Art, URL, pictures, Comment) VALUES (?1, '', ?2, ?3, ?4)"),
             {code, url, picture, comment});
    }
    // Settings are stored as typed text. An integer is written as its decimal digits under
    // TypeInteger, so 2 becomes "2".
    void setText(const char* name, const QString& value)
    {
        settings.write(QLatin1String(name), QStringLiteral("TypeText"), value);
    }
    void setInteger(const char* name, int value)
    {
        settings.write(QLatin1String(name), QStringLiteral("TypeInteger"), QString::number(value));
    }
    // A shop with a top-level group, a group below it and three goods, one
    // of them without its description row.
    void makeShop()
    {
        addGroup(1, 0, 1, QStringLiteral("Бытовая техника"));
        // The ampersand and angle brackets must come out escaped as &amp;, &lt; and &gt; in the
        // category element.
        addGroup(10, 1, 1, QStringLiteral("Мелкая техника & <кухня>"));
        addGood(101, 10, QStringLiteral("Чайник \"Витязь\""), 100, 10);
        // This good gets no info() row, so it must not appear as an offer.
        addGood(102, 10, QStringLiteral("Тостер"), 50, 0);
        // 2.675 with no markup, times the 5 % output markup set below, is 2.80875. The catalogue
        // writes 2.81.
        addGood(103, 1, QStringLiteral("Кабель ∞"), 2.675, 0);
        info(101, QStringLiteral("http://shop.example/101?a=1&b=2"), QStringLiteral("http://shop.example/101.jpg"));
        info(103, QStringLiteral("http://shop.example/103"), QString());
        // Row 4's Nacen_out of 5 % lifts each offer price. The kettle at 100 with 10 % becomes
        // 110, then 110 × 1.05 = 115.5.
        exec(QStringLiteral("UPDATE parametr SET Nacen_out = 5 WHERE Id = 4"));
        // The name setting is longer than 20 characters. The catalogue keeps only "Рога и Копыта:
        // лучши", its first 20.
        setText("Edit_name", QStringLiteral("Рога и Копыта: лучший магазин"));
        setText("Edit_company", QStringLiteral("ООО \"Рога & Копыта\""));
        setText("Edit_url", QStringLiteral("http://shop.example"));
        // The dollar rate uses a decimal comma here. It must be written as rate="36.5".
        setText("ComboBox_USD", QStringLiteral("36,5"));
        setInteger("SpinEdit_USD", 2);
        // A named rate rather than a number. It is written as rate="CBRF", and SpinEdit_EUR
        // supplies plus="2".
        setText("ComboBox_EUR", QStringLiteral("ЦБРФ"));
        setInteger("SpinEdit_EUR", 2);
        // Delivery 1 makes the catalogue carry <deliveryIncluded/>. Currency 0 labels the prices
        // RUR.
        setInteger("ComboBox_Delivery", 1);
        setInteger("ComboBox_Currency", 0);
    }
    QString ymlPath() const { return program.filePath(QStringLiteral("XML каталог/price.xml")); }
    QString csvPath() const { return program.filePath(QStringLiteral("Каталог для Shop-Script/CatalogUpdate.csv")); }

    // Stands in as the program folder. The catalogue folders are made inside it, and shops.dtd is
    // copied into it.
    QTemporaryDir program;
    // Settings live in the order database that the fixture provides.
    SettingsStore settings{orderDb};
    // Shared by all tests. SetUp fills in the folders and the clock, and single tests change the
    // currency fields.
    YmlExportInput input;
};

TEST_F(ShopExportsTest, YmlCatalogueComesFromTheShopsGoodsAndSettings)
{
    makeShop();
    const YmlExportResult result = ExportYmlCatalogFile(priceDb, settings, input);
    ASSERT_TRUE(result.written) << result.message.toStdString();
    EXPECT_EQ(result.path, ymlPath());
    EXPECT_EQ(result.message, ymlDoneMessage(ymlPath()));

    // The file is in code page 1251, so it is decoded before the text is searched.
    const QString text = decodeCp1251(readBytes(ymlPath()));
    // Lines end in a bare \r. The shop name is cut to 20 characters. ∞ has no code page 1251 byte,
    // so it is written as the character reference &#8734;.
    for (const char* part : {
             "<yml_catalog date=\"2024-03-05 14:07\">\r\r",
             "   <name>Рога и Копыта: лучши</name>\r",
             "   <company>ООО &quot;Рога &amp; Копыта&quot;</company>\r",
             "<currency id=\"USD\" rate=\"36.5\"/>\r",
             "<currency id=\"EUR\" rate=\"CBRF\" plus=\"2\"/>\r",
             "    <category id=\"1\">Бытовая техника</category>\r"
             "    <category id=\"10\" parentId=\"1\">Мелкая техника &amp; &lt;кухня&gt;</category>\r",
             "</categories>\r\r<deliveryIncluded/>\r\r<offers>\r",
             "    <offer id=\"101\">\r      <url>http://shop.example/101?a=1&amp;b=2</url>\r"
             "      <price>115.5</price>\r      <currencyId>RUR</currencyId>\r      <categoryId>10</categoryId>\r"
             "      <picture>http://shop.example/101.jpg</picture>\r"
             "      <name>Чайник &quot;Витязь&quot;</name>\r",
             "<price>2.81</price>",
             "<name>Кабель &#8734;</name>",
         })
        EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << part;
    // The toaster has goods and price rows but no Price_Tovar_Info row.
    EXPECT_FALSE(text.contains(QStringLiteral("Тостер"))) << "a good without its description row is no offer";

    // shops.dtd stands beside the catalogue, which it validates. (xmllint
    // finds a document type beside its file only in the working folder when
    // the folder's name holds a blank or Cyrillic.)
    const ToolRun run = runTool(QStringLiteral("xmllint"),
                                {QStringLiteral("--valid"), QStringLiteral("--noout"), QStringLiteral("price.xml")},
                                QFileInfo(ymlPath()).path());
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
}

// The offers' prices stand in the display currency; the catalogue names
// the currency it is set to and converts them into it, or refuses when the
// rates cannot tell how. A tea kettle at 1100 with 10 % sells at 1210 in
// the display currency.
TEST_F(ShopExportsTest, YmlPricesAreInTheCurrencyTheyAreLabelledWith)
{
    addGroup(1, 0, 1, QStringLiteral("Техника"));
    addGood(101, 1, QStringLiteral("Чайник"), 1100, 10);
    info(101, QStringLiteral("http://shop.example/101"), QString());
    using Rates = std::array<std::optional<double>, 3>;
    struct Case {
        const char* display;
        int currency; // ComboBox_Currency: 0 RUR, 1 USD, 2 EUR
        // Index 0 is roubles, 1 dollars and 2 euros. Each entry is how many of that currency one
        // display unit is worth, and std::nullopt means the rate is unknown. For example, {1.0,
        // 1/80, 1/90} means one rouble is worth 1/80 of a dollar.
        Rates perDisplayUnit;
        const char* currencyId; // nullptr: refused
        const char* price;
    };
    const Case cases[] = {
        // Roubles labelled roubles: no rate needed.
        {"RUB", 0, {}, "RUR", "1210"},
        // Roubles in a catalogue in dollars at 80 roubles a dollar:
        // 1210 / 80 = 15.125 -> 15.13 (it was 1210 labelled USD).
        {"RUB", 1, Rates{1.0, 1 / 80.0, 1 / 90.0}, "USD", "15.13"},
        // ... in euros at 90: 1210 / 90 = 13.444... -> 13.44.
        {"RUB", 2, Rates{1.0, 1 / 80.0, 1 / 90.0}, "EUR", "13.44"},
        // Dollars labelled dollars.
        {"USD", 1, {}, "USD", "1210"},
        // Hryvnias of a shop in Ukraine in a catalogue in roubles at 2.2
        // roubles a hryvnia: 1210 x 2.2 = 2662.
        {"UAH", 0, Rates{2.2, std::nullopt, std::nullopt}, "RUR", "2662"},
        // Roubles in dollars with no dollar rate known: refused.
        {"RUB", 1, Rates{1.0, std::nullopt, std::nullopt}, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.display << " as " << c.currency);
        QFile::remove(ymlPath());
        setInteger("ComboBox_Currency", c.currency);
        input.displayCurrency = QLatin1String(c.display);
        // With the default empty Rates, only a catalogue in the display currency itself can be
        // written.
        input.perDisplayUnit = c.perDisplayUnit;
        const YmlExportResult result = ExportYmlCatalogFile(priceDb, settings, input);
        if (!c.currencyId) {
            EXPECT_FALSE(result.written);
            // The refusal names the display currency and the currency the catalogue asks for.
            EXPECT_EQ(result.message, ymlUnknownRateMessage(QLatin1String(c.display), QStringLiteral("USD")));
            EXPECT_FALSE(QFileInfo::exists(ymlPath()));
            continue;
        }
        ASSERT_TRUE(result.written) << result.message.toStdString();
        const QString text = decodeCp1251(readBytes(ymlPath()));
        // The price must be followed at once by the currency it is labelled with, so a right
        // number under the wrong label fails.
        EXPECT_TRUE(text.contains(QStringLiteral("<price>%1</price>\r      <currencyId>%2</currencyId>")
                                      .arg(QLatin1String(c.price), QLatin1String(c.currencyId))))
            << text.toStdString();
    }
}

// The market refuses a file with an offer priced 0 or below or in a
// category it does not list: such goods are left out and counted, the file
// still valid against shops.dtd.
TEST_F(ShopExportsTest, YmlLeavesOutOffersTheMarketRejectsAndCountsThem)
{
    addGroup(1, 0, 1, QStringLiteral("Техника"));
    addGood(101, 1, QStringLiteral("Чайник"), 100);
    addGood(102, 1, QStringLiteral("Без цены"), 0);
    addGood(103, 1, QStringLiteral("Отключенный"), -1);
    // 0.004 rounds to 0.00 at the file's two decimals, so it counts as unpriced along with 0 and
    // -1. That makes three.
    addGood(104, 1, QStringLiteral("Копейка"), 0.004); // 0 as the file writes it
    // Group 99 is not in the tree, so this is the one good outside the categories.
    addGood(105, 99, QStringLiteral("Вне дерева"), 50);
    for (qint64 code : {101, 102, 103, 104, 105})
        info(code, QStringLiteral("http://shop.example/%1").arg(code), QString());
    const YmlExportResult result = ExportYmlCatalogFile(priceDb, settings, input);
    ASSERT_TRUE(result.written) << result.message.toStdString();
    EXPECT_EQ(result.unpricedOffers, 3);
    EXPECT_EQ(result.offersOutsideCategories, 1);
    EXPECT_EQ(result.message, ymlDoneMessage(ymlPath()) + QStringLiteral(
                                  "\r\rНе выгружены товары с ценой 0 или ниже - 3; "
                                  "с группой, которой нет в каталоге, - 1"));
    // string() of the node set gives the first offer's id. Together with count() = 1 below, it
    // shows that 101 is the only offer.
    const ToolRun offered = runTool(QStringLiteral("xmllint"),
                                    {QStringLiteral("--xpath"), QStringLiteral("string(//offer/@id)"),
                                     QStringLiteral("price.xml")},
                                    QFileInfo(ymlPath()).path());
    EXPECT_EQ(offered.output.trimmed(), QByteArray("101")) << offered.errors.toStdString();
    const ToolRun count = runTool(QStringLiteral("xmllint"),
                                  {QStringLiteral("--xpath"), QStringLiteral("count(//offer)"), QStringLiteral("price.xml")},
                                  QFileInfo(ymlPath()).path());
    EXPECT_EQ(count.output.trimmed(), QByteArray("1")) << count.errors.toStdString();
    const ToolRun valid = runTool(QStringLiteral("xmllint"),
                                  {QStringLiteral("--valid"), QStringLiteral("--noout"), QStringLiteral("price.xml")},
                                  QFileInfo(ymlPath()).path());
    EXPECT_EQ(valid.exitCode, 0) << valid.errors.toStdString();

    // With every offer left out there is no catalogue; the old file stays.
    const QByteArray before = readBytes(ymlPath());
    // With 101 now at 0 as well, the unpriced count rises from 3 to 4, and no offer is left to
    // write.
    exec(QStringLiteral("UPDATE price_main SET Price_1 = 0 WHERE Code = 101"));
    const YmlExportResult none = ExportYmlCatalogFile(priceDb, settings, input);
    EXPECT_FALSE(none.written);
    // The no-goods message is followed by the same counts, joined by a single \r rather than the
    // \r\r of a written file.
    EXPECT_EQ(none.message, noGoodsMessage(QStringLiteral("файл XML не создан")) + QStringLiteral(
                                "\rНе выгружены товары с ценой 0 или ниже - 4; "
                                "с группой, которой нет в каталоге, - 1"));
    EXPECT_EQ(readBytes(ymlPath()), before);
}

TEST_F(ShopExportsTest, YmlCatalogueNeedsAPathInTheParameters)
{
    makeShop();
    // The data folder's default counts as a path until the user clears it.
    setText("Edit_XML", QStringLiteral("  "));
    YmlExportResult result = ExportYmlCatalogFile(priceDb, settings, input);
    EXPECT_FALSE(result.written);
    EXPECT_EQ(result.message, ymlNoPathMessage());
    // A refused run does not even create the catalogue folder.
    EXPECT_FALSE(QFileInfo::exists(program.filePath(QStringLiteral("XML каталог"))));

    // A path in parametr row 5 is enough to write, even when it is padded with blanks.
    exec(QStringLiteral("UPDATE parametr SET Path = ' /srv/shop/price.xml ' WHERE Id = 5"));
    result = ExportYmlCatalogFile(priceDb, settings, input);
    EXPECT_TRUE(result.written) << result.message.toStdString();
}

TEST_F(ShopExportsTest, YmlFailuresKeepThePreviousFilesAndAreReported)
{
    makeShop();
    // A previous catalogue is prepared, so each failure below can be checked for leaving it alone.
    ASSERT_TRUE(QDir(program.path()).mkdir(QStringLiteral("XML каталог")));
    writeBytes(ymlPath(), "previous catalogue");

    // A shop without any offer is no catalogue.
    exec(QStringLiteral("DELETE FROM Price_Tovar_Info"));
    YmlExportResult result = ExportYmlCatalogFile(priceDb, settings, input);
    EXPECT_FALSE(result.written);
    EXPECT_EQ(result.message, noGoodsMessage(QStringLiteral("файл XML не создан")));
    EXPECT_EQ(readBytes(ymlPath()), QByteArray("previous catalogue"));

    // The catalogue is written without its document type file, and says so.
    info(101, QStringLiteral("u"), QStringLiteral("p"));
    ASSERT_TRUE(QFile::remove(program.filePath("shops.dtd")));
    result = ExportYmlCatalogFile(priceDb, settings, input);
    EXPECT_TRUE(result.written);
    EXPECT_TRUE(result.message.startsWith(ymlDoneMessage(ymlPath())));
    EXPECT_TRUE(result.message.contains(QStringLiteral("shops.dtd"))) << result.message.toStdString();

    // A program folder where the catalogue's folder cannot be made.
    QTemporaryDir other;
    // A plain file stands where the program folder should be, so the catalogue folder cannot be
    // created below it.
    writeBytes(other.filePath("blocked"), "a file, not a folder");
    input.programFolder = other.filePath("blocked");
    result = ExportYmlCatalogFile(priceDb, settings, input);
    EXPECT_FALSE(result.written);
    // The message holds the full folder path, ending in a slash.
    EXPECT_TRUE(result.message.contains(QStringLiteral("Невозможно создать директорию ") + other.filePath("blocked") +
                                        QStringLiteral("/XML каталог/")))
        << result.message.toStdString();
}

TEST_F(ShopExportsTest, ShopScriptCatalogueMatchesTheGoldenFile)
{
    addGroup(1, 0, 1, QStringLiteral("Cat"));
    addGroup(2, 1, 1, QStringLiteral("Grp"));
    addGroup(3, 2, 1, QStringLiteral("Sub"));
    // Code A1 and a 10 % markup. The trailing arguments are passed as in the next test.
    addGood(11, 1, QStringLiteral("Товар"), 12.5, 10, false, QStringLiteral("A1"));
    info(11, QString(), QString());
    // 2 is the number of decimals. The next test's 12.345 comes out as 12,35.
    const ShopScriptExportResult result = WriteShopScriptCatalog(priceDb, program.path(), 2);
    EXPECT_EQ(result.path, csvPath());
    // Groups at all three levels are counted.
    EXPECT_EQ(result.groups, 3);
    // The comparison is byte for byte with the stored file, including the code page and the line
    // ends.
    EXPECT_EQ(readBytes(csvPath()), readBytes(dataFile(QStringLiteral("CatalogUpdate.csv"))));
}

TEST_F(ShopExportsTest, ShopScriptGoodsAreTheDescribedOnesInRussianOrder)
{
    addGroup(1, 0, 1, QStringLiteral("Кабели; провода"));
    addGroup(2, 0, 2, QStringLiteral("Пустая"));
    // The goods are added out of order to test the sorting. The trailing letter codes are what the
    // file writes in its first column.
    addGood(11, 1, QStringLiteral("ёлка"), 12.345, 0, false, QStringLiteral("E1"));
    addGood(12, 1, QStringLiteral("Арбуз"), 0, 0, false, QStringLiteral("A1"));
    addGood(13, 1, QStringLiteral("банан"), 5, 0, false, QStringLiteral("B1"));
    addGood(14, 1, QStringLiteral("Без описания"), 5, 0, false, QStringLiteral("N1"));
    addGood(15, 1, QStringLiteral("Выключенный"), -1, 0, false, QStringLiteral("X1"));
    addGood(16, 9, QStringLiteral("Вне дерева"), 5, 0, false, QStringLiteral("T1"));
    // Good 14 gets no description row. Only good 13 has a comment, and that comment contains a
    // semicolon.
    for (qint64 code : {11, 12, 13, 15, 16})
        info(code, QString(), QString(), code == 13 ? QStringLiteral("жёлтый; спелый") : QString());
    WriteShopScriptCatalog(priceDb, program.path(), 2);
    // A group whose name contains a semicolon is quoted, as is the comment, and group rows have
    // one field fewer. A price of 0 is kept here, unlike in the YML catalogue. Good 15 at -1, good
    // 16 outside the tree and good 14 without a description are left out. The empty group at
    // position 2 is still listed last.
    EXPECT_EQ(decodeCp1251(readBytes(csvPath())),
              QStringLiteral("Внутренний код (артикул);Наименование;Краткое описание;Цена\r\n"
                             ";\"Кабели; провода\";;\r\n"
                             "A1;Арбуз;;0;\r\n"
                             "B1;банан;\"жёлтый; спелый\";5;\r\n"
                             "E1;ёлка;;12,35;\r\n"
                             ";Пустая;;\r\n"));
}

TEST_F(ShopExportsTest, ShopScriptFailuresKeepThePreviousFile)
{
    addGroup(1, 0, 1, QStringLiteral("Cat"));
    addGood(11, 1, QStringLiteral("Товар"), 10);
    info(11, QString(), QString());
    QTemporaryDir other;
    writeBytes(other.filePath("blocked"), "a file, not a folder");
    // Unlike the YML export, this writer reports a failure by throwing rather than through a
    // result.
    try {
        WriteShopScriptCatalog(priceDb, other.filePath("blocked"), 2);
        FAIL() << "wrote into a file";
    } catch (const OutputError& e) {
        EXPECT_EQ(e.message(),
                  QStringLiteral("Невозможно создать директорию ") + other.filePath("blocked/Каталог для Shop-Script/"));
    }

    // A previous file is put in place for the database failure that follows.
    ASSERT_TRUE(QDir(program.path()).mkpath(QStringLiteral("Каталог для Shop-Script")));
    writeBytes(csvPath(), "previous");
    exec(QStringLiteral("DROP TABLE Price_Tovar_Info"));
    // With the description table gone, the query fails with DbError before the old file is
    // replaced.
    EXPECT_THROW(WriteShopScriptCatalog(priceDb, program.path(), 2), db::DbError);
    EXPECT_EQ(readBytes(csvPath()), QByteArray("previous"));
}

} // namespace
