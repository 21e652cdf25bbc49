// The load queue panel with its real thread, loader and exports.
#include "loader_test_support.h"
#include "../common/small_disk.h"

#include "platform/files/cp1251.h"
#include "platform/files/ini_file.h"
#include "storage/goods_search_index.h"
#include "suppliers/exports/price_list_export.h"
#include "suppliers/loader/load_queue_panel.h"
#include "suppliers/loader/price_list_load_thread.h"
#include "suppliers/loader/price_list_loader.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>

#include <sqlite3.h>

#include <optional>

namespace velmora::loader::test {
namespace {

using velmora::testing::SmallDisk;

// A disk that fills up: every connection opened to the database at `path`
// while this lives (the load thread's own among them) lets it grow to
// `pages` pages only (PRAGMA max_page_count), and a write past them fails
// as on a full disk.
class PageLimit {
public:
    PageLimit(const QString& path, qint64 pages)
    {
        path_() = QFileInfo(path).canonicalFilePath();
        pages_() = pages;
        sqlite3_auto_extension(reinterpret_cast<void (*)()>(&apply));
    }
    ~PageLimit() { sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&apply)); }
    PageLimit(const PageLimit&) = delete;
    PageLimit& operator=(const PageLimit&) = delete;

private:
    static QString& path_()
    {
        static QString path;
        return path;
    }
    static qint64& pages_()
    {
        static qint64 pages = 0;
        return pages;
    }
    static int apply(sqlite3* db, const char**, const sqlite3_api_routines*)
    {
        const char* file = sqlite3_db_filename(db, "main");
        if (file && QFileInfo(QString::fromUtf8(file)).canonicalFilePath() == path_())
            sqlite3_exec(db, QByteArray("PRAGMA max_page_count = " + QByteArray::number(pages_())).constData(), nullptr,
                         nullptr, nullptr);
        return SQLITE_OK;
    }
};

QApplication& App()
{
    static int argc = 1;
    static char name[] = "loader_thread_test";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    return app;
}

SheetSetup Sheet(const QString& sheetName)
{
    SheetSetup sheet;
    sheet.sheetName = sheetName;
    sheet.columnArt = 1;
    sheet.columnTovar = 2;
    sheet.columnPrice = 3;
    sheet.valuta = CurrencyRUB;
    return sheet;
}

// Three lists in a temporary folder: "Первый" and "Третий" read copies of
// the xlsx fixture, "Второй" a file that is no workbook.
class ThreeLists : public ::testing::Test {
protected:
    void SetUp() override
    {
        App();
        workbook = dbs.dir.filePath(QStringLiteral("prices/cases.xlsx"));
        QDir().mkpath(dbs.dir.filePath(QStringLiteral("prices")));
        ASSERT_TRUE(QFile::copy(TestDataPath(QStringLiteral("loader_cases.xlsx")), workbook));
        const QString broken = dbs.dir.filePath(QStringLiteral("prices/broken.xlsx"));
        QFile f(broken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a workbook");
        f.close();
        AddPriceList(dbs.price, first, workbook);
        AddSheet(dbs.price, first, Sheet(QStringLiteral("round")));
        AddPriceList(dbs.price, second, broken);
        AddSheet(dbs.price, second, Sheet(QStringLiteral("Лист1")));
        AddPriceList(dbs.price, third, workbook);
        AddSheet(dbs.price, third, Sheet(QStringLiteral("sep")));
        ini = dbs.dir.filePath(QStringLiteral("SetupUser.ini"));
        ASSERT_TRUE(WriteIniString(ini, QStringLiteral("SetupUsers"), QStringLiteral("0"), QStringLiteral("Export_CSV")));
    }

    LoadQueueEnvironment Environment()
    {
        LoadQueueEnvironment env;
        env.pricePath = dbs.pricePath;
        env.orderPath = dbs.orderPath;
        env.userIniPath = ini;
        env.programFolder = QStringLiteral(VELMORA_PROGRAM_DIR);
        env.priceDb = &dbs.price;
        env.orderDb = &dbs.order;
        env.rates = [] { return TestRates(); };
        env.ask = [](const QString&) { return true; };
        env.pauses = {0, 0, 0};
        return env;
    }

    // Starts the run and collects the status texts until the thread ends.
    QStringList RunToEnd(LoadQueuePanel& panel, const std::function<void(const QString&)>& onStatus = {})
    {
        QStringList statuses;
        QObject::connect(&panel, &LoadQueuePanel::statusChanged, &panel, [&](const QString& status, const QString&) {
            statuses << status;
            if (onStatus)
                onStatus(status);
        });
        QSignalSpy finished(&panel, &LoadQueuePanel::loadRunFinished);
        panel.Button_LoadPriceClick();
        EXPECT_TRUE(panel.isLoadRunning());
        EXPECT_TRUE(finished.wait(120000));
        return statuses;
    }

    QPushButton* Button(LoadQueuePanel& panel) { return panel.findChild<QPushButton*>(QStringLiteral("Button_LoadPrice")); }

    // The first list reads a generated workbook of `rows` offers instead.
    void FirstListReadsLargeFile(int rows)
    {
        const QString large = dbs.dir.filePath(QStringLiteral("prices/large.xlsx"));
        WriteLargeXlsx(large, rows, QStringLiteral("round"));
        db::Statement update =
            dbs.price.prepare(QStringLiteral("UPDATE AllPostavSetup SET Path = ?1 WHERE Postavshik = ?2"));
        update.bindText(1, large).bindText(2, first);
        update.execute();
    }

    TestDatabases dbs;
    QString workbook;
    QString ini;
    const QString first = QStringLiteral("Первый");
    const QString second = QStringLiteral("Второй");
    const QString third = QStringLiteral("Третий");
};

TEST_F(ThreeLists, BrokenMiddleListIsReportedKeptAndNotExported)
{
    InsertOffers(dbs.price, second, 4);
    LoadQueuePanel panel(Environment());
    panel.setQueueNames({first, second, third});
    const QStringList statuses = RunToEnd(panel);

    EXPECT_EQ(ReadOffers(dbs.price, first).size(), 3u);
    EXPECT_EQ(ReadOffers(dbs.price, second).size(), 4u) << "its old offers";
    EXPECT_EQ(ReadOffers(dbs.price, third).size(), 3u);
    // Each list's offers went into the search index after it.
    EXPECT_FALSE(supplierGoodsIndexPendingAbove(dbs.price));
    // And its pages from the write-ahead log into the database file: the
    // file alone holds them.
    const QString fileAlone = dbs.dir.filePath(QStringLiteral("file-alone.vdb"));
    ASSERT_TRUE(QFile::copy(dbs.pricePath, fileAlone));
    {
        db::Connection copy(fileAlone);
        EXPECT_EQ(ReadOffers(copy, first).size(), 3u);
        EXPECT_EQ(ReadOffers(copy, third).size(), 3u);
    }
    bool reported = false;
    for (const QString& s : statuses)
        reported |= s.startsWith(QStringLiteral("Загрузка прайс-листов:  2 из 3     #####  Не удалось прочитать прайс-лист Второй"));
    EXPECT_TRUE(reported) << statuses.join(u'\n').toStdString();
    // Where the exports of the others went follows.
    EXPECT_EQ(statuses.last(), QStringLiteral("Загружено 2 из 3, с ошибками: Второй    Папка: ") +
                                   dbs.dir.filePath(QStringLiteral("prices/Export")));
    EXPECT_EQ(Button(panel)->text(), kStartLoadCaption);
    EXPECT_TRUE(QFile::exists(dbs.dir.filePath(QStringLiteral("prices/Export/Третий.xlsx"))));
    EXPECT_FALSE(QFile::exists(dbs.dir.filePath(QStringLiteral("prices/Export/Второй.xlsx"))));
    EXPECT_TRUE(Button(panel)->isEnabled());
    EXPECT_FALSE(panel.isLoadRunning());

    // The post-load workbook of the first list, read back by openpyxl.
    const QString exported = dbs.dir.filePath(QStringLiteral("prices/Export/Первый.xlsx"));
    ASSERT_TRUE(QFile::exists(exported));
    const QString rows = RunPython(QStringLiteral(R"(
import sys, openpyxl
sheet = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
print(sheet["B1"].value)
for row in sheet.iter_rows(min_row=5, values_only=True):
    print("%s|%s|%s" % row[:3])
)"), {exported});
    EXPECT_EQ(rows, QStringLiteral("Первый\nD-1|Половина|10.5\nD-2|Три знака|10.13\nD-3|Сотни|1234\n"));
}

// A list longer than a workbook takes: the export after the queue writes
// what fits and tells the user how many goods it left out.
TEST_F(ThreeLists, GoodsCutFromTheWorkbookAfterTheQueueAreReported)
{
    const QString csv = dbs.dir.filePath(QStringLiteral("prices/long.csv"));
    {
        QFile f(csv);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        QByteArray rows;
        for (int i = 1; i <= exports::kMaxWorkbookRows + 2; ++i)
            rows += "A" + QByteArray::number(i) + ";Item " + QByteArray::number(i) + ";10\r\n";
        f.write(rows);
    }
    const QString name = QStringLiteral("Длинный");
    AddPriceList(dbs.price, name, csv);
    AddSheet(dbs.price, name, Sheet(QStringLiteral("long")));
    QStringList informed;
    LoadQueueEnvironment env = Environment();
    env.inform = [&informed](const QString& text) { informed << text; };
    LoadQueuePanel panel(env);
    panel.setQueueNames({name});
    RunToEnd(panel);
    QCoreApplication::processEvents();
    EXPECT_EQ(informed, QStringList{name + QStringLiteral(": Не выгружено товаров: 2 (в одном прайс-листе Excel не больше 65528 строк)")});
    EXPECT_TRUE(QFile::exists(dbs.dir.filePath(QStringLiteral("prices/Export/Длинный.xlsx"))));
}

TEST_F(ThreeLists, CsvSwitchWritesWindows1251Files)
{
    ASSERT_TRUE(WriteIniString(ini, QStringLiteral("SetupUsers"), QStringLiteral("1"), QStringLiteral("Export_CSV")));
    LoadQueuePanel panel(Environment());
    panel.setQueueNames({first, second, third});
    QSignalSpy repricing(&panel, &LoadQueuePanel::repricingRequested);
    const QStringList statuses = RunToEnd(panel);
    EXPECT_EQ(statuses.last(), QStringLiteral("Загружено 2 из 3, с ошибками: Второй    Папка: ") +
                                   dbs.dir.filePath(QStringLiteral("prices/Export")));
    EXPECT_FALSE(QFile::exists(dbs.dir.filePath(QStringLiteral("prices/Export/Второй.csv"))));
    QCoreApplication::processEvents();
    EXPECT_EQ(repricing.count(), 1);

    QFile csv(dbs.dir.filePath(QStringLiteral("prices/Export/Третий.csv")));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    EXPECT_EQ(decodeCp1251(csv.readAll()),
              QStringLiteral("S-1;Тысячи точкой;\"1234,5\"\r\nS-2;Тысячи запятой;\"1234,5\"\r\nS-3;Запятая;\"12,5\"\r\n"));
}

TEST_F(ThreeLists, StopAfterTheFirstListEndsTheRunAfterIt)
{
    // A first list large enough to be still loading when the stop arrives.
    FirstListReadsLargeFile(60000);

    LoadQueuePanel panel(Environment());
    panel.setQueueNames({first, second, third});
    TPriceListLoadSave* thread = nullptr;
    bool pressed = false;
    const QStringList statuses = RunToEnd(panel, [&](const QString& status) {
        if (!pressed && status.startsWith(QStringLiteral("Загрузка прайс-листов:  1 из 3"))) {
            pressed = true;
            thread = panel.loadThread();
            panel.Button_LoadPriceClick(); // stop
            EXPECT_EQ(Button(panel)->text(), kStartLoadCaption);
            EXPECT_FALSE(Button(panel)->isEnabled()) << "no second run while the first is ending";
            panel.Button_LoadPriceClick(); // refused: still the same run
            EXPECT_EQ(panel.loadThread(), thread);
        }
    });
    EXPECT_TRUE(pressed);
    EXPECT_EQ(statuses.last(), QStringLiteral("Загрузка файлов ОСТАНОВЛЕНА!      загружено 1 из 3 прайс-листов"));
    EXPECT_EQ(ReadOffers(dbs.price, first).size(), 60000u);
    EXPECT_EQ(ReadOffers(dbs.price, third).size(), 0u);
    EXPECT_FALSE(supplierGoodsIndexPendingAbove(dbs.price));
    EXPECT_FALSE(QFile::exists(dbs.dir.filePath(QStringLiteral("prices/Export/Первый.xlsx")))) << "no export after a stop";
    EXPECT_EQ(Button(panel)->text(), kStartLoadCaption);
    EXPECT_TRUE(Button(panel)->isEnabled());
}

// Where the disk fills: the engine's page limit on the price database
// alone, or a small file system of its own that holds both databases and
// the lists' files, and so their exports.
enum class FullDisk { PageLimit, SmallFileSystem };

class ADiskThatFills : public ThreeLists, public ::testing::WithParamInterface<FullDisk> {
protected:
    // Puts the databases and the lists' files on `folder`, the lists'
    // paths with them.
    void MoveOnto(const QString& folder)
    {
        {
            db::Statement paths =
                dbs.price.prepare(QStringLiteral("UPDATE AllPostavSetup SET Path = replace(Path, ?1, ?2)"));
            paths.bindText(1, dbs.dir.path()).bindText(2, folder);
            paths.execute();
        }
        dbs.price.close();
        dbs.order.close();
        QDir().mkpath(folder + QStringLiteral("/prices"));
        for (const QString& file : QDir(dbs.dir.filePath(QStringLiteral("prices"))).entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(dbs.dir.filePath(QStringLiteral("prices/") + file), folder + QStringLiteral("/prices/") + file));
        for (QString* path : {&dbs.pricePath, &dbs.orderPath}) {
            const QString moved = folder + u'/' + QFileInfo(*path).fileName();
            ASSERT_TRUE(QFile::copy(*path, moved));
            *path = moved;
        }
        dbs.price.open(dbs.pricePath);
        dbs.order.open(dbs.orderPath);
    }
};

// The disk fills while the first list loads: that list fails with the
// reason in Russian and keeps its old offers, the lists after it are tried
// (the third loads and is exported), and the run's end counts the first
// among the failed. The room the failed load took in the write-ahead log
// is given back: the third list and its export find the room there was
// before.
TEST_P(ADiskThatFills, DuringTheFirstListFailsItKeepsItsOffersAndTriesTheRest)
{
    FirstListReadsLargeFile(20000);
    InsertOffers(dbs.price, first, 5);
    QString home = dbs.dir.path();
    std::optional<PageLimit> pageLimit;
    std::optional<SmallDisk> disk;
    if (GetParam() == FullDisk::PageLimit) {
        // Room for the small lists, not for 20,000 offers.
        pageLimit.emplace(dbs.pricePath, dbs.price.scalar(QStringLiteral("PRAGMA page_count")).toLongLong() + 40);
    } else {
        home = dbs.dir.filePath(QStringLiteral("disk"));
        disk.emplace(home);
        if (!disk->mounted())
            GTEST_SKIP() << "no right to mount a file system here";
        ASSERT_NO_FATAL_FAILURE(MoveOnto(home));
        disk->leaveRoom(1 << 20);
    }

    LoadQueuePanel panel(Environment());
    panel.setQueueNames({first, second, third});
    const QStringList statuses = RunToEnd(panel);

    const QString failed = QStringLiteral("Загрузка прайс-листов:  1 из 3     #####  ") + DiskFullText(first) +
                           QStringLiteral("  #####  ");
    EXPECT_TRUE(statuses.contains(failed)) << statuses.join(u'\n').toStdString();
    EXPECT_EQ(DiskFullText(first), QStringLiteral("На диске нет места: прайс-лист Первый не загружен, его прежние "
                                                  "товары сохранены. Освободите место на диске и загрузите его снова"));
    for (const QString& status : statuses)
        EXPECT_FALSE(status.contains(QStringLiteral("full"))) << status.toStdString();
    EXPECT_EQ(ReadOffers(dbs.price, first).size(), 5u) << "its old offers";
    EXPECT_EQ(ReadOffers(dbs.price, third).size(), 3u) << "the later list loaded";
    EXPECT_EQ(statuses.last(), QStringLiteral("Загружено 1 из 3, с ошибками: Первый, Второй    Папка: ") + home +
                                   QStringLiteral("/prices/Export"));
    EXPECT_TRUE(QFile::exists(home + QStringLiteral("/prices/Export/Третий.xlsx")));
    EXPECT_EQ(Button(panel)->text(), kStartLoadCaption);
}

INSTANTIATE_TEST_SUITE_P(Disks, ADiskThatFills, ::testing::Values(FullDisk::PageLimit, FullDisk::SmallFileSystem),
                         [](const auto& info) {
                             return std::string(info.param == FullDisk::PageLimit ? "PageLimit" : "SmallFileSystem");
                         });

// The run reports its end (the button says "Загрузить прайс-листы") a
// moment before its thread has ended: a press then starts the next run
// once, rather than being taken for a stop of the run that is over.
TEST_F(ThreeLists, APressAsTheRunEndsStartsTheNextRunOnce)
{
    LoadQueueEnvironment env = Environment();
    LoadQueuePanel panel(env);
    panel.setQueueNames({first, third});
    QSignalSpy finished(&panel, &LoadQueuePanel::loadRunFinished);
    QStringList statuses;
    int pressedAtTheEnd = 0;
    QObject::connect(&panel, &LoadQueuePanel::statusChanged, &panel, [&](const QString& status, const QString&) {
        statuses << status;
        if (pressedAtTheEnd == 0 && panel.isLoadRunning() && Button(panel)->text() == kStartLoadCaption) {
            Button(panel)->click();
            Button(panel)->click();
            pressedAtTheEnd = 2;
        }
    });
    panel.Button_LoadPriceClick();
    ASSERT_TRUE(finished.wait(120000));
    ASSERT_EQ(pressedAtTheEnd, 2) << statuses.join(u'\n').toStdString();
    EXPECT_TRUE(panel.isLoadRunning()) << "the press started the next run";
    EXPECT_EQ(Button(panel)->text(), kStopLoadCaption);
    ASSERT_TRUE(finished.count() == 2 || finished.wait(120000));
    QCoreApplication::processEvents();
    EXPECT_FALSE(panel.isLoadRunning()) << "one run for the two presses";
    EXPECT_EQ(statuses.count(QStringLiteral("Загрузка прайс-листов:  1 из 2   ")), 2);
    EXPECT_EQ(Button(panel)->text(), kStartLoadCaption);
    EXPECT_TRUE(Button(panel)->isEnabled());
}

TEST_F(ThreeLists, StartsFromTheSelectedEntry)
{
    LoadQueuePanel panel(Environment());
    panel.setQueueNames({first, second, third});
    panel.findChild<QListWidget*>(QStringLiteral("ListBox_LoadPrice"))->setCurrentRow(2);
    const QStringList statuses = RunToEnd(panel);
    EXPECT_TRUE(statuses.contains(QStringLiteral("Загрузка прайс-листов:  1 из 1   ")));
    EXPECT_EQ(ReadOffers(dbs.price, first).size(), 0u);
    EXPECT_EQ(ReadOffers(dbs.price, third).size(), 3u);
}

TEST_F(ThreeLists, NewFileCheckOffersChangedFilesOnly)
{
    LoadQueuePanel panel(Environment());
    QStringList questions;
    LoadQueueEnvironment env = Environment();
    env.ask = [&](const QString& text) {
        questions << text;
        return false;
    };
    LoadQueuePanel checking(env);
    // Never loaded: every list with a file is offered.
    checking.CheckUpdatedPriceLists();
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions[0], QStringLiteral("Обновились некоторые прайс-листы.\rДобавить их в очередь загрузки?"));

    // After a load the stamps are equal: no question.
    panel.setQueueNames({first, second, third});
    RunToEnd(panel);
    dbs.price.exec(QStringLiteral("UPDATE AllPostavSetup SET Path = '/nowhere/x.xlsx' WHERE Postavshik = 'Второй'"));
    questions.clear();
    checking.CheckUpdatedPriceLists();
    EXPECT_TRUE(questions.isEmpty());
}

TEST_F(ThreeLists, SingleListLoadsOnTheThreadWithoutExportAndRefusesASecond)
{
    LoadQueuePanel panel(Environment());
    QSignalSpy single(&panel, &LoadQueuePanel::singleLoadFinished);
    ASSERT_TRUE(panel.startSingleLoad(first));
    EXPECT_FALSE(panel.startSingleLoad(third)) << "one run at a time";
    ASSERT_TRUE(single.wait(60000));
    EXPECT_EQ(single.at(0).at(0).toString(), first);
    EXPECT_EQ(single.at(0).at(1).toString(), QString());
    EXPECT_EQ(ReadOffers(dbs.price, first).size(), 3u);
    EXPECT_EQ(ReadOffers(dbs.price, third).size(), 0u);
    // The list went into the search index, and the index on the articles
    // the load left off was built after it.
    EXPECT_TRUE(supplierGoodsIndexCurrent(dbs.price));
    EXPECT_FALSE(QDir(dbs.dir.filePath(QStringLiteral("prices/Export"))).exists());

    ASSERT_TRUE(panel.startSingleLoad(second));
    ASSERT_TRUE(single.wait(60000));
    EXPECT_TRUE(single.at(1).at(1).toString().startsWith(QStringLiteral("Не удалось прочитать прайс-лист")));
    EXPECT_EQ(Button(panel)->text(), kStartLoadCaption);
}

TEST_F(ThreeLists, HandOverOfTheLoadingRole)
{
    LoadQueueEnvironment env = Environment();
    env.userName = QStringLiteral("ivanov");
    bool answer = true;
    QStringList told;
    env.ask = [&](const QString&) { return answer; };
    env.inform = [&](const QString& text) { told << text; };
    LoadQueuePanel panel(env);
    QSignalSpy role(&panel, &LoadQueuePanel::loadAdminChanged);
    auto* box = panel.findChild<QCheckBox*>(QStringLiteral("CheckBox_LoadBasePostav"));
    ASSERT_TRUE(box);

    answer = false; // unticked, then "No": this user stays
    box->setChecked(false);
    panel.CheckBox_LoadBasePostavClick(false);
    EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(ReadIniString(ini, QStringLiteral("SetupUsers"), QString(), QStringLiteral("UserAdminName")),
              QStringLiteral("ivanov"));
    EXPECT_EQ(role.count(), 0);

    answer = true;
    box->setChecked(false);
    panel.CheckBox_LoadBasePostavClick(false);
    EXPECT_EQ(ReadIniString(ini, QStringLiteral("SetupUsers"), QStringLiteral("x"), QStringLiteral("UserAdminName")), QString());
    ASSERT_EQ(role.count(), 1);
    EXPECT_FALSE(role.at(0).at(0).toBool());
    EXPECT_EQ(told, QStringList(QStringLiteral(
                        "Запустите программу под другим пользователем,\rчтобы передать ему управление загрузкой прайс-листов!")));
}

TEST_F(ThreeLists, DroppingAQueuedNameSelectsIt)
{
    LoadQueuePanel panel(Environment());
    panel.setQueueNames({first, second});
    panel.addToQueue(third);
    panel.addToQueue(first);
    EXPECT_EQ(panel.queueNames(), QStringList({first, second, third}));
    EXPECT_EQ(panel.findChild<QListWidget*>(QStringLiteral("ListBox_LoadPrice"))->currentRow(), 0);
}

} // namespace
} // namespace velmora::loader::test
