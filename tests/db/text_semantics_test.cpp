// Text comparison, arithmetic and counters behave as the program's queries
// expect of the engine.

#include "db_test_support.h"

#include "platform/db/day_numbers.h"
#include "platform/db/db_error.h"
#include "platform/db/query.h"
#include "platform/db/sql_functions.h"

#include <QDate>

using namespace velmora::db;

namespace {

// One case of the TextComparison table: the left text is stored in an UNOCASE column, the
// expression is run as the WHERE clause with the right text bound to ?1, and expected says whether
// the stored row matched.
struct TextCase {
    const char* expression; // a SQL expression over ?1 and ?2
    const char* left;
    const char* right;
    bool expected;
};

// Joins the DbTest fixture, which supplies db(), with a parameter, so gtest makes a new fixture
// object for each case and each case creates its own table t.
class TextComparison : public DbTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(TextComparison, FoldsCaseForCyrillicAsForLatin)
{
    const TextCase& c = GetParam();
    // The collation is declared on the column, not written in the query, so the = cases check that
    // the column's declared collation is what the comparison uses.
    db().exec(QStringLiteral("CREATE TABLE t (a VARCHAR(50) COLLATE UNOCASE)"));
    Statement insert = db().prepare(QStringLiteral("INSERT INTO t (a) VALUES (?1)"));
    insert.bindText(1, QString::fromUtf8(c.left)).execute();
    // The count is 1 when the one stored row matches and 0 when it does not, so comparing it with
    // expected covers both hits and misses. For example, "Ёлка" against "Елка" must give 0 because
    // Ё and Е stay distinct letters.
    const QVariant found =
        db().scalar(QStringLiteral("SELECT count(*) FROM t WHERE ") + QString::fromUtf8(c.expression),
                    {QString::fromUtf8(c.right)});
    // For the LIKE cases, "мон_тор%" matches only if _ stands for one whole Cyrillic letter, which
    // takes two bytes in UTF-8.
    EXPECT_EQ(found.toInt() == 1, c.expected) << c.left << " " << c.expression << " " << c.right;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextComparison,
    ::testing::Values(TextCase{"a = ?1", "ПОСТАВЩИК", "поставщик", true},
                      TextCase{"a = ?1", "Ёлка", "ёЛКА", true},
                      TextCase{"a = ?1", "Ёлка", "Елка", false},
                      TextCase{"a = ?1", "Samsung", "SAMSUNG", true},
                      TextCase{"a = ?1", "поставщик", "поставщики", false},
                      TextCase{"a LIKE ?1", "Монитор Samsung", "%мониТОР%", true},
                      TextCase{"a LIKE ?1", "Монитор Samsung", "%samsung", true},
                      TextCase{"a LIKE ?1", "Монитор Samsung", "мон_тор%", true},
                      TextCase{"a LIKE ?1", "Монитор Samsung", "%Телевизор%", false},
                      TextCase{"a LIKE ?1", "O'Neil", "O_Neil", true},
                      // The text flags hold true/false in either capitalisation.
                      TextCase{"a = ?1", "True", "true", true},
                      TextCase{"a = ?1", "TRUE", "true", true},
                      TextCase{"a = ?1", "false", "true", false}));

// The flag column holds text, and the literal 'true' matches the two rows 'True' and 'true'
// through the column's UNOCASE collation, while 'False' is left out, so rowCount is 2.
TEST_F(DbTest, TextFlagColumnMatchesEitherCapitalisationThroughQuery)
{
    db().exec(QStringLiteral("CREATE TABLE AllTovarPostav (Number INTEGER PRIMARY KEY AUTOINCREMENT,"
                             " Check_obrab VARCHAR(5) COLLATE UNOCASE)"));
    db().exec(QStringLiteral("INSERT INTO AllTovarPostav (Check_obrab) VALUES ('True'), ('true'), ('False')"));
    Query q(db());
    q.setSql(QStringLiteral("select * from AllTovarPostav where Check_obrab='true'"));
    q.open();
    EXPECT_EQ(q.rowCount(), 2);
}

struct CompareCase {
    const char* a;
    const char* b;
    // The expected sign of compareNoCase(a, b): -1, 0 or 1.
    int sign;
};

// Has no database fixture: compareNoCase and lessNoCase are called directly.
class CompareNoCase : public ::testing::TestWithParam<CompareCase> {};

TEST_P(CompareNoCase, IgnoresCaseAndPutsYoWithYe)
{
    const CompareCase& c = GetParam();
    const int result = compareNoCase(c.a, c.b);
    // (result > 0) - (result < 0) reduces any magnitude to -1, 0 or 1, so compareNoCase may return
    // any negative or positive number. For example, a result of 7 gives 1 - 0 = 1.
    EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.a << " vs " << c.b;
    const int reverse = compareNoCase(c.b, c.a);
    // Swapping the arguments must flip the sign, which catches an ordering that folds only one
    // side or is otherwise not antisymmetric.
    EXPECT_EQ((reverse > 0) - (reverse < 0), -c.sign) << c.b << " vs " << c.a;
    // The QString overload must agree with the UTF-8 comparison: it is true only for sign -1 and
    // false for equal texts.
    EXPECT_EQ(lessNoCase(QString::fromUtf8(c.a), QString::fromUtf8(c.b)), c.sign < 0) << c.a << " vs " << c.b;
}

// Pairs that share a byte prefix, also one ending inside a two-byte letter
// ("Б" D0 91 and "б" D0 B1 share their first byte); Ё against its
// neighbours, alone and inside words, where the letters after it decide
// before Ё and Е do.
INSTANTIATE_TEST_SUITE_P(Cases, CompareNoCase,
                         ::testing::Values(CompareCase{"ПОСТАВЩИК", "поставщик", 0},
                                           CompareCase{"Поставщик", "Поставщик", 0},
                                           CompareCase{"Б", "б", 0},
                                           CompareCase{"ООО Б", "ООО б", 0},
                                           CompareCase{"Ёлка", "ёлкА", 0},
                                           CompareCase{"Ёлка", "Ёлки", -1},
                                           CompareCase{"Пост", "Поставщик", -1},
                                           CompareCase{"", "а", -1},
                                           CompareCase{"Абрикос", "банан", -1},
                                           CompareCase{"яблоко", "Банан", 1},
                                           CompareCase{"Samsung A", "SAMSUNG b", -1},
                                           CompareCase{"Монитор LG", "Монитор Lg", 0},
                                           CompareCase{"Монитор Б", "Монитор а", 1},
                                           CompareCase{"Е", "Ё", -1},
                                           CompareCase{"ё", "Ж", -1},
                                           CompareCase{"Ё", "я", -1},
                                           CompareCase{"ёлка", "жук", -1},
                                           CompareCase{"Ёлка", "ель", -1},
                                           CompareCase{"ёж", "Ежевика", -1},
                                           CompareCase{"елка", "ёлка", -1},
                                           CompareCase{"Ёлка ёлка", "ёлка елкА", 1},
                                           CompareCase{"Samsung", "Асер", -1}));

// The order of ORDER BY on a text column, as the grid and the lists show it.
TEST_F(DbTest, CollationOrdersGoodsNamesAlphabetically)
{
    db().exec(QStringLiteral("CREATE TABLE t (a VARCHAR(50) COLLATE UNOCASE)"));
    Statement insert = db().prepare(QStringLiteral("INSERT INTO t (a) VALUES (?1)"));
    // Mixed case makes a raw code-point order useless here, because upper- and lower-case Ё lie
    // outside the run of the other Cyrillic letters and would not land between Е and Ж.
    for (const char* name : {"яблоко", "Ель", "Арбуз", "Жук", "ёж", "банан", "Ёлка", "Е", "Ё", "Ж"}) {
        insert.bindText(1, QString::fromUtf8(name)).execute();
        // reset returns the prepared insert to its start, so the next bind and execute add a new
        // row with the same statement.
        insert.reset();
    }
    QStringList order;
    Statement select = db().prepare(QStringLiteral("SELECT a FROM t ORDER BY a"));
    // step yields true once per result row and false after the last, so order ends up holding
    // every name in the engine's order.
    while (select.step())
        order << select.text(0);
    // Ё compares as Е while later letters still differ, and Е goes first only when the texts are
    // otherwise equal. So "Е" precedes "Ё", and "ёж" < "Ёлка" < "Ель" because ж < л and к < ь.
    EXPECT_EQ(order.join(u' '), QStringLiteral("Арбуз банан Е Ё ёж Ёлка Ель Ж Жук яблоко"));
}

TEST(FoldingFunctions, LikeWithoutDatabase)
{
    // The pattern comes first and the text second, the reverse of the SQL order "text LIKE
    // pattern".
    EXPECT_TRUE(likeNoCase("%мониТОР%", "Монитор Samsung"));
    // Without a trailing %, the pattern must match up to the end of the text, so a text that goes
    // on past "Монитор" fails.
    EXPECT_FALSE(likeNoCase("%монитор", "Монитор Samsung"));
}

// The folded form of a text is what LIKE and the collation compare it as:
// equal to the text without case, folded again unchanged, and contained in
// another folded text exactly where LIKE '%...%' finds it.
TEST(FoldingFunctions, FoldedTextsAreWhatLikeCompares)
{
    // The inputs cover ASCII including the punctuation just before and after A–Z and a–z, the
    // whole Russian alphabet, further Cyrillic letters, letters whose Unicode case mapping is not
    // one-to-one (ß and a titlecase digraph), a long mixed name, and invalid UTF-8 bytes.
    const char* const texts[] = {
        "ABCDEFGHIJKLMNOPQRSTUVWXYZ abc 0123456789 @[`{~",
        "АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ абвгдеёжзийклмнопрстуфхцчшщъыьэюя",
        "ЀЁЂЃЄЅІЇЈЉЊЋЌЍЎЏ ѐёђѓєѕіїјљњћќѝўџ Ѣѣ",
        "Straße ÄÖÜ Ωμέγα Ǆ",
        "Болт М6x20 DIN 933 оцинкованный BOSCH-Professional 12V",
        "\xff\xd0 stray bytes \xe0",
    };
    for (const char* text : texts) {
        const std::string_view original(text);
        const std::string folded = foldUtf8(original);
        EXPECT_EQ(compareNoCase(folded, original), 0) << text;
        // Using the folded text as a LIKE pattern amounts to exact matching here, because none of
        // these texts contain % or _.
        EXPECT_TRUE(likeNoCase(folded, original)) << text;
        // Folding is idempotent, so a text that is already folded can be folded again without
        // change.
        EXPECT_EQ(foldUtf8(folded), folded) << text;
        std::string buffer(3, 'x'); // a reused buffer gives the same
        // The buffer already holds bytes, so this checks that the overload's result does not
        // depend on the buffer's earlier contents.
        EXPECT_EQ(foldUtf8(original, buffer), folded) << text;
    }
    const std::string name = foldUtf8("Кабель USB-удлинитель 2М");
    // A substring search on folded texts stands in for LIKE '%...%': each word is found whatever
    // its case, including "ль u", which spans a space, while "кабели" is not found because the
    // name has "кабель".
    for (const char* word : {"КАБЕЛЬ", "usb-уд", "2м", "ль u"})
        EXPECT_NE(name.find(foldUtf8(word)), std::string::npos) << word;
    EXPECT_EQ(name.find(foldUtf8("кабели")), std::string::npos);
    // Here _ matches the hyphen between usb and уд; with "ыд" in place of "уд" the pattern cannot
    // match.
    EXPECT_TRUE(LikePattern("%usb_уд%").matches(name));
    EXPECT_FALSE(LikePattern("%usb_ыд%").matches("Кабель USB-удлинитель"));
}

TEST_F(DbTest, ReboundTextParametersKeepEachRowsValue)
{
    // One prepared insert, bound again per row with texts that grow and shrink.
    db().exec(QStringLiteral("CREATE TABLE t (n INTEGER, a TEXT, b TEXT)"));
    // The texts grow and shrink between rows: a null QString, a 320-character repeat, the
    // three-byte €, and a character outside the Basic Multilingual Plane, which takes two UTF-16
    // units.
    const QStringList texts = {QStringLiteral("Ёлка"), QStringLiteral("Монитор Samsung 27\" чёрный"), QString(),
                               QStringLiteral("x"), QString(QStringLiteral("длинный ")).repeated(40), QStringLiteral("€😀")};
    {
        Transaction transaction(db());
        Statement insert = db().prepare(QStringLiteral("INSERT INTO t VALUES (?1, ?2, ?3)"));
        for (int i = 0; i < texts.size(); ++i) {
            // The bind calls return the statement so they chain. Row i gets texts[i] in a and the
            // mirrored entry in b, so row 0 binds "Ёлка" and "€😀" together, and each row binds
            // texts of different lengths at once.
            insert.bindInt(1, i).bindText(2, texts[i]).bindText(3, texts[texts.size() - 1 - i]);
            insert.execute();
            insert.reset();
        }
        transaction.commit();
    }
    Statement s = db().prepare(QStringLiteral("SELECT n, a, b, typeof(a) FROM t ORDER BY n"));
    int row = 0;
    while (s.step()) {
        EXPECT_EQ(s.text(1), texts[row]);
        EXPECT_EQ(s.text(2), texts[texts.size() - 1 - row]);
        // Row 2 binds a null QString, which must be stored as an empty text, so typeof reports
        // text rather than null.
        EXPECT_EQ(s.text(3), QStringLiteral("text")) << "an empty text is not NULL";
        ++row;
    }
    EXPECT_EQ(row, texts.size());
    Statement bad = db().prepare(QStringLiteral("SELECT ?1"));
    // The statement has only the parameter ?1, so binding index 2 throws DbError at bind time
    // instead of being ignored.
    EXPECT_THROW(bad.bindText(2, QStringLiteral("x")), DbError);
}

struct NumberCase {
    const char* expression;
    double expected;
};

class Arithmetic : public DbTest, public ::testing::WithParamInterface<NumberCase> {};

// Int floors and returns a real, so Int(7)/2 is 3.5 rather than integer division's 3, and the type
// check catches an integer result.
TEST_P(Arithmetic, IntFloorsToARealSoDivisionKeepsDecimals)
{
    const QVariant v = db().scalar(QStringLiteral("SELECT ") + QString::fromUtf8(GetParam().expression));
    EXPECT_EQ(v.typeId(), QMetaType::Double) << GetParam().expression;
    EXPECT_DOUBLE_EQ(v.toDouble(), GetParam().expected) << GetParam().expression;
}

// Worked values: 1.234*100+0.5 = 123.9, which floors to 123 and divides to 1.23; 2.5+0.5 = 3 gives
// 3, so an exact half rounds up; Int(-1.5) = -2 shows flooring, not truncation; 12.34+0.5 floors
// to 12, and 12/0.01 = 1200.
INSTANTIATE_TEST_SUITE_P(Cases, Arithmetic,
                         ::testing::Values(NumberCase{"Int((1.234*100)+0.5)/100", 1.23},
                                           NumberCase{"Int((2.5*1)+0.5)/1", 3},
                                           NumberCase{"Int(-1.5)", -2},
                                           NumberCase{"Int(1.999)", 1},
                                           NumberCase{"Int((1234*0.01)+0.5)/0.01", 1200},
                                           NumberCase{"Int(7)/2", 3.5}));

TEST_F(DbTest, RoundingUpdateOverAPriceColumnKeepsDecimals)
{
    db().exec(QStringLiteral("CREATE TABLE p (Price REAL)"));
    db().exec(QStringLiteral("INSERT INTO p VALUES (1.234), (1234), (2.5)"));
    Query q(db());
    // Each price becomes floor(Price*100+0.5)/100. For 1234 that is floor(123400.5)/100 = 1234,
    // and for 2.5 it is floor(250.5)/100 = 2.5, so whole numbers and single decimals stay as they
    // were.
    q.setSql(QStringLiteral("update p set Price=Int((Price*100)+0.5)/100"));
    q.execute();
    // Ordering by rowid keeps insertion order, so the list compares to the expected prices
    // position by position.
    Statement s = db().prepare(QStringLiteral("SELECT Price FROM p ORDER BY rowid"));
    QList<double> prices;
    while (s.step())
        prices << s.number(0);
    EXPECT_EQ(prices, (QList<double>{1.23, 1234, 2.5}));
}

TEST_F(DbTest, IntOfNullIsNull)
{
    // A NULL argument yields NULL rather than 0.
    EXPECT_TRUE(db().scalar(QStringLiteral("SELECT Int(NULL)")).isNull());
}

TEST_F(DbTest, CounterNeverReusesADeletedNumber)
{
    // With AUTOINCREMENT the engine keeps the highest number ever issued. Without it, a new row
    // may get max(rowid)+1, which after deleting row 3 would be 3 again.
    db().exec(QStringLiteral("CREATE TABLE t (Number INTEGER PRIMARY KEY AUTOINCREMENT, a TEXT)"));
    db().exec(QStringLiteral("INSERT INTO t (a) VALUES ('x'), ('y'), ('z')"));
    db().exec(QStringLiteral("DELETE FROM t WHERE Number = 3"));
    db().exec(QStringLiteral("INSERT INTO t (a) VALUES ('w')"));
    EXPECT_EQ(db().lastInsertRowId(), 4);
}

TEST_F(DbTest, ApostropheAndCyrillicRoundTripThroughParameters)
{
    const QString value = QStringLiteral("O'Neil Ёлка");
    db().exec(QStringLiteral("CREATE TABLE t (a VARCHAR(50) COLLATE UNOCASE)"));
    Query insert(db());
    insert.setSql(QStringLiteral("insert into t (a) values (:a)"));
    // The insert names the parameter ":a" and the select names it "a", so setParam accepts the
    // name with or without the colon. The apostrophe is bound as a value and needs no quoting.
    insert.setParam(QStringLiteral(":a"), value);
    insert.execute();

    Query select(db());
    select.setSql(QStringLiteral("select a from t where a=:a"));
    // The search text differs in case for both the Latin letters and Ё, so the match relies on
    // UNOCASE, and the text read back is the stored original.
    select.setParam(QStringLiteral("a"), QStringLiteral("o'neil ёлка"));
    select.open();
    ASSERT_EQ(select.rowCount(), 1);
    EXPECT_EQ(select.text(QStringLiteral("a")), value);
}

TEST_F(DbTest, FirstTakesEachGroupsFirstValueInScanOrder)
{
    db().exec(QStringLiteral("CREATE TABLE t (g INTEGER, v REAL)"));
    // Group 1 gets 30, 10 and 20 in insertion order, so First must give 30 rather than the minimum
    // 10; group 2 gives 5.
    db().exec(QStringLiteral("INSERT INTO t VALUES (1, 30), (2, 5), (1, 10), (2, 7), (1, 20)"));
    Statement s = db().prepare(QStringLiteral("SELECT g, First(v) FROM t GROUP BY g ORDER BY g"));
    ASSERT_TRUE(s.step());
    EXPECT_EQ(s.number(1), 30);
    ASSERT_TRUE(s.step());
    EXPECT_EQ(s.number(1), 5);
    EXPECT_FALSE(s.step());
    // With no rows in the group, First yields NULL.
    EXPECT_TRUE(db().scalar(QStringLiteral("SELECT First(v) FROM t WHERE g = 9")).isNull());
}

TEST_F(DbTest, NowAndDateAreDayNumbers)
{
    // Date() must equal the day number that dayNumber computes for today's date.
    const double today = double(dayNumber(QDate::currentDate()));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT Date()")).toDouble(), today);
    const double now = db().scalar(QStringLiteral("SELECT Now()")).toDouble();
    // Now() must fall in the range [today, today + 1), so its whole part is the same day number
    // and any fraction stays within that day.
    EXPECT_GE(now, today);
    EXPECT_LT(now, today + 1);
}

} // namespace
