/*
 * Tests of the currency panel over a test price database, whose fetcher is swapped for one that
 * records each requested URL and answers with a fixture feed or an error. The fixture's refresh()
 * and settle() wait until both the download and any re-pricing have ended, so every check sees a
 * settled panel. Tests set the source in the stored settings before a refresh, since the refresh
 * reads it there. The re-pricing is started by ticking the panel's single-shot timer directly.
 */
#include "currency_test_support.h"
#include "local_http_server.h"

#include "suppliers/currency/currency_panel.h"
#include "suppliers/currency/rate_feed.h"
#include "suppliers/currency/rate_settings.h"
#include "suppliers/currency/reprice.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>

using namespace velmora;
using velmora::testing::currencyFixture;
using velmora::testing::PriceDatabase;
using velmora::testing::waitFor;

namespace {

// Rounds half up to cents, as the expected prices do: 2 x 73.4567 = 146.9134, times 100 is
// 14691.34, plus 0.5 and floored gives 14691, so 146.91.
double RoundValueForTest(double x)
{
    return std::floor(x * 100 + 0.5) / 100;
}

// Each test gets a fresh database and panel; `feedFile` and `failDownloads` are read when the
// fetcher is called, so a test may change them between refreshes.
class PanelTest : public ::testing::Test {
protected:
    PanelTest()
    {
        panel = std::make_unique<CurrencyPanel>(prices.db, RateFeedOptions{});
        // With a Russian locale the edits show a decimal comma, so "92,5" and "0,5" below are how
        // rates are shown and typed.
        panel->setEditLocale(QLocale(QLocale::Russian, QLocale::Russia));
        // The stored rates, labels and request counts checked below all come through this fetcher;
        // none of the fixture's tests reaches the network.
        panel->setFeedFetcher([this](const QString& url) {
            requests << url;
            http::HttpResult result;
            if (failDownloads)
                result.error = QStringLiteral("no network");
            else
                result.body = currencyFixture(feedFile);
            return result;
        });
    }

    // Looks a control up by its object name; a missing one fails the test with its name and yields
    // nullptr.
    template <typename T>
    T* child(const char* name)
    {
        T* found = panel->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // A refresh, with its download and any re-pricing it starts done.
    void refresh()
    {
        panel->RefreshCurrencyRates();
        settle();
    }
    void settle()
    {
        // waitFor gives up after its default 10 s; the failed expectation is reported and the test
        // goes on.
        EXPECT_TRUE(waitFor([this] { return !panel->downloadRunning() && !panel->repricingRunning(); }));
    }

    // HoldsTheNamedControls checks that this timer is 1500 ms and single-shot; fireTimer emits its
    // timeout directly, so the slot runs at once on this thread, whether the timer is active or
    // not.
    QTimer* timer() { return child<QTimer>("Timer_ValutaKursUpdate"); }
    // The timer's tick without waiting 1.5 s for it.
    void fireTimer() { QMetaObject::invokeMethod(timer(), "timeout", Qt::DirectConnection); }

    // Offer number 1 with all three prices at 1 and a currency row quoting it at `quoted` USD; a
    // price still 1.0 after a test means nothing re-priced it.
    void addUsdOffer(double quoted)
    {
        // Both statements work on the one offer numbered 1, so the fixture can call this only once
        // per database.
        prices.db.exec(QStringLiteral("INSERT INTO AllTovarPostav (Number, Postavshik, Tovar, Price, Pricemax, PriceOut)"
                                      " VALUES (1, 'Alfa', 'Товар', 1, 1, 1)"));
        db::Statement currency = prices.db.prepare(
            QStringLiteral("INSERT INTO AllTovarValuta VALUES (1, ?1, 0, 'USD', 1, 10, 45000)"));
        currency.bindDouble(1, quoted).execute();
    }

    double storedOfferPrice()
    {
        return prices.db.scalar(QStringLiteral("SELECT Price FROM AllTovarPostav WHERE Number = 1")).toDouble();
    }

    PriceDatabase prices;
    std::unique_ptr<CurrencyPanel> panel;
    QString feedFile = QStringLiteral("cbr_daily.xml");
    bool failDownloads = false;
    // One entry per download asked for; tests count these to prove that no download was made.
    QStringList requests;
};

// The site combo's order matters: index 0 is no source, and 1 to 3 are the sources that the other
// tests pass to setSourceSetting.
TEST_F(PanelTest, HoldsTheNamedControls)
{
    for (const char* name : {"ComboBox_ValutaName", "ComboBox_ValutaSite"})
        child<QComboBox>(name);
    child<QCheckBox>("CheckBox_ValutaKurs");
    for (const char* name : {"Edit_Dollar", "Edit_Evro", "Edit_Grivna", "Edit_BYR"})
        child<QLineEdit>(name);
    for (const char* name : {"Label29", "Label_Evro", "Label_UAH", "Label_BYR"})
        child<QLabel>(name);
    EXPECT_EQ(timer()->interval(), 1500);
    EXPECT_TRUE(timer()->isSingleShot());
    EXPECT_FALSE(timer()->isActive());
    EXPECT_EQ(child<QCheckBox>("CheckBox_ValutaKurs")->text(), QStringLiteral("Загружать курсы валют"));
    const QStringList sites{QStringLiteral("НЕТ!"), QStringLiteral("ЦБ России"), QStringLiteral("ЦБ Украины"),
                            QStringLiteral("НБ Белоруссии")};
    auto* site = child<QComboBox>("ComboBox_ValutaSite");
    for (int i = 0; i < sites.size(); ++i)
        EXPECT_EQ(site->itemText(i), sites[i]);
}

// Until the first refresh has ended the panel is in its start-up refresh: edits and timer ticks
// must not store rates or re-price.
TEST_F(PanelTest, BeforeTheFirstRefreshTheTimerWaitsAndNothingActs)
{
    panel->setAdministrator(true);
    addUsdOffer(10);
    EXPECT_TRUE(panel->ratesRefreshRunning());
    // Start-up filling the edits stores nothing.
    child<QLineEdit>("Edit_Dollar")->setText(QStringLiteral("95"));
    EXPECT_DOUBLE_EQ(rate_settings::storedRate(prices.db, CurrencyUSD), 1.0);
    // A tick while refreshing keeps the timer going and prices nothing.
    timer()->start();
    fireTimer();
    EXPECT_TRUE(timer()->isActive());
    EXPECT_DOUBLE_EQ(storedOfferPrice(), 1.0);
}

TEST_F(PanelTest, RefreshShowsTheRatesAndRelabelsTheLowerRows)
{
    struct Case {
        int site;
        const char* feed;
        const char* byrLabel;
        const char* byrText;
        const char* uahLabel;
        const char* uahText;
    };
    // The lower rows are relabelled per source: with source 2 the UAH row shows RUB, with source 3
    // the BYR row shows RUB. The last case has no source, so nothing is downloaded and the rows
    // show source 4's stored rates.
    const Case cases[] = {
        {1, "cbr_daily.xml", "BYN", "28,1234", "UAH", "2,51234"},
        {2, "bankua_currrate.xml", "BYN", "11,6543", "RUB", "0,41234"},
        {3, "nbrb_exrates.xml", "RUB", "0,035123", "UAH", "0,085432"},
        {4, "nbk_rates_all.xml", "BYN", "138,5", "UAH", "11,85"},
        // No source after another: BYN and UAH again, at the rates last stored.
        {0, "cbr_daily.xml", "BYN", "138,5", "UAH", "11,85"},
    };
    QSignalSpy titles(panel.get(), &CurrencyPanel::priceColumnTitleChanged);
    for (const Case& c : cases) {
        rate_settings::setSourceSetting(prices.db, c.site);
        feedFile = QString::fromLatin1(c.feed);
        refresh();
        EXPECT_FALSE(panel->ratesRefreshRunning());
        EXPECT_EQ(child<QLabel>("Label_BYR")->text(), QString::fromLatin1(c.byrLabel)) << c.feed;
        EXPECT_EQ(child<QLineEdit>("Edit_BYR")->text(), QString::fromLatin1(c.byrText)) << c.feed;
        EXPECT_EQ(child<QLabel>("Label_UAH")->text(), QString::fromLatin1(c.uahLabel)) << c.feed;
        EXPECT_EQ(child<QLineEdit>("Edit_Grivna")->text(), QString::fromLatin1(c.uahText)) << c.feed;
        auto* site = child<QComboBox>("ComboBox_ValutaSite");
        // Source 4 has no entry in the four-item combo, so no item is selected there and the index
        // is -1.
        EXPECT_EQ(site->currentIndex(), c.site < site->count() ? c.site : -1) << c.feed;
    }
    ASSERT_FALSE(titles.isEmpty());
    EXPECT_EQ(titles.last().at(0).toString(), QStringLiteral("Цена (RUB)"));
    // "450,12" is the USD rate stored by the source 4 case and still shown after the no-source
    // case.
    EXPECT_EQ(child<QLineEdit>("Edit_Dollar")->text(), QStringLiteral("450,12"));
    // Four cases have a source and each downloads once; the no-source case adds nothing.
    EXPECT_EQ(requests.size(), 4) << "no download without a source";
}

// With no source the rates are the user's own: what is typed stays in
// force after the next refresh and after a restart.
TEST_F(PanelTest, RatesTypedWithNoSourceStayAfterRefreshAndRestart)
{
    panel->setAdministrator(true);
    rate_settings::setSourceSetting(prices.db, 0);
    refresh();
    // With no source and nothing stored, the USD rate shows its default of 1.
    EXPECT_EQ(child<QLineEdit>("Edit_Dollar")->text(), QStringLiteral("1"));
    for (const char* name : {"Edit_Dollar", "Edit_Evro"}) {
        QLineEdit* edit = child<QLineEdit>(name);
        edit->clear();
        QTest::keyClicks(edit, QString::fromLatin1(name) == u"Edit_Dollar" ? QStringLiteral("92,5") : QStringLiteral("101"));
    }
    refresh();
    EXPECT_DOUBLE_EQ(panel->currencyTable().rate(CurrencyUSD), 92.5);
    EXPECT_DOUBLE_EQ(panel->currencyTable().rate(CurrencyEUR), 101);
    EXPECT_EQ(child<QLineEdit>("Edit_Dollar")->text(), QStringLiteral("92,5"));

    // A second panel over the same database stands for the next start; its fetcher records any
    // request, so the empty list proves that a source of 0 downloads nothing.
    CurrencyPanel restarted(prices.db, RateFeedOptions{});
    restarted.setFeedFetcher([this](const QString& url) {
        requests << url;
        return http::HttpResult{};
    });
    // No settle here: with no source the table already holds the stored rates when this call
    // returns.
    restarted.RefreshCurrencyRates();
    EXPECT_DOUBLE_EQ(restarted.currencyTable().rate(CurrencyUSD), 92.5);
    EXPECT_DOUBLE_EQ(restarted.currencyTable().rate(CurrencyEUR), 101);
    EXPECT_DOUBLE_EQ(restarted.currencyTable().factor(CurrencyUSD), 92.5);
    EXPECT_TRUE(requests.isEmpty());
}

TEST_F(PanelTest, FailedDownloadIsReportedAndKeepsTheRates)
{
    rate_settings::setSourceSetting(prices.db, 1);
    rate_settings::storeRate(prices.db, CurrencyUSD, 90);
    failDownloads = true;
    QSignalSpy status(panel.get(), &CurrencyPanel::statusMessage);
    refresh();
    // Exactly two messages: one naming the source as the download starts, and one reporting the
    // failure.
    ASSERT_EQ(status.size(), 2);
    EXPECT_EQ(status[0][0].toString(), QStringLiteral("Загрузка курсов валют (ЦБ России)…"));
    EXPECT_TRUE(status[1][0].toString().contains(QStringLiteral("не загружены")));
    EXPECT_EQ(child<QLineEdit>("Edit_Dollar")->text(), QStringLiteral("90"));
    // A failed download stores no new rates, so no re-pricing is armed.
    EXPECT_FALSE(timer()->isActive());
    // The rate fields show that their rates were not downloaded (a 1 there
    // is no real rate); a good download takes the mark away.
    EXPECT_TRUE(panel->ratesUnconfirmed());
    for (const char* name : {"Edit_Dollar", "Edit_Evro"}) {
        EXPECT_FALSE(child<QLineEdit>(name)->styleSheet().isEmpty()) << name;
        EXPECT_TRUE(child<QLineEdit>(name)->toolTip().startsWith(QStringLiteral("Курс не загружен"))) << name;
    }
    failDownloads = false;
    refresh();
    EXPECT_FALSE(panel->ratesUnconfirmed());
    EXPECT_TRUE(child<QLineEdit>("Edit_Dollar")->styleSheet().isEmpty());
}

TEST_F(PanelTest, TypedRateReachesTheTableOfTheShownCurrency)
{
    panel->setAdministrator(true);
    // Edit_Grivna therefore edits the RUB rate of the table for this source.
    rate_settings::setSourceSetting(prices.db, 2); // Ukraine: the UAH row shows RUB
    feedFile = QStringLiteral("bankua_currrate.xml");
    refresh();
    // Stopped here, so the timer being active at the end proves that the typing armed it.
    timer()->stop();

    QLineEdit* edit = child<QLineEdit>("Edit_Grivna");
    edit->clear();
    QTest::keyClicks(edit, QStringLiteral("0.5"));
    // The typed point is turned into the locale's comma.
    EXPECT_EQ(edit->text(), QStringLiteral("0,5"));
    EXPECT_DOUBLE_EQ(panel->currencyTable().rate(CurrencyRUB), 0.5);
    EXPECT_DOUBLE_EQ(rate_settings::storedRate(prices.db, CurrencyRUB), 0.5);
    EXPECT_DOUBLE_EQ(rate_settings::readDouble(prices.db, QStringLiteral("KursValuta_Grivna"), 0), 0.5);
    EXPECT_TRUE(timer()->isActive());
}

// Typing ",12.,3456789x-": the leading comma is refused, the point becomes a comma, the second
// separator is refused, the digits after the fourth decimal are refused, and so are the letter and
// the minus.
TEST_F(PanelTest, KeyRuleOfTheRateEdits)
{
    refresh();
    QSignalSpy edited(panel.get(), &CurrencyPanel::priceListSettingsChanged);
    QLineEdit* edit = child<QLineEdit>("Edit_Dollar");
    edit->clear();
    QTest::keyClicks(edit, QStringLiteral(",12.,3456789x-"));
    EXPECT_EQ(edit->text(), QStringLiteral("12,3456"));
    // 14 is the number of keys typed.
    EXPECT_EQ(edited.size(), 14);
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->text(), QStringLiteral("12,345"));
}

// The re-pricing takes the new display table: an offer quoted at 10 USD with USD 73.4567 and EUR
// 80.1234 becomes 10 x 73.4567 / 80.1234 = 9.1679..., which rounds to 9.17.
TEST_F(PanelTest, DisplayCurrencyChangeRepricesWithTheNewTable)
{
    panel->setAdministrator(true);
    rate_settings::setSourceSetting(prices.db, 1);
    refresh(); // USD 73.4567, EUR 80.1234 against RUB
    addUsdOffer(10);

    QSignalSpy repriced(panel.get(), &CurrencyPanel::goodsRepriced);
    auto* name = child<QComboBox>("ComboBox_ValutaName");
    name->setCurrentIndex(CurrencyEUR);
    // setCurrentIndex alone does not emit activated, which Qt reserves for user choice, so the
    // test emits it as the user's pick would.
    emit name->activated(CurrencyEUR);
    EXPECT_EQ(rate_settings::displayIndex(prices.db), CurrencyEUR);
    EXPECT_EQ(panel->currencyTable().displayIndex, CurrencyEUR);
    EXPECT_TRUE(timer()->isActive());

    settle();
    fireTimer();
    settle();
    EXPECT_FALSE(timer()->isActive());
    // One tick gives exactly one re-pricing, after which the single-shot timer stays idle.
    EXPECT_EQ(repriced.size(), 1);
    EXPECT_DOUBLE_EQ(storedOfferPrice(), RoundValueForTest(10 * 73.4567 / 80.1234));
}

// The site combo is disabled for a non-administrator, and a re-pricing request from one leaves the
// price at 1; as administrator, 10 x 73.4567 = 734.567 rounds to 734.57.
TEST_F(PanelTest, OnlyTheAdministratorReprices)
{
    rate_settings::setSourceSetting(prices.db, 1);
    refresh();
    addUsdOffer(10);
    EXPECT_FALSE(child<QComboBox>("ComboBox_ValutaSite")->isEnabled());
    panel->RepriceForeignGoods();
    settle();
    EXPECT_DOUBLE_EQ(storedOfferPrice(), 1.0);
    panel->setAdministrator(true);
    panel->RepriceForeignGoods();
    settle();
    EXPECT_DOUBLE_EQ(storedOfferPrice(), 734.57);
}

// A refresh shows the stored rates without waiting for the feed. When the
// source changes while the old one's feed is still on its way, only the new
// source's rates count, and with no source the stored (typed) ones stay.
TEST_F(PanelTest, ASourceChangedDuringADownloadTakesOnlyTheNewSettings)
{
    // For each case the first refresh asks the Russian feed, whose fetch is held until `release`;
    // meanwhile the source changes and a second refresh starts.
    const struct {
        int newSite;
        double usd;
        const char* uahLabel;
    } cases[] = {
        {2, 37.9512, "RUB"}, // the Ukrainian service
        {0, 55, "UAH"},      // no source: the rate typed before
    };
    for (const auto& c : cases) {
        std::atomic<bool> asked{false};
        std::atomic<bool> release{false};
        // The fetch blocks until release while the test goes on processing events, so fetching
        // runs off the test's thread; the flags are atomic for that reason.
        panel->setFeedFetcher([&asked, &release](const QString& url) {
            const bool russian = url.contains(QStringLiteral("XML_daily"));
            asked = asked || russian;
            while (russian && !release)
                QThread::msleep(5);
            http::HttpResult result;
            result.body = currencyFixture(russian ? QStringLiteral("cbr_daily.xml") : QStringLiteral("bankua_currrate.xml"));
            return result;
        });
        rate_settings::setSourceSetting(prices.db, 1);
        rate_settings::storeRate(prices.db, CurrencyUSD, 55);
        QElapsedTimer clock;
        clock.start();
        panel->RefreshCurrencyRates();
        // The refresh returns at once although the fetch is held: the stored rate of 55 is shown
        // while the download runs.
        EXPECT_LT(clock.elapsed(), 1000);
        EXPECT_TRUE(panel->downloadRunning());
        EXPECT_DOUBLE_EQ(panel->currencyTable().rate(CurrencyUSD), 55);
        ASSERT_TRUE(waitFor([&asked] { return bool(asked); })); // the old source's feed is on its way

        rate_settings::setSourceSetting(prices.db, c.newSite);
        panel->RefreshCurrencyRates(); // as the source combo does
        release = true;
        settle();
        // The held Russian feed answers last, yet its rates are dropped: the new source's USD, or
        // the typed 55 when there is no source.
        EXPECT_NEAR(panel->currencyTable().rate(CurrencyUSD), c.usd, 1e-9) << c.newSite;
        EXPECT_NEAR(rate_settings::storedRate(prices.db, CurrencyUSD), c.usd, 1e-9) << c.newSite;
        EXPECT_EQ(child<QLabel>("Label_UAH")->text(), QString::fromLatin1(c.uahLabel)) << c.newSite;
    }
}

// The disk fills while new rates are taken: the rates are stored but the
// offers cannot be re-priced. The user is told in a message; every price
// stays as it was, and the next start, with room again, re-prices to what
// a normal run gives.
TEST_F(PanelTest, ARepricingThatFailedOnAFullDiskIsDoneAtTheNextStart)
{
    panel->setAdministrator(true);
    rate_settings::setSourceSetting(prices.db, 1);
    rate_settings::storeRate(prices.db, CurrencyUSD, 70);
    // Offers quoted in whole dollars at 70: stored as whole numbers, they
    // grow when priced at 73.4567 and need pages the full disk lacks.
    {
        db::Transaction transaction(prices.db);
        db::Statement offer = prices.db.prepare(QStringLiteral(
            "INSERT INTO AllTovarPostav (Number, Postavshik, Tovar, Price, Pricemax, PriceOut) VALUES (?1, 'Alfa',"
            " 'Товар', ?2, ?2, ?2)"));
        db::Statement currency =
            prices.db.prepare(QStringLiteral("INSERT INTO AllTovarValuta VALUES (?1, ?2, ?2, 'USD', 1, 0, 45000)"));
        // Offer n is quoted at n % 50 + 1 dollars and priced at 70 times that, so every stored
        // price matches the quote at USD 70.
        for (int n = 1; n <= 3000; ++n) {
            offer.bindInt(1, n).bindDouble(2, 70.0 * (n % 50 + 1)).execute();
            offer.reset();
            currency.bindInt(1, n).bindDouble(2, n % 50 + 1).execute();
            currency.reset();
        }
        transaction.commit();
    }
    // Records that the offers were priced at USD 70, matching the prices just written.
    rate_settings::setPricedAtRates(prices.db, [] {
        CurrencyTable table;
        table.rates[CurrencyUSD] = 70;
        return table;
    }());
    // The checkpoint moves the write-ahead log into the main file, so page_count counts every page
    // and the cap below lets the file gain none.
    prices.db.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    const qint64 pages = prices.db.scalar(QStringLiteral("PRAGMA page_count")).toLongLong();
    // max_page_count is set per SQLite connection, so only the re-pricing's connection is held to
    // the current size; its first write that needs a new page fails as a full disk would.
    panel->setRepricingConnectionSetup([pages](db::Connection& priceDb) {
        priceDb.exec(QStringLiteral("PRAGMA max_page_count = %1").arg(pages));
    });
    QSignalSpy failed(panel.get(), &CurrencyPanel::repricingFailed);
    // Offers whose three prices are not their quote at `rate`, rounded to
    // cents as a normal run does.
    const auto offersNotAt = [this](double rate) {
        int wrong = 0;
        db::Statement offers =
            prices.db.prepare(QStringLiteral("SELECT Number, Price, Pricemax, PriceOut FROM AllTovarPostav"));
        while (offers.step()) {
            // The quote is derived again from the offer number, the same n % 50 + 1 the insert
            // used.
            const double expected = RoundValueForTest(rate * (offers.integer(0) % 50 + 1));
            wrong += offers.number(1) != expected || offers.number(2) != expected || offers.number(3) != expected;
        }
        return wrong;
    };

    refresh(); // the feed's USD 73.4567 is stored and arms the re-pricing
    EXPECT_DOUBLE_EQ(rate_settings::storedRate(prices.db, CurrencyUSD), 73.4567);
    fireTimer();
    settle();
    ASSERT_EQ(failed.size(), 1);
    const QString message = failed[0][0].toString();
    // The message parts are separated by carriage returns.
    EXPECT_TRUE(message.startsWith(
        QStringLiteral("Цены товаров не пересчитаны по курсам валют.\rНедостаточно места на диске.\r")))
        << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("при следующем запуске программы")));
    // Offer 1 is quoted at 1 % 50 + 1 = 2 dollars, so it keeps 2 x 70 = 140.
    EXPECT_DOUBLE_EQ(storedOfferPrice(), 70.0 * 2); // offer 1 is quoted at 2 dollars
    EXPECT_EQ(offersNotAt(70), 0);
    // The failed run leaves the re-pricing due against the new table, and that is what the next
    // start checks.
    EXPECT_TRUE(RepricingDue(prices.db, panel->currencyTable()));

    // The next start, with room, and the feed not answering this time.
    panel.reset();
    failDownloads = true;
    // The new panel sets no connection cap, so there is room again; with the download failing, the
    // refresh uses the stored 73.4567.
    panel = std::make_unique<CurrencyPanel>(prices.db, RateFeedOptions{});
    panel->setFeedFetcher([](const QString&) {
        http::HttpResult result;
        result.error = QStringLiteral("no network");
        return result;
    });
    panel->setAdministrator(true);
    refresh();
    panel->RepriceIfDue(); // as the start-up does after its first refresh
    settle();
    EXPECT_DOUBLE_EQ(storedOfferPrice(), 146.91); // 2 x 73.4567 rounded half up
    EXPECT_EQ(offersNotAt(73.4567), 0);
    EXPECT_FALSE(RepricingDue(prices.db, panel->currencyTable()));
}

// The base URL is read from the environment when the panel is built: the variable is removed
// before the refresh, yet the request still reaches the local server through the panel's own
// fetcher.
TEST(CurrencyPanelFeeds, EnvironmentPointsEveryFeedElsewhere)
{
    velmora::testing::LocalHttpServer server;
    server.setRoute(QStringLiteral("/Services/XmlExRates.aspx"), {200, currencyFixture(QStringLiteral("nbrb_exrates.xml"))});
    PriceDatabase prices;
    rate_settings::setSourceSetting(prices.db, 3);
    qputenv("VELMORA_RATES_BASE_URL", server.baseUrl().toUtf8());
    CurrencyPanel panel(prices.db);
    qunsetenv("VELMORA_RATES_BASE_URL");
    panel.RefreshCurrencyRates();
    EXPECT_TRUE(waitFor([&panel] { return !panel.downloadRunning(); }));
    ASSERT_EQ(server.requests().size(), 1);
    // One request to the Belarusian service's path, with a date in its query.
    EXPECT_TRUE(server.requests()[0].startsWith(QStringLiteral("/Services/XmlExRates.aspx?ondate=")));
    EXPECT_DOUBLE_EQ(panel.currencyTable().rate(CurrencyUSD), 3.2551);
    EXPECT_FALSE(panel.lastFeedText().isEmpty());
}

} // namespace
