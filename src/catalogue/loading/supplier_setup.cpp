/*
 * Reads and writes the postavshik rows that describe each supplier's workbook for loading.
 * readSupplierSetup maps one row onto SupplierSetup, and readLoadableSetup also requires the
 * workbook file to exist. saveSupplierSetup runs its checks in a fixed order, returns the first
 * failing message, then inserts a new row or updates the stored one inside one transaction. The
 * message functions supply the texts that these checks return.
 */
#include "supplier_setup.h"

#include "catalogue/matching/remainder_move.h"
#include "platform/db/day_numbers.h"

#include <QFileInfo>

namespace velmora::catalogue {
namespace {

// A negative currency (kShopCurrency) is stored as NULL, and readSupplierSetup turns NULL back
// into kShopCurrency, so the shop's own currency survives a save and a read.
void bindCurrency(db::Statement& statement, int parameter, int currency)
{
    if (currency >= 0)
        statement.bindInt(parameter, currency);
    else
        statement.bindNull(parameter);
}

} // namespace

QStringList loadingSupplierNames(db::Connection& priceDb, bool byName)
{
    QStringList names;
    // Without byName the rows come in rowid order rather than alphabetically.
    db::Statement select = priceDb.prepare(byName ? QStringLiteral("SELECT Postavshik FROM postavshik ORDER BY Postavshik")
                                                  : QStringLiteral("SELECT Postavshik FROM postavshik ORDER BY rowid"));
    while (select.step())
        names << select.text(0);
    return names;
}

std::optional<SupplierSetup> readSupplierSetup(db::Connection& priceDb, const QString& postavshik)
{
    db::Statement select = priceDb.prepare(QStringLiteral(
        "SELECT Postavshik, Path, Column_art, Column_Tovar, Column_Price, Column_Pricemax, Column_Garant, Column_Sklad, "
        "Sheet, Art_obrab, Dates, Valuta FROM postavshik WHERE Postavshik = ?1 ORDER BY rowid"));
    select.bindText(1, postavshik);
    if (!select.step())
        return std::nullopt;
    SupplierSetup setup;
    setup.postavshik = select.text(0);
    setup.path = select.text(1);
    int* const columns[] = {&setup.columnArt,      &setup.columnTovar,  &setup.columnPrice,
                            &setup.columnPricemax, &setup.columnGarant, &setup.columnSklad};
    // Result columns 2 to 7 go in SELECT order into article, name, purchase price, retail price,
    // warranty and stock.
    for (int i = 0; i < 6; ++i)
        *columns[i] = int(select.integer(2 + i));
    setup.sheet = int(select.integer(8));
    setup.artObrab = yesNoTextIsTrue(select.text(9));
    setup.dates = select.integer(10);
    // A NULL Valuta is read as kShopCurrency; any other value is taken as the index into the
    // currency table.
    setup.currency = select.isNull(11) ? kShopCurrency : int(select.integer(11));
    return setup;
}

QString setupFieldsMissingMessage() { return QStringLiteral("Поля ПОСТАВЩИК, ПУТЬ, ЛИСТ, ТОВАР, ЦЕНА должны быть заполнены!"); }

QString setupColumnsClashMessage() { return QStringLiteral("Поля АРТИКУЛ, ТОВАР, ЦЕНА не могут совпадать!"); }

std::optional<SupplierSetup> readLoadableSetup(db::Connection& priceDb, const QString& postavshik)
{
    std::optional<SupplierSetup> setup = readSupplierSetup(priceDb, postavshik);
    // A path that is not a regular file (missing, or a directory) gives none, exactly as a missing
    // row does, so a caller cannot tell the two apart.
    if (!setup || !QFileInfo(setup->path).isFile())
        return std::nullopt;
    return setup;
}

QString missingWorkbookMessage() { return QStringLiteral("Указанный файл не существует!"); }

QString saveSupplierSetup(db::Connection& priceDb, const SupplierSetup& setup, const QDate& today)
{
    // Column 0 means "Нет", so a name or price column left at "Нет" fails this check.
    if (setup.postavshik.isEmpty() || setup.path.isEmpty() || setup.columnTovar == 0 || setup.columnPrice == 0)
        return setupFieldsMissingMessage();
    // Four pairs are compared. For example, article 2 and name 2 clash. Article 0 never clashes
    // here, because name and price are already non-zero after the first check.
    if (setup.columnArt == setup.columnTovar || setup.columnArt == setup.columnPrice
        || setup.columnTovar == setup.columnPricemax || setup.columnTovar == setup.columnPrice)
        return setupColumnsClashMessage();
    if (!QFileInfo(setup.path).isFile())
        return missingWorkbookMessage();

    // Art_obrab is written as lower-case text.
    const QString artObrab = setup.artObrab ? QStringLiteral("true") : QStringLiteral("false");
    db::Transaction transaction(priceDb);
    // The stored row is read inside the transaction, so the choice between insert and update rests
    // on the same state the write changes.
    const std::optional<SupplierSetup> stored = readSupplierSetup(priceDb, setup.postavshik);
    if (!stored) {
        db::Statement insert = priceDb.prepare(QStringLiteral(
            "INSERT INTO postavshik (Postavshik, Path, Column_art, Column_Tovar, Column_Price, Column_Pricemax, "
            "Column_Garant, Column_Sklad, Sheet, Art_obrab, Obrab, Dates, Obrab_Def, Valuta) "
            "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, 'False', ?11, 'True', ?12)"));
        insert.bindText(1, setup.postavshik).bindText(2, setup.path);
        insert.bindInt(3, setup.columnArt).bindInt(4, setup.columnTovar).bindInt(5, setup.columnPrice);
        insert.bindInt(6, setup.columnPricemax).bindInt(7, setup.columnGarant).bindInt(8, setup.columnSklad);
        // For a new row, a sheet of 0 is stored as 1, and Dates gets today's day number.
        insert.bindInt(9, setup.sheet > 0 ? setup.sheet : 1).bindText(10, artObrab).bindInt(11, db::dayNumber(today));
        bindCurrency(insert, 12, setup.currency);
        insert.execute();
    } else {
        db::Statement update = priceDb.prepare(QStringLiteral(
            "UPDATE postavshik SET Path = ?2, Column_art = ?3, Column_Tovar = ?4, Column_Price = ?5, "
            "Column_Pricemax = ?6, Column_Garant = ?7, Column_Sklad = ?8, Sheet = ?9, Art_obrab = ?10, Valuta = ?11 "
            "WHERE Postavshik = ?1"));
        update.bindText(1, setup.postavshik).bindText(2, setup.path);
        update.bindInt(3, setup.columnArt).bindInt(4, setup.columnTovar).bindInt(5, setup.columnPrice);
        update.bindInt(6, setup.columnPricemax).bindInt(7, setup.columnGarant).bindInt(8, setup.columnSklad);
        // Sheet 0 keeps the stored sheet: setup.sheet 0 with stored sheet 3 writes 3. Dates, Obrab
        // and Obrab_Def are not touched.
        update.bindInt(9, setup.sheet > 0 ? setup.sheet : stored->sheet).bindText(10, artObrab);
        bindCurrency(update, 11, setup.currency);
        update.execute();
    }
    transaction.commit();
    // An empty text tells the caller the settings were stored.
    return QString();
}

} // namespace velmora::catalogue
