#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <thread>

namespace velmora {

// Finishes, on a thread of its own, the check of the databases in use that
// start-up had no time for (db::checkDatabaseFile, reading each through a
// connection of its own). Damage found is reported by damageFound on the
// thread the object lives on; the destructor stops the check and waits for
// the thread.
class BackgroundDatabaseCheck : public QObject {
    Q_OBJECT
public:
    BackgroundDatabaseCheck(QStringList files, QObject* parent = nullptr);
    ~BackgroundDatabaseCheck() override;

    // Asks the check to end soon (without waiting for it).
    void stop() { stop_ = true; }

signals:
    // `condition`: the user's words for what is wrong (db::describeCondition).
    void damageFound(const QString& path, const QString& condition);
    // Every file has been checked (or the check was stopped).
    void finished();

private:
    std::atomic_bool stop_{false};
    std::thread thread_;
};

} // namespace velmora
