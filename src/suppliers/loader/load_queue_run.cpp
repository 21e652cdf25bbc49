/*
 * RunLoadQueue steps a queue through a QueueRunHost. The load loop polls the stop flag before each
 * list, counts loaded and failed lists, and keeps the loaded names. It then either ends at once
 * for a single list, hands over to a combined export, or calls exportAll over the loaded names in
 * CSV or workbook form. Each path leaves its last status in outcome.statusText. The helpers build
 * the status parts, with counts worded through RussianCount.
 */
#include "suppliers/loader/load_queue_run.h"

#include "suppliers/exports/price_list_export.h"

#include "storage/value_helpers.h"

namespace velmora::loader {
namespace {

QString count(int n) { return QString::number(n); }

// "из 5 прайс-листов", "из 1 прайс-листа".
QString ofPriceLists(int n)
{
    return QStringLiteral(" из ") +
           RussianCount(n, QStringLiteral("прайс-листа"), QStringLiteral("прайс-листов"), QStringLiteral("прайс-листов"));
}

QString processedFiles(int n)
{
    return QStringLiteral("    Обработано: ") +
           RussianCount(n, QStringLiteral("файл"), QStringLiteral("файла"), QStringLiteral("файлов"));
}

// Where the exports of the run went ("" when none was written).
QString foldersText(const QStringList& folders)
{
    if (folders.isEmpty())
        return {};
    QStringList shown;
    // Trailing slashes are removed but a lone "/" is kept, so "C:/out/" shows as "C:/out". One
    // folder takes the singular label, and more take the plural.
    for (QString folder : folders) {
        while (folder.size() > 1 && folder.endsWith(u'/'))
            folder.chop(1);
        shown << folder;
    }
    return (shown.size() == 1 ? QStringLiteral("    Папка: ") : QStringLiteral("    Папки: ")) +
           shown.join(QStringLiteral("; "));
}

// The lists' notes after a run's last status.
QString notesText(const QueueRunOutcome& outcome)
{
    return outcome.notes.isEmpty() ? QString() : QStringLiteral("    ") + outcome.notes.join(QStringLiteral("; "));
}

// The final status of a run in which some lists failed: it names them, so
// their error texts, shown while the run went on, are not lost behind a
// report of success.
QString failedListsText(const QueueRunOutcome& outcome, int total)
{
    // Example: 3 of 5 lists loaded and B and D failed gives "Загружено 3 из 5, с ошибками: B, D",
    // followed by the folders and notes.
    return QStringLiteral("Загружено ") + count(outcome.loaded) + QStringLiteral(" из ") + count(total) +
           QStringLiteral(", с ошибками: ") + outcome.failedNames.join(QStringLiteral(", ")) +
           foldersText(outcome.exportFolders) + notesText(outcome);
}

// One export pass over the lists; returns false when a stop ended it.
bool exportAll(const QStringList& names, QueueRunHost& host, const QueuePauses& pauses, bool csv,
               QueueRunOutcome& outcome)
{
    // k is the number of lists exported so far. A stop before the third of five exports reports
    // "выгружено 2" of 5.
    const int m = int(names.size());
    for (int k = 0; k < m; ++k) {
        if (host.stopRequested()) {
            outcome.statusText = (csv ? QStringLiteral("Экспорт в ОСТАНОВЛЕН!      выгружено ")
                                      : QStringLiteral("Экспорт в Excel ОСТАНОВЛЕН!      выгружено ")) +
                                 count(k) + ofPriceLists(m);
            outcome.stopped = true;
            host.report(outcome.statusText, kStartLoadCaption);
            return false;
        }
        outcome.statusText = QStringLiteral("Экспорт прайс-листов в Excel:  ") + count(k + 1) + QStringLiteral(" из ") +
                             count(m) + QStringLiteral("   ");
        host.report(outcome.statusText, kStopLoadCaption);
        // Export errors are not caught here; they end the whole pass in RunLoadQueue's catch.
        const QString folder = csv ? host.exportCsv(names[k]) : host.exportWorkbook(names[k]);
        if (!folder.isEmpty() && !outcome.exportFolders.contains(folder))
            outcome.exportFolders << folder;
        // The pause follows every export, the last one included.
        host.pause(pauses.afterExport);
    }
    return true;
}

} // namespace

QueueRunOutcome RunLoadQueue(const QStringList& names, QueueRunHost& host, const QueueSwitches& switches,
                             const QueuePauses& pauses)
{
    QueueRunOutcome outcome;
    QStringList loadedNames; // only these are exported: a failed list keeps its old export
    const int m = int(names.size());
    for (int i = 0; i < m; ++i) {
        // The stop is checked before each list, so the current list always completes. count(i)
        // counts attempted lists, failed ones included. For example, a stop during the third of
        // five lists reports "загружено 3".
        if (host.stopRequested()) {
            outcome.statusText = QStringLiteral("Загрузка файлов ОСТАНОВЛЕНА!      загружено ") + count(i) +
                                 ofPriceLists(m);
            outcome.stopped = true;
            host.report(outcome.statusText, kStartLoadCaption);
            return outcome;
        }
        outcome.statusText = QStringLiteral("Загрузка прайс-листов:  ") + count(i + 1) + QStringLiteral(" из ") +
                             count(m) + QStringLiteral("   ");
        host.report(outcome.statusText, kStopLoadCaption);
        // The host extends the status passed in with the list's own progress.
        const ListLoad load = host.loadPriceList(names[i], outcome.statusText);
        const QString& error = load.errorText;
        if (!load.note.isEmpty())
            outcome.notes << load.note;
        if (error.isEmpty()) {
            ++outcome.loaded;
            loadedNames << names[i];
        } else {
            ++outcome.failed;
            outcome.failedNames << names[i];
            // The error is added between markers, reported, and held on screen for the afterError
            // pause.
            outcome.statusText += QStringLiteral("  #####  ") + error + QStringLiteral("  #####  ");
            host.report(outcome.statusText, kStopLoadCaption);
            host.pause(pauses.afterError);
        }
    }

    outcome.statusText = QStringLiteral("Загрузка файлов ЗАВЕРШЕНА!");
    // A single list has no after-queue step. When it failed, nothing more is reported, so its
    // error status stays on screen.
    if (switches.singleList) {
        outcome.statusText += notesText(outcome);
        if (outcome.failed == 0)
            host.report(outcome.statusText, kStartLoadCaption);
        return outcome;
    }
    // The stop caption stays during the pause, so the run still reads as busy.
    host.report(outcome.statusText, kStopLoadCaption);
    host.pause(pauses.afterQueue);

    // This mode is checked before the other one. Both return without exports, leaving "ЗАВЕРШЕНА!"
    // with the stop caption as the last status while the main thread runs the combined export.
    if (switches.brevikMoto) {
        host.startCombinedExport(QStringLiteral("_Бревик-мото"));
        return outcome;
    }
    if (switches.ormita) {
        host.startCombinedExport(QStringLiteral("_Наш склад"));
        return outcome;
    }

    try {
        // CSV is exported only with automatic export on. Re-pricing is armed after the pass even
        // when a stop cut the pass short.
        if (switches.exportCsv && switches.autoExport) {
            const bool finished = exportAll(loadedNames, host, pauses, true, outcome);
            host.armRepricing();
            if (finished) {
                outcome.statusText = outcome.failed > 0
                                         ? failedListsText(outcome, m)
                                         : QStringLiteral("Загрузка и экспорт в CSV успешно завершена!") +
                                               processedFiles(m) + foldersText(outcome.exportFolders) +
                                               notesText(outcome);
                host.report(outcome.statusText, kStartLoadCaption);
            }
            // A stopped pass has already reported its own status, so only a finished pass reports
            // here.
            return outcome;
        }
        // With automatic export off, nothing is exported and the run falls through to the success
        // text with no folders.
        if (switches.autoExport && !exportAll(loadedNames, host, pauses, false, outcome))
            return outcome;
    } catch (const exports::ExportError& error) {
        // The lists that did not load stay named behind the export's error.
        outcome.statusText = error.message();
        if (outcome.failed > 0)
            outcome.statusText += QStringLiteral("    ") + failedListsText(outcome, m);
        host.report(outcome.statusText, kStartLoadCaption);
        return outcome;
    }
    outcome.statusText = outcome.failed > 0 ? failedListsText(outcome, m)
                                            : QStringLiteral("Загрузка и экспорт в Excel успешно завершен!") +
                                                  processedFiles(m) + foldersText(outcome.exportFolders) +
                                                  notesText(outcome);
    host.report(outcome.statusText, kStartLoadCaption);
    return outcome;
}

} // namespace velmora::loader
