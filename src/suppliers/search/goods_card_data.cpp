/*
 * Gathers what the goods card shows. It reads an offer's fields from a grid row, with prices both
 * as comma-decimal text and as numbers. It reads a supplier's contacts from postav_info. It also
 * decides which link texts the card may open.
 */
#include "goods_card_data.h"

#include "storage/value_helpers.h"
#include "supplier_goods_model.h"

#include <QLocale>

namespace velmora::search {

QString cardPriceText(const QVariant& value)
{
    // A null or invalid value gives an empty text, and a value that is no number is shown as its
    // own text.
    if (value.isNull() || !value.isValid())
        return QString();
    bool ok = false;
    const double x = value.toDouble(&ok);
    if (!ok)
        return value.toString();
    // Example: 29.04 gives "29,04", and 3 gives "3".
    return RoundedDecimalText(x, 4, u',');
}

OfferCard offerCardOf(const SupplierGoodsModel& model, int row)
{
    auto price = [&](const char* field) { return cardPriceText(model.field(row, QString::fromLatin1(field))); };
    auto value = [&](const char* field) -> std::optional<double> {
        const QVariant v = model.field(row, QString::fromLatin1(field));
        bool ok = false;
        const double x = v.toDouble(&ok);
        // A null or non-numeric price gives no value, so a blank price stays distinct from 0.
        return v.isNull() || !ok ? std::nullopt : std::optional<double>(x);
    };
    auto text = [&](const char* field) { return model.field(row, QString::fromLatin1(field)).toString(); };
    OfferCard card;
    card.art = text("Art");
    card.tovar = text("Tovar");
    card.description = text("Description");
    card.priceOut = price("PriceOut");
    card.price = price("Price");
    card.pricemax = price("Pricemax");
    card.garant = text("Garant");
    card.textNoName = text("TextNoName");
    card.number = text("Number");
    card.supplier = text("Postavshik");
    card.sklad = text("Sklad");
    card.priceOutValue = value("PriceOut");
    card.priceValue = value("Price");
    card.pricemaxValue = value("Pricemax");
    return card;
}

std::optional<SupplierContacts> readSupplierContacts(const db::Connection& priceDb, const QString& supplier)
{
    db::Statement s = priceDb.prepare(QStringLiteral(
        "SELECT Address, Person, Phones, Mail, Name_full FROM postav_info WHERE Postavshik=:Postav"));
    s.bind(QStringLiteral(":Postav"), supplier);
    // Only the first matching row is read, and a supplier with none gives no contacts.
    if (!s.step())
        return std::nullopt;
    return SupplierContacts{s.text(0), s.text(1), s.text(2), s.text(3), s.text(4)};
}

std::optional<QUrl> linkTarget(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    QString candidate = trimmed;
    if (candidate.startsWith(QStringLiteral("www."), Qt::CaseInsensitive))
        candidate.prepend(QStringLiteral("http://"));
    const QUrl url(candidate, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    // A mailto URL needs an address in its path.
    if (scheme == QStringLiteral("mailto"))
        return url.path().isEmpty() ? std::nullopt : std::optional<QUrl>(url);
    // A web or ftp URL without a host, such as "http:foo", is refused.
    if ((scheme == QStringLiteral("http") || scheme == QStringLiteral("https") || scheme == QStringLiteral("ftp"))
        && !url.host().isEmpty())
        return url;
    return std::nullopt;
}

} // namespace velmora::search
