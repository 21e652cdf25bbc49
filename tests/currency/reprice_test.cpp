/*
 * Checks RepriceForeignGoods, which rewrites the stored prices of offers that have a currency row
 * from their quoted values at a new CurrencyTable, against ComputeStoredPrices as the one shared
 * rule. RepriceTest::load inserts kOffers into AllTovarPostav with prices computed from a starting
 * table, plus a matching AllTovarValuta row for each offer that names a code. storedPrices reads
 * every stored price back keyed by Number, so a test can compare the state before and after. The
 * cases cover rounding modes, a display change, unchanged rates, rollback on failure or stop, and
 * the priced-at record that RepricingDue compares against.
 */
#include "currency_test_support.h"

#include "suppliers/currency/rate_settings.h"
#include "suppliers/currency/reprice.h"

#include <gtest/gtest.h>

#include <map>

using namespace velmora;
using velmora::testing::PriceDatabase;

namespace {

// One offer: its supplier, its currency code or none, and the quote that both the loader and the
// repricing rule start from.
struct Offer {
    const char* supplier;
    const char* code; // nullptr: no currency row
    QuotedOffer quoted;
};

// Offers of every currency with markups up, down and none, conversion
// factors, and the rows re-pricing must leave alone.
const Offer kOffers[] = {
    {"Alfa", "USD", {10, 12, 1.1, 25}},
    {"Alfa", "USD", {99.99, 0, 1, -10}},
    {"Alfa", "EUR", {5.5, 6, 1, 0}},
    {"Alfa", "RUB", {1234.5, 1300, 1.05, 15}},
    {"Alfa", "BYN", {33.3, 35, 1, 7}},
    {"Alfa", "UAH", {777, 800, 0.97, -3}},
    {"Beta", "usd", {42, 50, 1, 20}}, // codes compare without case
    {"Beta", "EUR", {0, 10, 1, 10}},  // Price 0: kept as it is
    {"Beta", "KZT", {1000, 0, 1, 0}}, // no currency of the table
    {"Gamma", nullptr, {15, 0, 1, 0}}, // loaded without a currency row
};

class RepriceTest : public ::testing::Test {
protected:
    // Loads every offer as the loader would with `table`.
    void load(const CurrencyTable& table, const PriceRounding& rounding)
    {
        // Offer rows get the computed stored prices. Number is left to the database and read back
        // with lastInsertRowId.
        db::Statement offer = prices.db.prepare(QStringLiteral(
            "INSERT INTO AllTovarPostav (Postavshik, Art, Tovar, Price, Pricemax, PriceOut, Check_sootv, Check_obrab,"
            " Dates) VALUES (?1, ?2, ?3, ?4, ?5, ?6, 'True', 'True', 45000)"));
        // Currency rows keep the quote: Number, price, priceMax, code, conversion and markup as an
        // integer, then a fixed last value.
        db::Statement currency = prices.db.prepare(QStringLiteral(
            "INSERT INTO AllTovarValuta VALUES (?1, ?2, ?3, ?4, ?5, ?6, 45000.5)"));
        int n = 0;
        for (const Offer& o : kOffers) {
            // Offers with no code get index -1. The main test treats any negative index as an
            // offer that repricing must leave alone.
            const int index = o.code ? CurrencyIndexOfCode(QString::fromLatin1(o.code)) : -1;
            StoredPrices stored = ComputeStoredPrices(o.quoted, table.factor(index), rounding);
            // Offers quoted at price 0 get fixed stored values instead of the rule's result, and
            // repricing must keep those values.
            if (o.quoted.price == 0)
                stored = {0, 5, 0};
            offer.bindText(1, QString::fromLatin1(o.supplier)).bindText(2, QString::number(++n));
            offer.bindText(3, QStringLiteral("Товар %1").arg(n));
            offer.bindDouble(4, stored.price).bindDouble(5, stored.priceMax).bindDouble(6, stored.priceOut);
            offer.execute();
            // reset lets the prepared statement run again for the next offer.
            offer.reset();
            const qint64 number = prices.db.lastInsertRowId();
            // numbers[i] is the Number of kOffers[i]; the tests use it to find each offer's row.
            numbers.push_back(number);
            if (!o.code)
                continue;
            currency.bindInt(1, number).bindDouble(2, o.quoted.price).bindDouble(3, o.quoted.priceMax);
            currency.bindText(4, QString::fromLatin1(o.code)).bindDouble(5, o.quoted.conversion);
            currency.bindInt(6, qint64(o.quoted.markup));
            currency.execute();
            currency.reset();
        }
    }

    std::map<qint64, StoredPrices> storedPrices()
    {
        std::map<qint64, StoredPrices> rows;
        db::Statement select =
            prices.db.prepare(QStringLiteral("SELECT Number, Price, Pricemax, PriceOut FROM AllTovarPostav"));
        while (select.step())
            rows[select.integer(0)] = {select.number(1), select.number(2), select.number(3)};
        return rows;
    }

    PriceDatabase prices;
    std::vector<qint64> numbers;
};

CurrencyTable makeTable(std::array<double, kCurrencyCount> rates, int display)
{
    CurrencyTable table;
    table.rates = rates;
    table.displayIndex = display;
    return table;
}

TEST_F(RepriceTest, EveryOfferEqualsTheSharedRuleForItsCurrency)
{
    const struct {
        const char* what;
        const char* degree;
        int newDisplay;
    } cases[] = {
        {"two places", "2", CurrencyRUB},
        {"whole numbers", "0", CurrencyRUB},
        {"unrounded", "X", CurrencyRUB},
        {"display changed to EUR", "2", CurrencyEUR},
    };
    // Offers are loaded at these rates and then repriced at the after table's rates. RUB stays 1
    // in both tables.
    const CurrencyTable before = makeTable({90, 100, 1, 28, 2.5}, CurrencyRUB);
    for (const auto& c : cases) {
        prices.db.exec(QStringLiteral("DELETE FROM AllTovarPostav; DELETE FROM AllTovarValuta;"));
        numbers.clear();
        const PriceRounding rounding = PriceRounding::fromDegreeText(QString::fromLatin1(c.degree));
        load(before, rounding);
        const auto old = storedPrices();

        const CurrencyTable after = makeTable({92.1234, 99.5, 1, 28.75, 2.4321}, c.newDisplay);
        const RepriceResult result = RepriceForeignGoods(prices.db, after, rounding);
        const auto now = storedPrices();

        // Of the ten offers, Gamma has no currency row and Beta's EUR offer is quoted at 0, which
        // leaves 8; the KZT offer is still counted.
        EXPECT_EQ(result.offersExamined, 8) << c.what; // currency rows with Price above 0
        for (size_t i = 0; i < std::size(kOffers); ++i) {
            const Offer& o = kOffers[i];
            const qint64 number = numbers[i];
            const int index = o.code ? CurrencyIndexOfCode(QString::fromLatin1(o.code)) : -1;
            if (index < 0 || o.quoted.price == 0) {
                EXPECT_EQ(now.at(number), old.at(number)) << c.what << " offer " << i << " must be untouched";
                continue;
            }
            const StoredPrices want = ComputeStoredPrices(o.quoted, after.factor(index), rounding);
            EXPECT_EQ(now.at(number), want) << c.what << " offer " << i << " (" << o.code << ")";
            // A display-currency offer converts by a factor of 1 both before and after, so while
            // the display is unchanged its price must stay the same as other rates move.
            if (index == after.displayIndex && after.displayIndex == before.displayIndex) {
                EXPECT_EQ(now.at(number), old.at(number)) << c.what << " display-currency offer " << i;
            }
        }
        // Most offers changed: the price order was built again, whole.
        EXPECT_EQ(prices.db.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = "
                                                  "'AllTovarPostav_PriceOut'")).toInt(), 1) << c.what;
        EXPECT_EQ(prices.db.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"))
            << c.what;
        // Repricing records the table it priced at, so the after table is no longer due and the
        // old one is.
        EXPECT_FALSE(RepricingDue(prices.db, after)) << c.what;
        EXPECT_TRUE(RepricingDue(prices.db, before)) << c.what;
    }
}

TEST_F(RepriceTest, UnchangedRatesRewriteNothing)
{
    const CurrencyTable table = makeTable({90, 100, 1, 28, 2.5}, CurrencyRUB);
    load(table, PriceRounding{});
    EXPECT_EQ(RepriceForeignGoods(prices.db, table, PriceRounding{}).offersChanged, 0);
    const CurrencyTable moved = makeTable({91, 100, 1, 28, 2.5}, CurrencyRUB);
    // Only the USD rate moves, from 90 to 91. The three offers counted are Alfa's two USD offers
    // and Beta's lowercase usd offer.
    EXPECT_EQ(RepriceForeignGoods(prices.db, moved, PriceRounding{}).offersChanged, 3); // the USD offers
}

// A failure, or a stop asked for part-way, leaves every price and the
// record of the rates they are priced at as they were.
TEST_F(RepriceTest, AFailureOrAStopLeavesEveryPriceAsItWas)
{
    const CurrencyTable before = makeTable({90, 100, 1, 28, 2.5}, CurrencyRUB);
    const CurrencyTable after = makeTable({95, 105, 1, 29, 2.6}, CurrencyRUB);
    load(before, PriceRounding{});
    // A first repricing at the load rates writes the priced-at record, so later checks see the
    // before table as the current record.
    RepriceForeignGoods(prices.db, before, PriceRounding{});
    const auto old = storedPrices();

    // The last foreign offer cannot be written: the ones before it must
    // not stay changed either.
    prices.db.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON AllTovarPostav WHEN NEW.Number = %1"
                                  " BEGIN SELECT RAISE(ABORT, 'refused'); END")
                       .arg(numbers[6]));
    // The trigger aborts the update of kOffers[6], Beta's usd offer. The throw must undo the
    // updates already made and leave the record at the before table.
    EXPECT_THROW(RepriceForeignGoods(prices.db, after, PriceRounding{}), std::exception);
    EXPECT_EQ(storedPrices(), old);
    EXPECT_TRUE(RepricingDue(prices.db, after));
    prices.db.exec(QStringLiteral("DROP TRIGGER refuse"));

    int asked = 0;
    // The callback returns false on its first call to ask for a stop. The stop must also undo
    // every change, keep the old record and report stopped.
    const RepriceResult stopped = RepriceForeignGoods(prices.db, after, PriceRounding{}, [&](qint64, qint64) {
        ++asked;
        return false;
    });
    EXPECT_GT(asked, 0);
    EXPECT_TRUE(stopped.stopped);
    EXPECT_EQ(storedPrices(), old);
    EXPECT_TRUE(RepricingDue(prices.db, after));
    EXPECT_FALSE(RepricingDue(prices.db, before));
}

// The record of the rates the offers are priced at reads back as written,
// and anything unreadable in its place counts as no record.
TEST_F(RepriceTest, PricedAtRecord)
{
    // A fresh database has no record, so any table is due.
    EXPECT_FALSE(rate_settings::pricedAtRates(prices.db));
    EXPECT_TRUE(RepricingDue(prices.db, CurrencyTable{}));
    const CurrencyTable table = makeTable({92.1234, 99.5, 1, 28.75, 2.4321}, CurrencyEUR);
    rate_settings::setPricedAtRates(prices.db, table);
    EXPECT_EQ(rate_settings::pricedAtRates(prices.db), table);
    // Within the tolerance of the rates' comparison nothing is due.
    CurrencyTable near = table;
    near.rates[CurrencyUSD] += 0.00005;
    EXPECT_FALSE(RepricingDue(prices.db, near));
    // A change of display currency alone makes repricing due.
    near.displayIndex = CurrencyRUB;
    EXPECT_TRUE(RepricingDue(prices.db, near));
    // An empty text, too few currencies, a non-numeric rate and a display index of 9 must each
    // read as no record.
    for (const char* text : {"", "USD=1;EUR=2", "USD=x;EUR=2;RUB=1;BYN=1;UAH=1;display=2",
                             "USD=1;EUR=2;RUB=1;BYN=1;UAH=1;display=9"}) {
        prices.db.scalar(QStringLiteral("UPDATE settings SET TypeText = ?1 WHERE ParName = 'PricedAtRates'"),
                         {QString::fromLatin1(text)});
        EXPECT_FALSE(rate_settings::pricedAtRates(prices.db)) << text;
    }
}

} // namespace
