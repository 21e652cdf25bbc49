// The order tab on page 6: the main window's order hooks, the tool bar's
// "Новый заказ", the goods card's "Добавить в заказ" and the wait window of
// the order workbooks.
#include "main_wiring.h"
#include "wait_window_progress.h"

#include "orders/ui/order_tab.h"
#include "suppliers/currency/currency_panel.h"
#include "suppliers/search/goods_card.h"
#include "suppliers/search/supplier_goods_panel.h"

#include <QTabWidget>
#include <QToolButton>

namespace velmora {

namespace {

// Index of the order tab in PageControl_Sootv. It is used both to show the page when the tab asks
// for it and to recognise a switch to that page.
constexpr int kOrderPage = 6;

// Copies the six titles the order tab needs. It is called through environment.columnTitles on each
// request, so later changes to wiring.columnTitles reach the tab.
orders::OrderColumnTitles orderColumnTitles(const search::ColumnTitles& titles)
{
    orders::OrderColumnTitles result;
    result.art = titles.ColumnTitleArt;
    result.tovar = titles.ColumnTitleTovar;
    result.sklad = titles.ColumnTitleSklad;
    result.garant = titles.ColumnTitleGarant;
    result.description = titles.ColumnTitleDescription;
    result.textNoName = titles.ColumnTitleTextNoName;
    return result;
}

// Copies the card's offer field by field into the orders module's own type, carrying each price
// both as text and as a value.
orders::CardOffer cardOffer(const search::OfferCard& card)
{
    orders::CardOffer offer;
    offer.number = card.number;
    offer.art = card.art;
    offer.tovar = card.tovar;
    offer.price = card.price;
    offer.pricemax = card.pricemax;
    offer.priceOut = card.priceOut;
    offer.supplier = card.supplier;
    offer.garant = card.garant;
    offer.sklad = card.sklad;
    offer.description = card.description;
    offer.textNoName = card.textNoName;
    offer.priceValue = card.priceValue;
    offer.pricemaxValue = card.pricemaxValue;
    offer.priceOutValue = card.priceOutValue;
    return offer;
}

// Showing the order page hides the other feature panels; the supplier
// choice beside the tree stays until "*" closes it.
void TabSheet_ZakazShow(MainWiring& wiring)
{
    // Panels are looked up by object name; any panel not found is skipped rather than treated as
    // an error.
    for (const char* name : {"Panel_Excel", "Panel_ListExcel", "Panel4", "Panel_PostavInfo"})
        if (auto* panel = wiring.form.findChild<QWidget*>(QLatin1String(name)))
            panel->hide();
    if (wiring.orderTab)
        wiring.orderTab->TabSheet_ZakazShow();
}

} // namespace

// Builds the single order tab, places it on TabSheet_Zakaz and records it in wiring.orderTab. The
// order list windows check that pointer before using the tab. The main window's order hooks, the
// new-order button, the page switch and the goods card are then connected to it.
void wireOrders(MainWiring& wiring)
{
    Form_main& form = wiring.form;
    AppGlobals& globals = wiring.globals;

    orders::OrderTabEnvironment environment;
    environment.orderDb = &form.ADOConnection_Zakaz;
    environment.priceDb = &form.ADOConnection;
    environment.userIniPath = [&globals] { return globals.UserIniPath; };
    environment.programFolder = form.folders().programFolder;
    environment.clientLayouts = [&globals] { return globals.ClientModeOrderLayouts; };
    environment.columnTitles = [&wiring] { return orderColumnTitles(wiring.columnTitles); };
    environment.displayCode = [&wiring] { return wiring.displayCurrencyCode(); };
    environment.roublesPerDisplayUnit = [&wiring] { return wiring.tableRoubleRate(); };
    environment.progress = waitWindowProgress(form);
    environment.message = form.dialogs().message;
    environment.error = errorSink(form.dialogs());
    environment.confirm = form.dialogs().confirm;
    environment.status = [&wiring](const QString& text) { wiring.showStatus(text); };

    auto* tab = new orders::OrderTab(std::move(environment));
    form.placeWidget(QStringLiteral("TabSheet_Zakaz"), tab);
    wiring.orderTab = tab;
    // This is the path by which the import window's orderImported hook brings the order page to
    // the front.
    QObject::connect(tab, &orders::OrderTab::orderPageRequested, &wiring, [&wiring] { wiring.showSootvPage(kOrderPage); });

    MainHooks& hooks = form.hooks();
    // The hooks capture the tab pointer directly, so the main window's calls go straight to this
    // tab.
    hooks.FillOrderNumbers = [tab](int orderNumber) { tab->FillOrderNumbers(orderNumber); };
    hooks.RefreshOrder = [tab] { tab->RefreshOrder(); };
    hooks.FillOrderClients = [tab](const QString& clientName) { tab->FillOrderClients(clientName); };

    // If the tool button or the page control is not found, its connection is skipped.
    if (auto* newOrder = form.findChild<QToolButton*>(QStringLiteral("ToolButton9")))
        QObject::connect(newOrder, &QToolButton::clicked, tab, &orders::OrderTab::SpeedButton_ZakazNewClick);
    if (auto* pages = form.findChild<QTabWidget*>(QStringLiteral("PageControl_Sootv")))
        QObject::connect(pages, &QTabWidget::currentChanged, &wiring, [&wiring](int index) {
            // Only a switch to the order page hides the other panels; other pages are left alone.
            if (index == kOrderPage)
                TabSheet_ZakazShow(wiring);
        });

    // The goods card is connected only when the supplier goods panel exists at wiring time.
    if (search::SupplierGoodsPanel* goods = wiring.goods) {
        search::GoodsCard* card = goods->card();
        QObject::connect(card, &search::GoodsCard::addToOrderRequested, tab, [tab, card] {
            // The quantity is reset only when AddToOrder reports success, so a refused add keeps
            // what the user typed.
            if (tab->AddToOrder(cardOffer(card->offer()), card->quantityText()))
                card->resetQuantity();
        });
    }
}

} // namespace velmora
