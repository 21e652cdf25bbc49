/*
 * Runs RefreshCurrencyRates against a local HTTP server that serves recorded feed fixtures, then
 * checks the rates it returns, the rates it writes back through rate_settings, and the status it
 * reports. Each RefreshTest case writes the source, display currency and download switch into the
 * settings store, may seed stored rates, and then calls refresh(). refresh() always uses the fixed
 * clock kNow and short timeouts, so a failing route ends quickly. The cases cover each source's
 * parsing and request path, fallbacks to stored rates for single currencies, the tolerance that
 * arms repricing, failed or absurd downloads, and the defaults of an empty settings table. Two
 * standalone tests check CurrencyTable's rouble conversion and RateFeedOptions read from the
 * environment.
 */
#include "currency_test_support.h"
#include "local_http_server.h"

#include "storage/settings_store.h"
#include "suppliers/currency/rate_feed.h"
#include "suppliers/currency/rate_refresh.h"
#include "suppliers/currency/rate_settings.h"
#include "suppliers/currency/reprice.h"

#include <QElapsedTimer>

#include <optional>

#include <gtest/gtest.h>

using namespace velmora;
using velmora::testing::currencyFixture;
using velmora::testing::LocalHttpServer;
using velmora::testing::PriceDatabase;

namespace {

using Rates = std::array<double, kCurrencyCount>;

// Fixed clock passed to every refresh, so the date placed in each request query (see requestStart
// in the source cases) does not depend on when the tests run.
const QDateTime kNow(QDate(2024, 3, 5), QTime(10, 30));

// These timeouts stay well under the 3000 ms bound that FailedDownloadsKeepTheStoredRates allows,
// so a route that never answers still fails fast.
http::HttpOptions quickHttp()
{
    http::HttpOptions options;
    options.connectTimeout = std::chrono::milliseconds(500);
    options.totalTimeout = std::chrono::milliseconds(1000);
    return options;
}

class RefreshTest : public ::testing::Test {
protected:
    // Registers the four sources' feed paths with their recorded fixtures. Tests that need a
    // broken or different feed replace one of these routes afterwards with setRoute.
    void SetUp() override
    {
        server.setRoute(QStringLiteral("/scripts/XML_daily.asp"), {200, currencyFixture(QStringLiteral("cbr_daily.xml"))});
        server.setRoute(QStringLiteral("/export/currrate.xml"), {200, currencyFixture(QStringLiteral("bankua_currrate.xml"))});
        server.setRoute(QStringLiteral("/Services/XmlExRates.aspx"), {200, currencyFixture(QStringLiteral("nbrb_exrates.xml"))});
        server.setRoute(QStringLiteral("/rss/rates_all.xml"), {200, currencyFixture(QStringLiteral("nbk_rates_all.xml"))});
    }

    // Writes the three settings that refresh reads. A settingValue of 0 means no source, and 1 to
    // 4 pick the four feeds; the source cases expect result.source to be settingValue - 1.
    void useSource(int settingValue, int display = CurrencyRUB, bool download = true)
    {
        rate_settings::setSourceSetting(prices.db, settingValue);
        rate_settings::setDisplayIndex(prices.db, display);
        rate_settings::setDownloadEnabled(prices.db, download);
    }

    // Stores one rate per currency index, in the order USD, EUR, RUB, BYN, UAH that every Rates
    // literal here uses.
    void storeRates(const Rates& rates)
    {
        for (int i = 0; i < kCurrencyCount; ++i)
            rate_settings::storeRate(prices.db, i, rates[size_t(i)]);
    }

    Rates storedRates()
    {
        Rates rates{};
        for (int i = 0; i < kCurrencyCount; ++i)
            rates[size_t(i)] = rate_settings::storedRate(prices.db, i);
        return rates;
    }

    // One refresh against the local server's base URL, so no real feed is contacted; every call
    // shares kNow and quickHttp().
    RateRefreshResult refresh()
    {
        return RefreshCurrencyRates(prices.db, kNow, HttpRateFeedFetcher(quickHttp()), server.baseUrl());
    }

    LocalHttpServer server;
    PriceDatabase prices;
};

// Uses an absolute tolerance of 1e-9 and labels each failure with the case and the currency code,
// so one wrong currency does not hide the others.
void expectRates(const Rates& got, const Rates& want, const char* what)
{
    for (int i = 0; i < kCurrencyCount; ++i)
        EXPECT_NEAR(got[size_t(i)], want[size_t(i)], 1e-9) << what << " " << CurrencyCode(i).toStdString();
}

// Expectations for one source: its setting value, the fixture it must return verbatim, the exact
// request path and query, the five parsed rates, and the pair of currencies the result reports as
// lowerRows.
struct SourceCase {
    int settingValue;
    const char* fixture;
    const char* requestStart;
    Rates rates;
    std::array<int, 2> lowerRows;
};

TEST(CurrencyTable, RoublesPerUnitOfTheDisplayCurrency)
{
    struct Case {
        const char* what;
        Rates rates; // USD, EUR, RUB, BYN, UAH
        int display;
        std::optional<double> roubles;
    };
    // The cases fit roubles = rate(display) / rate(RUB): 90 / 1 for the dollar, and 1 / 0.5 = 2
    // for the hryvnia when RUB is 0.5. All rates at 1 with a display other than RUB gives no
    // answer, and so does a RUB rate of 0.
    const Case cases[] = {
        {"roubles need no rate", {1, 1, 1, 1, 1}, CurrencyRUB, 1.0},
        {"the Russian bank's dollar", {90, 100, 1, 28, 2.5}, CurrencyUSD, 90.0},
        {"euros", {90, 100, 1, 28, 2.5}, CurrencyEUR, 100.0},
        // The Ukrainian service: half a hryvnia per rouble, 2 roubles per hryvnia.
        {"hryvnia", {37, 41, 0.5, 11, 1}, CurrencyUAH, 2.0},
        {"no rate set: all at par", {1, 1, 1, 1, 1}, CurrencyUSD, std::nullopt},
        {"no usable rate", {90, 100, 0, 28, 2.5}, CurrencyUSD, std::nullopt},
    };
    for (const Case& c : cases) {
        CurrencyTable table;
        table.rates = c.rates;
        table.displayIndex = c.display;
        EXPECT_EQ(table.roublesPerDisplayUnit(), c.roubles) << c.what;
    }
}

TEST_F(RefreshTest, EachSourceGivesItsRatesAndStoresThem)
{
    // Each source quotes against its own home currency, which reads as exactly 1: RUB for the
    // first, UAH for the second and BYN for the third. The first and third queries carry kNow with
    // day and month in opposite order.
    const SourceCase cases[] = {
        {1, "cbr_daily.xml", "/scripts/XML_daily.asp?date_req=05/03/2024", {73.4567, 80.1234, 1, 28.1234, 2.51234}, {CurrencyBYN, CurrencyUAH}},
        {2, "bankua_currrate.xml", "/export/currrate.xml", {37.9512, 41.2345, 0.41234, 11.6543, 1}, {CurrencyBYN, CurrencyRUB}},
        {3, "nbrb_exrates.xml", "/Services/XmlExRates.aspx?ondate=03/05/2024", {3.2551, 3.5234, 0.035123, 1, 0.085432}, {CurrencyRUB, CurrencyUAH}},
        // Kazakhstan: the home currency is not in the table, all five come from the feed.
        {4, "nbk_rates_all.xml", "/rss/rates_all.xml", {450.12, 488.70, 4.95, 138.5, 11.85}, {CurrencyBYN, CurrencyUAH}},
    };
    for (const SourceCase& c : cases) {
        // Seeding every rate with 5 makes each parsed rate a real change, so ratesChanged must be
        // true for every source.
        storeRates({5, 5, 5, 5, 5});
        useSource(c.settingValue, CurrencyEUR);
        const RateRefreshResult result = refresh();
        EXPECT_TRUE(result.downloaded) << c.requestStart << " " << result.statusText.toStdString();
        EXPECT_FALSE(result.downloadFailed);
        EXPECT_TRUE(result.ratesChanged);
        // feedText must equal the fixture byte for byte.
        EXPECT_EQ(result.feedText, currencyFixture(QString::fromLatin1(c.fixture))); // exactly as served
        EXPECT_EQ(result.source, c.settingValue - 1);
        EXPECT_EQ(result.lowerRows, c.lowerRows) << c.requestStart;
        EXPECT_EQ(result.table.displayIndex, CurrencyEUR);
        expectRates(result.table.rates, c.rates, c.requestStart);
        expectRates(storedRates(), c.rates, c.requestStart);
        // Display EUR: USD rows convert by USD / EUR, EUR rows by 1.
        EXPECT_NEAR(result.table.factor(CurrencyUSD), c.rates[CurrencyUSD] / c.rates[CurrencyEUR], 1e-12);
        EXPECT_DOUBLE_EQ(result.table.factor(CurrencyEUR), 1.0);
        ASSERT_FALSE(server.requests().isEmpty());
        // requests() gathers every request made to this fixture's server, so the last entry
        // belongs to the current case.
        EXPECT_EQ(server.requests().last(), QString::fromLatin1(c.requestStart));
    }
}

TEST_F(RefreshTest, CurrencyMissingFromTheFeedKeepsItsStoredRate)
{
    // Replaces the first source's feed with a fixture that has no BYN entry; its other four rates
    // match those of cbr_daily.xml.
    server.setRoute(QStringLiteral("/scripts/XML_daily.asp"), {200, currencyFixture(QStringLiteral("cbr_reordered.xml"))});
    storeRates({70, 75, 1, 0.3, 2});
    useSource(1);
    const RateRefreshResult result = refresh();
    ASSERT_TRUE(result.downloaded);
    // BYN is not listed: it keeps 0.3, not the rate parsed before it.
    expectRates(result.table.rates, {73.4567, 80.1234, 1, 0.3, 2.51234}, "reordered");
    EXPECT_NEAR(rate_settings::storedRate(prices.db, CurrencyBYN), 0.3, 1e-12);
    // The status must name the currency that kept its stored rate.
    EXPECT_TRUE(result.statusText.contains(QStringLiteral("BYN"))) << result.statusText.toStdString();
}

TEST_F(RefreshTest, OnlyMovesAboveTheToleranceArmRepricing)
{
    // The feed's own rates. Each case stores them with one currency moved by delta, so
    // ratesChanged shows whether that difference counts as a change. The cases put the threshold
    // between 0.00005 and 0.0002 in either direction.
    const Rates feed{73.4567, 80.1234, 1, 28.1234, 2.51234};
    const struct {
        int currency;
        double delta;
        bool arms;
    } cases[] = {
        {CurrencyUSD, 0.00005, false},
        {CurrencyUSD, -0.00005, false},
        {CurrencyUSD, 0.0002, true},
        {CurrencyEUR, -0.0002, true},
        {CurrencyBYN, 0.0002, true}, // any currency, not only USD and EUR
        {CurrencyUAH, 0.0002, true},
        {CurrencyUAH, 0.0, false},
    };
    useSource(1);
    for (const auto& c : cases) {
        Rates stored = feed;
        stored[size_t(c.currency)] += c.delta;
        storeRates(stored);
        const RateRefreshResult result = refresh();
        EXPECT_EQ(result.ratesChanged, c.arms) << CurrencyCode(c.currency).toStdString() << " " << c.delta;
    }
}

TEST_F(RefreshTest, FailedDownloadsKeepTheStoredRates)
{
    // Covers an HTTP error, a server that never answers, a body cut off in transfer, truncated or
    // non-XML text, an empty body and well-formed XML without rates. Each must count as a failed
    // download and keep every stored rate.
    const QByteArray good = currencyFixture(QStringLiteral("cbr_daily.xml"));
    const struct {
        const char* what;
        LocalHttpServer::Route route;
    } cases[] = {
        {"404", {404, "<html><body>Not found</body></html>"}},
        {"no answer", {200, {}, LocalHttpServer::Mode::Hang}},
        {"cut-off transfer", {200, good.left(300), LocalHttpServer::Mode::Truncate}},
        {"truncated XML", {200, good.left(good.size() - 40)}},
        {"not XML", {200, "Service Temporarily Unavailable"}},
        {"empty body", {200, ""}},
        {"XML without rates", {200, "<?xml version=\"1.0\"?><ValCurs Date=\"05.03.2024\"/>"}},
    };
    // Stored on another base than the source's home currency: a failure
    // must not force RUB to 1 over them.
    const Rates stored{70, 75, 0.9, 25, 2};
    useSource(1);
    for (const auto& c : cases) {
        server.setRoute(QStringLiteral("/scripts/XML_daily.asp"), c.route);
        storeRates(stored);
        QElapsedTimer clock;
        clock.start();
        const RateRefreshResult result = refresh();
        // The hanging route must end through the quick timeouts, well inside three seconds.
        EXPECT_LT(clock.elapsed(), 3000) << c.what;
        EXPECT_TRUE(result.downloadFailed) << c.what;
        EXPECT_FALSE(result.downloaded) << c.what;
        EXPECT_FALSE(result.ratesChanged) << c.what;
        // Every kind of failure must give the same failure wording in the status.
        EXPECT_TRUE(result.statusText.contains(QStringLiteral("не загружены"))) << c.what;
        expectRates(result.table.rates, stored, c.what);
        expectRates(storedRates(), stored, c.what);
    }
}

// A feed of the Russian bank's layout with the given value text per code.
QByteArray cbrFeed(const std::vector<std::pair<const char*, const char*>>& values)
{
    // Each value is placed as raw text, so the cases can hand strings such as 1e308, NaN or the
    // comma decimal 90,5 straight to the parser. Nominal is always 1.
    QByteArray body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ValCurs Date=\"05.03.2024\">";
    for (const auto& [code, value] : values)
        body += QByteArray("<Valute><CharCode>") + code + "</CharCode><Nominal>1</Nominal><Name>x</Name><Value>" +
                value + "</Value></Valute>";
    return body + "</ValCurs>";
}

// Rates no real currency has are refused each alone: the stored rate stays,
// so do the offers priced with it, and the status says which and why.
TEST_F(RefreshTest, AbsurdRatesAreRefusedAndTheirOffersKeepTheirPrices)
{
    // Each rate is judged on its own: above a million per unit, zero or below, or not a number is
    // refused, while a comma decimal is accepted. With all four refused, every stored rate stays.
    // With one good rate, only USD moves, to 90.5, and the status lists the refused rest.
    const struct {
        const char* what;
        QByteArray feed;
        Rates expected; // USD, EUR, RUB, BYN, UAH after the refresh
        const char* status;
    } cases[] = {
        {"all absurd", cbrFeed({{"USD", "1e308"}, {"EUR", "0"}, {"BYN", "-5"}, {"UAH", "NaN"}}), {70, 75, 1, 25, 2},
         "Курсы валют не загружены (ЦБ России): в ответе нет пригодных курсов валют (USD: курс «1e308» больше "
         "миллиона за единицу; EUR: курс «0» не больше нуля; BYN: курс «-5» не больше нуля; UAH: курс «NaN» не "
         "число). Оставлены сохранённые курсы."},
        {"one good among them", cbrFeed({{"USD", "90,5"}, {"EUR", "0"}, {"BYN", "-5"}, {"UAH", "NaN"}}),
         {90.5, 75, 1, 25, 2},
         "Курсы валют загружены (ЦБ России); не приняты, оставлен прежний курс: EUR: курс «0» не больше нуля; "
         "BYN: курс «-5» не больше нуля; UAH: курс «NaN» не число"},
    };
    const Rates stored{70, 75, 1, 25, 2};
    const char* const codes[] = {"USD", "EUR", "RUB", "BYN", "UAH"};
    const PriceRounding rounding;
    useSource(1);
    for (const auto& c : cases) {
        storeRates(stored);
        // Clears both price tables so each case starts from exactly five offers, one per currency.
        prices.db.exec(QStringLiteral("DELETE FROM AllTovarPostav; DELETE FROM AllTovarValuta;"));
        CurrencyTable before;
        before.rates = stored;
        // The same quote is priced per currency at the stored rates' factors, giving what each
        // offer holds before the refresh.
        const QuotedOffer quoted{10, 12, 1, 20};
        for (int i = 0; i < kCurrencyCount; ++i) {
            const StoredPrices p = ComputeStoredPrices(quoted, before.factor(i), rounding);
            prices.db.scalar(QStringLiteral("INSERT INTO AllTovarPostav (Number, Postavshik, Tovar, Price, Pricemax,"
                                            " PriceOut) VALUES (?1, 'Alfa', 'x', ?2, ?3, ?4)"),
                             {i + 1, p.price, p.priceMax, p.priceOut});
            // The currency row is linked to the offer by Number and keeps the quote with its code.
            prices.db.scalar(QStringLiteral("INSERT INTO AllTovarValuta VALUES (?1, 10, 12, ?2, 1, 20, 45000)"),
                             {i + 1, QString::fromLatin1(codes[i])});
        }
        server.setRoute(QStringLiteral("/scripts/XML_daily.asp"), {200, c.feed});

        const RateRefreshResult result = refresh();
        EXPECT_EQ(result.statusText, QString::fromUtf8(c.status)) << c.what;
        expectRates(result.table.rates, c.expected, c.what);
        expectRates(storedRates(), c.expected, c.what);

        // After repricing with the refreshed table, every offer must hold the shared rule's price
        // at the new factor. Where a rate was refused, that factor equals the old one, so the
        // price must also equal the one inserted above.
        RepriceForeignGoods(prices.db, result.table, rounding);
        for (int i = 0; i < kCurrencyCount; ++i) {
            const double price =
                prices.db.scalar(QStringLiteral("SELECT Price FROM AllTovarPostav WHERE Number = ?1"), {i + 1}).toDouble();
            EXPECT_DOUBLE_EQ(price, ComputeStoredPrices(quoted, result.table.factor(i), rounding).price)
                << c.what << " " << codes[i];
            if (c.expected[size_t(i)] == stored[size_t(i)]) {
                EXPECT_DOUBLE_EQ(price, ComputeStoredPrices(quoted, before.factor(i), rounding).price)
                    << c.what << " " << codes[i] << " must keep its price";
            }
        }
    }
}

// With no source nothing is downloaded and the stored rates (the typed
// ones) serve; a database that never stored a rate has all at 1.
TEST_F(RefreshTest, NoSourceTakesTheStoredRatesAndDownloadsNothing)
{
    // Setting 0 selects no source, and on an empty settings table every stored rate reads as 1.
    useSource(0);
    expectRates(refresh().table.rates, {1, 1, 1, 1, 1}, "never stored");
    storeRates({70, 75, 1, 25, 2});
    const RateRefreshResult result = refresh();
    expectRates(result.table.rates, {70, 75, 1, 25, 2}, "no source");
    EXPECT_FALSE(result.ratesChanged);
    EXPECT_TRUE(server.requests().isEmpty());
    // Even without a source, lowerRows is filled: BYN and UAH, the same pair as the first and
    // fourth sources.
    EXPECT_EQ(result.lowerRows, (std::array<int, 2>{CurrencyBYN, CurrencyUAH}));
    expectRates(storedRates(), {70, 75, 1, 25, 2}, "stored untouched");
}

TEST_F(RefreshTest, DownloadSwitchedOffUsesTheStoredRates)
{
    storeRates({70, 75, 1, 25, 2});
    // Source 1 stays selected but downloading is off, so no request is made, the stored rates
    // serve and the status stays empty.
    useSource(1, CurrencyUSD, false);
    const RateRefreshResult result = refresh();
    expectRates(result.table.rates, {70, 75, 1, 25, 2}, "download off");
    EXPECT_EQ(result.table.displayIndex, CurrencyUSD);
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_TRUE(result.statusText.isEmpty());
}

TEST_F(RefreshTest, DefaultsOfAnEmptySettingsTable)
{
    // Russia as source, RUB as display, downloading on, every rate 1.
    const RateRefreshResult result = refresh();
    EXPECT_EQ(result.source, RateSourceRussia);
    EXPECT_EQ(result.table.displayIndex, CurrencyRUB);
    EXPECT_TRUE(result.downloaded);
    // Every default rate is 1, so the downloaded rates differ and arm repricing.
    EXPECT_TRUE(result.ratesChanged);
}

TEST_F(RefreshTest, UnusableStoredRatesReadAsOne)
{
    // Rates of 0 and -3 are written directly, without a refresh, and must read back through the
    // table as 1.
    useSource(1, CurrencyRUB, false);
    rate_settings::storeRate(prices.db, CurrencyUSD, 0);
    rate_settings::storeRate(prices.db, CurrencyEUR, -3);
    const RateRefreshResult result = refresh();
    EXPECT_DOUBLE_EQ(result.table.rate(CurrencyUSD), 1.0);
    EXPECT_DOUBLE_EQ(result.table.rate(CurrencyEUR), 1.0);
}

TEST(RateFeedOptions, BaseUrlComesFromTheEnvironment)
{
    // The value carries surrounding spaces that fromEnvironment must trim. The variable is removed
    // before the checks, so the last call must give an empty baseUrl, while the HTTP timeouts
    // default to 5000 and 15000 ms.
    qputenv("VELMORA_RATES_BASE_URL", " http://mirror.local:8080 ");
    const RateFeedOptions options = RateFeedOptions::fromEnvironment();
    qunsetenv("VELMORA_RATES_BASE_URL");
    EXPECT_EQ(options.baseUrl, QStringLiteral("http://mirror.local:8080"));
    EXPECT_EQ(options.http.connectTimeout, std::chrono::milliseconds(5000));
    EXPECT_EQ(options.http.totalTimeout, std::chrono::milliseconds(15000));
    EXPECT_TRUE(RateFeedOptions::fromEnvironment().baseUrl.isEmpty());
}

} // namespace
