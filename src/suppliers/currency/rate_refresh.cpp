/*
 * Gathers the rates the currency panel shows. StoredCurrencyRates reads the display currency,
 * source, download switch and the five stored rates. RefreshCurrencyRates starts from those,
 * fetches and parses the source's feed through the given fetcher, and lays usable quotes over the
 * stored rates. It then forces the home currency to 1 and writes all five rates back in one
 * transaction. Any failure before that point leaves the store untouched, with the reason in
 * statusText.
 */
#include "rate_refresh.h"

#include "rate_feed.h"
#include "rate_settings.h"

#include "storage/value_helpers.h"

#include <QStringList>

namespace velmora {

RateFeedOptions RateFeedOptions::fromEnvironment()
{
    RateFeedOptions options;
    // Empty after trimming means each layout uses its own host, as RateFeedUrl decides.
    options.baseUrl = qEnvironmentVariable("VELMORA_RATES_BASE_URL").trimmed();
    return options;
}

RateFeedFetcher HttpRateFeedFetcher(const http::HttpOptions& options)
{
    // The options are captured by value, so the fetcher does not depend on the caller's copy
    // staying alive.
    return [options](const QString& url) { return http::HttpGetText(url, options); };
}

std::array<int, 2> LowerRateRows(int source)
{
    switch (source) {
    // The two rows below the fixed ones. For Ukraine and Belarus, the source's home currency is
    // left out, since it is held at 1.
    case RateSourceUkraine: return {CurrencyBYN, CurrencyRUB};
    case RateSourceBelarus: return {CurrencyRUB, CurrencyUAH};
    default: return {CurrencyBYN, CurrencyUAH};
    }
}

RateRefreshResult StoredCurrencyRates(db::Connection& priceDb)
{
    RateRefreshResult result;
    result.table.displayIndex = rate_settings::displayIndex(priceDb);
    result.source = rate_settings::sourceOfSetting(rate_settings::sourceSetting(priceDb));
    result.lowerRows = LowerRateRows(result.source);
    // Also with no source: the rates typed under it are the stored ones, and
    // they stay in force until the user types others (1 when never stored).
    for (int i = 0; i < kCurrencyCount; ++i)
        result.table.rates[size_t(i)] = rate_settings::storedRate(priceDb, i);
    // A download needs both a source and the switch turned on. Otherwise the stored rates are the
    // whole result.
    result.downloadWanted = result.source != RateSourceNone && rate_settings::downloadEnabled(priceDb);
    return result;
}

RateRefreshResult RefreshCurrencyRates(db::Connection& priceDb, const QDateTime& now,
                                       const RateFeedFetcher& fetch, const QString& baseUrl)
{
    RateRefreshResult result = StoredCurrencyRates(priceDb);
    // A copy of the stored rates, both to fall back on for each currency and to decide
    // ratesChanged later.
    const CurrencyTable stored = result.table;
    if (!result.downloadWanted)
        return result;

    const QString sourceName = RateSourceName(result.source);
    const QString url = RateFeedUrl(result.source, now, baseUrl);
    QString failure;
    if (url.isEmpty()) {
        failure = QStringLiteral("нет адреса для источника %1").arg(result.source);
    } else {
        const http::HttpResult answer = fetch(url);
        // The body is kept even when the answer or parse fails, so the received text can still be
        // shown.
        result.feedText = answer.body;
        if (!answer.ok()) {
            failure = answer.error;
        } else {
            const ParsedRateFeed feed = ParseRateFeedRecords(answer.body, result.source);
            if (!feed.ok) {
                failure = feed.error;
            } else {
                QStringList missing;
                QStringList refused;
                int found = 0;
                // Starting from the stored rates means a currency that is missing or refused keeps
                // its stored value.
                auto rates = stored.rates;
                for (int i = 0; i < kCurrencyCount; ++i) {
                    const RateQuote quote = feed.find(CurrencyCode(i));
                    // Only a listed, unrefused record has a rate above 0; find gives 0 in every
                    // other case.
                    if (quote.rate > 0) {
                        rates[size_t(i)] = quote.rate;
                        ++found;
                    } else if (i == RateSourceHomeCurrency(result.source)) {
                        continue;
                    } else if (quote.refused()) {
                        refused << QStringLiteral("%1: %2").arg(CurrencyCode(i), quote.refusal);
                    } else {
                        missing << CurrencyCode(i);
                    }
                }
                // One usable quote is enough to accept the feed. If all five are missing or
                // refused, the whole download counts as failed.
                if (found == 0) {
                    failure = QStringLiteral("в ответе нет пригодных курсов валют");
                    if (!refused.isEmpty())
                        failure += QStringLiteral(" (%1)").arg(refused.join(QStringLiteral("; ")));
                } else {
                    // Each currency left at its stored rate, and why.
                    QString keptText;
                    if (!refused.isEmpty())
                        keptText += QStringLiteral("; не приняты, оставлен прежний курс: %1")
                                        .arg(refused.join(QStringLiteral("; ")));
                    if (!missing.isEmpty())
                        keptText += QStringLiteral("; нет в источнике, оставлен прежний курс: %1")
                                        .arg(missing.join(QStringLiteral(", ")));
                    // Applied after the merge, so it overrides any quote the feed gave for its own
                    // home currency. Kazakhstan has no home index, so nothing is forced there.
                    if (const int home = RateSourceHomeCurrency(result.source); home >= 0)
                        rates[size_t(home)] = 1.0;
                    result.table.rates = rates;
                    result.downloaded = true;
                    result.statusText = QStringLiteral("Курсы валют загружены (%1)").arg(sourceName) + keptText;
                }
            }
        }
    }
    // On any failure the stored rates stay in the table and the store is not written.
    if (!failure.isEmpty()) {
        result.downloadFailed = true;
        result.statusText = QStringLiteral("Курсы валют не загружены (%1): %2. Оставлены сохранённые курсы.")
                                .arg(sourceName, failure);
        return result;
    }

    // Compared within kRateTolerance against the stored table, so tiny feed differences do not
    // trigger a re-pricing.
    result.ratesChanged = !result.table.pricesAlike(stored);
    db::Transaction transaction(priceDb);
    for (int i = 0; i < kCurrencyCount; ++i) {
        // Once they move, USD and EUR are kept as four-decimal currency
        // values.
        const bool fourDecimals = result.ratesChanged && (i == CurrencyUSD || i == CurrencyEUR);
        const double rate = result.table.rates[size_t(i)];
        rate_settings::storeRate(priceDb, i, fourDecimals ? RoundValue(4, rate) : rate);
    }
    transaction.commit();
    return result;
}

} // namespace velmora
