/*
 * Turns a failure into the text the user is shown: for a database error, a Russian reason chosen
 * by the engine's primary result code, followed by the engine's own message when that adds
 * anything.
 */
#include "db_error_text.h"

#include "db_error.h"
#include "platform/files/error_text.h"

#include <sqlite3.h>

namespace velmora::db {

namespace {

bool hasCyrillic(const QString& text)
{
    for (const QChar c : text)
        if (c.script() == QChar::Script_Cyrillic)
            return true;
    return false;
}

} // namespace

QString failureReason(int code)
{
    // Masking with 0xff drops the extended part of a result code, so SQLITE_IOERR_READ (266) falls
    // under SQLITE_IOERR (10); a code with no case here gives an empty reason.
    switch (code & 0xff) {
    case SQLITE_FULL: return QStringLiteral("Недостаточно места на диске");
    case SQLITE_READONLY: return QStringLiteral("Нет права записи в файл базы данных");
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB: return QStringLiteral("База данных повреждена");
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return QStringLiteral("База данных занята другой программой");
    case SQLITE_CANTOPEN: return QStringLiteral("Не удалось открыть файл базы данных");
    case SQLITE_IOERR: return QStringLiteral("Ошибка чтения или записи файла базы данных");
    case SQLITE_PERM:
    case SQLITE_AUTH: return QStringLiteral("Нет доступа к файлу базы данных");
    case SQLITE_NOMEM: return kOutOfMemoryText;
    case SQLITE_INTERRUPT: return QStringLiteral("Операция прервана");
    case SQLITE_CONSTRAINT: return QStringLiteral("Данные нарушают ограничение базы данных");
    case SQLITE_TOOBIG: return QStringLiteral("Слишком большое значение для базы данных");
    case SQLITE_SCHEMA:
    case SQLITE_ERROR: return QStringLiteral("Ошибка в запросе к базе данных");
    default: return QString();
    }
}

QString userErrorText(const std::exception& error)
{
    const auto* failure = dynamic_cast<const DbError*>(&error);
    // An exception that is not a DbError is left to the program's general ErrorText.
    if (!failure)
        return ErrorText(error);
    const QString text = failure->text();
    // A text containing Cyrillic is taken as the program's own message and shown alone; only other
    // texts get a reason put before them.
    if (hasCyrillic(text))
        return text;
    QString reason = failureReason(failure->code());
    if (reason.isEmpty())
        reason = QStringLiteral("Ошибка базы данных");
    // For example, a full disk with the engine text "database or disk is full" gives the reason, a
    // '\r', then that text; an empty text gives the reason alone.
    if (text.isEmpty() || text == reason)
        return reason;
    return reason + u'\r' + text;
}

} // namespace velmora::db
