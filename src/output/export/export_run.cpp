/*
 * Drives the export: an optional minimum price recalculation, the rebuild of Price_Out, then each
 * switched-on output written to a staged path. Only after every writer has finished, with no stop
 * pending, are all files put in place together and the parameter rows dated. All progress and
 * messages go through one StoppableProgress and the sinks. Each progress.check() marks a point
 * where a stop request becomes an exception.
 */
#include "export_run.h"

#include "staged_outputs.h"

#include "output/empty_catalogue.h"
#include "output/output_folders.h"
#include "output/parameters/export_parameters.h"
#include "output/price_list/price_list_excel.h"

#include "storage/settings_store.h"

namespace velmora::output {

QString cutArticlesMessage(int count)
{
    // The first argument fills %1 with the DBF article width, the second fills %2 with the count.
    return QStringLiteral("Артикулов, обрезанных до %1 символов в базе DBF (для 1С): %2")
        .arg(kPriceDbfArticleWidth)
        .arg(count);
}

QString writtenFileLine(const QString& path) { return QStringLiteral("Создан файл ") + path; }

// The caller passes whether the recalculation had been committed before the stop, since that
// change stays even when the files do not.
QString exportStoppedLine(bool pricesRecalculated)
{
    return pricesRecalculated ? QStringLiteral("Экспорт отменен: цены пересчитаны, файлы экспорта не изменены.")
                              : QStringLiteral("Экспорт отменен: ничего не изменено.");
}

ExportRunResult RunExport(db::Connection& priceDb, db::Connection& orderDb, const ExportRunInput& input,
                          const RunSinks& sinks)
{
    StoppableProgress progress(sinks);
    ExportRunResult result;
    const ExportSwitches& on = input.switches;
    // Parameters are read before the recalculation, so folders and file names come from their
    // state at the start of the run.
    const ExportParameters parameters = readExportParameters(priceDb);
    if (on.recalcPrices) {
        sinks.tellPhase(kPhaseRecalc);
        SettingsStore orderSettings(orderDb);
        RecalcRequest request;
        request.today = input.today;
        // The recalculation takes its settings from the order database but works on the price
        // database.
        result.recalc = RecalcMinPrices(
            priceDb, readMinPriceSettings(orderSettings, input.roundDigits, input.saleSupplierName), request,
            &progress);
        if (result.recalc->roundingFailed)
            sinks.tell(kRoundingFailed);
        sinks.tell(recalcReportText(*result.recalc));
    }

    sinks.tellPhase(kPhasePrepare);
    result.priceOut = RebuildPriceOut(priceDb, parameters, input.roundDigits, &progress);
    // With no goods the run returns before anything is staged: no file is touched, no date is
    // stamped, and the message says whether groups or goods were missing.
    if (result.priceOut.goods == 0) {
        const QString notMade = QStringLiteral("файлы экспорта не созданы");
        sinks.tell(result.priceOut.groups == 0 ? noGroupsMessage(notMade) : noGoodsMessage(notMade));
        return result;
    }

    // Every file goes beside its place first; a stop or a failure before
    // putInPlace leaves the old ones.
    StagedOutputs staged;
    if (on.dbf) {
        result.dbfPath = ensureOutputFolder(input.programFolder, QString::fromUtf8(kDbfFolderName),
                                            parameters.dbfFolder())
            + QLatin1String(kPriceDbfFileName);
        // The accounting program may hold the file: it must not be replaced under it.
        const QString path = staged.stage(result.dbfPath, true);
        sinks.tellPhase(kPhaseDbf);
        // The DBF writer's progress is sized by the goods count the rebuild of Price_Out reported.
        progress.start(QString(), int(result.priceOut.goods));
        result.dbf = WritePriceDbf(priceDb, path, input.today, &progress);
        if (result.dbf->cutArticles > 0)
            sinks.tell(cutArticlesMessage(result.dbf->cutArticles));
    }

    if (on.managersDatabase) {
        // The file name comes from parameter row 3, the same row that is dated below once this
        // file is in place.
        result.managersPath = ensureOutputFolder(input.programFolder, QString::fromUtf8(kManagersFolderName),
                                                 parameters.managersDatabaseFolder())
            + outputFileName(parameters.row(3).fileName,
                             {QStringLiteral(".mdb"), QStringLiteral(".accdb"), QStringLiteral(".sqlite")},
                             QString::fromUtf8(kManagersDatabaseDefaultStem),
                             QLatin1String(kManagersDatabaseExtension));
        const QString path = staged.stage(result.managersPath);
        sinks.tellPhase(kPhaseManagers);
        result.managers = WriteManagersDatabase(priceDb, path, input.today, &progress);
    }

    if (on.priceList) {
        result.priceListPath = priceListPath(input.programFolder, parameters);
        PriceExcelInput list;
        list.programFolder = input.programFolder;
        list.clock = input.clock;
        list.roubleRate = input.roubleRate;
        list.displayCurrency = input.displayCurrency;
        list.roundDigits = input.roundDigits;
        list.outputPath = staged.stage(result.priceListPath);
        sinks.tellPhase(kPhasePriceList);
        const PriceExcelResult written = ExportPriceExcel(priceDb, orderDb, list, &progress);
        // The writer turns every failure into its message, a stop too.
        progress.check();
        // saved decides both the date stamp of row 1 and the report line, so a price list that was
        // not saved is neither dated nor listed.
        result.priceListSaved = written.saved;
        if (!written.message.isEmpty())
            sinks.tell(written.message);
    }

    if (on.catalogue) {
        // The catalogue takes its file name from row 1, like the price list, but no parameter row
        // is dated for it.
        result.cataloguePath = ensureOutputFolder(input.programFolder, QString::fromUtf8(kCatalogueFolderName),
                                                  parameters.excelFolder())
            + outputFileName(parameters.row(1).fileName, {QStringLiteral(".xlsx"), QStringLiteral(".xls")},
                             QString::fromUtf8(kCatalogueDefaultStem), QStringLiteral(".xlsx"));
        const QString path = staged.stage(result.cataloguePath);
        sinks.tellPhase(kPhaseCatalogue);
        result.catalogue = WriteCatalogueWorkbook(priceDb, parameters, path, input.today, &progress);
    }

    // The last moment a stop is taken: from here on the files go in place.
    progress.check();
    // Every staged file is moved into place in this one call; a stop or exception before it leaves
    // all old files.
    staged.putInPlace();
    // The three date stamps commit together, after the files are already in place.
    db::Transaction dates(priceDb);
    if (on.dbf)
        stampParameterDate(priceDb, 2, input.today);
    if (on.managersDatabase)
        stampParameterDate(priceDb, 3, input.today);
    if (result.priceListSaved)
        stampParameterDate(priceDb, 1, input.today);
    dates.commit();
    // Paths of outputs that were switched off stay empty and are skipped, and the price list path
    // counts only when the list was saved.
    for (const QString& path : {result.dbfPath, result.managersPath,
                                result.priceListSaved ? result.priceListPath : QString(), result.cataloguePath})
        if (!path.isEmpty())
            sinks.tell(writtenFileLine(path));
    return result;
}

} // namespace velmora::output
