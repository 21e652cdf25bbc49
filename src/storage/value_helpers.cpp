/*
 * Helpers for values the program shows and stores: decimal rounding of prices, spreadsheet column
 * letters with the packed column-spec number, dotted dates, elapsed time and Russian count nouns.
 * RoundedDecimalText and RoundPriceColumn both go through RoundValue, the latter by registering it
 * as an SQL function on the price connection before its UPDATE, so prices round the same in memory
 * and in the database. ColumnSpecGroupCount, ColumnSpecGroup, ColumnSpecToText and
 * TextToColumnSpec share one encoding: two decimal digits per column, or 100000000 plus the column
 * for a hyperlink column.
 */
#include "value_helpers.h"

#include "platform/db/day_numbers.h"
#include "platform/db/db_error.h"

#include <QRegularExpression>

#include <sqlite3.h>

#include <algorithm>
#include <cmath>

namespace velmora {
namespace {

// Multiplies by 10 once per unit of |n|, so the sign of n is dropped: n = -2 gives 100, and
// RoundValue divides by it instead of multiplying.
double powerOfTen(int n)
{
    double f = 1;
    for (int i = 0; i < std::abs(n); ++i)
        f *= 10;
    return f;
}

bool isIdentifier(const QString& name)
{
    static const QRegularExpression pattern(QStringLiteral(R"(^[A-Za-z_][A-Za-z0-9_]*$)"));
    return pattern.match(name).hasMatch();
}

} // namespace

double RoundValue(int n, double x)
{
    // NaN and infinities come back as they are.
    if (!std::isfinite(x))
        return x;
    const double scale = powerOfTen(n);
    const double magnitude = std::fabs(x);
    // For a negative n the value is scaled down: n = -2, x = 1234 gives 12.34, which rounds to 12
    // and returns 1200.
    const double scaled = n >= 0 ? magnitude * scale : magnitude / scale;
    // From 2^52 up every double is whole: there is nothing to round.
    if (!(scaled < 4503599627370496.0))
        return x;
    // Half away from zero on the size, the sign put back after. A decimal
    // half that binary cannot hold (1.005, 2.675, 4.225, or 8.70 x 1.15 =
    // 10.005 computed) lands a unit or two in the last place below the half
    // once scaled; such a value rounds up as written. The allowance is a few
    // units of the scaled value's last place (capped where those units grow
    // coarse), never a share of its size, so a value already at n places
    // comes back unchanged however large it is.
    const double lower = std::floor(scaled);
    const double fraction = scaled - lower; // exact below 2^52
    // The gap from scaled to the next double above it; near 100 it is about 1.4e-14.
    const double lastPlace = std::nextafter(scaled, HUGE_VAL) - scaled;
    // Worked: 1.005 at n = 2 scales to one unit below 100.5, so the fraction is about
    // 0.49999999999998579, above 0.5 minus four units (about 0.49999999999994), and k becomes 101,
    // giving 1.01.
    const double allowance = std::min(4 * lastPlace, 1.0 / 64);
    const double k = fraction >= 0.5 - allowance ? lower + 1 : lower;
    // If scaling k back overflows, the unrounded x is returned instead of an infinity.
    const double rounded = n >= 0 ? k / scale : k * scale;
    if (!std::isfinite(rounded))
        return x;
    // -1.5 at n = 0 rounds its size 1.5 to 2, then gives -2.
    return x < 0 ? -rounded : rounded;
}

QString RoundedDecimalText(double x, int n, QChar point)
{
    const double rounded = RoundValue(n, x);
    // A rounded -0.0 is written as 0, so "-0" never appears; a negative n writes no decimals.
    QString text = QString::number(rounded == 0 ? 0.0 : rounded, 'f', std::max(n, 0));
    // Zeros are stripped only after a point, so "100" keeps its zeros while "115.50" becomes
    // "115.5".
    if (text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    return text.replace(u'.', point);
}

bool RoundPriceColumn(db::Connection& priceDb, const QString& table, const QString& column, int n)
{
    // Table and column names are spliced into the SQL text and cannot be bound, so only plain
    // identifiers pass; anything else returns false without touching the database.
    if (!isIdentifier(table) || !isIdentifier(column))
        return false;
    try {
        // Registered on each call so the UPDATE below can name RoundValue on this connection; a
        // standard exception from registering, preparing or running ends in false.
        registerRoundValueFunction(priceDb);
        db::Statement update =
            priceDb.prepare(QStringLiteral("UPDATE %1 SET %2 = RoundValue(?1, %2) WHERE %2 IS NOT NULL").arg(table, column));
        update.bindInt(1, n);
        update.execute();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void registerRoundValueFunction(db::Connection& connection)
{
    // RoundValue(n, x): the engine's own arithmetic would round the binary
    // value (4.225 to 4.22), the program rounds the decimal one.
    const auto roundValue = [](sqlite3_context* context, int, sqlite3_value** argv) {
        // A NULL value gives NULL, as the engine's own functions do.
        if (sqlite3_value_type(argv[1]) == SQLITE_NULL)
            return sqlite3_result_null(context);
        const double x = sqlite3_value_double(argv[1]);
        sqlite3_result_double(context, RoundValue(sqlite3_value_int(argv[0]), x));
    };
    // A second registration under the same name and argument count replaces the first; the flag
    // marks the result as depending on its arguments only.
    if (sqlite3_create_function(connection.handle(), "RoundValue", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                roundValue, nullptr, nullptr)
        != SQLITE_OK)
        throw db::DbError(QStringLiteral("RoundValue: ") + QString::fromUtf8(sqlite3_errmsg(connection.handle())));
}

// Bijective base 26: subtracting 1 before each digit leaves no zero digit, so 27 gives rest 0
// ("A") then column 1 ("A"), "AA"; zero or a negative column gives an empty text.
QString ColumnToLetters(int column)
{
    QString letters;
    while (column > 0) {
        const int rest = (column - 1) % 26;
        letters.prepend(QChar(u'A' + rest));
        column = (column - 1) / 26;
    }
    return letters;
}

// Counts groups by size alone: 5 has one, 305 two, 30507 three; above 99999999 (the hyperlink
// form) it gives 0.
int ColumnSpecGroupCount(qint64 spec)
{
    if (spec < 100)
        return 1;
    if (spec < 10000)
        return 2;
    if (spec <= 999999)
        return 3;
    if (spec > 99999999)
        return 0;
    return 4;
}

// The hyperlink form returns its column whatever the index; otherwise index 2 of 305 drops one
// group and gives 3.
int ColumnSpecGroup(qint64 spec, int index)
{
    if (spec > 100000000)
        return int(spec - 100000000);
    if (spec <= 0 || index <= 0)
        return 0;
    qint64 value = spec;
    for (int i = 1; i < index; ++i)
        value /= 100;
    return int(value % 100);
}

// Groups are read highest first, so 305 gives "C+E" and 100000003 gives "C (Hiper)"; zero groups
// are skipped.
QString ColumnSpecToText(qint64 spec)
{
    if (spec > 100000000)
        return ColumnToLetters(int(spec % 100)) + QStringLiteral(" (Hiper)");
    const int groups = ColumnSpecGroupCount(spec);
    if (spec <= 0 || groups == 0)
        return QStringLiteral("Нет");
    QStringList parts;
    for (int i = groups; i >= 1; --i) {
        const int column = ColumnSpecGroup(spec, i);
        if (column > 0)
            parts << ColumnToLetters(column);
    }
    return parts.isEmpty() ? QStringLiteral("Нет") : parts.join(u'+');
}

qint64 TextToColumnSpec(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || t == QStringLiteral("Нет"))
        return 0;
    // Only the capitals A to Z count; any other character, lowercase included, is passed over.
    auto lettersToNumber = [](const QString& letters) {
        qint64 number = 0;
        for (const QChar c : letters)
            if (c >= u'A' && c <= u'Z')
                number = number * 26 + (c.unicode() - u'A' + 1);
        return number;
    };
    if (t.contains(QStringLiteral("(Hiper)")))
        return 100000000 + lettersToNumber(t.section(u' ', 0, 0));
    QString digits;
    for (const QString& part : t.split(u'+', Qt::SkipEmptyParts)) {
        const qint64 column = lettersToNumber(part.trimmed());
        // Each column becomes two digits, "C+E" giving "03" + "05", and the leading zero drops
        // when the digits are read as 305.
        digits += QStringLiteral("%1").arg(column % 100, 2, 10, QChar(u'0'));
    }
    return digits.toLongLong();
}

QString NulsAsBlanks(QString text)
{
    if (text.contains(QChar(0)))
        text.replace(QChar(0), u' ');
    return text;
}

QString DateToDottedText(const QDateTime& dateTime) { return dateTime.date().toString(QStringLiteral("dd.MM.yyyy")); }

QString DayNumberToDottedText(qint64 day)
{
    // Goes through the database's day numbering, so the text matches dates stored in the tables.
    return day > 0 ? db::dateFromDayNumber(double(day)).toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

QString ElapsedTimer::ElapsedTimeText(bool reset, const QDateTime& now)
{
    if (reset)
        start_ = now;
    // A start mark later than now counts as zero seconds.
    const qint64 seconds = std::max<qint64>(0, start_.secsTo(now));
    // Hours wrap at a day: 90061 seconds reads "01:01:01".
    return QStringLiteral("%1:%2:%3")
        .arg((seconds / 3600) % 24, 2, 10, QChar(u'0'))
        .arg((seconds / 60) % 60, 2, 10, QChar(u'0'))
        .arg(seconds % 60, 2, 10, QChar(u'0'));
}

QString RussianCount(qint64 n, const QString& one, const QString& few, const QString& many)
{
    // Only the last two digits of the size decide: 11 to 14 take many, then a last digit of 1
    // takes one (21, 101), 2 to 4 take few (22), others many (25, 111).
    const qint64 tens = (n < 0 ? -n : n) % 100;
    const qint64 units = tens % 10;
    const QString& noun = (tens >= 11 && tens <= 14) ? many : units == 1 ? one : (units >= 2 && units <= 4) ? few : many;
    return QString::number(n) + u' ' + noun;
}

} // namespace velmora
