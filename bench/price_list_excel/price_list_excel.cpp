// Times the shop's spreadsheet price list on generated catalogues of
// 100,000 and of 1,000,000 goods in 2,000 groups over three levels,
// Cyrillic names, a comment for a third of the goods, the default columns
// placed A ... H. ExportPriceExcel end to end (template, header rows
// formatted by level, goods rows, outlines, save) against the baseline of
// the same rows and columns read by one plain statement and written as one
// plain value block through the spreadsheet layer, then saved, in the same
// run. Time and peak memory of each are printed, and how the price list's
// peak grows per added good; the time target is at most twice the
// baseline, the memory target at most 1 KB per added good and under 400 MB
// at 1,000,000 goods.
//
//     price_list_excel [--goods N[,N...]] [--groups G] [--runs R] [--keep FOLDER]
//
// With --keep each size's price list is kept in FOLDER as
// price_list_<goods>.xlsx.
#include "../bench_memory.h"
#include "../bench_stats.h"
#include "../catalogue_generator.h"

#include "output/price_list/price_list_excel.h"

#include "platform/db/connection.h"
#include "platform/spreadsheet/value_block.h"
#include "platform/spreadsheet/workbook.h"
#include "platform/spreadsheet/worksheet.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <cmath>
#include <cstdio>
#include <vector>

using namespace velmora;
using velmora::timing::memoryKiB;
using velmora::timing::resetPeak;

namespace {

struct Run {
    double ms = 0;
    qint64 peakKiB = 0;
    qint64 rows = 0;
};

// The baseline: the group rows and the goods, read by one plain statement,
// as one value block of the same rows and columns (A ... I), saved.
Run plainBlock(db::Connection& priceDb, const QString& path)
{
    resetPeak();
    QElapsedTimer timer;
    timer.start();
    constexpr int kColumns = 9;
    db::Statement select = priceDb.prepare(QStringLiteral(
        "SELECT t.Code, t.Comment, m.Art, m.Tovar, m.Price_1, m.Nacen, m.Garant "
        "FROM Tovar_tree t LEFT JOIN price_main m ON m.Kategor = CAST(t.Code AS TEXT) AND m.Price_1 > 0 "
        "ORDER BY t.Code"));
    sheet::ValueBlock block(0, kColumns);
    int row = 0;
    qint64 lastGroup = -1;
    while (select.step()) {
        const qint64 code = select.integer(0);
        if (code != lastGroup) {
            lastGroup = code;
            block.resize(++row, kColumns);
            block.setNumber(row, 1, 1);
            block.setNumber(row, 2, double(code));
            block.setText(row, 3, select.text(1));
        }
        if (select.isNull(2))
            continue;
        block.resize(++row, kColumns);
        block.setText(row, 1, select.text(2));
        block.setText(row, 2, select.text(3));
        block.setText(row, 3, QStringLiteral("Есть"));
        const double price = select.number(4) * (1 + select.number(5) / 100);
        for (int k = 0; k < 4; ++k)
            block.setNumber(row, 4 + k, std::round(price * (1 + k * 0.05) * 100) / 100);
        block.setText(row, 8, select.text(6));
    }
    sheet::Workbook book;
    book.sheet(1).setValues(sheet::CellRef{4, 1}, block);
    book.saveAs(path);
    Run run;
    run.ms = timer.nsecsElapsed() / 1e6;
    run.peakKiB = memoryKiB("VmHWM:");
    run.rows = row;
    QFile::remove(path);
    return run;
}

Run priceList(db::Connection& priceDb, db::Connection& orderDb, const QString& programFolder, const QString& keepAs)
{
    output::PriceExcelInput input;
    input.programFolder = programFolder;
    resetPeak();
    QElapsedTimer timer;
    timer.start();
    const output::PriceExcelResult result = output::ExportPriceExcel(priceDb, orderDb, input);
    Run run;
    run.ms = timer.nsecsElapsed() / 1e6;
    run.peakKiB = memoryKiB("VmHWM:");
    run.rows = result.goods + result.groups;
    if (!result.saved)
        std::printf("not saved: %s\n", qPrintable(result.message));
    if (!keepAs.isEmpty()) {
        QFile::remove(keepAs);
        QFile::rename(result.savedPath, keepAs);
    }
    QFile::remove(result.savedPath);
    return run;
}

// One catalogue of `goods`: the baseline and the price list `runs` times
// each; the last run of each.
std::pair<Run, Run> measureSize(int goods, int groups, int runs, const QString& keep)
{
    QElapsedTimer timer;
    timer.start();
    bench::CatalogueProgram program(goods, groups);
    std::printf("generated %d goods in %d groups in %.1f s\n", goods, groups, timer.elapsed() / 1000.0);

    const QString keepAs = keep.isEmpty() ? QString() : QDir(keep).filePath(QStringLiteral("price_list_%1.xlsx").arg(goods));
    std::vector<double> plain, ours;
    Run lastPlain, lastOurs;
    for (int i = 0; i < runs; ++i) {
        lastPlain = plainBlock(program.priceDb, program.dir.filePath(QStringLiteral("plain.xlsx")));
        plain.push_back(lastPlain.ms);
        lastOurs = priceList(program.priceDb, program.orderDb, program.folder, keepAs);
        ours.push_back(lastOurs.ms);
    }
    const double base = timing::median(plain);
    const double mine = timing::median(ours);
    std::printf("plain value block + save: %9.1f ms, peak %lld KiB (%lld rows)\n", base, lastPlain.peakKiB,
                lastPlain.rows);
    std::printf("ExportPriceExcel:         %9.1f ms, peak %lld KiB (%lld rows)\n", mine, lastOurs.peakKiB,
                lastOurs.rows);
    std::printf("ratio %.2f (target at most 2.00), median of %d runs\n", mine / base, runs);
    return {lastPlain, lastOurs};
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const QStringList args = app.arguments();
    const QList<int> sizes = timing::sizesOption(args, "--goods", {100000, 1000000});
    const int groups = timing::intOption(args, "--groups", 2000);
    const int runs = std::max(1, timing::intOption(args, "--runs", 3));
    const QString keep = timing::textOption(args, "--keep");

    std::vector<std::pair<int, Run>> measured;
    for (int goods : sizes)
        measured.emplace_back(goods, measureSize(goods, groups, runs, keep).second);
    if (measured.size() >= 2) {
        const auto& [smallGoods, small] = measured.front();
        const auto& [largeGoods, large] = measured.back();
        timing::printPeakGrowth("ExportPriceExcel", small.rows, small.peakKiB / 1024.0, large.rows,
                                large.peakKiB / 1024.0);
        std::printf("peak at %d goods: %.0f MB (target under 400 MB)\n", largeGoods, large.peakKiB / 1024.0);
    }
    return 0;
}
