#pragma once

// Waiting in a test for what the event loop brings: timers, queued signals
// and the reports of worker threads.

#include <QCoreApplication>
#include <QElapsedTimer>

#include <functional>

namespace velmora::testing {

// Processes events until the condition holds or the time is up.
inline bool waitFor(const std::function<bool()>& condition, int ms = 10000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

} // namespace velmora::testing
