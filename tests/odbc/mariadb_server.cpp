/*
 * Starts a private MariaDB server for tests: the constructor runs mariadb-install-db into the
 * object's temporary folder, then tries up to three free local ports, each time launching mariadbd
 * and polling until the port accepts a TCP connection. start() always calls stop() first, so a
 * retry begins with no process held, and the destructor's stop() ends the last one. clientQuery()
 * starts one mariadb client process per call against the port_ that a successful start() recorded.
 * log() reads the error log that start() deletes before each launch, so it holds only the latest
 * attempt.
 */
#include "mariadb_server.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <unistd.h>

#include <stdexcept>

namespace velmora::test {
namespace {

// The server programs live in /usr/sbin, often not on a user's PATH.
QString program(const QString& name)
{
    // PATH is searched first and the sbin folders only after; when neither finds the program this
    // throws, so callers always get a usable path or an exception.
    QString path = QStandardPaths::findExecutable(name);
    if (path.isEmpty())
        path = QStandardPaths::findExecutable(name, {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/local/sbin")});
    if (path.isEmpty())
        throw std::runtime_error(name.toStdString() + " not found (package mariadb-server)");
    return path;
}

// The OS picks the port for a listener bound to port 0, and the probe releases it on return.
// Another process can take it before mariadbd binds it, and the constructor's three attempts cover
// that case.
int freePort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        throw std::runtime_error("no free port on 127.0.0.1");
    return probe.serverPort();
}

// Small and quick: a test server keeps little and need not survive a crash.
QStringList engineOptions()
{
    // The same list goes to mariadb-install-db and to every mariadbd start, so both steps see the
    // same InnoDB settings.
    return {QStringLiteral("--innodb-log-file-size=4M"), QStringLiteral("--innodb-buffer-pool-size=16M"),
            QStringLiteral("--innodb-flush-method=nosync"), QStringLiteral("--innodb-flush-log-at-trx-commit=0"),
            QStringLiteral("--skip-log-bin")};
}

// Added to both the install step and every server start, so both run as the same user.
QStringList userOption()
{
    // mariadbd refuses to run as root unless told so.
    return geteuid() == 0 ? QStringList{QStringLiteral("--user=root")} : QStringList{};
}

} // namespace

MariaDbServer::MariaDbServer(const QStringList& options) : options_(options)
{
    if (!dir_.isValid())
        throw std::runtime_error("no temporary folder for the server");
    QProcess install;
    install.setProcessChannelMode(QProcess::MergedChannels);
    install.start(program(QStringLiteral("mariadb-install-db")),
                  QStringList{QStringLiteral("--no-defaults"), QStringLiteral("--datadir=") + dir_.filePath("data"),
                              QStringLiteral("--auth-root-authentication-method=normal"),
                              QStringLiteral("--skip-test-db"),
                              // Servers made side by side must not share
                              // their temporary tables' folder.
                              QStringLiteral("--tmpdir=") + dir_.path()} +
                      userOption() + engineOptions());
    // Fails on a 60 s timeout, a crash or a nonzero exit code. With merged channels, readAll()
    // puts both output streams into the message.
    if (!install.waitForFinished(60000) || install.exitStatus() != QProcess::NormalExit || install.exitCode() != 0)
        throw std::runtime_error("mariadb-install-db failed: " + install.readAll().toStdString());

    // Each attempt asks for a new free port, because a failed start may mean the previous port was
    // taken.
    for (int attempt = 0; attempt < 3; ++attempt)
        if (start(freePort()))
            return;
    throw std::runtime_error("mariadbd did not start:\n" + log().toStdString());
}

MariaDbServer::~MariaDbServer() { stop(); }

// Returns true only when mariadbd is running and a TCP connection to the port succeeds within
// about 20 s. port_ is set only then, so a failed attempt leaves the earlier value.
bool MariaDbServer::start(int port)
{
    stop();
    QFile::remove(dir_.filePath("error.log"));
    server_ = std::make_unique<QProcess>();
    server_->setProcessChannelMode(QProcess::MergedChannels);
    // Output is discarded; the server's messages reach error.log through --log-error instead.
    server_->setStandardOutputFile(QProcess::nullDevice());
    server_->start(program(QStringLiteral("mariadbd")),
                   QStringList{QStringLiteral("--no-defaults"), QStringLiteral("--datadir=") + dir_.filePath("data"),
                               QStringLiteral("--socket=") + dir_.filePath("server.sock"),
                               QStringLiteral("--pid-file=") + dir_.filePath("server.pid"),
                               QStringLiteral("--log-error=") + dir_.filePath("error.log"),
                               QStringLiteral("--tmpdir=") + dir_.path(), QStringLiteral("--bind-address=127.0.0.1"),
                               QStringLiteral("--port=%1").arg(port), QStringLiteral("--skip-grant-tables"),
                               QStringLiteral("--character-set-server=utf8mb4"),
                               QStringLiteral("--collation-server=utf8mb4_general_ci")} +
                       userOption() + engineOptions() + options_);
    if (!server_->waitForStarted(10000))
        return false;
    QElapsedTimer clock;
    clock.start();
    // Each round takes at most about 250 ms (a 200 ms connect wait plus a 50 ms pause). A server
    // process that exits ends the loop early and start() returns false.
    while (clock.elapsed() < 20000 && server_->state() == QProcess::Running) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, quint16(port));
        if (socket.waitForConnected(200)) {
            port_ = port;
            return true;
        }
        QThread::msleep(50);
    }
    return false;
}

// Does nothing when no process is held. Otherwise it asks the process to end and waits up to 15 s,
// then kills it and waits up to 5 s more. server_ is null afterwards, so pid() returns 0.
void MariaDbServer::stop()
{
    if (!server_)
        return;
    if (server_->state() != QProcess::NotRunning) {
        server_->terminate();
        if (!server_->waitForFinished(15000)) {
            server_->kill();
            server_->waitForFinished(5000);
        }
    }
    server_.reset();
}

QString MariaDbServer::log() const
{
    QFile file(dir_.filePath("error.log"));
    // Empty when the file cannot be opened, for example when mariadbd never wrote it.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QString MariaDbServer::clientQuery(const QString& sql, const QString& database) const
{
    QProcess client;
    QStringList arguments{QStringLiteral("--no-defaults"),         QStringLiteral("--host=127.0.0.1"),
                          QStringLiteral("--port=%1").arg(port_),   QStringLiteral("--user=root"),
                          QStringLiteral("--default-character-set=utf8mb4"), QStringLiteral("--batch"),
                          QStringLiteral("--skip-column-names"),    QStringLiteral("--raw"),
                          QStringLiteral("--local-infile=1"),
                          QStringLiteral("--execute=") + sql};
    // Given as the client's positional argument, so it becomes the default database; when it is
    // empty the SQL must name its database itself.
    if (!database.isEmpty())
        arguments << database;
    client.start(program(QStringLiteral("mariadb")), arguments);
    if (!client.waitForFinished(30000) || client.exitStatus() != QProcess::NormalExit || client.exitCode() != 0)
        throw std::runtime_error("mariadb client failed: " + client.readAllStandardError().toStdString());
    return QString::fromUtf8(client.readAllStandardOutput());
}

void MariaDbServer::createDatabase(const QString& name, const QString& charset) const
{
    // The default argument asks for utf8mb4. Only an empty charset takes the server's own set,
    // which follows any --character-set-server given in options_.
    if (charset.isEmpty())
        clientQuery(QStringLiteral("CREATE DATABASE `%1`").arg(name));
    else
        clientQuery(QStringLiteral("CREATE DATABASE `%1` CHARACTER SET %2").arg(name, charset));
}

} // namespace velmora::test
