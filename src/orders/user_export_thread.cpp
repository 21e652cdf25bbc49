/*
 * Runs a user export on a worker thread and hands its status lines and final result back to the
 * owning object's thread. TUserExport opens the price database read-only inside run, passes status
 * and stop checks to RunUserExport through the report, and turns any exception into the result's
 * errorText. UserExportRunner keeps at most one such thread, refuses a second start while one
 * runs, and relays its signals queued. When the thread finishes, the runner reads the result, lets
 * go of the thread and emits exportFinished.
 */
#include "orders/user_export_thread.h"

#include "platform/db/db_error_text.h"

namespace velmora::orders {

TUserExport::TUserExport(QString pricePath, UserExportRequest request, QObject* parent)
    : QThread(parent), pricePath_(std::move(pricePath)), request_(std::move(request))
{
}

void TUserExport::run()
{
    UserExportReport report;
    // Emitted from the worker thread; the runner's queued connection delivers it on its own
    // thread.
    report.status = [this](const QString& status, const QString& caption) { emit SyncExportStatus(status, caption); };
    report.stopRequested = [this] { return isInterruptionRequested(); };
    try {
        db::Connection priceDb(pricePath_, db::OpenMode::ReadOnly);
        // result_ is read only after finished, so the worker writes it without a lock.
        result_ = RunUserExport(priceDb, request_, report);
    } catch (const std::exception& error) {
        // Nothing may leave the thread's run: it would end the program.
        result_ = UserExportResult{};
        result_.errorText = db::userErrorText(error);
        emit SyncExportStatus(result_.errorText, kUserExportCaption);
    }
}

UserExportRunner::UserExportRunner(QString pricePath, QObject* parent)
    : QObject(parent), pricePath_(std::move(pricePath))
{
}

UserExportRunner::~UserExportRunner()
{
    if (UserExportThread) {
        UserExportThread->requestInterruption();
        // The thread is this object's child; waiting keeps it from being destroyed while still
        // running.
        UserExportThread->wait();
    }
}

bool UserExportRunner::start(const UserExportRequest& request)
{
    if (isRunning())
        return false;
    auto* thread = new TUserExport(pricePath_, request, this);
    connect(thread, &TUserExport::SyncExportStatus, this, &UserExportRunner::SyncExportStatus, Qt::QueuedConnection);
    connect(thread, &QThread::finished, this, [this, thread] {
        const UserExportResult result = thread->result();
        // By the time this queued handler runs, a newer start may already have replaced the
        // pointer.
        if (UserExportThread == thread)
            UserExportThread.clear();
        // deleteLater, because the thread is still inside its own finished signal.
        thread->deleteLater();
        emit exportFinished(result);
    });
    UserExportThread = thread;
    thread->start(QThread::LowPriority);
    return true;
}

void UserExportRunner::stop()
{
    if (UserExportThread && UserExportThread->isRunning())
        UserExportThread->requestInterruption();
}

void UserExportRunner::wait()
{
    if (UserExportThread)
        UserExportThread->wait();
}

} // namespace velmora::orders
