// The export run's memory and time on generated catalogues of 100,000 and
// of 1,000,000 goods in 2,000 groups over three levels, with one offer of
// the combined price per good: Price_Out rebuilt, price.dbf, the managers'
// database, the spreadsheet price list and the catalogue workbook, against
// the baseline of one plain read of the goods with their comments in the
// same run. Prints the time and peak memory of each size and how the run's
// peak grows per added good (target at most 1 KB).
//
//     export_run [--goods N[,N...]] [--groups G] [--keep FOLDER]
//
// With --keep each size's price list and catalogue are kept in FOLDER as
// run_price_list_<goods>.xlsx and run_catalogue_<goods>.xlsx.
#include "../bench_memory.h"
#include "../bench_stats.h"
#include "../catalogue_generator.h"

#include "output/export/export_run.h"

#include "platform/db/connection.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>
#include <vector>

using namespace velmora;
using velmora::timing::memoryKiB;
using velmora::timing::resetPeak;

namespace {

const QDate kToday(2024, 3, 5);

struct Run {
    double ms = 0;
    double peakMb = 0;
};

template <typename Work>
Run measure(Work&& work)
{
    resetPeak();
    QElapsedTimer timer;
    timer.start();
    work();
    return Run{timer.nsecsElapsed() / 1e6, memoryKiB("VmHWM:") / 1024.0};
}

Run measureSize(int goods, int groups, const QString& keep)
{
    QElapsedTimer timer;
    timer.start();
    bench::CatalogueProgram program(goods, groups, 1);
    db::Connection& priceDb = program.priceDb;
    db::Connection& orderDb = program.orderDb;
    std::printf("generated %d goods in %d groups in %.1f s\n", goods, groups, timer.elapsed() / 1000.0);

    const Run plain = measure([&] {
        db::Statement select = priceDb.prepare(QStringLiteral(
            "SELECT m.Code, m.Art, m.Kategor, m.Tovar, m.Price_1, m.Nacen, m.Garant, i.Comment "
            "FROM price_main m LEFT JOIN Price_Tovar_Info i ON i.Code = m.Code"));
        qint64 rows = 0;
        while (select.step())
            rows += select.text(3).size() > 0;
    });

    output::ExportRunInput input;
    input.programFolder = program.folder;
    input.today = kToday;
    input.switches.recalcPrices = false;
    input.switches.dbf = input.switches.managersDatabase = input.switches.priceList = input.switches.catalogue = true;
    output::RunSinks sinks;
    sinks.report = [](const QString& line) {
        if (!line.startsWith(QStringLiteral("Создан файл")))
            std::printf("%s\n", qPrintable(line));
    };
    output::ExportRunResult result;
    const Run run = measure([&] { result = output::RunExport(priceDb, orderDb, input, sinks); });
    const QString priceListPath = result.priceListSaved ? result.priceListPath : QString();
    std::printf("plain read of the goods: %9.1f ms, peak %.0f MB\n", plain.ms, plain.peakMb);
    std::printf("export run:              %9.1f ms, peak %.0f MB (%lld goods in Price_Out, %lld catalogue rows)\n",
                run.ms, run.peakMb, result.priceOut.goods, result.catalogue ? result.catalogue->rows : 0);
    if (!keep.isEmpty()) {
        for (const auto& [from, name] : {std::pair{priceListPath, QStringLiteral("run_price_list_%1.xlsx")},
                                         std::pair{result.cataloguePath, QStringLiteral("run_catalogue_%1.xlsx")}}) {
            const QString to = QDir(keep).filePath(name.arg(goods));
            QFile::remove(to);
            QFile::rename(from, to);
        }
    }
    return run;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const QStringList args = app.arguments();
    const QList<int> sizes = timing::sizesOption(args, "--goods", {100000, 1000000});
    const int groups = timing::intOption(args, "--groups", 2000);
    const QString keep = timing::textOption(args, "--keep");

    std::vector<std::pair<int, Run>> measured;
    for (int goods : sizes)
        measured.emplace_back(goods, measureSize(goods, groups, keep));
    if (measured.size() >= 2)
        timing::printPeakGrowth("export run", measured.front().first, measured.front().second.peakMb,
                                measured.back().first, measured.back().second.peakMb);
    return 0;
}
