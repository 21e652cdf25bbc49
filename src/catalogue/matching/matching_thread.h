#pragma once

#include "auto_match.h"

#include "catalogue/worker_thread.h"

#include <QList>

namespace velmora::catalogue {

// Everything an automatic matching run needs, taken on the main thread
// when it starts.
struct MatchingThreadRun {
    QString pricePath; // the worker opens its own connection
    // Each supplier of the run window's list and whether it takes part.
    QList<MatchingSupplier> suppliers;
    qint64 groupCode = 0;     // 0: all groups
    bool clearAll = false;    // a group's run: the answer to clearProposalsQuestion()
};

struct MatchingThreadEnd : WorkEnd {
    MatchingRunResult result;
};

// The run window's automatic matching on a worker thread: the suppliers'
// items marked, then RunCriteriaMatching with the wait texts and steps
// sent out as signals (queued to the window). It touches no widget. A
// cancel ends the run at its next step before anything is written: the
// proposals stay as they were.
class MatchingThread : public CancellableThread {
    Q_OBJECT
public:
    explicit MatchingThread(MatchingThreadRun run, QObject* parent = nullptr);

signals:
    void waitShown(int steps);
    void waitStepped(const QString& text);
    void runEnded(const velmora::catalogue::MatchingThreadEnd& end);

protected:
    void run() override;

private:
    MatchingThreadRun run_;
};

} // namespace velmora::catalogue
