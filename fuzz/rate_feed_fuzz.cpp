// A currency-rate feed as each of the four sources' parsers reads it.
#include "fuzz_input.h"

#include "suppliers/currency/currency_table.h"
#include "suppliers/currency/rate_feed.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace velmora;
    const QByteArray feed = fuzz::inputBytes(data, size);
    for (int source = RateSourceRussia; source <= RateSourceKazakhstan; ++source) {
        const ParsedRateFeed parsed = ParseRateFeedRecords(feed, source);
        if (!parsed.ok && !parsed.quotes.empty())
            fuzz::broken("a broken feed with quotes");
        // A record is refused with its reason and rate 0, or taken with a
        // rate that a real currency can have.
        for (const RateQuote& quote : parsed.quotes) {
            if (quote.refused() && quote.rate != 0)
                fuzz::broken("a refused quote with a rate", quote.code + u' ' + QString::number(quote.rate));
            if (!quote.refused() && (!IsUsableRate(quote.rate) || !(quote.nominal > 0)))
                fuzz::broken("a quote without a usable rate", quote.code + u' ' + QString::number(quote.rate));
        }
        (void)ParseRateFeed(QStringLiteral("USD"), feed, source);
    }
    (void)DecodeFeedText(feed);
    return 0;
}
