#pragma once

#include "platform/files/progress.h"

#include <QElapsedTimer>
#include <QString>
#include <QThread>

#include <atomic>
#include <exception>
#include <functional>

namespace velmora::catalogue {

// A cancel request that ended work on a worker thread: thrown from a
// progress call, so the work's transaction rolls back and it changes
// nothing.
class WorkCancelled : public std::exception {
public:
    const char* what() const noexcept override { return "cancelled"; }
};

// Throws WorkCancelled once `cancel` is set.
void throwIfCancelled(const std::atomic<bool>& cancel);

// The progress of work that runs on a worker thread. Each stretch's start
// and, at most every kReportEveryMs, the position go to `report` (called
// on the worker: it hands them to the window through a queued signal).
// Once `cancel` is set, the next call throws WorkCancelled.
class WorkerProgress : public Progress {
public:
    using Report = std::function<void(const QString& text, int value, int maximum)>;
    static constexpr qint64 kReportEveryMs = 50;

    WorkerProgress(const std::atomic<bool>& cancel, Report report);

    void start(const QString& text, int steps) override;
    void step(int count = 1) override;
    // Throws WorkCancelled once a cancel is asked for.
    void checkCancel() const;

private:
    const std::atomic<bool>& cancel_;
    Report report_;
    QElapsedTimer sinceReport_;
    QString text_;
    int value_ = 0;
    int maximum_ = 1;
};

// How a piece of work on a worker ended: whole, cancelled, or failed with
// the failure's text for the user. A worker's own end extends it with what
// its work found.
struct WorkEnd {
    bool cancelled = false;
    QString error;
};
// Runs the work and records in `end` how it ended.
void runWork(WorkEnd& end, const std::function<void()>& work);

// A worker thread a window can ask to stop: its work polls the request
// (a WorkerProgress on it throws WorkCancelled). Destroyed, it asks its
// work to stop and waits for it.
class CancellableThread : public QThread {
public:
    using QThread::QThread;
    ~CancellableThread() override;

    void cancel() { cancel_ = true; }
    bool cancelRequested() const { return cancel_; }

protected:
    // Throws WorkCancelled once a stop is asked for.
    void checkCancel() const;
    const std::atomic<bool>& cancelFlag() const { return cancel_; }

private:
    std::atomic<bool> cancel_{false};
};

} // namespace velmora::catalogue
