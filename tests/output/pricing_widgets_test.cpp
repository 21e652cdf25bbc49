// The pricing and export windows offscreen: controls found by name,
// clicked as the user clicks them.
#include "pricing_fixture.h"

#include "output/background_run.h"
#include "output/export/form_export.h"
#include "output/parameters/form_parametr.h"
#include "output/pricing/form_min_price.h"
#include "output/pricing/form_nacen.h"
#include "output/pricing/form_nacen_set.h"
#include "output/pricing/group_markups.h"

#include "platform/db/db_error.h"
#include "storage/settings_store.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

#include <map>

using namespace velmora;
using namespace velmora::output;
using namespace velmora::testing;

namespace {

// Extends the pricing fixture with a settings store and a WindowDialogs whose message and confirm
// callbacks record their text instead of showing a box, so each test can compare exactly what the
// user would have been told or asked.
class PricingWindowsTest : public PricingTest {
protected:
    void SetUp() override
    {
        // Called ahead of the base SetUp, so the application object the windows need is in place
        // before any test body builds one.
        ensureApplication();
        PricingTest::SetUp();
        // Messages are appended in arrival order, and tests compare the whole list, so an extra or
        // missing box fails as surely as a wrong text.
        dialogs.message = [this](const QString& text) { messages << text; };
        // Each question is recorded and answered with the current value of answer; a test sets it
        // to false to take the "No" branch.
        dialogs.confirm = [this](const QString& text) {
            questions << text;
            return answer;
        };
    }
    // Initialised when the fixture is constructed, before SetUp runs, over the order connection
    // the base class already holds.
    SettingsStore settings{orderDb};
    WindowDialogs dialogs;
    QStringList messages;
    QStringList questions;
    bool answer = true;
};

// A run that fails in the engine tells the user the reason in Russian with
// the engine's words, never the statement it was running.
TEST_F(PricingWindowsTest, ARunThatFailsInTheEngineSaysWhyWithoutTheStatement)
{
    // The job passed to start receives both connections and the sinks; here it only throws, so
    // finished reports the failure path.
    BackgroundRun run;
    QSignalSpy finished(&run, &BackgroundRun::finished);
    ASSERT_TRUE(run.start(dataFolder() + QStringLiteral("PRICE.vdb"), dataFolder() + QStringLiteral("BaseZakaz.vdb"),
                          [](db::Connection&, db::Connection&, const RunSinks&) {
                              // The error carries a message, a code and the statement; the
                              // assertion below shows which of these reach the user.
                              throw db::DbError(QStringLiteral("database or disk is full"), 13,
                                                QStringLiteral("INSERT INTO Price_Out SELECT * FROM price_main"));
                          }));
    ASSERT_TRUE(finished.wait(10000));
    // finished carries two arguments: a success flag and the text for the user.
    EXPECT_FALSE(finished[0][0].toBool());
    // For this error the text is a Russian heading, a carriage return, then the engine's message;
    // the INSERT statement does not appear in it.
    EXPECT_EQ(finished[0][1].toString(), QStringLiteral("Недостаточно места на диске\rdatabase or disk is full"));
}

TEST_F(PricingWindowsTest, ThresholdsEnteredDescendingAreStoredAscending)
{
    Form_Nacen window(priceDb, settings);
    window.setDialogs(dialogs);
    // Group 0 is the general window: the subgroup box stays hidden and the window keeps its full
    // height of 354.
    window.setGroup(0);
    window.show();
    EXPECT_FALSE(findControl<QCheckBox>(&window, "CheckBox_AllGroup")->isVisible());
    EXPECT_EQ(window.height(), 354);
    const int thresholds[] = {500, 400, 300, 200, 100};
    const int markups[] = {0, 5, 10, 15, 20};
    // Control names run from 1 to 5, so k builds the names and k - 1 indexes the arrays; threshold
    // 500 gets markup 0, and 100 gets 20.
    for (int k = 1; k <= 5; ++k) {
        findControl<QSpinBox>(&window, QStringLiteral("SpinEdit_Porog%1").arg(k).toLatin1())->setValue(thresholds[k - 1]);
        findControl<QSpinBox>(&window, QStringLiteral("SpinEdit_NacenPor%1").arg(k).toLatin1())->setValue(markups[k - 1]);
    }
    findControl<QPushButton>(&window, "Button_Save")->click();
    // Worked through: Kategor 0, then the thresholds sorted as 100..500, then the markups
    // reordered with them, so 100 still pairs with 20 and 500 with 0.
    EXPECT_EQ(queryRows(priceDb, QStringLiteral("SELECT * FROM MinPrice_Nacen")),
              QStringList{QStringLiteral("0|100|200|300|400|500|20|15|10|5|0")});
    // Saving asks exactly one question; with answer true it stores CheckBox_NacenDop as true and
    // closes the window.
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(settings.readBoolean(QStringLiteral("CheckBox_NacenDop")));
    EXPECT_FALSE(window.isVisible());

    // A group's window: its own row made from the general one, the subgroup box shown.
    addGroup(4, 0, 1, QStringLiteral("Группа"));
    // For group 4 the window shrinks to 275 with Save moved up to y 200, and the group gets a
    // MinPrice_Nacen row copied from the general one (first threshold 100, Nacen1 20).
    window.setGroup(4);
    window.show();
    EXPECT_TRUE(findControl<QCheckBox>(&window, "CheckBox_AllGroup")->isVisible());
    EXPECT_EQ(findControl<QPushButton>(&window, "Button_Save")->y(), 200);
    EXPECT_EQ(window.height(), 275);
    EXPECT_EQ(findControl<QSpinBox>(&window, "SpinEdit_Porog1")->value(), 100);
    EXPECT_EQ(priceDb.scalar(QStringLiteral("SELECT Nacen1 FROM MinPrice_Nacen WHERE Kategor = 4")).toInt(), 20);
}

TEST_F(PricingWindowsTest, TheGeneralMarkupAnsweredNoChangesNothing)
{
    addGroup(1, 0, 1, QStringLiteral("Группа"));
    // The good starts with markup 5, read back below from price_main.Nacen to tell whether the
    // general markup was applied.
    addGood(1, 1, QStringLiteral("Товар"), 10, 5);
    Form_Nacen window(priceDb, settings);
    window.setDialogs(dialogs);
    window.show();
    findControl<QSpinBox>(&window, "SpinEdit_NacenAll")->setValue(30);
    answer = false;
    findControl<QPushButton>(&window, "Button_NacenAll")->click();
    // Exactly the one all-goods question is asked, whatever the answer.
    EXPECT_EQ(questions, QStringList{kAllGoodsMarkupQuestion});
    // The window closes on "No" as well, so it is shown again before the second try.
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(priceDb.scalar(QStringLiteral("SELECT Nacen FROM price_main")).toInt(), 5);
    answer = true;
    window.show();
    findControl<QSpinBox>(&window, "SpinEdit_NacenAll")->setValue(30);
    findControl<QPushButton>(&window, "Button_NacenAll")->click();
    // With "Yes" the 30 typed into SpinEdit_NacenAll reaches the good.
    EXPECT_EQ(priceDb.scalar(QStringLiteral("SELECT Nacen FROM price_main")).toInt(), 30);
}

TEST_F(PricingWindowsTest, GroupValueWindowSetsTheWarrantyOfTheSubgroupsToo)
{
    addGroup(1, 0, 1, QStringLiteral("A"));
    addGroup(2, 1, 1, QStringLiteral("B"));
    // The good sits only in group 2, a child of group 1, so it can change only through the
    // subgroup box.
    addGood(1, 2, QStringLiteral("Товар"));
    Form_NacenSet window(priceDb);
    window.setGroup(1, QStringLiteral("Garant"));
    window.show();
    // With the field "Garant" the markup spin box is hidden and the warranty text box is used
    // instead.
    EXPECT_FALSE(findControl<QSpinBox>(&window, "SpinEdit_Nacen")->isVisible());
    findControl<QLineEdit>(&window, "Edit_Garant")->setText(QStringLiteral("3 года"));
    findControl<QCheckBox>(&window, "CheckBox_AllGroup")->setChecked(true);
    findControl<QPushButton>(&window, "Button_Set")->click();
    // The subgroup box was ticked, so the good in group 2 gets group 1's warranty.
    EXPECT_EQ(priceDb.scalar(QStringLiteral("SELECT Garant FROM price_main")).toString(), QStringLiteral("3 года"));
    EXPECT_FALSE(window.isVisible());
}

TEST_F(PricingWindowsTest, TicksOfTheSupplierListTakeEffectInTheRun)
{
    addGroup(1, 0, 1, QStringLiteral("Все"));
    addSupplier(QStringLiteral("Альфа"));
    addSupplier(QStringLiteral("Бета"));
    addGood(1, 1, QStringLiteral("Товар"));
    // Альфа offers 100 and Бета 150, so which price wins shows whether Альфа took part.
    addOffer(1, QStringLiteral("Альфа"), 100);
    addOffer(1, QStringLiteral("Бета"), 150);
    Form_MinPrice window(priceDb, settings);
    window.setDialogs(dialogs);
    window.setClock([] { return kToday; });
    window.show();
    // The Save button is hidden in this window.
    EXPECT_FALSE(findControl<QPushButton>(&window, "Button_Save")->isVisible());
    auto* grid = findControl<QTableWidget>(&window, "DBGrid_Postav");
    ASSERT_EQ(grid->rowCount(), 2);
    // Unticking column 1 writes Obrab = 'False' for that supplier at once, before any run starts.
    grid->item(0, 1)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(priceDb.scalar(QStringLiteral("SELECT Obrab FROM postavshik WHERE Postavshik = 'Альфа'")).toString(),
              QStringLiteral("False"));
    QSignalSpy changed(&window, &Form_MinPrice::pricesChanged);
    findControl<QPushButton>(&window, "Button_Recalc")->click();
    // pricesChanged fires when the recalculation finishes; the wait allows up to 30 seconds.
    ASSERT_TRUE(changed.wait(30000));
    // The first price field is 150: Альфа's cheaper 100 was left out because its tick was cleared.
    EXPECT_EQ(prices(1).section(u'|', 0, 0), QStringLiteral("150"));
    EXPECT_TRUE(questions.isEmpty());
    // The run ends with its one line.
    EXPECT_EQ(messages, QStringList{QStringLiteral("Пересчет цен: удалено устаревших предложений поставщиков - 0, "
                                                   "товаров осталось без цены - 0")});
    EXPECT_FALSE(window.isVisible());
}

// "Отмена" while the recalculation runs on its worker: every price as it
// was, the run says so, and the goods list is not refreshed for nothing.
// The test's connection holds the database until the stop is asked for,
// so the worker cannot have ended before it.
TEST_F(PricingWindowsTest, TheRecalculationStoppedLeavesEveryPriceAsItWas)
{
    addGroup(1, 0, 1, QStringLiteral("Все"));
    addSupplier(QStringLiteral("Альфа"));
    // The good starts at 500; prices(1) reads "500|500|1" before the run, and the same string is
    // expected after the stop.
    addGood(1, 1, QStringLiteral("Товар"), 500);
    addOffer(1, QStringLiteral("Альфа"), 100);
    Form_MinPrice window(priceDb, settings);
    window.setDialogs(dialogs);
    window.setClock([] { return kToday; });
    window.show();
    QSignalSpy changed(&window, &Form_MinPrice::pricesChanged);
    // The write lock is taken after the spy is attached and before the click, so the worker starts
    // but cannot write.
    priceDb.exec(QStringLiteral("BEGIN IMMEDIATE"));
    findControl<QPushButton>(&window, "Button_Recalc")->click();
    // While running, Cancel and the progress bar are shown, Recalc is hidden and the supplier grid
    // is disabled.
    EXPECT_TRUE(window.isRunning());
    EXPECT_TRUE(findControl<QPushButton>(&window, "Button_Cancel")->isVisible());
    EXPECT_TRUE(findControl<QProgressBar>(&window, "ProgressBar_Recalc")->isVisible());
    EXPECT_FALSE(findControl<QPushButton>(&window, "Button_Recalc")->isVisible());
    EXPECT_FALSE(findControl<QTableWidget>(&window, "DBGrid_Postav")->isEnabled());
    findControl<QPushButton>(&window, "Button_Cancel")->click();
    // The lock is released only after Cancel was clicked, so the worker sees the stop request
    // before it can commit anything.
    priceDb.exec(QStringLiteral("ROLLBACK"));
    // qWaitFor polls up to 30 seconds; the window hides itself once the stopped run has ended.
    EXPECT_TRUE(QTest::qWaitFor([&window] { return !window.isVisible(); }, 30000));
    EXPECT_EQ(prices(1), QStringLiteral("500|500|1"));
    EXPECT_EQ(messages, QStringList{kRecalcStoppedMessage});
    // No pricesChanged emission, so the goods list is not reloaded after a stopped run.
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(PricingWindowsTest, ExportWithTheDbfSwitchWritesTheFileAndCloses)
{
    // The temporary directory plays the program folder and is removed when it leaves scope.
    QTemporaryDir program;
    addGroup(1, 0, 1, QStringLiteral("Все"));
    addGood(1, 1, QStringLiteral("Товар"), 10);
    Form_Export window(priceDb, settings, program.path());
    window.setDialogs(dialogs);
    window.setClock([] { return kToday; });
    window.show();
    EXPECT_TRUE(findControl<QCheckBox>(&window, "CheckBox_Excel")->isEnabled());
    // Unticked so the report holds only the file line; with it ticked the run also reports a
    // recalculation, as the notes test shows.
    findControl<QCheckBox>(&window, "CheckBox_Price")->click(); // off
    findControl<QCheckBox>(&window, "CheckBox_DBF")->click();
    // A click on the switch is stored in settings at once, not only on export.
    EXPECT_TRUE(settings.readBoolean(QStringLiteral("CheckBox_DBF")));
    QSignalSpy exported(&window, &Form_Export::exported);
    findControl<QPushButton>(&window, "Button_Export")->click();
    ASSERT_TRUE(exported.wait(30000));
    EXPECT_TRUE(QFileInfo::exists(program.path() + QStringLiteral("/База DBF/price.dbf")));
    // The export stamps parametr row 2 with the day the injected clock returns.
    EXPECT_EQ(priceDb.scalar(QStringLiteral("SELECT Dates FROM parametr WHERE Id = 2")).toLongLong(), today());
    EXPECT_FALSE(window.isVisible());
    // One report when the run is over, naming the file.
    EXPECT_EQ(messages, QStringList{writtenFileLine(program.path() + QStringLiteral("/База DBF/price.dbf"))});

    // Shown again, the switch is restored and the button is back.
    window.show();
    // Showing the window again reads the stored switch back and restores the Export button hidden
    // during the run.
    EXPECT_TRUE(findControl<QCheckBox>(&window, "CheckBox_DBF")->isChecked());
    EXPECT_TRUE(findControl<QPushButton>(&window, "Button_Export")->isVisible());
}

// "Отмена" while the export runs on its worker: every output file byte
// for byte as before, no parametr date, the report says nothing changed.
// The test's connection holds the database until the stop is asked for.
TEST_F(PricingWindowsTest, TheExportRunCancelledLeavesEveryOutputFileAsItWas)
{
    QTemporaryDir program;
    addGroup(1, 0, 1, QStringLiteral("Все"));
    addGood(1, 1, QStringLiteral("Товар"), 10);
    // Settings are written before the window is built, so all three outputs are already on when it
    // is shown.
    for (const char* name : {"CheckBox_DBF", "CheckBox_Access", "CheckBox_KatExcel"})
        settings.write(QLatin1String(name), QStringLiteral("TypeBoolean"), QStringLiteral("-1"));
    Form_Export window(priceDb, settings, program.path());
    window.setDialogs(dialogs);
    window.setClock([] { return kToday; });
    // Replaced by a handler that does nothing with the path it receives.
    window.setHandOver([](const QString&) {});
    // One export: with cancel set, the lock is held across the click and released only after
    // Cancel, as in the recalculation test.
    const auto runOnce = [&](bool cancel) {
        window.show();
        QSignalSpy exported(&window, &Form_Export::exported);
        if (cancel)
            priceDb.exec(QStringLiteral("BEGIN IMMEDIATE"));
        findControl<QPushButton>(&window, "Button_Export")->click();
        if (cancel) {
            auto* button = findControl<QPushButton>(&window, "Button_Cancel");
            EXPECT_TRUE(button->isVisible());
            // While running, the output switches are disabled along with showing Cancel.
            EXPECT_FALSE(findControl<QCheckBox>(&window, "CheckBox_DBF")->isEnabled());
            button->click();
            priceDb.exec(QStringLiteral("ROLLBACK"));
        }
        EXPECT_TRUE(exported.wait(30000));
    };
    // The first, uncancelled run writes the baseline files compared below.
    runOnce(false);
    const QStringList outputs{program.filePath(QStringLiteral("База DBF/price.dbf")),
                              program.filePath(QStringLiteral("База Access/База для менеджеров.sqlite")),
                              program.filePath(QStringLiteral("Каталог Excel/Каталог.xlsx"))};
    std::map<QString, QByteArray> before;
    for (const QString& path : outputs) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        before[path] = file.readAll();
    }
    const QStringList dates = queryRows(priceDb, QStringLiteral("SELECT Dates FROM parametr ORDER BY Id"));
    // The goods are changed, so a second run that completed would write different bytes and the
    // comparison would catch it.
    priceDb.exec(QStringLiteral("UPDATE price_main SET Tovar = 'Другой', Price_1 = 20"));
    // Cleared so only the cancelled run's report is compared.
    messages.clear();

    runOnce(true);
    for (const QString& path : outputs) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        EXPECT_EQ(file.readAll(), before[path]) << path.toStdString();
    }
    EXPECT_EQ(queryRows(priceDb, QStringLiteral("SELECT Dates FROM parametr ORDER BY Id")), dates);
    // The stopped-run line with false, since no file was replaced.
    EXPECT_EQ(messages, QStringList{exportStoppedLine(false)});
    EXPECT_FALSE(window.isVisible());
}

// The run's notes come in one report once every file is in place, never in
// a box that holds the run up halfway: the recalculation's line (a stale
// offer dropped, the good it priced left without a price), then the file.
TEST_F(PricingWindowsTest, TheExportRunTellsItsNotesInOneReportAtTheEnd)
{
    QTemporaryDir program;
    addGroup(1, 0, 1, QStringLiteral("Все"));
    addSupplier(QStringLiteral("Альфа"));
    // Старый and its offer are dated 30 days back, so the recalculation drops that offer as stale
    // and leaves Утюг without a price.
    addSupplier(QStringLiteral("Старый"), true, today() - 30);
    addGood(1, 1, QStringLiteral("Чайник"), 100);
    addGood(2, 1, QStringLiteral("Утюг"), 100);
    addOffer(1, QStringLiteral("Альфа"), 80);
    addOffer(2, QStringLiteral("Старый"), 90, today() - 30);
    settings.write(QStringLiteral("CheckBox_DBF"), QStringLiteral("TypeBoolean"), QStringLiteral("-1"));
    const QString dbf = program.filePath(QStringLiteral("База DBF/price.dbf"));
    std::vector<bool> fileInPlace;
    // Set before setDialogs, so the window receives this version; for each message it also records
    // whether the DBF file already exists.
    dialogs.message = [&](const QString& text) {
        messages << text;
        fileInPlace.push_back(QFileInfo::exists(dbf));
    };
    Form_Export window(priceDb, settings, program.path());
    window.setDialogs(dialogs);
    window.setClock([] { return kToday; });
    window.show();
    // Price is ticked by default here, so the export runs the recalculation first.
    ASSERT_TRUE(findControl<QCheckBox>(&window, "CheckBox_Price")->isChecked());
    QSignalSpy exported(&window, &Form_Export::exported);
    findControl<QPushButton>(&window, "Button_Export")->click();
    ASSERT_TRUE(exported.wait(30000));
    // One message: the recalculation line (1 stale offer dropped, 1 good without a price), a
    // carriage return, then the file line.
    EXPECT_EQ(messages, QStringList{QStringLiteral("Пересчет цен: удалено устаревших предложений поставщиков - 1, "
                                                   "товаров осталось без цены - 1\r")
                                    + writtenFileLine(dbf)});
    // A single entry, true: the report came only after the file was written.
    EXPECT_EQ(fileInPlace, std::vector<bool>{true});
    // The second price field of Утюг is 0 after its only offer was dropped.
    EXPECT_EQ(prices(2).section(u'|', 1, 1), QStringLiteral("0"));
}

// The folders typed in "Параметры" take the export's files (an absolute
// one as it stands, a relative one under the program folder), each row on
// its own; where none is typed, a file goes to its folder beside the
// program.
TEST_F(PricingWindowsTest, TheExportWritesIntoTheFoldersTheParametersWindowSets)
{
    addGroup(1, 0, 1, QStringLiteral("Все"));
    addGood(1, 1, QStringLiteral("Товар"), 10);
    for (const char* name : {"CheckBox_DBF", "CheckBox_Access", "CheckBox_KatExcel"})
        settings.write(QLatin1String(name), QStringLiteral("TypeBoolean"), QStringLiteral("-1"));
    QTemporaryDir elsewhere;
    // Ends with a slash, so the typed folders below test both with and without a trailing slash.
    const QString other = elsewhere.path() + u'/';
    struct Case {
        const char* what;
        QString catalogueFolder, dbfFolder, managersFolder; // typed into Edit_Path, Edit_DBF, Edit_Access
        // Where the files go; "~/" is the program folder.
        QString catalogue, dbf, managers;
    };
    // In "each set" the catalogue and DBF folders are absolute and taken as typed, while
    // "Менеджеры" is relative and lands under the program folder.
    const Case cases[] = {
        {"none set", {}, {}, {},
         QStringLiteral("~/Каталог Excel/Каталог.xlsx"), QStringLiteral("~/База DBF/price.dbf"),
         QStringLiteral("~/База Access/База для менеджеров.sqlite")},
        {"each set", other + QStringLiteral("Каталоги/"), other + QStringLiteral("1С"), QStringLiteral("Менеджеры"),
         other + QStringLiteral("Каталоги/Каталог.xlsx"), other + QStringLiteral("1С/price.dbf"),
         QStringLiteral("~/Менеджеры/База для менеджеров.sqlite")},
        {"one set", {}, other + QStringLiteral("Бухгалтерия/"), {},
         QStringLiteral("~/Каталог Excel/Каталог.xlsx"), other + QStringLiteral("Бухгалтерия/price.dbf"),
         QStringLiteral("~/База Access/База для менеджеров.sqlite")},
    };
    // Each case gets a fresh program folder, while both databases are shared, so every case types
    // all three fields to overwrite the previous ones.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir program;
        Form_parametr parameters(priceDb, orderDb, dataFolder());
        parameters.show();
        findControl<QLineEdit>(&parameters, "Edit_Path")->setText(c.catalogueFolder);
        findControl<QLineEdit>(&parameters, "Edit_DBF")->setText(c.dbfFolder);
        findControl<QLineEdit>(&parameters, "Edit_Access")->setText(c.managersFolder);
        // Button_OutSet stores the three typed folders, which the export window then reads.
        findControl<QPushButton>(&parameters, "Button_OutSet")->click();

        Form_Export window(priceDb, settings, program.path());
        window.setDialogs(dialogs);
        window.setClock([] { return kToday; });
        window.setHandOver([](const QString&) {});
        window.show();
        findControl<QCheckBox>(&window, "CheckBox_Price")->setChecked(false);
        QSignalSpy exported(&window, &Form_Export::exported);
        messages.clear();
        findControl<QPushButton>(&window, "Button_Export")->click();
        ASSERT_TRUE(exported.wait(30000));
        QStringList written;
        // Listed in the order the report names them: DBF, managers base, catalogue.
        for (QString path : {c.dbf, c.managers, c.catalogue}) {
            path.replace(QStringLiteral("~/"), program.path() + u'/');
            EXPECT_TRUE(QFileInfo(path).isFile()) << path.toStdString();
            written << writtenFileLine(path);
        }
        // All file lines arrive as one message joined by carriage returns.
        EXPECT_EQ(messages, QStringList{written.join(u'\r')});
        QStringList made = QDir(program.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        made.sort();
        QStringList expected;
        // Only the first folder of each program-relative path is expected; in "one set" that gives
        // Каталог Excel and База Access, while Бухгалтерия goes elsewhere.
        for (const QString& path : {c.catalogue, c.dbf, c.managers})
            if (path.startsWith(QStringLiteral("~/")))
                expected << path.mid(2).section(u'/', 0, 0);
        expected.sort();
        EXPECT_EQ(made, expected) << "only the folders of the files are made beside the program";
    }
}

} // namespace
