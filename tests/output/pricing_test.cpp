// Markup thresholds, the suppliers chosen per group, group markups and the
// minimum-price recalculation on small catalogues.
#include "pricing_fixture.h"

#include "output/pricing/group_markups.h"
#include "output/pricing/min_price_suppliers.h"
#include "output/pricing/recalc_min_prices.h"

#include "catalogue/group_settings/markup_thresholds.h"
#include "catalogue/stock/stock_criteria.h"
#include "storage/settings_store.h"

#include <optional>
#include <stdexcept>

using namespace velmora;
using namespace velmora::output;
using namespace velmora::testing;
using catalogue::MarkupThresholds;
using catalogue::prepareThresholds;
using catalogue::storeThresholds;

namespace {

// Pairs price[k] with markup[k] index by index, in the order given, without sorting.
MarkupThresholds thresholds(std::array<int, 5> price, std::array<int, 5> markup)
{
    MarkupThresholds t{};
    for (size_t k = 0; k < t.size(); ++k)
        t[k] = catalogue::ThresholdPair{price[k], markup[k]};
    return t;
}

// The group's own row; none when it has none.
std::optional<MarkupThresholds> ownThresholds(db::Connection& priceDb, qint64 group)
{
    MarkupThresholds t{};
    // readThresholdRow returns false when the group has no row of its own, which lets the tests
    // tell "no row" apart from a row of zeros.
    if (!catalogue::readThresholdRow(priceDb, group, t))
        return std::nullopt;
    return t;
}

// A progress that fails at its n-th step, standing for any failure in the
// middle of the work.
class FailingProgress : public Progress {
public:
    // Stands in for a progress display. It counts calls to step() and throws on call number
    // failAt, so the test can interrupt a run at a chosen step.
    explicit FailingProgress(int failAt) : failAt_(failAt) {}
    // Keeps the announced number of steps, so a test can compare it with how far step() got.
    void start(const QString&, int steps) override { maximum = steps; }
    void step(int count) override
    {
        // The position is advanced before the possible throw, so it also counts the step that
        // fails.
        position += count;
        // calls is already 1 when it is first compared, so a failAt of 0 never throws and the
        // progress only counts.
        if (++calls == failAt_)
            throw std::runtime_error("stopped");
    }
    int maximum = 0;
    int position = 0;
    int calls = 0;

private:
    int failAt_;
};

// Each test changes the fixture's settings and request and then calls recalc(); the sale supplier
// is named "Распродажа".
class RecalcTest : public PricingTest {
protected:
    MinPriceSettings settings;
    RecalcRequest request;

    void SetUp() override
    {
        PricingTest::SetUp();
        request.today = kToday;
        settings.saleSupplierName = QStringLiteral("Распродажа");
    }
    RecalcResult recalc(Progress* progress = nullptr) { return RecalcMinPrices(priceDb, settings, request, progress); }
};

// Sorting moves each markup together with its threshold: 300 comes third with its 10, and 100
// comes first with its 30, whichever order the pairs were entered in.
TEST(MarkupThresholdsTest, PairsAreSortedByThresholdWithTheirMarkups)
{
    const MarkupThresholds entered = thresholds({300, 100, 500, 200, 400}, {10, 30, 0, 20, 5});
    EXPECT_EQ(catalogue::sortedThresholds(entered), thresholds({100, 200, 300, 400, 500}, {30, 20, 10, 5, 0}));
    const MarkupThresholds descending = thresholds({500, 400, 300, 200, 100}, {0, 5, 10, 20, 30});
    EXPECT_EQ(catalogue::sortedThresholds(descending), thresholds({100, 200, 300, 400, 500}, {30, 20, 10, 5, 0}));
}

TEST_F(PricingTest, StoredThresholdsAreAscendingInEveryGroupGiven)
{
    // Storing again for group 0 replaces its earlier 1..5 row; a single call writes the same
    // sorted row for every group id in the list.
    storeThresholds(priceDb, {0}, thresholds({1, 2, 3, 4, 5}, {1, 1, 1, 1, 1}));
    storeThresholds(priceDb, {0, 7}, thresholds({300, 100, 500, 200, 400}, {10, 30, 0, 20, 5}));
    EXPECT_EQ(queryRows(priceDb, QStringLiteral("SELECT * FROM MinPrice_Nacen ORDER BY Kategor")),
              (QStringList{QStringLiteral("0|100|200|300|400|500|30|20|10|5|0"),
                           QStringLiteral("7|100|200|300|400|500|30|20|10|5|0")}));
}

TEST_F(PricingTest, AGroupWithoutThresholdsGetsACopyOfTheGeneralRow)
{
    // With no general row, preparing group 5 returns all-zero pairs and creates no row. Once a
    // general row exists, preparing group 5 returns it and also stores a copy as group 5's own
    // row.
    EXPECT_EQ(prepareThresholds(priceDb, 5), MarkupThresholds{});
    EXPECT_FALSE(ownThresholds(priceDb, 5).has_value());
    const MarkupThresholds general = thresholds({100, 200, 300, 400, 500}, {20, 15, 10, 5, 0});
    storeThresholds(priceDb, {0}, general);
    EXPECT_EQ(prepareThresholds(priceDb, 5), general);
    EXPECT_EQ(ownThresholds(priceDb, 5), general);
}

TEST_F(RecalcTest, BaseAndSellingPriceFollowTheThresholdBands)
{
    struct Case {
        double offer; // the one supplier's price, 0: no offer
        bool superPrice;
        const char* prices; // PriceBase|Price_1 after the run
    };
    // Thresholds 100..500 carry markups 20, 15, 10, 5, 0. An offer of 150 is halfway between 100
    // and 200, so its markup is halfway between 20 and 15, which is 17.5, and 150 × 1.175 =
    // 176.25. Prices at or above 500 get 0.
    const Case cases[] = {
        {50, false, "50|60"},        // below threshold 1
        {100, false, "100|120"},     // at threshold 1
        {150, false, "150|176.25"},  // markup 17.5, between thresholds 1 and 2
        {500, false, "500|500"},     // at threshold 5, markup 0
        {1000, false, "1000|1000"},
        {0, false, "0|0"},           // no base price, no markup
        {150, true, "7|7"},          // a fixed price stays
    };
    addGroup(1, 0, 1, QStringLiteral("Все"));
    addSupplier(QStringLiteral("Альфа"));
    for (int i = 0; i < int(std::size(cases)); ++i) {
        // Each good starts with a Price_1 of 7. Only the SuperPrice case keeps it, as 7|7.
        addGood(i + 1, 1, QStringLiteral("Товар %1").arg(i), 7, 0, cases[i].superPrice);
        // The case with an offer of 0 gets no offer at all, so it ends as 0|0.
        if (cases[i].offer > 0)
            addOffer(i + 1, QStringLiteral("Альфа"), cases[i].offer);
    }
    storeThresholds(priceDb, {0}, thresholds({100, 200, 300, 400, 500}, {20, 15, 10, 5, 0}));
    settings.thresholds = true;
    recalc();
    for (int i = 0; i < int(std::size(cases)); ++i)
        EXPECT_EQ(prices(i + 1).section(u'|', 0, 1), QString::fromUtf8(cases[i].prices)) << cases[i].offer;
}

TEST_F(RecalcTest, EqualThresholdsLeaveTheirBandEmpty)
{
    addGroup(1, 0, 1, QStringLiteral("Все"));
    addSupplier(QStringLiteral("Альфа"));
    addGood(1, 1, QStringLiteral("Товар"));
    addOffer(1, QStringLiteral("Альфа"), 200);
    // With two thresholds both at 200, an offer of 200 skips the empty band between them and takes
    // band 3's markup of 10: 200 × 1.10 = 220.
    storeThresholds(priceDb, {0}, thresholds({100, 200, 200, 400, 500}, {20, 15, 10, 5, 0}));
    settings.thresholds = true;
    recalc();
    EXPECT_EQ(prices(1).section(u'|', 0, 1), QStringLiteral("200|220")); // band 3, markup 10
}

TEST_F(RecalcTest, BaseIsTheSmallestUsableOfferWithItsDate)
{
    addGroup(1, 0, 1, QStringLiteral("Все"));
    addSupplier(QStringLiteral("Альфа"));
    addSupplier(QStringLiteral("Бета"));
    addSupplier(QStringLiteral("Старый"), true, today() - 10); // older than actual_price
    addSupplier(QStringLiteral("Распродажа"));
    addGood(1, 1, QStringLiteral("Товар"), 0, 25);
    // Supplier names match without regard to case ("бета" and "БЕТА" count as Бета). An offer of 0
    // is not usable. Старый's supplier date is older than actual_price, and the sale offer is left
    // out while other suppliers are active, so the smallest usable offer is БЕТА's 95.
    addOffer(1, QStringLiteral("Альфа"), 120, today() - 1);
    addOffer(1, QStringLiteral("бета"), 100, today() - 2);
    addOffer(1, QStringLiteral("БЕТА"), 95, today() - 3);
    addOffer(1, QStringLiteral("Старый"), 90, today() - 10);
    addOffer(1, QStringLiteral("Распродажа"), 80);
    addOffer(1, QStringLiteral("Альфа"), 0);
    const RecalcResult result = recalc();
    // Three suppliers take part: all four except Старый, whose date is too old.
    EXPECT_EQ(result.activeSuppliers, 3);
    // Without thresholds, Price_1 equals the base 95 even though the good's markup is 25, and the
    // date of the winning offer becomes the good's date.
    EXPECT_EQ(prices(1), QStringLiteral("95|95|%1").arg(today() - 3));
    // The stale supplier's offers are deleted from svod, and the supplier itself is marked Obrab
    // False.
    EXPECT_EQ(priceDb.scalar(QStringLiteral("SELECT count(*) FROM svod WHERE Postavshik = 'Старый'")).toInt(), 0);
    EXPECT_EQ(priceDb.scalar(QStringLiteral("SELECT Obrab FROM postavshik WHERE Postavshik = 'Старый'")).toString(),
              QStringLiteral("False"));
    EXPECT_EQ(priceDb.scalar(QStringLiteral("SELECT Obrab FROM svod WHERE Postavshik = 'Распродажа'")).toString(),
              QStringLiteral("False"));
}

TEST_F(RecalcTest, TheRunSaysHowManyStaleOffersItDroppedAndGoodsItLeftWithoutAPrice)
{
    addGroup(1, 0, 1, QStringLiteral("Все"));
    addSupplier(QStringLiteral("Альфа"));
    addSupplier(QStringLiteral("Старый"), true, today() - 10); // older than actual_price
    addGood(1, 1, QStringLiteral("Монитор"), 50);     // an imported price, only a stale offer
    addGood(2, 1, QStringLiteral("Клавиатура"), 30);  // a fresh offer as well
    addGood(3, 1, QStringLiteral("Мышь"));            // never priced
    addGood(4, 1, QStringLiteral("Акция"), 70, 0, true); // a fixed price stays
    addOffer(1, QStringLiteral("Старый"), 45, today() - 10);
    addOffer(2, QStringLiteral("Старый"), 25, today() - 10);
    addOffer(2, QStringLiteral("Альфа"), 40);
    const RecalcResult result = recalc();
    // Two offers dropped; the monitor lost its 50, the keyboard took 40; the
    // monitor and the mouse stand without a price.
    EXPECT_EQ(result.staleOffers, 2);
    // The mouse counts here too, though it never had a price to lose.
    EXPECT_EQ(result.goodsLeftWithoutPrice, 2);
    EXPECT_EQ(prices(1).section(u'|', 0, 1), QStringLiteral("0|0"));
    EXPECT_EQ(prices(2).section(u'|', 0, 1), QStringLiteral("40|40"));
    // The report puts both counts into one line of text.
    EXPECT_EQ(recalcReportText(result),
              QStringLiteral("Пересчет цен: удалено устаревших предложений поставщиков - 2, "
                             "товаров осталось без цены - 2"));
    // A second run finds nothing more to drop; the two goods are still
    // without a price, and the run says so again (it counted only the
    // prices it took away, and said 0).
    const RecalcResult again = recalc();
    EXPECT_EQ(again.staleOffers, 0);
    EXPECT_EQ(again.goodsLeftWithoutPrice, 2);
}

TEST_F(RecalcTest, WithoutActiveSuppliersTheSaleOfferGivesThePrice)
{
    addGroup(1, 0, 1, QStringLiteral("Все"));
    // With no active supplier the sale offer, matched without regard to case, sets the price. The
    // selling price is 80 / (1 + 25 / 100) = 64, with the base at 80.
    addSupplier(QStringLiteral("Альфа"), true, today(), false);
    addGood(1, 1, QStringLiteral("Товар"), 0, 25);
    addGood(2, 1, QStringLiteral("Без наценки"), 0, -100);
    addOffer(1, QStringLiteral("Альфа"), 70);
    addOffer(1, QStringLiteral("распродажа"), 80);
    addOffer(2, QStringLiteral("Распродажа"), 80);
    EXPECT_EQ(recalc().activeSuppliers, 0);
    EXPECT_EQ(prices(1).section(u'|', 0, 1), QStringLiteral("80|64"));
    // A markup of -100 would divide by zero: the good keeps no price.
    EXPECT_EQ(prices(2).section(u'|', 0, 1), QStringLiteral("0|0"));
}

TEST_F(RecalcTest, StockTextsDecideWithoutCase)
{
    struct Case {
        catalogue::StockList judgeBy;
        bool noTextInStock;
        const char* cheapest;
    };
    // Offers: "ЕСТЬ" 100, "под заказ" 90, "НЕТ" 80, no stock text 70.
    const Case cases[] = {
        {catalogue::StockList::Presence, true, "70"},
        {catalogue::StockList::Presence, false, "100"},
        {catalogue::StockList::Absence, false, "90"},
    };
    addGroup(1, 0, 1, QStringLiteral("Все"));
    addSupplier(QStringLiteral("Альфа"));
    addGood(1, 1, QStringLiteral("Товар"));
    addOffer(1, QStringLiteral("Альфа"), 100, today(), QStringLiteral("ЕСТЬ"));
    addOffer(1, QStringLiteral("Альфа"), 90, today(), QStringLiteral("под заказ"));
    addOffer(1, QStringLiteral("Альфа"), 80, today(), QStringLiteral("НЕТ"));
    addOffer(1, QStringLiteral("Альфа"), 70);
    catalogue::addStockCriterion(priceDb, catalogue::StockList::Presence, QStringLiteral("есть"));
    catalogue::addStockCriterion(priceDb, catalogue::StockList::Absence, QStringLiteral("нет"));
    for (const Case& c : cases) {
        // The three values are: criteria on, the list to judge by, and whether an offer with no
        // stock text counts as in stock.
        settings.stock = {true, c.judgeBy, c.noTextInStock};
        recalc();
        EXPECT_EQ(prices(1).section(u'|', 0, 0), QString::fromUtf8(c.cheapest)) << int(c.judgeBy) << c.noTextInStock;
    }
}

TEST_F(RecalcTest, StockCriteriaNeverBringBackAnOfferTheSupplierChoiceLeftOut)
{
    // Two goods, each offered by Альфа (on) and by a supplier left out:
    // good 1 (group 1) by Выкл, switched off by default; good 2 (group 2) by
    // Бета, on in general but not in group 2's own choice. Each left-out
    // supplier has a cheap row without a stock text and one "есть".
    addGroup(1, 0, 1, QStringLiteral("Мониторы"));
    addGroup(2, 0, 2, QStringLiteral("Клавиатуры"));
    addSupplier(QStringLiteral("Альфа"));
    addSupplier(QStringLiteral("Выкл"), false, today(), false);
    addSupplier(QStringLiteral("Бета"));
    addGood(1, 1, QStringLiteral("Монитор"));
    addGood(2, 2, QStringLiteral("Клавиатура"));
    const QString inStock = QStringLiteral("есть");
    const QString outOfStock = QStringLiteral("нет");
    addOffer(1, QStringLiteral("Выкл"), 100);
    addOffer(1, QStringLiteral("Выкл"), 90, today(), inStock);
    addOffer(2, QStringLiteral("Бета"), 110);
    addOffer(2, QStringLiteral("Бета"), 105, today(), inStock);
    for (qint64 good : {1, 2}) {
        addOffer(good, QStringLiteral("Альфа"), 150);
        addOffer(good, QStringLiteral("Альфа"), 160, today(), inStock);
        addOffer(good, QStringLiteral("Альфа"), 120, today(), outOfStock);
    }
    // Preparing group 2's choice creates its rows; Бета is then unticked for group 2 alone.
    for (const SupplierChoice& choice : prepareGroupSupplierChoices(priceDb, 2))
        if (choice.supplier == QStringLiteral("Бета"))
            setSupplierChoice(priceDb, 2, choice.rowId, false);
    // Both switches are on, so group 2 goes by its own choice, in which Бета is off.
    settings.perGroup = true;
    settings.groupSuppliers = true;
    catalogue::addStockCriterion(priceDb, catalogue::StockList::Presence, inStock);
    catalogue::addStockCriterion(priceDb, catalogue::StockList::Absence, outOfStock);

    using catalogue::StockList;
    struct Case {
        const char* what;
        catalogue::StockSwitches stock;
        const char* good1;
        const char* good2;
    };
    // Альфа's rows alone are usable to begin with: 150 (no text), 160
    // ("есть"), 120 ("нет"); Выкл's and Бета's stay out whatever their text.
    const Case cases[] = {
        // Stock texts not judged: the cheapest of Альфа, 120.
        {"criteria off", {false, StockList::Presence, true}, "120", "120"},
        // "нет" is not in the presence list: 120 out; no text counts as in
        // stock and keeps what it had: 150 (not Выкл's 100 nor Бета's 110).
        {"presence list, KritSklad 1", {true, StockList::Presence, true}, "150", "150"},
        // No text is out as well: 160 alone is left.
        {"presence list, KritSklad 0", {true, StockList::Presence, false}, "160", "160"},
        // "нет" is in the absence list: 120 out, 150 and 160 stay.
        {"absence list, KritSklad 1", {true, StockList::Absence, true}, "150", "150"},
        {"absence list, KritSklad 0", {true, StockList::Absence, false}, "160", "160"},
    };
    // Both goods get the same offers from Альфа, so each case expects one figure for both.
    for (const Case& c : cases) {
        settings.stock = c.stock;
        recalc();
        EXPECT_EQ(prices(1).section(u'|', 0, 0), QLatin1String(c.good1)) << c.what;
        EXPECT_EQ(prices(2).section(u'|', 0, 0), QLatin1String(c.good2)) << c.what;
    }
}

TEST_F(RecalcTest, AGroupRunPricesItsSubtreeOnlyWithItsOwnChoices)
{
    addGroup(1, 0, 1, QStringLiteral("A"));
    addGroup(2, 1, 1, QStringLiteral("B"));
    addGroup(3, 0, 2, QStringLiteral("C"));
    addSupplier(QStringLiteral("Альфа"));
    addSupplier(QStringLiteral("Бета"));
    for (qint64 good : {1, 2, 3}) {
        addGood(good, good, QStringLiteral("Товар"), 7);
        addOffer(good, QStringLiteral("Альфа"), 100);
        addOffer(good, QStringLiteral("Бета"), 200);
    }
    // The general row gives 10 % below 1000; group 1 (A) has its own row with 50 %.
    storeThresholds(priceDb, {0}, thresholds({1000, 2000, 3000, 4000, 5000}, {10, 0, 0, 0, 0}));
    storeThresholds(priceDb, {1}, thresholds({1000, 2000, 3000, 4000, 5000}, {50, 0, 0, 0, 0}));
    settings.thresholds = true;
    // Group A takes Beta only; B has no choice of its own yet.
    const QList<SupplierChoice> choices = prepareGroupSupplierChoices(priceDb, 1);
    ASSERT_EQ(choices.size(), 2);
    // Unticking the first of A's two choices leaves Beta as A's only supplier.
    setSupplierChoice(priceDb, 1, choices.at(0).rowId, false);

    // Only group 1's subtree is priced. Good 1 in A takes Beta's 200 × 1.5 = 300. Good 2 in B has
    // neither its own choice nor its own thresholds, so it uses both suppliers (100) and the
    // general 10 %: 110. Good 3 in C keeps its 7.
    request.group = 1;
    recalc();
    EXPECT_EQ(prices(1).section(u'|', 0, 1), QStringLiteral("200|300")); // Beta, A's own thresholds
    EXPECT_EQ(prices(2).section(u'|', 0, 1), QStringLiteral("100|110")); // both, the general row
    EXPECT_EQ(prices(3), QStringLiteral("7|7|1"));                       // outside the run

    // Copying A's choice to its subgroups gives B Beta only: 200 × 1.10 = 220. B still goes by the
    // general row.
    request.copyChoiceToSubgroups = true;
    recalc();
    EXPECT_EQ(prices(2).section(u'|', 0, 1), QStringLiteral("200|220"));
}

TEST_F(RecalcTest, TheTicksShownInTheWindowStandInAnAllGoodsRun)
{
    addGroup(1, 0, 1, QStringLiteral("Все"));
    addSupplier(QStringLiteral("Альфа"), false, today(), true); // unticked by the user
    addSupplier(QStringLiteral("Бета"));
    addGood(1, 1, QStringLiteral("Товар"));
    addOffer(1, QStringLiteral("Альфа"), 100);
    addOffer(1, QStringLiteral("Бета"), 150);
    // When the ticks are not reset, the user's unticked Альфа stays out and Бета's 150 wins;
    // resetting the ticks brings Альфа's 100 back.
    request.resetSupplierTicks = false;
    recalc();
    EXPECT_EQ(prices(1).section(u'|', 0, 0), QStringLiteral("150"));
    request.resetSupplierTicks = true;
    recalc();
    EXPECT_EQ(prices(1).section(u'|', 0, 0), QStringLiteral("100"));
}

TEST_F(RecalcTest, AFailureAfterTheZeroingLeavesEverythingAsItWas)
{
    addGroup(1, 0, 1, QStringLiteral("Все"));
    addSupplier(QStringLiteral("Альфа"));
    addSupplier(QStringLiteral("Старый"), true, today() - 30);
    addGood(1, 1, QStringLiteral("Товар"), 55, 10);
    addOffer(1, QStringLiteral("Альфа"), 100);
    addOffer(1, QStringLiteral("Старый"), 90, today() - 30);
    // Takes a snapshot of goods, offers and suppliers, each in a fixed order, so that two
    // snapshots compare equal only if nothing changed.
    const auto state = [&] {
        return queryRows(priceDb, QStringLiteral("SELECT Code, PriceBase, Price_1, Dates FROM price_main"))
            + queryRows(priceDb, QStringLiteral("SELECT Postavshik, Price, Obrab FROM svod ORDER BY Price"))
            + queryRows(priceDb, QStringLiteral("SELECT Postavshik, Obrab FROM postavshik"));
    };
    const QStringList before = state();
    // The throw at step 4 comes after the goods were zeroed and priced, yet every table is back to
    // the snapshot, including Старый's stale offer and the good's 55.
    FailingProgress progress(4); // the step after the goods were zeroed and priced
    EXPECT_THROW(recalc(&progress), std::runtime_error);
    EXPECT_EQ(state(), before);
    FailingProgress counting(0);
    recalc(&counting);
    // An uninterrupted run announces 1 + 3 steps and reports all of them. Старый's offer is
    // dropped and Альфа's 100 is used, without the good's markup of 10.
    EXPECT_EQ(counting.maximum, 1 + 3);
    EXPECT_EQ(counting.position, counting.maximum);
    EXPECT_EQ(prices(1).section(u'|', 0, 1), QStringLiteral("100|100"));
}

TEST_F(RecalcTest, PricesAreRoundedWhenSwitchedOn)
{
    addGroup(1, 0, 1, QStringLiteral("Все"));
    addSupplier(QStringLiteral("Альфа"));
    addGood(1, 1, QStringLiteral("Товар"));
    addOffer(1, QStringLiteral("Альфа"), 100);
    storeThresholds(priceDb, {0}, thresholds({1000, 2000, 3000, 4000, 5000}, {3, 0, 0, 0, 0}));
    settings.thresholds = true;
    settings.rounding = true;
    // Rounding to -1 digits rounds to tens: 100 × 1.03 = 103, which becomes 100.
    settings.roundDigits = -1;
    EXPECT_FALSE(recalc().roundingFailed);
    EXPECT_EQ(prices(1).section(u'|', 0, 1), QStringLiteral("100|100")); // 103 to tens
}

TEST_F(PricingTest, SettingsAreReadFromTheOrderDatabaseWithTheirDefaults)
{
    SettingsStore store(orderDb);
    MinPriceSettings read = readMinPriceSettings(store, 2, QStringLiteral("Распродажа"));
    // Defaults when nothing is stored: 7 days, thresholds off, judging by the presence list.
    EXPECT_EQ(read.actualDays, 7);
    EXPECT_FALSE(read.thresholds);
    EXPECT_EQ(read.stock.judgeBy, catalogue::StockList::Presence);
    store.write(QStringLiteral("actual_price"), QStringLiteral("TypeInteger"), QStringLiteral("3"));
    // The boolean is stored as "-1", and it reads back as true.
    store.write(QStringLiteral("CheckBox_NacenDop"), QStringLiteral("TypeBoolean"), QStringLiteral("-1"));
    read = readMinPriceSettings(store, 2, QString());
    EXPECT_EQ(read.actualDays, 3);
    EXPECT_TRUE(read.thresholds);
}

TEST_F(PricingTest, MarkupsOfAllGoodsAndOfGroupsSpareFixedPrices)
{
    addGroup(1, 0, 1, QStringLiteral("A"));
    addGroup(2, 1, 1, QStringLiteral("B"));
    addGood(1, 1, QStringLiteral("Обычный"), 10, 5);
    addGood(2, 1, QStringLiteral("Суперцена"), 10, 5, true);
    addGood(3, 2, QStringLiteral("Вложенный"), 10, 5);
    const auto goods = [&] {
        return queryRows(priceDb, QStringLiteral("SELECT Code, Nacen, Garant FROM price_main ORDER BY Code"));
    };
    // The all-goods markup changes every good except the SuperPrice one, which keeps its 5.
    setMarkupOfAllGoods(priceDb, 12);
    EXPECT_EQ(goods(), (QStringList{"1|12|1 год", "2|5|1 год", "3|12|1 год"}));
    // The markup of group 1 reaches only group 1's own goods and its tree row; good 3 and group
    // 2's row, in subgroup B, keep the 12 from the all-goods call. The warranty is set for both
    // groups and reaches the SuperPrice good as well.
    setGroupMarkup(priceDb, {1}, 30);
    setGroupWarranty(priceDb, {1, 2}, QStringLiteral("2 года"));
    EXPECT_EQ(goods(), (QStringList{"1|30|2 года", "2|5|2 года", "3|12|2 года"}));
    EXPECT_EQ(queryRows(priceDb, QStringLiteral("SELECT Code, Nacen, Garant FROM Tovar_tree ORDER BY Code")),
              (QStringList{"1|30|2 года", "2|12|2 года"}));
    EXPECT_EQ(groupValueOfMode(QStringLiteral("Garant")), GroupValue::Warranty);
    // Lower-case "nacen" maps to no group value.
    EXPECT_FALSE(groupValueOfMode(QStringLiteral("nacen")).has_value());
}

TEST_F(PricingTest, AGroupsSupplierListFollowsTheSuppliersTable)
{
    addGroup(1, 0, 1, QStringLiteral("A"));
    addGroup(2, 1, 1, QStringLiteral("B"));
    addSupplier(QStringLiteral("Альфа"), true, today() - 1);
    addSupplier(QStringLiteral("Бета"), false, today() - 2);
    exec(QStringLiteral("INSERT INTO MinPrice_Group VALUES (1, 'АЛЬФА', 'False', 0), (1, 'Ушедший', 'True', 0), "
                        "(2, 'Ушедший', 'True', 0)"));
    // Preparing group 1's choice keeps the stored row "АЛЬФА" with its spelling and its False
    // tick, adds Бета from the suppliers table, and takes both dates from that table. Ушедший,
    // missing from the suppliers table, is deleted for every group, group 2 included.
    const QList<SupplierChoice> choices = prepareGroupSupplierChoices(priceDb, 1);
    ASSERT_EQ(choices.size(), 2);
    EXPECT_EQ(choices.at(0).supplier, QStringLiteral("АЛЬФА"));
    EXPECT_FALSE(choices.at(0).used);
    EXPECT_EQ(choices.at(0).dates, today() - 1);
    EXPECT_EQ(choices.at(1).supplier, QStringLiteral("Бета"));
    EXPECT_EQ(choices.at(1).dates, today() - 2);
    EXPECT_EQ(priceDb.scalar(QStringLiteral("SELECT count(*) FROM MinPrice_Group WHERE Postavshik = 'Ушедший'")).toInt(),
              0);
    // Group 1 has one subgroup, so the copy reports 1. Group 2 gets the same supplier names and
    // Obrab values as group 1.
    EXPECT_EQ(copySupplierChoiceToSubgroups(priceDb, 1), 1);
    EXPECT_EQ(queryRows(priceDb, QStringLiteral("SELECT Kategor, Postavshik, Obrab FROM MinPrice_Group "
                                                "WHERE Kategor = 2 ORDER BY rowid")),
              (QStringList{"2|АЛЬФА|False", "2|Бета|False"}));
    // Group 0 stands for the general supplier list; ticking its second row is seen when that list
    // is read back.
    setSupplierChoice(priceDb, 0, readSupplierChoices(priceDb).at(1).rowId, true);
    EXPECT_TRUE(readSupplierChoices(priceDb).at(1).used);
}

} // namespace
