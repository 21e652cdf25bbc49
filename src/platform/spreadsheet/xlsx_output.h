#pragma once

// Internal to the layer: the workbook model's parts written through
// libxlsxwriter, for Workbook::saveAs (a whole model) and RowStream (a
// model with one sheet's rows streamed).

#include "platform/files/file_replace.h"
#include "platform/spreadsheet/reader.h"
#include "platform/spreadsheet/sheet_store.h"

#include <QString>

#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <xlsxwriter.h>

namespace velmora::sheet {

class FormulaValues;
class StyleTable;

// The sheet's row `row`, or an empty row where the sheet holds none.
const StoredRow& storedRow(const SheetStore& sheet, int row);
// The last row of the sheet that holds anything: a row, a link, a merge.
int lastUsedRow(const SheetStore& sheet);

// Where a workbook is saved: a temporary file beside `path`, renamed over
// it when whole, so that a failed save leaves the old file as it was and no
// partial file, and a killed one a temporary that the next save of the
// same name removes.
class SaveTarget {
public:
    // Throws SheetError when the name is empty, the folder is missing or
    // unwritable, `path` is a folder, or it is `templatePath` (the template
    // the workbook came from).
    SaveTarget(const QString& path, const QString& templatePath);
    const QString& path() const { return path_; }
    const QString& temporaryPath() const { return temp_.path(); }
    // The whole file replaces `path`; throws SheetError when it cannot.
    void commit();

private:
    QString path_;
    ReplacementFile temp_;
};

// One .xlsx file being written; owns the libxlsxwriter handle until
// close(). Formats are made once per style of the workbook's style table.
class XlsxOutput {
public:
    // In the constant-memory mode each row goes to disk when the next one
    // starts: rows must come in order, and a merge must be written with its
    // first row and span no other row. The file is the target's temporary;
    // messages name the target. Throws SheetError when the file cannot be
    // made.
    XlsxOutput(const StyleTable& styles, const SaveTarget& target, bool constantMemory);
    ~XlsxOutput(); // without close(): a failure path, the file is dropped afterwards
    XlsxOutput(const XlsxOutput&) = delete;
    XlsxOutput& operator=(const XlsxOutput&) = delete;

    // Adds the sheet with its layout: columns, default row height and
    // autofilter (before any row: row-by-row output cannot go back).
    lxw_worksheet* addSheet(const SheetStore& sheet);

    // The hyperlinks of a sheet in row order, each written when its cell's
    // row is (row-by-row output cannot go back).
    class Links {
    public:
        explicit Links(const std::vector<Hyperlink>& links);
        bool empty() const { return byCell_.empty(); }

    private:
        friend class XlsxOutput;
        std::map<CellRef, const Hyperlink*> byCell_;
        std::map<CellRef, const Hyperlink*>::const_iterator next_;
    };

    // Row `rowNumber`: its options, its cells and the hyperlinks of its
    // cells, and, with `withMerges`, the sheet's merges that start on it.
    // `formulas` gives the results of formulas; a formula without one keeps
    // the value its cell holds. A cell takes the sheet's rich text of its
    // place unless `richText` says otherwise (a cell written anew).
    void writeRow(lxw_worksheet* ws, const SheetStore& sheet, int rowNumber, const StoredRow& row, Links& links,
                  FormulaValues* formulas, const std::vector<bool>* richText, bool withMerges);
    // A sheet of the model whole, added by addSheet: its rows with their
    // links, its merges (with their first row in the constant-memory mode,
    // else after the rows), then finishSheet.
    void writeSheet(lxw_worksheet* ws, const SheetStore& sheet, bool active);
    // Outline settings, page setup, frozen panes, selection; `active` makes
    // it the sheet shown first.
    void finishSheet(lxw_worksheet* ws, const SheetStore& sheet, bool active);

    // Writes the file; throws SheetError on a write error (saying so when
    // the disk has no room for it).
    void close();

private:
    void check(lxw_error rc, const SheetStore& sheet, int row, int column);
    lxw_format* format(std::uint32_t style);
    lxw_format* fontFormat(const Font& font);
    // Every merge of the sheet, with the formats of its cells.
    void writeMerges(lxw_worksheet* ws, const SheetStore& sheet, FormulaValues* formulas);
    const char* utf8(const QString& text);
    void writeCell(lxw_worksheet* ws, const SheetStore& sheet, int row, int column, const StoredCell& cell,
                   FormulaValues* formulas, bool richText);
    void writeLink(lxw_worksheet* ws, const SheetStore& sheet, const Hyperlink& link, const StoredCell* cell,
                   FormulaValues* formulas);
    // The cells of the merge's first row come from `firstRowCell`.
    void writeMerge(lxw_worksheet* ws, const SheetStore& sheet, const CellRange& merge,
                    const std::function<const StoredCell*(int column)>& firstRowCell, FormulaValues* formulas);

    const StyleTable& styles_;
    const bool constantMemory_;
    QString shownName_; // the target's name, not its temporary's
    lxw_workbook* wb_ = nullptr;
    std::unordered_map<std::uint32_t, lxw_format*> formats_;
    std::vector<std::pair<Font, lxw_format*>> fontFormats_;
    std::string buffer_;
};

} // namespace velmora::sheet
