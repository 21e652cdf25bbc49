#pragma once

#include "platform/spreadsheet/cell_style.h"
#include "platform/spreadsheet/color.h"
#include "platform/spreadsheet/range.h"
#include "platform/spreadsheet/worksheet.h"

#include <QString>

#include <optional>
#include <vector>

namespace velmora {
class SettingsStore;
}

namespace velmora::output {

// What the price-list workbooks that walk the goods group tree share: a
// header row per group formatted by its level, the group's goods below it,
// and row outlines by level (the spreadsheet price list; the combined price
// list by category).

// The look of a group's header row.
struct HeaderLook {
    QString fontName = QStringLiteral("Arial");
    double fontSize = 10;
    sheet::Color fontColor;          // black
    std::optional<sheet::Color> fill; // none: no fill
    bool bold = false;
    bool italic = false;
    bool underline = false;
};

// Gives the format the look: font name, size, colour, bold, italic,
// underline and the fill; the rest of it stays.
void applyHeaderLook(sheet::CellStyle& style, const HeaderLook& look);
// Gives every cell of `range` the look (applyHeaderLook).
void formatGroupHeader(sheet::Range range, const HeaderLook& look);

// The outline of the rows of a walk over the group tree: the rows below a
// group's header down to the row above the next header of its level or
// higher form one outline group, one level deeper than its parent's, with
// the header as the summary row above. A group without rows below its
// header forms none. The spreadsheet keeps at most seven levels: deeper
// groups stay at the seventh.
//
//     GroupOutline outline(sheet);
//     for (each group of the walk) {
//         outline.beginGroup(level, row);   // the group's header row
//         ... write the header and the goods below it ...
//     }
//     outline.finish(nextFreeRow);
class GroupOutline {
public:
    // Sets the sheet's outline to show summary rows above their detail.
    explicit GroupOutline(sheet::Worksheet& sheet);

    // A group of `level` (1: a top-level group) has its header at
    // `headerRow`: every open group of that level or deeper ends above it.
    // A level more than one below the deepest open one counts as the next.
    void beginGroup(int level, int headerRow);
    // The walk is over; `nextRow` is the row below the last one written.
    void finish(int nextRow);

private:
    void closeFrom(int level, int nextRow);
    sheet::Worksheet& sheet_;
    std::vector<int> headers_; // the header row of the open group of each level, from level 1
};

// The same outline worked out row by row, for a sheet whose rows are
// written as they come: a group's header row lies in the outline groups of
// the groups open above it, the rows below the header in its own group too.
//
//     OutlineLevels outline;
//     for (each group of the walk) {
//         header.setOutlineLevel(outline.beginGroup(level));
//         ... each good: row.setOutlineLevel(outline.rowsLevel());
//     }
class OutlineLevels {
public:
    // A group of `level` (1: a top-level group) begins: the outline level of
    // its header row. A level more than one below the deepest open one
    // counts as the next.
    int beginGroup(int level);
    // The outline level of the rows below the header of the group begun last.
    int rowsLevel() const { return depth_; }

private:
    int depth_ = 0; // the open groups
};

// The name suffix of super-priced goods: the setting SuperPrice as a
// boolean (on/off) and as a text.
struct SuperPriceMark {
    bool on = false;
    QString text;

    // `tovar` + " " + the text for a super-priced good while on; else `tovar`.
    QString nameOf(const QString& tovar, bool superPrice) const
    {
        return on && superPrice ? tovar + u' ' + text : tovar;
    }
};
// Reads both values (a missing row is stored with "0" and ""). Throws
// db::DbError.
SuperPriceMark readSuperPriceMark(SettingsStore& orderSettings);

} // namespace velmora::output
