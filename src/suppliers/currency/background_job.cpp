#include "background_job.h"

namespace velmora {

BackgroundJob::BackgroundJob(QObject* parent) : QObject(parent) {}

BackgroundJob::~BackgroundJob()
{
    stopAndWait();
}

bool BackgroundJob::start(Job job)
{
    if (running())
        return false;
    if (thread_)
        thread_->wait(); // ended already: its last queued call has run
    stop_ = false;
    running_ = true;
    thread_.reset(QThread::create([this, job = std::move(job)] {
        job(stop_);
        // Queued after every call the job queued itself, so the receiver
        // has taken them all when it hears of the end.
        QMetaObject::invokeMethod(
            this,
            [this] {
                running_ = false;
                emit finished();
            },
            Qt::QueuedConnection);
    }));
    thread_->start(QThread::LowPriority);
    return true;
}

void BackgroundJob::stopAndWait()
{
    if (!thread_)
        return;
    stop_ = true;
    thread_->wait();
}

} // namespace velmora
