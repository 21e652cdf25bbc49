#pragma once

#include "data_load.h"

#include "catalogue/worker_thread.h"

#include <functional>

namespace velmora::catalogue {

// After a queue: the minimum-price recalculation of all goods on the
// worker's connection; returns the text that reports it.
using RecalcWork = std::function<QString(db::Connection& priceDb, Progress* progress)>;

// Everything a queue run needs, copied on the main thread when it starts.
struct DataLoadRun {
    QString pricePath; // the worker opens its own connection
    QList<LoadQueueEntry> entries;
    LoadRounding rounding;
    bool withCriteria = false;
    RecalcWork recalc; // unset: none
};

// How a queue run ended.
struct DataLoadEnd : WorkEnd {
    int loaded = 0;         // entries loaded
    bool recalculated = false;
    QString report;         // the recalculation's report
};

// The older loading window's queue on a worker thread: each entry loaded
// (and its items matched) on a connection of its own, then the minimum
// prices recalculated. It touches no widget and reports only through its
// signals, which reach the window queued. A cancel ends the run at the
// next step: the entry being loaded keeps its old data, an entry whose
// matching was under way keeps its load without new proposals, a
// recalculation under way leaves every price as it was; entries loaded
// before stay loaded and no recalculation follows.
class DataLoadThread : public CancellableThread {
    Q_OBJECT
public:
    explicit DataLoadThread(DataLoadRun run, QObject* parent = nullptr);

signals:
    void entryStarted(int index);
    void statusChanged(const QString& text);
    void progressChanged(int value, int maximum);
    void entryLoaded(int index, const velmora::catalogue::LoadCounts& counts);
    // The entry's data are as they were; `message` says why.
    void entryFailed(int index, const QString& message);
    void runEnded(const velmora::catalogue::DataLoadEnd& end);

protected:
    void run() override;

private:
    DataLoadRun run_;
};

} // namespace velmora::catalogue
