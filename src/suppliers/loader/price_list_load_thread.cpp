/*
 * Runs a queue on a thread of its own. run() opens its own price and order connections, reads the
 * switches, and drives RunLoadQueue through ThreadHost. ThreadHost implements both the queue
 * protocol and LoadProgress, turns reports into the thread's signals, and writes the last status
 * and the first error into variables of run() and the thread. Progress reports are throttled to
 * one every 100 ms. An exception leaving the run becomes a final status with the start caption.
 */
#include "suppliers/loader/price_list_load_thread.h"

#include "platform/db/background_checkpoint.h"
#include "platform/db/connection.h"
#include "platform/db/db_error.h"
#include "platform/files/error_text.h"
#include "platform/files/ini_file.h"
#include "platform/spreadsheet/templates.h"
#include "platform/spreadsheet/workbook.h"
#include "storage/settings_store.h"
#include "storage/value_helpers.h"
#include "suppliers/loader/price_list_loader.h"
#include "suppliers/loader/price_list_setup.h"

#include <new>
#include <QDir>
#include <QElapsedTimer>

namespace velmora::loader {
namespace {

constexpr qint64 kStatusEveryMs = 100;

// A missing key reads as "0", so only a trimmed "1" counts as on.
bool iniSwitch(const QString& ini, const char* key)
{
    return ReadIniString(ini, QStringLiteral("SetupUsers"), QStringLiteral("0"), QLatin1String(key)).trimmed() == u"1";
}

class ThreadHost : public QueueRunHost, public LoadProgress {
public:
    ThreadHost(TPriceListLoadSave& thread, const LoadRunSettings& settings, db::Connection& priceDb,
               db::Connection& orderDb, QString& lastStatus, QString& firstError)
        : thread_(thread), settings_(settings), priceDb_(priceDb), orderDb_(orderDb), lastStatus_(lastStatus),
          firstError_(firstError)
    {
    }

    void report(const QString& statusText, const QString& buttonCaption) override
    {
        // The last status is kept so that an exception caught in run() can append its text to it.
        lastStatus_ = statusText;
        emit thread_.statusReported(statusText, buttonCaption);
    }
    bool stopRequested() const override { return thread_.stopRequested(); }
    void pause(int milliseconds) override
    {
        // Sliced, so an abort does not wait out a long pause.
        for (int waited = 0; waited < milliseconds && !thread_.abortRequested(); waited += 20)
            QThread::msleep(std::min(20, milliseconds - waited));
    }

    ListLoad loadPriceList(const QString& name, const QString& statusText) override
    {
        name_ = name;
        statusText_ = statusText;
        // Restarted for each list, so the list's first progress report comes at least 100 ms after
        // it starts.
        sinceStatus_.start();
        LoadRequest request;
        request.name = name;
        request.settings = settings_.load;
        request.progress = this;
        request.logCopy = &logCopy_;
        const LoadResult result = LoadPriceList(priceDb_, orderDb_, request);
        // Only the first failing list's text is kept. Later errors do not replace it.
        if (!result.errorText.isEmpty() && firstError_.isEmpty())
            firstError_ = result.errorText;
        return {result.errorText, UnclearPricesText(name, result)};
    }

    // The list is stored and searchable; its search index follows.
    void listStored(const LoadResult& result) override
    {
        const QString note = UnclearPricesText(name_, result);
        // Sent unthrottled, with the list's final count and any note about unclear prices.
        report(loadedText(result.offerCount) + (note.isEmpty() ? QString() : QStringLiteral("  ") + note),
               kStopLoadCaption);
        emit thread_.offersLoaded(name_, result.offerCount);
    }

    bool offersStored(int count) override
    {
        // Reports at most every 100 ms, however often the loader calls. Returning false on an
        // abort abandons the list, while a stop lets it finish.
        if (sinceStatus_.elapsed() >= kStatusEveryMs) {
            sinceStatus_.restart();
            report(loadedText(count), kStopLoadCaption);
            emit thread_.offersLoaded(name_, count);
        }
        return !thread_.abortRequested();
    }

    QString exportCsv(const QString& name) override
    {
        const QString folder = exportFolder(name);
        exports::ExportPriceListCsv(priceDb_, name, folder);
        return folder;
    }

    QString exportWorkbook(const QString& name) override
    {
        QString templateFile;
        try {
            // A missing template becomes an ExportError, so RunLoadQueue reports it as an export
            // failure instead of run() ending the thread.
            templateFile = sheet::templatePath(settings_.programFolder, QStringLiteral("PriceExcel.xls"));
        } catch (const std::exception& error) {
            throw exports::ExportError(ErrorText(error));
        }
        const QString folder = exportFolder(name);
        const QString output = folder + sheet::xlsxNameFor(exports::SafeFileName(name) + QStringLiteral(".xls"));
        const exports::ExportResult result = exports::ExportPriceListWorkbook(
            priceDb_, name, templateFile, output, settings_.titles, settings_.load.rates.displayCode());
        // Omitted rows are collected and reported once, after the whole run.
        if (result.rowsOmitted > 0)
            omitted_ << name + QStringLiteral(": ") + exports::OmittedRowsText(result.rowsOmitted);
        return folder;
    }

    // The lists whose workbooks could not take all their goods.
    const QStringList& omitted() const { return omitted_; }

    void startCombinedExport(const QString& ownStockName) override
    {
        QStringList others;
        // Collects every supplier except the own-stock name, in Id order.
        db::Statement select = priceDb_.prepare(QStringLiteral("SELECT Postavshik FROM AllPostavSetup ORDER BY Id"));
        while (select.step()) {
            if (select.text(0) != ownStockName)
                others << select.text(0);
        }
        emit thread_.combinedExportRequested(ownStockName, others);
    }

    void armRepricing() override { emit thread_.repricingRequested(); }

private:
    QString loadedText(int count) const
    {
        return statusText_ + QStringLiteral("   ") + name_ + QStringLiteral(" загружено ") +
               RussianCount(count, QStringLiteral("товар"), QStringLiteral("товара"), QStringLiteral("товаров")) +
               QStringLiteral(".");
    }

    QString exportFolder(const QString& name)
    {
        const std::optional<PriceListSetup> setup = ReadPriceListSetup(priceDb_, name);
        const QString folder = setup ? exports::ExportFolderFor(setup->path) : QString();
        // A list with no setup or no export folder fails its export with the missing-file text.
        if (folder.isEmpty())
            throw exports::ExportError(MissingFileText(name));
        return folder;
    }

    TPriceListLoadSave& thread_;
    const LoadRunSettings& settings_;
    db::Connection& priceDb_;
    db::Connection& orderDb_;
    QString& lastStatus_;
    QString& firstError_;
    QString name_;
    QString statusText_;
    QElapsedTimer sinceStatus_;
    QStringList omitted_;
    // The pages a commit left in the write-ahead log are copied into the
    // database file on a thread of its own (this connection defers that
    // copy), a list's while its search index catches up, the index's while
    // the next list loads. While a copy runs, another connection's commit
    // (the main window's) does not take the copy over on its own thread. A
    // copy that fails leaves the pages in the log, as safe, for the next
    // one. Waited for when the run ends.
    db::BackgroundCheckpoint logCopy_;
};

} // namespace

TPriceListLoadSave::TPriceListLoadSave(LoadRunSettings settings, QObject* parent)
    : QThread(parent), settings_(std::move(settings))
{
}

TPriceListLoadSave::~TPriceListLoadSave()
{
    // The destructor aborts and waits, so the QThread object is never destroyed while still
    // running.
    requestAbort();
    wait();
}

void TPriceListLoadSave::run()
{
    QString lastStatus;
    try {
        // The connections are opened inside run(), so they belong to this thread and close when it
        // ends.
        db::Connection priceDb(settings_.pricePath);
        // A list's commit does not wait for its pages to be copied from the
        // write-ahead log: each list copies them once it is searchable.
        const db::AutoCheckpointPause deferred(priceDb);
        db::Connection orderDb(settings_.orderPath);
        QueueSwitches switches;
        switches.brevikMoto = iniSwitch(settings_.userIniPath, "Brevik-Moto");
        switches.exportCsv = iniSwitch(settings_.userIniPath, "Export_CSV");
        switches.ormita = settings_.load.ormita;
        // Read from the order database at the start of each run. The panel saves its checkbox
        // there whenever it is clicked.
        switches.autoExport = SettingsStore(orderDb).readBoolean(QStringLiteral("AutoExportPrice"), QStringLiteral("-1"));
        switches.singleList = settings_.singleList;
        ThreadHost host(*this, settings_, priceDb, orderDb, lastStatus, firstError_);
        outcome_ = RunLoadQueue(settings_.names, host, switches, settings_.pauses);
        if (!host.omitted().isEmpty())
            emit exportRowsOmitted(host.omitted().join(u'\r'));
    } catch (const std::exception& error) {
        // Running out of memory gets its own fixed text; any other exception uses ErrorText.
        const QString text = dynamic_cast<const std::bad_alloc*>(&error)
                                 ? QStringLiteral("Недостаточно памяти для загрузки прайс-листов")
                                 : ErrorText(error);
        outcome_.statusText = lastStatus + QStringLiteral("  #####  ") + text + QStringLiteral("  #####  ");
        // A list's error recorded earlier takes precedence over this one.
        if (firstError_.isEmpty())
            firstError_ = text;
        emit statusReported(outcome_.statusText, kStartLoadCaption);
    }
}

} // namespace velmora::loader
