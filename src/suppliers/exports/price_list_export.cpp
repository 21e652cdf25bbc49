/*
 * Writes a supplier's goods from AllTovarPostav to files. The CSV form is semicolon-separated,
 * cp1251-encoded, and holds the article, name and price. The workbook forms are built from a
 * template: writeHeader fills the title and column titles, readBlock collects rows up to a row
 * limit and counts the rest, writeBlock copies the template's data-row formats over the rows and
 * sets the values, and saveWorkbook stores the result. Spreadsheet errors surface as ExportError,
 * as do folder and file failures.
 */
#include "suppliers/exports/price_list_export.h"

#include "platform/files/cp1251.h"
#include "platform/files/error_text.h"
#include "platform/files/file_helpers.h"
#include "platform/spreadsheet/sheet_error.h"
#include "platform/spreadsheet/workbook.h"
#include "storage/settings_store.h"
#include "storage/value_helpers.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>

namespace velmora::exports {
namespace {

// Column titles go on row 4 and goods start on row 5. Row 5 of the template also supplies the
// formats copied onto every goods row.
constexpr int kFirstRow = 5;
constexpr int kColumns = 8;

db::Statement selectGoods(db::Connection& priceDb, const QString& name)
{
    // Column indexes used by readers: 0 Art, 1 Tovar, 2 PriceOut, 3 Pricemax, 4 Sklad, 5 Garant, 6
    // TextNoName, 7 Description.
    db::Statement select = priceDb.prepare(QStringLiteral(
        "SELECT Art, Tovar, PriceOut, Pricemax, Sklad, Garant, TextNoName, Description"
        " FROM AllTovarPostav WHERE Postavshik = ?1 ORDER BY Number"));
    select.bindText(1, name);
    return select;
}

void writeHeader(sheet::Worksheet& sheet, const QString& title, const ExportColumnTitles& titles,
                 const QString& displayCode)
{
    // The list's title goes on row 1, column 2. The price column has no configurable title; it is
    // built from the display currency code in brackets.
    sheet.setText(1, 2, title);
    const QString header[kColumns] = {titles.art,   titles.tovar,      QStringLiteral("Цена (") + displayCode + u')',
                                      titles.pricemax, titles.sklad, titles.garant, titles.textNoName,
                                      titles.description};
    for (int c = 0; c < kColumns; ++c)
        sheet.setText(4, c + 1, header[c]);
}

// Reads up to `limit` goods of a list into a block; counts the rest.
sheet::ValueBlock readBlock(db::Connection& priceDb, const QString& name, int limit, int* omitted)
{
    // Rows are gathered first because the ValueBlock needs its row count when it is constructed.
    // Each text entry holds columns 0, 1, 4, 5, 6 and 7 of the query.
    std::vector<std::array<QString, 6>> texts;
    std::vector<std::pair<double, double>> prices;
    db::Statement select = selectGoods(priceDb, name);
    *omitted = 0;
    while (select.step()) {
        // Rows past the limit are still stepped through, only to count them. A limit of 0 gives an
        // empty block with every row counted as omitted.
        if (int(texts.size()) >= limit) {
            ++*omitted;
            continue;
        }
        texts.push_back({select.text(0), select.text(1), select.text(4), select.text(5), select.text(6), select.text(7)});
        prices.emplace_back(select.number(2), select.number(3));
    }
    // The block's rows and columns count from 1. Two text columns, then the two prices, then four
    // text columns restore the sheet's column order.
    sheet::ValueBlock block(int(texts.size()), kColumns);
    for (int r = 0; r < int(texts.size()); ++r) {
        const auto& t = texts[size_t(r)];
        block.setText(r + 1, 1, t[0]);
        block.setText(r + 1, 2, t[1]);
        block.setNumber(r + 1, 3, prices[size_t(r)].first);
        block.setNumber(r + 1, 4, prices[size_t(r)].second);
        block.setText(r + 1, 5, t[2]);
        block.setText(r + 1, 6, t[3]);
        block.setText(r + 1, 7, t[4]);
        block.setText(r + 1, 8, t[5]);
    }
    return block;
}

// The template's row-5 formats over the block, then its values.
void writeBlock(sheet::Worksheet& sheet, int firstRow, const sheet::ValueBlock& block)
{
    // An empty block writes nothing; otherwise the target range would end on the row above
    // firstRow.
    if (block.rows() == 0)
        return;
    const sheet::Range pattern = sheet.range(sheet::CellRef{kFirstRow, 1}, sheet::CellRef{kFirstRow, 4});
    // The target covers all eight columns of the block's rows. With firstRow 5 and 3 rows, that is
    // rows 5 to 7.
    pattern.copyFormatsTo(sheet.range(sheet::CellRef{firstRow, 1}, sheet::CellRef{firstRow + block.rows() - 1, kColumns}));
    sheet.setValues(sheet::CellRef{firstRow, 1}, block);
}

void saveWorkbook(const sheet::Workbook& book, const QString& outputPath)
{
    // The output's folder is created first; EnsureFolder throws ExportError when it is empty or
    // cannot be made.
    EnsureFolder(QFileInfo(outputPath).absolutePath());
    try {
        book.saveAs(outputPath);
    } catch (const sheet::SheetError& error) {
        throw ExportError(error.message());
    }
}

} // namespace

ExportColumnTitles ExportColumnTitles::fromSettings(db::Connection& orderDb)
{
    ExportColumnTitles titles;
    SettingsStore settings(orderDb);
    // Each title's current value is passed as the default, so a missing key keeps the struct's
    // initial title.
    auto read = [&](const char* key, QString& value) { value = settings.readText(QLatin1String(key), value); };
    read("Column_art_Name", titles.art);
    read("Column_Tovar_Name", titles.tovar);
    read("Column_Pricemax_Name", titles.pricemax);
    read("Column_Sklad_Name", titles.sklad);
    read("Column_Garant_Name", titles.garant);
    read("Column_TextNoName_Name", titles.textNoName);
    read("Column_Description_Name", titles.description);
    return titles;
}

QString ExportFolderFor(const QString& priceListPath)
{
    QString path = priceListPath.trimmed();
    // A list without its file ("-" when new) has no folder of its own; the
    // process's working folder is none either.
    if (path.isEmpty() || path == u"-")
        return {};
    // Backslashes become '/' so the folder splits the same way from either separator;
    // "/data/lists/a.xls" gives "/data/lists/Export/", with the trailing slash.
    path.replace(u'\\', u'/');
    return QFileInfo(path).absolutePath() + QStringLiteral("/Export/");
}

QString SafeFileName(const QString& name)
{
    QString safe = ReplaceFileNameCharacters(name);
    // After the characters are replaced, an empty result, "." or ".." would name the folder itself
    // or its parent, so "_" is used instead.
    if (safe.isEmpty() || safe == u"." || safe == u"..")
        safe = QStringLiteral("_");
    return safe;
}

void EnsureFolder(const QString& folder)
{
    // A folder of only spaces counts as empty. An existing folder is accepted as it is, and mkpath
    // also creates any missing parents.
    if (folder.trimmed().isEmpty())
        throw ExportError(QStringLiteral("Пустое значение для пути выгрузки файла"));
    if (QFileInfo(folder).isDir())
        return;
    if (!QDir().mkpath(folder))
        throw ExportError(QStringLiteral("Невозможно создать директорию ") + folder);
}

QString CsvQuoteField(const QString& text)
{
    // A field is quoted when it holds a comma, semicolon, quote, CR, LF or tab. Quotes are
    // doubled, and every character below 32 becomes a space, so a field never spans lines: a"b
    // becomes "a""b".
    bool quote = false;
    QString result;
    result.reserve(text.size() + 2);
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u',' || u == u';' || u == u'"' || u == u'\r' || u == u'\n' || u == u'\t')
            quote = true;
        if (u == u'"')
            result.append(QStringLiteral("\"\""));
        else if (u < 32)
            result.append(u' ');
        else
            result.append(c);
    }
    return quote ? u'"' + result + u'"' : result;
}

// The price is rounded to 4 decimals with ',' as the separator; a text containing that comma gets
// quoted by CsvQuoteField.
QString CsvPriceText(double value) { return RoundedDecimalText(value, 4, u','); }

ExportResult ExportPriceListCsv(db::Connection& priceDb, const QString& name, const QString& folder)
{
    EnsureFolder(folder);
    ExportResult result;
    result.path = QDir(folder).filePath(SafeFileName(name) + QStringLiteral(".csv"));
    const QString busy = QStringLiteral("Файл: ") + result.path +
                         QStringLiteral("\rоткрыт в другой программе. Выгрузка невозможна!");

    // QSaveFile writes elsewhere and replaces the target only on commit, so a failed export leaves
    // any earlier file as it was.
    QSaveFile file(result.path);
    // errno is cleared so that the value NoRoomText reads after commit comes from this save.
    errno = 0;
    if (!file.open(QIODevice::WriteOnly))
        throw ExportError(busy);
    db::Statement select = selectGoods(priceDb, name);
    QString chunk;
    while (select.step()) {
        chunk += CsvQuoteField(select.text(0));
        chunk += u';';
        chunk += CsvQuoteField(select.text(1));
        chunk += u';';
        chunk += CsvQuoteField(CsvPriceText(select.number(2)));
        chunk += QStringLiteral("\r\n");
        ++result.rowsWritten;
        // The text is flushed once it passes 65536 characters, which bounds memory on large lists.
        if (chunk.size() > 1 << 16) {
            file.write(encodeCp1251(chunk));
            chunk.clear();
        }
    }
    // The tail is written even when there were no rows, so an empty list still yields a file.
    file.write(encodeCp1251(chunk));
    if (!file.commit()) {
        // A disk that filled is no program holding the file.
        const QString noRoom = NoRoomText(errno);
        if (!noRoom.isEmpty())
            throw ExportError(QStringLiteral("Не удалось записать файл \"%1\": %2").arg(result.path, noRoom));
        // Any other commit failure is reported as the file being held by another program.
        throw ExportError(busy);
    }
    return result;
}

ExportResult ExportPriceListWorkbook(db::Connection& priceDb, const QString& name, const QString& templatePath,
                                     const QString& outputPath, const ExportColumnTitles& titles,
                                     const QString& displayCode)
{
    ExportResult result;
    result.path = outputPath;
    try {
        // Only the first sheet is filled. Goods past kMaxWorkbookRows are not written; they are
        // counted in rowsOmitted.
        sheet::Workbook book = sheet::Workbook::openTemplate(templatePath);
        sheet::Worksheet& sheet = book.sheet(1);
        writeHeader(sheet, name, titles, displayCode);
        const sheet::ValueBlock block = readBlock(priceDb, name, kMaxWorkbookRows, &result.rowsOmitted);
        writeBlock(sheet, kFirstRow, block);
        result.rowsWritten = block.rows();
        saveWorkbook(book, outputPath);
    } catch (const sheet::SheetError& error) {
        throw ExportError(error.message());
    }
    return result;
}

ExportResult ExportAllPriceListsWorkbook(db::Connection& priceDb, const QStringList& names, const QString& templatePath,
                                         const QString& outputPath, const ExportColumnTitles& titles,
                                         const QString& displayCode, const std::function<void(int)>& step)
{
    ExportResult result;
    result.path = outputPath;
    try {
        sheet::Workbook book = sheet::Workbook::openTemplate(templatePath);
        sheet::Worksheet& sheet = book.sheet(1);
        // All lists go onto one sheet, each continuing where the last ended. The room left is
        // kMaxRows - row + 1, so once the sheet is full, every further list's goods are counted as
        // omitted.
        writeHeader(sheet, QStringLiteral("ВСЕ ТОВАРЫ из Базы"), titles, displayCode);
        int row = kFirstRow;
        for (int i = 0; i < names.size(); ++i) {
            int omitted = 0;
            const int room = sheet::kMaxRows - row + 1;
            const sheet::ValueBlock block = readBlock(priceDb, names[i], room, &omitted);
            writeBlock(sheet, row, block);
            row += block.rows();
            result.rowsWritten += block.rows();
            result.rowsOmitted += omitted;
            // `step` receives the number of lists done after each one, whether or not any rows
            // fitted.
            if (step)
                step(i + 1);
        }
        saveWorkbook(book, outputPath);
    } catch (const sheet::SheetError& error) {
        throw ExportError(error.message());
    }
    return result;
}

QString OmittedRowsText(int omitted)
{
    return QStringLiteral("Не выгружено товаров: ") + QString::number(omitted) +
           QStringLiteral(" (в одном прайс-листе Excel не больше ") + QString::number(kMaxWorkbookRows) +
           QStringLiteral(" строк)");
}

} // namespace velmora::exports
