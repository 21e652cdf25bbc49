// Supplier price-list exports: CSV bytes, workbooks read back by openpyxl.
#include "loader_test_support.h"
#include "../common/small_disk.h"

#include "platform/files/cp1251.h"
#include "platform/spreadsheet/templates.h"
#include "suppliers/exports/price_list_export.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <functional>

namespace velmora::exports {
namespace {

using loader::test::AddPriceList;
using loader::test::InsertOffers;
using loader::test::RunPython;
using loader::test::TestDatabases;

// Resolves the PriceExcel.xls template through sheet::templatePath, starting from the program
// folder that the build passes in as VELMORA_PROGRAM_DIR. Every workbook export below fills this
// same template.
QString TemplateFile()
{
    return sheet::templatePath(QStringLiteral(VELMORA_PROGRAM_DIR), QStringLiteral("PriceExcel.xls"));
}

// Prints B1, C4, the number of the last row and the rows from row 5 as
// tab-separated lines.
const QString kReadBack = QStringLiteral(R"(
import sys, openpyxl
sheet = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
print(sheet["B1"].value)
print(sheet["C4"].value)
print(sheet.max_row)
for row in sheet.iter_rows(min_row=5, max_row=min(sheet.max_row, 8), values_only=True):
    print("\t".join("" if v is None else str(v) for v in row))
)");

// Writes one offer for supplier `name`. Only the article, the goods name and PriceOut vary.
// Pricemax 2, Sklad 'S', Garant 'G', TextNoName 'T' and Description 'D' are fixed, so each
// exported workbook row reads back as article, goods, price, then "2\tS\tG\tT\tD".
void InsertOffer(db::Connection& priceDb, const QString& name, const QString& art, const QString& tovar, double priceOut)
{
    db::Statement insert = priceDb.prepare(QStringLiteral(
        "INSERT INTO AllTovarPostav (Art, Tovar, Price, Pricemax, Postavshik, Check_sootv, Check_obrab, Dates, Garant,"
        " Sklad, Description, TextNoName, PriceOut) VALUES (?1, ?2, 1, 2, ?3, 'True', 'True', 1, 'G', 'S', 'D', 'T', ?4)"));
    // The binds follow the placeholders: ?1 the article, ?2 the goods name, ?3 the supplier and ?4
    // the sale price, which is the one column the exports print as the price.
    insert.bindText(1, art).bindText(2, tovar).bindText(3, name).bindDouble(4, priceOut);
    insert.execute();
}

TEST(CsvExport, QuotesFieldsLikeTheShopReadsThem)
{
    // A field is wrapped in quotes when it holds ';', ',' or '"', and an inner quote is doubled,
    // so 24" becomes "24""". CR and LF each become a space, so "x\r\ny" gives two spaces. A tab
    // becomes a space, and the field is still quoted. An empty field stays empty.
    const std::vector<std::pair<QString, QString>> cases = {
        {"abc", "abc"},
        {"a;b", "\"a;b\""},
        {"a,b", "\"a,b\""},
        {"24\"", "\"24\"\"\""},
        {"x\r\ny", "\"x  y\""},
        {"a\tb", "\"a b\""},
        {"", ""},
    };
    for (const auto& [text, quoted] : cases)
        EXPECT_EQ(CsvQuoteField(text), quoted) << text.toStdString();
    // Prices use a decimal comma and drop a zero fraction: 1234.5 gives "1234,5", 1200 gives
    // "1200", and four decimals such as 0.1235 survive.
    EXPECT_EQ(CsvPriceText(1234.5), QStringLiteral("1234,5"));
    EXPECT_EQ(CsvPriceText(1200), QStringLiteral("1200"));
    EXPECT_EQ(CsvPriceText(0.1235), QStringLiteral("0,1235"));
}

TEST(CsvExport, WritesWindows1251LinesInNumberOrder)
{
    TestDatabases dbs;
    const QString name = QStringLiteral("Поставщик");
    InsertOffer(dbs.price, name, QStringLiteral("A-1"), QStringLiteral("Монитор 24\""), 1234.5);
    InsertOffer(dbs.price, name, QStringLiteral("B;2"), QStringLiteral("Клавиатура"), 1200);
    // An offer of another supplier, which must not reach this supplier's file; the result counts
    // two rows, not three.
    InsertOffer(dbs.price, QStringLiteral("Чужой"), QStringLiteral("X"), QStringLiteral("Чужой товар"), 1);
    const QString folder = dbs.dir.filePath(QStringLiteral("Export/"));
    const ExportResult result = ExportPriceListCsv(dbs.price, name, folder);
    EXPECT_EQ(result.rowsWritten, 2);
    QFile file(result.path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The lines end in CRLF and are encoded to Windows-1251. The price "1234,5" is quoted only
    // because its decimal comma is a separator the quoting rule catches. The article "B;2" is
    // quoted for its semicolon, while "1200" stays bare.
    EXPECT_EQ(bytes, encodeCp1251(QStringLiteral("A-1;\"Монитор 24\"\"\";\"1234,5\"\r\n\"B;2\";Клавиатура;1200\r\n")));
    // The CSV takes the supplier's name plus ".csv" inside the folder passed in.
    EXPECT_EQ(QFileInfo(result.path).fileName(), QStringLiteral("Поставщик.csv"));
}

TEST(CsvExport, UnsafeNamesAndFolders)
{
    // Each of / : * ? becomes one underscore, so "A/B:C*?" gives "A_B_C__". The name ".."
    // collapses to a single "_".
    EXPECT_EQ(SafeFileName(QStringLiteral("A/B:C*?")), QStringLiteral("A_B_C__"));
    EXPECT_EQ(SafeFileName(QStringLiteral("..")), QStringLiteral("_"));
    TestDatabases dbs;
    try {
        ExportPriceListCsv(dbs.price, QStringLiteral("x"), QString());
        ADD_FAILURE() << "no error for an empty folder";
    } catch (const ExportError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("Пустое значение для пути выгрузки файла"));
    }
    // A plain file named "file" makes "file/Export/" impossible to create, because one of its path
    // components is not a directory. The error message ends with the folder exactly as passed.
    const QString blocker = dbs.dir.filePath(QStringLiteral("file"));
    QFile f(blocker);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    const QString folder = blocker + QStringLiteral("/Export/");
    try {
        ExportPriceListCsv(dbs.price, QStringLiteral("x"), folder);
        ADD_FAILURE() << "no error for an uncreatable folder";
    } catch (const ExportError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("Невозможно создать директорию ") + folder);
    }
    // A Windows-style path still yields a folder ending in "/Export/". A POSIX path gives its own
    // directory plus "Export/".
    EXPECT_EQ(ExportFolderFor(QStringLiteral("C:\\Прайсы\\a.xls")).endsWith(QStringLiteral("/Export/")), true);
    EXPECT_EQ(ExportFolderFor(QStringLiteral("/data/prices/a.xls")), QStringLiteral("/data/prices/Export/"));
}

// The exports after a queue on a disk that has no room: the message names
// the file and says why in Russian (the CSV's said a program held the
// file); the last export stays byte for byte, and no temporary is left.
TEST(Exports, ADiskWithoutRoomIsSaidAndTheLastFileKept)
{
    TestDatabases dbs;
    const QString folder = dbs.dir.filePath(QStringLiteral("disk/Export/"));
    // A small file system mounted on "disk", which holds the export folder. Without the right to
    // mount it the test is skipped rather than failed.
    const testing::SmallDisk disk(dbs.dir.filePath(QStringLiteral("disk")));
    if (!disk.mounted())
        GTEST_SKIP() << "no right to mount a file system here";
    const QString name = QStringLiteral("Поставщик");
    InsertOffers(dbs.price, name, 2000);
    // One entry per export: the file it writes, the noun its message uses, and how to run it. The
    // CSV builds its own path from the folder, while the workbook is handed `path`.
    const struct {
        const char* file;
        const char* written; // "файл", "книгу"
        std::function<void(const QString& path)> run;
    } cases[] = {
        {"Поставщик.csv", "файл", [&](const QString&) { ExportPriceListCsv(dbs.price, name, folder); }},
        {"Поставщик.xlsx", "книгу",
         [&](const QString& path) {
             ExportPriceListWorkbook(dbs.price, name, TemplateFile(), path, ExportColumnTitles(), QStringLiteral("RUB"));
         }},
    };
    // Each target file gets the placeholder "the last export" while there is still room; after the
    // failed export it must read back unchanged.
    QDir().mkpath(folder);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = folder + QString::fromUtf8(c.file);
        QFile last(path);
        ASSERT_TRUE(last.open(QIODevice::WriteOnly));
        last.write("the last export");
        last.close();
    }
    disk.leaveRoom(0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = folder + QString::fromUtf8(c.file);
        try {
            c.run(path);
            ADD_FAILURE() << "written on a full disk";
        } catch (const ExportError& error) {
            // The message names the noun of the case and the full path in quotes, then asks the
            // user to free space and try again.
            EXPECT_EQ(error.message(), QStringLiteral("Не удалось записать %1 \"%2\": на диске нет места. "
                                                      "Освободите место на диске и повторите.")
                                           .arg(QString::fromUtf8(c.written), path));
        }
        QFile last(path);
        ASSERT_TRUE(last.open(QIODevice::ReadOnly));
        EXPECT_EQ(last.readAll(), QByteArray("the last export"));
    }
    // QDir::Hidden is included so that a dot-named temporary left by either export would also show
    // up and fail the comparison.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden),
              QStringList({QStringLiteral("Поставщик.csv"), QStringLiteral("Поставщик.xlsx")}));
}

TEST(WorkbookExport, HeaderAndGoodsReadBack)
{
    TestDatabases dbs;
    const QString name = QStringLiteral("Поставщик");
    InsertOffer(dbs.price, name, QStringLiteral("A-1"), QStringLiteral("Монитор"), 1234.5);
    InsertOffer(dbs.price, name, QStringLiteral("A-2"), QStringLiteral("Мышь"), 99);
    const QString out = dbs.dir.filePath(QStringLiteral("Export/Поставщик.xlsx"));
    ExportColumnTitles titles;
    titles.art = QStringLiteral("Код");
    // Only the article title is changed; the price title in C4 is still built from the currency
    // given here.
    const ExportResult result = ExportPriceListWorkbook(dbs.price, name, TemplateFile(), out, titles, QStringLiteral("RUB"));
    EXPECT_EQ(result.rowsWritten, 2);
    EXPECT_EQ(result.rowsOmitted, 0);
    const QStringList lines = RunPython(kReadBack, {out}).split(u'\n', Qt::SkipEmptyParts);
    // Five lines are expected: B1, C4, max_row and the two goods rows.
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[0], name);
    // C4 carries the price title with the currency in parentheses.
    EXPECT_EQ(lines[1], QStringLiteral("Цена (RUB)"));
    // The last row is 6: the header occupies rows 1 to 4, and the two goods take rows 5 and 6.
    EXPECT_EQ(lines[2], QStringLiteral("6"));
    EXPECT_EQ(lines[3], QStringLiteral("A-1\tМонитор\t1234.5\t2\tS\tG\tT\tD"));
    EXPECT_EQ(lines[4], QStringLiteral("A-2\tМышь\t99\t2\tS\tG\tT\tD"));
}

TEST(WorkbookExport, EmptyListGivesTheHeaderOnly)
{
    TestDatabases dbs;
    const QString out = dbs.dir.filePath(QStringLiteral("empty.xlsx"));
    // The default titles are used for a supplier that has no offers at all.
    ExportPriceListWorkbook(dbs.price, QStringLiteral("Пусто"), TemplateFile(), out, {}, QStringLiteral("USD"));
    const QStringList lines = RunPython(kReadBack, {out}).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines[1], QStringLiteral("Цена (USD)"));
    // A bound rather than an exact row count. With goods starting at row 5, even one good would
    // give a max_row of 5 and two goods at least 6.
    EXPECT_LE(lines[2].toInt(), 5) << "no goods rows";
}

TEST(WorkbookExport, CapsAListAndCountsTheRest)
{
    TestDatabases dbs;
    const QString name = QStringLiteral("Большой");
    // There are more offers than kMaxWorkbookRows, so the workbook must stop at the cap and report
    // the rest as omitted.
    InsertOffers(dbs.price, name, 70000);
    const QString out = dbs.dir.filePath(QStringLiteral("big.xlsx"));
    const ExportResult result = ExportPriceListWorkbook(dbs.price, name, TemplateFile(), out, {}, QStringLiteral("RUB"));
    EXPECT_EQ(result.rowsWritten, kMaxWorkbookRows);
    EXPECT_EQ(result.rowsOmitted, 70000 - kMaxWorkbookRows);
    const QStringList lines = RunPython(kReadBack, {out}).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 3);
    // The last row is the 4 header rows plus the capped goods rows.
    EXPECT_EQ(lines[2].toInt(), 4 + kMaxWorkbookRows);
}

TEST(WorkbookExport, AllListsFollowEachOtherInOneWorkbook)
{
    TestDatabases dbs;
    InsertOffer(dbs.price, QStringLiteral("Первый"), QStringLiteral("P-1"), QStringLiteral("Один"), 1);
    InsertOffer(dbs.price, QStringLiteral("Первый"), QStringLiteral("P-2"), QStringLiteral("Два"), 2);
    InsertOffer(dbs.price, QStringLiteral("Второй"), QStringLiteral("V-1"), QStringLiteral("Три"), 3);
    const QString out = dbs.dir.filePath(QStringLiteral("TovarAll.xlsx"));
    int steps = 0;
    // The lists are written one after another, in the order of the names given. The callback runs
    // once per list, so two names give steps == 2.
    const ExportResult result = ExportAllPriceListsWorkbook(dbs.price, {QStringLiteral("Первый"), QStringLiteral("Второй")},
                                                            TemplateFile(), out, {}, QStringLiteral("RUB"),
                                                            [&](int) { ++steps; });
    EXPECT_EQ(result.rowsWritten, 3);
    EXPECT_EQ(steps, 2);
    const QStringList lines = RunPython(kReadBack, {out}).split(u'\n', Qt::SkipEmptyParts);
    // Six lines: the three header values, then the three goods rows at rows 5 to 7.
    ASSERT_EQ(lines.size(), 6);
    // B1 holds a fixed title for the whole database instead of a supplier's name.
    EXPECT_EQ(lines[0], QStringLiteral("ВСЕ ТОВАРЫ из Базы"));
    EXPECT_TRUE(lines[3].startsWith(QStringLiteral("P-1\t")));
    EXPECT_TRUE(lines[4].startsWith(QStringLiteral("P-2\t")));
    EXPECT_TRUE(lines[5].startsWith(QStringLiteral("V-1\t")));
}

} // namespace
} // namespace velmora::exports
