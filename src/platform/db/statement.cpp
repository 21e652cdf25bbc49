/*
 * Wraps one prepared SQLite statement: the constructor compiles the text, the bind methods fill
 * parameters by number or name, step() moves through the result rows, and the column readers
 * convert values in the current row. Engine failures from binding and stepping go through fail(),
 * which throws DbError carrying the engine's message, the result code and the statement's text.
 * Text bound through bindText is encoded into per-parameter buffers owned by the object, so the
 * engine reads it without a copy; those buffers move with the statement. After a run, reset() is
 * needed before stepping again.
 */
#include "statement.h"

#include "day_numbers.h"
#include "db_error.h"

#include <QStringEncoder>

#include <sqlite3.h>

namespace velmora::db {

Statement::Statement(sqlite3* db, const QString& sql) : db_(db), sql_(sql)
{
    const QByteArray utf8 = sql.toUtf8();
    const int rc = sqlite3_prepare_v2(db_, utf8.constData(), int(utf8.size()), &stmt_, nullptr);
    if (rc != SQLITE_OK)
        fail(rc);
    // A text of only whitespace or comments prepares with SQLITE_OK but yields no statement; it is
    // refused here so that no later call works on a null handle.
    if (!stmt_)
        throw DbError(QStringLiteral("Пустой текст запроса: ") + sql);
}

Statement::Statement(Statement&& other) noexcept
    : db_(other.db_), stmt_(other.stmt_), sql_(std::move(other.sql_)), textBuffers_(std::move(other.textBuffers_))
{
    // The moved-from object keeps db_ but holds no statement, so its destructor passes null to
    // sqlite3_finalize, which the engine treats as a no-op.
    other.stmt_ = nullptr;
}

Statement& Statement::operator=(Statement&& other) noexcept
{
    if (this != &other) {
        // The old statement is finalised before the buffers it may still read are replaced by the
        // other object's buffers.
        sqlite3_finalize(stmt_);
        db_ = other.db_;
        stmt_ = other.stmt_;
        sql_ = std::move(other.sql_);
        textBuffers_ = std::move(other.textBuffers_);
        other.stmt_ = nullptr;
    }
    return *this;
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

void Statement::fail(int rc) const
{
    throw DbError(QString::fromUtf8(sqlite3_errmsg(db_)), rc, sql_);
}

int Statement::parameterCount() const { return sqlite3_bind_parameter_count(stmt_); }

QString Statement::parameterName(int index) const
{
    return QString::fromUtf8(sqlite3_bind_parameter_name(stmt_, index));
}

bool Statement::hasParameter(const QString& name) const
{
    // Names may be given with or without the leading colon: both "id" and ":id" look up ":id".
    const QByteArray key = (name.startsWith(u':') ? name : u':' + name).toUtf8();
    return sqlite3_bind_parameter_index(stmt_, key.constData()) > 0;
}

Statement& Statement::bind(const QString& name, const QVariant& value)
{
    const QByteArray key = (name.startsWith(u':') ? name : u':' + name).toUtf8();
    const int index = sqlite3_bind_parameter_index(stmt_, key.constData());
    if (index == 0)
        throw DbError(QStringLiteral("Параметр %1 не найден в запросе\n%2").arg(name, sql_));
    return bind(index, value);
}

Statement& Statement::bind(int index, const QVariant& value)
{
    // Both an invalid QVariant and a null one of any type bind SQL NULL.
    if (!value.isValid() || value.isNull())
        return bindNull(index);
    switch (value.typeId()) {
    case QMetaType::Bool:
        return bindInt(index, value.toBool() ? 1 : 0);
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::ULongLong:
        return bindInt(index, value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return bindDouble(index, value.toDouble());
    case QMetaType::QDate:
        // A date binds as the integer that dayNumber gives, and a date-time as the double that
        // dayNumberTime gives.
        return bindInt(index, dayNumber(value.toDate()));
    case QMetaType::QDateTime:
        return bindDouble(index, dayNumberTime(value.toDateTime()));
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        // SQLITE_TRANSIENT makes the engine copy the blob, because `bytes` goes out of scope on
        // return.
        const int rc = sqlite3_bind_blob(stmt_, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
        if (rc != SQLITE_OK)
            fail(rc);
        return *this;
    }
    default:
        // Any other type, strings included, binds as its toString() text, so an empty string stays
        // '' rather than NULL.
        return bindText(index, value.toString());
    }
}

Statement& Statement::bindText(int index, const QString& value)
{
    // The range is checked before textBuffers_ grows, so a wrong index throws SQLITE_RANGE instead
    // of sizing a buffer for it.
    if (index < 1 || index > sqlite3_bind_parameter_count(stmt_))
        throw DbError(QStringLiteral("Нет параметра с номером %1\n%2").arg(index).arg(sql_), SQLITE_RANGE);
    if (value.isEmpty()) {
        // An empty text, never NULL.
        const int rc = sqlite3_bind_text(stmt_, index, "", 0, SQLITE_STATIC);
        if (rc != SQLITE_OK)
            fail(rc);
        return *this;
    }
    // Buffers grow to the highest parameter number bound; for example, binding parameter 3 first
    // creates three buffers, of which only the third is filled.
    if (textBuffers_.size() < size_t(index))
        textBuffers_.resize(size_t(index));
    // The engine reads the buffer in place (SQLITE_STATIC) until the
    // parameter is bound again or the statement is finalised; the buffer is
    // only rewritten by the next bind of the same parameter.
    QByteArray& buffer = textBuffers_[size_t(index - 1)];
    QStringEncoder encoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    // requiredSpace is an upper bound on the UTF-8 bytes needed. The buffer only grows, so a
    // shorter text reuses it, and the bound length is measured to `end`, not to buffer.size().
    const qsizetype space = encoder.requiredSpace(value.size());
    if (buffer.size() < space)
        buffer.resize(space);
    const char* end = encoder.appendToBuffer(buffer.data(), value);
    const int rc = sqlite3_bind_text(stmt_, index, buffer.constData(), int(end - buffer.constData()), SQLITE_STATIC);
    if (rc != SQLITE_OK)
        fail(rc);
    return *this;
}

Statement& Statement::bindUtf8(int index, std::string_view value)
{
    if (index < 1 || index > sqlite3_bind_parameter_count(stmt_))
        throw DbError(QStringLiteral("Нет параметра с номером %1\n%2").arg(index).arg(sql_), SQLITE_RANGE);
    // An empty text, never NULL: the data pointer of an empty view may be null.
    const char* data = value.empty() ? "" : value.data();
    // The bytes are not copied (SQLITE_STATIC), so the caller must keep them alive until the
    // parameter is bound again or the statement is finalised.
    const int rc = sqlite3_bind_text(stmt_, index, data, int(value.size()), SQLITE_STATIC);
    if (rc != SQLITE_OK)
        fail(rc);
    return *this;
}

Statement& Statement::bindDouble(int index, double value)
{
    const int rc = sqlite3_bind_double(stmt_, index, value);
    if (rc != SQLITE_OK)
        fail(rc);
    return *this;
}

Statement& Statement::bindInt(int index, qint64 value)
{
    const int rc = sqlite3_bind_int64(stmt_, index, value);
    if (rc != SQLITE_OK)
        fail(rc);
    return *this;
}

Statement& Statement::bindNull(int index)
{
    const int rc = sqlite3_bind_null(stmt_, index);
    if (rc != SQLITE_OK)
        fail(rc);
    return *this;
}

bool Statement::step()
{
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // The statement is reset before the throw so that it can be run again; fail() never returns.
    sqlite3_reset(stmt_);
    fail(rc);
}

// Runs to SQLITE_DONE and discards any rows. It does not reset, so a repeat run needs reset()
// first, as the schema-collation loop does after each execute().
void Statement::execute()
{
    while (step()) {
    }
}

// The bindings are kept; clearBindings() is what sets them all to NULL.
void Statement::reset() { sqlite3_reset(stmt_); }

void Statement::clearBindings() { sqlite3_clear_bindings(stmt_); }

int Statement::columnCount() const { return sqlite3_column_count(stmt_); }

QString Statement::columnName(int column) const
{
    return QString::fromUtf8(sqlite3_column_name(stmt_, column));
}

QVariant Statement::value(int column) const
{
    // The type is that of the value in the current row, not the column's declared type, so one
    // column may give different QVariant types from row to row.
    switch (sqlite3_column_type(stmt_, column)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(stmt_, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(stmt_, column));
    case SQLITE_TEXT:
        return QVariant(text(column));
    case SQLITE_BLOB: {
        const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt_, column));
        return QVariant(QByteArray(data, sqlite3_column_bytes(stmt_, column)));
    }
    default:
        return QVariant();
    }
}

QString Statement::text(int column) const
{
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    // The byte count is read after sqlite3_column_text, so it is the length of the UTF-8 form; a
    // NULL value gives a null QString.
    return data ? QString::fromUtf8(data, sqlite3_column_bytes(stmt_, column)) : QString();
}

std::string_view Statement::utf8(int column) const
{
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    // The view points into the engine's row memory and stays valid only until the next step, reset
    // or finalise.
    return data ? std::string_view(data, size_t(sqlite3_column_bytes(stmt_, column))) : std::string_view();
}

double Statement::number(int column) const { return sqlite3_column_double(stmt_, column); }

qint64 Statement::integer(int column) const { return sqlite3_column_int64(stmt_, column); }

bool Statement::isNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

} // namespace velmora::db
