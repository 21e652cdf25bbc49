#pragma once

// The price database's search index over supplier offers: a trigram
// full-text index over the six searched fields of AllTovarPostav, kept in
// step by triggers so that every writer keeps it current, and an index on
// PriceOut for the default order. Plain SQLite (fts5 and triggers), so the
// file stays usable in the sqlite3 shell. One header for its parts:
//
//   goods_text_index.h      the index's tables and triggers, its watermark
//   goods_index_terms.h     the search's questions to it
//   goods_bulk_writes.h     deleting, loading and rewriting many offers
//   goods_index_catch_up.h  indexing a load's offers once it has committed
//
// (offer_indexes.h, inside storage: the offers' own indexes in bulk writes.)

#include "storage/goods_bulk_writes.h"
#include "storage/goods_index_catch_up.h"
#include "storage/goods_index_terms.h"
#include "storage/goods_text_index.h"
