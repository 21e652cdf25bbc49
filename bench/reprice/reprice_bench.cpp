// Re-prices generated price databases of several sizes, half of each in
// foreign currencies, and prints the time per offer of each size beside a
// plain baseline: one read of the same offers joined to their quoted
// prices. The goal is a time per offer flat within 20 % from the smallest
// size to the largest (the re-pricing grows in a straight line).
//
// Each figure is the fastest of several runs (the re-pricings alternate
// between two rate tables, so each rewrites the same half of the offers):
// on a machine shared with other work one run can be slowed by a third.
//
//   reprice [--runs N] [offers...]     (default 3 runs; 100000 1000000 5000000)
#include "platform/db/connection.h"
#include "storage/goods_search_index.h"
#include "storage/schema.h"
#include "suppliers/currency/reprice.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string_view>
#include <vector>

using namespace velmora;

namespace {

void generate(db::Connection& priceDb, int offers, const CurrencyTable& table, const PriceRounding& rounding)
{
    std::mt19937 random(12345);
    std::uniform_real_distribution<double> price(1, 5000);
    std::uniform_int_distribution<int> markup(-10, 40);
    // Half in the display currency (RUB), the other half spread over the
    // four foreign ones.
    const char* const foreign[] = {"USD", "EUR", "BYN", "UAH"};

    db::Transaction transaction(priceDb);
    // Indexed for the search in one pass after the commit, as the loader is.
    SupplierGoodsBulkInsert searchIndex(priceDb, offers);
    db::Statement offer = priceDb.prepare(QStringLiteral(
        "INSERT INTO AllTovarPostav (Number, Postavshik, Art, Tovar, Price, Pricemax, PriceOut, Check_sootv,"
        " Check_obrab, Dates) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, 'True', 'True', 45000)"));
    db::Statement currency = priceDb.prepare(QStringLiteral(
        "INSERT INTO AllTovarValuta VALUES (?1, ?2, ?3, ?4, ?5, ?6, 45000.5)"));
    const QString suppliers[] = {QStringLiteral("Alfa"), QStringLiteral("Beta"), QStringLiteral("Gamma")};
    for (int n = 1; n <= offers; ++n) {
        const char* code = n % 2 ? "RUB" : foreign[(n / 2) % 4];
        QuotedOffer quoted{std::round(price(random) * 100) / 100, 0, n % 3 ? 1.0 : 1.05, double(markup(random))};
        quoted.priceMax = quoted.price * 1.1;
        const StoredPrices stored =
            ComputeStoredPrices(quoted, table.factor(CurrencyIndexOfCode(QString::fromLatin1(code))), rounding);
        offer.bindInt(1, n).bindText(2, suppliers[n % 3]).bindText(3, QString::number(n));
        offer.bindText(4, QStringLiteral("Товар номер %1").arg(n));
        offer.bindDouble(5, stored.price).bindDouble(6, stored.priceMax).bindDouble(7, stored.priceOut);
        offer.execute();
        offer.reset();
        currency.bindInt(1, n).bindDouble(2, quoted.price).bindDouble(3, quoted.priceMax);
        currency.bindText(4, QString::fromLatin1(code)).bindDouble(5, quoted.conversion);
        currency.bindInt(6, qint64(quoted.markup));
        currency.execute();
        currency.reset();
    }
    searchIndex.finish();
    transaction.commit();
    catchUpSupplierGoodsIndex(priceDb);
    completeOfferIndexes(priceDb);
    priceDb.checkpoint();
}

double seconds(const QElapsedTimer& clock) { return double(clock.nsecsElapsed()) / 1e9; }

struct SizeFigures {
    int offers = 0;
    double reprice = 0;  // seconds
    double baseline = 0; // seconds
    double again = 0;    // seconds, with the same rates
    qint64 rewritten = 0;

    double microsPerOffer(double s) const { return s * 1e6 / offers; }
};

SizeFigures measure(int offers, int runs)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("PRICE.vdb"));
    createPriceDatabase(path);
    db::Connection priceDb(path);

    const PriceRounding rounding = PriceRounding::fromDegreeText(QStringLiteral("2"));
    CurrencyTable before;
    before.rates = {90.1234, 98.7654, 1, 28.4321, 2.3456};
    QElapsedTimer clock;
    clock.start();
    generate(priceDb, offers, before, rounding);
    std::printf("%9d offers generated in %.2f s\n", offers, seconds(clock));
    std::fflush(stdout);

    SizeFigures figures;
    figures.offers = offers;

    CurrencyTable after = before;
    after.rates = {91.5678, 99.1234, 1, 28.9876, 2.4012};
    const auto fastest = [](double& best, double s) { best = best == 0 ? s : std::min(best, s); };
    double sum = 0;
    for (int run = 0; run < runs; ++run) {
        // The plain baseline: the engine reading the same offers once.
        clock.restart();
        sum = priceDb
                  .scalar(QStringLiteral("SELECT total(p.PriceOut + v.Price) FROM AllTovarValuta AS v"
                                         " JOIN AllTovarPostav AS p ON p.Number = v.ID_Tovar"))
                  .toDouble();
        fastest(figures.baseline, seconds(clock));

        const CurrencyTable& next = run % 2 ? before : after;
        clock.restart();
        figures.rewritten = RepriceForeignGoods(priceDb, next, rounding).offersChanged;
        fastest(figures.reprice, seconds(clock));

        clock.restart();
        RepriceForeignGoods(priceDb, next, rounding);
        fastest(figures.again, seconds(clock));
    }
    if (sum <= 0)
        std::printf("(empty baseline)\n");
    return figures;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::vector<int> sizes;
    int runs = 3;
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--runs" && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else
            sizes.push_back(std::max(1, std::atoi(argv[i])));
    }
    if (sizes.empty())
        sizes = {100000, 1000000, 5000000};

    std::vector<SizeFigures> all;
    for (int offers : sizes)
        all.push_back(measure(offers, runs));

    std::printf("\n%9s %10s %12s %14s %16s %12s %10s\n", "offers", "rewritten", "reprice s", "us per offer",
                "baseline us/off", "same rates s", "vs base");
    double fastest = 0, slowest = 0;
    for (const SizeFigures& f : all) {
        const double perOffer = f.microsPerOffer(f.reprice);
        fastest = fastest == 0 ? perOffer : std::min(fastest, perOffer);
        slowest = std::max(slowest, perOffer);
        std::printf("%9d %10lld %12.2f %14.3f %16.3f %12.2f %9.1fx\n", f.offers, (long long)f.rewritten, f.reprice,
                    perOffer, f.microsPerOffer(f.baseline), f.again, f.reprice / f.baseline);
    }
    const double spread = fastest > 0 ? (slowest / fastest - 1) * 100 : 0;
    std::printf("time per offer: %.3f to %.3f us, spread %.0f %% (goal: at most 20 %%)\n", fastest, slowest, spread);
    return 0;
}
