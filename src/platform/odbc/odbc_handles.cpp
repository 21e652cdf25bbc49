/*
 * Turns the diagnostic records of an ODBC handle into the text of an OdbcError: diagnostics reads
 * the records in order, and fail puts the caller's words first, the records after them and the
 * statement last, then throws.
 */
#include "odbc_handles.h"

#include <QStringList>

namespace velmora::odbc::detail {

QString diagnostics(SQLSMALLINT handleType, SQLHANDLE handle, QString* firstState, int* firstNativeError)
{
    QStringList lines;
    // Records are numbered from 1; the first call that does not succeed, such as the SQL_NO_DATA
    // after the last record, ends the loop.
    for (SQLSMALLINT record = 1;; ++record) {
        SQLWCHAR state[6] = {};
        SQLINTEGER nativeError = 0;
        std::vector<SQLWCHAR> text(1024);
        SQLSMALLINT length = 0;
        const SQLRETURN rc = SQLGetDiagRecW(handleType, handle, record, state, &nativeError, text.data(),
                                            SQLSMALLINT(text.size()), &length);
        if (!succeeded(rc))
            break;
        const QString sqlState = fromWide(state, 5);
        if (record == 1 && firstNativeError)
            *firstNativeError = int(nativeError);
        if (firstState && firstState->isEmpty())
            *firstState = sqlState;
        // length counts every character the driver had, which can exceed the buffer, so the text
        // is cut to the 1023 characters that fit before its NUL.
        lines << QStringLiteral("[%1] %2").arg(sqlState, fromWide(text.data(), qMin<qsizetype>(length, text.size() - 1)));
    }
    return lines.join(u'\r');
}

void fail(SQLSMALLINT handleType, SQLHANDLE handle, const QString& what, const QString& sql)
{
    QString state;
    int nativeError = 0;
    QString message = handle ? diagnostics(handleType, handle, &state, &nativeError) : QString();
    message = message.isEmpty() ? what : what + u'\r' + message;
    if (!sql.isEmpty())
        message += u'\r' + sql;
    throw OdbcError(message, state, nativeError);
}

} // namespace velmora::odbc::detail
