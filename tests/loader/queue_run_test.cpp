// The load thread's body with the loader and exports stubbed: status texts,
// stop requests and the after-queue branches.
#include "suppliers/exports/price_list_export.h"
#include "suppliers/loader/load_queue_run.h"

#include <gtest/gtest.h>

#include <QMap>

namespace velmora::loader {
namespace {

// Records everything the queue run asks of its host: reports as "status|caption" and, in call
// order, each load, export, combined export and repricing. Loads and exports only bump counters,
// which stopRequested compares with the two thresholds, where -1 means never.
class StubHost : public QueueRunHost {
public:
    QMap<QString, QString> errors;   // name -> error text of its load
    QMap<QString, QString> notes;    // name -> note of its load
    int stopAfterLoads = -1;         // stop requested once this many lists loaded
    int stopAfterExports = -1;
    QString failExportOf;            // this export throws
    QStringList reports;             // "status|caption"
    QStringList calls;               // loads, exports, combined, repricing

    void report(const QString& statusText, const QString& buttonCaption) override
    {
        reports << statusText + u'|' + buttonCaption;
    }
    bool stopRequested() const override
    {
        // With stopAfterLoads = 2 this turns true once the second load returns, so "load A" and
        // "load B" are the only loads; with 0 it is true before the first.
        return (stopAfterLoads >= 0 && loads_ >= stopAfterLoads) || (stopAfterExports >= 0 && exports_ >= stopAfterExports);
    }
    // No waiting, so the run goes straight through.
    void pause(int) override {}
    ListLoad loadPriceList(const QString& name, const QString&) override
    {
        ++loads_;
        calls << QStringLiteral("load ") + name;
        // QMap::value gives an empty string for a name missing from a map, and the tests count
        // such a list as loaded with no note.
        return {errors.value(name), notes.value(name)};
    }
    QString exportCsv(const QString& name) override { return doExport(QStringLiteral("csv "), name); }
    QString exportWorkbook(const QString& name) override { return doExport(QStringLiteral("xlsx "), name); }
    void startCombinedExport(const QString& ownStockName) override { calls << QStringLiteral("combined ") + ownStockName; }
    void armRepricing() override { calls << QStringLiteral("repricing"); }

private:
    // Lists named "Z..." are kept in a folder of their own.
    QString doExport(const QString& kind, const QString& name)
    {
        // Throws before counting or recording, so a failing export leaves no call for its list.
        if (name == failExportOf)
            throw exports::ExportError(QStringLiteral("Файл: ") + name + QStringLiteral(" занят"));
        ++exports_;
        calls << kind + name;
        // Names beginning with Z give a second folder, so the success text lists both under
        // "Папки".
        return name.startsWith(u'Z') ? QStringLiteral("/prices/z/Export/") : QStringLiteral("/prices/Export/");
    }
    int loads_ = 0;
    int exports_ = 0;
};

// Captions of the start/stop button. Statuses during the run end with kStop, and the final one
// ends with kStart, except where a combined export was started, as AfterQueueBranches shows.
const QString kStart = kStartLoadCaption;
const QString kStop = kStopLoadCaption;

TEST(QueueRun, ReportsEachListAndItsError)
{
    StubHost host;
    host.errors[QStringLiteral("B")] = QStringLiteral("Поставщик \"B\" Отключен!");
    QueueSwitches switches;
    switches.autoExport = false;
    const QueueRunOutcome outcome = RunLoadQueue({"A", "B", "C"}, host, switches);

    // A failed list gets a second report with the same counter and its error between the #####
    // marks. The summary names the failures and turns the caption back to start.
    const QStringList expected = {
        "Загрузка прайс-листов:  1 из 3   |" + kStop,
        "Загрузка прайс-листов:  2 из 3   |" + kStop,
        "Загрузка прайс-листов:  2 из 3     #####  Поставщик \"B\" Отключен!  #####  |" + kStop,
        "Загрузка прайс-листов:  3 из 3   |" + kStop,
        "Загрузка файлов ЗАВЕРШЕНА!|" + kStop,
        "Загружено 2 из 3, с ошибками: B|" + kStart,
    };
    EXPECT_EQ(host.reports, expected);
    EXPECT_EQ(outcome.loaded, 2);
    EXPECT_EQ(outcome.failed, 1);
    EXPECT_EQ(outcome.failedNames, QStringList{"B"});
    EXPECT_FALSE(outcome.stopped);
}

TEST(QueueRun, StopEndsAfterTheCurrentListAndSkipsTheExport)
{
    StubHost host;
    host.stopAfterLoads = 2;
    // Default switches would export, but the stop ends the run after the current list, and no
    // export call follows.
    const QueueRunOutcome outcome = RunLoadQueue({"A", "B", "C", "D", "E"}, host, QueueSwitches{});
    EXPECT_EQ(host.calls, QStringList({"load A", "load B"}));
    // The noun agrees with the count of 5: "прайс-листов".
    EXPECT_EQ(host.reports.last(), "Загрузка файлов ОСТАНОВЛЕНА!      загружено 2 из 5 прайс-листов|" + kStart);
    EXPECT_TRUE(outcome.stopped);
}

TEST(QueueRun, AfterQueueBranches)
{
    struct Case {
        const char* label;
        QueueSwitches switches;
        QStringList calls; // after the loads
        QString lastReport;
    };
    const QString excelDone = "Загрузка и экспорт в Excel успешно завершен!    Обработано: 2 файла    Папка: /prices/Export|" + kStart;
    const QString nothingExported = "Загрузка и экспорт в Excel успешно завершен!    Обработано: 2 файла|" + kStart;
    // Positional QueueSwitches: the third member is exportCsv and the fourth autoExport, as the
    // "CSV switch without automatic export" case shows. The first two start a combined export, and
    // the first wins when both are set.
    const std::vector<Case> cases = {
        {"Brevik-Moto", {true, false, false, true}, {"combined _Бревик-мото"}, "Загрузка файлов ЗАВЕРШЕНА!|" + kStop},
        {"Brevik-Moto before Ormita", {true, true, true, true}, {"combined _Бревик-мото"},
         "Загрузка файлов ЗАВЕРШЕНА!|" + kStop},
        {"Ormita", {false, true, true, true}, {"combined _Наш склад"}, "Загрузка файлов ЗАВЕРШЕНА!|" + kStop},
        {"CSV", {false, false, true, true}, {"csv A", "csv B", "repricing"},
         "Загрузка и экспорт в CSV успешно завершена!    Обработано: 2 файла    Папка: /prices/Export|" + kStart},
        {"CSV switch without automatic export", {false, false, true, false}, {}, nothingExported},
        {"workbooks", {false, false, false, true}, {"xlsx A", "xlsx B"}, excelDone},
        {"no export", {false, false, false, false}, {}, nothingExported},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        StubHost host;
        RunLoadQueue({"A", "B"}, host, c.switches);
        // mid(2) drops the two load calls, leaving what ran after the queue. A CSV export is
        // followed by repricing; a workbook export is not.
        EXPECT_EQ(host.calls.mid(2), c.calls);
        EXPECT_EQ(host.reports.last(), c.lastReport);
    }
}

// A list that failed to load is not exported, in either export, and the
// final status names every failed list.
TEST(QueueRun, FailedListsAreNamedAndNotExported)
{
    for (const bool csv : {false, true}) {
        SCOPED_TRACE(csv ? "CSV" : "workbooks");
        StubHost host;
        host.errors[QStringLiteral("B")] = QStringLiteral("прайс-лист B отсутствует");
        host.errors[QStringLiteral("D")] = QStringLiteral("Не удалось прочитать прайс-лист D");
        QueueSwitches switches;
        switches.exportCsv = csv;
        RunLoadQueue({"A", "B", "C", "D"}, host, switches);
        const QString kind = csv ? QStringLiteral("csv ") : QStringLiteral("xlsx ");
        QStringList exported;
        for (const QString& call : host.calls)
            if (call.startsWith(kind))
                exported << call;
        // Only loaded lists are exported, and the export counter runs over them alone: 2 of 2, not
        // 2 of 4.
        EXPECT_EQ(exported, QStringList({kind + "A", kind + "C"}));
        EXPECT_TRUE(host.reports.contains("Экспорт прайс-листов в Excel:  2 из 2   |" + kStop));
        EXPECT_EQ(host.reports.last(), "Загружено 2 из 4, с ошибками: B, D    Папка: /prices/Export|" + kStart);
    }
}

// The success names where the files went: one folder, or each of them;
// the count agrees with its noun. The lists' notes (prices not read) stay
// at the end of the last status, also of a single list's load.
TEST(QueueRun, TheSuccessNamesTheFoldersTheExportsWentInto)
{
    const QString noteB = QStringLiteral("B: цена не прочитана в 2 строках (строка 4: «10-15»)");
    const QString noteC = QStringLiteral("C: цена не прочитана в 1 строке (строка 2: «от 5 шт»)");
    const struct {
        QStringList names;
        QString last;
        QueueSwitches switches;
    } cases[] = {
        {{"A"}, "Загрузка и экспорт в Excel успешно завершен!    Обработано: 1 файл    Папка: /prices/Export",
         QueueSwitches{}},
        {{"A", "Z1", "B", "Z2", "C"},
         "Загрузка и экспорт в Excel успешно завершен!    Обработано: 5 файлов    Папки: /prices/Export; /prices/z/Export"
         "    " + noteB + "; " + noteC,
         QueueSwitches{}},
        {{"B"}, "Загрузка файлов ЗАВЕРШЕНА!    " + noteB, QueueSwitches{.singleList = true}},
    };
    // Each folder is listed once, joined by "; " in the order first returned, and the notes of B
    // and C follow in list order. With singleList the status ends at "ЗАВЕРШЕНА" plus the note,
    // with no export text.
    for (const auto& c : cases) {
        StubHost host;
        host.notes[QStringLiteral("B")] = noteB;
        host.notes[QStringLiteral("C")] = noteC;
        RunLoadQueue(c.names, host, c.switches);
        EXPECT_EQ(host.reports.last(), c.last + u'|' + kStart);
    }
    StubHost one;
    // A stop requested before any load reports 0 of 1, with the noun "прайс-листа" agreeing with
    // 1.
    one.stopAfterLoads = 0;
    RunLoadQueue({"A"}, one, QueueSwitches{});
    EXPECT_EQ(one.reports.last(), "Загрузка файлов ОСТАНОВЛЕНА!      загружено 0 из 1 прайс-листа|" + kStart);
}

TEST(QueueRun, ExportProgressAndStop)
{
    StubHost host;
    // Stops after the first export: the progress shows 1 of 3, and the end text reads "выгружено 1
    // из 3".
    host.stopAfterExports = 1;
    QueueSwitches switches;
    RunLoadQueue({"A", "B", "C"}, host, switches);
    EXPECT_TRUE(host.reports.contains("Экспорт прайс-листов в Excel:  1 из 3   |" + kStop));
    EXPECT_EQ(host.reports.last(), "Экспорт в Excel ОСТАНОВЛЕН!      выгружено 1 из 3 прайс-листов|" + kStart);

    StubHost csv;
    csv.stopAfterExports = 2;
    switches.exportCsv = true;
    RunLoadQueue({"A", "B", "C"}, csv, switches);
    EXPECT_EQ(csv.reports.last(), "Экспорт в ОСТАНОВЛЕН!      выгружено 2 из 3 прайс-листов|" + kStart);
    // Repricing is still armed after a CSV export is stopped.
    EXPECT_TRUE(csv.calls.contains(QStringLiteral("repricing")));
}

// An export that fails ends the run with its text; the lists that did not
// load are still named after it, as the end of a run names them.
TEST(QueueRun, ExportFailureEndsWithItsTextAndTheStartCaption)
{
    const struct {
        const char* what;
        QStringList failedLoads;
        QString last;
    } cases[] = {
        {"every list loaded", {}, "Файл: B занят"},
        {"one list failed", {"C"}, "Файл: B занят    Загружено 2 из 3, с ошибками: C    Папка: /prices/Export"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StubHost host;
        host.failExportOf = QStringLiteral("B");
        for (const QString& name : c.failedLoads)
            host.errors[name] = QStringLiteral("На диске нет места");
        QueueSwitches switches;
        switches.exportCsv = true;
        RunLoadQueue({"A", "B", "C"}, host, switches);
        // mid(3) skips the three loads. A's export is the only one recorded, because B's throws
        // and the run ends there, so C is never exported.
        EXPECT_EQ(host.calls.mid(3), QStringList({"csv A"}));
        // The last status is the exception text, followed by the failed-load summary and folder
        // when any list failed.
        EXPECT_EQ(host.reports.last(), c.last + u'|' + kStart);
    }
}

} // namespace
} // namespace velmora::loader
