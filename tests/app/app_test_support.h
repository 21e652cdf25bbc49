#pragma once

#include "platform/db/connection.h"
#include "platform/files/cp1251.h"
#include "storage/schema.h"
#include "storage/settings_store.h"
#include "../common/files_on_disk.h"
#include "../common/wait_for.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace velmora::testing {

// Processes events for a while: timers and queued signals run.
inline void processEventsFor(int ms)
{
    waitFor([] { return false; }, ms);
}

// Runs the layout requests pending, so that the geometry a check reads is
// the one the layouts settle on.
inline void settleLayouts() { QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest); }

// Every file below the folder with its length and a digest of its bytes,
// for comparing what a run left against what was there.
inline QStringList filesBelow(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QByteArray bytes = fileBytes(path);
        files << QStringLiteral("%1 %2 %3")
                     .arg(QDir(folder).relativeFilePath(path))
                     .arg(bytes.size())
                     .arg(QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex()));
    }
    files.sort();
    return files;
}

// Offers of the price list "Альфа", enough for their pages to fill the
// middle of the file.
inline void addOffers(const QString& pricePath, int count)
{
    db::Connection price(pricePath);
    db::Transaction transaction(price);
    db::Statement insert = price.prepare(QStringLiteral(
        "INSERT INTO AllTovarPostav (Postavshik, Art, Tovar, Price) VALUES ('Альфа', ?1, ?2, ?3)"));
    for (int i = 0; i < count; ++i) {
        insert.bindText(1, QStringLiteral("A%1").arg(i)).bindText(2, QStringLiteral("Товар номер %1").arg(i));
        insert.bindDouble(3, i * 1.5);
        insert.execute();
        insert.reset();
    }
    transaction.commit();
}

// 8 KB of other bytes in the middle of the file.
inline void overwriteMiddle(const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.seek(file.size() / 2 / 8192 * 8192));
    file.write(QByteArray(8192, '\x5a'));
}

inline QString readBytesAsCp1251(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return decodeCp1251(file.readAll());
}

inline void writeCp1251(const QString& path, const QString& text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(encodeCp1251(text));
}

// Default databases made once per test program, copied into each case.
inline const QString& defaultDatabasesFolder()
{
    static std::unique_ptr<QTemporaryDir> folder = [] {
        auto dir = std::make_unique<QTemporaryDir>();
        createPriceDatabase(dir->filePath(QStringLiteral("PRICE.vdb")));
        createOrderDatabase(dir->filePath(QStringLiteral("BaseZakaz.vdb")));
        return dir;
    }();
    static const QString path = folder->path() + u'/';
    return path;
}

// A program folder with the default files, an absent data folder and a
// place for a shared price database, all in one temporary folder.
struct Installation {
    QTemporaryDir root;
    QString program = root.filePath(QStringLiteral("program")) + u'/';
    QString data = root.filePath(QStringLiteral("appdata/Velmora")) + u'/';
    QString shared = root.filePath(QStringLiteral("server")) + u'/';

    Installation()
    {
        QDir().mkpath(program);
        QDir().mkpath(shared);
        for (const char* name : {"PRICE.vdb", "BaseZakaz.vdb"})
            QFile::copy(defaultDatabasesFolder() + QLatin1String(name), program + QLatin1String(name));
        QFile::copy(QStringLiteral(VELMORA_APP_SOURCE "/SetupUser.ini"), program + QStringLiteral("SetupUser.ini"));
        QFile::setPermissions(program + QStringLiteral("SetupUser.ini"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    QString userIni() const { return program + QStringLiteral("SetupUser.ini"); }

    // Sets one key of [SetupUsers], keeping the file in Windows-1251.
    void setUserKey(const QString& key, const QString& value) const
    {
        QString text = readBytesAsCp1251(userIni());
        QStringList lines = text.split(QStringLiteral("\r\n"));
        bool found = false;
        for (QString& line : lines) {
            if (line.startsWith(key + u'=')) {
                line = key + u'=' + value;
                found = true;
            }
        }
        if (!found)
            lines.insert(1, key + u'=' + value);
        writeCp1251(userIni(), lines.join(QStringLiteral("\r\n")));
    }
    void removeUserKey(const QString& key) const
    {
        QStringList lines = readBytesAsCp1251(userIni()).split(QStringLiteral("\r\n"));
        lines.removeIf([&](const QString& line) { return line.startsWith(key + u'='); });
        writeCp1251(userIni(), lines.join(QStringLiteral("\r\n")));
    }

    // A price database holding a marker setting, so that tests can tell
    // which copy a working copy came from.
    void makePriceDatabase(const QString& path, const QString& marker) const
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile::remove(path);
        QFile::copy(defaultDatabasesFolder() + QStringLiteral("PRICE.vdb"), path);
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        db::Connection connection(path);
        WritePriceDbSetting(connection, QStringLiteral("Marker"), QStringLiteral("TypeText"), marker);
    }
};

// Keeps a database file from being read (a write under way, its journal
// beside the file) until a 10 ms timer on this thread has ticked three
// times: a reader gets through only when this thread handles its events
// while the reader waits. `onLettingGo` runs just before the file is free.
class LockedUntilTicks {
public:
    explicit LockedUntilTicks(const QString& path, std::function<void()> onLettingGo = {})
        : holder_(path), onLettingGo_(std::move(onLettingGo))
    {
        holder_.exec(QStringLiteral("PRAGMA journal_mode=DELETE; BEGIN EXCLUSIVE; CREATE TABLE held (x)"));
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (++ticks_ < 3)
                return;
            timer_.stop();
            if (onLettingGo_)
                onLettingGo_();
            holder_.exec(QStringLiteral("ROLLBACK"));
            holder_.close();
        });
        timer_.start();
    }

    bool letGo() const { return !holder_.isOpen(); }

private:
    db::Connection holder_;
    std::function<void()> onLettingGo_;
    QTimer timer_;
    int ticks_ = 0;
};

// The marker of a price database file (empty when it has none).
inline QString priceMarker(const QString& path)
{
    db::Connection connection(path, db::OpenMode::ReadOnly);
    return connection.scalar(QStringLiteral("SELECT TypeText FROM settings WHERE ParName = 'Marker'")).toString();
}

// Every row of every table, as text, for comparing two states of a file.
inline QStringList dumpDatabase(db::Connection& connection)
{
    QStringList out;
    db::Statement tables = connection.prepare(
        QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name"));
    QStringList names;
    while (tables.step())
        names << tables.text(0);
    for (const QString& table : names) {
        db::Statement rows = connection.prepare(QStringLiteral("SELECT * FROM \"%1\"").arg(table));
        QStringList lines;
        while (rows.step()) {
            QStringList values;
            for (int column = 0; column < rows.columnCount(); ++column)
                values << rows.value(column).toString();
            lines << table + u':' + values.join(u'|');
        }
        lines.sort();
        out << lines;
    }
    return out;
}

} // namespace velmora::testing
