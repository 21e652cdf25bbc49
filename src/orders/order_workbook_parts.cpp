/*
 * Builds the paths and folders of order workbooks and provides the steps every exporter shares:
 * opening a template, saving, reporting progress, filling line rows and writing the total formula.
 * Sheet-layer errors are rethrown as OrderExportError with the same message.
 */
#include "orders/order_workbook_parts.h"

#include "orders/order_numbers.h"
#include "platform/files/file_helpers.h"
#include "platform/spreadsheet/sheet_error.h"
#include "platform/spreadsheet/templates.h"
#include "storage/value_helpers.h"

#include <QDir>
#include <QFileInfo>

namespace velmora::orders {

QString OrderOutputPath(const QString& folder, const QString& name, bool keepBlanks, QString* suffix)
{
    const QString stem = ReplaceFileNameCharacters(name.trimmed(), !keepBlanks);
    return FreeNumberedFileName(folder, stem, QStringLiteral(".xlsx"), suffix);
}

QString OrdersFolder(const QString& programFolder)
{
    // The trailing slash lets callers append a file name directly.
    return QDir(programFolder).filePath(QStringLiteral("Заказы")) + u'/';
}

QString RequestsFolder(const QString& programFolder)
{
    return QDir(programFolder).filePath(QStringLiteral("Заявки")) + u'/';
}

namespace detail {

int ExportedOrderNumber(const OrderExportInput& input)
{
    int number = 0;
    if (!ParseOrderNumber(input.orderNumberText, &number))
        throw OrderExportError(kBadOrderNumberMessage);
    return number;
}

QString DottedDate(const QDate& date)
{
    // The date is taken at midnight.
    return DateToDottedText(QDateTime(date, QTime(0, 0)));
}

sheet::Workbook OpenOrderTemplate(const QString& programFolder, const QString& name)
{
    try {
        return sheet::Workbook::openTemplate(sheet::templatePath(programFolder, name));
    } catch (const sheet::SheetError& error) {
        throw OrderExportError(error.message());
    }
}

void EnsureOrderFolder(const QString& folder)
{
    // An existing folder is left alone; mkpath also creates any missing parent folders.
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder))
        throw OrderExportError(QStringLiteral("Невозможно создать директорию ") + folder);
}

void SaveOrderWorkbook(const sheet::Workbook& book, const QString& folder, const QString& path)
{
    EnsureOrderFolder(folder);
    try {
        book.saveAs(path);
    } catch (const sheet::SheetError& error) {
        throw OrderExportError(error.message());
    }
}

ProgressScope::ProgressScope(const ExportProgress& progress, int steps) : progress_(progress)
{
    // Each progress callback is optional and is called only when it is set.
    if (progress_.begin)
        progress_.begin(steps);
}

ProgressScope::~ProgressScope()
{
    if (progress_.finish)
        progress_.finish();
}

void ProgressScope::step()
{
    if (progress_.step)
        progress_.step();
}

int FillLineRows(sheet::Worksheet& sheet, int count, const std::function<void(int row, int index)>& writeLine,
                 ProgressScope& progress, int firstRow)
{
    int row = firstRow;
    for (int index = 0; index < count; ++index) {
        // Copying first keeps a formatted template row below for the next line.
        sheet.insertRowCopy(row, row + 1);
        writeLine(row, index);
        progress.step();
        ++row;
    }
    // After the loop, row is the spare copy: 3 lines from row 14 fill 14 to 16, delete the copy at
    // 17, and return 17. With a count of 0, the template row itself is deleted.
    sheet.deleteRows(row);
    return row;
}

QString SubtotalFormula(int lineCount)
{
    // For 3 lines, the total at row 18 sums R[-4]C:R[-2]C, which is rows 14 to 16.
    return QStringLiteral("=SUBTOTAL(9,R[-%1]C:R[-2]C)").arg(lineCount + 1);
}

void MarkZeroSum(sheet::Worksheet& sheet, int row, int column, double priceOut, double quantity)
{
    // Only an exact zero product is marked bold.
    if (priceOut * quantity == 0)
        sheet.cells(row, column).setBold(true);
}

} // namespace detail
} // namespace velmora::orders
