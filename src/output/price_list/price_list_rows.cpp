/*
 * Formats group header rows with a level's look and outlines the rows of a walk over the group
 * tree. GroupOutline groups finished row ranges on the sheet, keeping a stack of open header rows
 * that beginGroup and finish unwind; OutlineLevels instead returns each row's outline level. It
 * also reads the super-price name mark.
 */
#include "price_list_rows.h"

#include "platform/spreadsheet/cell_ref.h"
#include "storage/settings_store.h"

#include <algorithm>

namespace velmora::output {

void applyHeaderLook(sheet::CellStyle& style, const HeaderLook& look)
{
    style.font.name = look.fontName;
    style.font.size = look.fontSize;
    style.font.color = look.fontColor;
    style.font.bold = look.bold;
    style.font.italic = look.italic;
    style.font.underline = look.underline;
    style.fill = look.fill;
}

void formatGroupHeader(sheet::Range range, const HeaderLook& look)
{
    range.changeStyle([&look](sheet::CellStyle& style) { applyHeaderLook(style, look); });
}

GroupOutline::GroupOutline(sheet::Worksheet& sheet) : sheet_(sheet) { sheet_.setOutlineSummaryAbove(true); }

void GroupOutline::beginGroup(int level, int headerRow)
{
    // Example: open headers {3, 5}; beginGroup(2, 9) closes the level-2 group as rows 6 to 8 and
    // leaves {3, 9}; beginGroup(5, 12) is clamped to 3 and opens below row 9.
    level = std::clamp(level, 1, int(headers_.size()) + 1);
    closeFrom(level, headerRow);
    headers_.push_back(headerRow);
}

void GroupOutline::finish(int nextRow) { closeFrom(1, nextRow); }

void GroupOutline::closeFrom(int level, int nextRow)
{
    // The rows of a group that reach past the sheet's end were never
    // written; the outline stops with the sheet.
    const int last = std::min(nextRow - 1, sheet::kMaxRows);
    while (int(headers_.size()) >= level) {
        const int first = headers_.back() + 1;
        headers_.pop_back();
        // A header followed at once by the next one gives first > last, so no outline group is
        // made.
        if (first <= last)
            sheet_.groupRows(first, last);
    }
}

int OutlineLevels::beginGroup(int level)
{
    depth_ = std::clamp(level, 1, depth_ + 1);
    return depth_ - 1;
}

SuperPriceMark readSuperPriceMark(SettingsStore& orderSettings)
{
    SuperPriceMark mark;
    mark.on = orderSettings.readBoolean(QStringLiteral("SuperPrice"), QStringLiteral("0"));
    mark.text = orderSettings.readText(QStringLiteral("SuperPrice"), QString());
    return mark;
}

} // namespace velmora::output
