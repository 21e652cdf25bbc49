#include "reprice.h"

#include "rate_settings.h"

#include "storage/goods_search_index.h"

#include <QElapsedTimer>

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velmora {
namespace {

struct PendingUpdate {
    qint64 number;
    StoredPrices prices;
};

// The currency index of each code text met. A handful of distinct texts
// repeat on every row: each is resolved once and then found by its bytes,
// with no text built per row.
class CodeIndexes {
public:
    int indexOf(std::string_view code)
    {
        for (const auto& [text, index] : known_)
            if (text == code)
                return index;
        const int index = CurrencyIndexOfCode(QString::fromUtf8(code.data(), qsizetype(code.size())));
        if (known_.size() < kMostKept)
            known_.emplace_back(std::string(code), index);
        return index;
    }

private:
    // Beyond this many texts (a column of anything but codes) a search
    // through them would cost more than resolving each row's.
    static constexpr size_t kMostKept = 32;
    std::vector<std::pair<std::string, int>> known_;
};

// Reports progress at most every kReportEveryMs, looking at the clock once
// every kCallsPerCheck rows.
class ProgressReport {
public:
    ProgressReport(const RepriceProgress& progress, qint64 total) : progress_(progress), total_(total)
    {
        clock_.start();
    }

    // False once the receiver asked to stop.
    bool at(qint64 done)
    {
        if (!progress_ || ++calls_ % kCallsPerCheck != 0 || clock_.elapsed() < kReportEveryMs)
            return true;
        return now(done);
    }
    bool now(qint64 done)
    {
        clock_.restart();
        return !progress_ || progress_(done, total_);
    }

private:
    static constexpr qint64 kCallsPerCheck = 4096;
    static constexpr qint64 kReportEveryMs = 100;
    const RepriceProgress& progress_;
    const qint64 total_;
    qint64 calls_ = 0;
    QElapsedTimer clock_;
};

} // namespace

RepriceResult RepriceForeignGoods(db::Connection& priceDb, const CurrencyTable& table,
                                  const PriceRounding& rounding, const RepriceProgress& progress)
{
    RepriceResult result;
    db::Transaction transaction(priceDb);

    // The work counted as the currency rows read, and as many again for
    // writing the changes (half) and ordering them by price (the other).
    const qint64 currencyRows =
        progress ? priceDb.scalar(QStringLiteral("SELECT count(*) FROM AllTovarValuta")).toLongLong() : 0;
    ProgressReport report(progress, 2 * currencyRows);
    const auto stop = [&result] {
        result = RepriceResult{};
        result.stopped = true;
        return result; // the transaction rolls back
    };

    // Computed first and written afterwards, so the scan never reads rows
    // that this run has already changed.
    std::vector<PendingUpdate> updates;
    {
        db::Statement select = priceDb.prepare(QStringLiteral(
            "SELECT p.Number, v.Valuta, v.Price, v.Pricemax, v.PriceConversion, v.Nacen,"
            " p.Price, p.Pricemax, p.PriceOut"
            " FROM AllTovarValuta AS v JOIN AllTovarPostav AS p ON p.Number = v.ID_Tovar"
            " WHERE p.Price > 0"));
        CodeIndexes codes;
        while (select.step()) {
            if (!report.at(++result.offersExamined))
                return stop();
            const int currency = codes.indexOf(select.utf8(1));
            if (currency < 0)
                continue;
            QuotedOffer offer;
            offer.price = select.number(2);
            offer.priceMax = select.number(3);
            offer.conversion = select.number(4);
            offer.markup = select.number(5);
            const StoredPrices prices = ComputeStoredPrices(offer, table.factor(currency), rounding);
            const StoredPrices current{select.number(6), select.number(7), select.number(8)};
            if (prices != current)
                updates.push_back({select.integer(0), prices});
        }
    }
    if (!report.now(currencyRows))
        return stop();

    // In the order of the offers' numbers each changed row is the next one
    // along the table, wherever the currency rows stand.
    std::sort(updates.begin(), updates.end(),
              [](const PendingUpdate& a, const PendingUpdate& b) { return a.number < b.number; });
    OfferPricesBulkUpdate priceOrder(priceDb, qint64(updates.size()));
    db::Statement update = priceDb.prepare(QStringLiteral(
        "UPDATE AllTovarPostav SET Price = ?1, Pricemax = ?2, PriceOut = ?3 WHERE Number = ?4"));
    const qint64 writing = currencyRows / 2;
    qint64 written = 0;
    for (const PendingUpdate& row : updates) {
        if (!report.at(currencyRows + ++written * writing / qint64(updates.size())))
            return stop();
        update.bindDouble(1, row.prices.price);
        update.bindDouble(2, row.prices.priceMax);
        update.bindDouble(3, row.prices.priceOut);
        update.bindInt(4, row.number);
        update.execute();
        update.reset();
    }
    if (!report.now(currencyRows + writing))
        return stop();
    priceOrder.finish();
    rate_settings::setPricedAtRates(priceDb, table);
    transaction.commit();
    result.offersChanged = qint64(updates.size());
    report.now(2 * currencyRows);
    return result;
}

bool RepricingDue(db::Connection& priceDb, const CurrencyTable& table)
{
    const std::optional<CurrencyTable> priced = rate_settings::pricedAtRates(priceDb);
    return !priced || !priced->pricesAlike(table);
}

} // namespace velmora
