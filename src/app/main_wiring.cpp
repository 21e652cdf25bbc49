/*
 * Gives the main window's wiring object its shared helpers: currency figures, grid column titles,
 * the repeated goods search, the PageControl_Sootv page switch and extra tool buttons. Helpers
 * that depend on the currency or goods panel check its pointer first, so with a panel not wired
 * they do nothing or fall back to roubles and the stored KursRUB rate.
 */
#include "main_wiring.h"

#include "main_status_bar.h"
#include "storage/settings_store.h"
#include "suppliers/currency/currency_panel.h"
#include "suppliers/search/supplier_goods_panel.h"

#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

namespace velmora {

// Parented to the form, so the wiring is destroyed together with the main window.
MainWiring::MainWiring(Form_main& form, AppGlobals& globals) : QObject(&form), form(form), globals(globals)
{
    setObjectName(QStringLiteral("MainWiring"));
}

MainWiring::~MainWiring() = default;

void MainWiring::applyColumnTitles()
{
    if (goods)
        goods->setColumnTitles(columnTitles, displayCurrencyCode());
}

QString MainWiring::displayCurrencyCode() const
{
    return currency ? currency->currencyTable().displayCode() : CurrencyCode(CurrencyRUB);
}

std::optional<double> MainWiring::tableRoubleRate() const
{
    return currency ? currency->currencyTable().roublesPerDisplayUnit() : std::nullopt;
}

// With no currency panel, or when its table has no rate, globals.KursRUBRate is returned.
double MainWiring::roubleRate() const { return tableRoubleRate().value_or(globals.KursRUBRate); }

void MainWiring::showStatus(const QString& text)
{
    setMainStatusText(form, 1, text);
}

void MainWiring::searchGoodsAgain()
{
    globals.LastFindText.clear();
    runHook(form.hooks().SearchSupplierGoods);
}

void MainWiring::showSootvPage(int index)
{
    // The page control is looked up by object name; when the form holds none, the call does
    // nothing.
    if (auto* pages = form.findChild<QTabWidget*>(QStringLiteral("PageControl_Sootv")))
        pages->setCurrentIndex(index);
}

QToolButton* MainWiring::addToolButton(const QString& name, const QString& hint, const QIcon& icon)
{
    auto* button = new QToolButton;
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setIcon(icon);
    button->setToolTip(hint);
    form.placeWidget(QStringLiteral("ToolBar1"), button);
    return button;
}

} // namespace velmora
