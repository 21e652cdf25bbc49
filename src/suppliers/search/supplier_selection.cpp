/*
 * Reads and writes which suppliers take part in the search, and the named selection templates that
 * each hold a set of supplier names. Suppliers and their visible flag live in the price database
 * (AllPostavSetup). Templates live in the order database (SelectTempPostav), one row per template
 * name and supplier. Applying a template clears every flag and sets it again for the listed names;
 * saving one replaces all of its rows. The last two functions work only on name lists and choose a
 * position in them.
 */
#include "supplier_selection.h"

#include "platform/db/text_functions.h"

#include <QSet>

#include <algorithm>

namespace velmora::search {

// Rows come in Id order, and any nonzero PostavVisible counts as visible.
QVector<SupplierEntry> listSuppliers(const db::Connection& priceDb)
{
    QVector<SupplierEntry> out;
    db::Statement s = priceDb.prepare(QStringLiteral("SELECT Id, Postavshik, PostavVisible FROM AllPostavSetup ORDER BY Id"));
    while (s.step())
        out.push_back({int(s.integer(0)), s.text(1), s.integer(2) != 0});
    return out;
}

void setSupplierVisible(db::Connection& priceDb, int id, bool visible)
{
    db::Statement s = priceDb.prepare(QStringLiteral("UPDATE AllPostavSetup SET PostavVisible=:PostavVisible WHERE Id=:Id"));
    s.bind(QStringLiteral(":PostavVisible"), visible ? 1 : 0).bind(QStringLiteral(":Id"), id);
    s.execute();
}

void setAllSuppliersVisible(db::Connection& priceDb, bool visible)
{
    db::Statement s = priceDb.prepare(QStringLiteral("UPDATE AllPostavSetup SET PostavVisible=:PostavVisible"));
    s.bind(QStringLiteral(":PostavVisible"), visible ? 1 : 0);
    s.execute();
}

// An empty name does nothing. Names are matched by exact string against the current suppliers, so
// a template whose names match none leaves every supplier hidden.
void applyTemplate(db::Connection& priceDb, const db::Connection& orderDb, const QString& templateName)
{
    if (templateName.isEmpty())
        return;
    const QStringList names = templateSuppliers(orderDb, templateName);
    const QSet<QString> wanted(names.begin(), names.end());
    const QVector<SupplierEntry> suppliers = listSuppliers(priceDb);
    // The clear and the re-ticking are committed together at the end, not one statement at a time.
    db::Transaction transaction(priceDb);
    setAllSuppliersVisible(priceDb, false);
    for (const SupplierEntry& e : suppliers) {
        // Exact names: a supplier renamed since the template was saved is
        // no longer part of it.
        if (wanted.contains(e.name))
            setSupplierVisible(priceDb, e.id, true);
    }
    transaction.commit();
}

QStringList templateNames(const db::Connection& orderDb)
{
    QStringList names;
    // GROUP BY yields each template name once; the order shown comes from the db::lessNoCase sort
    // below, not from the query.
    db::Statement s = orderDb.prepare(QStringLiteral("SELECT TemplateName FROM SelectTempPostav GROUP BY TemplateName"));
    while (s.step())
        names << s.text(0);
    std::sort(names.begin(), names.end(), db::lessNoCase);
    return names;
}

QStringList templateSuppliers(const db::Connection& orderDb, const QString& templateName)
{
    QStringList names;
    db::Statement s = orderDb.prepare(QStringLiteral(
        "SELECT Postavshik FROM SelectTempPostav WHERE (TemplateName=:TemplateName) ORDER BY Postavshik"));
    s.bind(QStringLiteral(":TemplateName"), templateName);
    while (s.step())
        names << s.text(0);
    return names;
}

// One row is written per supplier, with Obrab always 1. An empty list leaves no rows at all, so
// templateNames no longer lists this template.
void saveTemplate(db::Connection& orderDb, const QString& templateName, const QStringList& suppliers)
{
    db::Transaction transaction(orderDb);
    deleteTemplate(orderDb, templateName);
    db::Statement add = orderDb.prepare(QStringLiteral(
        "INSERT INTO SelectTempPostav (TemplateName, Postavshik, Obrab) VALUES (:TemplateName, :Postavshik, :Obrab)"));
    for (const QString& supplier : suppliers) {
        add.bind(QStringLiteral(":TemplateName"), templateName)
            .bind(QStringLiteral(":Postavshik"), supplier)
            .bind(QStringLiteral(":Obrab"), 1);
        add.execute();
        // reset lets the one prepared statement be bound and run again for the next supplier.
        add.reset();
    }
    transaction.commit();
}

void deleteTemplate(db::Connection& orderDb, const QString& templateName)
{
    db::Statement s = orderDb.prepare(QStringLiteral("DELETE FROM SelectTempPostav WHERE (TemplateName=:TemplateName)"));
    s.bind(QStringLiteral(":TemplateName"), templateName);
    s.execute();
}

// Chooses the name to show once the item at index deleted is gone: the next one, else the previous
// one. It returns empty for an index out of range or for a list that held only that one. Example:
// ["A","B","C"] with 2 deleted gives "B"; with 0 deleted it also gives "B".
QString templateAfterDelete(const QStringList& namesBefore, int deleted)
{
    if (deleted < 0 || deleted >= namesBefore.size() || namesBefore.size() == 1)
        return QString();
    if (deleted + 1 < namesBefore.size())
        return namesBefore.at(deleted + 1);
    return namesBefore.at(deleted - 1);
}

// With duplicates the last match wins. An unknown name falls back to item 0, and an empty list
// gives -1, which means no current item. Example: ["A","B"] with "X" gives 0.
int templateIndexFor(const QStringList& names, const QString& name)
{
    const int last = int(names.lastIndexOf(name));
    if (last >= 0)
        return last;
    return names.isEmpty() ? -1 : 0;
}

} // namespace velmora::search
