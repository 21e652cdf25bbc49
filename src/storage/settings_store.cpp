/*
 * Stores named settings in a settings table, where each row has one column per value type, and
 * reads them back as typed values. A type name selects a TypeInfo whose name is also its column.
 * write converts the text first, then updates that column of the setting's first row or inserts a
 * new row with neutral values in the other columns. read takes the stored column, writing the
 * default first when the name is missing. It converts the stored value with typedValue and falls
 * back to the default on a database failure or on stored text that does not convert. The free
 * functions wrap a temporary SettingsStore around the given connection.
 */
#include "settings_store.h"

#include "platform/db/day_numbers.h"
#include "platform/db/db_error.h"
#include "value_helpers.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>

#include <cmath>
#include <optional>

namespace velmora {
namespace {

enum class Kind { Text, Integer, Double, Currency, Date, Boolean };

struct TypeInfo {
    const char* typeName; // also the column that holds the value
    Kind kind;
};

// The order matters: write binds placeholders ?2..?7 by position in this array, matching the
// column order of its INSERT.
constexpr TypeInfo kTypes[] = {
    {"TypeText", Kind::Text},         {"TypeInteger", Kind::Integer}, {"TypeDouble", Kind::Double},
    {"TypeCurrency", Kind::Currency}, {"TypeDate", Kind::Date},       {"TypeBoolean", Kind::Boolean},
};

// Type names are exact and case-sensitive.
const TypeInfo* findType(const QString& typeName)
{
    // Returns nullptr for an unknown name. write and read each check for this before going on.
    for (const TypeInfo& t : kTypes)
        if (typeName == QLatin1String(t.typeName))
            return &t;
    return nullptr;
}

// Marked noreturn so that parseDate can end on this call without a return statement.
[[noreturn]] void badValue(const QString& value, const QString& typeName)
{
    throw SettingsError(QStringLiteral("Значение \"%1\" не преобразуется в тип %2").arg(value, typeName));
}

// The text is trimmed and must be a whole number: " 7 " gives 7, while "1.5" or "7 шт" throw
// SettingsError.
qint64 parseInteger(const QString& text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    if (!ok)
        badValue(text, QStringLiteral("TypeInteger"));
    return value;
}

// A currency value keeps four decimals, rounded as every price is.
double roundCurrency(double value) { return RoundValue(4, value); }

// Dates as the program writes them (dd.MM.yyyy, optionally with a time),
// two-digit years, and ISO dates.
double parseDate(const QString& text)
{
    // Formats with a time are tried before date-only ones, and the first valid parse wins.
    const QString t = text.trimmed();
    static const char* const dateTimeFormats[] = {"dd.MM.yyyy H:mm:ss", "dd.MM.yyyy H:mm", "yyyy-MM-dd HH:mm:ss",
                                                  "yyyy-MM-ddTHH:mm:ss"};
    for (const char* format : dateTimeFormats) {
        const QDateTime dt = QDateTime::fromString(t, QLatin1String(format));
        if (dt.isValid())
            return db::dayNumberTime(dt);
    }
    static const char* const dateFormats[] = {"d.M.yyyy", "d.M.yy", "yyyy-MM-dd", "d/M/yyyy"};
    for (const char* format : dateFormats) {
        QDate date = QDate::fromString(t, QLatin1String(format));
        if (date.isValid()) {
            // Qt reads yy as 1900–1999, so "05.03.24" first gives 1924 and is moved to 2024, while
            // "05.03.87" stays 1987.
            if (QLatin1String(format) == QLatin1String("d.M.yy") && date.year() < 1950)
                date = date.addYears(100);
            return double(db::dayNumber(date));
        }
    }
    badValue(text, QStringLiteral("TypeDate"));
}

// Fills the columns of a new row that do not belong to its type. The date column gets today's day
// number rather than NULL.
QVariant neutralValue(Kind kind)
{
    switch (kind) {
    case Kind::Text: return QString(QLatin1String(""));
    case Kind::Integer: return qint64(0);
    case Kind::Double:
    case Kind::Currency: return 0.0;
    case Kind::Date: return double(db::dayNumber(QDate::currentDate()));
    case Kind::Boolean: return 0;
    }
    return {};
}

// A stored value as the variant of its type.
QVariant typedValue(Kind kind, const QVariant& stored)
{
    // NULL, or no value at all, reads as the type's empty value: "", 0, 0.0, an invalid QDateTime
    // or false.
    const bool null = !stored.isValid() || stored.isNull();
    switch (kind) {
    case Kind::Text:
        return null ? QString(QLatin1String("")) : stored.toString();
    case Kind::Integer:
        if (null)
            return qint64(0);
        // Text stored in a numeric column is parsed as a decimal and rounded half away from zero:
        // "12,6" gives 13.
        if (stored.typeId() == QMetaType::QString)
            return qint64(std::llround(parseDecimal(stored.toString())));
        return stored.toLongLong();
    case Kind::Double:
    case Kind::Currency:
        if (null)
            return 0.0;
        return stored.typeId() == QMetaType::QString ? parseDecimal(stored.toString()) : stored.toDouble();
    case Kind::Date:
        if (null)
            return QDateTime();
        // Text in the date column is read by parseDate, and a number is taken as a day number as
        // it stands.
        return db::dateTimeFromDayNumber(stored.typeId() == QMetaType::QString ? parseDate(stored.toString())
                                                                               : stored.toDouble());
    case Kind::Boolean:
        if (null)
            return false;
        if (stored.typeId() == QMetaType::QString)
            return parseBoolean(stored.toString());
        return stored.toDouble() != 0; // Jet's -1 reads as true too
    }
    return {};
}

// Turns the written text into the value the type's column holds. A boolean becomes 1 or 0, a date
// becomes a day number, and a currency is rounded to four decimals. Bad text throws SettingsError.
QVariant convert(const TypeInfo& type, const QString& value)
{
    switch (type.kind) {
    case Kind::Text: return value;
    case Kind::Integer: return parseInteger(value);
    case Kind::Double: return parseDecimal(value);
    case Kind::Currency: return roundCurrency(parseDecimal(value));
    case Kind::Date: return parseDate(value);
    case Kind::Boolean: return parseBoolean(value) ? 1 : 0;
    }
    return {};
}

// The rowid of a setting's row, the first one when an old table has several.
std::optional<qint64> findRow(db::Connection& connection, const QString& name)
{
    // Several rows with the same name can exist; ordering by rowid makes both the read and the
    // update use the oldest one.
    db::Statement select =
        connection.prepare(QStringLiteral("SELECT rowid FROM settings WHERE ParName = ?1 ORDER BY rowid LIMIT 1"));
    select.bindText(1, name);
    if (!select.step())
        return std::nullopt;
    return select.integer(0);
}

std::optional<QVariant> readColumn(db::Connection& connection, const QString& name, const TypeInfo& type)
{
    // The column name comes from a kTypes entry found by findType, so only those six names are put
    // into the statement.
    db::Statement select = connection.prepare(
        QStringLiteral("SELECT %1 FROM settings WHERE ParName = ?1 ORDER BY rowid LIMIT 1").arg(QLatin1String(type.typeName)));
    select.bindText(1, name);
    if (!select.step())
        return std::nullopt;
    // An existing row can still hold NULL in this column; typedValue then returns the type's empty
    // value.
    return select.value(0);
}

} // namespace

// Non-breaking spaces are removed and a comma becomes a point. The result must then be a plain
// decimal with an optional sign and exponent, parsed in the C locale. For example, "1 234,5"
// written with a non-breaking space gives 1234.5. "1,234.5" becomes "1.234.5", and a text with an
// ordinary space fails; both throw.
double parseDecimal(const QString& text)
{
    QString t = text.trimmed();
    t.remove(QChar(0x00A0)); // a grouping blank some locales write
    t.replace(u',', u'.');
    static const QRegularExpression pattern(QStringLiteral(R"(^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$)"));
    if (!pattern.match(t).hasMatch())
        throw SettingsError(QStringLiteral("Значение \"%1\" не является числом").arg(text));
    bool ok = false;
    const double value = QLocale::c().toDouble(t, &ok);
    if (!ok)
        throw SettingsError(QStringLiteral("Значение \"%1\" не является числом").arg(text));
    return value;
}

// Accepts "-1" (Jet's true), "1" and "true" in any case as true, and "0" and "false" in any case
// as false. Any other text throws.
bool parseBoolean(const QString& text)
{
    const QString t = text.trimmed();
    if (t == u"-1" || t == u"1" || t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (t == u"0" || t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    throw SettingsError(QStringLiteral("Значение \"%1\" не является логическим").arg(text));
}

// Checks and converts a value the way write would, without touching a database.
QVariant convertSettingValue(const QString& typeName, const QString& value)
{
    const TypeInfo* type = findType(typeName);
    if (!type)
        throw SettingsError(QStringLiteral("Неизвестный тип параметра: ") + typeName);
    return convert(*type, value);
}

void SettingsStore::write(const QString& name, const QString& typeName, const QString& value)
{
    const TypeInfo* type = findType(typeName);
    if (!type)
        throw SettingsError(QStringLiteral("Неизвестный тип параметра: ") + typeName);
    // Convert first: a bad value writes nothing.
    const QVariant converted = convert(*type, value);

    // Only the column of the given type is updated; the row's other type columns keep what they
    // held.
    if (const std::optional<qint64> rowid = findRow(connection_, name)) {
        db::Statement update = connection_.prepare(
            QStringLiteral("UPDATE settings SET %1 = ?1 WHERE rowid = ?2").arg(QLatin1String(type->typeName)));
        update.bind(1, converted);
        update.bindInt(2, *rowid);
        update.execute();
        return;
    }

    db::Statement insert = connection_.prepare(QStringLiteral(
        "INSERT INTO settings (ParName, TypeText, TypeInteger, TypeDouble, TypeCurrency, TypeDate, TypeBoolean) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)"));
    insert.bindText(1, name);
    // The position in kTypes gives the placeholder: TypeCurrency is the fourth entry, so it binds
    // to ?5.
    for (const TypeInfo& t : kTypes) {
        const int index = 2 + int(&t - kTypes);
        insert.bind(index, &t == type ? converted : neutralValue(t.kind));
    }
    insert.execute();
}

// An unknown type name returns the text "Error" instead of throwing.
QVariant SettingsStore::read(const QString& name, const QString& typeName, const QString& defaultText)
{
    const TypeInfo* type = findType(typeName);
    if (!type)
        return QStringLiteral("Error");
    std::optional<QVariant> stored;
    try {
        stored = readColumn(connection_, name, *type);
        if (!stored) {
            write(name, typeName, defaultText); // a bad default throws SettingsError to the caller
            stored = readColumn(connection_, name, *type);
        }
    } catch (const db::DbError&) {
        stored.reset(); // the default stands in below
    }
    if (stored) {
        try {
            return typedValue(type->kind, *stored);
        } catch (const SettingsError&) {
            // A stored text that is not of its type: the default stands in.
        }
    }
    // The default goes through the same conversion a written value would, so an invalid default
    // text throws SettingsError here.
    return typedValue(type->kind, convert(*type, defaultText));
}

// True when any row has the name, whatever its columns hold.
bool SettingsStore::contains(const QString& name) const { return findRow(connection_, name).has_value(); }

// Each typed reader calls read and converts the variant; the default text is only parsed when the
// stored value cannot be used.
QString SettingsStore::readText(const QString& name, const QString& defaultText)
{
    return read(name, QStringLiteral("TypeText"), defaultText).toString();
}

qint64 SettingsStore::readInteger(const QString& name, const QString& defaultText)
{
    return read(name, QStringLiteral("TypeInteger"), defaultText).toLongLong();
}

double SettingsStore::readDouble(const QString& name, const QString& defaultText)
{
    return read(name, QStringLiteral("TypeDouble"), defaultText).toDouble();
}

double SettingsStore::readCurrency(const QString& name, const QString& defaultText)
{
    return read(name, QStringLiteral("TypeCurrency"), defaultText).toDouble();
}

bool SettingsStore::readBoolean(const QString& name, const QString& defaultText)
{
    return read(name, QStringLiteral("TypeBoolean"), defaultText).toBool();
}

// Each call builds a fresh store on the connection; no state is kept between calls.
void WriteSetting(db::Connection& orderDb, const QString& name, const QString& typeName, const QString& value)
{
    SettingsStore(orderDb).write(name, typeName, value);
}

QVariant ReadSetting(db::Connection& orderDb, const QString& name, const QString& typeName, const QString& defaultText)
{
    return SettingsStore(orderDb).read(name, typeName, defaultText);
}

void WritePriceDbSetting(db::Connection& priceDb, const QString& name, const QString& typeName, const QString& value)
{
    SettingsStore(priceDb).write(name, typeName, value);
}

QVariant ReadPriceDbSetting(db::Connection& priceDb, const QString& name, const QString& typeName,
                            const QString& defaultText)
{
    return SettingsStore(priceDb).read(name, typeName, defaultText);
}

} // namespace velmora
