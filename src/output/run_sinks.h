#pragma once

#include "platform/files/message_sink.h"
#include "platform/files/progress.h"

#include <QString>

#include <functional>
#include <stdexcept>

namespace velmora::output {

// Where a long output operation reports while it runs: its progress, the
// phase it is in (the output it writes), the lines of the report the user
// reads when it is over, and the stop request it polls between steps.
// Every member may be empty; calls come on the operation's thread.
struct RunSinks {
    Progress* progress = nullptr;
    std::function<void(const QString& text)> phase;
    MessageSink report;
    std::function<bool()> stopRequested;

    void tellPhase(const QString& text) const
    {
        if (phase)
            phase(text);
    }
    void tell(const QString& line) const
    {
        if (report)
            report(line);
    }
    bool stopping() const { return stopRequested && stopRequested(); }
};

// The operation was stopped at the user's request; what it had begun is
// undone (its transaction rolled back, its files not put in place).
class RunStopped : public std::runtime_error {
public:
    RunStopped() : std::runtime_error("stopped") {}
};

// The sinks' progress, which ends the operation (RunStopped) at its next
// call once a stop has been requested.
class StoppableProgress : public Progress {
public:
    explicit StoppableProgress(const RunSinks& sinks) : sinks_(sinks) {}

    void start(const QString& text, int steps) override
    {
        check();
        startProgress(sinks_.progress, text, steps);
    }
    void step(int count) override
    {
        check();
        stepProgress(sinks_.progress, count);
    }
    // Throws RunStopped when a stop has been requested.
    void check() const
    {
        if (sinks_.stopping())
            throw RunStopped();
    }

private:
    const RunSinks& sinks_;
};

} // namespace velmora::output
