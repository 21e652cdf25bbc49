#pragma once

#include "platform/files/message_sink.h"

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

// How a message names a database: as the subject of a sentence ("Рабочая
// база") and as the place something is missing ("в рабочей базе").
struct DatabaseNames {
    QString subject;
    QString where;
};

// The question to put before the database file `incoming` replaces
// `current`: empty when `current` holds no load that `incoming` lacks, else
// which holds what, followed by `ask`. Throws db::DbError when either file
// cannot be read.
QString loadLossQuestion(const QString& currentPath, const DatabaseNames& current, const QString& incomingPath,
                         const DatabaseNames& incoming, const QString& ask);

// True when `incoming` may take the place of `current`: `current` holds no
// load that `incoming` lacks, or either file cannot be read (then there are
// no loads to keep), or `confirm` said yes to loadLossQuestion's question.
bool mayReplaceLoads(const QString& currentPath, const DatabaseNames& current, const QString& incomingPath,
                     const DatabaseNames& incoming, const QString& ask, const Question& confirm);

} // namespace velmora
