/*
 * Builds the order's comparison price sheet. Settings per named template are kept in an ini file,
 * with a section for its file options and one for its supplier choices. readLines joins each order
 * line with its goods' supplier offers, and BuildComparisonValues lays them out as one value
 * block. WriteComparisonSheet checks the template, opens its workbook, repeats the supplier block
 * once per chosen supplier, writes the block from row 7 and saves under a name made from the
 * settings.
 */
#include "orders/comparison_sheet.h"

#include "orders/order_workbook_parts.h"
#include "platform/db/text_functions.h"
#include "platform/files/file_helpers.h"
#include "platform/files/ini_file.h"
#include "platform/spreadsheet/sheet_error.h"
#include "platform/spreadsheet/workbook.h"
#include "storage/value_helpers.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

namespace velmora::orders {

namespace {

using namespace detail;

// A template counts as existing when this section holds a nonempty value under its name.
const QString kTemplateNames = QStringLiteral("TemplateName");
// Its TemplateActiveName key records the template saved last.
const QString kTemplateActive = QStringLiteral("TemplateActive");

QString fileSection(const QString& name) { return QStringLiteral("FileExcel ") + name; }
QString supplierSection(const QString& name) { return QStringLiteral("Postav ") + name; }

QString read(const QString& iniPath, const QString& section, const QString& key, const QString& defaultValue)
{
    // ReadIniString takes the default before the key; this wrapper reads as section, key, default.
    return ReadIniString(iniPath, section, defaultValue, key);
}

QString flag(bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); }

// The supplier block of the template and the sheet's first line row.
constexpr int kBlockColumn = 5; // E
// The block spans E:G, the supplier's name sits in its row 4, and order lines start at row 7.
constexpr int kBlockWidth = 3;  // E:G
constexpr int kNameRow = 4;
constexpr int kFirstRow = 7;

// The template file: a name ending in ".xls" stands for the ".xlsx" the
// program ships when only that one exists.
QString templateFile(const QString& path)
{
    if (!QFileInfo(path).isFile() && QFileInfo(sheet::xlsxNameFor(path)).isFile())
        return sheet::xlsxNameFor(path);
    return path;
}

// Copies the E:G block before itself, so that E:G holds a copy and the
// block moves right by three columns.
void insertBlockCopy(sheet::Worksheet& sheet)
{
    // Each insert shifts the original block right by one, so its i-th column sits at E+2i when it
    // is copied into E+i; after three steps E:G holds the copy and the original is at H:J.
    for (int i = 0; i < kBlockWidth; ++i)
        sheet.insertColumnCopy(kBlockColumn + 2 * i, kBlockColumn + i);
}

// The order's lines with their goods' svod rows, in one pass.
QVector<ComparisonLine> readLines(db::Connection& priceDb)
{
    // LEFT JOIN keeps order lines without a svod match; ordering by z.Id then s.rowid keeps each
    // line's offers together in svod order.
    db::Statement select = priceDb.prepare(QStringLiteral(
        "SELECT z.Id, z.Art, z.Tovar, z.PriceOut, s.Postavshik, s.Price, s.Sklad FROM Zakaz z"
        " LEFT JOIN svod s ON s.Code_sootv = z.Code ORDER BY z.Id, s.rowid"));
    QVector<ComparisonLine> lines;
    qint64 currentId = -1;
    while (select.step()) {
        // A new Id starts a line and rows sharing it add offers; the isEmpty check takes the first
        // row whatever its Id.
        if (lines.isEmpty() || select.integer(0) != currentId) {
            currentId = select.integer(0);
            lines << ComparisonLine{select.text(1), select.text(2), select.number(3), {}};
        }
        // A null supplier means no svod match, so the line stays with no offers.
        if (!select.isNull(4))
            lines.last().offers << ComparisonOffer{select.text(4), select.number(5), select.text(6)};
    }
    return lines;
}

} // namespace

QString ComparisonIniPath(const QString& programFolder)
{
    return QDir(programFolder).filePath(QStringLiteral("SvodPriceZakaz.ini"));
}

QString DefaultComparisonFolder(const QString& programFolder)
{
    // The default folder ends with a slash, like the folders SaveComparisonTemplate stores.
    return QDir(programFolder).filePath(QStringLiteral("Сводные прайс-листы")) + u'/';
}

ComparisonTemplate ReadComparisonTemplate(const QString& iniPath, const QString& name, const QString& programFolder)
{
    const QString section = fileSection(name);
    ComparisonTemplate t;
    // Missing keys fall back: folder to the default, SvodKurs off, FileDate on, empty name parts,
    // and Svod_Price.xls in the program folder.
    t.folder = read(iniPath, section, QStringLiteral("Path_Excel"), DefaultComparisonFolder(programFolder));
    // Only the text 1 counts as on.
    t.inRoubles = read(iniPath, section, QStringLiteral("SvodKurs"), QStringLiteral("0")) == QLatin1String("1");
    t.fileDate = read(iniPath, section, QStringLiteral("FileDate"), QStringLiteral("1")) == QLatin1String("1");
    t.prefix = read(iniPath, section, QStringLiteral("FilePrefics"), QString());
    t.suffix = read(iniPath, section, QStringLiteral("FileSuffics"), QString());
    t.fixedName = read(iniPath, section, QStringLiteral("FileNameSvod"), QString());
    t.templatePath = read(iniPath, section, QStringLiteral("Edit_ExcelTemplate"),
                          QDir(programFolder).filePath(QStringLiteral("Svod_Price.xls")));
    return t;
}

bool ComparisonTemplateExists(const QString& iniPath, const QString& name)
{
    return !read(iniPath, kTemplateNames, name, QString()).isEmpty();
}

bool ComparisonSupplierChosen(const QString& iniPath, const QString& name, const QString& supplier)
{
    // A supplier with no key in the template's section counts as chosen; only a stored value other
    // than 1 leaves it out.
    return read(iniPath, supplierSection(name), supplier, QStringLiteral("1")) == QLatin1String("1");
}

bool SaveComparisonTemplate(const QString& iniPath, const QString& name, const ComparisonTemplate& t,
                            const QVector<std::pair<QString, bool>>& suppliers, const MessageSink& messages)
{
    const QString section = fileSection(name);
    // Each write runs only while every earlier one succeeded, so the first failure skips the rest
    // and makes the result false.
    bool ok = WriteIniString(iniPath, kTemplateActive, name, QStringLiteral("TemplateActiveName"), messages);
    ok = ok && WriteIniString(iniPath, kTemplateNames, QStringLiteral("1"), name, messages);
    QString folder = t.folder;
    // A nonempty folder gets a trailing slash, e.g. C:/out becomes C:/out/.
    if (!folder.isEmpty() && !folder.endsWith(u'/'))
        folder += u'/';
    ok = ok && WriteIniString(iniPath, section, folder, QStringLiteral("Path_Excel"), messages);
    ok = ok && WriteIniString(iniPath, section, flag(t.inRoubles), QStringLiteral("SvodKurs"), messages);
    ok = ok && WriteIniString(iniPath, section, flag(t.fileDate), QStringLiteral("FileDate"), messages);
    // Only the keys of the chosen naming mode are written; the other mode's keys keep what they
    // held.
    if (t.fileDate) {
        ok = ok && WriteIniString(iniPath, section, t.prefix, QStringLiteral("FilePrefics"), messages);
        ok = ok && WriteIniString(iniPath, section, t.suffix, QStringLiteral("FileSuffics"), messages);
    } else {
        ok = ok && WriteIniString(iniPath, section, t.fixedName, QStringLiteral("FileNameSvod"), messages);
    }
    ok = ok && WriteIniString(iniPath, section, t.templatePath, QStringLiteral("Edit_ExcelTemplate"), messages);
    // One 1 or 0 per supplier, keyed by its name, in the template's supplier section.
    for (const auto& [supplier, shown] : suppliers)
        ok = ok && WriteIniString(iniPath, supplierSection(name), flag(shown), supplier, messages);
    return ok;
}

QString ComparisonFileName(const ComparisonTemplate& t, const QDate& today)
{
    const QString date = DottedDate(today);
    // With FileDate on, the prefix Svod_ and the suffix _a wrap the dotted date; otherwise the
    // fixed name is used.
    QString name = t.fileDate ? t.prefix + date + t.suffix : t.fixedName;
    name = ReplaceFileNameCharacters(name.trimmed());
    // Characters unfit for a file name are replaced after trimming; an empty result falls back to
    // the date alone, and the extension is always .xlsx.
    if (name.isEmpty())
        name = date;
    return name + QStringLiteral(".xlsx");
}

QStringList ComparisonSuppliers(db::Connection& priceDb)
{
    // Each supplier offering any order line, listed once, in name order.
    db::Statement select = priceDb.prepare(QStringLiteral(
        "SELECT s.Postavshik FROM svod s JOIN Zakaz z ON z.Code = s.Code_sootv WHERE s.Postavshik IS NOT NULL"
        " GROUP BY s.Postavshik ORDER BY s.Postavshik"));
    QStringList suppliers;
    while (select.step())
        suppliers << select.text(0);
    return suppliers;
}

sheet::ValueBlock BuildComparisonValues(const QVector<ComparisonLine>& lines, const QStringList& suppliers,
                                        const ComparisonPricing& pricing)
{
    // Folded name to the 1-based block number; a name missing here gives 0 and its offers are
    // skipped. Names folding alike keep the later number.
    const int k = int(suppliers.size());
    QHash<QString, int> blockOf; // folded name -> supplier number from 1
    for (int i = 0; i < k; ++i)
        blockOf.insert(db::foldCase(suppliers[i]), i + 1);

    // Columns: 1 art, 2 goods, 4 order price, then per supplier i the price, stock and deviation
    // at 3i+2..3i+4, then six summary columns at 3k+5..3k+10; with k = 2 the block is 16 wide and
    // column 3 stays empty.
    sheet::ValueBlock values(int(lines.size()), 10 + 3 * k);
    QString previousArt;
    for (int row = 1; row <= int(lines.size()); ++row) {
        const ComparisonLine& line = lines[row - 1];
        // An art equal to the previous row's is left blank, so a run of one art shows it once.
        if (row == 1 || line.art != previousArt)
            values.setText(row, 1, line.art);
        previousArt = line.art;
        values.setText(row, 2, line.tovar);
        // p is the order price in the sheet's currency, rounded.
        const double p = RoundValue(pricing.roundDigits, line.priceOut * pricing.orderToSheet);
        values.setNumber(row, 4, p);

        double cheapest = 0;
        QString cheapestSupplier;
        double sum = 0;
        int count = 0;
        for (const ComparisonOffer& offer : line.offers) {
            const int i = blockOf.value(db::foldCase(offer.supplier), 0);
            if (i == 0)
                continue;
            // With a rouble rate each offer is converted; with rate 0 it is only rounded.
            const double price = pricing.rubRate > 0 ? RoundValue(pricing.roundDigits, offer.price * pricing.rubRate)
                                                     : RoundValue(pricing.roundDigits, offer.price);
            values.setNumber(row, 3 * i + 2, price);
            if (offer.sklad.isEmpty())
                values.clear(row, 3 * i + 3);
            else
                values.setText(row, 3 * i + 3, offer.sklad);
            // Deviation from the order price: an offer of 110 against p 100 gives 0.1; with p 0
            // the cell is cleared.
            if (p > 0)
                values.setNumber(row, 3 * i + 4, price / p - 1);
            else
                values.clear(row, 3 * i + 4);
            // While cheapest is 0 any offer takes it over; after that only a lower price above
            // zero does. Prices 0, 50, 40 end at 40; prices 50, 0 keep 50.
            if (cheapest == 0) {
                cheapest = price;
                cheapestSupplier = suppliers[i - 1];
            } else if (price < cheapest && price > 0) {
                cheapest = price;
                cheapestSupplier = suppliers[i - 1];
            }
            // The average counts positive prices only.
            if (price > 0) {
                sum += price;
                ++count;
            }
        }
        // The cheapest supplier and its deviation are written only when some positive price was
        // seen.
        if (sum > 0) {
            values.setText(row, 3 * k + 5, cheapestSupplier);
            values.setNumber(row, 3 * k + 6, cheapest);
            if (p > 0)
                values.setNumber(row, 3 * k + 7, cheapest / p - 1);
        }
        if (count > 0) {
            const double average = sum / count;
            values.setNumber(row, 3 * k + 8, count);
            values.setNumber(row, 3 * k + 9, average);
            if (p > 0)
                values.setNumber(row, 3 * k + 10, average / p - 1);
        }
    }
    return values;
}

QString MissingComparisonTemplateMessage(const QString& name, const QString& iniPath)
{
    return QStringLiteral("Шаблон с именем  ") + name + u'\r' + QStringLiteral("не найден в файле ") + iniPath +
           QStringLiteral("\r\r") + QStringLiteral("Экспорт сводного прайс-листа невозможен!") + u'\r' +
           QStringLiteral("Выберите другой шаблон или создайте новый.");
}

QString WriteComparisonSheet(const ComparisonInput& input)
{
    // A missing template stops the export before anything else is read.
    if (!ComparisonTemplateExists(input.iniPath, input.templateName))
        throw OrderExportError(MissingComparisonTemplateMessage(input.templateName, input.iniPath));
    // Chosen suppliers keep ComparisonSuppliers' name order, which sets the blocks from left to
    // right.
    QStringList chosen;
    for (const QString& supplier : ComparisonSuppliers(*input.priceDb))
        if (ComparisonSupplierChosen(input.iniPath, input.templateName, supplier))
            chosen << supplier;
    const ComparisonTemplate settings = ReadComparisonTemplate(input.iniPath, input.templateName, input.programFolder);
    const QVector<ComparisonLine> lines = readLines(*input.priceDb);

    sheet::Workbook book;
    try {
        book = sheet::Workbook::openTemplate(templateFile(settings.templatePath));
    } catch (const sheet::SheetError& error) {
        // Workbook errors reach the caller as OrderExportError with the same message.
        throw OrderExportError(error.message());
    }
    ProgressScope progress(input.progress, int(lines.size()));
    try {
        sheet::Worksheet& sheet = book.sheet(QStringLiteral("Сводный прайс-лист"));
        sheet.setText(1, 3, DottedDate(input.today));
        // Last to first, each supplier's name goes into the block at E:G, which is then copied;
        // every copy pushes the named ones right, so the first supplier ends up leftmost after the
        // spare copy.
        for (qsizetype i = chosen.size() - 1; i >= 0; --i) {
            sheet.setText(kNameRow, kBlockColumn, chosen[i]);
            insertBlockCopy(sheet);
        }
        // This drops the spare copy left at E:G; with no supplier chosen it removes the template
        // block itself.
        sheet.deleteColumns(kBlockColumn, kBlockWidth);
        if (!lines.isEmpty()) {
            // The template's line row is copied so that each line gets a formatted row.
            sheet.insertRowCopy(kFirstRow, kFirstRow, int(lines.size()));
            ComparisonPricing pricing;
            pricing.roundDigits = input.roundDigits;
            // A rate of 0 leaves offer prices unconverted in BuildComparisonValues.
            pricing.rubRate = settings.inRoubles ? input.kursRub : 0;
            // A sheet in roubles takes an order in roubles as it is and one
            // in the display currency at the sheet's rate; a sheet in the
            // display currency takes an order in roubles back at its rate.
            const bool orderInRoubles = input.orderRate > 0 && input.orderRate != 1;
            // Example: a sheet not in roubles with an order rate of 90 uses 1/90, so an order
            // price of 900 shows as 10; a rate of 0 or 1 counts as an order already in the display
            // currency.
            if (settings.inRoubles)
                pricing.orderToSheet = orderInRoubles ? 1 : input.kursRub;
            else
                pricing.orderToSheet = orderInRoubles ? 1 / input.orderRate : 1;
            sheet.setValues({kFirstRow, 1}, BuildComparisonValues(lines, chosen, pricing));
        }
        // The values are written in one call, so progress only moves once per line afterwards.
        for (qsizetype i = 0; i < lines.size(); ++i)
            progress.step();
        sheet.setActiveCell({1, 2});
    } catch (const sheet::SheetError& error) {
        throw OrderExportError(error.message());
    }

    QString folder = settings.folder.trimmed();
    // A blank folder setting falls back to the default folder.
    if (folder.isEmpty())
        folder = DefaultComparisonFolder(input.programFolder);
    // A missing folder is created with its parents; failing that, nothing is saved.
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder))
        throw OrderExportError(QStringLiteral("Невозможно создать директорию ") + folder);
    const QString path = QDir(folder).filePath(ComparisonFileName(settings, input.today));
    try {
        book.saveAs(path);
    } catch (const sheet::SheetError&) {
        // A failed save gives the fixed not-saved text, not the error's own message.
        throw OrderExportError(sheet::kFileNotSaved);
    }
    return path;
}

} // namespace velmora::orders
