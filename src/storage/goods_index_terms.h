#pragma once

#include <QString>
#include <QStringList>

namespace velmora {

// What the search asks the full-text index: the trigrams of a search word.
// The index only proposes candidates: it keeps which trigrams a row holds,
// not where, and the search tests every candidate against the row itself.

// The full-text query proposing the rows whose `field` (any indexed field
// when empty) may contain `text`, at least three characters the index folds
// as the search does. Only the trigrams of characters the index holds
// (db::searchIndexHolds) are asked; empty when the text has none.
QString supplierGoodsIndexTerm(const QString& text, const QString& field);

// The trigrams of that query, each a full-text query of its own (quoted),
// in the order of the text, each once.
QStringList supplierGoodsIndexTrigrams(const QString& text);

} // namespace velmora
