#pragma once

#include "platform/files/message_sink.h"

#include <QString>

namespace velmora {

// How a message names a database: as the subject of a sentence ("Рабочая
// база") and as the place something is missing ("в рабочей базе").
struct DatabaseNames {
    QString subject;
    QString where;
};

// True when `incoming` may take the place of `current`: `current` holds no
// load that `incoming` lacks, or either file cannot be read (then there are
// no loads to keep), or `confirm` said yes to the question that tells which
// of the two holds loads the other lacks, followed by `ask`.
bool mayReplaceLoads(const QString& currentPath, const DatabaseNames& current, const QString& incomingPath,
                     const DatabaseNames& incoming, const QString& ask, const Question& confirm);

} // namespace velmora
