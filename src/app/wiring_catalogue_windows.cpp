// The own catalogue's windows of the menus "Каталог" and "Экспорт": the
// import from a workbook (through the hook OpenExcelSetup, after the
// menu's warning), the group settings, the selected goods, the supplier
// price updates and invoices, and the Shop-Script catalogue.
#include "main_wiring.h"

#include "storage/settings_store.h"

#include "catalogue/goods_card_data.h"
#include "catalogue/ui/catalogue_goods_panel.h"
#include "catalogue/ui/catalogue_page.h"
#include "catalogue/ui/form_excel_setup.h"
#include "catalogue/ui/form_group_setup.h"
#include "catalogue/ui/form_main_tov_ad_ed.h"
#include "catalogue/ui/form_shops_script.h"
#include "catalogue/ui/form_view_tovar_sel.h"
#include "catalogue/ui/supplier_file_window.h"
#include "orders/ui/order_tab.h"
#include "platform/spreadsheet/handover.h"
#include "platform/widgets/guarded.h"

#include <QAction>

namespace velmora {

namespace {

// Builds a fresh environment each time a window opens, so the folder, RoundDigits and the dialog
// functions are read at that moment. It holds pointers to the form's two connections and a lambda
// that captures the form by reference, so the environment must not outlive the form.
catalogue::CatalogueWindowEnvironment windowEnvironment(MainWiring& wiring)
{
    Form_main& form = wiring.form;
    const UserDialogs& dialogs = form.dialogs();
    catalogue::CatalogueWindowEnvironment env;
    env.priceDb = &form.ADOConnection;
    env.orderDb = &form.ADOConnection_Zakaz;
    env.programFolder = form.folders().programFolder;
    env.roundDigits = wiring.globals.RoundDigits;
    env.openFileName = dialogs.openFileName;
    // The window asks for "hidden", and the form gets the opposite as its visibility, so hiding
    // the main window means setVisible(false).
    env.setMainWindowHidden = [&form](bool hidden) { form.setVisible(!hidden); };
    env.message = dialogs.message;
    env.error = errorSink(dialogs);
    env.confirm = dialogs.confirm;
    return env;
}

// After an import: the main window's tree, goods list and totals afresh
// (the current good's criteria and correspondences follow the list).
void showNewCatalogue(MainWiring& wiring)
{
    // Called from the import window's callback, which may run before the catalogue page is wired;
    // with no page it does nothing.
    catalogue::CataloguePage* page = wiring.catalogue;
    if (!page)
        return;
    // The group tree is reloaded first, then the totals, then the goods list.
    page->tree()->LoadGroupTreeRoot();
    page->ShowGoodsTotals();
    page->ReopenGoodsList();
}

// Opens the own good with this code for editing in the catalogue page's card, given a code from
// the selected-goods window.
void editGood(MainWiring& wiring, qint64 code)
{
    catalogue::CataloguePage* page = wiring.catalogue;
    if (!page)
        return;
    catalogue::CardOpening opening;
    bool opened = false;
    // Any failure in the read goes to the message dialog and leaves opened false, so the card is
    // shown only for a successful openCardForEdit.
    guarded(wiring.form.dialogs().message, [&] {
        opened = catalogue::openCardForEdit(wiring.form.ADOConnection, code, wiring.globals.RoundDigits, opening);
    });
    if (opened)
        page->card()->showCard(opening);
}

// The menu and item names are plain ASCII identifiers and go through QLatin1String, while the
// visible title and caption are Cyrillic UTF-8 literals and need fromUtf8.
QAction* menuItem(MainWiring& wiring, const char* menu, const char* title, const char* name, const char* caption)
{
    return addMainMenuItem(wiring.form, QLatin1String(menu), QString::fromUtf8(title), QLatin1String(name),
                           QString::fromUtf8(caption));
}

} // namespace

// Every window here is modal, made on the stack when its item fires and destroyed when exec
// returns, so none keeps state between openings. The connections use the wiring as their context
// object, so Qt drops them when the wiring is destroyed.
void wireCatalogueWindows(MainWiring& wiring)
{
    Form_main& form = wiring.form;
    MainWiring* w = &wiring;

    // MyPriceClick (wiring_main_menu.cpp) asks first, then opens it here.
    form.hooks().OpenExcelSetup = [w] {
        // The import window calls showNewCatalogue once it has loaded, so the main window shows
        // the new catalogue.
        catalogue::Form_ExcelSetup window(windowEnvironment(*w), [w] { showNewCatalogue(*w); }, &w->form);
        window.exec();
    };
    menuItem(wiring, "Menu_Catalogue", "Каталог", "MyPrice", "Настройка прайс-листа для загрузки");

    // N8Click.
    QObject::connect(menuItem(wiring, "Menu_Catalogue", "Каталог", "N8", "Параметры групп товаров"),
                     &QAction::triggered, &wiring, [w] {
                         // The group window passes a settings page number, which goes on to the
                         // OpenProgramSettings hook.
                         catalogue::Form_GroupSetup window(
                             windowEnvironment(*w),
                             [w](int page) { runHook(w->form.hooks().OpenProgramSettings, page); }, &w->form);
                         window.exec();
                     });
    // N11Click.
    QObject::connect(menuItem(wiring, "Menu_Catalogue", "Каталог", "N11", "Отобранные товары"), &QAction::triggered,
                     &wiring, [w] {
                         // The window hands back a good's code, and editGood opens that good's
                         // card.
                         catalogue::Form_ViewTovarSel window(windowEnvironment(*w),
                                                             [w](qint64 code) { editGood(*w, code); }, &w->form);
                         window.exec();
                     });
    // LoadPricePostavClick: the order page shows its lines afresh after an update.
    QObject::connect(menuItem(wiring, "Menu_Catalogue", "Каталог", "LoadPricePostav", "Обновление цен поставщиков"),
                     &QAction::triggered, &wiring, [w] {
                         // The callback does nothing when there is no order tab.
                         catalogue::Form_LoadPricePostav window(
                             windowEnvironment(*w),
                             [w] {
                                 if (!w->orderTab)
                                     return;
                                 // The order is refreshed before the page is asked for, so the
                                 // page comes up with the updated lines.
                                 w->orderTab->RefreshOrder();
                                 emit w->orderTab->orderPageRequested();
                             },
                             &w->form);
                         window.exec();
                     });
    // PostavInvoiceClick: the saved invoice opens in the desktop's spreadsheet.
    QObject::connect(
        menuItem(wiring, "Menu_Catalogue", "Каталог", "PostavInvoice", "Обработка накладных от поставщиков"),
        &QAction::triggered, &wiring, [w] {
            catalogue::Form_PostavInvoice window(
                windowEnvironment(*w),
                [w](const QString& path) {
                    // When the desktop cannot open the file, the status bar gives its saved path
                    // instead.
                    if (!sheet::openInDesktop(path))
                        w->showStatus(QStringLiteral("Сохранено: ") + path);
                },
                &w->form);
            window.exec();
        });
    // N12Click.
    QObject::connect(
        menuItem(wiring, "Menu_Export", "Экспорт", "N12", "Формирование каталога товаров для Shop-Script"),
        &QAction::triggered, &wiring, [w] {
            // The Shop-Script window is the only one here without a callback.
            catalogue::Form_ShopsScript window(windowEnvironment(*w), &w->form);
            window.exec();
        });
}

} // namespace velmora
