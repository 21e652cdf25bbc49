// The save panel of supplier price lists on page 7, opened by the tool
// button "Сохранить в Excel выбранный файл".
#include "main_wiring.h"

#include "platform/widgets/guarded.h"
#include "suppliers/currency/currency_panel.h"
#include "suppliers/exports/price_save_panel.h"
#include "suppliers/tree/price_lists.h"
#include "suppliers/tree/supplier_tree.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QScrollArea>
#include <QToolButton>

namespace velmora {

namespace {

// The settings page where the save panel sits; the export button switches to it.
constexpr int kSetupPage = 7;

// The panel reads its settings when made: after the databases are open.
void createPriceSavePanel(MainWiring& wiring)
{
    // Runs from onStartupSettled, so the price database path and the order database are already
    // open when the panel reads them.
    Form_main& form = wiring.form;
    exports::PriceSaveEnvironment environment;
    environment.pricePath = form.ADOConnection.path();
    environment.programFolder = form.folders().programFolder;
    environment.orderDb = &form.ADOConnection_Zakaz;
    // The QPointer turns into null if the currency panel is destroyed, and the code code then
    // falls back to "RUB" instead of calling through a dangling pointer.
    QPointer<CurrencyPanel> currency = wiring.currency;
    environment.displayCode = [currency] {
        return currency ? currency->currencyTable().displayCode() : QStringLiteral("RUB");
    };
    auto* panel = new exports::PriceSavePanel(std::move(environment));
    // The panel stays hidden until ToolButton_ExportClick shows it.
    panel->hide();
    // Above the settings tab, in its scrolled content.
    auto* content = form.findChild<QWidget*>(QStringLiteral("Panel_PostavSetupContent"));
    // The panel is inserted at the top of the content's box layout. If the content or its box
    // layout is missing, the panel is placed on the tab page instead.
    if (auto* layout = content ? qobject_cast<QBoxLayout*>(content->layout()) : nullptr)
        layout->insertWidget(0, panel);
    else
        form.placeWidget(QStringLiteral("TabSheet_PostavSetup"), panel);
    wiring.priceSave = panel;
    QObject::connect(panel, &exports::PriceSavePanel::exportFinished, &wiring,
                     [&wiring](const QStringList& files, const QString& errorText) {
                         // An error text takes precedence over the file list; when both are empty,
                         // nothing is shown.
                         if (!errorText.isEmpty())
                             wiring.showStatus(errorText);
                         else if (!files.isEmpty())
                             wiring.showStatus(QStringLiteral("Сохранено: ") + files.join(QStringLiteral(", ")));
                     });
}

void ToolButton_ExportClick(MainWiring& wiring)
{
    // The Ormita client exports through its own window.
    if (wiring.globals.ClientModeOrmita) {
        // In the Ormita client mode the button goes only to the OpenUserExport hook, and the save
        // panel is never shown.
        runHook(wiring.form.hooks().OpenUserExport);
        return;
    }
    exports::PriceSavePanel* panel = wiring.priceSave;
    // Before startup has settled, the panel does not exist yet and the click does nothing.
    if (!panel)
        return;
    QStringList names;
    // If reading the price lists fails, the error goes to the dialog sink and the click stops
    // before the page is switched.
    if (!guarded(wiring.form.dialogs().error, [&] {
            for (const PriceListRow& row : ReadPriceLists(wiring.form.ADOConnection))
                names << row.Postavshik;
        }))
        return;
    wiring.showSootvPage(kSetupPage);
    panel->setSupplierNames(names);
    if (auto* combo = panel->findChild<QComboBox*>(QStringLiteral("ComboBox_SetPriceSave"))) {
        // The tree's selected supplier is preselected. For example, with names {A,B,C}: a
        // selection of "B" gives 1, and an unknown name or no tree gives 0. An empty list gives
        // -1.
        const int selected = wiring.tree ? names.indexOf(wiring.tree->selectedName()) : -1;
        combo->setCurrentIndex(selected >= 0 ? selected : (names.isEmpty() ? -1 : 0));
    }
    panel->show();
    // The scroll box is moved so the panel is visible at the top of the scrolled content.
    if (auto* scroll = wiring.form.findChild<QScrollArea*>(QStringLiteral("ScrollBox_PostavSetup")))
        scroll->ensureWidgetVisible(panel);
}

} // namespace

void wirePriceSave(MainWiring& wiring)
{
    // Creation is deferred because the panel reads its settings when it is made.
    wiring.onStartupSettled.push_back([&wiring] { createPriceSavePanel(wiring); });
    if (auto* button = wiring.form.findChild<QToolButton*>(QStringLiteral("ToolButton_Export")))
        QObject::connect(button, &QToolButton::clicked, &wiring, [&wiring] { ToolButton_ExportClick(wiring); });
}

} // namespace velmora
