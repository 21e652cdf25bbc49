/*
 * Carries cancel requests and progress between a worker thread and its window. Every
 * WorkerProgress call first polls the shared atomic flag and throws WorkCancelled once it is set,
 * runWork turns that throw or any std::exception into a WorkEnd, and CancellableThread owns the
 * flag.
 */
#include "worker_thread.h"

#include "platform/files/error_text.h"

#include <algorithm>

namespace velmora::catalogue {

WorkerProgress::WorkerProgress(const std::atomic<bool>& cancel, Report report)
    : cancel_(cancel), report_(std::move(report))
{
}

void throwIfCancelled(const std::atomic<bool>& cancel)
{
    if (cancel)
        throw WorkCancelled();
}

void WorkerProgress::checkCancel() const { throwIfCancelled(cancel_); }

void WorkerProgress::start(const QString& text, int steps)
{
    checkCancel();
    text_ = text;
    value_ = 0;
    maximum_ = std::max(steps, 1);
    sinceReport_.start();
    if (report_)
        report_(text_, value_, maximum_);
}

void WorkerProgress::step(int count)
{
    checkCancel();
    // The value is capped at the maximum, and reaching the maximum always reports, so the last
    // position is never held back by the 50 ms throttle.
    value_ = std::min(value_ + count, maximum_);
    if (!sinceReport_.isValid() || sinceReport_.elapsed() >= kReportEveryMs || value_ == maximum_) {
        sinceReport_.start();
        if (report_)
            report_(text_, value_, maximum_);
    }
}

void runWork(WorkEnd& end, const std::function<void()>& work)
{
    try {
        work();
    } catch (const WorkCancelled&) {
        end.cancelled = true;
    } catch (const std::exception& e) {
        end.error = ErrorText(e);
    }
}

CancellableThread::~CancellableThread()
{
    // The flag is set before waiting so that work polling it stops at its next check instead of
    // running to the end.
    cancel();
    wait();
}

void CancellableThread::checkCancel() const { throwIfCancelled(cancel_); }

} // namespace velmora::catalogue
