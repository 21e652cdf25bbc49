#pragma once

#include <QObject>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>

namespace velmora {

// One job at a time on a thread of its own, for work that must not hold up
// the window. The job gets a stop flag to poll; what it has to say it
// hands to the window's thread with a queued call (QMetaObject::invokeMethod
// with Qt::QueuedConnection on an object of that thread), never touching a
// widget itself. The destructor asks a running job to stop and waits for it.
class BackgroundJob : public QObject {
    Q_OBJECT
public:
    using Job = std::function<void(const std::atomic<bool>& stop)>;

    explicit BackgroundJob(QObject* parent = nullptr);
    ~BackgroundJob() override;

    // Starts `job`; false (nothing started) while one is running.
    bool start(Job job);
    // From start() until finished() has been emitted.
    bool running() const { return running_; }
    // Asks the running job to stop; returns at once.
    void requestStop() { stop_ = true; }
    // Asks the running job to stop and waits until it has returned.
    void stopAndWait();

signals:
    // On this object's thread, after the job has returned, and after every
    // queued call it made has been delivered.
    void finished();

private:
    std::unique_ptr<QThread> thread_;
    std::atomic<bool> stop_{false};
    bool running_ = false;
};

} // namespace velmora
