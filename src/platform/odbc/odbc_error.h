#pragma once

#include <QString>

#include <stdexcept>

namespace velmora::odbc {

// Every failure of the ODBC layer. The message holds the driver's and the
// server's diagnostics (one per line, CR as the line break), followed by the
// statement when there is one.
class OdbcError : public std::runtime_error {
public:
    explicit OdbcError(const QString& message, const QString& sqlState = {}, int nativeError = 0)
        : std::runtime_error(message.toStdString()), sqlState_(sqlState), nativeError_(nativeError)
    {
    }

    QString message() const { return QString::fromStdString(what()); }
    // The SQLSTATE of the first diagnostic ("42S02"); empty for the layer's
    // own errors.
    QString sqlState() const { return sqlState_; }
    // The server's own error number of the first diagnostic (MariaDB's 2013
    // for a connection lost during a statement); 0 when there is none.
    int nativeError() const { return nativeError_; }

private:
    QString sqlState_;
    int nativeError_;
};

} // namespace velmora::odbc
