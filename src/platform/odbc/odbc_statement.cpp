/*
 * Wraps one ODBC statement handle: the constructor prepares a statement or runs it at once,
 * execute() runs a prepared one alone or for a whole ParameterBatch bound as column-wise arrays,
 * and step() fetches the next row into row_, which value() reads. After each run describeColumns()
 * records each column's name and a ColumnKind that decides how step() reads it. The object owns
 * the handle: a move hands it on and leaves the source without one, and the destructor frees it.
 * Failures throw OdbcError carrying the handle's diagnostics and the statement's text.
 */
#include "odbc_statement.h"

#include "odbc_handles.h"

#include <utility>

namespace velmora::odbc {

using namespace detail;

namespace {

// The three ways step() reads a column: as a 64-bit integer, as a double, or as wide text for
// every other SQL type.
enum ColumnKind { TextColumn = 0, IntegerColumn = 1, DoubleColumn = 2 };

ColumnKind kindOf(SQLSMALLINT sqlType)
{
    switch (sqlType) {
    case SQL_TINYINT:
    case SQL_SMALLINT:
    case SQL_INTEGER:
    case SQL_BIGINT:
    case SQL_BIT:
        return IntegerColumn;
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE:
    // DECIMAL and NUMERIC values arrive as doubles, with a double's precision.
    case SQL_DECIMAL:
    case SQL_NUMERIC:
        return DoubleColumn;
    default:
        return TextColumn;
    }
}

// Text arrays: every element as wide as the longest text of the batch, so
// nothing is cut here; a value too long for its column reaches the server,
// which refuses it. Each fills `buffer` and the lengths of the values that
// are not NULL, and gives the element's width in characters.
qsizetype fillWideTexts(const std::vector<QString>& texts, const std::vector<bool>& isNull, size_t size,
                        std::vector<char16_t>& buffer, std::vector<SQLLEN>& length)
{
    // Starting at 1 gives a batch of only empty or NULL texts a column size of one. For "ab" and
    // "xyz", widest is 3 and the stride 4, so row 1 starts at element 4.
    qsizetype widest = 1;
    for (size_t r = 0; r < size; ++r)
        widest = qMax(widest, texts[r].size());
    const qsizetype stride = widest + 1;
    // The buffer is zeroed first, so every element ends in NUL and a NULL row's element stays
    // empty.
    buffer.assign(size_t(stride) * size, u'\0');
    for (size_t r = 0; r < size; ++r) {
        if (isNull[r])
            continue;
        const QString& text = texts[r];
        std::copy(text.utf16(), text.utf16() + text.size(), buffer.begin() + qsizetype(r) * stride);
        // SQL_C_WCHAR lengths are in bytes: "xyz" gives 6. NULL rows keep the SQL_NULL_DATA the
        // caller set.
        length[r] = SQLLEN(text.size() * sizeof(char16_t));
    }
    return widest;
}

qsizetype fillUtf8Texts(const std::vector<QString>& texts, const std::vector<bool>& isNull, size_t size,
                        std::vector<char>& buffer, std::vector<SQLLEN>& length)
{
    std::vector<QByteArray> bytes(size);
    qsizetype widest = 1;
    for (size_t r = 0; r < size; ++r) {
        if (isNull[r])
            continue;
        bytes[r] = texts[r].toUtf8();
        // Widths are in UTF-8 bytes here, so "ёж" counts 4; NULL rows add nothing to the width.
        widest = qMax(widest, bytes[r].size());
    }
    const qsizetype stride = widest + 1;
    buffer.assign(size_t(stride) * size, '\0');
    for (size_t r = 0; r < size; ++r) {
        if (isNull[r])
            continue;
        std::copy(bytes[r].cbegin(), bytes[r].cend(), buffer.begin() + qsizetype(r) * stride);
        length[r] = SQLLEN(bytes[r].size());
    }
    return widest;
}

} // namespace

Statement::Statement(void* connection, const QString& sql, bool run, bool utf8Texts)
    : sql_(sql), utf8Texts_(utf8Texts)
{
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    // No statement handle exists yet, so the diagnostics come from the connection.
    if (!succeeded(SQLAllocHandle(SQL_HANDLE_STMT, SQLHDBC(connection), &stmt)))
        detail::fail(SQL_HANDLE_DBC, SQLHDBC(connection), QStringLiteral("Не удалось создать запрос ODBC"), sql);
    // Stored before the run so that fail() reads the statement's diagnostics from it.
    stmt_ = stmt;
    const SQLRETURN rc = run ? SQLExecDirectW(stmt, const_cast<SQLWCHAR*>(wide(sql)), SQL_NTS)
                             : SQLPrepareW(stmt, const_cast<SQLWCHAR*>(wide(sql)), SQL_NTS);
    // SQL_NO_DATA, as from an UPDATE or DELETE that touches no rows, is not a failure.
    if (!succeeded(rc) && rc != SQL_NO_DATA)
        fail(run ? QStringLiteral("Ошибка выполнения запроса") : QStringLiteral("Ошибка подготовки запроса"));
    if (run) {
        SQLLEN count = 0;
        // A driver that cannot report the count leaves rowsAffected_ at 0.
        rowsAffected_ = succeeded(SQLRowCount(stmt, &count)) ? count : 0;
        // Only a statement run at once has a result to describe here; a prepared one gets its
        // columns in execute().
        describeColumns();
    }
}

// other.stmt_ is set to null so its destructor does not free the handle this object now owns.
Statement::Statement(Statement&& other) noexcept
    : stmt_(std::exchange(other.stmt_, nullptr)), sql_(std::move(other.sql_)), columns_(std::move(other.columns_)),
      row_(std::move(other.row_)), rowsAffected_(other.rowsAffected_), utf8Texts_(other.utf8Texts_)
{
}

Statement& Statement::operator=(Statement&& other) noexcept
{
    if (this != &other) {
        // The handle held so far is freed before the other's is taken; a move into itself changes
        // nothing.
        if (stmt_)
            SQLFreeHandle(SQL_HANDLE_STMT, stmt_);
        stmt_ = std::exchange(other.stmt_, nullptr);
        sql_ = std::move(other.sql_);
        columns_ = std::move(other.columns_);
        row_ = std::move(other.row_);
        rowsAffected_ = other.rowsAffected_;
        utf8Texts_ = other.utf8Texts_;
    }
    return *this;
}

Statement::~Statement()
{
    if (stmt_)
        SQLFreeHandle(SQL_HANDLE_STMT, stmt_);
}

void Statement::fail(const QString& what) const { detail::fail(SQL_HANDLE_STMT, stmt_, what, sql_); }

void Statement::describeColumns()
{
    // Cleared first, so a statement without a result set has no columns and step() returns false.
    columns_.clear();
    SQLSMALLINT count = 0;
    if (!succeeded(SQLNumResultCols(stmt_, &count)))
        fail(QStringLiteral("Ошибка чтения результата запроса"));
    for (SQLSMALLINT i = 1; i <= count; ++i) {
        SQLWCHAR name[256] = {};
        SQLSMALLINT nameLength = 0, type = 0, digits = 0, nullable = 0;
        SQLULEN size = 0;
        if (!succeeded(SQLDescribeColW(stmt_, i, name, 256, &nameLength, &type, &size, &digits, &nullable)))
            fail(QStringLiteral("Ошибка чтения результата запроса"));
        // nameLength is the name's full length, which can exceed the buffer, so at most the 255
        // characters before the NUL are taken.
        columns_.push_back({fromWide(name, qMin<SQLSMALLINT>(nameLength, 255)), kindOf(type)});
    }
}

void Statement::execute()
{
    // Closes the cursor of an earlier run; SQLExecute on a statement with an open cursor fails.
    SQLFreeStmt(stmt_, SQL_CLOSE);
    const SQLRETURN rc = SQLExecute(stmt_);
    if (!succeeded(rc) && rc != SQL_NO_DATA)
        fail(QStringLiteral("Ошибка выполнения запроса"));
    SQLLEN count = 0;
    rowsAffected_ = succeeded(SQLRowCount(stmt_, &count)) ? count : 0;
    describeColumns();
}

void Statement::execute(const ParameterBatch& rows)
{
    const SQLULEN size = SQLULEN(rows.size());
    // An empty batch sends nothing to the server.
    if (size == 0) {
        rowsAffected_ = 0;
        return;
    }
    SQLFreeStmt(stmt_, SQL_CLOSE);
    // Drops the bindings of earlier runs before new arrays are bound.
    SQLFreeStmt(stmt_, SQL_RESET_PARAMS);

    // Column-wise arrays: one buffer of values and one of lengths per column.
    std::vector<std::vector<SQLLEN>> lengths(rows.columnCount(), std::vector<SQLLEN>(size));
    std::vector<std::vector<char16_t>> wide(rows.columnCount());
    std::vector<std::vector<char>> narrow(rows.columnCount());
    // Statuses start as SQL_PARAM_UNUSED, so rows the driver never reached are not taken for
    // errors.
    std::vector<SQLUSMALLINT> status(size, SQL_PARAM_UNUSED);
    SQLULEN processed = 0;

    // The driver reads values column by column, size rows per execution, and writes each row's
    // status and the count of rows processed into the locals below.
    SQLSetStmtAttr(stmt_, SQL_ATTR_PARAM_BIND_TYPE, SQLPOINTER(SQL_PARAM_BIND_BY_COLUMN), 0);
    SQLSetStmtAttr(stmt_, SQL_ATTR_PARAMSET_SIZE, SQLPOINTER(size), 0);
    SQLSetStmtAttr(stmt_, SQL_ATTR_PARAM_STATUS_PTR, status.data(), 0);
    SQLSetStmtAttr(stmt_, SQL_ATTR_PARAMS_PROCESSED_PTR, &processed, 0);

    for (int c = 0; c < rows.columnCount(); ++c) {
        const ParameterBatch::Column& column = rows.columns_[c];
        std::vector<SQLLEN>& length = lengths[c];
        for (SQLULEN r = 0; r < size; ++r)
            length[r] = column.isNull[r] ? SQL_NULL_DATA : 0;
        SQLRETURN rc = SQL_ERROR;
        switch (column.type) {
        case ParameterType::Integer:
            rc = SQLBindParameter(stmt_, SQLUSMALLINT(c + 1), SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0,
                                  const_cast<qint64*>(column.integers.data()), sizeof(qint64), length.data());
            break;
        case ParameterType::Double:
            // 15 is the column size given for the double values.
            rc = SQLBindParameter(stmt_, SQLUSMALLINT(c + 1), SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 15, 0,
                                  const_cast<double*>(column.doubles.data()), sizeof(double), length.data());
            break;
        case ParameterType::Text:
            if (utf8Texts_) {
                // UTF-8 in the session's own character set: the driver hands
                // the bytes on as they are rather than converting each value.
                const qsizetype widest = fillUtf8Texts(column.texts, column.isNull, size, narrow[c], length);
                // Column size is the widest text in bytes and each element takes one byte more for
                // its NUL: a widest of 3 gives elements 4 bytes apart.
                rc = SQLBindParameter(stmt_, SQLUSMALLINT(c + 1), SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR,
                                      SQLULEN(widest), 0, narrow[c].data(), SQLLEN(widest + 1), length.data());
            } else {
                const qsizetype widest = fillWideTexts(column.texts, column.isNull, size, wide[c], length);
                // The buffer length is in bytes: a widest of 3 gives (3 + 1) * 2 = 8 bytes per
                // element.
                rc = SQLBindParameter(stmt_, SQLUSMALLINT(c + 1), SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR,
                                      SQLULEN(widest), 0, wide[c].data(), SQLLEN((widest + 1) * sizeof(char16_t)),
                                      length.data());
            }
            break;
        }
        if (!succeeded(rc))
            fail(QStringLiteral("Ошибка передачи параметров запроса"));
    }

    const SQLRETURN rc = SQLExecute(stmt_);
    // Taken before the arrays go away; the statement must not point at them.
    QString message;
    QString state;
    int nativeError = 0;
    const bool failed = !succeeded(rc) && rc != SQL_NO_DATA;
    // Diagnostics are also read on SQL_SUCCESS_WITH_INFO, because a row can be marked as failed
    // while the whole run returns with info.
    if (failed || rc == SQL_SUCCESS_WITH_INFO)
        message = diagnostics(SQL_HANDLE_STMT, stmt_, &state, &nativeError);
    SQLLEN count = 0;
    rowsAffected_ = succeeded(SQLRowCount(stmt_, &count)) ? count : 0;
    qsizetype badRow = -1;
    // The first row the driver marked as failed, counted from 0; -1 when none.
    for (SQLULEN r = 0; r < size; ++r)
        if (status[r] == SQL_PARAM_ERROR) {
            badRow = qsizetype(r);
            break;
        }
    // The bound arrays are locals that go away on return, so the bindings, the batch size and both
    // result pointers are reset before anything is thrown.
    SQLFreeStmt(stmt_, SQL_RESET_PARAMS);
    SQLSetStmtAttr(stmt_, SQL_ATTR_PARAMSET_SIZE, SQLPOINTER(1), 0);
    SQLSetStmtAttr(stmt_, SQL_ATTR_PARAM_STATUS_PTR, nullptr, 0);
    SQLSetStmtAttr(stmt_, SQL_ATTR_PARAMS_PROCESSED_PTR, nullptr, 0);

    if (failed || badRow >= 0) {
        QString what = QStringLiteral("Ошибка выполнения запроса");
        if (badRow >= 0)
            what += QStringLiteral(" (строка %1 из %2)").arg(badRow + 1).arg(size);
        // Same layout as detail::fail: the words, the diagnostics when there are any, then the
        // statement, separated by CR.
        throw OdbcError(what + (message.isEmpty() ? QString() : u'\r' + message) + u'\r' + sql_, state, nativeError);
    }
}

qint64 Statement::rowsAffected() const { return rowsAffected_; }

bool Statement::step()
{
    // Cleared first, so after the last row value() returns a null QVariant.
    row_.clear();
    // Without columns there is no cursor to fetch from.
    if (columns_.empty())
        return false;
    const SQLRETURN rc = SQLFetch(stmt_);
    if (rc == SQL_NO_DATA)
        return false;
    if (!succeeded(rc))
        fail(QStringLiteral("Ошибка чтения результата запроса"));
    for (int c = 0; c < int(columns_.size()); ++c) {
        const SQLUSMALLINT number = SQLUSMALLINT(c + 1);
        SQLLEN indicator = 0;
        switch (columns_[c].kind) {
        case IntegerColumn: {
            qint64 value = 0;
            if (!succeeded(SQLGetData(stmt_, number, SQL_C_SBIGINT, &value, sizeof value, &indicator)))
                fail(QStringLiteral("Ошибка чтения результата запроса"));
            row_ << (indicator == SQL_NULL_DATA ? QVariant() : QVariant(value));
            break;
        }
        case DoubleColumn: {
            double value = 0;
            if (!succeeded(SQLGetData(stmt_, number, SQL_C_DOUBLE, &value, sizeof value, &indicator)))
                fail(QStringLiteral("Ошибка чтения результата запроса"));
            row_ << (indicator == SQL_NULL_DATA ? QVariant() : QVariant(value));
            break;
        }
        default: {
            // Long texts arrive in parts, each ending with its own NUL.
            QString text;
            // 4096 wide characters per call, one of them taken by the driver's NUL.
            std::vector<SQLWCHAR> buffer(4096);
            for (;;) {
                const SQLRETURN got = SQLGetData(stmt_, number, SQL_C_WCHAR, buffer.data(),
                                                 SQLLEN(buffer.size() * sizeof(SQLWCHAR)), &indicator);
                if (got == SQL_NO_DATA)
                    break;
                if (!succeeded(got))
                    fail(QStringLiteral("Ошибка чтения результата запроса"));
                // A NULL column ends the loop at once and becomes a null QVariant below.
                if (indicator == SQL_NULL_DATA)
                    break;
                // Each part holds at most 4095 characters before its NUL.
                const qsizetype whole = buffer.size() - 1;
                // indicator gives the bytes still left before this call: a 10000-character text
                // reads 4095, then 4095, then the last 1810; SQL_NO_TOTAL means a full part.
                const qsizetype part = indicator == SQL_NO_TOTAL ? whole
                                                                 : qMin<qsizetype>(indicator / sizeof(SQLWCHAR), whole);
                text += fromWide(buffer.data(), part);
                // SQL_SUCCESS marks the last part; SQL_SUCCESS_WITH_INFO means the text was cut
                // and more follows.
                if (got == SQL_SUCCESS)
                    break;
            }
            row_ << (indicator == SQL_NULL_DATA ? QVariant() : QVariant(text));
        }
        }
    }
    return true;
}

int Statement::columnCount() const { return int(columns_.size()); }

QString Statement::columnName(int column) const
{
    return column >= 0 && column < columnCount() ? columns_[column].name : QString();
}

// A column outside the current row, or any column before the first step(), gives a null QVariant.
QVariant Statement::value(int column) const { return column >= 0 && column < row_.size() ? row_[column] : QVariant(); }

} // namespace velmora::odbc
