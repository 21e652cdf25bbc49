/*
 * Stores cell values of a sheet block compactly. StringPool keeps UTF-8 text in chunks and names
 * each text by a Span whose offset packs the chunk index into the high bits above kChunkBits and
 * the position into the low ones. ValueBlock is a grid of Slots cut into chunks of kChunkRows
 * rows, each chunk row-major at the block's width. A Slot holds a type and either a number or a
 * span with a pool index into pools_: the block's own pool, made on the first text written, or
 * pools shared from elsewhere through sharePool and setPooledText. Reads outside the block give
 * empty values; writes there throw SheetError.
 */
#include "platform/spreadsheet/value_block.h"

#include "platform/spreadsheet/sheet_error.h"
#include "platform/spreadsheet/utf8_units.h"

#include <algorithm>
#include <cstring>

namespace velmora::sheet {

char* StringPool::reserve(std::size_t length, Span& span)
{
    // A new chunk when this one is full, or when the text would start past
    // the positions a span can name (only a text longer than a chunk, alone
    // in a chunk of its own, goes beyond).
    if (chunks_.empty() || used_.back() + length > capacity_.back() ||
        (used_.back() > 0 && used_.back() + length > kChunkBytes)) {
        // The chunk index must fit in the 32 - kChunkBits high bits of a span's offset, so past
        // that many chunks nothing more is added.
        if (chunks_.size() >= (std::size_t(1) << (32 - kChunkBits)))
            throw SheetError(QStringLiteral("Слишком много текста в одном листе"));
        // The first chunks grow from a page to a whole chunk: most pools
        // hold a few short texts.
        const std::size_t grown = std::min(kChunkBytes, std::size_t(4096) << std::min<std::size_t>(chunks_.size(), 8));
        // A text longer than that gets a chunk exactly its own size.
        const std::size_t capacity = std::max(grown, length);
        chunks_.push_back(std::make_unique_for_overwrite<char[]>(capacity));
        used_.push_back(0);
        capacity_.push_back(capacity);
    }
    const std::size_t position = used_.back();
    // E.g. a text at position 100 of the third chunk (index 2) gets offset (2 << kChunkBits) |
    // 100.
    span.offset = std::uint32_t(((chunks_.size() - 1) << kChunkBits) | position);
    span.length = std::uint32_t(length);
    used_.back() += length;
    count_ += length;
    return chunks_.back().get() + position;
}

StringPool::Span StringPool::addUtf8(const char* bytes, std::size_t size)
{
    Span span;
    // An empty text takes no bytes and keeps the default Span of length 0, which bytes() turns
    // into nullptr and text() into an empty QString.
    if (size == 0)
        return span;
    std::memcpy(reserve(size, span), bytes, size);
    return span;
}

StringPool::Span StringPool::add(const QChar* chars, std::size_t length)
{
    Span span;
    if (length == 0)
        return span;
    // At most three bytes for each UTF-16 unit; what is not used goes back.
    char* out = reserve(length * 3, span);
    const std::size_t n = toUtf8Units(chars, length, out);
    // This works because the reserved bytes are the last ones of the last chunk: "ab" reserves 6
    // bytes, writes 2 and gives 4 back.
    used_.back() -= length * 3 - n;
    count_ -= length * 3 - n;
    span.length = std::uint32_t(n);
    return span;
}

const char* StringPool::bytes(Span span) const
{
    if (span.length == 0)
        return nullptr;
    // Splits the offset back into chunk index and position within that chunk.
    return chunks_[span.offset >> kChunkBits].get() + (span.offset & (kChunkBytes - 1));
}

QString StringPool::text(Span span) const
{
    if (span.length == 0)
        return QString();
    // Each call decodes the bytes into a new QString.
    return QString::fromUtf8(bytes(span), qsizetype(span.length));
}

ValueBlock::ValueBlock(int rows, int columns)
{
    resize(rows, columns);
}

const ValueBlock::Slot* ValueBlock::slotAt(int row, int column) const
{
    if (row < 1 || column < 1 || row > rows_ || column > columns_)
        return nullptr;
    const std::size_t r = std::size_t(row - 1);
    // Row r (from 0) lives in chunk r / kChunkRows, at row r % kChunkRows of it; the same layout
    // is used by slotFor and resize.
    return &chunks_[r / kChunkRows][(r % kChunkRows) * std::size_t(columns_) + std::size_t(column - 1)];
}

ValueBlock::Slot& ValueBlock::slotFor(int row, int column)
{
    if (row < 1 || column < 1 || row > rows_ || column > columns_)
        throw SheetError(QStringLiteral("Ячейка (%1, %2) вне блока %3 x %4")
                             .arg(row)
                             .arg(column)
                             .arg(rows_)
                             .arg(columns_));
    const std::size_t r = std::size_t(row - 1);
    return chunks_[r / kChunkRows][(r % kChunkRows) * std::size_t(columns_) + std::size_t(column - 1)];
}

StringPool& ValueBlock::ownPool()
{
    // The own pool is made on the first text written and registered once in pools_, so ownIndex_
    // stays the same for the block's life.
    if (!own_) {
        own_ = std::make_shared<StringPool>();
        ownIndex_ = sharePool(own_);
    }
    return *own_;
}

CellType ValueBlock::type(int row, int column) const
{
    const Slot* slot = slotAt(row, column);
    return slot ? slot->type : CellType::Empty;
}

CellValue ValueBlock::value(int row, int column) const
{
    const Slot* slot = slotAt(row, column);
    if (!slot)
        return {};
    switch (slot->type) {
    case CellType::Empty:
        return {};
    case CellType::Number:
        return CellValue::number(slot->number);
    case CellType::Date:
        return CellValue::date(slot->number);
    case CellType::Boolean:
        // Booleans are kept in the number field, any non-zero value reading as true.
        return CellValue::boolean(slot->number != 0);
    case CellType::Text:
        return CellValue::text(pools_[slot->pool]->text(slot->span));
    case CellType::Error:
        return CellValue::error(pools_[slot->pool]->text(slot->span));
    }
    return {};
}

QString ValueBlock::text(int row, int column) const
{
    const Slot* slot = slotAt(row, column);
    if (!slot)
        return {};
    // Text and error cells come straight from their pool; other types go through
    // CellValue::toText.
    if (slot->type == CellType::Text || slot->type == CellType::Error)
        return pools_[slot->pool]->text(slot->span);
    return value(row, column).toText();
}

double ValueBlock::number(int row, int column) const
{
    const Slot* slot = slotAt(row, column);
    // Text, error, empty and out-of-block cells all read as 0.
    if (!slot || slot->type == CellType::Text || slot->type == CellType::Error)
        return 0;
    return slot->type == CellType::Empty ? 0 : slot->number;
}

void ValueBlock::set(int row, int column, const CellValue& value)
{
    switch (value.type()) {
    case CellType::Empty:
        clear(row, column);
        return;
    case CellType::Text:
    case CellType::Error: {
        Slot& slot = slotFor(row, column);
        StringPool& pool = ownPool();
        // Overwriting a text cell appends the new text; the earlier bytes stay in the pool.
        slot.span = pool.add(value.textValue());
        // The pool index fits a byte because sharePool stops at 255 pools.
        slot.pool = std::uint8_t(ownIndex_);
        slot.type = value.type();
        return;
    }
    default: {
        Slot& slot = slotFor(row, column);
        // Numbers, dates and booleans all go into the number field; the type tells them apart on
        // reading.
        slot.number = value.toNumber();
        slot.type = value.type();
        return;
    }
    }
}

void ValueBlock::setNumber(int row, int column, double value)
{
    Slot& slot = slotFor(row, column);
    slot.number = value;
    slot.type = CellType::Number;
}

void ValueBlock::setText(int row, int column, const QString& value)
{
    set(row, column, CellValue::text(value));
}

void ValueBlock::setTextUtf8(int row, int column, const char* bytes, std::size_t size)
{
    Slot& slot = slotFor(row, column);
    StringPool& pool = ownPool();
    slot.span = pool.addUtf8(bytes, size);
    slot.pool = std::uint8_t(ownIndex_);
    slot.type = CellType::Text;
}

void ValueBlock::clear(int row, int column)
{
    Slot& slot = slotFor(row, column);
    // The span and pool are left as they are; an Empty type means they are not read.
    slot.number = 0;
    slot.type = CellType::Empty;
}

void ValueBlock::resize(int rows, int columns)
{
    if (rows < 0 || columns < 0)
        throw SheetError(QStringLiteral("Неверный размер блока %1 x %2").arg(rows).arg(columns));
    // A zero in either size makes both zero, e.g. resize(0, 5) gives a 0 x 0 block with no chunks.
    if (rows == 0 || columns == 0)
        rows = columns = 0;
    // Rounds up: kChunkRows + 1 rows take two chunks, the second holding one row.
    const std::size_t chunkCount = (std::size_t(rows) + kChunkRows - 1) / kChunkRows;
    const std::size_t width = std::size_t(columns);
    // A chunk holds only the block's own rows (the last one fewer than a
    // full chunk): a block of a few rows costs those rows, not a whole chunk.
    const std::size_t oldCount = chunks_.size();
    chunks_.resize(chunkCount);
    // At the same width only the last kept chunk and the new ones change.
    const std::size_t from = columns == columns_ && oldCount > 0 ? std::min(oldCount, chunkCount) - 1 : 0;
    for (std::size_t k = from; k < chunkCount; ++k) {
        std::vector<Slot>& chunk = chunks_[k];
        // Every chunk is full but the last, which holds the remaining rows.
        const std::size_t chunkRows = std::min<std::size_t>(kChunkRows, std::size_t(rows) - k * kChunkRows);
        // The !chunk.empty() test also keeps oldWidth above 0 below: a block of width 0 holds no
        // chunks.
        if (columns != columns_ && !chunk.empty()) {
            // Re-lay a kept chunk at the new width, one chunk at a time.
            const std::size_t oldWidth = std::size_t(columns_);
            // The rows the old chunk really held, but no more than this chunk keeps now.
            const std::size_t keepRows = std::min(chunkRows, chunk.size() / oldWidth);
            const std::size_t keepColumns = std::min(width, oldWidth);
            std::vector<Slot> wide(chunkRows * width);
            for (std::size_t r = 0; r < keepRows; ++r)
                for (std::size_t c = 0; c < keepColumns; ++c)
                    wide[r * width + c] = chunk[r * oldWidth + c];
            chunk.swap(wide);
        } else {
            // Rows cut off go with their slots: grown back, they read empty.
            chunk.resize(chunkRows * width);
        }
    }
    rows_ = rows;
    columns_ = columns;
}

// The slot points into another pool without copying the text; poolIndex is one given by sharePool
// for this block.
void ValueBlock::setPooledText(int row, int column, int poolIndex, StringPool::Span span)
{
    Slot& slot = slotFor(row, column);
    slot.span = span;
    slot.pool = std::uint8_t(poolIndex);
    slot.type = CellType::Text;
}

int ValueBlock::sharePool(std::shared_ptr<const StringPool> pool)
{
    // Pools are compared by pointer, so sharing the same pool again gives its earlier index.
    for (std::size_t i = 0; i < pools_.size(); ++i)
        if (pools_[i] == pool)
            return int(i);
    // The 255 cap keeps every index within the byte a Slot stores.
    if (pools_.size() >= 255)
        throw SheetError(QStringLiteral("Слишком много источников текста в одном блоке"));
    pools_.push_back(std::move(pool));
    return int(pools_.size() - 1);
}

} // namespace velmora::sheet

namespace velmora::sheet {

// The pool at `placeholder` stands for text not yet placed: its Text slots hold in span.offset an
// index into `spans`. Each such slot gets the span at that index, and the placeholder entry then
// points at `pool`. An index beyond `spans` leaves that slot an empty span and the result false,
// though every other slot is still resolved. A placeholder outside pools_ gives false and changes
// nothing.
bool ValueBlock::resolvePooledIndices(int placeholder, std::shared_ptr<const StringPool> pool,
                                      const std::vector<StringPool::Span>& spans)
{
    if (placeholder < 0 || std::size_t(placeholder) >= pools_.size())
        return false;
    bool ok = true;
    for (auto& chunk : chunks_)
        for (Slot& slot : chunk) {
            // Only Text slots are resolved; Error slots of that pool keep their spans.
            if (slot.type != CellType::Text || slot.pool != placeholder)
                continue;
            if (slot.span.offset < spans.size()) {
                slot.span = spans[slot.span.offset];
            } else {
                slot.span = StringPool::Span{};
                ok = false;
            }
        }
    pools_[std::size_t(placeholder)] = std::move(pool);
    return ok;
}

} // namespace velmora::sheet
