/*
 * Reads single cells of a spreadsheet block for the catalogue imports, as trimmed text, as a price
 * or as a quantity; a column of 0 or below reads as an empty cell.
 */
#include "sheet_cells.h"

#include "storage/price_text.h"

namespace velmora::catalogue {

QString importCellText(const sheet::ValueBlock& cells, int row, int column)
{
    if (column <= 0)
        return QString();
    return cells.value(row, column).toText().trimmed();
}

double importCellNumber(const sheet::ValueBlock& cells, int row, int column, bool* present)
{
    const sheet::CellValue value = column > 0 ? cells.value(row, column) : sheet::CellValue();
    // False for an empty cell and for a text cell of only blanks, while the return value is 0 for
    // both.
    if (present)
        *present = !value.isEmpty() && !(value.isText() && value.textValue().trimmed().isEmpty());
    if (value.isNumber())
        return value.toNumber();
    if (value.isText())
        return ParsePriceText(value.textValue().trimmed()).value;
    return 0;
}

double importCellQuantity(const sheet::ValueBlock& cells, int row, int column)
{
    const sheet::CellValue value = column > 0 ? cells.value(row, column) : sheet::CellValue();
    if (value.isNumber())
        return value.toNumber();
    if (value.isText())
        return ParseFirstNumber(value.textValue().trimmed()).value;
    return 0;
}

} // namespace velmora::catalogue
