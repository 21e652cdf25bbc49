#pragma once

#include "odbc_statement.h"

#include <QString>
#include <QVariant>

namespace velmora::odbc {

// How a connection is made. The keys go after the caller's in the
// connection string, so they are the ones in force.
struct ConnectOptions {
    // Seconds to log in.
    int loginTimeout = 15;
    // Seconds each read from and write to the server may wait; 0: as long
    // as it takes. A server that stops answering then fails the statement
    // (MariaDB's driver keys READ_TIMEOUT and WRITE_TIMEOUT), and the
    // connection is lost.
    int readWriteTimeout = 0;
    // The session's character set (MariaDB's driver key CHARSET); empty:
    // the driver's own.
    QString charset;
};

// One connection through the unixODBC driver manager, with its own
// environment; disconnected and freed by its destructor. Statements made
// from it must not outlive it.
class Connection {
public:
    Connection();
    // Connects at once (see open).
    explicit Connection(const QString& connectionString);
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection();

    // Connects without prompting, by an ODBC connection string
    // ("DSN=name;UID=...", or "DRIVER=...;SERVER=..."); an ADO string is
    // first made one by OdbcConnectionString. Throws OdbcError with the
    // driver's diagnostics. An open connection is closed first.
    void open(const QString& connectionString, const ConnectOptions& options = {});
    void close();
    bool isOpen() const { return connected_; }

    // Runs one statement that returns no rows; the number of rows changed.
    qint64 exec(const QString& sql);
    // Prepares a statement to run with Statement::execute.
    Statement prepare(const QString& sql);
    // Runs a statement whose rows are read with Statement::step.
    Statement query(const QString& sql);
    // The first column of the first row; invalid when there is none.
    QVariant scalar(const QString& sql);

private:
    void requireOpen() const;

    void* env_ = nullptr; // SQLHENV
    void* dbc_ = nullptr; // SQLHDBC
    bool connected_ = false;
    bool utf8Texts_ = false; // texts of parameter arrays go as UTF-8 bytes
};

} // namespace velmora::odbc
