/*
 * Runs db::checkDatabaseFile on each listed file in turn, on a thread the constructor starts,
 * passing the atomic stop flag so that stop() or the destructor can cut a check short. Damage and
 * the end of the run are posted back as queued calls on this object, so both signals are emitted
 * on the object's own thread.
 */
#include "background_database_check.h"

#include "platform/db/file_check.h"

#include <QMetaObject>

namespace velmora {

BackgroundDatabaseCheck::BackgroundDatabaseCheck(QStringList files, QObject* parent) : QObject(parent)
{
    thread_ = std::thread([this, files = std::move(files)] {
        for (const QString& path : files) {
            // No limit but the stop: the whole file is read once.
            const db::FileCheck check = db::checkDatabaseFile(path, std::chrono::hours(24 * 365), &stop_);
            // Once stopped, the thread returns at once and posts nothing more, neither for the
            // rest of the files nor finished.
            if (stop_)
                return;
            if (check.damaged()) {
                const QString condition = db::describeCondition(check);
                QMetaObject::invokeMethod(this, [this, path, condition] { emit damageFound(path, condition); },
                                          Qt::QueuedConnection);
            }
        }
        QMetaObject::invokeMethod(this, [this] { emit finished(); }, Qt::QueuedConnection);
    });
}

BackgroundDatabaseCheck::~BackgroundDatabaseCheck()
{
    // The flag is raised before the join so that the running check ends soon instead of reading
    // the remaining files first.
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
}

} // namespace velmora
