// The windows of the order list Zakaz in the menu "Заказы": the import of a
// customer's order workbook ("Импорт заказа из Excel") and its distribution
// among the suppliers ("Оформление заявки"), from which the comparison
// sheet opens.
#include "main_wiring.h"
#include "wait_window_progress.h"

#include "orders/ui/form_postav_zakaz.h"
#include "orders/ui/form_zakaz_excel.h"
#include "orders/ui/order_tab.h"
#include "platform/spreadsheet/handover.h"

#include <QAction>

namespace velmora {

namespace {

// Menu object name shared by both items that wireOrderList adds, together with the title below.
const QString kOrdersMenu = QStringLiteral("Menu_Zakaz");
const QString kOrdersMenuTitle = QStringLiteral("Заказы");

// Opens a saved workbook; when no program opens it, the status bar names it.
std::function<void(const QString&)> handOver(MainWiring& wiring)
{
    // The lambda holds a reference to the MainWiring, so the wiring must outlive every environment
    // that keeps this function.
    return [&wiring](const QString& path) {
        if (!sheet::openInDesktop(path))
            wiring.showStatus(QStringLiteral("Сохранено: ") + path);
    };
}

// Builds the import window's environment from the main form and the globals, then runs the window
// modally. The window is a local that takes the environment by move, so each click starts with a
// fresh window that is destroyed when exec returns.
void ZakazExcelClick(MainWiring& wiring)
{
    Form_main& form = wiring.form;
    AppGlobals& globals = wiring.globals;
    orders::ZakazExcelEnvironment environment;
    environment.orderDb = &form.ADOConnection_Zakaz;
    environment.priceDb = &form.ADOConnection;
    environment.programFolder = form.folders().programFolder;
    // Globals are read through lambdas, so the window gets the values current at the moment it
    // asks, not values copied when the click happened.
    environment.priceListIniPath = [&globals] { return globals.PriceListIniPath; };
    environment.roundDigits = [&globals] { return globals.RoundDigits; };
    environment.roublesPerDisplayUnit = [&wiring] { return wiring.tableRoubleRate(); };
    environment.openFileName = form.dialogs().openFileName;
    // The window passes true to hide the main form, and setVisible receives the inverted flag.
    environment.setMainWindowHidden = [&form](bool hidden) { form.setVisible(!hidden); };
    // After an import, this does nothing when there is no order tab. Otherwise it switches to the
    // order page, reloads the order, and clears the client fields only when the import did not add
    // to the current order. It then stores the number text that PostavZakazClick later reads back
    // through orderNumberText.
    environment.orderImported = [&wiring](const QString& numberText, bool addedToOrder) {
        if (!wiring.orderTab)
            return;
        // In wireOrders this signal is connected to showSootvPage on the order page, so the page
        // switch happens before the refresh.
        emit wiring.orderTab->orderPageRequested();
        wiring.orderTab->RefreshOrder();
        if (!addedToOrder)
            wiring.orderTab->ClearClientFields();
        wiring.orderTab->setImportOrderNumberText(numberText);
    };
    environment.handOver = handOver(wiring);
    environment.error = errorSink(form.dialogs());
    orders::Form_ZakazExcel window(std::move(environment), &form);
    window.exec();
}

// Same pattern as the import: a modal local window with a fresh environment on each click. It has
// two wait-window sinks, the general one and one with its own caption for the comparison sheet's
// export.
void PostavZakazClick(MainWiring& wiring)
{
    Form_main& form = wiring.form;
    AppGlobals& globals = wiring.globals;
    orders::PostavZakazEnvironment environment;
    environment.priceDb = &form.ADOConnection;
    environment.orderDb = &form.ADOConnection_Zakaz;
    environment.programFolder = form.folders().programFolder;
    environment.roundDigits = [&globals] { return globals.RoundDigits; };
    environment.roublesPerDisplayUnit = [&wiring] { return wiring.tableRoubleRate(); };
    environment.kursRub = [&wiring] { return wiring.roubleRate(); };
    // Returns the number text left by the import's orderImported hook, or an empty string when no
    // order tab was built.
    environment.orderNumberText = [&wiring] {
        return wiring.orderTab ? wiring.orderTab->importOrderNumberText() : QString();
    };
    environment.openFileName = form.dialogs().openFileName;
    environment.handOver = handOver(wiring);
    environment.progress = waitWindowProgress(form);
    environment.comparisonProgress =
        waitWindowProgress(form, QStringLiteral("          Выгрузка сводного прайс-листа в Excel"));
    environment.message = form.dialogs().message;
    environment.error = errorSink(form.dialogs());
    orders::Form_PostavZakaz window(std::move(environment), &form);
    window.exec();
}

} // namespace

// Both connections use the wiring as their context object, so they are removed when the wiring is
// destroyed.
void wireOrderList(MainWiring& wiring)
{
    Form_main& form = wiring.form;
    QAction* import = addMainMenuItem(form, kOrdersMenu, kOrdersMenuTitle, QStringLiteral("ZakazExcel"),
                                      QStringLiteral("Импорт заказа из Excel"));
    QObject::connect(import, &QAction::triggered, &wiring, [&wiring] { ZakazExcelClick(wiring); });
    QAction* distribution = addMainMenuItem(form, kOrdersMenu, kOrdersMenuTitle, QStringLiteral("PostavZakaz"),
                                            QStringLiteral("Оформление заявки"));
    QObject::connect(distribution, &QAction::triggered, &wiring, [&wiring] { PostavZakazClick(wiring); });
}

} // namespace velmora
