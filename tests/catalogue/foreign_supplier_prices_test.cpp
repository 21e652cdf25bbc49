// A dollar supplier's price followed from its workbook through the loading
// window ("Загрузка данных") into the combined price, the good's minimum
// price after the queue and the output price table, each figure worked out
// by hand.
#include "catalogue/loading/form_data_load.h"
#include "catalogue/loading/supplier_setup.h"
#include "matching_test_support.h"
#include "output/export/price_out.h"
#include "output/parameters/export_parameters.h"
#include "output/pricing/recalc_min_prices.h"
#include "sheet_fixtures.h"
#include "storage/settings_store.h"

#include <QComboBox>
#include <QDate>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>

using namespace velmora;
using namespace velmora::catalogue;
using namespace velmora::testing;

namespace {

const QString kSupplier = QStringLiteral("Импорт США");

class ForeignSupplierPricesTest : public MatchingTest {
protected:
    void SetUp() override
    {
        ensureApplication();
        MatchingTest::SetUp();
    }
};

TEST_F(ForeignSupplierPricesTest, ADollarPriceReachesTheOutputPricesInRoubles)
{
    // Good 7 of group 1 with a markup of 10 %; output columns 1 and 2 with
    // markups of 5 % and 0 %.
    priceDb.exec(QStringLiteral(
        "INSERT INTO Tovar_tree (Code, Parent, Pos, HCh_T, Picture, Comment, Nacen, Garant) "
        "VALUES (1, 0, 1, 0, 5, 'Мыши', 0, '');"
        "INSERT INTO price_main (Code, Art, Kategor, Tovar, PriceBase, Nacen, Price_1, Dates, Garant, Sale, SuperPrice) "
        "VALUES (7, 'G-7', '1', 'Мышь оптическая', 0, 10, 0, 1, '', 0, 0);"
        "INSERT INTO sootv (Code, Art, Tovar, Postavshik) VALUES (7, 'M-1', 'Мышь оптическая USB', 'Импорт США');"
        "UPDATE parametr SET Name_out = 'Розница', Nacen_out = 5 WHERE Id = 1;"
        "UPDATE parametr SET Name_out = 'Опт', Nacen_out = 0 WHERE Id = 2"));
    const QString path = dir.filePath(QStringLiteral("usd.xls"));
    writeXls(path, {{QStringLiteral("Прайс"), {{"M-1", "Мышь оптическая USB", 19.99}, {"K-1", "Клавиатура", 30.0}}}});
    SupplierSetup setup;
    setup.postavshik = kSupplier;
    setup.path = path;
    setup.columnArt = 1;
    setup.columnTovar = 2;
    setup.columnPrice = 3;
    setup.currency = CurrencyUSD;
    ASSERT_EQ(saveSupplierSetup(priceDb, setup, QDate::currentDate()), QString());

    // The central bank's roubles for a dollar; the shop works in roubles.
    // After the queue the window recalculates the minimum prices as the
    // program does (unrounded: RoundingYes off).
    CurrencyTable rates;
    rates.rates = {92.4, 100.1, 1, 28.5, 2.3};
    rates.displayIndex = CurrencyRUB;
    QStringList messages;
    Form_DataLoad::Hooks hooks;
    hooks.tell = [&messages](const QString& text) { messages << text; };
    hooks.recalcAllMinPrices = [] {
        return RecalcWork([](db::Connection& db, Progress* progress) {
            output::RecalcRequest request;
            request.today = QDate::currentDate();
            return output::recalcReportText(output::RecalcMinPrices(db, output::MinPriceSettings{}, request, progress));
        });
    };
    hooks.rates = [&rates] { return rates; };
    SettingsStore settings(orderDb);
    Form_DataLoad load(priceDb, settings, hooks);
    load.show();
    auto* supplier = findControl<QComboBox>(&load, "ComboBox_Postav");
    const int index = supplier->findText(kSupplier);
    ASSERT_GE(index, 0);
    supplier->setCurrentIndex(index);
    emit supplier->activated(index);
    EXPECT_EQ(findControl<QListWidget>(&load, "ListBox_PostSelect")->item(0)->text(),
              QStringLiteral("Импорт США   [USD, курс 92,4]"));
    QSignalSpy ended(&load, &Form_DataLoad::runFinished);
    findControl<QPushButton>(&load, "Button_Zagruz")->click();
    ASSERT_TRUE(ended.wait(20000));
    // The recalculation's report: the good has its price.
    EXPECT_EQ(messages, QStringList{QStringLiteral("Пересчет цен: удалено устаревших предложений поставщиков - 0, "
                                                   "товаров осталось без цены - 0")});

    // The combined price: 19,99 USD x 92,4 = 1847.076 RUB (three places).
    EXPECT_EQ(rows("SELECT Price, Pricemax, Code_sootv FROM svod"), QStringList{"1847.076|1847.076|7"});
    // The remainder: 30 USD x 92,4 = 2772 RUB.
    EXPECT_EQ(rows("SELECT Tovar, Price FROM price_all"), QStringList{"Клавиатура|2772.0"});
    // The good's minimum price is that offer, unrounded.
    EXPECT_EQ(rows("SELECT PriceBase, Price_1 FROM price_main"), QStringList{"1847.076|1847.076"});

    // Output column 1: 1847.076 x 1.10 x 1.05 = 2133.37278 -> 2133.37;
    // column 2: 1847.076 x 1.10 = 2031.7836 -> 2031.78 (two places).
    output::RebuildPriceOut(priceDb, output::readExportParameters(priceDb), 2);
    EXPECT_EQ(rows("SELECT Price_1, Price_2 FROM Price_Out"), QStringList{"2133.37|2031.78"});
}

} // namespace
