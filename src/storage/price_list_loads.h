#pragma once

#include <QList>
#include <QString>

namespace velmora {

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

// Compares the loads of two price database files, reading each without
// writing to it; names of price lists compare without case. Throws
// db::DbError when either cannot be read.
LoadComparison compareLoads(const QString& firstPath, const QString& secondPath);

// The loads one database holds and the other lacks, for a message: a first
// line "<holder> содержит загрузки прайс-листов, которых нет <whereLacking>:"
// ("в выбранной базе") and a line per price list with its date in both
// ("нет" for none). `firstHolds` chooses newerInFirst, else newerInSecond.
QString describeLoads(const LoadComparison& comparison, bool firstHolds, const QString& holder,
                      const QString& whereLacking);

} // namespace velmora
