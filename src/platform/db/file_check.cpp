#include "file_check.h"

#include "sql_functions.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <condition_variable>
#include <mutex>
#include <thread>

#include <sqlite3.h>

namespace velmora::db {

namespace {

quint32 bigEndian32(const QByteArray& bytes, int at)
{
    return (quint32(quint8(bytes[at])) << 24) | (quint32(quint8(bytes[at + 1])) << 16)
        | (quint32(quint8(bytes[at + 2])) << 8) | quint32(quint8(bytes[at + 3]));
}

bool hasNonEmpty(const QString& path) { return QFileInfo(path).size() > 0; }

// What the first 100 bytes and the length tell; Sound when they show
// nothing wrong.
FileCheck checkHeader(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {FileCondition::Unreadable, file.errorString()};
    const qint64 size = file.size();
    if (size == 0)
        return {FileCondition::Empty, QString()};
    const QByteArray header = file.read(100);
    static const QByteArray magic("SQLite format 3\0", 16);
    if (!header.startsWith(magic.left(qMin<qsizetype>(header.size(), magic.size()))))
        return {FileCondition::NotADatabase, QString()};
    if (header.size() < 100)
        return {FileCondition::Truncated, QStringLiteral("%1 байт").arg(size)};
    const int pageField = (quint8(header[16]) << 8) | quint8(header[17]);
    const qint64 pageSize = pageField == 1 ? 65536 : pageField;
    if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0)
        return {FileCondition::Damaged, QStringLiteral("неверный размер страницы %1").arg(pageField)};
    // The page count in the header holds when the change counter beside it
    // says so; a log beside the file may hold pages the file does not yet.
    const quint32 pages = bigEndian32(header, 28);
    const bool countValid = pages > 0 && bigEndian32(header, 24) == bigEndian32(header, 92);
    if (countValid && !hasNonEmpty(path + QStringLiteral("-wal")) && size < qint64(pages) * pageSize)
        return {FileCondition::Truncated,
                QStringLiteral("%1 байт из %2").arg(size).arg(qint64(pages) * pageSize)};
    return {FileCondition::Sound, QString()};
}

// Interrupts the engine's work on `db` when the budget is spent or `stop`
// turns true, until finished() is called.
class Watchdog {
public:
    Watchdog(sqlite3* db, std::chrono::milliseconds budget, const std::atomic_bool* stop)
        : thread_([this, db, budget, stop] {
              const auto deadline = std::chrono::steady_clock::now() + budget;
              std::unique_lock lock(mutex_);
              while (!finished_) {
                  if (std::chrono::steady_clock::now() >= deadline || (stop && stop->load())) {
                      fired_ = true;
                      sqlite3_interrupt(db);
                      return;
                  }
                  wake_.wait_for(lock, std::chrono::milliseconds(50));
              }
          })
    {
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;
    ~Watchdog() { finish(); }

    // Stops watching; true when the work was interrupted.
    bool finish()
    {
        {
            std::lock_guard lock(mutex_);
            finished_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable())
            thread_.join();
        return fired_;
    }

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    bool finished_ = false;
    bool fired_ = false;
    std::thread thread_;
};

FileCheck engineFailure(int rc, sqlite3* db)
{
    const QString text = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
    switch (rc & 0xff) {
    case SQLITE_NOTADB: return {FileCondition::NotADatabase, text};
    case SQLITE_CORRUPT: return {FileCondition::Damaged, text};
    case SQLITE_INTERRUPT: return {FileCondition::Unfinished, QString()};
    default: return {FileCondition::Unreadable, text};
    }
}

// The engine's quick check on a connection that only reads.
FileCheck quickCheck(const QString& path, std::chrono::milliseconds budget, const std::atomic_bool* stop)
{
    // Without a log or journal beside it the file is the whole database: it
    // is read as it lies, taking no lock and making no shared-memory file
    // beside it. Else the engine reads it as a database in use.
    const bool alone = !QFileInfo::exists(path + QStringLiteral("-wal"))
        && !QFileInfo::exists(path + QStringLiteral("-journal"));
    QByteArray name = QFile::encodeName(path);
    int flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX;
    if (alone) {
        name = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toEncoded() + "?immutable=1";
        flags |= SQLITE_OPEN_URI;
    }
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(name.constData(), &db, flags, nullptr);
    FileCheck result;
    if (rc != SQLITE_OK) {
        result = engineFailure(rc, db);
        sqlite3_close_v2(db);
        return result;
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, 2000);
    registerSqlFunctions(db);
    sqlite3_stmt* statement = nullptr;
    {
        Watchdog watchdog(db, budget, stop);
        rc = sqlite3_prepare_v2(db, "PRAGMA quick_check(1)", -1, &statement, nullptr);
        if (rc == SQLITE_OK)
            rc = sqlite3_step(statement);
        // An interrupted check may report pages it did not get to: its
        // findings count only when it ran to its end.
        if (watchdog.finish())
            result = {FileCondition::Unfinished, QString()};
        else if (rc == SQLITE_ROW) {
            const QString verdict = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
            if (verdict != QLatin1String("ok"))
                result = {FileCondition::Damaged, verdict};
        } else {
            result = engineFailure(rc, db);
        }
    }
    sqlite3_finalize(statement);
    sqlite3_close_v2(db);
    return result;
}

} // namespace

FileCheck checkDatabaseFile(const QString& path, std::chrono::milliseconds budget, const std::atomic_bool* stop)
{
    const FileCheck header = checkHeader(path);
    if (header.condition != FileCondition::Sound)
        return header;
    if (budget <= std::chrono::milliseconds::zero())
        return {FileCondition::Unfinished, QString()};
    return quickCheck(path, budget, stop);
}

QString describeCondition(const FileCheck& check)
{
    QString text;
    switch (check.condition) {
    case FileCondition::Sound:
    case FileCondition::Unfinished: return QString();
    case FileCondition::Empty: return QStringLiteral("Файл базы данных пуст (0 байт).");
    case FileCondition::NotADatabase: text = QStringLiteral("Файл не является базой данных."); break;
    case FileCondition::Truncated: text = QStringLiteral("Файл базы данных обрезан"); break;
    case FileCondition::Damaged: text = QStringLiteral("База данных повреждена."); break;
    case FileCondition::Unreadable: text = QStringLiteral("Не удалось прочитать файл базы данных."); break;
    }
    if (check.condition == FileCondition::Truncated)
        return text + QStringLiteral(": ") + check.detail + u'.';
    return check.detail.isEmpty() ? text : text + u'\r' + check.detail;
}

} // namespace velmora::db
