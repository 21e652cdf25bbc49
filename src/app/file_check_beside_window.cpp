/*
 * Checks a database file on the wait window's worker when called on the application's main thread;
 * otherwise it checks directly. The worker writes the result into a local that is read once the
 * run returns.
 */
#include "file_check_beside_window.h"

#include "wait_window_run.h"

#include <QCoreApplication>
#include <QThread>

namespace velmora {

db::FileCheck checkDatabaseFileBesideWindow(const QString& path, std::chrono::milliseconds budget)
{
    const QCoreApplication* application = QCoreApplication::instance();
    if (!application || QThread::currentThread() != application->thread())
        return db::checkDatabaseFile(path, budget);
    db::FileCheck check;
    runBehindWaitWindow(nullptr, nullptr, MaintenanceReport{}, [&](const MaintenanceReport&) {
        check = db::checkDatabaseFile(path, budget);
        return true;
    });
    return check;
}

} // namespace velmora
