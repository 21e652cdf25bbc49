/*
 * Converts stored column specs and currency values into selector items, joins a picked column to a
 * spec, and supplies the message texts of the picking windows.
 */
#include "suppliers/setup/column_picking.h"

#include "storage/value_helpers.h"
#include "suppliers/loader/sheet_columns.h"

namespace velmora {

SelectorChoice SelectorChoiceForSpec(qint64 spec)
{
    // Specs 0 to 26 are the item indices themselves. Every other value, negatives included, goes
    // to item 27 showing the spec as text.
    if (spec >= 0 && spec <= 26)
        return {int(spec), {}};
    return {kSpecSelectorExtraItem, ColumnSpecToText(spec)};
}

QStringList CurrencySelectorItems()
{
    return {QStringLiteral("USD"), QStringLiteral("EUR"), QStringLiteral("RUB"), QStringLiteral("BYN"),
            QStringLiteral("UAH")};
}

SelectorChoice SelectorChoiceForValuta(int valuta)
{
    // A value above the offset holds a column. Example: 8 selects item 5 showing
    // ColumnToLetters(3). Exactly 5, negative values and anything else out of range fall back to
    // item 0.
    if (valuta > kCurrencyColumnOffset)
        return {kCurrencyColumnItem, ColumnToLetters(valuta - kCurrencyColumnOffset)};
    if (valuta < 0 || valuta >= kCurrencyColumnItem)
        return {0, {}};
    return {valuta, {}};
}

JoinResult JoinColumnSpec(qint64 currentSpec, int column)
{
    // A spec of zero or less, or at kHyperlinkSpecBase and above, is replaced by the column alone.
    if (currentSpec <= 0 || currentSpec >= kHyperlinkSpecBase)
        return {column, false};
    if (ColumnSpecGroupCount(currentSpec) >= kMaxJoinedColumns)
        return {currentSpec, true};
    // The join is built as text, the spec's text plus "+" plus the column's letters, and then
    // parsed back into a spec.
    return {TextToColumnSpec(ColumnSpecToText(currentSpec) + u'+' + ColumnToLetters(column)), false};
}

QString JoinRefusedText() { return QStringLiteral("Можно объединить только 3 колонки!"); }

QString ColumnTooFarText(int column)
{
    return QStringLiteral("Колонка %1 не может быть выбрана: допускаются колонки от A до %2.")
        .arg(ColumnToLetters(column), ColumnToLetters(kMaxSpecColumn));
}

QString NoWorkbookOpenQuestion() { return QStringLiteral("У вас не открыт файл Excel\r\r               Открыть?"); }

QString HyperlinkQuestion()
{
    return QStringLiteral("      Ячейка содержит гиперссылку!\r\rЗагружать гиперссылку вместо данных?");
}

QString PickedCellLink(const QString& hyperlinkAddress, const QString& formula)
{
    // A real hyperlink's address wins over one taken from the formula.
    if (!hyperlinkAddress.isEmpty())
        return hyperlinkAddress;
    return loader::LinkFromFormula(formula);
}

} // namespace velmora
