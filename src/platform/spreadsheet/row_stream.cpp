/*
 * Writes one sheet of a workbook to an xlsx file row by row, while every other sheet is written
 * whole when the stream is built. The workbook serves as a frame. Each row() call flushes the
 * pending row, copies out the frame's rows below the requested one, and loads a copy of a frame
 * row (the same row, or the `like` row with its formulas moved) as the new pending row for
 * StreamRow to edit. Rows must be asked for in rising order. finish writes the pending row and the
 * rest of the frame, closes the output and commits the target.
 */
#include "platform/spreadsheet/row_stream.h"

#include "platform/spreadsheet/formula.h"
#include "platform/spreadsheet/formula_values.h"
#include "platform/spreadsheet/sheet_error.h"
#include "platform/spreadsheet/sheet_store.h"
#include "platform/spreadsheet/style_table.h"
#include "platform/spreadsheet/workbook.h"
#include "platform/spreadsheet/xlsx_output.h"

#include <algorithm>
#include <vector>

namespace velmora::sheet {

namespace {

// The row-by-row mode writes a merge with its first row only.
void refuseMergesOverRows(const Workbook& book)
{
    // Every sheet is checked, not only the streamed one.
    for (int i = 1; i <= book.sheetCount(); ++i)
        for (const CellRange& m : book.sheet(i).merges())
            if (m.first.row != m.last.row)
                throw SheetError(QStringLiteral("Лист \"%1\": объединение %2 на несколько строк нельзя записать "
                                                "построчно")
                                     .arg(book.sheet(i).name(), toA1(m)));
}

} // namespace

struct RowStream::State {
    State(Workbook& book, int sheetIndex, const QString& path)
        : frame(book),
          sheetIndex(sheetIndex),
          sheet(book.sheet(sheetIndex).store()),
          target(path, book.sourcePath()),
          out(book.styles(), target, true),
          frameFormulas(sheet),
          links(sheet.hyperlinks),
          frameRows(lastUsedRow(sheet))
    {
    }

    const StoredRow& frameRow(int row) const { return storedRow(sheet, row); }
    // The format a cell of the pending row without its own shows: the
    // row's, else the column's.
    std::uint32_t inheritedStyle(int column) const
    {
        // The style falls back to 0 when neither the row nor the column has one.
        if (pending.style)
            return *pending.style;
        auto it = sheet.columns.find(column);
        return it != sheet.columns.end() && it->second.style ? *it->second.style : 0;
    }
    StoredCell& cell(int column)
    {
        // pending.cells and fromFrame grow together, so an index valid in one is valid in the
        // other.
        if (!CellRef{pendingNumber, column}.isValid())
            throw SheetError(QStringLiteral("Ячейка (%1, %2) вне листа").arg(pendingNumber).arg(column));
        if (std::size_t(column) > pending.cells.size()) {
            pending.cells.resize(std::size_t(column));
            fromFrame.resize(std::size_t(column), false);
        }
        return pending.cells[std::size_t(column - 1)];
    }

    void writeFrameRows(int below)
    {
        // Only frame rows between the last one written and `below` are copied, capped at
        // frameRows. Their formula results come from frameFormulas. With written 3 and below 8,
        // rows 4 to 7 are written. written then moves up to below - 1 even past the frame's rows.
        for (int row = written + 1; row < below && row <= frameRows; ++row)
            out.writeRow(ws, sheet, row, frameRow(row), links, &frameFormulas, nullptr, true);
        written = std::max(written, below - 1);
    }
    void writePending()
    {
        if (pendingNumber == 0)
            return;
        // The pending row is written without a FormulaValues, and fromFrame tells which cells keep
        // the frame's rich text.
        out.writeRow(ws, sheet, pendingNumber, pending, links, nullptr, &fromFrame, true);
        written = pendingNumber;
        pendingNumber = 0;
    }

    Workbook& frame;
    const int sheetIndex;
    const SheetStore& sheet;
    SaveTarget target; // before `out`: the file is closed before its temporary goes
    XlsxOutput out;
    // This is evaluated over the frame's store. pending is a copy, so edits made through StreamRow
    // never reach the store it reads.
    FormulaValues frameFormulas;
    XlsxOutput::Links links;
    lxw_worksheet* ws = nullptr;
    const int frameRows;
    int written = 0;       // the last row written
    int pendingNumber = 0; // the row being filled, 0 for none
    StoredRow pending;
    std::vector<bool> fromFrame; // cells still as the frame's row at the same place had them (its rich text)
    bool finished = false;
};

RowStream::RowStream(Workbook& frame, int sheetIndex, const QString& path)
{
    refuseMergesOverRows(frame);
    // The sheet is checked before State is built from it.
    frame.sheet(sheetIndex); // throws for a sheet the workbook lacks
    d_ = std::make_unique<State>(frame, sheetIndex, path);
    const int active = frame.indexOf(frame.activeSheet());
    // Each sheet has its own rows on disk: the others are written whole
    // beside the streamed one.
    for (int i = 1; i <= frame.sheetCount(); ++i) {
        const SheetStore& s = frame.sheet(i).store();
        // A worksheet is added for every sheet in workbook order. Only the streamed sheet's
        // worksheet is kept for later rows.
        lxw_worksheet* ws = d_->out.addSheet(s);
        if (i == sheetIndex) {
            d_->ws = ws;
            continue;
        }
        d_->out.writeSheet(ws, s, i == active);
    }
}

RowStream::~RowStream() = default;

StreamRow& RowStream::row(int row, int like)
{
    State& d = *d_;
    if (d.finished)
        throw SheetError(QStringLiteral("Книга уже записана"));
    if (!CellRef{row, 1}.isValid())
        throw SheetError(QStringLiteral("Ячейка (%1, 1) вне листа").arg(row));
    // The row must lie above both the last row written and the pending row. With written 5 and
    // pending 7, row 7 throws and row 8 is accepted.
    if (row <= std::max(d.written, d.pendingNumber))
        throw SheetError(QStringLiteral("Строка %1 листа \"%2\" идёт не по порядку").arg(row).arg(d.sheet.name));
    d.writePending();
    d.writeFrameRows(row);

    // With `like`, that row is the template and its formulas are moved by row - source rows. Using
    // like 4 for row 10 moves them 6 rows down.
    const int source = like > 0 ? like : row;
    d.pending = d.frameRow(source);
    if (source != row) {
        for (StoredCell& cell : d.pending.cells)
            if (!cell.formula.isEmpty())
                cell.formula = moveA1Formula(cell.formula, row - source, 0);
    }
    // Cells count as the frame's own only when the row is the frame's row at the same place. A
    // template's rich text belongs elsewhere.
    d.fromFrame.assign(d.pending.cells.size(), source == row);
    d.pendingNumber = row;
    row_.number_ = row;
    return row_;
}

std::uint32_t RowStream::intern(const CellStyle& style)
{
    return d_->frame.styles().intern(style);
}

const CellStyle& RowStream::style(std::uint32_t index) const
{
    return d_->frame.styles().at(index);
}

void RowStream::finish()
{
    State& d = *d_;
    // A second finish does nothing, while row() after finish throws.
    if (d.finished)
        return;
    d.writePending();
    // Passing frameRows + 1 copies every remaining frame row.
    d.writeFrameRows(d.frameRows + 1);
    d.out.finishSheet(d.ws, d.sheet, d.frame.indexOf(d.frame.activeSheet()) == d.sheetIndex);
    d.out.close();
    d.target.commit();
    d.finished = true;
}

// --- StreamRow

void StreamRow::setValue(int column, const CellValue& value)
{
    RowStream::State& d = *stream_.d_;
    StoredCell& cell = d.cell(column);
    // A blank cell takes the row's or column's style before it gets a value.
    if (cell.isBlank())
        cell.style = d.inheritedStyle(column);
    cell.value = value;
    cell.formula.clear();
    d.fromFrame[std::size_t(column - 1)] = false;
    // A date swaps in the date-formatted variant of the cell's style that datedStyle gives.
    if (value.isDate())
        cell.style = d.frame.styles().datedStyle(cell.style, value.toNumber());
}

void StreamRow::clear(int column)
{
    RowStream::State& d = *stream_.d_;
    // Clearing a column beyond the pending cells does nothing. A cleared cell keeps its style.
    if (column < 1 || std::size_t(column) > d.pending.cells.size())
        return;
    StoredCell& cell = d.pending.cells[std::size_t(column - 1)];
    cell.value = CellValue();
    cell.formula.clear();
    d.fromFrame[std::size_t(column - 1)] = false;
}

std::uint32_t StreamRow::style(int column) const
{
    const RowStream::State& d = *stream_.d_;
    if (column >= 1 && std::size_t(column) <= d.pending.cells.size() && d.pending.cells[std::size_t(column - 1)].style)
        return d.pending.cells[std::size_t(column - 1)].style;
    return d.inheritedStyle(column);
}

void StreamRow::setStyle(int column, std::uint32_t style)
{
    stream_.d_->cell(column).style = style;
}

int StreamRow::outlineLevel() const
{
    return stream_.d_->pending.outlineLevel;
}

void StreamRow::setOutlineLevel(int level)
{
    // The level is clamped to 0 through 7, so 9 is stored as 7.
    stream_.d_->pending.outlineLevel = std::uint8_t(std::clamp(level, 0, 7));
}

} // namespace velmora::sheet
