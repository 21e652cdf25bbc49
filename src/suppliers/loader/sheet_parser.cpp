/*
 * Turns streamed worksheet rows into offer records in an OfferStore by one sheet's column setup.
 * The SheetRowParser constructor decodes the configured columns once. ParseWorksheet then fills a
 * column-indexed vector of cell pointers for each row and calls parseRow, which reads the name,
 * prices and currency, decides whether the row is an offer, and appends the offer's six texts
 * followed by its record. Offers go to the sink in chunks, except on a sheet with hyperlink
 * columns: there they stay in the store until applyHyperlinks has written the sheet's links into
 * them after the last row. The carried currency is state shared across rows: one row's currency
 * text passes on to later rows that have none.
 */
#include "suppliers/loader/sheet_parser.h"

#include "storage/price_text.h"
#include "suppliers/loader/cell_text.h"
#include "suppliers/loader/sheet_columns.h"

#include <QDate>
#include <QStringList>
#include <QTime>

#include <algorithm>

namespace velmora::loader {
namespace {

// Character limits of the stored text fields. fieldText cuts composed text to these, and the
// prefixed name is cut to kTovarLength again after joining. The byte path is taken only when
// StoresAsItStands accepts the bytes for the limit.
constexpr int kArtLength = 30;
constexpr int kTovarLength = 200;
constexpr int kGarantLength = 50;
constexpr int kSkladLength = 50;
constexpr int kTextNoNameLength = 255;

// A cell's text as the sheet gives it, whichever way the row holds it.
QString rawCellText(const sheet::RowCell& cell)
{
    // Rows streamed with RowTexts::Utf8 carry text cells as the file's bytes in utf8/utf8Size.
    // Other cells are read through value.toText().
    return cell.utf8 ? QString::fromUtf8(cell.utf8, qsizetype(cell.utf8Size)) : cell.value.toText();
}

// dd.mm.yyyy, with an optional " hh:mm" or " hh:mm:ss": a date as a CSV
// file writes one.
bool readsAsDate(QStringView text)
{
    // The shortest accepted form is "1.1.2024" (8 characters) and the longest "dd.mm.yyyy
    // hh:mm:ss" (19), so anything outside that range is rejected before scanning.
    if (text.size() < 8 || text.size() > 19)
        return false;
    // parts holds the value of each day, month, year, hour, minute and second field, and digits
    // holds how many digits each has. A separator moves to the next field, and only the separator
    // expected at that position does.
    int parts[6] = {0, 0, 0, 0, 0, 0};
    int digits[6] = {0, 0, 0, 0, 0, 0};
    const char16_t separators[5] = {u'.', u'.', u' ', u':', u':'};
    int part = 0;
    for (const QChar c : text) {
        if (c >= u'0' && c <= u'9') {
            parts[part] = parts[part] * 10 + (c.unicode() - u'0');
            // More than four digits in one field rejects the text, which also keeps the value far
            // from int overflow.
            if (++digits[part] > 4)
                return false;
        } else if (part < 5 && c == separators[part]) {
            ++part;
        } else {
            return false;
        }
    }
    // Fewer than two dots, or an hour with no minutes (part == 3), is no date. Example:
    // "12.3.2024" gives parts {12, 3, 2024} and digits {2, 1, 4} with part 2, so it passes on to
    // the calendar check.
    if (part < 2 || part == 3 || digits[0] < 1 || digits[0] > 2 || digits[1] < 1 || digits[1] > 2 || digits[2] != 4)
        return false;
    // With a time, the hour needs one or two digits, the minutes two, and the seconds, when
    // present, two.
    if (part >= 3 && (digits[3] < 1 || digits[3] > 2 || digits[4] != 2 || (part == 5 && digits[5] != 2)))
        return false;
    // QDate rejects impossible days, so "31.02.2024" is false. Without seconds, parts[5] stays 0
    // for the time check.
    return QDate(parts[2], parts[1], parts[0]).isValid() && (part < 3 || QTime(parts[3], parts[4], parts[5]).isValid());
}

// A price cell that holds no price, whatever digits it shows: an error
// value (a cell of that type, or its text in a CSV file) or a date.
bool holdsNoPrice(const sheet::RowCell& cell, const QString& text)
{
    // The texts are matched case-insensitively, and only when the text starts with '#'. A '#' text
    // outside this list is not then tested as a date.
    static const QStringList errors = {QStringLiteral("#DIV/0!"), QStringLiteral("#N/A"),   QStringLiteral("#VALUE!"),
                                       QStringLiteral("#REF!"),   QStringLiteral("#NAME?"), QStringLiteral("#NUM!"),
                                       QStringLiteral("#NULL!")};
    const sheet::CellType type = cell.value.type();
    // A typed error or date cell holds no price, whatever number it stores.
    if (type == sheet::CellType::Error || type == sheet::CellType::Date)
        return true;
    if (text.startsWith(u'#'))
        return errors.contains(text, Qt::CaseInsensitive);
    return readsAsDate(text);
}

} // namespace

// The setup, the list context and the carried currency are kept by reference and pointer, not
// copied. They must outlive the parser, and parseRow writes through carriedCurrency. lastColumn_
// ends as the largest column any decoded field or the price, pricemax or currency column reads,
// and never below 1.
SheetRowParser::SheetRowParser(const SheetSetup& sheet, const ListContext& list, int* carriedCurrency)
    : sheet_(sheet), list_(list), carriedCurrency_(carriedCurrency)
{
    // Only the description and extra-text fields are decoded with true, and only those two are
    // ever checked for hyperlink columns.
    art_ = DecodeFieldColumns(sheet.columnArt, false);
    tovar_ = DecodeFieldColumns(sheet.columnTovar, false);
    sklad_ = DecodeFieldColumns(sheet.columnSklad, false);
    garant_ = DecodeFieldColumns(sheet.columnGarant, false);
    description_ = DecodeFieldColumns(sheet.columnDescription, true);
    textNoName_ = DecodeFieldColumns(sheet.columnTextNoName, true);
    priceColumn_ = DecodePriceColumn(sheet.columnPrice);
    pricemaxColumn_ = DecodePriceColumn(sheet.columnPricemax);
    // A valuta above 5 names a currency column: valuta 7 reads currencies from column 2.
    // Otherwise, a valid currency index fixes one currency for the whole sheet.
    if (sheet.valuta > 5)
        currencyColumn_ = sheet.valuta - 5;
    else if (CurrencyTable::isCurrencyIndex(sheet.valuta))
        sheetCurrency_ = sheet.valuta;
    // 5 (a currency column of none) and anything else: the display currency.

    lastColumn_ = std::max({1, art_.lastColumn(), tovar_.lastColumn(), sklad_.lastColumn(), garant_.lastColumn(),
                            description_.lastColumn(), textNoName_.lastColumn(), priceColumn_, pricemaxColumn_,
                            currencyColumn_});
}

bool SheetRowParser::hasHyperlinkColumns() const
{
    return description_.isHyperlink() || textNoName_.isHyperlink();
}

QString SheetRowParser::cellText(int column, const std::vector<const sheet::RowCell*>& cells) const
{
    // Column 0 means the field is unset. A column past the row vector, or a null pointer (an empty
    // cell), gives an empty string.
    if (column <= 0 || column >= int(cells.size()) || !cells[size_t(column)])
        return {};
    return StoredCellText(rawCellText(*cells[size_t(column)]));
}

SheetRowParser::FieldText SheetRowParser::fieldText(const FieldColumns& field, int maxLength,
                                                    const std::vector<const sheet::RowCell*>& cells) const
{
    FieldText result;
    const int column = field.columns[0];
    // The byte path applies only to a single-column field whose cell is present and holds raw
    // bytes. The view points into that cell's bytes, so parseRow appends it while the row is still
    // being streamed.
    if (field.columns[1] == 0 && column > 0 && column < int(cells.size()) && cells[size_t(column)]) {
        const sheet::RowCell& cell = *cells[size_t(column)];
        if (cell.utf8 && StoresAsItStands(std::string_view(cell.utf8, cell.utf8Size), maxLength)) {
            result.utf8 = std::string_view(cell.utf8, cell.utf8Size);
            result.asBytes = true;
            return result;
        }
    }
    result.text = composite(field, cells);
    // A negative maxLength, as the description passes, leaves the text uncut.
    if (maxLength >= 0)
        result.text = result.text.left(maxLength);
    return result;
}

QString SheetRowParser::formulaLink(int column, const std::vector<const sheet::RowCell*>& cells) const
{
    if (column <= 0 || column >= int(cells.size()) || !cells[size_t(column)])
        return {};
    // The link is taken from the cell's formula rather than its shown text.
    return LinkFromFormula(cells[size_t(column)]->formula).trimmed();
}

// " " + each chosen cell, first-chosen column first, then trimmed: an empty
// middle cell leaves a double blank, as the lists have always been stored.
QString SheetRowParser::composite(const FieldColumns& field, const std::vector<const sheet::RowCell*>& cells) const
{
    // A single-column field is returned as cellText gives it, with no blank added and no trimming.
    if (field.columns[1] == 0)
        return cellText(field.columns[0], cells);
    QString joined;
    // Every non-zero entry of columns is joined, in the order the setting lists them. Example:
    // columns {3, 5} holding "A" and "B" give " A B", trimmed to "A B".
    for (const int column : field.columns) {
        if (column > 0) {
            joined.append(u' ');
            joined.append(cellText(column, cells));
        }
    }
    return joined.trimmed();
}

// The name is read first because it decides both whether the row is skipped and whether an unclear
// price is counted.
bool SheetRowParser::parseRow(int row, const std::vector<const sheet::RowCell*>& cells, OfferStore& store,
                              SheetParseStats& stats) const
{
    FieldText name = fieldText(tovar_, kTovarLength, cells);

    // This text is later handed to the price column's ParsePriceText as its currency word.
    QString rowCurrencyText = currencyColumn_ > 0 ? cellText(currencyColumn_, cells) : QString();

    // A price column of none reads as 0; a number cell needs no parsing.
    QString priceText;
    // A missing column yields a price with isPrice set and the default value. A missing cell
    // yields the default ParsedPrice. A number cell is taken as it is. Any other cell is trimmed,
    // filtered by holdsNoPrice and only then parsed as text.
    auto readPrice = [&](int column, QString* currencyWord, QString* text) {
        ParsedPrice price;
        if (column <= 0) {
            price.isPrice = true;
            return price;
        }
        // A column past the row vector counts as an empty cell.
        const sheet::RowCell* cell = column < int(cells.size()) ? cells[size_t(column)] : nullptr;
        if (!cell)
            return price;
        if (cell->value.isNumber()) {
            price.value = cell->value.toNumber();
            price.isPrice = true;
            return price;
        }
        *text = rawCellText(*cell).trimmed();
        if (holdsNoPrice(*cell, *text))
            return price;
        return ParsePriceText(*text, currencyWord);
    };
    ParsedPrice price = readPrice(priceColumn_, currencyColumn_ > 0 ? &rowCurrencyText : nullptr, &priceText);
    QString pricemaxText;
    const ParsedPrice pricemax = readPrice(pricemaxColumn_, nullptr, &pricemaxText);

    // A row with a name whose price is no one number is counted: the user
    // learns which rows the list lost (or got at 0) and why.
    if (!price.isPrice && price.hasDigits && (list_.settings.ormita || !name.isEmpty())) {
        // The post-increment means only the first unclear row records its row and text. On an
        // ormita list, nameless rows count as well.
        if (stats.unclearPrices++ == 0) {
            stats.firstUnclearRow = row;
            stats.firstUnclearText = priceText;
        }
    }
    // Without ormita, a nameless row is skipped, and a priceless row is skipped unless
    // loadPriceNull is set. With ormita, every row becomes an offer.
    if (!list_.settings.ormita) {
        if (name.isEmpty())
            return false;
        if (!price.isPrice && !list_.settings.loadPriceNull)
            return false;
    }

    // A per-row currency column, when there is one, overrides this default below.
    int currency = sheetCurrency_ >= 0 ? sheetCurrency_ : list_.settings.rates.displayIndex;
    if (currencyColumn_ > 0) {
        // An empty currency cell takes the code of the carried currency. Non-empty text is
        // normalised first.
        const QString code = rowCurrencyText.isEmpty() ? CurrencyCode(*carriedCurrency_)
                                                       : NormaliseRowCurrencyText(rowCurrencyText);
        const int index = CurrencyIndexOfCode(code);
        // An unknown code falls back to the display currency. Either way, the result becomes the
        // carried currency for the following rows.
        currency = index >= 0 ? index : list_.settings.rates.displayIndex;
        *carriedCurrency_ = currency;
    }

    OfferRecord record;
    record.quotedPrice = price.value;
    record.quotedPricemax = pricemax.value;
    record.nacen = sheet_.nacen;
    record.sourceRow = row;
    record.currencyIndex = std::int8_t(currency);
    // The stored prices come from both quoted prices, the list's conversion factor and the sheet's
    // markup, converted at the rate of the row's currency and rounded by the list's rounding.
    record.prices = ComputeStoredPrices({price.value, pricemax.value, list_.conversion, double(sheet_.nacen)},
                                        list_.settings.rates.factor(currency), list_.rounding);

    // The texts in the store's order: art, name, warranty, stock,
    // description, extra text.
    auto append = [&store](const FieldText& text) {
        if (text.asBytes)
            store.appendUtf8(text.utf8);
        else
            store.appendText(text.text);
    };
    // The texts must be appended in the store's field order, before addAppended ties them to the
    // record.
    append(fieldText(art_, kArtLength, cells));
    // The prefix is joined to the name as text, so the byte path is dropped. Example: prefix "ABC"
    // and name "Drill" give "ABC Drill", cut to kTovarLength. An empty name gives "ABC ".
    if (!sheet_.tovarPrefiks.isEmpty()) {
        const QString own = name.asBytes ? QString::fromUtf8(name.utf8.data(), qsizetype(name.utf8.size())) : name.text;
        name.text = (sheet_.tovarPrefiks + u' ' + own).left(kTovarLength);
        name.asBytes = false;
    }
    // An empty name is stored as a single blank.
    if (name.isEmpty())
        store.appendText(QStringLiteral(" "));
    else
        append(name);
    append(fieldText(garant_, kGarantLength, cells));
    append(fieldText(sklad_, kSkladLength, cells));
    // For a hyperlink column, the formula's link is stored now. applyHyperlinks may later replace
    // it with the sheet's hyperlink where the store reports no override for the field.
    if (description_.isHyperlink())
        store.appendText(formulaLink(description_.hyperlinkColumn, cells));
    else
        append(fieldText(description_, -1, cells));
    if (textNoName_.isHyperlink())
        store.appendText(formulaLink(textNoName_.hyperlinkColumn, cells).left(kTextNoNameLength));
    else
        append(fieldText(textNoName_, kTextNoNameLength, cells));
    store.addAppended(record);
    return true;
}

// Does nothing unless a hyperlink column exists and the sheet made offers. rowOffers holds (row,
// store index) pairs.
void SheetRowParser::applyHyperlinks(const std::vector<sheet::Hyperlink>& hyperlinks,
                                     const std::vector<std::pair<int, std::size_t>>& rowOffers,
                                     OfferStore& store) const
{
    struct LinkField {
        int column;
        OfferText field;
        int maxLength;
    };
    std::vector<LinkField> fields;
    if (description_.isHyperlink())
        fields.push_back({description_.hyperlinkColumn, TextDescription, -1});
    if (textNoName_.isHyperlink())
        fields.push_back({textNoName_.hyperlinkColumn, TextNoName, kTextNoNameLength});
    if (fields.empty() || rowOffers.empty())
        return;

    for (const sheet::Hyperlink& link : hyperlinks) {
        const QString address = link.address.trimmed();
        // A link with a blank address never replaces a stored text.
        if (address.isEmpty())
            continue;
        for (const LinkField& field : fields) {
            // The link applies only to those link fields whose column lies inside its cell range.
            if (field.column < link.range.first.column || field.column > link.range.last.column)
                continue;
            // lower_bound relies on rowOffers being in ascending row order. Example: offers at
            // rows {2, 3, 5} and a link on rows 3..5 reach the offers of rows 3 and 5.
            auto it = std::lower_bound(rowOffers.begin(), rowOffers.end(), link.range.first.row,
                                       [](const std::pair<int, std::size_t>& entry, int row) { return entry.first < row; });
            for (; it != rowOffers.end() && it->first <= link.range.last.row; ++it) {
                if (!store.hasOverride(it->second, field.field))
                    store.setText(it->second, field.field, field.maxLength < 0 ? address : address.left(field.maxLength));
            }
        }
    }
}

bool ParseWorksheet(sheet::WorkbookReader& reader, int index, const SheetRowParser& parser, OfferStore& store,
                    const OfferSink& handOver, SheetParseStats& stats)
{
    const int lastColumn = parser.lastColumn();
    const bool withLinks = parser.hasHyperlinkColumns();
    // The vector is sized lastColumn + 1 so a column number indexes it directly, and slot 0 stays
    // unused. The pointers refer to the current row's cells and are valid only inside onRow.
    std::vector<const sheet::RowCell*> cells(size_t(lastColumn) + 1, nullptr);
    std::vector<std::pair<int, std::size_t>> rowOffers;
    bool stopped = false;

    auto onRow = [&](const sheet::RowData& row) {
        // Clearing each row keeps the previous row's cells from showing through as this row's
        // empty cells.
        std::fill(cells.begin(), cells.end(), nullptr);
        for (const sheet::RowCell& cell : row.cells) {
            // The loop stops at the first cell beyond lastColumn, so cells are taken to come in
            // column order.
            if (cell.column > lastColumn)
                break;
            cells[size_t(cell.column)] = &cell;
        }
        ++stats.rows;
        if (parser.parseRow(row.row, cells, store, stats)) {
            ++stats.offers;
            if (withLinks)
                rowOffers.emplace_back(row.row, store.size() - 1);
        } else {
            ++stats.skipped;
        }
        // A sheet with link columns keeps its offers until its links are known.
        if (!withLinks && store.size() >= kOffersPerChunk && !handOver(store)) {
            stopped = true;
            return false;
        }
        return true;
    };
    // Text cells come as the file's bytes: most are stored as they stand.
    const sheet::SheetInfo info = reader.streamSheet(index, onRow, sheet::RowTexts::Utf8);
    if (stopped)
        return false;
    if (withLinks)
        parser.applyHyperlinks(info.hyperlinks, rowOffers, store);
    return true;
}

} // namespace velmora::loader
