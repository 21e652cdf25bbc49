#include "background_run.h"

#include "platform/db/db_error_text.h"

#include <QThread>

#include <algorithm>

namespace velmora::output {
namespace {

// The worker's progress as signals: a step is passed on only when it moves
// the bar by a thousandth of its stretch or more, so that a run of a
// million steps does not flood the window's thread.
class SignalProgress : public Progress {
public:
    explicit SignalProgress(BackgroundRun& run) : run_(run) {}

    void start(const QString& text, int steps) override
    {
        steps_ = std::max(steps, 1);
        done_ = 0;
        shown_ = 0;
        emit run_.progressStarted(text, steps_);
    }
    void step(int count) override
    {
        done_ = std::min(done_ + count, steps_);
        if (done_ - shown_ >= std::max(1, steps_ / 1000) || done_ == steps_) {
            shown_ = done_;
            emit run_.progressMoved(done_);
        }
    }

private:
    BackgroundRun& run_;
    int steps_ = 1;
    int done_ = 0;
    int shown_ = 0;
};

} // namespace

BackgroundRun::BackgroundRun(QObject* parent) : QObject(parent) {}

BackgroundRun::~BackgroundRun()
{
    requestStop();
    wait();
}

bool BackgroundRun::isRunning() const { return thread_ && thread_->isRunning(); }

void BackgroundRun::requestStop() { stop_ = true; }

void BackgroundRun::wait()
{
    if (thread_)
        thread_->wait();
}

bool BackgroundRun::start(const QString& pricePath, const QString& orderPath, Work work)
{
    if (isRunning())
        return false;
    wait();
    stop_ = false;
    thread_.reset(QThread::create([this, pricePath, orderPath, work = std::move(work)] {
        SignalProgress progress(*this);
        RunSinks sinks;
        sinks.progress = &progress;
        sinks.phase = [this](const QString& text) { emit phaseChanged(text); };
        sinks.report = [this](const QString& line) { emit reported(line); };
        sinks.stopRequested = [this] { return stop_.load(); };
        bool stopped = false;
        QString failure;
        // Nothing may leave the thread's function: it would end the program.
        try {
            db::Connection priceDb(pricePath);
            db::Connection orderDb(orderPath);
            work(priceDb, orderDb, sinks);
        } catch (const RunStopped&) {
            stopped = true;
        } catch (const std::exception& e) {
            failure = db::userErrorText(e);
        } catch (...) {
            failure = QStringLiteral("Неизвестная ошибка");
        }
        emit finished(stopped, failure);
    }));
    thread_->start(QThread::LowPriority);
    return true;
}

} // namespace velmora::output
