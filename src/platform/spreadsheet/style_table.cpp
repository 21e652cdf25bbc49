/*
 * Keeps the distinct cell styles of a workbook so that equal styles share one index. A hash is
 * built over every field of a CellStyle; intern looks among the styles of the same hash, compares
 * them with ==, and appends the style only when none matches. The table starts with the default
 * style at index 0, and datedStyle derives, through intern, the style a General cell needs to show
 * a date.
 */
#include "platform/spreadsheet/style_table.h"

#include "platform/spreadsheet/sheet_error.h"

#include <QHash>
#include <cmath>
#include <functional>

namespace velmora::sheet {

namespace {
void mix(std::size_t& seed, std::size_t value)
{
    // Each value is folded into the running seed with shifts of the seed itself, so the same
    // values in another order give another hash.
    seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}
void mixFont(std::size_t& seed, const Font& f)
{
    mix(seed, qHash(f.name));
    mix(seed, std::hash<double>{}(f.size));
    // The four flags go in as bits of one value, e.g. bold and italic give 3.
    mix(seed, (f.bold ? 1 : 0) | (f.italic ? 2 : 0) | (f.underline ? 4 : 0) | (f.strikeout ? 8 : 0));
    mix(seed, f.color.bgr());
}
void mixBorder(std::size_t& seed, const Border& b)
{
    mix(seed, std::size_t(int(b.style) + 5000) * 31 + std::size_t(int(b.weight) + 5000));
    mix(seed, b.color.bgr());
}
} // namespace

std::size_t styleHash(const CellStyle& s)
{
    std::size_t seed = 0;
    mixFont(seed, s.font);
    // A fill counts as its colour plus 1, so a fill of colour 0 hashes apart from no fill at all
    // (0).
    mix(seed, s.fill ? s.fill->bgr() + 1 : 0);
    mix(seed, qHash(s.numberFormat));
    mix(seed, std::size_t(int(s.hAlign) + 5000));
    mix(seed, s.vAlign ? std::size_t(int(*s.vAlign) + 5000) : 0);
    mix(seed, (s.wrapText ? 1 : 0) | (s.diagonalDown ? 2 : 0) | (s.diagonalUp ? 4 : 0) | (s.locked ? 8 : 0));
    mix(seed, std::size_t(s.indent));
    for (const Border* b : {&s.left, &s.top, &s.right, &s.bottom, &s.diagonal})
        mixBorder(seed, *b);
    return seed;
}

StyleTable::StyleTable()
{
    // The default style is registered under its hash like any other, so interning a default
    // CellStyle gives 0.
    styles_.emplace_back();
    byHash_.emplace(styleHash(styles_[0]), 0);
}

std::uint32_t StyleTable::intern(const CellStyle& style)
{
    const std::size_t hash = styleHash(style);
    // Different styles can share a hash, so each candidate is compared in full before its index is
    // reused.
    auto [begin, end] = byHash_.equal_range(hash);
    for (auto it = begin; it != end; ++it)
        if (styles_[it->second] == style)
            return it->second;
    // At 64000 distinct styles a new one throws SheetError and the table stays as it was.
    if (styles_.size() >= 64000)
        throw SheetError(QStringLiteral("Слишком много разных форматов ячеек в книге"));
    styles_.push_back(style);
    const auto index = std::uint32_t(styles_.size() - 1);
    byHash_.emplace(hash, index);
    return index;
}

std::uint32_t StyleTable::datedStyle(std::uint32_t style, double day)
{
    // An empty number format is what counts as General here.
    if (!at(style).numberFormat.isEmpty())
        return style;
    CellStyle dated = at(style);
    dated.numberFormat = day == std::floor(day) ? QStringLiteral("dd.mm.yyyy") : QStringLiteral("dd.mm.yyyy hh:mm");
    return intern(dated);
}

} // namespace velmora::sheet
