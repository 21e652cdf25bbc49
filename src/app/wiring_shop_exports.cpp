// The shop's catalogue outputs of the menu "Экспорт": the combined price
// list by category, the YML catalogue, the MySQL upload and the Shop-Script
// file; and the ODBC data-source wizard the export parameters window opens.
#include "main_wiring.h"

#include "form_progress.h"
#include "wait_window_progress.h"

#include "output/combined_price/combined_price_list.h"
#include "output/shop_script/shop_script_export.h"
#include "output/shop_upload/frm_connection_master.h"
#include "output/shop_upload/shop_upload.h"
#include "output/shop_upload/shop_upload_thread.h"
#include "output/yml/yml_export.h"
#include "platform/spreadsheet/handover.h"
#include "platform/widgets/guarded.h"
#include "storage/settings_store.h"
#include "suppliers/currency/currency_panel.h"

#include <QAction>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QLabel>
#include <QProgressBar>

#include <array>
#include <cmath>
#include <memory>
#include <optional>

namespace velmora {
namespace {

QAction* addExportItem(Form_main& form, const char* name, const char* caption)
{
    return addMainMenuItem(form, QStringLiteral("Menu_Export"), QStringLiteral("Экспорт"), QLatin1String(name),
                           QString::fromUtf8(caption));
}

void tell(Form_main& form, const QString& text) { runHook(form.dialogs().message, text); }

// A command that failed or refused: a warning, never a notice.
void tellError(Form_main& form, const QString& text) { runHook(warningSink(form.dialogs()), text); }

void SvodExcelClick(MainWiring& wiring, Progress& wait)
{
    Form_main& form = wiring.form;
    output::CombinedPriceInput input;
    input.programFolder = form.folders().programFolder;
    input.today = QDate::currentDate();
    input.roundDigits = wiring.globals.RoundDigits;
    const output::CombinedPriceResult result =
        output::ExportCombinedPriceList(form.ADOConnection, form.ADOConnection_Zakaz, input, &wait);
    if (!result.saved) {
        tellError(form, result.message);
        return;
    }
    if (!result.message.isEmpty())
        tell(form, result.message);
    if (!sheet::openInDesktop(result.savedPath))
        tell(form, QStringLiteral("Сводный прайс-лист сохранен в:\r") + result.savedPath);
}

// Roubles, dollars and euros per unit of the display currency, as the
// currency table gives them: none for a rate that is no usable number, or
// at par with the display currency's (a rate never set reads 1).
std::array<std::optional<double>, 3> ymlCurrencyRates(const MainWiring& wiring)
{
    std::array<std::optional<double>, 3> rates;
    if (!wiring.currency)
        return rates;
    const CurrencyTable table = wiring.currency->currencyTable();
    const double display = table.rate(table.displayIndex);
    const int currencies[] = {CurrencyRUB, CurrencyUSD, CurrencyEUR};
    for (size_t i = 0; i < rates.size(); ++i) {
        const double other = table.rate(currencies[i]);
        if (currencies[i] == table.displayIndex)
            rates[i] = 1.0;
        else if (std::isfinite(display) && display > 0 && std::isfinite(other) && other > 0
                 && std::fabs(display - other) > 1e-9 * display)
            rates[i] = display / other;
    }
    return rates;
}

void XML1Click(MainWiring& wiring)
{
    Form_main& form = wiring.form;
    output::YmlExportInput input;
    input.programFolder = form.folders().programFolder;
    input.dataFolder = form.folders().dataFolder;
    input.displayCurrency = wiring.displayCurrencyCode();
    input.perDisplayUnit = ymlCurrencyRates(wiring);
    SettingsStore settings(form.ADOConnection_Zakaz);
    const output::YmlExportResult result = output::ExportYmlCatalogFile(form.ADOConnection, settings, input);
    if (result.written)
        tell(form, result.message);
    else
        tellError(form, result.message);
}

// The upload runs on its worker with a connection of its own; the wait
// window shows its stretches and steps and offers "Отмена", and the main
// thread goes on with its events until the worker has ended.
void MySQL_UpdaitClick(MainWiring& wiring)
{
    Form_main& form = wiring.form;
    output::ShopUploadThread upload(form.ADOConnection.path());
    Form_Progress* wait = form.findChild<Form_Progress*>();
    // The receiver of the worker's signals: what it has not delivered when
    // the run is over goes with it.
    QObject mainThread;
    if (wait) {
        QObject::connect(&upload, &output::ShopUploadThread::progressStarted, &mainThread,
                         [wait](const QString& text, int steps) {
                             wait->Label_Wait()->setText(text);
                             wait->ProgressBar_Out()->setRange(0, qMax(steps, 1));
                             wait->ProgressBar_Out()->setValue(0);
                         });
        QObject::connect(&upload, &output::ShopUploadThread::progressStepped, &mainThread, [wait](int count) {
            QProgressBar* bar = wait->ProgressBar_Out();
            bar->setValue(qMin(bar->value() + count, bar->maximum()));
        });
        wait->setCancel([&upload] { upload.stop(); });
    }
    QEventLoop loop;
    // Queued after every signal the worker sent, so all of them are shown.
    QObject::connect(&upload, &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    // The wait window is up before the worker starts: its first paint runs
    // the queued events, and an end delivered there, before the loop runs,
    // would leave the loop waiting for ever.
    if (wait) {
        wait->setWindowModality(Qt::ApplicationModal);
        wait->begin(QString(), 1);
    }
    upload.start(QThread::LowPriority);
    loop.exec();
    // A loop returns at once when the program is ending: the upload is asked
    // to stop, and ends within its server timeout at the latest.
    if (!upload.isFinished())
        upload.stop();
    while (!upload.wait(QDeadlineTimer(20)))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    if (wait) {
        wait->setCancel({});
        wait->finish();
        wait->setWindowModality(Qt::NonModal);
    }
    const output::ShopUploadResult& result = upload.result();
    if (result.done || result.cancelled)
        tell(form, result.message);
    else
        tellError(form, result.message);
}

void ShopScriptClick(MainWiring& wiring, Progress& wait)
{
    Form_main& form = wiring.form;
    guarded(warningSink(form.dialogs()), [&] {
        const output::ShopScriptExportResult result = output::WriteShopScriptCatalog(
            form.ADOConnection, form.folders().programFolder, wiring.globals.RoundDigits, &wait);
        tell(form, QStringLiteral("Каталог для Shop-Script создан в:\r") + result.path);
    });
}

} // namespace

void wireShopExports(MainWiring& wiring)
{
    Form_main& form = wiring.form;
    auto wait = std::make_shared<WaitWindowProgress>(form);
    QObject::connect(addExportItem(form, "SvodExcel", "Сводный прайс-лист по категориям"), &QAction::triggered,
                     &wiring, [&wiring, wait] { SvodExcelClick(wiring, *wait); });
    QObject::connect(addExportItem(form, "XML1", "Каталог в XML"), &QAction::triggered, &wiring,
                     [&wiring] { XML1Click(wiring); });
    QObject::connect(addExportItem(form, "MySQL_Updait", "Обновление данных в MySQL"), &QAction::triggered,
                     &wiring, [&wiring] { MySQL_UpdaitClick(wiring); });
    QObject::connect(addExportItem(form, "ShopScript", "Каталог для Shop-Script"), &QAction::triggered, &wiring,
                     [&wiring, wait] { ShopScriptClick(wiring, *wait); });

    // SpeedButton5Click of the export parameters window: the wizard, and the
    // connection string it made.
    auto* master = new output::frmConnectionMaster(&form);
    output::ConnectionMasterDialogs dialogs = output::connectionMasterBoxes();
    dialogs.message = form.dialogs().message;
    dialogs.openFileName = form.dialogs().openFileName;
    master->setDialogs(dialogs);
    form.hooks().OpenDataSourceWindow = [master](QWidget*) {
        master->exec();
        return master->connectionString();
    };
}

} // namespace velmora
