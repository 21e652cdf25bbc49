// The shop's currency in the running program: the goods list's rouble
// price takes its rate from the currency table, and on a fresh start in
// roubles the YML catalogue and the price-list layout say roubles. An
// order's prices follow the same rate from the order list Zakaz to the
// distribution window, the comparison sheet and the order to the supplier;
// the stored rate serves only where the table has none (then the order tab
// shows it).
#include "../common/program_databases.h"
#include "app_environment.h"
#include "app_test_support.h"
#include "wired_installation.h"

#include "app/form_main.h"
#include "app/program.h"
#include "platform/spreadsheet/handover.h"
#include "storage/settings_store.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace velmora;
using namespace velmora::testing;

namespace {

// One group with one monitor at 10500, described for the catalogue.
struct ShopInstallation : WiredInstallation {
    ShopInstallation()
    {
        db::Connection priceDb = priceDefaults();
        priceDb.exec(QStringLiteral("INSERT INTO Tovar_tree (Code, Parent, Pos, HCh_T, Picture, Comment, Nacen, Garant) "
                                    "VALUES (1, 0, 1, 0, 5, 'Мониторы', 0, '')"));
        priceDb.exec(QStringLiteral("INSERT INTO price_main (Code, Art, Kategor, Tovar, PriceBase, Nacen, Price_1, Dates, "
                                    "Garant, Sale, SuperPrice) VALUES (7, 'M-7', '1', 'Монитор', 10500, 0, 10500, 1, "
                                    "'1 год', 0, 0)"));
        priceDb.exec(QStringLiteral("INSERT INTO Price_Tovar_Info (Code, Art, URL, pictures, Comment) "
                                    "VALUES (7, 'M-7', 'http://shop.example/7', '', '')"));
    }
    // A currency setting of the price database, as the rates window keeps it.
    void setRateSetting(const char* name, const char* type, const char* value)
    {
        db::Connection priceDb = priceDefaults();
        WritePriceDbSetting(priceDb, QLatin1String(name), QLatin1String(type), QString::fromUtf8(value));
    }
    // Dollars as the display currency, at 90 roubles from the Russian bank
    // (its download fails in tests: the stored rates stand).
    void priceInDollarsAt90()
    {
        setRateSetting("ComboBox_ValutaName", "TypeInteger", "0");
        setRateSetting("ValutaKurs_USD", "TypeDouble", "90");
    }
};

// The program over a shop installation, started once the case has set the
// installation up; the start's own messages are dropped.
struct ShopRun {
    ShopInstallation inst;
    std::optional<Program> program;

    void start()
    {
        program.emplace(inst.options());
        ASSERT_TRUE(program->start());
        ASSERT_TRUE(waitUntilStarted(form()));
        inst.messages.clear();
    }
    Form_main& form() { return *program->Form_main(); }

    // "Цена, руб." of the monitor in the own goods list.
    QString roublePrice()
    {
        findControl<QTabWidget>(&form(), "PageControl_AllTovar")->setCurrentIndex(1);
        auto* tree = findControl<QTreeWidget>(&form(), "TreeView_Groups");
        auto* goods = findControl<QTableView>(&form(), "DBGrid_PriceMain");
        if (!tree || !goods || tree->topLevelItemCount() != 1)
            return QStringLiteral("<no list>");
        tree->setCurrentItem(tree->topLevelItem(0));
        QAbstractItemModel* model = goods->model();
        for (int column = 0; column < model->columnCount(); ++column)
            if (model->headerData(column, Qt::Horizontal).toString() == QStringLiteral("Цена, руб.") &&
                model->rowCount() == 1)
                return model->index(0, column).data().toString();
        return QStringLiteral("<no column>");
    }
};

TEST(WiredShopCurrency, TheRoublePriceTakesTheRateOfTheCurrencyTable)
{
    struct Case {
        const char* what;
        std::function<void(ShopInstallation&)> rates;
        const char* roubles;
    };
    const Case cases[] = {
        // A fresh start prices in roubles: 10500, not 10500 × 27.
        {"fresh start in roubles", [](ShopInstallation&) {}, "10500"},
        {"dollars at 90", [](ShopInstallation& inst) { inst.priceInDollarsAt90(); }, "945000"},
        // No rate source and no rate typed: the table knows no rouble
        // rate, so KursRUB (27 by default) stands.
        {"dollars without rates",
         [](ShopInstallation& inst) {
             inst.setRateSetting("ComboBox_ValutaName", "TypeInteger", "0");
             inst.setRateSetting("ComboBox_ValutaSite", "TypeInteger", "0");
         },
         "283500"},
    };
    for (const Case& c : cases) {
        ShopRun run;
        c.rates(run.inst);
        ASSERT_NO_FATAL_FAILURE(run.start());
        EXPECT_EQ(run.roublePrice(), QLatin1String(c.roubles)) << c.what;
        run.form().close();
    }
}

TEST(WiredShopCurrency, ThePriceListsRoubleColumnIsAtTheDollarsRate)
{
    ShopRun run;
    ShopInstallation& inst = run.inst;
    QFile::copy(QStringLiteral(VELMORA_PROGRAM_DIR "/Price-List.xlsx"), inst.program + QStringLiteral("Price-List.xlsx"));
    inst.priceInDollarsAt90();
    ASSERT_NO_FATAL_FAILURE(run.start());
    Form_main& form = run.form();
    sheet::setDesktopOpeningEnabled(false);
    // From row 4: the name in A, price column 1 in roubles in B.
    SettingsStore layout(form.ADOConnection_Zakaz);
    layout.write(QStringLiteral("ComboBox_StartRowItemIndex"), QStringLiteral("TypeInteger"), QStringLiteral("4"));
    layout.write(QStringLiteral("ComboBox_Tovar"), QStringLiteral("TypeInteger"), QStringLiteral("1"));
    layout.write(QStringLiteral("ComboBox_Price1"), QStringLiteral("TypeInteger"), QStringLiteral("2"));
    layout.write(QStringLiteral("CheckBox_Price1Kurs"), QStringLiteral("TypeInteger"), QStringLiteral("1"));
    runExportWindow(form, {QStringLiteral("CheckBox_Excel")});

    const QDir folder(inst.program + QStringLiteral("Прайс-лист Excel"));
    const QStringList files = folder.entryList({QStringLiteral("*.xlsx")}, QDir::Files);
    ASSERT_EQ(files.size(), 1);
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import openpyxl, sys\n"
                                 "sheet = openpyxl.load_workbook(sys.argv[1])['Прайс-лист']\n"
                                 "print(sheet['A5'].value, '%g' % sheet['B5'].value)"),
                  folder.filePath(files.first())});
    ASSERT_TRUE(python.waitForFinished(60000));
    // 10500 dollars at 90 roubles.
    EXPECT_EQ(QString::fromUtf8(python.readAllStandardOutput()).trimmed(), QStringLiteral("Монитор 945000"))
        << python.readAllStandardError().toStdString();
    form.close();
}

TEST(WiredShopCurrency, AFreshStartInRoublesWritesRoublesIntoTheCatalogueAndTheLayout)
{
    ShopRun run;
    ShopInstallation& inst = run.inst;
    ASSERT_NO_FATAL_FAILURE(run.start());
    Form_main& form = run.form();

    auto* xml = form.findChild<QAction*>(QStringLiteral("XML1"));
    ASSERT_NE(xml, nullptr);
    xml->trigger();
    const QString catalogue = inst.program + QStringLiteral("XML каталог/price.xml");
    ASSERT_TRUE(QFileInfo::exists(catalogue)) << inst.messages.join(u'\n').toStdString();
    QProcess xmllint;
    xmllint.start(QStringLiteral("xmllint"),
                  {QStringLiteral("--xpath"), QStringLiteral("string(//offer[@id='7']/currencyId)"), catalogue});
    ASSERT_TRUE(xmllint.waitForFinished(60000));
    EXPECT_EQ(QString::fromUtf8(xmllint.readAllStandardOutput()).trimmed(), QStringLiteral("RUR"));

    auto* layoutItem = form.findChild<QAction*>(QStringLiteral("Excel1"));
    ASSERT_NE(layoutItem, nullptr);
    layoutItem->trigger();
    auto* layout = form.findChild<QDialog*>(QStringLiteral("Form_PriceExcel"));
    ASSERT_NE(layout, nullptr);
    for (int k = 1; k <= 4; ++k) {
        auto* currency = layout->findChild<QComboBox*>(QStringLiteral("CheckBox_Price%1Kurs").arg(k));
        ASSERT_NE(currency, nullptr) << k;
        EXPECT_EQ(currency->currentText().trimmed(), QStringLiteral("руб.")) << k;
    }
    layout->close();
    form.close();
}

// The monitor also in the order list, two of them, offered by Альфа at
// 9000 with 5 in stock; the templates of the comparison sheet and the order
// to a supplier beside the program.
struct OrderInstallation : ShopInstallation {
    OrderInstallation()
    {
        db::Connection priceDb = priceDefaults();
        priceDb.exec(QStringLiteral("INSERT INTO Zakaz (Id, Code, Art, Tovar, Price_1, PriceOut, Quantity, Obrab, Postav) "
                                    "VALUES (1, 7, 'M-7', 'Монитор', 10500, 10500, 2, 'True', '')"));
        priceDb.exec(QStringLiteral("INSERT INTO svod (Art, Tovar, Price, Pricemax, Postavshik, Code_sootv, Obrab, Dates, "
                                    "Garant, Sklad) VALUES ('A-24', 'Монитор 24', 9000, 0, 'Альфа', 7, '', 1, '', '5')"));
        for (const char* name : {"order.xlsx", "Svod_Price.xlsx"})
            QFile::copy(QStringLiteral(VELMORA_PROGRAM_DIR "/") + QLatin1String(name), program + QLatin1String(name));
    }
};

// Cells of a workbook's first sheet, read by openpyxl.
QString cells(const QString& path, const QString& addresses)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import openpyxl, sys\n"
                                 "sheet = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
                                 "print(' '.join('%g' % sheet[a].value if isinstance(sheet[a].value, (int, float))\n"
                                 "               else str(sheet[a].value) for a in sys.argv[2].split()))"),
                  path, addresses});
    if (!python.waitForFinished(60000) || python.exitCode() != 0)
        return QStringLiteral("<python: ") + QString::fromUtf8(python.readAllStandardError()) + u'>';
    return QString::fromUtf8(python.readAllStandardOutput()).trimmed();
}

// The one workbook in a folder; empty when there is not exactly one.
QString onlyWorkbook(const QString& folder)
{
    const QStringList files = QDir(folder).entryList({QStringLiteral("*.xlsx")}, QDir::Files);
    return files.size() == 1 ? QDir(folder).filePath(files.first()) : QString();
}

TEST(WiredOrderCurrency, AnOrderIsPricedAtTheRateOfTheCurrencyTableEverywhereItGoes)
{
    struct Case {
        const char* what;
        std::function<void(OrderInstallation&)> rates;
        bool sheetInRoubles; // "Цены при экспорте в рублях" of the comparison sheet
        const char* priceOut;  // Zakaz.PriceOut once the order tab is shown
        bool rateShown;        // the tab shows the rate it prices with
        const char* sums;      // purchase, sale, income of the distribution
        const char* sheet;     // comparison sheet D7 (order), E7 (Альфа), G7 (difference)
        const char* order;     // the order to Альфа: D14 price, E14 units
    };
    const auto dollarsAt90 = [](OrderInstallation& inst) { inst.priceInDollarsAt90(); };
    const Case cases[] = {
        // A fresh start shows roubles: roubles per rouble is 1, so the order
        // is 10500 (the stored rate of 30 made it 315000). Two monitors:
        // purchase 2 × 9000 = 18000, sale 2 × 10500 = 21000, income 3000.
        // The sheet: 9000 / 10500 − 1 = −0.142857.
        {"roubles", [](OrderInstallation&) {}, false, "10500", false, "18000 21000 3000", "10500 9000 -0.142857",
         "10500 2"},
        // Dollars at 90 roubles, the order in roubles: 10500 × 90 = 945000;
        // purchase 2 × 9000 × 90 = 1620000, sale 2 × 945000 = 1890000,
        // income 270000. A sheet in dollars shows the order back at 10500
        // beside Альфа's 9000.
        {"dollars at 90, sheet in dollars", dollarsAt90, false, "945000", false, "1620000 1890000 270000",
         "10500 9000 -0.142857", "945000 2"},
        // The sheet in roubles: the order as it is, 945000, and Альфа at
        // 9000 × 90 = 810000; 810000 / 945000 − 1 = −0.142857.
        {"dollars at 90, sheet in roubles", dollarsAt90, true, "945000", false, "1620000 1890000 270000",
         "945000 810000 -0.142857", "945000 2"},
        // No rate source and none typed: the table knows no rouble rate, so
        // the stored 30 prices the order, and the tab shows it. 10500 × 30
        // = 315000; purchase 2 × 9000 × 30 = 540000, sale 630000, income
        // 90000; the sheet in dollars shows 315000 / 30 = 10500.
        {"dollars without rates",
         [](OrderInstallation& inst) {
             inst.setRateSetting("ComboBox_ValutaName", "TypeInteger", "0");
             inst.setRateSetting("ComboBox_ValutaSite", "TypeInteger", "0");
         },
         false, "315000", true, "540000 630000 90000", "10500 9000 -0.142857", "315000 2"},
    };
    sheet::setDesktopOpeningEnabled(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OrderInstallation inst;
        c.rates(inst);
        Program program(inst.options());
        ASSERT_TRUE(program.start());
        Form_main& form = *program.Form_main();
        ASSERT_TRUE(waitUntilStarted(form));
        inst.messages.clear();

        findControl<QTabWidget>(&form, "PageControl_Sootv")->setCurrentIndex(6);
        EXPECT_EQ(form.ADOConnection.scalar(QStringLiteral("SELECT PriceOut FROM Zakaz")).toString(),
                  QLatin1String(c.priceOut));
        auto* rate = findControl<QLineEdit>(&form, "Edit_KursDollar");
        EXPECT_EQ(rate->isVisibleTo(&form), c.rateShown);
        if (c.rateShown) {
            EXPECT_EQ(rate->text(), QStringLiteral("30"));
        }

        QString sums;
        driveModal<QDialog>(form, "Form_PostavZakaz",
                            [&] { findControl<QAction>(&form, "PostavZakaz")->trigger(); },
                            [&](QDialog* window) {
                                sums = findControl<QLineEdit>(window, "Edit_SumPokupky")->text() + u' ' +
                                       findControl<QLineEdit>(window, "Edit_SumProdazhy")->text() + u' ' +
                                       findControl<QLineEdit>(window, "Edit_Doxod")->text();
                                // The comparison sheet, from its window.
                                driveModal<QDialog>(
                                    *window, "Form_SetupSvod",
                                    [&] { findControl<QPushButton>(window, "Button_SvodPrice")->click(); },
                                    [&](QDialog* setup) {
                                        findControl<QCheckBox>(setup, "CheckBox_SvodKurs")->setChecked(c.sheetInRoubles);
                                        findControl<QPushButton>(setup, "BitBtn_ExportExcelSvodPrice")->click();
                                    });
                                // The order to Альфа at the order's sale prices.
                                findControl<QTabWidget>(window, "PageControl_PostavZakaz")->setCurrentIndex(1);
                                findControl<QRadioButton>(window, "RadioButton_ZakazPrice")->setChecked(true);
                                findControl<QPushButton>(window, "Button_PostavExcel1")->click();
                            });
        EXPECT_EQ(sums, QLatin1String(c.sums));
        const QString sheet = onlyWorkbook(inst.program + QStringLiteral("Сводные прайс-листы"));
        ASSERT_FALSE(sheet.isEmpty());
        EXPECT_EQ(cells(sheet, QStringLiteral("D7 E7 G7")), QLatin1String(c.sheet));
        const QString order = onlyWorkbook(inst.program + QStringLiteral("Orders"));
        ASSERT_FALSE(order.isEmpty());
        EXPECT_EQ(cells(order, QStringLiteral("D14 E14")), QLatin1String(c.order));
        EXPECT_EQ(inst.messages, QStringList());
        form.close();
    }
}

} // namespace
