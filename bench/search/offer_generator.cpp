/*
 * Builds deterministic benchmark data for the supplier-goods search and matching. Fixed word lists
 * are combined by a seeded Mersenne Twister into goods names, which prepared statements write into
 * the supplier, offer, currency, remainder and catalogue tables. goodsName draws from the caller's
 * generator, so a given seed reproduces the same rows only while the order of draws per item stays
 * unchanged. fillRemainder and fillMatchingCatalogue open no transaction of their own.
 * generateOffers opens and commits one, and with bulkScope it finishes the bulk insert before the
 * commit and builds the search indexes after it.
 */
#include "offer_generator.h"

#include "suppliers/search/goods_index.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <random>

namespace velmora::search::bench {
namespace {

const QStringList kTypes = {
    "Болт", "Гайка", "Шайба", "Винт", "Саморез", "Шуруп", "Дюбель", "Анкер", "Кабель", "Провод",
    "Розетка", "Выключатель", "Лампа", "Светильник", "Подшипник", "Ремень", "Фильтр", "Насос", "Дрель",
    "Перфоратор", "Шуруповерт", "Болгарка", "Пила", "Сверло", "Бита", "Ключ", "Отвертка", "Молоток", "Клей",
    "Герметик", "Краска", "Грунтовка", "Труба", "Фитинг", "Кран", "Смеситель", "Хомут", "Изолента", "Автомат",
    "Щиток", "Удлинитель", "Трансформатор", "Реле", "Датчик", "Термостат", "Радиатор", "Вентилятор",
    "Лента светодиодная", "Блок питания", "Аккумулятор", "Bearing", "Cable", "Switch", "Filter", "Drill bit",
};
const QStringList kAttributes = {
    "оцинкованный", "нержавеющий", "латунный", "стальной", "медный", "алюминиевый", "белый", "черный",
    "красный", "ударная", "аккумуляторная", "влагозащищенный", "усиленный", "DIN 933", "DIN 934", "ГОСТ 7798",
    "220В", "12В", "IP44", "IP65", "с потайной головкой", "шестигранный", "самоклеящаяся", "угловой",
    "прямой", "двойной", "наружный", "внутренний", "professional", "heavy duty", "компактный", "ВВГнг-LS",
    "ПВС", "NYM", "2RS", "ZZ", "с заземлением", "без заземления", "матовый", "глянцевый",
};
const QStringList kSizes = {
    "М6x20", "М8x30", "М10x40", "М12x50", "М5x16", "4,2x16", "3,5x25", "4,8x50", "6x40", "8x60", "3x1,5",
    "2x2,5", "3x2,5", "5x6", "6205", "6204", "6305", "6001", "10 м", "50 м", "100 м", "E27", "E14", "GU10",
    "1/2\"", "3/4\"", "16А", "25А", "32А", "100 Вт", "650 Вт", "800 Вт", "18V", "12V", "d10", "d20", "d32",
    "0,5 л", "1 л", "2,5 кг",
};
const QStringList kBrands = {
    "Bosch", "Makita", "DeWalt", "Metabo", "Hilti", "Fischer", "Sormat", "SKF", "FAG", "NSK", "Legrand",
    "Schneider", "ABB", "IEK", "Philips", "Osram", "Gauss", "Navigator", "Knauf", "Ceresit", "Tikkurila",
    "Valtec", "Rehau", "Grohe", "Hansgrohe", "Kraftool", "Stayer", "Зубр", "Интерскол", "Калибр", "Элитех",
    "Энкор", "Ресанта", "Era", "Feron", "Camelion", "Tesla", "Gardena", "Wurth", "Hitachi",
};
// Both kCountries and kStock end with an empty string, so about one pick in eleven, or one in ten,
// binds empty text rather than null.
const QStringList kCountries = {"Китай", "Германия", "Россия", "Польша", "Италия", "Япония", "Турция", "Беларусь",
                                "Чехия", "Тайвань", ""};
const QStringList kStock = {"есть", "под заказ", "мало", "много", "2-3 дня", "нет", "10", "25", "100", ""};
const QStringList kSupplierStems = {
    "Крепеж", "Электромир", "ТехноТрейд", "Инструмент", "СтройДвор", "Метиз", "Энергия", "Свет", "Монтаж",
    "Профи", "Мастер", "Опт", "Снаб", "Деталь", "Сантех", "Импорт", "Комплект", "Север", "Юг", "Восток",
    "TechnoTrade", "BuildMarket", "ToolHouse", "ElectroPro", "O'Neil",
};

// The list must not be empty, or the distribution's upper bound would be -1. The returned
// reference points into the list, which is fine here because every list is a namespace-level
// constant.
const QString& pickFrom(std::mt19937& rng, const QStringList& list)
{
    return list.at(std::uniform_int_distribution<int>(0, int(list.size()) - 1)(rng));
}

// Draws 0..99 and compares, so a percent of 30 wins on 30 of the 100 outcomes, 0 never wins and
// 100 always does.
bool chanceOf(std::mt19937& rng, int percent) { return std::uniform_int_distribution<int>(0, 99)(rng) < percent; }

} // namespace

const QStringList& goodsTypes() { return kTypes; }
const QStringList& goodsAttributes() { return kAttributes; }
const QStringList& goodsSizes() { return kSizes; }
const QStringList& goodsBrands() { return kBrands; }

QStringList supplierNames(int suppliers)
{
    QStringList names;
    for (int i = 0; i < suppliers; ++i) {
        const QString stem = kSupplierStems.at(i % kSupplierStems.size());
        // The first kSupplierStems.size() names are "ООО <stem>". After that the stems repeat with
        // the index appended, e.g. i = 25 gives "Крепеж-25", so every name stays distinct.
        names << (i < kSupplierStems.size() ? QStringLiteral("ООО %1").arg(stem)
                                            : QStringLiteral("%1-%2").arg(stem).arg(i));
    }
    return names;
}

void fillRemainder(db::Connection& priceDb, int items, int suppliers)
{
    // The seed is fixed and separate from generateOffers' seed, so the remainder is identical on
    // every run.
    std::mt19937 rng(20240611);
    const QStringList names = supplierNames(suppliers);
    // This list is picked by n % 5 rather than at random, so it consumes no draws.
    const QStringList stock = {"есть", "под заказ", "нет", "", "10"};
    db::Statement insert = priceDb.prepare(QStringLiteral(
        "INSERT INTO price_all (Number, Art, Tovar, Price, Pricemax, Postavshik, Check_sootv, Check_obrab, Dates, "
        "Garant, Sklad) VALUES (?1, ?2, ?3, ?4, ?4 * 1.2, ?5, 'false', 'true', 45000, '12', ?6)"));
    std::lognormal_distribution<double> price(5.0, 1.5);
    for (int n = 1; n <= items; ++n) {
        QString brand;
        const QString tovar = goodsName(rng, brand);
        // The article is the brand's first two letters in capitals plus the item number, e.g.
        // "BO-7" for Bosch item 7, which is unique per item.
        insert.bindInt(1, n).bindText(2, brand.left(2).toUpper() + u'-' + QString::number(n)).bindText(3, tovar);
        // lognormal(5, 1.5) has a median of about e^5 ≈ 148.41 and a long upper tail. It is
        // rounded to two decimals.
        insert.bindDouble(4, std::round(price(rng) * 100) / 100);
        // suppliers must be at least 1, or the bound would be -1.
        insert.bindText(5, names.at(std::uniform_int_distribution<int>(0, suppliers - 1)(rng)));
        insert.bindText(6, stock.at(n % stock.size()));
        insert.execute();
        insert.reset();
    }
}

// Makes four picks and two chance draws every time, plus up to two conditional picks, so the
// number of draws varies per name. Every later name depends on this sequence.
QString goodsName(std::mt19937& rng, QString& brand)
{
    brand = pickFrom(rng, kBrands);
    QString tovar = pickFrom(rng, kTypes) + u' ' + pickFrom(rng, kAttributes) + u' ' + pickFrom(rng, kSizes);
    if (chanceOf(rng, 50))
        tovar += u' ' + pickFrom(rng, kAttributes);
    if (chanceOf(rng, 60))
        tovar += u' ' + brand;
    return tovar;
}

QStringList generateOffers(db::Connection& priceDb, int offers, int suppliers, unsigned seed, bool bulkScope)
{
    std::mt19937 rng(seed);

    const QStringList names = supplierNames(suppliers);

    db::Transaction transaction(priceDb);
    // The bulk scope is constructed only when asked for, and it outlives the commit because it is
    // destroyed at function exit.
    std::optional<SupplierGoodsBulkInsert> bulk;
    if (bulkScope)
        bulk.emplace(priceDb);
    db::Statement supplier = priceDb.prepare(QStringLiteral(
        "INSERT INTO AllPostavSetup (Id, Postavshik, Path, SheetCount, Obrab, PostavVisible, Dates, PriceConversion, "
        "Valuta) VALUES (?, ?, '-', 1, '', ?, 45000, 1, 0)"));
    for (int i = 0; i < suppliers; ++i) {
        // Ids 10, 20, 30 and so on are stored as hidden (PostavVisible 0).
        supplier.bindInt(1, i + 1).bindText(2, names.at(i)).bindInt(3, i % 10 == 9 ? 0 : 1);  // a few hidden
        supplier.execute();
        supplier.reset();
    }

    db::Statement offer = priceDb.prepare(QStringLiteral(
        "INSERT INTO AllTovarPostav (Number, Art, Tovar, Price, Pricemax, Postavshik, Check_sootv, Check_obrab, Dates, "
        "Garant, Sklad, Description, TextNoName, PriceOut) VALUES (?, ?, ?, ?, ?, ?, 'false', 'false', 45000, ?, ?, ?, ?, ?)"));
    db::Statement valuta = priceDb.prepare(QStringLiteral(
        "INSERT INTO AllTovarValuta (ID_Tovar, Price, Pricemax, Valuta, PriceConversion, Nacen, Dates) "
        "VALUES (?, ?, ?, ?, 1, 20, 45000.5)"));
    // RUB appears three times, so about three offers in five are in roubles.
    const QStringList currencies = {"USD", "EUR", "RUB", "RUB", "RUB"};
    std::lognormal_distribution<double> priceDist(5.0, 1.5);
    for (int n = 1; n <= offers; ++n) {
        QString brand;
        const QString tovar = goodsName(rng, brand);
        const QString art = brand.left(2).toUpper() + u'-'
            + QString::number(std::uniform_int_distribution<int>(1000, 999999)(rng))
            + (chanceOf(rng, 30) ? QStringLiteral("-2RS") : QString());
        // The stored price is the quoted one plus 10 %, rounded. For a quote of 100.00: Price
        // 110.00, Pricemax 143 (left unrounded), and PriceOut 132.00.
        const double quoted = std::round(priceDist(rng) * 100) / 100;
        const double price = std::round(quoted * 1.1 * 100) / 100;
        offer.bindInt(1, n).bindText(2, art).bindText(3, tovar).bindDouble(4, price).bindDouble(5, price * 1.3);
        offer.bindText(6, names.at(std::uniform_int_distribution<int>(0, suppliers - 1)(rng)));
        offer.bindText(7, pickFrom(rng, kCountries)).bindText(8, pickFrom(rng, kStock));
        // About a fifth of the offers get a description. The rest bind null, not empty text.
        if (chanceOf(rng, 20))
            offer.bindText(9, QStringLiteral("Подробнее: www.example.com/item/") + QString::number(n));
        else
            offer.bindNull(9);
        offer.bindText(10, brand).bindDouble(11, std::round(price * 1.2 * 100) / 100);
        offer.execute();
        offer.reset();
        // The currency pick comes after the offer's picks, so it shifts with any change above.
        valuta.bindInt(1, n).bindDouble(2, quoted).bindDouble(3, quoted * 1.3).bindText(4, pickFrom(rng, currencies));
        valuta.execute();
        valuta.reset();
    }
    // The bulk scope is finished inside the transaction, and the indexes are caught up only once
    // the rows are committed.
    if (bulk)
        bulk->finish();
    transaction.commit();
    // The loaded offers are indexed for the search after the commit.
    if (bulk) {
        catchUpSupplierGoodsIndex(priceDb);
        completeOfferIndexes(priceDb);
    }
    return names;
}

void fillMatchingCatalogue(db::Connection& priceDb, int goods, int groups, int bigGroupGoods)
{
    const QStringList& types = goodsTypes();
    const QStringList& attributes = goodsAttributes();
    const QStringList& sizes = goodsSizes();
    const QStringList& brands = goodsBrands();
    db::Statement group =
        priceDb.prepare(QStringLiteral("INSERT INTO Tovar_tree (Code, Parent, Pos, Comment) VALUES (?1, 0, ?1, ?2)"));
    for (int g = 1; g <= groups; ++g) {
        group.bindInt(1, g).bindText(2, QStringLiteral("Группа %1").arg(g));
        group.execute();
        group.reset();
    }
    db::Statement good = priceDb.prepare(QStringLiteral(
        "INSERT INTO price_main (Code, Art, Kategor, Tovar, PriceBase) VALUES (?1, 'G-' || ?1, ?2, ?3, 100)"));
    db::Statement info =
        priceDb.prepare(QStringLiteral("INSERT INTO Price_Tovar_Info (Code, Comment) VALUES (?1, '')"));
    db::Statement krit = priceDb.prepare(QStringLiteral(
        "INSERT INTO krit (Code_krit, Krit_1, Krit_2, Krit_3, Krit_4, Krit_5) VALUES (?1, ?2, ?3, ?4, '', '')"));
    db::Statement iskl =
        priceDb.prepare(QStringLiteral("INSERT INTO kritiskl (Code_KritIskl, KritIskl) VALUES (?1, ?2)"));
    // The goods outside group 1 are spread over groups 2..groups, at least one per group. With
    // goods 1000, groups 11 and bigGroupGoods 500, perGroup is 50, g = 500 lands in group 2 and g
    // = 999 in group 11.
    const int perGroup = std::max(1, (goods - bigGroupGoods) / std::max(1, groups - 1));
    for (int g = 0; g < goods; ++g) {
        const qint64 code = g + 1;
        // std::min keeps the leftover goods of an uneven division in the last group. With goods
        // 1005 and the same other values, g = 1004 gives 12 and is clamped to 11.
        const int groupCode = g < bigGroupGoods ? 1 : std::min(groups, 2 + (g - bigGroupGoods) / perGroup);
        // Works as a mixed-radix count: the type changes fastest, then the attribute, then the
        // size. For example, g = 56 takes type 1 and attribute 1, so a name repeats only after
        // types × attributes × sizes goods.
        const QString type = types.at(g % types.size());
        const QString attribute = attributes.at((g / types.size()) % attributes.size());
        const QString sz = sizes.at((g / (types.size() * attributes.size())) % sizes.size());
        // Stepping by 7 through the brand list covers every brand once per list length whenever 7
        // and the list size are coprime.
        const QString brand = brands.at((g * 7) % brands.size());
        good.bindInt(1, code).bindText(2, QString::number(groupCode)).bindText(3, type + u' ' + attribute + u' ' + sz);
        good.execute();
        good.reset();
        info.bindInt(1, code);
        info.execute();
        info.reset();
        // The first criteria row holds the lower-cased type, the attribute cut to six characters,
        // and the size.
        krit.bindInt(1, code).bindText(2, type.toLower()).bindText(3, attribute.left(6)).bindText(4, sz);
        krit.execute();
        krit.reset();
        if (g % 2 == 0) {
            // Even goods get a second krit row under the same Code_krit, made of the type's first
            // five characters in capitals, the size and the brand.
            krit.bindInt(1, code).bindText(2, type.left(5).toUpper()).bindText(3, sz).bindText(4, brand);
            krit.execute();
            krit.reset();
        }
        // Every sixth good excludes the first five characters of the attribute that follows (g +
        // 1) in the list.
        if (g % 6 == 0) {
            iskl.bindInt(1, code).bindText(2, attributes.at((g + 1) % attributes.size()).left(5));
            iskl.execute();
            iskl.reset();
        }
    }
}

} // namespace velmora::search::bench
