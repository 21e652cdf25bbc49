#include "price_list_loads.h"

#include "platform/db/connection.h"
#include "value_helpers.h"

#include <QList>
#include <QMap>

#include <algorithm>
#include <exception>

namespace velmora {

namespace {

// The last load of one price list in two price databases, as the load date
// of AllPostavSetup tells it (a day number; 0: never loaded there).
struct PriceListLoads {
    QString supplier;
    qint64 first = 0;
    qint64 second = 0;
};

// Which of two price databases holds loads the other lacks: a price list
// loaded later in one than in the other (or never in the other).
struct LoadComparison {
    QList<PriceListLoads> newerInFirst;
    QList<PriceListLoads> newerInSecond;
};

// Adds the last load day of each price list in the file at `path` to
// `loads`, keyed by its name without case, as their `day` (first or
// second); a list new to `loads` keeps the name as this file spells it.
void readLoadDays(const QString& path, qint64 PriceListLoads::*day, QMap<QString, PriceListLoads>& loads)
{
    const db::Connection connection(path, db::OpenMode::ReadOnly);
    db::Statement select =
        connection.prepare(QStringLiteral("SELECT Postavshik, Dates FROM AllPostavSetup WHERE Postavshik IS NOT NULL"));
    while (select.step()) {
        const QString supplier = select.text(0);
        PriceListLoads& entry = loads[supplier.toCaseFolded()];
        if (entry.supplier.isEmpty())
            entry.supplier = supplier;
        entry.*day = std::max(entry.*day, select.value(1).toLongLong());
    }
}

QString dayText(qint64 day)
{
    const QString text = DayNumberToDottedText(day);
    return text.isEmpty() ? QStringLiteral("нет") : text;
}

// Compares the loads of two price database files, reading each without
// writing to it; names of price lists compare without case. Throws
// db::DbError when either cannot be read.
LoadComparison compareLoads(const QString& firstPath, const QString& secondPath)
{
    QMap<QString, PriceListLoads> all;
    readLoadDays(firstPath, &PriceListLoads::first, all);
    readLoadDays(secondPath, &PriceListLoads::second, all);
    LoadComparison comparison;
    for (const PriceListLoads& loads : all) {
        if (loads.first > loads.second)
            comparison.newerInFirst << loads;
        else if (loads.second > loads.first)
            comparison.newerInSecond << loads;
    }
    return comparison;
}

// The loads one database holds and the other lacks, for a message: a first
// line "<holder> содержит загрузки прайс-листов, которых нет <whereLacking>:"
// ("в выбранной базе") and a line per price list with its date in both
// ("нет" for none). `firstHolds` chooses newerInFirst, else newerInSecond.
QString describeLoads(const LoadComparison& comparison, bool firstHolds, const QString& holder,
                      const QString& whereLacking)
{
    const QList<PriceListLoads>& loads = firstHolds ? comparison.newerInFirst : comparison.newerInSecond;
    QString text = holder + QStringLiteral(" содержит загрузки прайс-листов, которых нет ") + whereLacking + u':';
    for (const PriceListLoads& entry : loads) {
        const qint64 held = firstHolds ? entry.first : entry.second;
        const qint64 other = firstHolds ? entry.second : entry.first;
        text += QStringLiteral("\r  %1: %2 (%3: %4)").arg(entry.supplier, dayText(held), whereLacking, dayText(other));
    }
    return text;
}

// The question to put before the database file `incoming` replaces
// `current`: empty when `current` holds no load that `incoming` lacks, else
// which holds what, followed by `ask`. Throws db::DbError when either file
// cannot be read.
QString loadLossQuestion(const QString& currentPath, const DatabaseNames& current, const QString& incomingPath,
                         const DatabaseNames& incoming, const QString& ask)
{
    const LoadComparison loads = compareLoads(currentPath, incomingPath);
    if (loads.newerInFirst.isEmpty())
        return QString();
    QString question = describeLoads(loads, true, current.subject, incoming.where);
    if (!loads.newerInSecond.isEmpty())
        question += QStringLiteral("\r\r") + describeLoads(loads, false, incoming.subject, current.where);
    return question + QStringLiteral("\r\r") + ask;
}

} // namespace

bool mayReplaceLoads(const QString& currentPath, const DatabaseNames& current, const QString& incomingPath,
                     const DatabaseNames& incoming, const QString& ask, const Question& confirm)
{
    QString question;
    try {
        question = loadLossQuestion(currentPath, current, incomingPath, incoming, ask);
    } catch (const std::exception&) {
        return true;
    }
    return question.isEmpty() || (confirm && confirm(question));
}

} // namespace velmora
