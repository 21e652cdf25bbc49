// One good's price as it crosses from the catalogue into every output:
// each file read back by its own client (the stock sqlite3 shell, openpyxl,
// dbfread, xmllint, the Shop-Script file's bytes) and compared with the
// figure worked out by hand.
#include "output_test_support.h"
#include "pricing_fixture.h"
#include "xlsx_dump.h"

#include "catalogue/goods_prices.h"
#include "orders/zakaz_list.h"
#include "output/combined_price/combined_price_list.h"
#include "output/dbase/managers_dbf.h"
#include "output/export/export_run.h"
#include "output/price_list/price_excel_settings.h"
#include "output/price_list/price_list_excel.h"
#include "output/shop_script/shop_script_export.h"
#include "output/yml/yml_export.h"

#include "platform/files/cp1251.h"
#include "platform/spreadsheet/spreadsheet.h"
#include "storage/settings_store.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <map>

using namespace velmora;
using namespace velmora::output;
using namespace velmora::testing;
using velmora::output::test::SheetDump;
using velmora::output::test::ToolRun;
using velmora::output::test::readBytes;
using velmora::output::test::runTool;
using velmora::output::test::sheetOf;

namespace {

const QString kShell = QStringLiteral(VELMORA_SQLITE3_SHELL);

// Every output of the shop, each read back by its client into one table:
// output name -> good name -> the figures it shows, joined by "|".
using Figures = std::map<QString, std::map<QString, QString>>;

QString number(const QJsonValue& value) { return value.isDouble() ? QString::number(value.toDouble()) : value.toString(); }

class PriceCrossingsTest : public PricingTest {
protected:
    void SetUp() override
    {
        PricingTest::SetUp();
        ASSERT_TRUE(program.isValid());
        for (const char* name : {"Price-List.xlsx", "Svod_Price_Kat.xlsx", "shops.dtd"})
            ASSERT_TRUE(QFile::copy(QStringLiteral(VELMORA_PROGRAM_DIR "/") + QLatin1String(name),
                                    program.filePath(QLatin1String(name))));
        addGroup(1, 0, 1, QStringLiteral("Товары"));
    }
    void addDescribedGood(qint64 code, const QString& name, double price1, int nacen, bool superPrice = false)
    {
        addGood(code, 1, name, price1, nacen, superPrice);
        exec(QStringLiteral("INSERT INTO Price_Tovar_Info (Code, Art, URL, pictures, Comment) "
                            "VALUES (?1, '', 'http://shop.example/', '', '')"),
             {code});
    }
    void setMarkups(const std::array<int, 4>& markups)
    {
        for (int id = 1; id <= 4; ++id)
            exec(QStringLiteral("UPDATE parametr SET Name_out = ?1, Nacen_out = ?2 WHERE Id = ?3"),
                 {QStringLiteral("Цена %1").arg(id), markups[size_t(id - 1)], id});
    }

    // Runs every output over the catalogue and reads each back.
    Figures everyOutput()
    {
        Figures figures;
        // The export run: Price_Out, the managers' database, the catalogue workbook.
        ExportRunInput run;
        run.programFolder = program.path();
        run.today = kToday;
        run.roundDigits = 2;
        run.switches.recalcPrices = false;
        run.switches.managersDatabase = true;
        run.switches.catalogue = true;
        const ExportRunResult exported = RunExport(priceDb, orderDb, run);
        const auto shellRows = [](const QString& path, const char* sql) {
            return sqliteShell(kShell, path, QString::fromUtf8(sql)).trimmed().split(u'\n');
        };
        for (const QString& row : shellRows(priceDb.path(), "SELECT Tovar, Price_1, Price_2, Price_3, Price_4 "
                                                            "FROM Price_Out ORDER BY Code"))
            figures["Price_Out"][row.section(u'|', 0, 0)] = row.section(u'|', 1);
        for (const QString& row : shellRows(exported.managersPath, "SELECT Tovar, Price_1, Price_2, Price_3, Price_4 "
                                                                   "FROM Price_main ORDER BY Code"))
            figures["managers' database"][row.section(u'|', 0, 0)] = row.section(u'|', 1);
        const SheetDump catalogue = sheetOf(exported.cataloguePath, QStringLiteral("Каталог"));
        // One level column: the article in B, the name in C, the prices in D ... G.
        for (int row = 4; !catalogue.value(QStringLiteral("C%1").arg(row)).toString().isEmpty(); ++row) {
            QStringList prices;
            for (const char* column : {"D", "E", "F", "G"})
                prices << number(catalogue.value(QLatin1String(column) + QString::number(row)));
            figures["catalogue workbook"][catalogue.value(QStringLiteral("C%1").arg(row)).toString()] =
                prices.join(u'|');
        }

        // The spreadsheet price list on the shipped template, every column in
        // the shop's currency.
        PriceExcelInput list;
        list.programFolder = program.path();
        list.displayCurrency = QStringLiteral("USD");
        list.roundDigits = 2;
        const PriceExcelResult written = ExportPriceExcel(priceDb, orderDb, list);
        EXPECT_TRUE(written.saved) << written.message.toStdString();
        const PriceExcelSettings layout = readPriceExcelSettings(orderDb, program.path(), QStringLiteral("USD"));
        const SheetDump priceList = sheetOf(written.savedPath, layout.sheetName());
        const auto letters = [&layout](GoodsColumn c) { return sheet::columnLetters(layout.column(c).position); };
        for (int row = layout.startRowIndex + 1; row < layout.startRowIndex + 10; ++row) {
            const QString name = priceList.value(letters(GoodsColumn::Tovar) + QString::number(row)).toString();
            if (name.isEmpty())
                continue;
            QStringList prices;
            for (GoodsColumn c : {GoodsColumn::Price1, GoodsColumn::Price2, GoodsColumn::Price3, GoodsColumn::Price4})
                prices << number(priceList.value(letters(c) + QString::number(row)));
            figures["price list workbook"][name] = prices.join(u'|');
        }

        // The combined price list: the shop's price in C, by the name in B.
        CombinedPriceInput combinedInput{program.path(), kToday, 2};
        const CombinedPriceResult combined = ExportCombinedPriceList(priceDb, orderDb, combinedInput);
        EXPECT_TRUE(combined.saved) << combined.message.toStdString();
        const SheetDump svod = sheetOf(combined.savedPath, QStringLiteral("Сводный прайс-лист"));
        for (int row = 7; !svod.value(QStringLiteral("B%1").arg(row)).toString().isEmpty(); ++row)
            figures["combined price list"][svod.value(QStringLiteral("B%1").arg(row)).toString()] =
                number(svod.value(QStringLiteral("C%1").arg(row)));

        // The managers' dBase file: PRICE (column 4's markup) and OPT (none).
        WriteManagersDbf(priceDb, program.path(), kToday);
        const ToolRun dbf = runTool(QStringLiteral("/usr/bin/python3"),
                                    {QStringLiteral(VELMORA_TEST_DATA "/../output/dbf_dump.py"),
                                     program.filePath(QLatin1String(kManagersDbfFileName))});
        EXPECT_EQ(dbf.exitCode, 0) << dbf.errors.toStdString();
        for (const QJsonValue& record :
             QJsonDocument::fromJson(dbf.output).object().value(QStringLiteral("records")).toArray()) {
            const QJsonObject r = record.toObject();
            figures["managers' dBase"][r.value(QStringLiteral("NAME")).toString()] =
                number(r.value(QStringLiteral("PRICE"))) + u'|' + number(r.value(QStringLiteral("OPT")));
        }

        // The YML catalogue in the shop's currency, by xmllint.
        SettingsStore settings(orderDb);
        settings.write(QStringLiteral("ComboBox_Currency"), QStringLiteral("TypeInteger"), QStringLiteral("0"));
        YmlExportInput yml;
        yml.programFolder = program.path();
        yml.dataFolder = dataFolder();
        const YmlExportResult xml = ExportYmlCatalogFile(priceDb, settings, yml);
        EXPECT_TRUE(xml.written) << xml.message.toStdString();
        for (const char* name : {"Кабель", "Чайник", "Телевизор"}) {
            const ToolRun price = runTool(
                QStringLiteral("xmllint"),
                {QStringLiteral("--xpath"), QStringLiteral("string(//offer[name='%1']/price)").arg(QString::fromUtf8(name)),
                 QStringLiteral("price.xml")},
                QFileInfo(xml.path).path());
            if (!price.output.isEmpty())
                figures["YML catalogue"][QString::fromUtf8(name)] = QString::fromUtf8(price.output).trimmed();
        }

        // The Shop-Script file: "article;name;comment;price;" lines.
        const ShopScriptExportResult csv = WriteShopScriptCatalog(priceDb, program.path(), 2);
        for (const QString& line : decodeCp1251(readBytes(csv.path)).split(QStringLiteral("\r\n")).mid(2))
            if (!line.isEmpty())
                figures["Shop-Script file"][line.section(u';', 1, 1)] = line.section(u';', 3, 3);
        return figures;
    }

    QTemporaryDir program;
};

struct Crossing {
    const char* output;
    const char* good;
    const char* figures;
};

template <size_t N>
void expectFigures(const Figures& figures, const Crossing (&crossings)[N])
{
    for (const Crossing& c : crossings) {
        const auto output = figures.find(QString::fromUtf8(c.output));
        ASSERT_NE(output, figures.end()) << c.output;
        const auto found = output->second.find(QString::fromUtf8(c.good));
        ASSERT_NE(found, output->second.end()) << c.output << ": " << c.good;
        EXPECT_EQ(found->second, QString::fromUtf8(c.figures)) << c.output << ": " << c.good;
    }
}

// 4.225 and 8.70 with a markup of 15 % are decimal halves that binary holds
// a hair below the half (4.22499999999999964..., 10.004999999999999): every
// output rounds them as written, to 4.23 and 10.01, where the column's
// rounding in the database gave 4.22 and 10.00.
TEST_F(PriceCrossingsTest, DecimalHalvesRoundAlikeInEveryOutput)
{
    if (!haveSqliteShell(kShell))
        GTEST_SKIP() << "no sqlite3 shell";
    setMarkups({0, 0, 0, 0});
    addDescribedGood(1, QStringLiteral("Кабель"), 4.225, 0);
    addDescribedGood(2, QStringLiteral("Чайник"), 8.70, 15);
    const Figures figures = everyOutput();
    const Crossing crossings[] = {
        // Price_1 x (1 + 0 %) x (1 + 0 %) = 4.225 -> 4.23 in all four columns.
        {"Price_Out", "Кабель", "4.23|4.23|4.23|4.23"},
        // 8.70 + 8.70 x 15 / 100 = 8.70 + 1.305 = 10.005 -> 10.01.
        {"Price_Out", "Чайник", "10.01|10.01|10.01|10.01"},
        {"managers' database", "Кабель", "4.23|4.23|4.23|4.23"},
        {"managers' database", "Чайник", "10.01|10.01|10.01|10.01"},
        {"catalogue workbook", "Кабель", "4.23|4.23|4.23|4.23"},
        {"catalogue workbook", "Чайник", "10.01|10.01|10.01|10.01"},
        {"price list workbook", "Кабель", "4.23|4.23|4.23|4.23"},
        {"price list workbook", "Чайник", "10.01|10.01|10.01|10.01"},
        // The shop's price: Price_1 with its own markup.
        {"combined price list", "Кабель", "4.23"},
        {"combined price list", "Чайник", "10.01"},
        // PRICE = OPT = the selling price, column 4's markup being 0.
        {"managers' dBase", "Кабель", "4.23|4.23"},
        {"managers' dBase", "Чайник", "10.01|10.01"},
        {"YML catalogue", "Кабель", "4.23"},
        {"YML catalogue", "Чайник", "10.01"},
        // The Shop-Script file carries the bare Price_1: 4.225 -> 4,23;
        // 8.70 stays 8,7.
        {"Shop-Script file", "Кабель", "4,23"},
        {"Shop-Script file", "Чайник", "8,7"},
    };
    expectFigures(figures, crossings);
}

// A SuperPrice good's price is set by hand: 600 with a markup of 15 % of
// its own (which the goods list and the order do not add) is 600 times the
// output column's markup only, never 690 x the column's markup. The output
// markups are 0, 20, 5 and 20 % for columns 1 to 4. An ordinary good beside
// it keeps both markups.
TEST_F(PriceCrossingsTest, ASuperPriceGoodKeepsItsHandSetPriceInEveryOutput)
{
    if (!haveSqliteShell(kShell))
        GTEST_SKIP() << "no sqlite3 shell";
    setMarkups({0, 20, 5, 20});
    addDescribedGood(2, QStringLiteral("Чайник"), 8.70, 15);
    addDescribedGood(3, QStringLiteral("Телевизор"), 600, 15, true);

    // The goods list: 600, no markup columns.
    catalogue::Good good;
    good.price1 = 600;
    good.priceBase = 600;
    good.nacen = 15;
    good.superPrice = true;
    const catalogue::GoodPriceTexts texts = goodPriceTexts(good, catalogue::GoodsPricing{2, 1});
    EXPECT_EQ(texts.Price_nacen, QStringLiteral("600"));
    EXPECT_EQ(texts.NacenAll, QStringLiteral("-"));

    // The order list: Price_1 and PriceOut 600 at a rate of 1.
    ASSERT_EQ(orders::AddOwnGoodToZakaz(priceDb, 3, 2, 1.0), orders::AddToZakazOutcome::Added);
    EXPECT_EQ(sqliteShell(kShell, priceDb.path(), QStringLiteral("SELECT Price_1, PriceOut FROM Zakaz")).trimmed(),
              QStringLiteral("600.0|600.0"));

    const Figures figures = everyOutput();
    const Crossing crossings[] = {
        // 600 x (1 + 0 %), x 1.20, x 1.05, x 1.20.
        {"Price_Out", "Телевизор", "600.0|720.0|630.0|720.0"},
        // 8.70 x 1.15 = 10.005 -> 10.01; 10.005 x 1.20 = 12.006 -> 12.01;
        // 10.005 x 1.05 = 10.50525 -> 10.51.
        {"Price_Out", "Чайник", "10.01|12.01|10.51|12.01"},
        {"managers' database", "Телевизор", "600.0|720.0|630.0|720.0"},
        {"catalogue workbook", "Телевизор", "600|720|630|720"},
        {"price list workbook", "Телевизор", "600|720|630|720"},
        {"price list workbook", "Чайник", "10.01|12.01|10.51|12.01"},
        // The shop's price has no column markup: the hand-set 600.
        {"combined price list", "Телевизор", "600"},
        // PRICE = 600 x 1.20 (column 4) = 720; OPT = the selling price 600.
        {"managers' dBase", "Телевизор", "720|600"},
        {"managers' dBase", "Чайник", "12.01|10.01"},
        // Column 4: 600 x 1.20 = 720.
        {"YML catalogue", "Телевизор", "720"},
        {"YML catalogue", "Чайник", "12.01"},
    };
    expectFigures(figures, crossings);
}

} // namespace
