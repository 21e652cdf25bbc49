/*
 * A dialog that lists the suppliers with a tick each, for all goods or for one group, stores each
 * tick change at once, and runs the minimum-price recalculation on a worker thread.
 * Button_RecalcClick builds the request on this thread and hands run_ the two database paths and a
 * lambda. Progress, report lines and the end come back as queued signals, and runFinished shows
 * the collected report. setRunning swaps the controls between idle and running, and filling_ keeps
 * the grid's own filling from being stored.
 */
#include "form_min_price.h"

#include "ui_form_min_price.h"

#include "min_price_suppliers.h"

#include "platform/widgets/guarded.h"
#include "storage/settings_store.h"
#include "storage/value_helpers.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>

#include <algorithm>

namespace velmora::output {
namespace {

enum Column { SupplierColumn, UsedColumn, DateColumn };
// Each supplier item carries its row id under this role, and DBGrid_PostavCellChanged reads it
// back to store the tick.
constexpr int kRowIdRole = Qt::UserRole;

} // namespace

Form_MinPrice::Form_MinPrice(db::Connection& priceDb, SettingsStore& orderSettings, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::Form_MinPrice>()), priceDb_(priceDb), orderSettings_(orderSettings)
{
    ui->setupUi(this);
    // The buttons as wide as their captions.
    for (QPushButton* button : {ui->Button_Save, ui->Button_Recalc})
        button->resize(std::max(button->width(), button->sizeHint().width()), button->height());
    QTableWidget* grid = ui->DBGrid_Postav;
    grid->setColumnCount(3);
    grid->setHorizontalHeaderLabels({QStringLiteral("Поставщик"), QStringLiteral("Обрабатывать"),
                                     QStringLiteral("Дата прайс-листа")});
    grid->horizontalHeader()->setSectionResizeMode(SupplierColumn, QHeaderView::Stretch);
    // The tick and the date as wide as their titles.
    grid->horizontalHeader()->setSectionResizeMode(UsedColumn, QHeaderView::ResizeToContents);
    grid->horizontalHeader()->setSectionResizeMode(DateColumn, QHeaderView::ResizeToContents);
    grid->verticalHeader()->hide();
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // cellChanged also fires for the items that fillList sets; filling_ makes the handler ignore
    // those.
    connect(grid, &QTableWidget::cellChanged, this, &Form_MinPrice::DBGrid_PostavCellChanged);
    connect(ui->Button_Save, &QPushButton::clicked, this, &Form_MinPrice::Button_SaveClick);
    connect(ui->Button_Recalc, &QPushButton::clicked, this, &Form_MinPrice::Button_RecalcClick);
    connect(ui->Button_Cancel, &QPushButton::clicked, this, &Form_MinPrice::Button_CancelClick);
    ui->ProgressBar_Recalc->hide();
    ui->Button_Cancel->hide();

    // The run's reports arrive on this thread, queued.
    connect(&run_, &BackgroundRun::progressStarted, this, [this](const QString& text, int steps) {
        ui->ProgressBar_Recalc->setRange(0, steps);
        ui->ProgressBar_Recalc->setValue(0);
        // The trimmed run text plus the bar's percentage placeholder replaces the bare "%p%" set
        // when the run started.
        ui->ProgressBar_Recalc->setFormat(text.trimmed() + QStringLiteral(" - %p%"));
    }, Qt::QueuedConnection);
    connect(&run_, &BackgroundRun::progressMoved, ui->ProgressBar_Recalc, &QProgressBar::setValue,
            Qt::QueuedConnection);
    connect(&run_, &BackgroundRun::reported, this, [this](const QString& line) { report_ << line; },
            Qt::QueuedConnection);
    connect(&run_, &BackgroundRun::finished, this, &Form_MinPrice::runFinished, Qt::QueuedConnection);
}

Form_MinPrice::~Form_MinPrice() = default;

void Form_MinPrice::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

void Form_MinPrice::FormShow()
{
    // While a run goes on, showing the window again keeps the running controls and the current
    // list.
    if (run_.isRunning())
        return;
    setRunning(false);
    fillList();
}

void Form_MinPrice::setRunning(bool running)
{
    // Save copies a group's choice to its subgroups, so it is shown only for a group code above 0.
    ui->Button_Save->setVisible(!running && MinPriceGroupCode_ > 0);
    ui->Button_Recalc->setVisible(!running);
    ui->DBGrid_Postav->setEnabled(!running);
    ui->ProgressBar_Recalc->setVisible(running);
    ui->Button_Cancel->setVisible(running);
    // It is enabled again here because a stop request disables it.
    ui->Button_Cancel->setEnabled(running);
}

void Form_MinPrice::fillList()
{
    QList<SupplierChoice> choices;
    // On a database error the message is shown and choices stays empty, so the grid ends with no
    // rows.
    guarded(dialogs_.message, [&] {
        choices = MinPriceGroupCode_ > 0 ? prepareGroupSupplierChoices(priceDb_, MinPriceGroupCode_)
                                         : readSupplierChoices(priceDb_);
    });
    QTableWidget* grid = ui->DBGrid_Postav;
    filling_ = true;
    grid->setRowCount(int(choices.size()));
    for (int row = 0; row < choices.size(); ++row) {
        const SupplierChoice& choice = choices.at(row);
        auto* name = new QTableWidgetItem(choice.supplier);
        name->setData(kRowIdRole, choice.rowId);
        grid->setItem(row, SupplierColumn, name);
        auto* used = new QTableWidgetItem;
        // The tick is checkable but not editable; a click on it raises cellChanged, which stores
        // it.
        used->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        used->setCheckState(choice.used ? Qt::Checked : Qt::Unchecked);
        used->setToolTip(QStringLiteral("Идентификация товаров у поставщика - по артикулю"));
        grid->setItem(row, UsedColumn, used);
        grid->setItem(row, DateColumn, new QTableWidgetItem(DayNumberToDottedText(choice.dates)));
    }
    filling_ = false;
}

void Form_MinPrice::DBGrid_PostavCellChanged(int row, int column)
{
    if (filling_ || column != UsedColumn)
        return;
    const QTableWidgetItem* name = ui->DBGrid_Postav->item(row, SupplierColumn);
    const QTableWidgetItem* used = ui->DBGrid_Postav->item(row, UsedColumn);
    if (!name || !used)
        return;
    guarded(dialogs_.message, [&] {
        // The tick is stored under the current group code, 0 for the all-goods ticks.
        setSupplierChoice(priceDb_, MinPriceGroupCode_, name->data(kRowIdRole).toLongLong(),
                          used->checkState() == Qt::Checked);
    });
}

void Form_MinPrice::Button_SaveClick()
{
    if (!dialogs_.ask(kSaveChoiceQuestion))
        return;
    guarded(dialogs_.message, [this] {
        copySupplierChoiceToSubgroups(priceDb_, MinPriceGroupCode_);
        dialogs_.tell(kChoiceCopiedMessage);
    });
}

void Form_MinPrice::Button_RecalcClick()
{
    if (run_.isRunning())
        return;
    RecalcRequest request;
    request.group = MinPriceGroupCode_;
    // The ticks this window shows for all goods are the ones to use.
    request.resetSupplierTicks = MinPriceGroupCode_ > 0;
    // The && keeps the question from being asked for all goods.
    request.copyChoiceToSubgroups = MinPriceGroupCode_ > 0 && dialogs_.ask(kSaveChoiceQuestion);
    // The date and globals are taken here and copied into the lambda, which runs on the worker
    // thread on connections opened from the two paths.
    request.today = today_ ? today_() : QDate::currentDate();
    const PricingGlobals globals = globals_ ? globals_() : PricingGlobals{};

    // Only this run's lines are collected.
    report_.clear();
    setRunning(true);
    ui->ProgressBar_Recalc->setFormat(QStringLiteral("%p%"));
    // The bar holds one step at 0 until progressStarted sets the real range and text.
    ui->ProgressBar_Recalc->setRange(0, 1);
    ui->ProgressBar_Recalc->setValue(0);
    run_.start(priceDb_.path(), orderSettings_.connection().path(),
               [request, globals](db::Connection& priceDb, db::Connection& orderDb, const RunSinks& sinks) {
                   // The settings are read through the worker's own order connection, not through
                   // orderSettings_.
                   SettingsStore orderSettings(orderDb);
                   const MinPriceSettings settings =
                       readMinPriceSettings(orderSettings, globals.roundDigits, globals.saleSupplierName);
                   StoppableProgress progress(sinks);
                   const RecalcResult result = RecalcMinPrices(priceDb, settings, request, &progress);
                   // The rounding warning goes before the summary line.
                   if (result.roundingFailed)
                       sinks.tell(kRoundingFailed);
                   sinks.tell(recalcReportText(result));
               });
}

void Form_MinPrice::Button_CancelClick()
{
    if (!run_.isRunning())
        return;
    run_.requestStop();
    // It is disabled so the request is made once; the window stays in the running state until
    // finished arrives.
    ui->Button_Cancel->setEnabled(false);
}

void Form_MinPrice::reject()
{
    if (run_.isRunning()) {
        // Closing during a run becomes a stop request, and the window stays open until runFinished
        // closes it.
        Button_CancelClick();
        return;
    }
    QDialog::reject();
}

void Form_MinPrice::runFinished(bool stopped, const QString& failure)
{
    // The worker thread must be over before the controls are reset and the window closes.
    run_.wait();
    if (stopped)
        report_ = QStringList{kRecalcStoppedMessage};
    else if (!failure.isEmpty())
        report_ << failure;
    if (!report_.isEmpty())
        dialogs_.tell(report_.join(u'\r'));
    setRunning(false);
    // A run that ended with a failure still emits; only a stop does not.
    if (!stopped)
        emit pricesChanged();
    close();
}

} // namespace velmora::output
