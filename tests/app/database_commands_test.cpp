// The database commands in the running program: save from ToolButton_Base,
// restore from ToolButton_BaseLoad (a chosen zip or ARJ archive, cancel,
// files that are no price database), compaction from the menu, refusal
// while a load runs.
#include "app/database_commands.h"
#include "app/form_progress.h"
#include "app/program.h"
#include "app/velmora_application.h"
#include "app_environment.h"
#include "app_test_support.h"
#include "main_window_scenes.h"
#include "price_list_fixture.h"
#include "wired_installation.h"
#include "../common/empty_search_path.h"
#include "../common/packed_files.h"
#include "platform/db/day_numbers.h"
#include "platform/files/ini_file.h"

#include <QAction>
#include <QElapsedTimer>
#include <QProcess>
#include <QPushButton>
#include <QToolButton>

#include <optional>

using namespace velmora;
using namespace velmora::testing;

namespace {

const auto* const applicationEnvironment = ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment);


// The administrator's program on a fresh installation, recording what it
// says and whether it starts itself again.
struct AdminProgram : WiredInstallation {
    QStringList statuses;
    QStringList errors;
    QString chosenFile;
    QString dialogFilter;
    int fileDialogs = 0;
    int restarts = 0;
    bool connectionsClosedAtRestart = false;
    int startupCheckMs = kStartupCheckMs;
    std::unique_ptr<Program> program;

    Form_main& form() { return *program->Form_main(); }
    QString working() const { return data + QStringLiteral("PRICE.vdb"); }
    QString programFolder() const { return Installation::program; }

    void start()
    {
        ApplicationEnvironment::instance->setErrorSink([this](const QString& text) { errors << text; });
        ProgramOptions o = options();
        o.dialogs.openFileName = [this](QWidget*, const QString& filter) {
            dialogFilter = filter;
            ++fileDialogs;
            return chosenFile;
        };
        o.mainWindow.startupCheckMs = startupCheckMs;
        o.mainWindow.startProgramAgain = [this] {
            ++restarts;
            connectionsClosedAtRestart = !form().ADOConnection.isOpen() && !form().ADOConnection_Zakaz.isOpen();
        };
        program = std::make_unique<Program>(std::move(o));
        ASSERT_TRUE(program->start());
        ASSERT_TRUE(waitUntilStarted(form()));
        QObject::connect(form().findChild<DatabaseCommands*>(QStringLiteral("DatabaseCommands")),
                         &DatabaseCommands::statusShown, [this](const QString& text) { statuses << text; });
        messages.clear();
    }
    ~AdminProgram()
    {
        EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
        ApplicationEnvironment::instance->setErrorSink({});
    }

    void click(const char* button) { form().findChild<QToolButton*>(QLatin1String(button))->click(); }

    // Closes this run and starts the next one, as the user does.
    void startAgain()
    {
        form().close();
        program.reset();
        start();
    }
};

// Offers and price history per price list, as "name|offers|history rows".
QStringList loadsIn(const QString& path)
{
    db::Connection price(path, db::OpenMode::ReadOnly);
    QStringList rows;
    db::Statement select = price.prepare(QStringLiteral(
        "SELECT Postavshik, (SELECT count(*) FROM AllTovarPostav o WHERE o.Postavshik = s.Postavshik),"
        " (SELECT count(*) FROM AllPriceHistory h WHERE h.Postavshik = s.Postavshik)"
        " FROM AllPostavSetup s ORDER BY Postavshik"));
    while (select.step())
        rows << QStringLiteral("%1|%2|%3").arg(select.text(0)).arg(select.integer(1)).arg(select.integer(2));
    return rows;
}

// A price list "Альфа" loaded `daysAgo` days ago with two offers and their
// history rows.
void addLoadedPriceList(const QString& path, int daysAgo)
{
    db::Connection price(path);
    addPriceList(price, 1, QStringLiteral("Альфа"), QStringLiteral("-"));
    const qint64 day = db::dayNumber(QDate::currentDate().addDays(-daysAgo));
    price.prepare(QStringLiteral("UPDATE AllPostavSetup SET Dates = ?1 WHERE Postavshik = 'Альфа'")).bind(1, day).execute();
    price.exec(QStringLiteral(
        "INSERT INTO AllTovarPostav (Postavshik, Art, Tovar, Price) VALUES ('Альфа', 'A1', 'Болт', 5), ('Альфа', 'A2', 'Винт', 7);"
        "INSERT INTO AllPriceHistory (Postavshik, Art, Tovar, Price) VALUES ('Альфа', 'A1', 'Болт', 5), ('Альфа', 'A2', 'Винт', 7);"));
}

// An installation whose price list "Бета" keeps its price history, and a
// shared database at `shared` that an earlier save left with "Альфа" loaded.
void arrangeSharedDatabase(AdminProgram& p, const QString& shared)
{
    {
        db::Connection price = p.priceDefaults();
        fixRatesWithoutDownload(price);
    }
    addCsvPriceList(p, 2);
    {
        db::Connection order(p.Installation::program + QStringLiteral("BaseZakaz.vdb"));
        WriteSetting(order, QStringLiteral("Бета_PriceHistoryLoad"), QStringLiteral("TypeBoolean"), QStringLiteral("-1"));
    }
    QDir().mkpath(QFileInfo(shared).path());
    ASSERT_TRUE(QFile::copy(p.programFolder() + QStringLiteral("PRICE.vdb"), shared));
    QFile::setPermissions(shared, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    addLoadedPriceList(shared, 3);
}

void loadPriceList(Form_main& form, const QString& name)
{
    ASSERT_NO_FATAL_FAILURE(selectPriceList(form, name));
    form.findChild<QToolButton*>(QStringLiteral("ToolButton_Load"))->click();
    ASSERT_TRUE(waitForLoadRunEnd(form));
}

// The shared price database chosen through "Путь к базе с прайс-листами",
// the program started again, a price list loaded, the database saved and
// the program started again: the load the shared database held and the new
// one are there at the end, with their history, in the working database
// and in the shared one. The shared file lies inside the data folder or
// outside it.
class ChooseLoadSaveRestart : public ::testing::TestWithParam<const char*> {};

TEST_P(ChooseLoadSaveRestart, KeepsEveryLoadWithItsHistory)
{
    AdminProgram p;
    const QString shared = (QLatin1String(GetParam()) == QLatin1String("inside") ? p.data : p.shared)
        + QStringLiteral("Общая/PRICE.vdb");
    arrangeSharedDatabase(p, shared);
    p.start();

    p.chosenFile = shared;
    p.answer = true; // "Перезапустить программу для её подключения?"
    p.form().findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click();
    EXPECT_EQ(p.questions.filter(QStringLiteral("База с товарами найдена")).size(), 1);
    ASSERT_EQ(p.restarts, 1);
    EXPECT_EQ(ReadPathDat(p.data + QStringLiteral("Path.dat")), shared);
    p.answer = false;
    p.startAgain();
    EXPECT_EQ(p.form().ADOConnection.path(), p.working());

    loadPriceList(p.form(), QStringLiteral("Бета"));
    ASSERT_TRUE(waitFor([&] { return loadsIn(p.working()).contains(QStringLiteral("Бета|2|2")); }, 30000))
        << loadsIn(p.working()).join(u' ').toStdString();

    p.messages.clear();
    p.click("ToolButton_Base");
    EXPECT_EQ(p.messages, QStringList{QStringLiteral("База данных успешно сохраненена!\r") + shared});
    p.startAgain();

    const QStringList everyLoad{QStringLiteral("Альфа|2|2"), QStringLiteral("Бета|2|2")};
    EXPECT_EQ(loadsIn(p.working()), everyLoad);
    EXPECT_EQ(loadsIn(shared), everyLoad);
    // Nothing was lost, so the user was never asked to give a load up.
    EXPECT_TRUE(p.questions.filter(QStringLiteral("содержит загрузки")).isEmpty()) << p.questions.join(u'|').toStdString();
    p.form().close();
}

INSTANTIATE_TEST_SUITE_P(SharedPath, ChooseLoadSaveRestart, ::testing::Values("inside", "outside"));

// A choice or a save that would put an older database in the place of one
// holding more loads tells which holds what and waits for the user's yes;
// with no, both files stay as they are.
TEST(ChooseLoadSaveRestart, NoLoadIsReplacedWithoutTheUsersYes)
{
    AdminProgram p;
    const QString shared = p.shared + QStringLiteral("PRICE.vdb");
    arrangeSharedDatabase(p, shared);
    p.start();
    loadPriceList(p.form(), QStringLiteral("Бета"));
    ASSERT_TRUE(waitFor([&] { return loadsIn(p.working()).contains(QStringLiteral("Бета|2|2")); }, 30000));
    const QString today = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
    const QString threeDaysAgo = QDate::currentDate().addDays(-3).toString(QStringLiteral("dd.MM.yyyy"));

    // Choosing the shared file and restarting to work on it would drop
    // the load of "Бета".
    p.chosenFile = shared;
    p.questions.clear();
    // Yes to the restart, no to giving the load up.
    p.answerFor = [](const QString& question) { return question.startsWith(QStringLiteral("База с товарами найдена")); };
    p.form().findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click();
    ASSERT_EQ(p.questions.size(), 2);
    EXPECT_EQ(p.questions[1],
              QStringLiteral("Рабочая база содержит загрузки прайс-листов, которых нет в выбранной базе:\r"
                             "  Бета: %1 (в выбранной базе: нет)\r\r"
                             "Выбранная база содержит загрузки прайс-листов, которых нет в рабочей базе:\r"
                             "  Альфа: %2 (в рабочей базе: нет)\r\r"
                             "Заменить рабочую базу выбранной? Загрузки, которых нет в выбранной базе, уйдут из работы; "
                             "прежняя рабочая база останется в файле PRICE.vdb.bak.")
                  .arg(today, threeDaysAgo));
    EXPECT_EQ(p.restarts, 0);
    EXPECT_EQ(loadsIn(p.working()), QStringList({"Бета|2|2"}));

    // The save to the chosen file would drop the load of "Альфа".
    p.questions.clear();
    p.answerFor = {};
    p.answer = false;
    const QByteArray sharedBytes = [&] {
        QFile file(shared);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    p.click("ToolButton_Base");
    ASSERT_EQ(p.questions.size(), 1);
    EXPECT_TRUE(p.questions[0].startsWith(QStringLiteral("База ") + shared
                                          + QStringLiteral(" содержит загрузки прайс-листов, которых нет в рабочей базе:\r"
                                                           "  Альфа: ")
                                          + threeDaysAgo))
        << p.questions[0].toStdString();
    EXPECT_TRUE(p.questions[0].endsWith(
        QStringLiteral("Записать рабочую базу на её место? Загрузки, которых нет в рабочей базе, будут потеряны.")));
    QFile kept(shared);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), sharedBytes);
    EXPECT_EQ(p.statuses.last(), QStringLiteral("Сохранение отменено: база ") + shared + QStringLiteral(" не изменена."));
    EXPECT_TRUE(p.form().ADOConnection.isOpen());
    p.form().close();
}

TEST(DatabaseCommands, SaveShowsItsTextsInOrderAndReconnects)
{
    AdminProgram p;
    p.start();
    const QString target = p.programFolder() + QStringLiteral("PRICE.vdb");

    p.click("ToolButton_Base");

    EXPECT_EQ(p.statuses,
              QStringList({"Сжатие базы данных...", "Обновление Индексов в базе данных",
                           "Обновление Индексов ЗАВЕРШЕНО!     Обновлено: 12  Добавлено: 0  ОШИБОК: 0",
                           "Копирование базы данных...", "База данных успешно сохраненена!  " + target}));
    EXPECT_EQ(p.messages, QStringList{"База данных успешно сохраненена!\r" + target});
    EXPECT_TRUE(p.form().ADOConnection.isOpen());
    EXPECT_EQ(p.form().ADOConnection.path(), p.working());
    EXPECT_EQ(p.program->globals().PathDatFile, p.data + QStringLiteral("Path.dat"));
    EXPECT_TRUE(p.form().findChild<Form_Progress*>()->isHidden());
    EXPECT_EQ(p.restarts, 0);
    p.form().close();
}

// The database packed in a zip or an ARJ archive: restored, and the next
// run works on it.
class DatabaseCommandsRestore : public ::testing::TestWithParam<const char*> {};

TEST_P(DatabaseCommandsRestore, OfAChosenArchiveRestartsWithBothConnectionsClosedOnTheDatabaseInIt)
{
    AdminProgram p;
    p.start();
    p.makePriceDatabase(p.root.filePath(QStringLiteral("PRICE.vdb")), QStringLiteral("from the archive"));
    p.chosenFile = p.root.filePath(QLatin1String(GetParam()));
    packFiles(p.chosenFile, p.root.path(), {QStringLiteral("PRICE.vdb")});

    p.click("ToolButton_BaseLoad");

    EXPECT_EQ(p.dialogFilter, QStringLiteral("Базы данных VDB (*.vdb *.zip *.rar *.arj);;Все файлы (*)"));
    EXPECT_EQ(p.messages, QStringList{"База данных обновлена!\r\rТребуется перезапуск программы"});
    EXPECT_EQ(p.restarts, 1);
    EXPECT_TRUE(p.connectionsClosedAtRestart);
    EXPECT_TRUE(p.form().endRequested());
    EXPECT_EQ(priceMarker(p.working()), QStringLiteral("from the archive"));
    EXPECT_TRUE(QFileInfo::exists(p.working() + QStringLiteral(".bak")));

    p.form().close();
    p.program.reset();
    p.start();
    EXPECT_EQ(p.form().ADOConnection.path(), p.working());
    EXPECT_EQ(p.form().ADOConnection.scalar(QStringLiteral("SELECT TypeText FROM settings WHERE ParName = 'Marker'")),
              QStringLiteral("from the archive"));
    p.form().close();
}

INSTANTIATE_TEST_SUITE_P(ZipAndArj, DatabaseCommandsRestore, ::testing::Values("base.zip", "base.arj"));

TEST(DatabaseCommands, RestoreOfNoPriceDatabaseKeepsTheWorkingFileAndTheRun)
{
    AdminProgram p;
    p.start();
    p.makePriceDatabase(p.working(), QStringLiteral("working"));
    const QString readme = p.root.filePath(QStringLiteral("readme.txt"));
    {
        QFile text(readme);
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        text.write("no database here\r\n");
    }
    const QString readmeZip = p.root.filePath(QStringLiteral("readme.zip"));
    packFiles(readmeZip, p.root.path(), {QStringLiteral("readme.txt")});
    const QString readmeArj = p.root.filePath(QStringLiteral("readme.arj"));
    packFiles(readmeArj, p.root.path(), {QStringLiteral("readme.txt")});
    const QString garbage = p.root.filePath(QStringLiteral("garbage.vdb"));
    {
        QFile file(garbage);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'g'));
    }
    const QString notFound = QStringLiteral("Файл не является базой данных с прайс-листами:\r");
    const struct {
        QString chosen;
        QString message;
        bool without7zz = false;
    } cases[] = {
        {QString(), QStringLiteral("База данных не выбрана, загрузка отменена.")},
        {readmeZip, notFound + readmeZip + QStringLiteral("/readme.txt")},
        {readmeArj, notFound + readmeArj + QStringLiteral("/readme.txt")},
        {readmeArj,
         QStringLiteral("Архив ARJ не распакован: для него нужна программа 7zz из пакета 7zip, "
                        "а её на этом компьютере нет.\r")
             + readmeArj,
         true},
        {garbage, notFound + garbage},
    };
    for (const auto& c : cases) {
        p.messages.clear();
        p.chosenFile = c.chosen;
        std::optional<EmptySearchPath> searchPath;
        if (c.without7zz)
            searchPath.emplace();
        p.click("ToolButton_BaseLoad");
        EXPECT_EQ(p.messages, QStringList{c.message});
        EXPECT_TRUE(p.form().ADOConnection.isOpen());
    }
    EXPECT_EQ(p.restarts, 0);
    EXPECT_FALSE(p.form().endRequested());
    EXPECT_EQ(priceMarker(p.working()), QStringLiteral("working"));
    EXPECT_FALSE(QFileInfo::exists(p.root.filePath(QStringLiteral("readme")))) << "nothing unpacked beside the zip";
    EXPECT_EQ(QDir(p.data).entryList({QStringLiteral("*.unpack"), QStringLiteral("*.part")}, QDir::AllEntries),
              QStringList());
    p.form().close();
}

// A sound database that cannot be put in the place of the working one
// (another program holds the working file) is said, and the user may then
// choose a database to work on instead; the working file stays as it was.
TEST(DatabaseCommands, ARestoreThatCannotCopyLetsTheUserChooseADatabase)
{
    AdminProgram p;
    p.start();
    p.makePriceDatabase(p.working(), QStringLiteral("working"));
    const QString chosen = p.root.filePath(QStringLiteral("chosen.vdb"));
    p.makePriceDatabase(chosen, QStringLiteral("chosen"));
    p.chosenFile = chosen;
    db::Connection other(p.working());
    other.exec(QStringLiteral("UPDATE settings SET TypeText = 'held' WHERE ParName = 'Marker'"));

    p.answer = false; // no restart onto the chosen database
    p.click("ToolButton_BaseLoad");

    ASSERT_FALSE(p.messages.isEmpty());
    EXPECT_EQ(p.messages[0], QStringLiteral("Невозможно удалить базу: \r") + p.working());
    EXPECT_EQ(p.fileDialogs, 2) << "the restore's file and then the database to work on";
    EXPECT_EQ(p.questions.filter(QStringLiteral("База с товарами найдена")).size(), 1);
    EXPECT_EQ(ReadPathDat(p.data + QStringLiteral("Path.dat")), chosen);
    EXPECT_EQ(p.restarts, 0);
    EXPECT_TRUE(p.form().ADOConnection.isOpen());
    other.close();
    EXPECT_EQ(priceMarker(p.working()), QStringLiteral("held"));
    p.form().close();
}

TEST(DatabaseCommands, CompactionFromTheMenuAndRefusalWhileBusy)
{
    AdminProgram p;
    p.start();
    auto* compact = p.form().findChild<QAction*>(QStringLiteral("CompactDatabase"));
    ASSERT_NE(compact, nullptr);
    EXPECT_EQ(compact->text(), QStringLiteral("Сжать базу данных"));
    compact->trigger();
    EXPECT_TRUE(p.messages.isEmpty()) << p.messages.join(u'|').toStdString();
    EXPECT_EQ(p.statuses.value(0), QStringLiteral("Сжатие базы данных..."));
    EXPECT_TRUE(p.form().ADOConnection.isOpen());

    DatabaseCommands busy(p.form(), [] { return true; });
    busy.SaveDatabase();
    busy.CompactDatabaseClick();
    busy.ToolButton_BaseLoadClick();
    const QString refused = QStringLiteral("Идёт загрузка или выгрузка прайс-листов.\rДождитесь её окончания и повторите команду.");
    EXPECT_EQ(p.messages, QStringList({refused, refused, refused}));
    EXPECT_TRUE(p.form().ADOConnection.isOpen());
    p.form().close();
}

// A second copy of the program started on the data folder of a running
// one says so and ends, and writes nothing: every file of the installation
// (program folder, data folder) is as it was.
TEST(SecondCopy, SaysTheProgramRunsAlreadyAndWritesNothing)
{
    AdminProgram p;
    const QString executable = p.programFolder() + QStringLiteral("velmora");
    ASSERT_TRUE(QFile::copy(QStringLiteral(VELMORA_PROGRAM_DIR "/velmora"), executable));
    QFile::setPermissions(executable, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    p.start(); // the first copy, in this process, waits while the second runs
    const QStringList before = filesBelow(p.root.path());

    QProcess second;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("APPDATA"), p.root.filePath(QStringLiteral("appdata")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("VELMORA_TEST_CLOSE_AFTER_MS"), QStringLiteral("500"));
    env.insert(QStringLiteral("VELMORA_RATES_BASE_URL"), QStringLiteral("http://127.0.0.1:9"));
    second.setProcessEnvironment(env);
    second.start(executable, {});
    ASSERT_TRUE(second.waitForFinished(60000));
    EXPECT_EQ(second.exitCode(), 1);
    const QString said = QString::fromLocal8Bit(second.readAllStandardError());
    EXPECT_TRUE(said.contains(QStringLiteral("Программа уже запущена с этой папкой баз данных:\n")
                              + QDir::cleanPath(p.data) + QStringLiteral("\n")))
        << said.toStdString();
    EXPECT_EQ(filesBelow(p.root.path()), before);
    p.form().close();
}

// Damage the check at start-up had no time to find (here it is given none)
// is found by the check that goes on while the program runs: the user is
// told which file and asked; on yes the program starts again with the
// damaged file set aside beside, under its new name.
TEST(BackgroundCheck, DamageFoundWhileRunningIsToldAndTheFileSetAsideOnYes)
{
    AdminProgram p;
    p.start();
    p.form().close();
    p.program.reset();
    addOffers(p.working(), 3000);
    overwriteMiddle(p.working());

    p.startupCheckMs = 0;
    p.answerFor = [](const QString& question) { return question.startsWith(QStringLiteral("Проверка нашла")); };
    p.start();
    ASSERT_TRUE(waitFor([&] { return p.restarts == 1; }, 30000)) << p.questions.join(u'|').toStdString();
    const QStringList found = p.questions.filter(QStringLiteral("Проверка нашла"));
    ASSERT_EQ(found.size(), 1);
    EXPECT_TRUE(found[0].startsWith(QStringLiteral("Проверка нашла повреждение в базе данных:\r") + p.working()
                                    + QStringLiteral("\rБаза данных повреждена.\r")))
        << found[0].toStdString();
    EXPECT_TRUE(p.connectionsClosedAtRestart);
    EXPECT_FALSE(QFileInfo::exists(p.working()));
    EXPECT_TRUE(QFileInfo::exists(p.working() + QStringLiteral(".damaged")));
    p.form().close();
}

} // namespace
