/*
 * Turns the table definitions into native SQLite DDL and builds new database files from them.
 * createTableSql and createIndexSql produce the statements, and createTable runs them.
 * createDatabase runs them for every table of a list inside one transaction, together with the
 * seed rows, any extra step and the index sort, then moves the finished file into place. The
 * column namespace supplies the declaration texts that the definitions are written with.
 * priceTable and orderTable find one definition by name, ignoring case, and throw std::logic_error
 * when no table matches.
 */
#include "schema.h"

#include "goods_search_index.h"

#include "platform/db/db_error.h"
#include "platform/db/jet_dialect.h"
#include "platform/db/schema_collation.h"
#include "platform/db/text_functions.h"

#include <QFile>
#include <QFileInfo>

#include <functional>

namespace velmora {

// Matches the name without regard to case and returns the first column that matches, or nullptr
// when none does.
const ColumnDef* TableDef::column(const QString& columnName) const
{
    for (const ColumnDef& c : columns)
        if (c.name.compare(columnName, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

namespace column {

QString counter() { return QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT"); }
QString text(int width)
{
    return QStringLiteral("VARCHAR(%1) COLLATE %2").arg(width).arg(QLatin1String(db::kTextCollation));
}
QString textNotNull(int width) { return text(width) + QStringLiteral(" NOT NULL DEFAULT ''"); }
QString memo() { return QStringLiteral("TEXT COLLATE %1").arg(QLatin1String(db::kTextCollation)); }
QString integer() { return QStringLiteral("INTEGER"); }
QString integerNotNull(int defaultValue) { return QStringLiteral("INTEGER NOT NULL DEFAULT %1").arg(defaultValue); }
QString real() { return QStringLiteral("REAL"); }
QString realNotNull(double defaultValue)
{
    // A REAL literal keeps the default a real even where it is whole.
    return QStringLiteral("REAL NOT NULL DEFAULT %1").arg(QString::number(defaultValue, 'f', 1));
}
QString currency() { return QStringLiteral("REAL"); }
QString dateTime() { return QStringLiteral("REAL"); }
QString dateTimeNow()
{
    // julianday gives 2415018.5 at midnight on 30 December 1899, so subtracting it yields the
    // local day number the other date columns use; that midnight reads as 0.
    return QStringLiteral("REAL NOT NULL DEFAULT (julianday('now','localtime')-2415018.5)");
}
QString yesNo() { return QStringLiteral("INTEGER NOT NULL DEFAULT 0"); }

} // namespace column

namespace {

// Double quotes make table and column names read as identifiers in the generated DDL.
QString quoted(const QString& identifier) { return u'"' + identifier + u'"'; }

const TableDef& findTable(const QList<TableDef>& tables, const QString& name, const char* database)
{
    for (const TableDef& t : tables)
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return t;
    // The database argument appears only in this message.
    throw std::logic_error(std::string("no table ") + name.toStdString() + " in the " + database + " schema");
}

// Prepares one INSERT that names every column in stored order with ?1..?N, then binds, executes
// and resets it for each seed row. A row shorter than the column list binds a default-constructed
// QVariant in the missing places.
void insertSeedRows(db::Connection& connection, const TableDef& table)
{
    if (table.seedRows.isEmpty())
        return;
    QStringList names, marks;
    for (int i = 0; i < table.columns.size(); ++i) {
        names << quoted(table.columns[i].name);
        marks << QStringLiteral("?%1").arg(i + 1);
    }
    db::Statement insert = connection.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                                  .arg(quoted(table.name), names.join(u','), marks.join(u',')));
    for (const QVariantList& row : table.seedRows) {
        for (int i = 0; i < table.columns.size(); ++i)
            insert.bind(i + 1, row.value(i));
        insert.execute();
        // Reset clears the statement's run so it can execute again with the next row's bindings.
        insert.reset();
    }
}

void createDatabase(const QString& path, const QList<TableDef>& tables,
                    const std::function<void(db::Connection&)>& addExtras = {})
{
    // An existing file is never replaced; the caller gets a DbError instead.
    if (QFileInfo::exists(path))
        throw db::DbError(QStringLiteral("Файл уже существует: ") + path);
    // The database is built under a ".part" name, so the final path appears only once the file is
    // complete. A leftover from an earlier failed attempt is removed first.
    const QString temporary = path + QStringLiteral(".part");
    QFile::remove(temporary);
    try {
        db::Connection connection(temporary, db::OpenMode::Create);
        {
            db::Transaction transaction(connection);
            for (const TableDef& table : tables) {
                createTable(connection, table);
                insertSeedRows(connection, table);
            }
            if (addExtras)
                addExtras(connection);
            // Runs inside the transaction, after every table and extra has been created. The
            // upgrade calls the same function on files whose text order is older.
            db::sortIndexesInTextOrder(connection);
            transaction.commit();
        }
        // One self-contained file: no -wal beside it.
        connection.scalar(QStringLiteral("PRAGMA journal_mode=DELETE"));
        connection.close();
    } catch (...) {
        QFile::remove(temporary);
        QFile::remove(temporary + QStringLiteral("-wal"));
        QFile::remove(temporary + QStringLiteral("-shm"));
        throw;
    }
    // QFile::rename does not overwrite an existing file, so a file that appears at the path in the
    // meantime also ends here.
    if (!QFile::rename(temporary, path)) {
        QFile::remove(temporary);
        throw db::DbError(QStringLiteral("Не удалось записать файл ") + path);
    }
}

} // namespace

const TableDef& priceTable(const QString& name) { return findTable(priceTables(), name, "price"); }
const TableDef& orderTable(const QString& name) { return findTable(orderTables(), name, "order"); }

// For example, table t with one column a INTEGER gives CREATE TABLE "t" (, then the line   "a"
// INTEGER, then ).
QString createTableSql(const TableDef& table)
{
    QStringList lines;
    for (const ColumnDef& c : table.columns)
        lines << QStringLiteral("  %1 %2").arg(quoted(c.name), c.type);
    return QStringLiteral("CREATE TABLE %1 (\n%2\n)").arg(quoted(table.name), lines.join(QStringLiteral(",\n")));
}

// Produces one statement per IndexDef. The stored name comes from uniqueIndexName, and the WHERE
// clause is added only for a partial index. For example, a unique index Code on price_all gives
// CREATE UNIQUE INDEX "price_all_Code" ON "price_all" ("Code").
QStringList createIndexSql(const TableDef& table)
{
    QStringList statements;
    for (const IndexDef& index : table.indexes) {
        QStringList columns;
        for (const QString& c : index.columns)
            columns << quoted(c);
        statements << QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)%5")
                          .arg(index.unique ? QStringLiteral("UNIQUE ") : QString(),
                               quoted(db::uniqueIndexName(table.name, index.name)), quoted(table.name),
                               columns.join(QStringLiteral(", ")),
                               index.where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + index.where);
    }
    return statements;
}

// The table is created before its indexes, because each index statement refers to it.
void createTable(db::Connection& connection, const TableDef& table)
{
    connection.exec(createTableSql(table));
    for (const QString& statement : createIndexSql(table))
        connection.exec(statement);
}

// The supplier goods index is passed as the extra step, so it is built after every price table
// exists and within the same transaction.
void createPriceDatabase(const QString& path) { createDatabase(path, priceTables(), createSupplierGoodsIndex); }

void createOrderDatabase(const QString& path) { createDatabase(path, orderTables()); }

} // namespace velmora
