#include "storage/goods_text_index.h"

#include "platform/db/search_tokenizer.h"
#include "storage/goods_text_index_parts.h"
#include "storage/offer_indexes.h"

#include <QList>
#include <QStringList>

namespace velmora {

namespace goods_index {

QString textIndex() { return QString::fromLatin1(kGoodsTextIndex); }

} // namespace goods_index

using namespace goods_index;

namespace {

QString fts() { return textIndex(); }

const QStringList kFields = {
    QStringLiteral("Art"),    QStringLiteral("Tovar"),       QStringLiteral("Garant"),
    QStringLiteral("Sklad"), QStringLiteral("Description"), QStringLiteral("TextNoName"),
};

// Pending trigrams are written out each time they pass this many bytes; the
// engine's 1 MiB default makes a million-offer load write and merge dozens
// of small segments.
constexpr qint64 kPendingBytes = 64 << 20;

QString pending() { return QString::fromLatin1(kGoodsIndexPending); }

// True for a row the index holds: none above the watermark is in it yet.
QString indexedCondition(const QString& row)
{
    return QStringLiteral("NOT EXISTS (SELECT 1 FROM %1 WHERE %2.Number > Above)").arg(pending(), row);
}

QString createPendingSql()
{
    return QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (Above INTEGER NOT NULL)").arg(pending());
}

QString prefixed(const QString& prefix)
{
    QStringList out;
    for (const QString& f : kFields)
        out << prefix + f;
    return out.join(QStringLiteral(", "));
}

QString fieldList() { return kFields.join(QStringLiteral(", ")); }

// External content: the index keeps only the trigrams, the text stays in
// AllTovarPostav. The program's tokenizer hands over only the trigrams a
// search can ask for, folded as the search folds them: about two fifths of
// all a row's trigrams, the rest spanning spaces and separators. Which
// trigrams a row holds is all the search asks (it tests every candidate on
// the row), so neither positions (detail) nor field lengths (columnsize)
// are kept: over a million offers a fifth of the size and a third of the
// writing of a full index.
QString createTableSql()
{
    return QStringLiteral("CREATE VIRTUAL TABLE %1 USING fts5(%2, content='AllTovarPostav', content_rowid='Number', "
                          "tokenize='%3', detail=none, columnsize=0)")
        .arg(fts(), fieldList(), QString::fromLatin1(db::kSearchTokenizer));
}

// Each leaves a row above the watermark alone: the catch-up indexes it, and
// a 'delete' for a row the index lacks would corrupt it.
QString insertNew()
{
    return QStringLiteral("INSERT INTO %1 (rowid, %2) SELECT new.Number, %3 WHERE %4;")
        .arg(fts(), fieldList(), prefixed(QStringLiteral("new.")), indexedCondition(QStringLiteral("new")));
}

QString deleteOld()
{
    return QStringLiteral("INSERT INTO %1 (%1, rowid, %2) SELECT 'delete', old.Number, %3 WHERE %4;")
        .arg(fts(), fieldList(), prefixed(QStringLiteral("old.")), indexedCondition(QStringLiteral("old")));
}

QList<Trigger> triggers()
{
    return {
        {fts() + QStringLiteral("_ai"),
         QStringLiteral("CREATE TRIGGER %1_ai AFTER INSERT ON AllTovarPostav BEGIN %2 END").arg(fts(), insertNew())},
        {fts() + QStringLiteral("_ad"),
         QStringLiteral("CREATE TRIGGER %1_ad AFTER DELETE ON AllTovarPostav BEGIN %2 END").arg(fts(), deleteOld())},
        // Re-pricing and renaming a supplier leave the index alone.
        {fts() + QStringLiteral("_au"),
         QStringLiteral("CREATE TRIGGER %1_au AFTER UPDATE OF Number, %2 ON AllTovarPostav BEGIN %3 %4 END")
             .arg(fts(), fieldList(), deleteOld(), insertNew())},
    };
}

QString storedSql(const db::Connection& db, const QString& name)
{
    return db.scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = ?1"), {name}).toString();
}

bool pendingLimitSet(const db::Connection& db)
{
    return db.scalar(QStringLiteral("SELECT count(*) FROM %1_config WHERE k = 'hashsize' AND v = ?1").arg(fts()),
                     {kPendingBytes})
               .toInt()
        == 1;
}

bool pendingTablePresent(const db::Connection& db)
{
    return db.tableExists(pending());
}

} // namespace

namespace goods_index {

const Trigger& insertTrigger()
{
    static const Trigger trigger = triggers().at(0);
    return trigger;
}

const Trigger& deleteTrigger()
{
    static const Trigger trigger = triggers().at(1);
    return trigger;
}

const Trigger& updateTrigger()
{
    static const Trigger trigger = triggers().at(2);
    return trigger;
}

void setWatermarkAtLastOffer(db::Connection& db)
{
    db.exec(QStringLiteral("INSERT INTO %1 (Above) SELECT coalesce(max(Number), 0) FROM AllTovarPostav").arg(pending()));
}

void clearWatermark(db::Connection& db) { db.exec(QStringLiteral("DELETE FROM ") + pending()); }

void indexOffersAbove(db::Connection& db, qint64 number)
{
    db::Statement add = db.prepare(
        QStringLiteral("INSERT INTO %1 (rowid, %2) SELECT Number, %2 FROM AllTovarPostav WHERE Number > ?1 ORDER BY Number")
            .arg(fts(), fieldList()));
    add.bind(1, number);
    add.execute();
}

void indexPendingOffers(db::Connection& db)
{
    if (const std::optional<qint64> above = supplierGoodsIndexPendingAbove(db)) {
        indexOffersAbove(db, *above);
        clearWatermark(db);
    }
}

qint64 offerCount(const db::Connection& db)
{
    return db.scalar(QStringLiteral("SELECT count(*) FROM AllTovarPostav")).toLongLong();
}

} // namespace goods_index

bool supplierGoodsIndexExists(const db::Connection& priceDb)
{
    QVariantList names{fts(), pending()};
    for (const Trigger& t : triggers())
        names << t.name;
    return priceDb
               .scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name IN (?1, ?2, ?3, ?4, ?5)"), names)
               .toInt()
        == 5;
}

bool supplierGoodsIndexCurrent(const db::Connection& priceDb)
{
    if (storedSql(priceDb, fts()) != createTableSql() || !pendingLimitSet(priceDb) || !pendingTablePresent(priceDb))
        return false;
    if (supplierGoodsIndexPendingAbove(priceDb))
        return false;
    for (const Trigger& t : triggers())
        if (storedSql(priceDb, t.name) != t.sql)
            return false;
    return plainIndexesPresent(priceDb) && deferredIndexesPresent(priceDb);
}

void createSupplierGoodsIndex(db::Connection& priceDb)
{
    createPlainIndexes(priceDb);
    createDeferredIndexes(priceDb);
    // An index of another definition, or found without all its triggers
    // (it may have missed writes), is built anew.
    const bool rebuild = storedSql(priceDb, fts()) != createTableSql() || !supplierGoodsIndexExists(priceDb);
    if (rebuild) {
        for (const Trigger& t : triggers())
            priceDb.exec(QStringLiteral("DROP TRIGGER IF EXISTS ") + t.name);
        priceDb.exec(QStringLiteral("DROP TABLE IF EXISTS ") + fts());
        priceDb.exec(createTableSql());
    }
    priceDb.exec(createPendingSql());
    db::Statement limit =
        priceDb.prepare(QStringLiteral("INSERT INTO %1 (%1, rank) VALUES ('hashsize', ?1)").arg(fts()));
    limit.bind(1, kPendingBytes);
    limit.execute();
    for (const Trigger& t : triggers()) {
        if (storedSql(priceDb, t.name) == t.sql)
            continue;
        priceDb.exec(QStringLiteral("DROP TRIGGER IF EXISTS ") + t.name);
        priceDb.exec(t.sql);
    }
    if (rebuild) {
        priceDb.exec(QStringLiteral("INSERT INTO %1 (%1) VALUES ('rebuild')").arg(fts()));
        clearWatermark(priceDb);
    } else {
        // A load whose catch-up never ran (the program was stopped between
        // the two) is finished here.
        indexPendingOffers(priceDb);
    }
}

std::optional<qint64> supplierGoodsIndexPendingAbove(const db::Connection& priceDb)
{
    if (!priceDb.tableExists(pending()))
        return std::nullopt;
    const QVariant above = priceDb.scalar(QStringLiteral("SELECT min(Above) FROM ") + pending());
    if (above.isNull())
        return std::nullopt;
    return above.toLongLong();
}

void ensureSupplierGoodsIndex(db::Connection& priceDb)
{
    if (supplierGoodsIndexCurrent(priceDb))
        return;
    db::Transaction transaction(priceDb);
    createSupplierGoodsIndex(priceDb);
    transaction.commit();
}

void rebuildSupplierGoodsIndex(db::Connection& priceDb)
{
    if (!supplierGoodsIndexExists(priceDb))
        return;
    priceDb.exec(QStringLiteral("INSERT INTO %1 (%1) VALUES ('delete-all')").arg(fts()));
    indexOffersAbove(priceDb, 0);
    clearWatermark(priceDb);
}

void dropSupplierGoodsIndex(db::Connection& priceDb)
{
    db::Transaction transaction(priceDb);
    for (const Trigger& t : triggers())
        priceDb.exec(QStringLiteral("DROP TRIGGER IF EXISTS ") + t.name);
    priceDb.exec(QStringLiteral("DROP TABLE IF EXISTS ") + fts());
    priceDb.exec(QStringLiteral("DROP TABLE IF EXISTS ") + pending());
    dropPriceOrder(priceDb);
    transaction.commit();
}

} // namespace velmora
