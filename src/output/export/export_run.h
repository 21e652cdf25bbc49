#pragma once

#include "catalogue_workbook.h"
#include "managers_database.h"
#include "price_dbf.h"
#include "price_out.h"

#include "output/pricing/recalc_min_prices.h"
#include "output/run_sinks.h"

#include "platform/db/connection.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace velmora::output {

// The switches of the export window, each a setting of its own name.
struct ExportSwitches {
    bool recalcPrices = true;      // CheckBox_Price "Пересчитать цены на товары"
    bool dbf = false;              // CheckBox_DBF "Создать базу DBF (для 1C)"
    bool managersDatabase = false; // CheckBox_Access "Создать базу для менеджеров"
    bool priceList = false;        // CheckBox_Excel "Создать прайс-лист в Excel"
    bool catalogue = false;        // CheckBox_KatExcel "Создать каталог в Excel"
};

// The texts of the run's phases (Label_Info).
inline const QString kPhaseRecalc = QStringLiteral("     Пересчет минимальных цен");
inline const QString kPhasePrepare = QStringLiteral("Подготовка данных для выгрузки");
inline const QString kPhaseDbf = QStringLiteral("     Создание базы DBF (для 1С)");
inline const QString kPhaseManagers = QStringLiteral("  Создание базы для менеджеров");
inline const QString kPhasePriceList = QStringLiteral("   Выгрузка прайс-листа в Excel");
inline const QString kPhaseCatalogue = QStringLiteral("   Выгрузка каталога в Excel");

struct ExportRunInput {
    // Holds the price list's template; the outputs' folders are made under
    // it where the export parameters set none.
    QString programFolder;
    QDate today;
    int roundDigits = 2;        // RoundDigits
    QString saleSupplierName;   // SaleSupplierName, for the recalculation
    ExportSwitches switches;
    // The spreadsheet price list's columns in roubles and their default.
    double roubleRate = 27;
    QString displayCurrency = QStringLiteral("RUB");
    std::function<QDateTime()> clock; // the price list's date line; none: now
};

struct ExportRunResult {
    PriceOutResult priceOut;
    std::optional<RecalcResult> recalc;
    std::optional<PriceDbfResult> dbf;
    QString dbfPath;
    std::optional<ManagersDatabaseResult> managers;
    QString managersPath;
    bool priceListSaved = false;
    QString priceListPath;
    std::optional<CatalogueResult> catalogue;
    QString cataloguePath;
};

// The message about articles cut to the dBase file's ART.
QString cutArticlesMessage(int count);
// The report's line for a file the run put in place.
QString writtenFileLine(const QString& path);
// The report's line of a run stopped at the user's request.
QString exportStoppedLine(bool pricesRecalculated);

// The export run, one chain from the catalogue to the files, each step
// reporting to `sinks`: the minimum prices recalculated for all goods
// (when switched on, with the settings of the order database; its report
// line and its commit come first), Price_Out rebuilt from the export
// parameters (a missing parametr row is markup 0 and a blank name), then,
// as switched on, price.dbf, the managers' database, the spreadsheet price
// list and the catalogue workbook, each written beside its place (the
// folder the parameters set in rows 2, 3 and 1, else "База DBF/", "База
// Access/", "Прайс-лист Excel/" and "Каталог Excel/" under the program
// folder) and all put in place together once every one is whole; then
// parametr rows 2, 3 and 1 are dated `today` for the files put in place.
// The report tells the recalculation's line, the articles cut, why the
// price list was not made, and each file put in place. A catalogue without
// goods writes nothing and keeps Price_Out (its report says why).
//
// A stop request (RunStopped) or a failure (OutputError, ED for a file
// another program holds, db::DbError) before the files are put in place
// leaves every output file and parametr date as it was; a recalculation
// already committed stays.
ExportRunResult RunExport(db::Connection& priceDb, db::Connection& orderDb, const ExportRunInput& input,
                          const RunSinks& sinks = {});

} // namespace velmora::output
