/*
 * Tests the currency feed parsers and URL builder. ParseRateFeed returns one RateQuote for a code
 * from a body read in a given source's layout, while ParseRateFeedRecords returns a ParsedRateFeed
 * whose ok flag, quotes and find() expose every record, refusals and their reasons included. A
 * parameterized suite reads fixtures from four sources with differing encodings and number
 * formats; hand-built bodies isolate broken input, bad fields, RSS nesting, locale and an
 * undeclared encoding. A rate of 0 means not found or refused throughout. RateFeedUrl tests cover
 * each source's date form, a replacing base URL and locale independence.
 */
#include "currency_test_support.h"

#include "suppliers/currency/rate_feed.h"

#include <QLocale>

#include <gtest/gtest.h>

using namespace velmora;
using velmora::testing::currencyFixture;

namespace {

// One expected lookup: fixture file, source constant, code, and the rate, nominal and name the
// parser should report for it.
struct QuoteCase {
    const char* fixture;
    int source;
    const char* code;
    double rate;    // 0: not in the feed
    double nominal;
    const char* name;
};

class FeedQuotes : public ::testing::TestWithParam<QuoteCase> {};

// Rates are compared within 1e-12; nominal and name are checked only when the code is present,
// since an absent code is expected to give rate 0 and nothing else.
TEST_P(FeedQuotes, GiveRatePerUnitNominalAndName)
{
    const QuoteCase c = GetParam();
    const RateQuote quote = ParseRateFeed(QString::fromLatin1(c.code), currencyFixture(QString::fromLatin1(c.fixture)),
                                          c.source);
    EXPECT_NEAR(quote.rate, c.rate, 1e-12) << c.fixture << " " << c.code;
    if (c.rate > 0) {
        EXPECT_DOUBLE_EQ(quote.nominal, c.nominal);
        EXPECT_EQ(quote.name, QString::fromUtf8(c.name));
    }
}

// Each source lists the codes its fixture holds, with their nominals, plus one code it lacks
// expecting 0; the last case reads the Russian fixture with the Ukrainian layout and must find
// nothing.
INSTANTIATE_TEST_SUITE_P(
    AllSources, FeedQuotes,
    ::testing::Values(
        // Russia: one line, Windows-1251, "," decimals, UAH quoted per 10.
        QuoteCase{"cbr_daily.xml", RateSourceRussia, "USD", 73.4567, 1, "Доллар США"},
        QuoteCase{"cbr_daily.xml", RateSourceRussia, "EUR", 80.1234, 1, "Евро"},
        QuoteCase{"cbr_daily.xml", RateSourceRussia, "BYN", 28.1234, 1, "Белорусский рубль"},
        QuoteCase{"cbr_daily.xml", RateSourceRussia, "UAH", 2.51234, 10, "Украинских гривен"},
        QuoteCase{"cbr_daily.xml", RateSourceRussia, "RUB", 0, 0, ""},
        // The same feed pretty-printed with fields in other orders, extra
        // elements, a code wrapped in blanks, USD twice (the later wins)
        // and BYN missing.
        QuoteCase{"cbr_reordered.xml", RateSourceRussia, "USD", 73.4567, 1, "Доллар США"},
        QuoteCase{"cbr_reordered.xml", RateSourceRussia, "EUR", 80.1234, 1, "Евро"},
        QuoteCase{"cbr_reordered.xml", RateSourceRussia, "UAH", 2.51234, 10, "Украинских гривен"},
        QuoteCase{"cbr_reordered.xml", RateSourceRussia, "BYN", 0, 0, ""},
        // Ukraine: UTF-8, "." decimals, quoted per 100 and per 10.
        QuoteCase{"bankua_currrate.xml", RateSourceUkraine, "USD", 37.9512, 100, "Долар США"},
        QuoteCase{"bankua_currrate.xml", RateSourceUkraine, "EUR", 41.2345, 100, "Євро"},
        QuoteCase{"bankua_currrate.xml", RateSourceUkraine, "RUB", 0.41234, 10, "Російський рубль"},
        QuoteCase{"bankua_currrate.xml", RateSourceUkraine, "BYN", 11.6543, 1, "Білоруський рубль"},
        QuoteCase{"bankua_currrate.xml", RateSourceUkraine, "UAH", 0, 0, ""},
        // Belarus: Scale of 100 for RUB and UAH.
        QuoteCase{"nbrb_exrates.xml", RateSourceBelarus, "USD", 3.2551, 1, "Доллар США"},
        QuoteCase{"nbrb_exrates.xml", RateSourceBelarus, "RUB", 0.035123, 100, "Российских рублей"},
        QuoteCase{"nbrb_exrates.xml", RateSourceBelarus, "UAH", 0.085432, 100, "Гривен"},
        // Kazakhstan RSS: the title is the name, description the value.
        QuoteCase{"nbk_rates_all.xml", RateSourceKazakhstan, "USD", 450.12, 1, "USD"},
        QuoteCase{"nbk_rates_all.xml", RateSourceKazakhstan, "RUB", 4.95, 1, "RUB"},
        QuoteCase{"nbk_rates_all.xml", RateSourceKazakhstan, "UAH", 11.85, 1, "UAH"},
        // A feed read as another source's layout finds nothing.
        QuoteCase{"cbr_daily.xml", RateSourceUkraine, "USD", 0, 0, ""}));

TEST(RateFeed, BrokenBodiesGiveNoRecords)
{
    const QByteArray good = currencyFixture(QStringLiteral("cbr_daily.xml"));
    const struct {
        const char* what;
        QByteArray body;
    } cases[] = {
        {"empty", QByteArray()},
        {"blank", "  \r\n"},
        {"cut in the middle", good.left(good.size() / 2)},
        {"not XML", "Service Temporarily Unavailable"},
        {"HTML error page", "<html><body><p>Error<br></p></body></html>"},
        {"unknown encoding", "<?xml version=\"1.0\" encoding=\"x-no-such\"?><ValCurs/>"},
    };
    for (const auto& c : cases) {
        const ParsedRateFeed feed = ParseRateFeedRecords(c.body, RateSourceRussia);
        // Either ok is false or no quote was taken; in both cases find still answers, with rate 0,
        // rather than failing.
        EXPECT_FALSE(feed.ok && !feed.quotes.empty()) << c.what;
        EXPECT_EQ(feed.find(QStringLiteral("USD")).rate, 0) << c.what;
    }
}

// Each bad record is refused alone, saying why with the feed's own texts;
// the good one beside them is taken.
TEST(RateFeed, BadRecordsAreRefusedAlone)
{
    // Each refusal quotes the feed's raw strings in «»; the nominal appears only when the check
    // divides by it, e.g. KZT's 1e300 over 1e-300 exceeds a million per unit, while GBP's text
    // leaves out its nominal of 1.
    const struct {
        const char* code;
        const char* nominal; // nullptr: no Nominal element
        const char* value;
        const char* refusal; // nullptr: taken
    } cases[] = {
        {"USD", "0", "73,1", "номинал «0» не больше нуля"},
        {"EUR", "1", "", "курс «» не число"},
        {"UAH", nullptr, "2,5", nullptr},
        {"BYN", "1", "28,5", nullptr},
        {"GBP", "1", "1e308", "курс «1e308» больше миллиона за единицу"},
        {"CHF", "1", "-5", "курс «-5» не больше нуля"},
        {"CNY", "1", "NaN", "курс «NaN» не число"},
        {"KZT", "1e-300", "1e300", "курс «1e300» за «1e-300» больше миллиона за единицу"},
        {"JPY", "1e300", "1e-300", "курс «1e-300» за «1e300» меньше миллионной доли за единицу"},
    };
    // All records share one ValCurs body, so a refusal must not spoil its neighbours; this layout
    // reads CharCode, Nominal, Name and Value from each Valute.
    QByteArray body = "<ValCurs>";
    for (const auto& c : cases) {
        body += QByteArray("<Valute><CharCode>") + c.code + "</CharCode>";
        if (c.nominal)
            body += QByteArray("<Nominal>") + c.nominal + "</Nominal>";
        body += QByteArray("<Name>x</Name><Value>") + c.value + "</Value></Valute>";
    }
    body += "</ValCurs>";
    const ParsedRateFeed feed = ParseRateFeedRecords(body, RateSourceRussia);
    // ASSERT stops here if the body as a whole is rejected, since every lookup below would then
    // fail for the same reason.
    ASSERT_TRUE(feed.ok);
    for (const auto& c : cases) {
        const RateQuote quote = feed.find(QString::fromLatin1(c.code));
        // A taken record has an empty refusal; a refused one must also report rate 0.
        EXPECT_EQ(quote.refusal, QString::fromUtf8(c.refusal ? c.refusal : "")) << c.code;
        if (c.refusal) {
            EXPECT_EQ(quote.rate, 0) << c.code;
        }
    }
    // A record without a nominal is no record at all.
    EXPECT_EQ(feed.find(QStringLiteral("UAH")).rate, 0);
    // '28,5' is read with the comma as the decimal separator, giving 28.5.
    EXPECT_DOUBLE_EQ(feed.find(QStringLiteral("BYN")).rate, 28.5);
}

TEST(RateFeed, RssItemsCountOnlyInsideTheChannel)
{
    // USD's item sits directly under rss and EUR's inside channel; only EUR must be found.
    const QByteArray body = "<rss><item><title>USD</title><description>1.5</description><quant>1</quant></item>"
                            "<channel><item><title>EUR</title><description>2.5</description><quant>1</quant></item>"
                            "</channel></rss>";
    const ParsedRateFeed feed = ParseRateFeedRecords(body, RateSourceKazakhstan);
    EXPECT_EQ(feed.find(QStringLiteral("USD")).rate, 0);
    EXPECT_DOUBLE_EQ(feed.find(QStringLiteral("EUR")).rate, 2.5);
}

TEST(RateFeed, DecimalsDoNotDependOnTheLocale)
{
    // The default locale is saved and restored so later tests are unaffected; separatorAfter
    // confirms the Russian default, with ',' as decimal point, really took effect during the
    // parse.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    const double usd = ParseRateFeed(QStringLiteral("USD"), currencyFixture(QStringLiteral("nbrb_exrates.xml")),
                                     RateSourceBelarus).rate;
    const QChar separatorAfter = QLocale().decimalPoint().at(0);
    QLocale::setDefault(before);
    EXPECT_DOUBLE_EQ(usd, 3.2551);
    EXPECT_EQ(separatorAfter, u',');
}

TEST(RateFeed, UndeclaredWindows1251IsRead)
{
    QByteArray body = "<ValCurs><Valute><CharCode>USD</CharCode><Nominal>1</Nominal><Name>";
    body += QByteArray("\xc4\xee\xeb\xeb\xe0\xf0"); // "Доллар" in Windows-1251
    body += "</Name><Value>73,5</Value></Valute></ValCurs>";
    // No XML declaration names the encoding, so the name matches only if the parser recognises
    // these bytes as Windows-1251 by itself.
    const RateQuote quote = ParseRateFeed(QStringLiteral("USD"), body, RateSourceRussia);
    EXPECT_DOUBLE_EQ(quote.rate, 73.5);
    EXPECT_EQ(quote.name, QStringLiteral("Доллар"));
}

TEST(RateFeedUrl, EachSourceWithItsDateForm)
{
    // A minute before midnight must still give that day; Russia's query writes day/month/year,
    // Belarus's month/day/year, and the Ukraine and Kazakhstan URLs carry no date.
    const QDateTime now(QDate(2024, 3, 5), QTime(23, 59));
    EXPECT_EQ(RateFeedUrl(RateSourceRussia, now), QStringLiteral("http://www.cbr.ru/scripts/XML_daily.asp?date_req=05/03/2024"));
    EXPECT_EQ(RateFeedUrl(RateSourceUkraine, now), QStringLiteral("http://bank-ua.com/export/currrate.xml"));
    EXPECT_EQ(RateFeedUrl(RateSourceBelarus, now),
              QStringLiteral("http://www.nbrb.by/Services/XmlExRates.aspx?ondate=03/05/2024"));
    EXPECT_EQ(RateFeedUrl(RateSourceKazakhstan, now), QStringLiteral("http://www.nationalbank.kz/rss/rates_all.xml"));
    // RateSourceNone and a source number with no feed both give an empty URL.
    EXPECT_EQ(RateFeedUrl(RateSourceNone, now), QString());
    EXPECT_EQ(RateFeedUrl(4, now), QString());
}

TEST(RateFeedUrl, BaseUrlReplacesSchemeAndHost)
{
    const QDateTime now(QDate(2024, 3, 5), QTime(8, 0));
    // The base replaces scheme, host and port; the feed's path and query follow, a trailing slash
    // on the base is not doubled, and a base path such as '/rates' stays in front.
    EXPECT_EQ(RateFeedUrl(RateSourceRussia, now, QStringLiteral("http://127.0.0.1:8080/")),
              QStringLiteral("http://127.0.0.1:8080/scripts/XML_daily.asp?date_req=05/03/2024"));
    EXPECT_EQ(RateFeedUrl(RateSourceKazakhstan, now, QStringLiteral("https://mirror.shop.local/rates")),
              QStringLiteral("https://mirror.shop.local/rates/rss/rates_all.xml"));
}

TEST(RateFeedUrl, SlashDatesWhateverTheLocale)
{
    // Under a German default the date must still use '/' and month/day/year order, not the
    // locale's own date form.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QString url = RateFeedUrl(RateSourceBelarus, QDateTime(QDate(2024, 12, 1), QTime(0, 0)));
    QLocale::setDefault(before);
    EXPECT_TRUE(url.endsWith(QStringLiteral("ondate=12/01/2024"))) << url.toStdString();
}

} // namespace
