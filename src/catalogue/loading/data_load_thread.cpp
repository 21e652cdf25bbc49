/*
 * Runs one queued load on the worker thread, on a price-database connection it opens itself from
 * the run's path. Entries are loaded in queue order, and each one's items are optionally matched
 * after it loads. The recalculation, if one was given, runs after the whole queue. runWork
 * receives `end`, and runEnded carries it to the window once runWork returns.
 */
#include "data_load_thread.h"

namespace velmora::catalogue {

DataLoadThread::DataLoadThread(DataLoadRun run, QObject* parent) : CancellableThread(parent), run_(std::move(run)) {}

void DataLoadThread::run()
{
    DataLoadEnd end;
    runWork(end, [this, &end] {
        db::Connection priceDb(run_.pricePath);
        WorkerProgress progress(cancelFlag(), [this](const QString&, int value, int maximum) {
            emit progressChanged(value, maximum);
        });
        LoadReport report;
        report.status = [this](const QString& text) { emit statusChanged(text); };
        report.bar = &progress;
        for (int i = 0; i < run_.entries.size(); ++i) {
            // Checked before each entry, so a cancel also stops the queue between entries.
            checkCancel();
            emit entryStarted(i);
            const LoadQueueEntry& entry = run_.entries.at(i);
            EntryLoad load = loadQueueEntry(priceDb, entry, run_.rounding, run_.withCriteria, report);
            // A failed entry doesn't end the queue: it is reported and the next entry starts, and
            // `end.loaded` counts only the entries that loaded.
            if (!load.loaded) {
                emit entryFailed(i, load.failure);
                continue;
            }
            ++end.loaded;
            emit entryLoaded(i, load.counts);
            if (run_.withCriteria) {
                load.counts.criteriaHits = matchEntryItems(priceDb, entry.postavshik, report);
                // Emitted a second time, so the window shows the load's counts first and the
                // criteria hits once matching ends.
                emit entryLoaded(i, load.counts);
            }
        }
        if (run_.recalc) {
            emit statusChanged(load_status::kRepricing);
            end.report = run_.recalc(priceDb, &progress);
            end.recalculated = true;
        }
        emit statusChanged(load_status::kDone);
    });
    emit runEnded(end);
}

} // namespace velmora::catalogue
