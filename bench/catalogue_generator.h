#pragma once

// A generated own catalogue for the benchmarks of the price-list outputs:
// groups over three levels (categories, groups under them, subgroups under
// those), goods spread over the groups and subgroups with Cyrillic names,
// prices and markups, one good in a hundred super-priced, a comment for a
// third of them; and, on request, offers of the combined price.

#include "platform/db/connection.h"
#include "storage/schema.h"
#include "storage/settings_store.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

#include <algorithm>
#include <vector>

namespace velmora::bench {

inline void generateCatalogue(db::Connection& priceDb, int goods, int groups)
{
    static const char* const words[] = {"Мышь",   "Клавиатура", "Ёлочная гирлянда", "Монитор", "Кабель", "Жёсткий диск",
                                        "Блок питания", "Щётка", "Шнур", "Адаптер", "Яблоко", "Эмаль"};
    db::Transaction transaction(priceDb);
    const int categories = std::max(1, groups / 100);
    const int middle = std::max(1, groups / 10);
    db::Statement group = priceDb.prepare(QStringLiteral(
        "INSERT INTO Tovar_tree (Code, Parent, Pos, HCh_T, Picture, Comment, Nacen, Garant) "
        "VALUES (?1, ?2, ?3, 0, 5, ?4, 0, '')"));
    std::vector<int> holders;
    for (int code = 1; code <= groups; ++code) {
        int parent = 0;
        int pos = code;
        QString name;
        if (code <= categories) {
            name = QStringLiteral("Категория %1").arg(code);
        } else if (code <= categories + middle) {
            parent = 1 + (code - categories - 1) % categories;
            pos = 1 + (code - categories - 1) / categories;
            name = QStringLiteral("Группа %1").arg(code);
        } else {
            parent = categories + 1 + (code - categories - middle - 1) % middle;
            pos = 1 + (code - categories - middle - 1) / middle;
            name = QStringLiteral("Подгруппа %1").arg(code);
        }
        group.bindInt(1, code).bindInt(2, parent).bindInt(3, pos).bindText(4, name);
        group.execute();
        group.reset();
        if (code > categories)
            holders.push_back(code);
    }
    db::Statement good = priceDb.prepare(QStringLiteral(
        "INSERT INTO price_main (Code, Art, Kategor, Tovar, PriceBase, Nacen, Price_1, Dates, Garant, Sale, SuperPrice) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?5, 1, '12 мес.', 0, ?7)"));
    db::Statement info = priceDb.prepare(QStringLiteral(
        "INSERT INTO Price_Tovar_Info (Code, Art, URL, pictures, Comment) VALUES (?1, ?2, '', '', ?3)"));
    for (int code = 1; code <= goods; ++code) {
        const QString art = QStringLiteral("ART-%1").arg(code, 8, 10, QLatin1Char('0'));
        good.bindInt(1, code).bindText(2, art).bindText(3, QString::number(holders[size_t(code) % holders.size()]));
        good.bindText(4, QStringLiteral("%1 модель %2, серебристый").arg(QString::fromUtf8(words[code % 12])).arg(code));
        good.bindDouble(5, 10 + (code * 37) % 5000 + 0.25).bindInt(6, code % 30).bindInt(7, code % 100 == 0 ? 1 : 0);
        good.execute();
        good.reset();
        if (code % 3 == 0) {
            info.bindInt(1, code).bindText(2, art).bindText(3, QStringLiteral("Гарантия производителя, доставка по городу"));
            info.execute();
            info.reset();
        }
    }
    transaction.commit();
}

// `perGood` offers of the combined price for every good, from as many
// suppliers.
inline void addCombinedPriceOffers(db::Connection& priceDb, int perGood)
{
    db::Transaction transaction(priceDb);
    priceDb.exec(QStringLiteral(
                     "WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n WHERE k < %1) "
                     "INSERT INTO svod (Art, Tovar, Price, Pricemax, Postavshik, Code_sootv, Obrab, Dates, Garant, Sklad) "
                     "SELECT 'P' || Code || '-' || k, Tovar, PriceBase, PriceBase, 'Поставщик ' || k, Code, 'True', 1, "
                     "'', 'есть' FROM price_main, n")
                     .arg(perGood));
    transaction.commit();
}

// The price list's columns: article A, name B, presence C, prices D ... G,
// warranty H; from row 4.
inline void placePriceListColumns(db::Connection& orderDb)
{
    SettingsStore settings(orderDb);
    const char* names[] = {"ComboBox_Art", "ComboBox_Tovar", "ComboBox_Presence", "ComboBox_Price1",
                           "ComboBox_Price2", "ComboBox_Price3", "ComboBox_Price4", "ComboBox_Garant"};
    for (int i = 0; i < 8; ++i)
        settings.write(QLatin1String(names[i]), QStringLiteral("TypeInteger"), QString::number(i + 1));
    settings.write(QStringLiteral("ComboBox_StartRowItemIndex"), QStringLiteral("TypeInteger"), QStringLiteral("4"));
}

// A program folder for the price-list outputs, in a temporary folder: the
// price-list template of the build and both databases, with a generated
// catalogue of `goods` in `groups`, `offersPerGood` offers of the combined
// price for each good, and the price list's columns placed.
struct CatalogueProgram {
    QTemporaryDir dir;
    QString folder = dir.path();
    db::Connection priceDb;
    db::Connection orderDb;

    CatalogueProgram(int goods, int groups, int offersPerGood = 0)
    {
        if (!QFile::copy(QStringLiteral(VELMORA_PROGRAM_DIR "/Price-List.xlsx"),
                         QDir(folder).filePath(QStringLiteral("Price-List.xlsx")))) {
            std::printf("no template in %s\n", VELMORA_PROGRAM_DIR);
            std::exit(1);
        }
        createPriceDatabase(dir.filePath(QStringLiteral("PRICE.vdb")));
        createOrderDatabase(dir.filePath(QStringLiteral("BaseZakaz.vdb")));
        priceDb.open(dir.filePath(QStringLiteral("PRICE.vdb")));
        orderDb.open(dir.filePath(QStringLiteral("BaseZakaz.vdb")));
        generateCatalogue(priceDb, goods, groups);
        if (offersPerGood > 0)
            addCombinedPriceOffers(priceDb, offersPerGood);
        placePriceListColumns(orderDb);
    }
};

} // namespace velmora::bench
