/*
 * Runs the export dialog: the five switches are saved to the order settings on every click, and
 * four of them are restored each time the window is shown while idle. "Экспорт" gathers the inputs
 * and hands RunExport to the BackgroundRun, whose signals arrive queued on this thread to move the
 * bar, set the label and collect report lines. On finish, runFinished waits for the worker, tells
 * the report in one message, opens the saved workbooks on success, emits exported and closes.
 * result_, running_, report_ and preparing_ belong to one run and are reset at each start.
 */
#include "form_export.h"

#include "ui_form_export.h"

#include "platform/spreadsheet/handover.h"
#include "platform/widgets/guarded.h"
#include "storage/settings_store.h"

#include <QCheckBox>

namespace velmora::output {
namespace {

// The switches the window restores when shown; CheckBox_Price is only
// written.
const char* const kRestoredSwitches[] = {"CheckBox_DBF", "CheckBox_Access", "CheckBox_Excel", "CheckBox_KatExcel"};

} // namespace

Form_Export::Form_Export(db::Connection& priceDb, SettingsStore& orderSettings, QString programFolder,
                         QWidget* parent)
    : QDialog(parent),
      ui(std::make_unique<Ui::Form_Export>()),
      priceDb_(priceDb),
      orderSettings_(orderSettings),
      programFolder_(std::move(programFolder))
{
    ui->setupUi(this);
    ui->Button_Cancel->hide();
    for (QCheckBox* box : {ui->CheckBox_Price, ui->CheckBox_DBF, ui->CheckBox_Access, ui->CheckBox_Excel,
                           ui->CheckBox_KatExcel})
        connectSwitch(box);
    connect(ui->Button_Export, &QPushButton::clicked, this, &Form_Export::Button_ExportClick);
    connect(ui->Button_Cancel, &QPushButton::clicked, this, &Form_Export::Button_CancelClick);

    // The run's reports arrive on this thread, queued.
    connect(&run_, &BackgroundRun::progressStarted, this, [this](const QString&, int steps) {
        ui->ProgressBar1->setRange(0, steps);
        ui->ProgressBar1->setValue(0);
    }, Qt::QueuedConnection);
    connect(&run_, &BackgroundRun::progressMoved, ui->ProgressBar1, &QProgressBar::setValue, Qt::QueuedConnection);
    connect(&run_, &BackgroundRun::phaseChanged, this, [this](const QString& text) {
        ui->Label_Info->setText(text);
        // The prepare phase is told only after the recalculation step returns, so seeing it means
        // the recalculation, when switched on, is already committed; runFinished uses this for the
        // stop message.
        if (text == kPhasePrepare)
            preparing_ = true;
    }, Qt::QueuedConnection);
    connect(&run_, &BackgroundRun::reported, this, [this](const QString& line) { report_ << line; },
            Qt::QueuedConnection);
    connect(&run_, &BackgroundRun::finished, this, &Form_Export::runFinished, Qt::QueuedConnection);
}

Form_Export::~Form_Export() = default;

void Form_Export::connectSwitch(QCheckBox* box)
{
    connect(box, &QCheckBox::clicked, this, [this, box](bool checked) {
        // The value is written as "-1" or "0" with type TypeBoolean under the box's object name,
        // and the write runs inside guarded with the window's message dialog.
        guarded(dialogs_.message, [&] {
            orderSettings_.write(box->objectName(), QStringLiteral("TypeBoolean"),
                                 checked ? QStringLiteral("-1") : QStringLiteral("0"));
        });
    });
}

void Form_Export::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A window shown again while a run is going keeps its running state instead of being reset.
    if (!run_.isRunning())
        FormShow();
}

void Form_Export::FormShow()
{
    ui->Label_Info->clear();
    ui->ProgressBar1->hide();
    ui->Button_Cancel->hide();
    ui->Button_Export->show();
    setSwitchesEnabled(true);
    for (const char* name : kRestoredSwitches) {
        // The names must match object names in the form, as the found box is used without a check.
        auto* box = findChild<QCheckBox*>(QLatin1String(name));
        bool checked = true; // a switch that cannot be read is on
        try {
            checked = orderSettings_.readBoolean(QLatin1String(name));
        } catch (const std::exception&) {
        }
        box->setChecked(checked);
    }
}

ExportSwitches Form_Export::switches() const
{
    ExportSwitches s;
    s.recalcPrices = ui->CheckBox_Price->isChecked();
    s.dbf = ui->CheckBox_DBF->isChecked();
    s.managersDatabase = ui->CheckBox_Access->isChecked();
    s.priceList = ui->CheckBox_Excel->isChecked();
    s.catalogue = ui->CheckBox_KatExcel->isChecked();
    return s;
}

void Form_Export::setSwitchesEnabled(bool enabled)
{
    for (QCheckBox* box : {ui->CheckBox_Price, ui->CheckBox_DBF, ui->CheckBox_Access, ui->CheckBox_Excel,
                           ui->CheckBox_KatExcel})
        box->setEnabled(enabled);
}

void Form_Export::Button_ExportClick()
{
    if (run_.isRunning())
        return;
    // Each callback left unset falls back to a default: PricingGlobals{}, PriceListCurrency{} and
    // the system's current date.
    const PricingGlobals globals = globals_ ? globals_() : PricingGlobals{};
    const PriceListCurrency currency = currency_ ? currency_() : PriceListCurrency{};
    ExportRunInput input;
    input.programFolder = programFolder_;
    input.today = today_ ? today_() : QDate::currentDate();
    input.roundDigits = globals.roundDigits;
    input.saleSupplierName = globals.saleSupplierName;
    input.switches = switches();
    input.roubleRate = currency.roubleRate;
    input.displayCurrency = currency.displayCurrency;

    // The switches of this run are kept for runFinished's stop message.
    running_ = input.switches;
    report_.clear();
    preparing_ = false;
    // A fresh result is shared with the worker's lambda, so the worker writes into its own object,
    // and result_ is read only after runFinished has waited for the worker.
    result_ = std::make_shared<ExportRunResult>();
    ui->Button_Export->hide();
    setSwitchesEnabled(false);
    // The 0..1 range holds the bar at empty until the first progressStarted sets the real step
    // count.
    ui->ProgressBar1->setRange(0, 1);
    ui->ProgressBar1->setValue(0);
    ui->ProgressBar1->show();
    ui->Button_Cancel->setEnabled(true);
    ui->Button_Cancel->show();
    const std::shared_ptr<ExportRunResult> result = result_;
    // The worker receives the database paths rather than these connections, and the input is
    // captured by value.
    run_.start(priceDb_.path(), orderSettings_.connection().path(),
               [input, result](db::Connection& priceDb, db::Connection& orderDb, const RunSinks& sinks) {
                   *result = RunExport(priceDb, orderDb, input, sinks);
               });
}

void Form_Export::Button_CancelClick()
{
    if (!run_.isRunning())
        return;
    run_.requestStop();
    // Disabling Cancel keeps a stop from being requested twice.
    ui->Button_Cancel->setEnabled(false);
    ui->Label_Info->setText(QStringLiteral("Отмена..."));
}

void Form_Export::reject()
{
    // Escape or the close button during a run becomes a stop request, and the window stays open
    // until runFinished closes it.
    if (run_.isRunning()) {
        Button_CancelClick();
        return;
    }
    QDialog::reject();
}

void Form_Export::runFinished(bool stopped, const QString& failure)
{
    // Waiting for the worker first ensures it has finished writing *result_ before it is read
    // below.
    run_.wait();
    ui->Button_Cancel->hide();
    // A stop takes precedence over a failure message. Either line is appended after the lines the
    // run reported, and the whole report is joined with carriage returns.
    if (stopped)
        report_ << exportStoppedLine(running_.recalcPrices && preparing_);
    else if (!failure.isEmpty())
        report_ << failure;
    if (!report_.isEmpty())
        dialogs_.tell(report_.join(u'\r'));
    // Only a run that ended cleanly hands over its workbooks: the price list if it was saved and
    // the catalogue if it was written. The DBF and the managers' database are not opened.
    if (!stopped && failure.isEmpty()) {
        for (const QString& path : {result_->priceListSaved ? result_->priceListPath : QString(), result_->cataloguePath}) {
            if (path.isEmpty())
                continue;
            if (handOver_)
                handOver_(path);
            else if (!sheet::openInDesktop(path))
                dialogs_.tell(path);
        }
    }
    emit exported();
    close();
}

} // namespace velmora::output
