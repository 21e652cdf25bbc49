// The matching pages of the current own good on PageControl_Sootv: its
// criteria (TabSheet_Krit), the results of a criteria search
// (TabSheet_Sootv), its correspondences (TabSheet_TablSootv), the remainder
// (TabSheet_Ostatok), the trash (TabSheet_IsklTovar) and its combined price
// (TabSheet_Svod); the automatic matching's windows, and the menu
// "Соответствия".
#include "main_wiring.h"

#include "storage/settings_store.h"

#include "catalogue/matching/combined_price_page.h"
#include "catalogue/matching/form_auto_krit.h"
#include "catalogue/matching/form_auto_krit_post.h"
#include "catalogue/matching/item_list_page.h"
#include "catalogue/matching/matching_pages.h"
#include "catalogue/loading/form_data_load.h"
#include "catalogue/loading/form_load.h"
#include "catalogue/loading/form_postav_del.h"
#include "catalogue/ui/catalogue_page.h"
#include "output/pricing/recalc_min_prices.h"
#include "platform/spreadsheet/handover.h"
#include "suppliers/currency/currency_panel.h"

#include <QAction>
#include <QLabel>
#include <QTabWidget>

#include <memory>

namespace velmora {

namespace {

// These indices must match the tab order of PageControl_Sootv. The currentChanged handler below
// fills a page only when its index becomes current.
constexpr int kRemainderPage = 3; // TabSheet_Ostatok
constexpr int kTrashPage = 4;     // TabSheet_IsklTovar
constexpr int kSvodPage = 5;      // TabSheet_Svod

// Several items pass nullptr as their caption, and QString::fromUtf8 turns that into a null
// QString.
QAction* addSootvItem(Form_main& form, const char* name, const char* caption)
{
    return addMainMenuItem(form, QStringLiteral("Menu_Sootv"), QStringLiteral("Соответствия"), QLatin1String(name),
                           QString::fromUtf8(caption));
}

} // namespace

// The pages, the item lists, the combined-price page and the matching and loading windows are made
// once here and are reused for every showing. The pages and lists are placed into the form's tab
// sheets, and the windows are parented to the form.
void wireMatching(MainWiring& wiring)
{
    Form_main& form = wiring.form;
    const UserDialogs& dialogs = form.dialogs();
    // The message and confirm functions are copied when this is wired.
    auto* pages = new catalogue::MatchingPages(form.ADOConnection,
                                               catalogue::MatchingDialogs{dialogs.message, dialogs.confirm}, &form);
    form.placeWidget(QStringLiteral("TabSheet_Krit"), pages->criteriaPage());
    form.placeWidget(QStringLiteral("TabSheet_Sootv"), pages->searchResultsPage());
    form.placeWidget(QStringLiteral("TabSheet_TablSootv"), pages->correspondencePage());

    const catalogue::ItemPageDialogs itemDialogs{dialogs.message, dialogs.confirm};
    auto* remainder = new catalogue::ItemListPage(form.ADOConnection, catalogue::ItemTable::Remainder, itemDialogs);
    auto* trash = new catalogue::ItemListPage(form.ADOConnection, catalogue::ItemTable::Trash, itemDialogs);
    // The store is made here only if no earlier wiring has made one, so the combined-price page
    // and the data-load window share a single store.
    if (!wiring.orderSettings)
        wiring.orderSettings = std::make_unique<SettingsStore>(form.ADOConnection_Zakaz);
    AppGlobals& globals = wiring.globals;
    // The context is rebuilt on each call, so the sale supplier's name, RoundDigits and the rouble
    // rate are read as they are at that moment.
    auto* svod = new catalogue::CombinedPricePage(form.ADOConnection, *wiring.orderSettings, [&wiring, &globals] {
        return catalogue::CombinedPriceContext{globals.SaleSupplierName,
                                               catalogue::GoodsPricing{globals.RoundDigits, wiring.roubleRate()},
                                               globals.RoundDigits};
    });
    form.placeWidget(QStringLiteral("TabSheet_Ostatok"), remainder);
    form.placeWidget(QStringLiteral("TabSheet_IsklTovar"), trash);
    svod->setMessageSink(dialogs.message);
    form.placeWidget(QStringLiteral("TabSheet_Svod"), svod);
    // The three lists are loaded lazily, only when their tab becomes current. Any other index is
    // ignored. Without the tab control they are never filled by switching tabs.
    if (auto* control = form.findChild<QTabWidget*>(QStringLiteral("PageControl_Sootv")))
        QObject::connect(control, &QTabWidget::currentChanged, svod, [remainder, trash, svod](int index) {
            if (index == kRemainderPage)
                remainder->showPage();
            else if (index == kTrashPage)
                trash->showPage();
            else if (index == kSvodPage)
                svod->showPage();
        });

    QObject::connect(pages, &catalogue::MatchingPages::pageRequested, &wiring, &MainWiring::showSootvPage);
    QObject::connect(pages, &catalogue::MatchingPages::statusText, &wiring, &MainWiring::showStatus);
    // Without a catalogue page, the matching pages, the remainder list and the combined price
    // never learn of a good change.
    if (wiring.catalogue) {
        catalogue::CataloguePage* catalogue = wiring.catalogue;
        QObject::connect(catalogue, &catalogue::CataloguePage::currentGoodChanged, pages,
                         &catalogue::MatchingPages::CurrentGoodChanged);
        QObject::connect(catalogue, &catalogue::CataloguePage::currentGoodChanged, remainder,
                         &catalogue::ItemListPage::setCurrentGood);
        QObject::connect(catalogue, &catalogue::CataloguePage::currentGoodChanged, svod,
                         &catalogue::CombinedPricePage::setCurrentGood);
    }
    // Items matched by hand or by accepting proposals: the goods totals, the
    // good's correspondences and its combined price are shown afresh.
    auto matched = [&wiring, pages, svod](qint64 code) {
        if (wiring.catalogue)
            wiring.catalogue->ShowGoodsTotals();
        if (code == pages->currentGood())
            pages->CurrentGoodChanged(code);
        svod->reopen();
    };
    // The combined-price page is the context object, so the handler stops when that page is
    // destroyed.
    QObject::connect(remainder, &catalogue::ItemListPage::correspondencesChanged, svod, matched);

    QObject::connect(addSootvItem(form, "SootvClear", "Очистить таблицу соответствия"), &QAction::triggered, pages,
                     &catalogue::MatchingPages::ClearCorrespondenceTableClick);
    QObject::connect(addSootvItem(form, "MusorClear", "Очистить мусорный бак"), &QAction::triggered, trash,
                     &catalogue::ItemListPage::EmptyTrashClick);

    // The automatic matching: the run window, then the review.
    auto* review = new catalogue::Form_AutoKrit(form.ADOConnection, dialogs.confirm, dialogs.message, &form);
    auto* run = new catalogue::Form_AutoKritPost(form.ADOConnection, dialogs.confirm, dialogs.message, &form);
    QObject::connect(review, &catalogue::Form_AutoKrit::correspondencesChanged, svod, matched);
    // Group 0 runs the matching over every group, as SootvAll does. The group is reset to 0 after
    // exec, so a later run from the menu is not limited to the last group. The review opens only
    // when the run window was accepted.
    auto runFor = [run, review](qint64 group) {
        run->setGroup(group);
        const bool ran = run->exec() == QDialog::Accepted;
        run->setGroup(0);
        if (ran)
            review->exec();
    };
    QObject::connect(addSootvItem(form, "SootvAll", nullptr), &QAction::triggered, run, [runFor] { runFor(0); });
    // Unlike the run window, the review opens without blocking and is raised to the front if it is
    // already open.
    QObject::connect(addSootvItem(form, "SootvOpen", nullptr), &QAction::triggered, review, [review] {
        // SootvOpenClick: modeless.
        review->show();
        review->raise();
    });
    // Other parts can start the run-then-review sequence for one group through this hook.
    form.hooks().FindMatchesInGroup = runFor;

    // The older loading windows.
    auto* setup = new catalogue::Form_load(form.ADOConnection, dialogs.message, [&form](QWidget* parent) {
        // The dialogs are read at each call; with no openFileName function, the result is an empty
        // path.
        const UserDialogs& d = form.dialogs();
        return d.openFileName ? d.openFileName(parent, QStringLiteral("Файлы Excel (*.xls *.xlsx);;Все файлы (*)"))
                              : QString();
    }, &form);
    QObject::connect(addSootvItem(form, "ParamImport", nullptr), &QAction::triggered, setup, [setup] { setup->exec(); });

    catalogue::Form_DataLoad::Hooks loadHooks;
    loadHooks.tell = dialogs.message;
    // The settings are read here, on the main thread; the worker runs the
    // recalculation on its own connection and reports it in one text.
    loadHooks.recalcAllMinPrices = [&wiring]() -> catalogue::RecalcWork {
        // The settings are copied into the returned work, so the worker never touches the settings
        // store.
        const output::MinPriceSettings settings = output::readMinPriceSettings(
            *wiring.orderSettings, wiring.globals.RoundDigits, wiring.globals.SaleSupplierName);
        return [settings](db::Connection& priceDb, Progress* progress) {
            output::RecalcRequest request;
            // The date is taken when the work runs, not when it was prepared.
            request.today = QDate::currentDate();
            const output::RecalcResult result = output::RecalcMinPrices(priceDb, settings, request, progress);
            const QString report = output::recalcReportText(result);
            // On a rounding failure, the kRoundingFailed text and a '\r' go before the report.
            return result.roundingFailed ? output::kRoundingFailed + u'\r' + report : report;
        };
    };
    // With no currency panel, the load gets an empty rate table.
    loadHooks.rates = [&wiring] { return wiring.currency ? wiring.currency->currencyTable() : CurrencyTable{}; };
    // When the desktop cannot open the workbook, the path is shown in the status bar instead.
    loadHooks.openWorkbook = [&wiring](const QString& path) {
        if (!sheet::openInDesktop(path))
            wiring.showStatus(path);
    };
    auto* load = new catalogue::Form_DataLoad(form.ADOConnection, *wiring.orderSettings, loadHooks, &form);
    QObject::connect(addSootvItem(form, "LoadPriceList", nullptr), &QAction::triggered, load, [load] { load->exec(); });
    // After a load, the totals and the combined price are refreshed, but the current good's
    // matching pages are not.
    QObject::connect(load, &catalogue::Form_DataLoad::loadFinished, svod, [&wiring, svod] {
        if (wiring.catalogue)
            wiring.catalogue->ShowGoodsTotals();
        svod->reopen();
    });
    QObject::connect(load, &catalogue::Form_DataLoad::reviewRequested, review, [review] { review->exec(); });

    // One window serves both deletion and renaming, so the mode is set again before each exec.
    auto* del = new catalogue::Form_PostavDel(form.ADOConnection, dialogs.confirm, dialogs.message, &form);
    QObject::connect(del, &catalogue::Form_PostavDel::aboutToShow, pages, [pages] {
        // The search results are closed, and the current good's pages are reloaded before the
        // window shows, so they do not hold a supplier that may be deleted or renamed.
        pages->CloseSearchResults();
        pages->CurrentGoodChanged(pages->currentGood());
    });
    QObject::connect(addSootvItem(form, "DelPostav", nullptr), &QAction::triggered, del, [del] {
        del->setMode(QStringLiteral("DEL"));
        del->exec();
    });
    QObject::connect(addSootvItem(form, "RenamePostav", "Изменение названия поставщика"), &QAction::triggered, del,
                     [del] {
                         del->setMode(QStringLiteral("Rename"));
                         del->exec();
                     });
}

} // namespace velmora
