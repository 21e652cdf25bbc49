/*
 * Checks the storage value helpers against fixed cases. It covers decimal rounding of single
 * doubles and of a whole database column, the numeric column-spec code and its letter text, and
 * spreadsheet column letters. It also covers date text, elapsed-time text, and Russian noun
 * agreement with a count. One test builds values at many magnitudes and decimal places from a
 * digit string and a local text builder, so rounding is checked away from the hand-picked cases
 * too.
 */
#include "platform/db/connection.h"
#include "storage/value_helpers.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace velmora;

TEST(RoundValue, HalfAwayFromZeroAtAnyPlaces)
{
    struct Case {
        int places;
        double value;
        double expected;
    };
    // Negative places round to tens or hundreds: at -2, 1234 gives 1200, and at -1, 15 gives 20.
    const Case cases[] = {
        {-2, 1234, 1200},
        {-1, 15, 20},
        {0, 2.5, 3},
        {2, 1.234, 1.23},
        {2, 1.005, 1.01},   // a decimal half that binary holds as 1.00499...
        {2, 2.675, 2.68},
        {2, 4.225, 4.23},   // 4.2249999999999996447...: the decimal value rounds, not the binary one
        {2, 8.7 * 1.15, 10.01}, // 8.70 with 15 %: 10.005 by hand, 10.004999999999999 computed
        {0, -1.5, -2},      // a half goes away from zero on either side
        {2, -4.225, -4.23},
        {0, -1.7, -2},      // not truncated towards zero
        {0, -1.4, -1},
        {1, -0.06, -0.1},
        {4, 27.123456, 27.1235},
        {2, 5000000.123, 5000000.12}, // large values keep the digits below the kept ones
        {4, 1234567.1, 1234567.1},
        {4, 83141.22, 83141.22},  // never 83141.2201
        {0, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(RoundValue(c.places, c.value), c.expected) << c.places << " " << c.value;
}

// The decimal text of mantissa x 10^-places: (314, 2) "3.14", (314, -2)
// "31400", (5, 3) "0.005".
QString decimalText(qint64 mantissa, int places)
{
    QString digits = QString::number(mantissa);
    // With zero or negative places the mantissa is an integer, and the zeros are appended, e.g.
    // (314, -2) gives "31400".
    if (places <= 0)
        return digits + QString(-places, u'0');
    // A mantissa with no more digits than places is left-padded so that one digit stays before the
    // point. For (5, 3) the digits become "0005", which splits into "0" and "005".
    if (digits.size() <= places)
        digits = QString(places - digits.size() + 1, u'0') + digits;
    return digits.left(digits.size() - places) + u'.' + digits.right(places);
}

// Every magnitude from 0.01 to 10^9 at every number of places from -2 to 4:
// a value already at n places comes back exactly as its text reads (also
// negative), and the same value with a 5 after its last place rounds away
// from zero to the next unit of that place.
TEST(RoundValue, ValuesAtItsPlacesStayAndHalvesRoundUpAtEveryMagnitude)
{
    // Mantissas are taken from the left of this string, so larger magnitudes also carry more
    // significant digits.
    const QString digits = QStringLiteral("83141223456789");
    for (int places = -2; places <= 4; ++places) {
        for (int exponent = -2; exponent <= 9; ++exponent) {
            // The digit count covers every place from 10^exponent down to 10^-places. For places 2
            // and exponent 3 it is 6, giving "831412", which becomes "8314.12". For places -2 and
            // exponent 2 it is 1, giving "800".
            const int mantissaDigits = exponent + places + 1;
            if (mantissaDigits < 1)
                continue; // no value of that size has a digit at this place
            const qint64 mantissa = digits.left(mantissaDigits).toLongLong();
            const QString text = decimalText(mantissa, places);
            SCOPED_TRACE(testing::Message() << "places " << places << ": " << text.toStdString());
            const double value = text.toDouble();
            // EXPECT_EQ rather than EXPECT_DOUBLE_EQ: the value must come back bit-identical, not
            // merely close.
            EXPECT_EQ(RoundValue(places, value), value);
            EXPECT_EQ(RoundValue(places, -value), -value);
            // A 5 is appended one place lower. For example "8314.125" must round to "8314.13",
            // which is mantissa + 1 at the same places.
            const QString half = decimalText(mantissa * 10 + 5, places + 1);
            EXPECT_EQ(RoundValue(places, half.toDouble()), decimalText(mantissa + 1, places).toDouble())
                << half.toStdString();
            EXPECT_EQ(RoundValue(places, -half.toDouble()), -decimalText(mantissa + 1, places).toDouble())
                << half.toStdString();
        }
    }
}

TEST(RoundPriceColumn, RoundsEveryRowInOneStatement)
{
    QTemporaryDir dir;
    db::Connection connection(dir.filePath("p.db"), db::OpenMode::Create);
    connection.exec("CREATE TABLE t (Price REAL)");
    // The NULL row checks that rounding leaves NULLs as NULL.
    connection.exec("INSERT INTO t VALUES (1.234), (1234), (2.5), (4.225), (8.7 * 1.15), (NULL)");
    ASSERT_TRUE(RoundPriceColumn(connection, "t", "Price", 2));
    EXPECT_DOUBLE_EQ(connection.scalar("SELECT Price FROM t WHERE rowid=1").toDouble(), 1.23);
    // The column rounds as RoundValue does, not as the engine's binary
    // arithmetic (Int(x*100+0.5)/100 gave 4.22 and 10.00).
    EXPECT_EQ(connection.scalar("SELECT Price FROM t WHERE rowid=4").toDouble(), 4.23);
    EXPECT_EQ(connection.scalar("SELECT Price FROM t WHERE rowid=5").toDouble(), 10.01);
    EXPECT_TRUE(connection.scalar("SELECT Price IS NULL FROM t WHERE rowid=6").toBool());
    // At -2 places, 1234 becomes 1200 and 2.5 becomes 0, since 2.5 is below half a hundred.
    ASSERT_TRUE(RoundPriceColumn(connection, "t", "Price", -2));
    EXPECT_DOUBLE_EQ(connection.scalar("SELECT Price FROM t WHERE rowid=2").toDouble(), 1200);
    EXPECT_DOUBLE_EQ(connection.scalar("SELECT Price FROM t WHERE rowid=3").toDouble(), 0);
    EXPECT_FALSE(RoundPriceColumn(connection, "missing", "Price", 2));
    // A table name carrying a second statement is refused, and the next line confirms the table
    // still exists.
    EXPECT_FALSE(RoundPriceColumn(connection, "t; DROP TABLE t", "Price", 2));
    EXPECT_TRUE(connection.tableExists("t"));
}

TEST(ColumnSpec, TextAndNumbers)
{
    struct Case {
        qint64 spec;
        QString text;
        int groups;
    };
    // From these cases, each pair of decimal digits is one column number with the lowest pair
    // first. 305 holds 3 (C) and 5 (E), and ColumnSpecGroup(305, 1) is 5. Adding 100000000 gives
    // the "(Hiper)" form with a group count of 0. Spec 0 reads "Нет" yet still counts as one
    // group.
    const Case cases[] = {
        {0, QStringLiteral("Нет"), 1},
        {3, QStringLiteral("C"), 1},
        {305, QStringLiteral("C+E"), 2},
        {10203, QStringLiteral("A+B+C"), 3},
        {1020304, QStringLiteral("A+B+C+D"), 4},
        {100000003, QStringLiteral("C (Hiper)"), 0},
        {100000027, QStringLiteral("AA (Hiper)"), 0},
        {2627, QStringLiteral("Z+AA"), 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ColumnSpecToText(c.spec), c.text) << c.spec;
        EXPECT_EQ(TextToColumnSpec(c.text), c.spec) << c.text.toStdString();
        EXPECT_EQ(ColumnSpecGroupCount(c.spec), c.groups) << c.spec;
    }
    EXPECT_EQ(TextToColumnSpec(QString()), 0);
    EXPECT_EQ(ColumnSpecGroup(305, 1), 5);
    EXPECT_EQ(ColumnSpecGroup(305, 2), 3);
    EXPECT_EQ(ColumnSpecGroup(305, 0), 0);
    EXPECT_EQ(ColumnSpecGroup(100000007, 1), 7);
    EXPECT_EQ(ColumnSpecGroup(0, 1), 0);
}

TEST(ColumnSpec, Letters)
{
    // The letters count A = 1, so 27 is "AA" and 53 is "BA". Column 0 has no letters.
    const std::pair<int, const char*> cases[] = {{1, "A"}, {26, "Z"}, {27, "AA"}, {52, "AZ"}, {53, "BA"}, {0, ""}};
    for (const auto& [column, letters] : cases)
        EXPECT_EQ(ColumnToLetters(column), QString::fromLatin1(letters)) << column;
}

TEST(ValueHelpers, DatesAndElapsedTime)
{
    EXPECT_EQ(DateToDottedText(QDateTime(QDate(2026, 3, 7), QTime(23, 59))), QStringLiteral("07.03.2026"));
    ElapsedTimer timer;
    const QDateTime start(QDate(2026, 1, 1), QTime(10, 0));
    // Passing true with the start time gives "00:00:00". Later calls measure from that start: 3725
    // s is 1 h 2 min 5 s. 25 h reads "01:00:00", so whole days are not shown.
    EXPECT_EQ(timer.ElapsedTimeText(true, start), QStringLiteral("00:00:00"));
    EXPECT_EQ(timer.ElapsedTimeText(false, start.addSecs(3725)), QStringLiteral("01:02:05"));
    EXPECT_EQ(timer.ElapsedTimeText(false, start.addSecs(25 * 3600)), QStringLiteral("01:00:00"));
}

TEST(RussianCount, TheNounAgreesWithTheNumber)
{
    // The cases follow the Russian rule: a last digit of 1 takes the first form, except in 11.
    // Last digits 2 to 4 take the second form, except in 12 to 14. Everything else, including 0
    // and 111, takes the third form.
    const struct {
        qint64 n;
        const char* text;
    } cases[] = {{0, "0 прайс-листов"},    {1, "1 прайс-лист"},     {2, "2 прайс-листа"},   {4, "4 прайс-листа"},
                 {5, "5 прайс-листов"},    {11, "11 прайс-листов"}, {12, "12 прайс-листов"}, {14, "14 прайс-листов"},
                 {21, "21 прайс-лист"},    {22, "22 прайс-листа"},  {111, "111 прайс-листов"},
                 {1001, "1001 прайс-лист"}};
    for (const auto& c : cases)
        EXPECT_EQ(velmora::RussianCount(c.n, QStringLiteral("прайс-лист"), QStringLiteral("прайс-листа"),
                                        QStringLiteral("прайс-листов")),
                  QString::fromUtf8(c.text))
            << c.n;
}
