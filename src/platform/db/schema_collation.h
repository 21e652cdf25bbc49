#pragma once

#include "connection.h"

#include <QString>

namespace velmora::db {

// True when a table or index of the database declares the collation.
bool schemaDeclaresCollation(const Connection& connection, const QString& collation);

// Makes every table and index that declares the collation `from` declare
// `to` instead, keeping every row, and rebuilds the indexes on `to` in its
// order. For files whose text columns were declared on a collation that
// other clients read differently. Must run inside the caller's
// transaction, so that a failure leaves the file as it was. Returns
// whether anything changed; throws DbError.
bool renameSchemaCollation(Connection& connection, const QString& from, const QString& to);

// The order of the program's collation (text_functions.h) is numbered, and
// a file records in its user_version the order its indexes on that
// collation were sorted in: 0 for files made before the numbering, when Ё
// sorted after Я; 1 since Ё stands with Е. An index sorted by another order
// than the engine compares with finds rows wrongly and fails
// PRAGMA integrity_check.
inline constexpr int kTextOrder = 1;

// The order the file's indexes are sorted in (its user_version).
int textOrderOf(const Connection& connection);

// Sorts every index on the program's collation by its present order and
// records that order in the file. Runs inside the caller's transaction, so
// that a failure leaves the file as it was; throws DbError.
void sortIndexesInTextOrder(Connection& connection);

} // namespace velmora::db
