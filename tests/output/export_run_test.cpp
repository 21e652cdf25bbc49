// The export run: the output price table, price.dbf, the managers'
// database and the catalogue workbook, each file read back by its own
// independent reader; the run's switches, dates and failures.
#include "output_test_support.h"
#include "pricing_fixture.h"

#include "output/export/export_run.h"
#include "output/output_error.h"
#include "output/dbase/tdbf.h"
#include "platform/files/leftovers.h"

#include "../common/files_on_disk.h"
#include "../common/leftovers.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <map>

#include <sys/file.h>

#include <stdexcept>

using namespace velmora;
using namespace velmora::output;
using namespace velmora::testing;
using velmora::output::test::ToolRun;
using velmora::output::test::readBytes;
using velmora::output::test::runTool;

namespace {

// Runs a Python reader script on the file and parses its standard output as JSON. A nonzero exit
// is recorded as a failure, but the test keeps going. Unparsable output gives an empty object, so
// the later lookups fail their expectations instead of crashing.
QJsonObject readJson(const QString& script, const QString& path)
{
    const ToolRun run = runTool(QStringLiteral("/usr/bin/python3"), {script, path});
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    return QJsonDocument::fromJson(run.output).object();
}

QJsonObject readDbf(const QString& path)
{
    return readJson(QStringLiteral(VELMORA_TEST_DATA "/../output/dbf_dump.py"), path);
}

QJsonObject readXlsx(const QString& path)
{
    return readJson(QStringLiteral(VELMORA_TEST_DATA "/../spreadsheet/dump_xlsx.py"), path);
}

// Throws std::runtime_error on the failAt-th call to step. The count is never reset by start, so
// it runs across every phase of one run. For example, FailingBar(7) lets six steps through and
// throws on the seventh, wherever that falls.
class FailingBar : public Progress {
public:
    explicit FailingBar(int failAt) : failAt_(failAt) {}
    void start(const QString&, int) override {}
    void step(int) override
    {
        if (++calls_ == failAt_)
            throw std::runtime_error("stopped");
    }

private:
    int failAt_;
    int calls_ = 0;
};

class ExportRunTest : public PricingTest {
protected:
    void SetUp() override
    {
        PricingTest::SetUp();
        ASSERT_TRUE(program.isValid());
        input.programFolder = program.path();
        input.today = kToday;
        // The recalculation is off by default here, so prices stay exactly as each test sets them.
        input.switches.recalcPrices = false;
        sinks.report = [this](const QString& text) { notices << text; };
        sinks.phase = [this](const QString& text) { phases << text; };
        // Markups of parametr rows 1 to 4. A good priced 100 with its own markup 10 has a base of
        // 110. The four outputs are then 110×1.00=110, 110×1.05=115.5, 110×1.10=121 and
        // 110×1.20=132.
        const int markups[] = {0, 5, 10, 20};
        for (int id = 1; id <= 4; ++id)
            exec(QStringLiteral("UPDATE parametr SET Name_out = ?1, Nacen_out = ?2 WHERE Id = ?3"),
                 {QStringLiteral("Цена %1").arg(id), markups[id - 1], id});
    }
    // A > B > C and A > D, with goods in C and D.
    void makeCatalogue()
    {
        // Codes 1 to 5 are groups. Group 5 holds nothing but is still counted in the output table.
        // Goods 11 to 14 go to group 3 and good 20 to group 4.
        addGroup(1, 0, 1, QStringLiteral("Бытовая техника"));
        addGroup(2, 1, 1, QStringLiteral("Кухня"));
        addGroup(3, 2, 1, QStringLiteral("Чайники"));
        addGroup(4, 1, 2, QStringLiteral("Уборка"));
        addGroup(5, 0, 2, QStringLiteral("Пустая"));
        int code = 10;
        // The goods are added out of alphabetical order and in mixed case, so the output order has
        // to come from the run's own sorting.
        for (const char* name : {"яблоко", "Арбуз", "ёлка", "банан"})
            addGood(++code, 3, QString::fromUtf8(name), 100, 10);
        // A twelve-character article, longer than the DBF field takes, which makes the cut-article
        // notice appear.
        addGood(20, 4, QStringLiteral("Пылесос"), 100, 10, false, QStringLiteral("ABCDEFGHIJKL"));
    }
    ExportRunResult run() { return RunExport(priceDb, orderDb, input, sinks); }
    // The Dates of every parametr row in Id order, comma-joined. A run that dates a row changes
    // just its own position in the string.
    QString dates() { return queryRows(priceDb, QStringLiteral("SELECT Dates FROM parametr ORDER BY Id")).join(u','); }

    QTemporaryDir program;
    ExportRunInput input;
    RunSinks sinks;
    QStringList notices;
    QStringList phases;
};

TEST_F(ExportRunTest, OutputPricesCarryBothMarkupsRounded)
{
    makeCatalogue();
    const ExportRunResult result = run();
    EXPECT_EQ(result.priceOut.groups, 5);
    EXPECT_EQ(result.priceOut.goods, 5);
    EXPECT_EQ(queryRows(priceDb, QStringLiteral("SELECT DISTINCT Price_1, Price_2, Price_3, Price_4 FROM Price_Out")),
              QStringList{QStringLiteral("110.0|115.5|121.0|132.0")});
    EXPECT_EQ(phases, QStringList{kPhasePrepare});
    EXPECT_TRUE(notices.isEmpty());

    // A missing row of parametr is markup 0.
    exec(QStringLiteral("DELETE FROM parametr WHERE Id = 4"));
    run();
    EXPECT_EQ(queryRows(priceDb, QStringLiteral("SELECT DISTINCT Price_4 FROM Price_Out")),
              QStringList{QStringLiteral("110.0")});
}

TEST_F(ExportRunTest, GoodsEnterInAlphabeticalOrderWithTheNamesOfTheirLevels)
{
    makeCatalogue();
    run();
    EXPECT_EQ(queryRows(priceDb, QStringLiteral("SELECT Tovar, NameKat0, NameKat1, NameKat2, NameKat3 FROM Price_Out "
                                                "ORDER BY ID")),
              (QStringList{"Арбуз|Бытовая техника|Кухня|Чайники|", "банан|Бытовая техника|Кухня|Чайники|",
                           "ёлка|Бытовая техника|Кухня|Чайники|", "яблоко|Бытовая техника|Кухня|Чайники|",
                           // D follows C: C's name does not carry over.
                           "Пылесос|Бытовая техника|Уборка||"}));
}

TEST_F(ExportRunTest, LevelsBelowTheTenthShareTheLastName)
{
    // Eleven groups nested one below the other, with one good at each level. NameKat0 to NameKat9
    // give ten columns, so level 10 and level 11 both land in NameKat9. The level-9 good leaves
    // that column empty.
    for (int level = 1; level <= 11; ++level) {
        addGroup(level, level - 1, 1, QStringLiteral("Уровень %1").arg(level));
        addGood(100 + level, level, QStringLiteral("Товар %1").arg(level));
    }
    run();
    const QStringList rows = queryRows(
        priceDb, QStringLiteral("SELECT Tovar, NameKat0, NameKat8, NameKat9 FROM Price_Out ORDER BY ID"));
    ASSERT_EQ(rows.size(), 11);
    EXPECT_EQ(rows.at(0), QStringLiteral("Товар 1|Уровень 1||"));
    EXPECT_EQ(rows.at(8), QStringLiteral("Товар 9|Уровень 1|Уровень 9|"));
    EXPECT_EQ(rows.at(9), QStringLiteral("Товар 10|Уровень 1|Уровень 9|Уровень 10"));
    EXPECT_EQ(rows.at(10), QStringLiteral("Товар 11|Уровень 1|Уровень 9|Уровень 11"));
}

TEST_F(ExportRunTest, EachSwitchDatesItsOwnRowOnly)
{
    makeCatalogue();
    run();
    EXPECT_EQ(dates(), QStringLiteral("0,0,0,0,0,0"));
    // With every output switch off, not even the default folders are made.
    EXPECT_TRUE(QDir(program.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());

    const QString day = QString::number(today());
    input.switches.dbf = true;
    run();
    EXPECT_EQ(dates(), QStringLiteral("0,%1,0,0,0,0").arg(day));

    // The price list without its template is not saved: row 1 keeps its date.
    input.switches = {};
    input.switches.recalcPrices = false;
    input.switches.priceList = true;
    EXPECT_FALSE(run().priceListSaved);
    EXPECT_EQ(dates(), QStringLiteral("0,%1,0,0,0,0").arg(day));
    ASSERT_TRUE(QFile::copy(QStringLiteral(VELMORA_PROGRAM_DIR "/Price-List.xlsx"),
                            program.filePath(QStringLiteral("Price-List.xlsx"))));
    EXPECT_TRUE(run().priceListSaved);
    EXPECT_EQ(dates(), QStringLiteral("%1,%1,0,0,0,0").arg(day));

    input.switches.priceList = false;
    input.switches.managersDatabase = true;
    input.switches.recalcPrices = true;
    run();
    EXPECT_EQ(dates(), QStringLiteral("%1,%1,%1,0,0,0").arg(day));
    // The recalculation runs before the output table is prepared, and that happens before the
    // managers' database is written.
    EXPECT_EQ(phases.mid(phases.size() - 3), (QStringList{kPhaseRecalc, kPhasePrepare, kPhaseManagers}));
}

TEST_F(ExportRunTest, TheRecalculationsReportIsToldBeforeAnyFileIsWritten)
{
    makeCatalogue();
    // A supplier whose offer dates from 30 days back, for the recalculation to drop as stale.
    addSupplier(QStringLiteral("Старый"), true, today() - 30);
    addOffer(11, QStringLiteral("Старый"), 90, today() - 30);
    QStringList events;
    // Phases and reports go into one list, so the test checks how they interleave, not just what
    // each one contains.
    sinks.phase = [&events](const QString& text) { events << text; };
    sinks.report = [&events](const QString& text) { events << text; };
    input.switches.recalcPrices = true;
    input.switches.dbf = true;
    const ExportRunResult result = run();
    ASSERT_TRUE(result.recalc.has_value());
    // The stale offer is dropped; the five goods priced 100 lose their price.
    EXPECT_EQ(events, (QStringList{kPhaseRecalc,
                                   QStringLiteral("Пересчет цен: удалено устаревших предложений поставщиков - 1, "
                                                  "товаров осталось без цены - 5"),
                                   kPhasePrepare, kPhaseDbf, cutArticlesMessage(1), writtenFileLine(result.dbfPath)}));
}

TEST_F(ExportRunTest, PriceDbfIsReadBackWithItsOwnCodePage)
{
    makeCatalogue();
    input.switches.dbf = true;
    const ExportRunResult result = run();
    // The default folder is made under the program folder, and the file name is fixed.
    EXPECT_EQ(result.dbfPath, program.path() + QStringLiteral("/База DBF/price.dbf"));
    ASSERT_TRUE(result.dbf.has_value());
    EXPECT_EQ(result.dbf->records, 5);
    EXPECT_EQ(result.dbf->cutArticles, 1);
    EXPECT_EQ(notices, (QStringList{cutArticlesMessage(1), writtenFileLine(result.dbfPath)}));

    const QJsonObject dbf = readDbf(result.dbfPath);
    EXPECT_EQ(dbf.value(QStringLiteral("encoding")).toString(), QStringLiteral("cp1251"));
    const QJsonArray records = dbf.value(QStringLiteral("records")).toArray();
    ASSERT_EQ(records.size(), 5);
    const QJsonObject first = records.at(0).toObject();
    // Records follow the table's alphabetical order, so Арбуз (code 12) comes first.
    EXPECT_EQ(first.value(QStringLiteral("ART")).toString(), QStringLiteral("A12"));
    EXPECT_EQ(first.value(QStringLiteral("NAME")).toString(), QStringLiteral("Арбуз"));
    EXPECT_EQ(first.value(QStringLiteral("GROUP1")).toString(), QStringLiteral("Бытовая техника"));
    EXPECT_EQ(first.value(QStringLiteral("GROUP3")).toString(), QStringLiteral("Чайники"));
    const QJsonObject last = records.at(4).toObject();
    // The twelve-character article is cut to nine, ABCDEFGHI.
    EXPECT_EQ(last.value(QStringLiteral("ART")).toString(), QStringLiteral("ABCDEFGHI"));
    EXPECT_EQ(last.value(QStringLiteral("GROUP2")).toString(), QStringLiteral("Уборка"));
    EXPECT_EQ(last.value(QStringLiteral("GROUP3")).toString(), QString());
    EXPECT_EQ(dbf.value(QStringLiteral("fields")).toArray().size(), 12);
}

TEST_F(ExportRunTest, ManagersDatabaseIsReadByTheStockShell)
{
    // The check needs an independent sqlite3 shell, and the test is skipped where the shell is
    // missing.
    if (!haveSqliteShell(QStringLiteral(VELMORA_SQLITE3_SHELL)))
        GTEST_SKIP() << "no sqlite3 shell";
    makeCatalogue();
    addOffer(11, QStringLiteral("Альфа"), 99, today(), QStringLiteral("есть"));
    // The stored name ends in .mdb, but the file is written as .sqlite in the default "База
    // Access" folder.
    exec(QStringLiteral("UPDATE parametr SET FileName = 'Менеджеры.mdb' WHERE Id = 3"));
    input.switches.managersDatabase = true;
    const ExportRunResult result = run();
    EXPECT_EQ(result.managersPath, program.path() + QStringLiteral("/База Access/Менеджеры.sqlite"));
    const auto shell = [&](const char* sql) {
        return sqliteShell(QStringLiteral(VELMORA_SQLITE3_SHELL), result.managersPath, QString::fromUtf8(sql)).trimmed();
    };
    EXPECT_EQ(shell("PRAGMA integrity_check"), QStringLiteral("ok"));
    EXPECT_EQ(shell("SELECT group_concat(name, ' ') FROM (SELECT name FROM sqlite_master WHERE type = 'table' "
                    "AND name <> 'sqlite_sequence' ORDER BY name)"),
              QStringLiteral("Parametr Price_main Svod Tovar_tree Zakaz"));
    EXPECT_EQ(shell("SELECT Tovar, Price_2, Kategor FROM Price_main ORDER BY rowid LIMIT 1"),
              QStringLiteral("Арбуз|115.5|3"));
    EXPECT_EQ(shell("SELECT count(*) FROM Price_main"), QStringLiteral("5"));
    // Only the offer added in this test is present, copied with its price and its Obrab flag.
    EXPECT_EQ(shell("SELECT Postavshik, Price, Obrab FROM Svod"), QStringLiteral("Альфа|99.0|True"));
    EXPECT_EQ(shell("SELECT count(*) FROM Tovar_tree"), QStringLiteral("5"));
    EXPECT_EQ(shell("SELECT count(*) FROM Zakaz"), QStringLiteral("0"));
    EXPECT_EQ(shell("SELECT Dates FROM Parametr WHERE Id = 3"), QString::number(today()));
    EXPECT_EQ(shell("SELECT count(*) FROM Parametr"), QStringLiteral("6"));
    // No temporary is left beside the finished database.
    EXPECT_FALSE(QFileInfo::exists(result.managersPath + QStringLiteral(".part")));

    // A blank name gives the default one.
    exec(QStringLiteral("UPDATE parametr SET FileName = ' ' WHERE Id = 3"));
    EXPECT_EQ(run().managersPath, program.path() + QStringLiteral("/База Access/База для менеджеров.sqlite"));
}

TEST_F(ExportRunTest, CatalogueWorkbookIsReadBackByOpenpyxl)
{
    makeCatalogue();
    // An .xls name is written as .xlsx.
    exec(QStringLiteral("UPDATE parametr SET FileName = 'Товары.xls' WHERE Id = 1"));
    input.switches.catalogue = true;
    const ExportRunResult result = run();
    EXPECT_EQ(result.cataloguePath, program.path() + QStringLiteral("/Каталог Excel/Товары.xlsx"));
    ASSERT_TRUE(result.catalogue.has_value());
    // Three level columns, since the deepest good sits in the third level (A > B > C).
    EXPECT_EQ(result.catalogue->levels, 3);
    const QJsonObject sheet = readXlsx(result.cataloguePath).value(QStringLiteral("sheets")).toArray().at(0).toObject();
    EXPECT_EQ(sheet.value(QStringLiteral("name")).toString(), QStringLiteral("Каталог"));
    const QJsonObject cells = sheet.value(QStringLiteral("cells")).toObject();
    const auto value = [&](const char* cell) { return cells.value(QLatin1String(cell)).toObject().value(QStringLiteral("value")); };
    EXPECT_EQ(value("A1").toString(), QStringLiteral("Каталог от:05.03.2024"));
    EXPECT_EQ(sheet.value(QStringLiteral("merges")).toArray().at(0).toString(), QStringLiteral("A1:J1"));
    QStringList header;
    for (const char* cell : {"A3", "B3", "C3", "D3", "E3", "F3", "G3", "H3", "I3", "J3"})
        header << value(cell).toString();
    EXPECT_EQ(header.join(u'|'),
              QStringLiteral("Категория|Группа|Подгруппа|Артикул|Наименование|Цена 1|Цена 2|Цена 3|Цена 4|Гарантия"));
    EXPECT_EQ(value("E4").toString(), QStringLiteral("Арбуз"));
    EXPECT_EQ(value("G4").toDouble(), 115.5);
    // Row 8 is Пылесос, two levels deep, so the third level column stays empty. The filter spans
    // header row 3 through the five goods in rows 4 to 8.
    EXPECT_EQ(value("C8").toString(), QString());
    EXPECT_EQ(value("B8").toString(), QStringLiteral("Уборка"));
    EXPECT_EQ(sheet.value(QStringLiteral("autofilter")).toString(), QStringLiteral("A3:J8"));
    const QJsonObject widths = sheet.value(QStringLiteral("widths")).toObject();
    EXPECT_NEAR(widths.value(QStringLiteral("E")).toDouble(), 65, 1); // the writer adds the cell padding
    const QJsonObject price = cells.value(QStringLiteral("G4")).toObject();
    // Prices are stored with the text number format "@", yet openpyxl still reads G4 as the number
    // 115.5.
    EXPECT_EQ(price.value(QStringLiteral("numberFormat")).toString(), QStringLiteral("@"));
    EXPECT_EQ(price.value(QStringLiteral("font")).toObject().value(QStringLiteral("size")).toDouble(), 8);
}

TEST_F(ExportRunTest, CatalogueWithoutGroupNamesHasOneLevelColumn)
{
    // A group with no name gives one level column, so Артикул moves to B3.
    addGroup(1, 0, 1, QString());
    addGood(1, 1, QStringLiteral("Товар"), 10);
    input.switches.catalogue = true;
    const ExportRunResult result = run();
    EXPECT_EQ(result.catalogue->levels, 1);
    EXPECT_EQ(result.cataloguePath, program.path() + QStringLiteral("/Каталог Excel/Каталог.xlsx"));
    const QJsonObject cells = readXlsx(result.cataloguePath)
                                  .value(QStringLiteral("sheets")).toArray().at(0).toObject()
                                  .value(QStringLiteral("cells")).toObject();
    EXPECT_EQ(cells.value(QStringLiteral("B3")).toObject().value(QStringLiteral("value")).toString(),
              QStringLiteral("Артикул"));
}

TEST_F(ExportRunTest, AFolderThatCannotBeMadeStopsTheRunWithItsName)
{
    makeCatalogue();
    // A regular file under the folder's name makes the folder impossible to create.
    QFile blocker(program.filePath(QStringLiteral("База DBF")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    input.switches.dbf = true;
    try {
        run();
        FAIL() << "no error";
    } catch (const OutputError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Невозможно создать директорию ") + program.path()
                                   + QStringLiteral("/База DBF/"));
    }
    // The failure comes before any file is written, so no row is dated.
    EXPECT_EQ(dates(), QStringLiteral("0,0,0,0,0,0"));
}

TEST_F(ExportRunTest, AFileAnotherProgramHoldsIsLeftWhole)
{
    makeCatalogue();
    input.switches.dbf = true;
    const QString path = run().dbfPath;
    // Marks row 2 and renames every good, so a successful rewrite would change both the date and
    // the bytes.
    exec(QStringLiteral("UPDATE parametr SET Dates = 1 WHERE Id = 2"));
    exec(QStringLiteral("UPDATE price_main SET Tovar = 'Другое'"));
    const QByteArray before = readBytes(path);
    {
        QFile held(path);
        ASSERT_TRUE(held.open(QIODevice::ReadOnly));
        // A shared lock with LOCK_NB taken from outside. The run has to fail rather than replace
        // the file under the holder.
        ASSERT_EQ(::flock(held.handle(), LOCK_SH | LOCK_NB), 0);
        try {
            run();
            FAIL() << "no error";
        } catch (const ED& e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("Файл price.dbf невозможно открыть в монопольном")))
                << e.message().toStdString();
        }
    }
    EXPECT_EQ(readBytes(path), before);
    EXPECT_EQ(dates(), QStringLiteral("0,1,0,0,0,0"));
}

TEST_F(ExportRunTest, AFailureInTheMiddleOfTheCopyKeepsTheOldManagersDatabase)
{
    makeCatalogue();
    input.switches.managersDatabase = true;
    const QString path = run().managersPath;
    const QByteArray before = readBytes(path);
    exec(QStringLiteral("UPDATE parametr SET Dates = 1 WHERE Id = 3"));
    // Five steps of the output table (one a group), then the copy's offers,
    // and the failure with its groups.
    FailingBar bar(7);
    sinks.progress = &bar;
    EXPECT_THROW(run(), std::runtime_error);
    EXPECT_EQ(readBytes(path), before);
    EXPECT_EQ(everythingBelow(QFileInfo(path).path()), QStringList{QFileInfo(path).fileName()}) << "no temporary left";
    EXPECT_EQ(dates(), QStringLiteral("0,0,1,0,0,0"));
    EXPECT_EQ(priceDb.scalar(QStringLiteral("SELECT count(*) FROM pragma_database_list WHERE name = 'managers'")).toInt(),
              0);
}

// The folders the export parameters set take the files (an absolute one as
// it stands, a relative one under the program folder); the default folders
// are not made. Each file reads for other users under umask 022.
TEST_F(ExportRunTest, EachFileGoesToTheFolderTheParametersSet)
{
    makeCatalogue();
    QTemporaryDir elsewhere;
    // Row 2 gets an absolute path with a trailing slash, row 3 a relative one and row 1 an
    // absolute one without the slash. Each form must resolve to the same kind of folder.
    exec(QStringLiteral("UPDATE parametr SET Path = ?1 WHERE Id = 2"), {elsewhere.filePath(QStringLiteral("1С")) + u'/'});
    exec(QStringLiteral("UPDATE parametr SET Path = 'Менеджеры' WHERE Id = 3"));
    exec(QStringLiteral("UPDATE parametr SET Path = ?1 WHERE Id = 1"), {elsewhere.filePath(QStringLiteral("Каталоги"))});
    input.switches.dbf = input.switches.managersDatabase = input.switches.catalogue = true;
    const ExportRunResult result = [this] {
        // The umask holds only inside this lambda and is restored once run() returns. Mode 0644
        // then shows the files are created with 0666 masked by 022.
        const UmaskFor underMask(022);
        return run();
    }();
    EXPECT_EQ(result.dbfPath, elsewhere.filePath(QStringLiteral("1С/price.dbf")));
    EXPECT_EQ(result.managersPath, program.filePath(QStringLiteral("Менеджеры/База для менеджеров.sqlite")));
    EXPECT_EQ(result.cataloguePath, elsewhere.filePath(QStringLiteral("Каталоги/Каталог.xlsx")));
    for (const QString& path : {result.dbfPath, result.managersPath, result.cataloguePath}) {
        EXPECT_TRUE(QFileInfo(path).isFile()) << path.toStdString();
        EXPECT_EQ(modeOf(path), 0644u) << path.toStdString();
    }
    for (const char* folder : {"База DBF", "База Access", "Каталог Excel"})
        EXPECT_FALSE(QFileInfo::exists(program.filePath(QString::fromUtf8(folder)))) << folder;
    EXPECT_EQ(readDbf(result.dbfPath).value(QStringLiteral("records")).toArray().size(), 5);
}

// A catalogue without goods makes no file and keeps the output table.
TEST_F(ExportRunTest, ACatalogueWithoutGoodsWritesNothing)
{
    makeCatalogue();
    input.switches.dbf = true;
    const QString path = run().dbfPath;
    const QByteArray before = readBytes(path);
    // The table is kept to confirm that a run with no goods leaves Price_Out unchanged.
    const QStringList table = queryRows(priceDb, QStringLiteral("SELECT * FROM Price_Out ORDER BY ID"));
    exec(QStringLiteral("DELETE FROM price_main"));
    notices.clear();
    const ExportRunResult result = run();
    EXPECT_EQ(result.priceOut.goods, 0);
    EXPECT_EQ(notices, QStringList{QStringLiteral("В каталоге нет ни одного товара: файлы экспорта не созданы.")});
    EXPECT_EQ(readBytes(path), before);
    EXPECT_EQ(queryRows(priceDb, QStringLiteral("SELECT * FROM Price_Out ORDER BY ID")), table);
}

// The run stopped at the user's request in any of its steps: every output
// file byte for byte as it was, the parametr dates too, nothing left beside
// the files; stopped in the recalculation, every price as it was as well.
TEST_F(ExportRunTest, AStopInAnyStepLeavesEveryOutputFileAsItWas)
{
    makeCatalogue();
    addSupplier(QStringLiteral("Альфа"));
    // Every good gets an offer, so the recalculation has prices to change.
    for (qint64 good : {11, 12, 13, 14, 20})
        addOffer(good, QStringLiteral("Альфа"), 90 + good);
    ASSERT_TRUE(QFile::copy(QStringLiteral(VELMORA_PROGRAM_DIR "/Price-List.xlsx"),
                            program.filePath(QStringLiteral("Price-List.xlsx"))));
    // Every switch is on, so the run passes through all six phases checked below.
    input.switches = {true, true, true, true, true};
    const ExportRunResult first = run();
    ASSERT_TRUE(first.priceListSaved);
    const QStringList outputs{first.dbfPath, first.managersPath, first.priceListPath, first.cataloguePath};
    // A later catalogue, so that a file the stopped run put in place would
    // differ from the old one.
    exec(QStringLiteral("UPDATE price_main SET Tovar = Tovar || ' новый'"));
    exec(QStringLiteral("UPDATE svod SET Price = Price - 10"));
    // Sets all six rows to 7, so any row dated by a stopped run shows up.
    exec(QStringLiteral("UPDATE parametr SET Dates = 7"));
    std::map<QString, QByteArray> before;
    for (const QString& path : outputs)
        before[path] = readBytes(path);
    const QStringList prices = queryRows(priceDb, QStringLiteral("SELECT Code, PriceBase, Price_1 FROM price_main ORDER BY Code"));

    for (const QString& at : {kPhaseRecalc, kPhasePrepare, kPhaseDbf, kPhaseManagers, kPhasePriceList, kPhaseCatalogue}) {
        SCOPED_TRACE(at.trimmed().toStdString());
        bool stop = false;
        // Sets the flag once the chosen phase is announced and never clears it. Every later stop
        // check then sees the request, and the run throws RunStopped.
        sinks.phase = [&stop, at](const QString& text) { stop = stop || text == at; };
        sinks.stopRequested = [&stop] { return stop; };
        EXPECT_THROW(run(), RunStopped);
        for (const QString& path : outputs) {
            EXPECT_EQ(readBytes(path), before[path]) << path.toStdString();
            EXPECT_EQ(everythingBelow(QFileInfo(path).path()), QStringList{QFileInfo(path).fileName()})
                << "nothing beside " << path.toStdString();
        }
        EXPECT_EQ(dates(), QStringLiteral("7,7,7,7,7,7"));
        // The recalculation is the only phase checked for prices, because it is the one that
        // rewrites price_main.
        if (at == kPhaseRecalc) {
            EXPECT_EQ(queryRows(priceDb, QStringLiteral("SELECT Code, PriceBase, Price_1 FROM price_main ORDER BY Code")),
                      prices);
        }
    }
}

// What a killed run left beside its outputs (a temporary of the program's
// name that nobody claims, with the journal of a database) goes with the
// next run; a temporary another run still writes and every file of another
// name stay.
TEST_F(ExportRunTest, ARunRemovesTheLeftoversOfKilledRunsAndNothingElse)
{
    makeCatalogue();
    input.switches.dbf = true;
    input.switches.managersDatabase = true;
    input.switches.catalogue = true;
    const ExportRunResult first = run();
    const QStringList outputs{first.dbfPath, first.managersPath, first.cataloguePath};
    QStringList left, kept;
    std::vector<std::unique_ptr<TemporaryClaim>> writing;
    for (const QString& output : outputs) {
        // Unclaimed temporaries of the output's name with their journal must be removed. The
        // claimed temporary, the .bak and the .part.old name must stay. The loop over left and
        // kept reopens the earlier outputs' files as well, which only truncates them.
        left << output + QStringLiteral(".AbC123.part") << output + QStringLiteral(".AbC123.part-wal");
        kept << output + QStringLiteral(".Held12.part") << output + QStringLiteral(".bak")
             << output + QStringLiteral(".AbC123.part.old");
        for (const QString& path : left + kept)
            QFile(path).open(QIODevice::WriteOnly);
        // The claims live in the vector until the test ends, so they are still held while the
        // second run looks for leftovers.
        writing.push_back(std::make_unique<TemporaryClaim>(output + QStringLiteral(".Held12.part")));
        ASSERT_TRUE(writing.back()->isHeld());
    }
    run();
    for (const QString& path : left)
        EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();
    for (const QString& path : kept)
        EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
}

} // namespace
