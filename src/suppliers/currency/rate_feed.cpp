/*
 * Turns a national bank's rate feed into currency quotes. kLayouts gives each source's address
 * parts and element names, and RateFeedUrl builds the address from them. DecodeFeedText chooses
 * the text encoding. ParseRateFeedRecords streams the XML, collecting each element's child texts,
 * and makes a RateQuote from every element that has the layout's code child. feedNumber and
 * recordRefusal decide whether a record's numbers give a usable rate. Refused records are kept
 * with rate 0 and their reason, so callers can report them.
 */
#include "rate_feed.h"

#include "currency_table.h"

#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>
#include <limits>

namespace velmora {
namespace {

struct FeedLayout {
    const char* host;
    const char* path;
    const char* datePattern; // empty: the address takes no date
    const char* codeTag;
    const char* nominalTag;
    const char* nameTag; // empty: the code element's text is the name
    const char* valueTag;
    bool insideChannel; // records count only inside <channel> (RSS)
};

// Indexed directly by the RateSource value. The entries must stay in enum order: Russia, Ukraine,
// Belarus, Kazakhstan.
const FeedLayout kLayouts[] = {
    {"http://www.cbr.ru", "/scripts/XML_daily.asp?date_req=", "dd/MM/yyyy",
     "CharCode", "Nominal", "Name", "Value", false},
    {"http://bank-ua.com", "/export/currrate.xml", "", "char3", "size", "name", "rate", false},
    {"http://www.nbrb.by", "/Services/XmlExRates.aspx?ondate=", "MM/dd/yyyy",
     "CharCode", "Scale", "Name", "Rate", false},
    {"http://www.nationalbank.kz", "/rss/rates_all.xml", "", "title", "quant", "", "description", true},
};

const FeedLayout* layoutOf(int source)
{
    return isRateSource(source) ? &kLayouts[source] : nullptr;
}

// A decimal from a feed: "73,4567" or "3.2551", blanks (also no-break and
// thin ones) ignored. NaN when the text is no number.
double feedNumber(QString text)
{
    // Removes ordinary, no-break and narrow blanks used to group digits, so "1 234,5" reads as
    // 1234.5.
    static const QRegularExpression blanks(QStringLiteral("[\\s\\x{00A0}\\x{2009}\\x{202F}]"));
    text.remove(blanks);
    text.replace(u',', u'.');
    bool ok = false;
    const double value = QLocale::c().toDouble(text, &ok);
    // An infinite result, for example from a huge exponent, is turned into NaN too. Callers then
    // see a single "no number" case.
    return ok && std::isfinite(value) ? value : std::nan("");
}

// Why a record's rate cannot serve, quoting the feed's own texts; empty,
// with *rate set to value / nominal, when it can. Extreme but finite texts
// ("1e308", or "1e300" per "1e-300") give a rate beyond any real one, which
// would price every offer of the currency at 0 or near infinity.
QString recordRefusal(double nominal, const QString& nominalText, double value, const QString& valueText,
                      double* rate)
{
    const auto quoted = [](const QString& text) { return QStringLiteral("«%1»").arg(text); };
    // A NaN nominal fails "> 0" as well, and RateRefusal then names it as no number rather than as
    // not above zero.
    if (!(nominal > 0))
        return QStringLiteral("номинал %1 %2").arg(quoted(nominalText), RateRefusal(nominal));
    if (!(value > 0))
        return QStringLiteral("курс %1 %2").arg(quoted(valueText), RateRefusal(value));
    *rate = value / nominal;
    // Both are above 0: a quotient of 0 is one too small for a double.
    const QString refusal = RateRefusal(std::max(*rate, std::numeric_limits<double>::denorm_min()));
    if (refusal.isEmpty())
        return refusal;
    // A nominal of 1 is left out of the message because it tells the user nothing.
    if (nominal == 1)
        return QStringLiteral("курс %1 %2").arg(quoted(valueText), refusal);
    return QStringLiteral("курс %1 за %2 %3").arg(quoted(valueText), quoted(nominalText), refusal);
}

// One open element while streaming: its own text and the texts of its
// child elements by name.
struct Frame {
    QString name;
    QString text;
    QHash<QString, QString> children;
};

bool isValidUtf8(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(bytes); // decoding is lazy: it runs here
    return !decoder.hasError();
}

} // namespace

int RateSourceHomeCurrency(int source)
{
    switch (source) {
    case RateSourceRussia: return CurrencyRUB;
    case RateSourceUkraine: return CurrencyUAH;
    case RateSourceBelarus: return CurrencyBYN;
    default: return -1;
    }
}

QString RateSourceName(int source)
{
    switch (source) {
    case RateSourceRussia: return QStringLiteral("ЦБ России");
    case RateSourceUkraine: return QStringLiteral("ЦБ Украины");
    case RateSourceBelarus: return QStringLiteral("НБ Белоруссии");
    case RateSourceKazakhstan: return QStringLiteral("НБ Казахстана");
    default: return QStringLiteral("НЕТ!");
    }
}

QString RateFeedUrl(int source, const QDateTime& now, const QString& baseUrl)
{
    const FeedLayout* layout = layoutOf(source);
    if (!layout)
        return QString();
    QString base = baseUrl.trimmed();
    while (base.endsWith(u'/'))
        base.chop(1);
    if (base.isEmpty())
        base = QString::fromLatin1(layout->host);
    QString url = base + QString::fromLatin1(layout->path);
    // QDate::toString with a pattern takes "/" literally, not the locale's
    // date separator.
    if (*layout->datePattern)
        url += now.date().toString(QString::fromLatin1(layout->datePattern));
    return url;
}

QString DecodeFeedText(const QByteArray& feed, QString* error)
{
    auto fail = [&](const QString& message) {
        if (error)
            *error = message;
        return QString();
    };
    // A byte-order mark decides the encoding ahead of any declaration, and its bytes are cut off
    // so the XML reader never sees them.
    if (feed.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(feed.mid(3));
    if (feed.startsWith("\xFF\xFE") || feed.startsWith("\xFE\xFF")) {
        QStringDecoder decoder(feed.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
        return decoder.decode(feed.mid(2));
    }

    static const QRegularExpression declaration(
        QStringLiteral(R"(^\s*<\?xml[^>]*?encoding\s*=\s*["']([A-Za-z0-9._:-]+)["'])"));
    // Only the first 512 bytes are searched, read as Latin-1. That is enough to find an ASCII
    // declaration before the encoding is known.
    const QRegularExpressionMatch match = declaration.match(QString::fromLatin1(feed.left(512)));
    if (match.hasMatch()) {
        const QString encoding = match.captured(1);
        QStringDecoder decoder(encoding.toLatin1().constData());
        // An encoding Qt does not know is the one case that sets *error. Every other path returns
        // some text.
        if (!decoder.isValid())
            return fail(QStringLiteral("неизвестная кодировка %1").arg(encoding));
        return decoder.decode(feed);
    }
    // With no declaration the bytes are taken as UTF-8 only if they decode without error. Latin-1
    // is the last resort, used when this Qt build has no Windows-1251 decoder.
    if (isValidUtf8(feed))
        return QString::fromUtf8(feed);
    QStringDecoder cp1251("windows-1251");
    return cp1251.isValid() ? QString(cp1251.decode(feed)) : QString::fromLatin1(feed);
}

RateQuote ParsedRateFeed::find(const QString& code) const
{
    // Searching from the back returns the last record of the code, so a later record overrides an
    // earlier one.
    for (auto it = quotes.rbegin(); it != quotes.rend(); ++it)
        if (it->code.compare(code.trimmed(), Qt::CaseInsensitive) == 0)
            return *it;
    RateQuote none;
    none.code = code;
    return none;
}

ParsedRateFeed ParseRateFeedRecords(const QByteArray& feed, int source)
{
    ParsedRateFeed result;
    const FeedLayout* layout = layoutOf(source);
    if (!layout) {
        result.error = QStringLiteral("нет такого источника курсов");
        return result;
    }
    if (feed.trimmed().isEmpty()) {
        result.error = QStringLiteral("пустой ответ");
        return result;
    }
    QString decodeError;
    const QString text = DecodeFeedText(feed, &decodeError);
    if (!decodeError.isEmpty()) {
        result.error = decodeError;
        return result;
    }

    const QString codeTag = QString::fromLatin1(layout->codeTag);
    const QString nominalTag = QString::fromLatin1(layout->nominalTag);
    const QString nameTag = QString::fromLatin1(layout->nameTag);
    const QString valueTag = QString::fromLatin1(layout->valueTag);
    const QString channelTag = QStringLiteral("channel");

    // The reader gets decoded text, not bytes, so the encoding chosen above is the one used.
    QXmlStreamReader reader(text);
    std::vector<Frame> stack;
    // Counts the open <channel> elements. A layout with insideChannel takes records only while at
    // least one is open.
    int channelDepth = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            stack.push_back(Frame{reader.name().toString(), QString(), {}});
            if (stack.back().name == channelTag)
                ++channelDepth;
            break;
        case QXmlStreamReader::Characters:
            // Text can arrive in several pieces (around entities or CDATA), so each piece is
            // appended to the innermost open element.
            if (!stack.empty())
                stack.back().text += reader.text();
            break;
        case QXmlStreamReader::EndElement: {
            // A closed element hands its trimmed text to its parent under its name; a later
            // sibling of the same name replaces the earlier one. The element is then examined as a
            // record through its own children.
            Frame frame = std::move(stack.back());
            stack.pop_back();
            if (frame.name == channelTag)
                --channelDepth;
            if (!stack.empty())
                stack.back().children.insert(frame.name, frame.text.trimmed());

            const auto code = frame.children.constFind(codeTag);
            if (code == frame.children.cend() || (layout->insideChannel && channelDepth <= 0))
                break;
            const auto nominalText = frame.children.constFind(nominalTag);
            const auto valueText = frame.children.constFind(valueTag);
            // A record lacking a nominal or value element is skipped without a refusal, as if the
            // feed did not list it.
            if (nominalText == frame.children.cend() || valueText == frame.children.cend())
                break;
            RateQuote quote;
            quote.code = *code;
            // With an empty name tag, as in the RSS layout, the code element's text serves as the
            // name too.
            quote.name = nameTag.isEmpty() ? *code : frame.children.value(nameTag);
            quote.nominal = feedNumber(*nominalText);
            quote.refusal = recordRefusal(quote.nominal, *nominalText, feedNumber(*valueText), *valueText,
                                          &quote.rate);
            // recordRefusal may already have written value / nominal into rate before refusing on
            // range. Resetting it keeps "rate 0 when refused".
            if (quote.refused())
                quote.rate = 0;
            result.quotes.push_back(std::move(quote));
            break;
        }
        default:
            break;
        }
    }
    if (reader.hasError()) {
        // Any XML error throws away the records read so far, so a cut-off feed gives no partial
        // rates.
        result.quotes.clear();
        result.error = reader.error() == QXmlStreamReader::PrematureEndOfDocumentError
                           ? QStringLiteral("ответ оборван (строка %1)").arg(reader.lineNumber())
                           : QStringLiteral("ответ не является документом XML (строка %1)").arg(reader.lineNumber());
        return result;
    }
    // A well-formed document with no matching records is still ok, with an empty list; the caller
    // decides what that means.
    result.ok = true;
    return result;
}

RateQuote ParseRateFeed(const QString& code, const QByteArray& feed, int source)
{
    return ParseRateFeedRecords(feed, source).find(code);
}

} // namespace velmora
