#include "supplier_file_rows.h"

#include "catalogue/import/sheet_cells.h"

#include "platform/spreadsheet/cell_ref.h"
#include "platform/spreadsheet/reader.h"

#include <QFileInfo>

#include <algorithm>

namespace velmora::catalogue {

// The checks run in this order and only the first problem is returned; an empty string means none.
// At least one of the four columns must be above 0.
QString supplierFileProblem(const QString& supplier, const SupplierFileSettings& s)
{
    if (supplier.trimmed().isEmpty())
        return QStringLiteral("Не выбрано Название поставщика");
    if (!QFileInfo(s.path).isFile())
        return QStringLiteral("Указанный файл не существует!");
    if (s.columnArt <= 0 && s.columnTovar <= 0 && s.columnPrice <= 0 && s.columnQuantity <= 0)
        return QStringLiteral("Не выбраны столбцы для загрузки");
    return QString();
}

namespace {

// The invoice number's cell, read on its own as the sheet streams by: a
// cell far to the right or far down widens or lengthens no block of rows.
QString readNumberCell(sheet::WorkbookReader& reader, int index, sheet::CellRef cell)
{
    QString text;
    reader.streamSheet(index, [&](const sheet::RowData& row) {
        // Rows before the cell's row keep the stream going. At the cell's row, or at the first row
        // past it when that row is absent, the stream stops, and an absent row leaves the text
        // empty.
        if (row.row < cell.row)
            return true;
        if (row.row == cell.row)
            for (const sheet::RowCell& c : row.cells)
                if (c.column == cell.column)
                    text = c.value.toText().trimmed();
        return false;
    });
    return text;
}

} // namespace

SupplierFileRead readSupplierFile(const SupplierFileSettings& s, Progress* progress)
{
    sheet::WorkbookReader reader(s.path);
    const QString name = s.sheetName();
    // A result of 0, from an empty name or a sheetIndex of 0, falls back to the stored item. The
    // item is counted from 0, so with 3 sheets an item of 5 gives sheet 3 and an item of -1 gives
    // sheet 1.
    int index = name.isEmpty() ? 0 : reader.sheetIndex(name);
    if (index == 0)
        index = std::clamp(s.sheetItem + 1, 1, reader.sheetCount());
    // Row 0 stands for no number cell. It stays 0 when the setting is empty or cannot be parsed.
    sheet::CellRef numberCell{0, 0};
    if (!s.numberCell.trimmed().isEmpty()) {
        try {
            numberCell = sheet::parseCell(s.numberCell.trimmed());
        } catch (const std::exception&) {
            // A cell that names no cell gives no number.
        }
    }
    // The rows are read only as wide as the columns chosen.
    sheet::ReadOptions options;
    // With Art in column 2, Tovar in 3, price in 7 and no quantity column, 7 columns are read. The
    // 1 keeps the width at least one column.
    options.maxColumns = std::max({s.columnArt, s.columnTovar, s.columnPrice, s.columnQuantity, 1});
    const sheet::SheetData data = reader.readSheet(index, options);
    const sheet::ValueBlock& cells = data.values;

    SupplierFileRead read;
    if (numberCell.row > 0)
        read.number = readNumberCell(reader, index, numberCell);
    const int first = std::max(s.startRow(), 1);
    // The progress total counts the rows after startRowItem and never goes below 0.
    startProgress(progress, QString(), std::max(0, cells.rows() - s.startRowItem));
    for (int row = first; row <= cells.rows(); ++row) {
        stepProgress(progress);
        const double price = importCellNumber(cells, row, s.columnPrice);
        // The negated test also drops a price that is NaN, so rows with a zero, negative or
        // unreadable price give no item.
        if (!(price > 0))
            continue;
        // The sheet row number is kept with each item.
        read.rows.push_back(SupplierFileRow{row, importCellText(cells, row, s.columnArt),
                                            importCellText(cells, row, s.columnTovar), price,
                                            importCellQuantity(cells, row, s.columnQuantity)});
    }
    return read;
}

CorrespondenceFinder::CorrespondenceFinder(db::Connection& priceDb, const QString& supplier)
    : supplier_(supplier),
      byArt_(priceDb.prepare(QStringLiteral(
          "SELECT Code FROM sootv WHERE Art = ?1 AND Postavshik = ?2 ORDER BY rowid LIMIT 1"))),
      byName_(priceDb.prepare(QStringLiteral(
          "SELECT Code FROM sootv WHERE Tovar = ?1 AND Postavshik = ?2 ORDER BY rowid LIMIT 1")))
{
    // The supplier is bound once as parameter 2. Each find call changes only parameter 1.
    byArt_.bindText(2, supplier_);
    byName_.bindText(2, supplier_);
}

qint64 CorrespondenceFinder::find(const QString& art, const QString& tovar, bool byArticle)
{
    // Searching by article with an empty art falls back to the name lookup. The earliest sootv row
    // by rowid wins, and 0 means no correspondence was found.
    db::Statement& s = byArticle && !art.isEmpty() ? byArt_ : byName_;
    s.bindText(1, byArticle && !art.isEmpty() ? art : tovar);
    const qint64 code = s.step() ? s.integer(0) : 0;
    s.reset();
    return code;
}

} // namespace velmora::catalogue
