#pragma once

#include "platform/spreadsheet/cell_style.h"
#include "platform/spreadsheet/cell_value.h"

#include <QString>

#include <cstdint>
#include <memory>

namespace velmora::sheet {

class Workbook;
class RowStream;

// One row of a RowStream being filled (see there): the cells' values and
// formats, addressed by column from 1, and the row's outline level.
class StreamRow {
public:
    int number() const { return number_; }

    // As Worksheet::setValue: a cell without a format of its own takes the
    // row's, else the column's; a date put into a General cell shows as a
    // date. Throws SheetError for a column outside the sheet.
    void setValue(int column, const CellValue& value);
    void setNumber(int column, double value) { setValue(column, CellValue::number(value)); }
    void setText(int column, const QString& text) { setValue(column, CellValue::text(text)); }
    // Empties the cell; its format stays.
    void clear(int column);

    // The format the cell shows now (an index of the workbook's styles, see
    // RowStream::intern): its own, else the row's, else the column's.
    std::uint32_t style(int column) const;
    void setStyle(int column, std::uint32_t style);

    int outlineLevel() const;
    void setOutlineLevel(int level); // 0 ... 7

private:
    friend class RowStream;
    explicit StreamRow(RowStream& stream) : stream_(stream) {}
    RowStream& stream_;
    int number_ = 0;
};

// A workbook saved as .xlsx while the rows of one of its sheets are made:
// each row goes to disk when the next one starts, so memory stays flat
// however many rows the sheet gets (the writer's row-by-row mode).
// Everything else comes from a workbook model, the frame: the other sheets
// whole, and of the streamed sheet its columns, its layout (autofilter,
// outline settings, frozen panes, page setup, selection), its hyperlinks
// and the rows it holds, such as a template's header above the data or a
// total below it. A streamed row takes the place of the frame's row of the
// same number. The frame may hold no merge that spans rows.
//
//     Workbook frame = Workbook::openTemplate(...);   // header cells filled in
//     RowStream out(frame, 1, path);
//     for (each line) {
//         StreamRow& row = out.row(r, 4);   // formatted as the frame's row 4
//         row.setText(1, ...);
//         row.setNumber(2, ...);
//     }
//     out.finish();                          // only now the file is there
//
// Formulas of the frame are saved with their results as far as the frame
// alone gives them (see FormulaValues); a formula in a streamed row keeps
// the value its cell holds.
class RowStream {
public:
    // Starts writing `path` through a temporary file beside it. `frame`
    // must outlive the stream and not change while it writes, but for the
    // styles interned through it. Throws SheetError as Workbook::saveAs
    // does, and for a merge over several rows.
    RowStream(Workbook& frame, int sheetIndex, const QString& path);
    // Without finish(), nothing is left: an old file of that name stays.
    ~RowStream();
    RowStream(const RowStream&) = delete;
    RowStream& operator=(const RowStream&) = delete;

    // Row `row` to fill, below every row asked for before (throws
    // SheetError otherwise). It starts as the frame's row `like` (its
    // cells with their values, formulas and formats, its height, format and
    // outline level; 0: the frame's row `row` itself), or empty. The rows
    // before it are written now.
    StreamRow& row(int row, int like = 0);

    // The index of a format in the workbook's styles, for setStyle.
    std::uint32_t intern(const CellStyle& style);
    const CellStyle& style(std::uint32_t index) const;

    // Writes the frame's rows below the last streamed one and saves the
    // file; throws SheetError when it cannot be written or saved.
    void finish();

private:
    friend class StreamRow;
    struct State;
    std::unique_ptr<State> d_;
    StreamRow row_{*this};
};

} // namespace velmora::sheet
