// An order's prices in the running program, from the order list Zakaz to
// the distribution window, the comparison sheet and the order to the
// supplier: the order tab's rate is the currency table's, whatever the
// display currency, and the stored rate serves only where the table has
// none (then the tab shows it).
#include "../common/program_databases.h"
#include "app_environment.h"
#include "app_test_support.h"
#include "wired_installation.h"

#include "app/form_main.h"
#include "app/program.h"
#include "platform/spreadsheet/handover.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace velmora;
using namespace velmora::testing;

namespace {

// The monitor (own good 7) at 10500 in the display currency, two of them in
// the order list, offered by Альфа at 9000 with 5 in stock.
struct OrderInstallation : WiredInstallation {
    OrderInstallation()
    {
        db::Connection priceDb = priceDefaults();
        priceDb.exec(QStringLiteral("INSERT INTO Tovar_tree (Code, Parent, Pos, HCh_T, Picture, Comment, Nacen, Garant) "
                                    "VALUES (1, 0, 1, 0, 5, 'Мониторы', 0, '')"));
        priceDb.exec(QStringLiteral("INSERT INTO price_main (Code, Art, Kategor, Tovar, PriceBase, Nacen, Price_1, Dates, "
                                    "Garant, Sale, SuperPrice) VALUES (7, 'M-7', '1', 'Монитор', 10500, 0, 10500, 1, "
                                    "'1 год', 0, 0)"));
        priceDb.exec(QStringLiteral("INSERT INTO Zakaz (Id, Code, Art, Tovar, Price_1, PriceOut, Quantity, Obrab, Postav) "
                                    "VALUES (1, 7, 'M-7', 'Монитор', 10500, 10500, 2, 'True', '')"));
        priceDb.exec(QStringLiteral("INSERT INTO svod (Art, Tovar, Price, Pricemax, Postavshik, Code_sootv, Obrab, Dates, "
                                    "Garant, Sklad) VALUES ('A-24', 'Монитор 24', 9000, 0, 'Альфа', 7, '', 1, '', '5')"));
        QDir().mkpath(program);
        for (const char* name : {"order.xlsx", "Svod_Price.xlsx"})
            QFile::copy(QStringLiteral(VELMORA_PROGRAM_DIR "/") + QLatin1String(name), program + QLatin1String(name));
    }
    void setRateSetting(const char* name, const char* type, const char* value)
    {
        db::Connection priceDb = priceDefaults();
        WritePriceDbSetting(priceDb, QLatin1String(name), QLatin1String(type), QString::fromUtf8(value));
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
    const auto dollarsAt90 = [](OrderInstallation& inst) {
        inst.setRateSetting("ComboBox_ValutaName", "TypeInteger", "0");
        inst.setRateSetting("ValutaKurs_USD", "TypeDouble", "90");
    };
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
        processEventsFor(100);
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
