#pragma once

#include "platform/spreadsheet/cell_value.h"

#include <optional>
#include <unordered_map>
#include <unordered_set>

namespace velmora::sheet {

struct SheetStore;

// The values the formulas of one sheet give, worked out over the sheet as
// it stands, so that a workbook is saved with each formula's result and a
// reader that does not recalculate (a mail preview, a phone, a converter)
// shows the line sums and totals. The forms the program's workbooks use are
// understood: numbers, references to cells of the same sheet, + - * / with
// parentheses and signs, SUM(...) and SUBTOTAL(9, ...) over cells and
// ranges. As the spreadsheet does, an empty cell counts as 0 in arithmetic
// and a text that reads as a number as that number; SUM and SUBTOTAL take
// the numbers of their ranges and pass over texts, and SUBTOTAL over other
// SUBTOTALs; a text that is no number gives #VALUE! in arithmetic, a
// division by 0 #DIV/0!, and an error in a cell passes on.
class FormulaValues {
public:
    explicit FormulaValues(const SheetStore& sheet) : sheet_(sheet) {}

    // The result of the formula of cell (row, column); nullopt when the cell
    // has no formula, or one of another form (another sheet, another
    // function, a comparison, a text): such a cell keeps the value it holds.
    std::optional<CellValue> of(int row, int column);

    // What the cell shows once saved: its formula's result, or the value it
    // holds.
    CellValue shown(int row, int column);

private:
    const SheetStore& sheet_;
    std::unordered_map<long long, std::optional<CellValue>> known_;
    std::unordered_set<long long> working_; // cells being worked out: a circle gives nullopt
};

} // namespace velmora::sheet
