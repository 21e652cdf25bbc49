#pragma once

#include "output/run_sinks.h"

#include "platform/db/connection.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class QThread;

namespace velmora::output {

// A long output operation run beside the window: on a worker thread with
// connections of its own to the two databases (opened from their paths),
// its progress, phases and report lines brought to the window's thread by
// queued signals, and a stop the user asks for polled between its steps.
// One run at a time; no widget is touched by the work.
class BackgroundRun : public QObject {
    Q_OBJECT
public:
    // The work, on the worker thread. A RunStopped it throws means it
    // stopped at the user's request; any other exception is a failure.
    using Work = std::function<void(db::Connection& priceDb, db::Connection& orderDb, const RunSinks& sinks)>;

    explicit BackgroundRun(QObject* parent = nullptr);
    // Asks a running work to stop and waits for it.
    ~BackgroundRun() override;

    // Starts the work; false (and nothing started) while one runs.
    bool start(const QString& pricePath, const QString& orderPath, Work work);
    // Asks the running work to stop at its next step.
    void requestStop();
    bool isRunning() const;
    // Waits for the running work to end (the program's end, tests); the
    // signals it left are delivered by the caller's event loop.
    void wait();

signals:
    // A stretch of `steps` steps begins; `done` steps of it are done.
    void progressStarted(const QString& text, int steps);
    void progressMoved(int done);
    void phaseChanged(const QString& text);
    void reported(const QString& line);
    // The work is over: stopped at the user's request, failed with
    // `failure` (the text the user reads), or done (both empty/false).
    void finished(bool stopped, const QString& failure);

private:
    std::unique_ptr<QThread> thread_;
    std::atomic<bool> stop_{false};
};

} // namespace velmora::output
