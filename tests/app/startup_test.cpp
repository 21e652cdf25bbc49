// Start-up without a window: databases, role, shared copy, settings.
#include "app/app_globals.h"
#include "app/choose_database.h"
#include "app/shutdown.h"
#include "app/startup_databases.h"
#include "app/startup_settings.h"
#include "../common/leftovers.h"
#include "../common/unprivileged.h"
#include "app_test_support.h"
#include "platform/files/ini_file.h"

#include <QFileInfo>

#include <iostream>

#include <functional>
#include <optional>

using namespace velmora;
using namespace velmora::testing;

namespace {

const QString CR = QStringLiteral("\r");

// Expected text when a required database is missing from the program folder. The parts are joined
// with a lone carriage return, as all the start's texts are, so comparing them with the collected
// messages also checks the separators.
QString S2(const QString& path) { return QStringLiteral("Отсутствует файл базы данных:\r") + path + QStringLiteral("\rзапуск программы невозможен!"); }
// Expected text when Path.dat names a shared price database that is not there; the path is
// appended as given, with nothing after it.
QString S3(const QString& path) { return QStringLiteral("Отсутствует база с прайс-листами:\r") + path; }
// Expected text when the default price database is connected. The program folder is joined
// straight to the file name, so `program` must already end with a separator.
QString S4(const QString& program) { return QStringLiteral("Подключена база \"по-умолчанию\"!:\r") + program + QStringLiteral("PRICE.vdb"); }
// Expected text when the default price database cannot be copied. The test that uses it expects
// the start not to complete.
QString S5(const QString& program)
{
    return QStringLiteral("Не удалось скопировать базу \"по-умолчанию\"\r") + program
        + QStringLiteral("PRICE.vdb\r\rзапуск программы невозможен!");
}
// Expected text reported when the default price database was copied into the data folder, for
// example on a fresh installation or after a damaged file was set aside.
QString S6() { return QStringLiteral("Скопирована база \"по-умолчанию\"!"); }

// Creates the parent folders, then overwrites the file with 4096 'x' bytes, which the start must
// reject as not a database. ASSERT_TRUE inside this void helper leaves only the helper, so the
// caller goes on after a failed open.
void writeGarbage(const QString& path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QByteArray(4096, 'x'));
}

// One start as the main window's create handler runs it, minus the window.
struct StartupRun {
    // Receives whatever the start writes into the application globals, such as the role flag and
    // the ini paths that the cases check.
    AppGlobals globals;
    // Filled by takeDataFolder and kept for the whole life of the run object.
    RunLock lock;
    db::Connection priceDb;
    db::Connection orderDb;
    // Every text passed to the message sink, in the order the start produced it.
    QStringList messages;
    // Each question the start asked through confirm, in order; each one is answered with `answer`.
    QStringList questions;
    // Defaults to false, so every question is answered no unless a test sets this before run.
    bool answer = false;
    // Counts how often the start offered to choose a database file. The chooser always declines.
    int chooserCalls = 0;
    DatabaseStartup databases;
    StartupSettings settings;
    // Set only after the settings have loaded, so it is false whenever the start stopped at the
    // data folder or at the databases.
    bool completed = false;

    // Runs the start in its fixed order: take the data folder, open the databases, load the
    // settings. It returns early at the first step that fails, so the later steps never run
    // against a half-opened installation.
    void run(const Installation& inst, const QString& user)
    {
        const MessageSink sink = [this](const QString& text) { messages << text; };
        const StartupFolders folders{inst.program, inst.data, user};
        // When the data folder cannot be taken, nothing is opened. Whatever was reported through
        // the sink stays in `messages`.
        if (!takeDataFolder(folders.dataFolder, lock, sink))
            return;
        StartupDialogs dialogs;
        dialogs.message = sink;
        // Records the question and returns the preset answer, so a case can check both the wording
        // and what follows from a yes or a no.
        dialogs.confirm = [this](const QString& text) {
            questions << text;
            return answer;
        };
        // Counts the call and returns false, as a user who cancels the file choice would.
        dialogs.chooseDatabaseFile = [this] {
            ++chooserCalls;
            return false;
        };
        // The result carries the connected flag, sharedDatabasePath and uncheckedFiles, which the
        // cases inspect later.
        databases = openStartupDatabases(folders, priceDb, orderDb, globals, dialogs);
        if (!databases.connected)
            return;
        // Receives the same folders and connections as the database step, and may only run once
        // that step has connected.
        settings = loadStartupSettings(folders, databases, priceDb, orderDb, globals, sink);
        completed = true;
    }

    // Reads a boolean from the order database's settings, with "0" as the default when the setting
    // is absent.
    bool orderSetting(const QString& name)
    {
        return SettingsStore(orderDb).readBoolean(name, QStringLiteral("0"));
    }
    // Reads the Marker text from the working price database. Cases compare it with the label they
    // passed to makePriceDatabase to tell which file became the working copy. The default database
    // yields an empty string.
    QString workingMarker()
    {
        return priceDb.scalar(QStringLiteral("SELECT TypeText FROM settings WHERE ParName = 'Marker'")).toString();
    }
};

// One row of the start table. `arrange` spoils or prepares a fresh installation, `completes` and
// `expectedMessages` state the outcome, and `verify` checks the files and globals afterwards.
struct StartupCase {
    const char* name;
    QString user;
    std::function<void(const Installation&)> arrange;
    bool completes;
    std::function<QStringList(const Installation&)> expectedMessages;
    std::function<void(const Installation&, StartupRun&)> verify;
};

// A second user's installation: anna is the administrator, the shared
// database and the user's older working copy carry markers.
void arrangeSecondUser(const Installation& inst)
{
    // anna is made the administrator, so boris starts as an ordinary user.
    inst.setUserKey(QStringLiteral("UserAdminName"), QStringLiteral("anna"));
    // The data folder's working copy, labelled "local" so later checks can tell it from the shared
    // file.
    inst.makePriceDatabase(inst.data + QStringLiteral("PRICE.vdb"), QStringLiteral("local"));
    // The shared database, labelled "shared".
    inst.makePriceDatabase(inst.shared + QStringLiteral("PRICE.vdb"), QStringLiteral("shared"));
    // A line end after the path is tolerated and dropped by the rewrite.
    writeCp1251(inst.program + QStringLiteral("Path.dat"), inst.shared + QStringLiteral("PRICE.vdb\r\n"));
}

// Built once into a static vector. Each case's name becomes its test name through the
// instantiation below.
const std::vector<StartupCase>& startupCases()
{
    static const std::vector<StartupCase> cases = {
        {"FreshInstallation", QStringLiteral("Анна"), [](const Installation&) {}, true,
         [](const Installation&) { return QStringList{S6()}; },
         [](const Installation& inst, StartupRun& run) {
             // A fresh installation gets both databases copied into the data folder.
             EXPECT_TRUE(QFileInfo(inst.data + "BaseZakaz.vdb").isFile());
             EXPECT_TRUE(QFileInfo(inst.data + "PRICE.vdb").isFile());
             // With no administrator named yet, the first user to start becomes the administrator
             // and is written into the user ini (see below).
             EXPECT_TRUE(run.globals.IsLoadAdmin);
             // Only the administrator's order database has LoadBasePostav switched on; the
             // second-user case expects it off.
             EXPECT_TRUE(run.orderSetting("LoadBasePostav"));
             QFile ini(inst.userIni());
             ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
             const QByteArray bytes = ini.readAll();
             // The ini is stored in CP1251 with CRLF line ends, so the raw bytes are searched for
             // the encoded lines.
             EXPECT_TRUE(bytes.contains(encodeCp1251(QStringLiteral("UserAdminName=Анна\r\n"))));
             // A new ini also carries the Тальверон switch, set to off.
             EXPECT_TRUE(bytes.contains(encodeCp1251(QStringLiteral("\r\nТальверон=0\r\n"))));
             // All three paths are derived from the program folder.
             EXPECT_EQ(run.globals.UserIniPath, inst.program + "SetupUser.ini");
             EXPECT_EQ(run.globals.PriceListIniPath, inst.program + "SetupPriceList.ini");
             EXPECT_EQ(run.globals.PathDatFile, inst.program + "Path.dat");
         }},
        {"SecondUserGetsSharedCopy", QStringLiteral("boris"), arrangeSecondUser, true,
         [](const Installation&) { return QStringList{}; },
         [](const Installation& inst, StartupRun& run) {
             // boris is not the administrator named in the ini, so neither the role nor
             // LoadBasePostav is on.
             EXPECT_FALSE(run.globals.IsLoadAdmin);
             EXPECT_FALSE(run.orderSetting("LoadBasePostav"));
             // A non-administrator's working copy is replaced by the shared database named in
             // Path.dat.
             EXPECT_EQ(run.workingMarker(), "shared");
             EXPECT_EQ(run.databases.sharedDatabasePath, inst.shared + "PRICE.vdb");
             // The administrator name in the ini is kept as it was, not overwritten with boris.
             EXPECT_EQ(ReadIniString(inst.userIni(), "SetupUsers", "", "UserAdminName"), "anna");
             QFile pathDat(inst.program + "Path.dat");
             ASSERT_TRUE(pathDat.open(QIODevice::ReadOnly));
             // Path.dat was rewritten with the trailing CRLF dropped, leaving only the CP1251
             // path.
             EXPECT_EQ(pathDat.readAll(), encodeCp1251(inst.shared + "PRICE.vdb"));
         }},
        {"AdministratorNameComparesExactly", QStringLiteral("Anna"),
         [](const Installation& inst) { inst.setUserKey("UserAdminName", "anna"); }, true,
         [](const Installation&) { return QStringList{S6()}; },
         [](const Installation&, StartupRun& run) { EXPECT_FALSE(run.globals.IsLoadAdmin); }},
        {"AdministratorIgnoresPathDat", QStringLiteral("anna"),
         [](const Installation& inst) {
             // Same files as the second user, but the start runs as the administrator, whose
             // working copy must not be replaced from Path.dat.
             arrangeSecondUser(inst);
         },
         true, [](const Installation&) { return QStringList{}; },
         [](const Installation&, StartupRun& run) {
             EXPECT_TRUE(run.globals.IsLoadAdmin);
             // The marker stays "local" and no message is expected.
             EXPECT_EQ(run.workingMarker(), "local");
         }},
        // The administrator chose a shared database: it is where his saves
        // go, and he goes on working on the data folder's copy.
        {"AdministratorWorksOnTheWorkingCopyNotOnHisChoice", QStringLiteral("anna"),
         [](const Installation& inst) {
             // The administrator's own choice is remembered in the data folder's Path.dat and
             // points at a third file.
             arrangeSecondUser(inst);
             inst.makePriceDatabase(inst.shared + "chosen.vdb", "chosen");
             WritePathDat(inst.data + "Path.dat", inst.shared + "chosen.vdb");
         },
         true, [](const Installation&) { return QStringList{}; },
         [](const Installation& inst, StartupRun& run) {
             EXPECT_EQ(run.workingMarker(), "local");
             // The open connection is the data folder's copy, not the chosen file.
             EXPECT_EQ(run.priceDb.path(), inst.data + "PRICE.vdb");
             // The chosen file keeps its marker, so the start did not write to it.
             EXPECT_EQ(priceMarker(inst.shared + "chosen.vdb"), "chosen");
         }},
        {"AdministratorsChosenDatabaseGoneLeavesTheWorkingCopy", QStringLiteral("anna"),
         [](const Installation& inst) {
             arrangeSecondUser(inst);
             // The data folder's Path.dat names a missing file; for the administrator this
             // produces no message.
             WritePathDat(inst.data + "Path.dat", inst.shared + "gone.vdb");
         },
         true, [](const Installation&) { return QStringList{}; },
         [](const Installation&, StartupRun& run) { EXPECT_EQ(run.workingMarker(), "local"); }},
        {"UserChoiceInDataFolderWins", QStringLiteral("boris"),
         [](const Installation& inst) {
             // The program folder's Path.dat names a missing file, but the data folder's Path.dat
             // names a valid one.
             arrangeSecondUser(inst);
             WritePathDat(inst.program + "Path.dat", inst.shared + "gone.vdb");
             inst.makePriceDatabase(inst.shared + "chosen.vdb", "chosen");
             // Because no message is expected, the missing file named in the program folder is
             // never looked at once the data folder's choice exists.
             WritePathDat(inst.data + "Path.dat", inst.shared + "chosen.vdb");
         },
         true, [](const Installation&) { return QStringList{}; },
         [](const Installation&, StartupRun& run) { EXPECT_EQ(run.workingMarker(), "chosen"); }},
        // A role handed over before the last load was saved: the copy holds
        // a load the shared database lacks, and is kept on the user's no.
        {"SecondUserKeepsALoadTheSharedDatabaseLacksOnNo", QStringLiteral("boris"),
         [](const Installation& inst) {
             // Adds a load row to the working copy only, so the copy holds a load that the shared
             // database lacks.
             arrangeSecondUser(inst);
             db::Connection local(inst.data + "PRICE.vdb");
             // The row carries an Id, a supplier and a day number, which the question below shows
             // as a supplier with a date.
             local.exec(QStringLiteral("INSERT INTO AllPostavSetup (Id, Postavshik, Dates) VALUES (1, 'Альфа', 45000)"));
         },
         true, [](const Installation&) { return QStringList{}; },
         [](const Installation& inst, StartupRun& run) {
             // The default answer is no, so the working copy survives.
             EXPECT_EQ(run.workingMarker(), "local");
             // Exactly one question is asked. It lists each load missing from the shared database
             // and warns that those loads would be lost.
             EXPECT_EQ(run.questions,
                       QStringList{QStringLiteral("Рабочая база содержит загрузки прайс-листов, которых нет в общей базе:\r"
                                                  "  Альфа: 15.03.2023 (в общей базе: нет)\r\r"
                                                  "Заменить рабочую базу общей? Загрузки, которых нет в общей базе, "
                                                  "будут потеряны.")});
             // Answering no leaves the shared file untouched.
             EXPECT_EQ(priceMarker(inst.shared + "PRICE.vdb"), "shared");
         }},
        {"PathDatNamesMissingFileWithoutWorkingCopy", QStringLiteral("boris"),
         [](const Installation& inst) {
             // No working copy exists and no shared file exists, so the start falls back to the
             // default database.
             inst.setUserKey("UserAdminName", "anna");
             // Two messages follow: the missing file, then the connected default (S3, then S4).
             // The default database carries no Marker, hence the empty marker.
             WritePathDat(inst.program + "Path.dat", inst.shared + "gone.vdb");
         },
         true, [](const Installation& inst) { return QStringList{S3(inst.shared + "gone.vdb"), S4(inst.program)}; },
         [](const Installation&, StartupRun& run) { EXPECT_EQ(run.workingMarker(), ""); }},
        {"PathDatNamesMissingFileKeepsWorkingCopy", QStringLiteral("boris"),
         [](const Installation& inst) {
             // With a working copy present, only the missing file is reported and the copy is
             // kept.
             arrangeSecondUser(inst);
             WritePathDat(inst.program + "Path.dat", inst.shared + "gone.vdb");
         },
         true, [](const Installation& inst) { return QStringList{S3(inst.shared + "gone.vdb")}; },
         [](const Installation&, StartupRun& run) { EXPECT_EQ(run.workingMarker(), "local"); }},
        {"UnreadableSharedDatabaseOffersChoice", QStringLiteral("boris"),
         [](const Installation& inst) {
             // The shared file is garbage. The start says it is unusable and not copied, offers
             // the file chooser once (which declines), then copies the default (S6).
             inst.setUserKey("UserAdminName", "anna");
             writeGarbage(inst.shared + "PRICE.vdb");
             WritePathDat(inst.program + "Path.dat", inst.shared + "PRICE.vdb");
         },
         true,
         [](const Installation& inst) {
             return QStringList{QStringLiteral("Общая база с прайс-листами не годится для работы и не скопирована:\r")
                                    + inst.shared + "PRICE.vdb\rФайл не является базой данных.",
                                S6()};
         },
         [](const Installation&, StartupRun& run) { EXPECT_EQ(run.chooserCalls, 1); }},
        {"ProgramFolderLacksOrderDatabase", QStringLiteral("anna"),
         [](const Installation& inst) { QFile::remove(inst.program + "BaseZakaz.vdb"); }, false,
         [](const Installation& inst) { return QStringList{S2(inst.program + "BaseZakaz.vdb")}; },
         [](const Installation& inst, StartupRun& run) {
             // The program ends right there: no role, no price database.
             EXPECT_FALSE(run.orderDb.isOpen());
             // The order database is missing, so no price database is opened either.
             EXPECT_FALSE(run.priceDb.isOpen());
             // No file is copied into the data folder.
             EXPECT_FALSE(QFileInfo::exists(inst.data + "PRICE.vdb"));
             // No administrator is written into the ini before the start stops.
             EXPECT_EQ(ReadIniString(inst.userIni(), "SetupUsers", "", "UserAdminName"), "");
         }},
        {"ProgramFolderLacksPriceDatabase", QStringLiteral("anna"),
         [](const Installation& inst) { QFile::remove(inst.program + "PRICE.vdb"); }, false,
         [](const Installation& inst) { return QStringList{S5(inst.program)}; },
         [](const Installation&, StartupRun& run) { EXPECT_FALSE(run.priceDb.isOpen()); }},
    };
    // Returned by reference; the static lives for the whole test run.
    return cases;
}

// Parameterised on StartupCase; one test is generated per table row.
class StartupTable : public ::testing::TestWithParam<StartupCase> {};

TEST_P(StartupTable, OpensDatabasesAndSettlesRole)
{
    // Each run builds a fresh Installation, so no case sees another's files.
    const StartupCase& c = GetParam();
    Installation inst;
    c.arrange(inst);
    StartupRun run;
    run.run(inst, c.user);
    EXPECT_EQ(run.completed, c.completes);
    // The expected messages are computed from the same installation after the run, so the paths in
    // them match the temporary folders.
    EXPECT_EQ(run.messages, c.expectedMessages(inst));
    c.verify(inst, run);
}

// googletest requires parameter names made only of letters, digits and underscores, and each must
// be unique, which the case names are.
INSTANTIATE_TEST_SUITE_P(Cases, StartupTable, ::testing::ValuesIn(startupCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Start-up against damaged and write-protected databases. Each case starts
// an installation whose administrator has worked on it (3,000 offers), then
// spoils it. The start, run as a user that file permissions bind, says what
// is wrong with which file; a damaged file is offered to be set aside and,
// when the user says no, every file of the installation (program folder and
// data folder) stays byte for byte.
struct FaultCase {
    // Becomes the test name, so it follows the same naming rule as the start cases.
    const char* name;
    // Damages or protects the installation after the first start and the permission setup.
    std::function<void(const Installation&)> spoil;
    // The start's messages and questions, in order.
    std::function<QStringList(const Installation&)> messages;
    // Questions are compared up to and after the engine's own finding; see startUnprivileged.
    std::function<QStringList(const Installation&)> questions;
    // Undoes the fault (a protection lifted); the next start then succeeds.
    std::function<void(const Installation&)> lift;
};

// QFile::resize truncates or extends the file in place; a size of 0 leaves an empty file.
void resizeFile(const QString& path, qint64 size)
{
    QFile file(path);
    ASSERT_TRUE(file.resize(size));
}

// Builds the full expected question for a damaged file in the data folder: header, path,
// condition, the offer to set the file aside under `name`.damaged, a note on how to recover, and
// what a no does.
QString damagedQuestion(const Installation& inst, const QString& name, const QString& condition)
{
    const QString path = inst.data + name;
    // The recovery note differs: price lists can come back from a saved copy, while orders from
    // the set-aside file are lost to the new database.
    const QString wayBack = name == "PRICE.vdb"
        ? QStringLiteral("Прайс-листы можно будет вернуть из сохранённой копии базы командой "
                         "\"Загрузить базу данных из архива\".")
        : QStringLiteral("Заказы и клиенты отложенного файла в неё не попадут.");
    return QStringLiteral("Файл базы данных не годится для работы:\r") + path + u'\r' + condition
        + QStringLiteral("\r\rОтложить этот файл (он останется рядом под именем ") + name
        + QStringLiteral(".damaged) и начать работу с базой \"по-умолчанию\"? ") + wayBack
        + QStringLiteral("\r\rНет: программа завершит работу, файл останется как есть.");
}

// Every spoiling case either asks a question or has a lift. Only "Healthy" has neither, which is
// how the test below tells it apart.
const std::vector<FaultCase>& faultCases()
{
    // Shared empty result for cases that expect no messages or no questions.
    const auto none = [](const Installation&) { return QStringList{}; };
    static const std::vector<FaultCase> cases = {
        {"Healthy", [](const Installation&) {}, none, none, {}},
        {"PageOverwrittenInTheMiddle", [](const Installation& i) { overwriteMiddle(i.data + "PRICE.vdb"); }, none,
         [](const Installation& i) {
             // The condition ends with a carriage return because the engine's description of the
             // damage follows it in the real question.
             return QStringList{damagedQuestion(i, "PRICE.vdb", "База данных повреждена.\r")}; // + the engine's finding
         },
         {}},
        {"EmptyPriceDatabase", [](const Installation& i) { resizeFile(i.data + "PRICE.vdb", 0); }, none,
         [](const Installation& i) {
             return QStringList{damagedQuestion(i, "PRICE.vdb", "Файл базы данных пуст (0 байт).")};
         },
         {}},
        {"EmptyOrderDatabase", [](const Installation& i) { resizeFile(i.data + "BaseZakaz.vdb", 0); }, none,
         [](const Installation& i) {
             return QStringList{damagedQuestion(i, "BaseZakaz.vdb", "Файл базы данных пуст (0 байт).")};
         },
         {}},
        {"TruncatedPriceDatabase",
         [](const Installation& i) { resizeFile(i.data + "PRICE.vdb", QFileInfo(i.data + "PRICE.vdb").size() / 2); },
         none,
         [](const Installation& i) {
             // This is computed after the spoil ran, so the size read here is already the halved
             // one. A file of 8192 bytes is cut to 4096, and the expected text names 4096 of 8192.
             const qint64 half = QFileInfo(i.data + "PRICE.vdb").size();
             return QStringList{damagedQuestion(
                 i, "PRICE.vdb", QStringLiteral("Файл базы данных обрезан: %1 байт из %2.").arg(half).arg(half * 2))};
         },
         {}},
        {"OrderDatabaseThatIsNoDatabase", [](const Installation& i) { writeGarbage(i.data + "BaseZakaz.vdb"); }, none,
         [](const Installation& i) {
             return QStringList{damagedQuestion(i, "BaseZakaz.vdb", "Файл не является базой данных.")};
         },
         {}},
        {"ReadOnlyDataFolder", [](const Installation& i) { makeReadOnlyForEveryone(i.data); },
         [](const Installation& i) {
             // The folder path is cleaned, so it appears without the trailing separator that
             // inst.data carries.
             return QStringList{QStringLiteral("Нет права записи в папку с базами данных:\r") + QDir::cleanPath(i.data)
                                + QStringLiteral("\r\rПрограмма хранит в ней свои базы. Разрешите запись в эту папку "
                                                 "и запустите программу снова.")};
         },
         none, [](const Installation& i) { openToEveryone(i.data); }},
        {"ReadOnlyPriceDatabase", [](const Installation& i) { makeReadOnlyForEveryone(i.data + "PRICE.vdb"); },
         [](const Installation& i) {
             // Here the path is inst.data plus the file name, trailing separator included.
             return QStringList{QStringLiteral("Нет права записи в файл базы данных:\r") + i.data
                                + QStringLiteral("PRICE.vdb\r\rРазрешите запись в этот файл и запустите программу снова.")};
         },
         none, [](const Installation& i) { openToEveryone(i.data + "PRICE.vdb"); }},
    };
    // Returned by reference to the function-local static.
    return cases;
}

// Runs a start as a user file permissions bind; true when it completed (or
// not) as `completes` says and its texts begin as expected (the engine's
// own finding may follow a damage's description).
bool startUnprivileged(const Installation& inst, bool completes, const QStringList& messages,
                       const QStringList& questions)
{
    // Runs the start as a user bound by file permissions and returns the lambda's verdict.
    return runUnprivileged([&] {
        StartupRun run;
        run.run(inst, QStringLiteral("anna"));
        // The start must complete, or not, as `completes` says; messages must match exactly, and
        // the number of questions must match.
        bool ok = run.completed == completes && run.messages == messages && run.questions.size() == questions.size();
        // Each expected question is split at the first "\r\rОтложить". The part before must start
        // the real question and the part from there on must end it, so the engine's finding in
        // between passes. For example "…повреждена.\r<finding>\r\rОтложить…" matches.
        for (int i = 0; ok && i < questions.size(); ++i)
            ok = run.questions[i].startsWith(questions[i].section(QStringLiteral("\r\rОтложить"), 0, 0))
                && run.questions[i].endsWith(QStringLiteral("\r\rОтложить")
                                             + questions[i].section(QStringLiteral("\r\rОтложить"), 1));
        // Only a bool leaves the unprivileged run, so the actual outcome is printed to stderr to
        // explain a failure.
        if (!ok)
            std::cerr << "completed " << run.completed << "\nmessages:\n"
                      << run.messages.join(u'\n').toStdString() << "\nquestions:\n"
                      << run.questions.join(u'\n').toStdString() << std::endl;
        return ok;
    });
}

// googletest finds this through argument-dependent lookup and prints the case name instead of the
// raw bytes of a struct that holds std::function members.
void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.name; }

// One test per FaultCase, named after the case.
class StartupFaults : public ::testing::TestWithParam<FaultCase> {};

TEST_P(StartupFaults, SayWhatIsWrongWithWhichFileAndKeepEveryFile)
{
    // The parameter is a reference into the static vector.
    const FaultCase& c = GetParam();
    Installation inst;
    {
        // The first start creates the databases as the administrator would. The block ends the
        // run's lifetime before the installation is filled and spoiled.
        StartupRun first;
        first.run(inst, QStringLiteral("anna"));
        ASSERT_TRUE(first.completed);
    }
    // 3,000 offers give the price database a realistic size for truncation and page damage.
    addOffers(inst.data + "PRICE.vdb", 3000);
    // Opens the root, the program folder, the data folder's parent and the data folder to
    // everyone, so the unprivileged user can reach them. chopped(1) drops the trailing slash and
    // section(…, -2) drops the last part: "/r/users/anna/" gives "/r/users".
    for (const QString& folder : {inst.root.path(), inst.program, inst.data.chopped(1).section(u'/', 0, -2), inst.data})
        openToEveryone(folder);
    // Each file in the program and data folders is opened too.
    for (const QString& folder : {inst.program, inst.data})
        for (const QString& file : QDir(folder).entryList(QDir::Files))
            openToEveryone(folder + file);
    // The spoil runs after the opening, so a protection it sets is not undone by the loop above.
    c.spoil(inst);
    // True only for the Healthy case, which alone expects a completed start.
    const bool healthy = !c.lift && c.questions(inst).isEmpty();
    // A listing of everything under the root, taken before the start.
    const QStringList before = filesBelow(inst.root.path());

    EXPECT_TRUE(startUnprivileged(inst, healthy, c.messages(inst), c.questions(inst)));
    if (!healthy) {
        // A start that fails or is answered no must leave every file as the listing found it.
        EXPECT_EQ(filesBelow(inst.root.path()), before);
    }
    // After the protection is lifted, a second unprivileged start must go through with no messages
    // and no questions.
    if (c.lift) {
        c.lift(inst);
        EXPECT_TRUE(startUnprivileged(inst, true, {}, {}));
    }
}

// Same naming rule as the start table.
INSTANTIATE_TEST_SUITE_P(Cases, StartupFaults, ::testing::ValuesIn(faultCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Yes to the question: the damaged file stays beside, byte for byte, under
// its new name, and the start goes on with the default database.
TEST(StartupFaults, ADamagedFileSetAsideKeepsItsBytesAndTheDefaultTakesItsPlace)
{
    // Fresh installation, first started by the administrator to create its databases.
    Installation inst;
    {
        StartupRun first;
        first.run(inst, QStringLiteral("anna"));
        ASSERT_TRUE(first.completed);
    }
    addOffers(inst.data + "PRICE.vdb", 3000);
    // The bytes are kept before the start, so the set-aside file can be compared byte for byte.
    overwriteMiddle(inst.data + "PRICE.vdb");
    const QByteArray damaged = fileBytes(inst.data + "PRICE.vdb");
    StartupRun run;
    // A yes to the set-aside question.
    run.answer = true;
    run.run(inst, QStringLiteral("anna"));
    EXPECT_TRUE(run.completed);
    EXPECT_EQ(run.questions.size(), 1);
    // Setting the file aside is followed by copying the default, hence S6.
    EXPECT_EQ(run.messages, QStringList{S6()});
    // The damaged file survives unchanged under the .damaged suffix.
    EXPECT_EQ(fileBytes(inst.data + "PRICE.vdb.damaged"), damaged);
    // The default database holds none of the 3,000 offers.
    EXPECT_EQ(run.priceDb.scalar("SELECT count(*) FROM AllTovarPostav").toInt(), 0);
}

// One switch setting: the ini key, its raw text or absence, and whether the switch must end up on.
struct SwitchCase {
    const char* name;
    QString key;
    std::optional<QString> value; // nullopt: key missing
    bool on;
};

// Run as boris, the start copies the shared database while another connection has it open.
TEST(SharedDatabase, ACopyOpenElsewhereArrivesWhole)
{
    Installation inst;
    arrangeSecondUser(inst);
    // The administrator's program holds the shared file open; its latest
    // change still sits in the write-ahead log, not in the file itself.
    db::Connection administrator(inst.shared + "PRICE.vdb");
    // The marker is written through the open connection, so the change lands in the write-ahead
    // log first.
    WritePriceDbSetting(administrator, "Marker", "TypeText", "latest");
    // Makes sure the change is still only in the log; without this the test could pass with the
    // data already in the main file.
    ASSERT_TRUE(QFileInfo(inst.shared + "PRICE.vdb-wal").size() > 0);

    StartupRun run;
    run.run(inst, QStringLiteral("boris"));
    ASSERT_TRUE(run.completed);
    // "latest" shows that the copy took in the logged change, not only the main file's bytes.
    EXPECT_EQ(run.workingMarker(), "latest");
}

// Only "1", after surrounding blanks are trimmed, turns a switch on; "01", "yes" and "0" do not,
// and neither does a missing key.
TEST(ClientSwitches, OnlyTheExactTextOneTurnsASwitchOn)
{
    const std::vector<SwitchCase> cases = {
        {"one", QStringLiteral("Тальверон"), QStringLiteral("1"), true},
        {"leading zero", QStringLiteral("Тальверон"), QStringLiteral("01"), false},
        {"yes", QStringLiteral("Тальверон"), QStringLiteral("yes"), false},
        {"zero", QStringLiteral("Тальверон"), QStringLiteral("0"), false},
        {"missing", QStringLiteral("Тальверон"), std::nullopt, false},
        {"blanks are trimmed", QStringLiteral("Тальверон"), QStringLiteral(" 1 "), true},
        {"Ormita", QStringLiteral("Ormita-Club"), QStringLiteral("1"), true},
        {"BrendPriory", QStringLiteral("BrendPriory"), QStringLiteral("1"), true},
        {"Quorvel", QStringLiteral("Quorvel"), QStringLiteral("1"), true},
    };
    // Each case gets a fresh installation, so earlier keys cannot leak into it.
    for (const SwitchCase& c : cases) {
        SCOPED_TRACE(c.name);
        Installation inst;
        // A nullopt value removes the key altogether, rather than writing an empty one.
        if (c.value)
            inst.setUserKey(c.key, *c.value);
        else
            inst.removeUserKey(c.key);
        StartupRun run;
        run.run(inst, QStringLiteral("anna"));
        ASSERT_TRUE(run.completed);
        const AppGlobals& g = run.globals;
        // Picks the global that belongs to this case's key.
        const bool switchValue = c.key == QStringLiteral("Тальверон") ? g.ClientModeOrderLayouts
            : c.key == QStringLiteral("Ormita-Club")                  ? g.ClientModeOrmita
            : c.key == QStringLiteral("BrendPriory")                  ? g.BrendPrioryOn
                                                                      : g.ClientModeQuorvel;
        EXPECT_EQ(switchValue, c.on);
        // The four flags summed as ints must be 1 exactly when this switch is on, so no key turns
        // on any other switch.
        EXPECT_EQ(int(g.ClientModeOrderLayouts) + g.ClientModeOrmita + g.BrendPrioryOn + g.ClientModeQuorvel,
                  c.on ? 1 : 0);
    }
}

// When several radio settings are true, the all-goods option beats the name option, which beats
// the article option; with none true the result is None.
TEST(SearchOptions, OfSeveralTrueRadioSettingsTheLastWins)
{
    struct Row {
        bool art, name, all;
        SearchRadio expected;
    };
    // Rows trace the priority: (true,true,false) gives TovarName, and (false,true,true) gives
    // TovarAll.
    for (const Row& row : std::vector<Row>{{true, true, true, SearchRadio::TovarAll},
                                           {true, true, false, SearchRadio::TovarName},
                                           {true, false, false, SearchRadio::TovarArt},
                                           {false, true, true, SearchRadio::TovarAll},
                                           {false, false, false, SearchRadio::None}})
        EXPECT_EQ(chooseSearchRadio(row.art, row.name, row.all), row.expected);

    // A fresh installation holds all three as true.
    Installation inst;
    // A fresh installation stores all three as true, which by the rule above selects TovarAll.
    StartupRun run;
    run.run(inst, QStringLiteral("anna"));
    ASSERT_TRUE(run.completed);
    EXPECT_EQ(run.settings.searchRadio, SearchRadio::TovarAll);
    // The fresh installation's defaults are findUp off and autoSaveIniFile on.
    EXPECT_FALSE(run.settings.findUp);
    EXPECT_TRUE(run.settings.autoSaveIniFile);
}

// The first start checks a fresh installation's defaults, then writes new values that a second
// start must read back.
TEST(CachedSettings, StoredValuesAndColoursAreRead)
{
    Installation inst;
    {
        StartupRun first;
        first.run(inst, QStringLiteral("anna"));
        ASSERT_TRUE(first.completed);
        // Defaults after the first start: 90 days, and a rate of 27.
        EXPECT_EQ(first.globals.OldTovarDays, 90);
        EXPECT_EQ(first.globals.OldTovarColorValue, QColor(255, 0, 0)); // "$0000FF" is red
        EXPECT_EQ(first.globals.SaleTovarColorValue, QColor(0, 0, 255));
        EXPECT_DOUBLE_EQ(first.globals.KursRUBRate, 27.0);
        // Settings are written through the first run's order connection while it is still open.
        WriteSetting(first.orderDb, "OldTovarDay", "TypeInteger", "30");
        WriteSetting(first.orderDb, "OldTovarColor", "TypeText", "clGreen");
        // The currency text uses a decimal comma, and it is read back as 31.5.
        WriteSetting(first.orderDb, "KursRUB", "TypeCurrency", "31,5");
        // A negative rounding degree is stored as given and read back unchanged.
        WriteSetting(first.orderDb, "RoundingDegree", "TypeInteger", "-1");
        // The sale supplier's name, in mixed case.
        WriteSetting(first.orderDb, "Edit_Sale", "TypeText", "Склад-Юг");
        // Goods 1 and 3 start unmarked and good 2 starts marked, so the check below shows marks
        // being both set and cleared.
        first.priceDb.exec("INSERT INTO price_main (Code, Tovar, Sale) VALUES (1, 'a', 0), (2, 'b', 1), (3, 'c', 0)");
        // Good 1's supplier matches the sale supplier apart from letter case; good 3's supplier
        // differs and good 2 has no supplier row.
        first.priceDb.exec("INSERT INTO svod (Code_sootv, Postavshik) VALUES (1, 'склад-юг'), (3, 'Другой')");
    }
    StartupRun second;
    second.run(inst, QStringLiteral("anna"));
    ASSERT_TRUE(second.completed);
    EXPECT_EQ(second.globals.OldTovarDays, 30);
    // The named colour clGreen is read as RGB (0,128,0).
    EXPECT_EQ(second.globals.OldTovarColorValue, QColor(0, 128, 0));
    EXPECT_DOUBLE_EQ(second.globals.KursRUBRate, 31.5);
    EXPECT_EQ(second.globals.RoundDigits, -1);
    EXPECT_EQ(second.globals.SaleSupplierName, "Склад-Юг");
    // Sale marks: only the good the sale supplier offers (names without case).
    db::Statement sale = second.priceDb.prepare("SELECT Code FROM price_main WHERE Sale <> 0 ORDER BY Code");
    QList<qint64> codes;
    while (sale.step())
        codes << sale.integer(0);
    // Only good 1 stays marked; good 2's earlier mark was cleared by the start.
    EXPECT_EQ(codes, QList<qint64>{1});
}

TEST(SecondStart, ChangesNothingInTheDatabases)
{
    // Both an administrator and an ordinary user must leave the databases unchanged on a repeat
    // start.
    for (const QString& user : {QStringLiteral("anna"), QStringLiteral("boris")}) {
        SCOPED_TRACE(user.toStdString());
        Installation inst;
        arrangeSecondUser(inst);
        // Clearing the administrator name lets anna take the role during the first start; the
        // comparison starts only after that.
        if (user == QStringLiteral("anna"))
            inst.setUserKey("UserAdminName", QString());
        auto startAndDump = [&] {
            StartupRun run;
            run.run(inst, user);
            EXPECT_TRUE(run.completed);
            // readShowSettings is part of each start here, so its effect on the databases is
            // covered by the comparison.
            readShowSettings(run.orderDb, run.priceDb);
            return std::make_pair(dumpDatabase(run.priceDb), dumpDatabase(run.orderDb));
        };
        // The first dump follows the first start, whose changes are allowed; only the second start
        // must change nothing.
        const auto first = startAndDump();
        const auto second = startAndDump();
        EXPECT_EQ(first.first, second.first);
        EXPECT_EQ(first.second, second.second);
    }
}

// Files matching what interrupted runs leave behind in the data folder are removed at the start;
// files that only resemble them stay.
TEST(StartupLeftovers, WhatKilledRunsLeftInTheDataFolderGoesAndNothingElse)
{
    Installation inst;
    QDir().mkpath(inst.data);
    // Creates any subfolder first, so nested names such as the unpack folder's contents can be
    // written.
    auto touch = [&](const QString& name) {
        QDir().mkpath(QFileInfo(inst.data + name).path());
        QFile file(inst.data + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << name.toStdString();
        file.write("left");
    };
    // Names follow the patterns of temporary files: a random tag plus .part, an mdb prefix with a
    // tag, BaseTemp, and a .unpack folder, each with any journal.
    const QStringList leftovers = {
        "PRICE.vdb.AbCdEf.part", "PRICE.vdb.AbCdEf.part-journal", // a restore or a copy
        "BaseZakaz.vdb.GhIjKl.part",                              // a copy
        "mdbMnOpQr", "mdbMnOpQr-journal",                         // a compaction
        "BaseTemp.vdb", "BaseTemp.vdb-journal",                   // a save
        "base.StUvWx.unpack/base/PRICE.vdb",                      // an unpack
    };
    // Look-alikes that must survive: a .bak file, a bare "mdb", "mdb" followed by other text, a
    // .part without a database name, and a base folder outside any .unpack folder.
    const QStringList others = {"PRICE.vdb.bak", "mdb", "mdbnotes.txt", "notes.part", "base/PRICE.vdb"};
    for (const QString& name : leftovers + others)
        touch(name);

    StartupRun run;
    run.run(inst, QStringLiteral("anna"));
    EXPECT_TRUE(run.completed);
    // Both connections are closed before the listing, so only files that remain after the
    // connections end are compared.
    run.priceDb.close();
    run.orderDb.close();

    // The survivors plus the two databases, the lock file and the "base" folder; the listing holds
    // both folders and files, sorted.
    QStringList expected = others;
    expected << "BaseZakaz.vdb" << "PRICE.vdb" << "Velmora.lock" << "base";
    expected.sort();
    EXPECT_EQ(everythingBelow(inst.data), expected);
}

// One administrator's start provides an order database for closeDownSettings to write to.
TEST(CloseDecision, PriceListFileOnlyForAnAdministratorsEditWithAutoSave)
{
    Installation inst;
    StartupRun run;
    run.run(inst, QStringLiteral("anna"));
    ASSERT_TRUE(run.completed);
    // Tries all eight combinations of changed, admin and autosave as bits. bits=7 sets all three;
    // bits=6 lacks only changed.
    for (int bits = 0; bits < 8; ++bits) {
        const bool changed = bits & 1, admin = bits & 2, autoSave = bits & 4;
        SCOPED_TRACE(::testing::Message() << "changed=" << changed << " admin=" << admin << " autosave=" << autoSave);
        // The stored autosave setting is reset to true before each round, so each round starts
        // from the same state.
        WriteSetting(run.orderDb, "CheckBox_AutoSaveIniFile", "TypeBoolean", "-1");
        AppGlobals g;
        g.PriceListSettingsChanged = changed;
        g.IsLoadAdmin = admin;
        g.AutoSaveIni = autoSave;
        g.PriceListIniPath = QStringLiteral("/elsewhere/SetupPriceList.ini");
        // Due only when all three hold. With bits=7 the ini path is reset to the program folder's
        // file; with bits=6 it stays "/elsewhere/…".
        const bool due = closeDownSettings(run.orderDb, g, inst.program);
        EXPECT_EQ(due, changed && admin && autoSave);
        EXPECT_EQ(g.PriceListIniPath, due ? inst.program + "SetupPriceList.ini" : "/elsewhere/SetupPriceList.ini");
        // After closing, the stored autosave setting equals the administrator flag, so a
        // non-administrator's close turns it off.
        EXPECT_EQ(run.orderSetting("CheckBox_AutoSaveIniFile"), admin);
    }
}

// The file checks of the start and of the choice of the shared database
// run beside the window: its thread handles its events until the check has
// answered. The file each case checks stays locked until this thread's
// timer has ticked, so a check that held the thread would never get through.
TEST(FileCheck, TheWindowsThreadHandlesItsEventsWhileAFileIsChecked)
{
    // QCoreApplication keeps references to argc and argv, so both must outlive it; they are locals
    // of this test.
    int argc = 1;
    char program[] = "test_app_startup";
    char* argv[] = {program, nullptr};
    // The application provides the event loop in which the lock's timer ticks during the checks.
    const QCoreApplication application(argc, argv);
    const struct {
        const char* name;
        // Makes the installation; returns the file the step checks.
        std::function<QString(const Installation&)> arrange;
        // Runs the step; true when it went through as with a free file.
        std::function<bool(const Installation&)> step;
    } cases[] = {
        {"working copy at the start",
         [](const Installation& inst) {
             // The working copy at the start is the file kept locked.
             inst.makePriceDatabase(inst.data + "PRICE.vdb", "local");
             return inst.data + "PRICE.vdb";
         },
         [](const Installation& inst) {
             StartupRun run;
             run.run(inst, "anna");
             // uncheckedFiles must be empty: the locked copy was still checked, not skipped.
             return run.completed && run.databases.uncheckedFiles.isEmpty() && run.workingMarker() == "local";
         }},
        {"shared copy at the start",
         [](const Installation& inst) {
             inst.setUserKey("UserAdminName", "anna");
             // The shared file named in Path.dat is the one held locked while boris's start copies
             // it.
             inst.makePriceDatabase(inst.shared + "PRICE.vdb", "shared");
             writeCp1251(inst.program + "Path.dat", inst.shared + "PRICE.vdb");
             return inst.shared + "PRICE.vdb";
         },
         [](const Installation& inst) {
             StartupRun run;
             run.run(inst, "boris");
             return run.completed && run.workingMarker() == "shared";
         }},
        {"chosen shared database",
         [](const Installation& inst) {
             // The file handed to the chooser's check is held locked.
             inst.makePriceDatabase(inst.shared + "PRICE.vdb", "shared");
             return inst.shared + "PRICE.vdb";
         },
         [](const Installation& inst) {
             // No archive resolver is given, so the path is taken as a database file.
             return rememberChosenDatabase(inst.shared + "PRICE.vdb", inst.data, {}).outcome == ChooseOutcome::Chosen;
         }},
    };
    // Each case builds its own installation and lock.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Installation inst;
        // The lock is taken on the file that arrange returns, before the step runs.
        const LockedUntilTicks lock(c.arrange(inst));
        EXPECT_TRUE(c.step(inst));
        // Besides the step going through, letGo must report success.
        EXPECT_TRUE(lock.letGo());
    }
}

// Choosing the shared database only reads the chosen file and remembers
// it; the working copy is not touched.
TEST(ChooseDatabase, OnlyASoundPriceDatabaseIsRemembered)
{
    // Each row gives the path the user chose and the outcome expected for it.
    const struct {
        const char* name;
        std::function<QString(const Installation&)> chosen;
        ChooseOutcome outcome;
    } cases[] = {
        {"cancelled", [](const Installation&) { return QString(); }, ChooseOutcome::NotFound},
        {"missing", [](const Installation& i) { return i.shared + "gone.vdb"; }, ChooseOutcome::NotFound},
        {"not a database",
         [](const Installation& i) {
             writeGarbage(i.shared + "junk.vdb");
             return i.shared + "junk.vdb";
         },
         ChooseOutcome::Failed},
        {"the order database", [](const Installation& i) { return i.program + "BaseZakaz.vdb"; }, ChooseOutcome::Failed},
        {"valid", [](const Installation& i) { return i.shared + "PRICE.vdb"; }, ChooseOutcome::Chosen},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Installation inst;
        arrangeSecondUser(inst);
        const QString chosen = c.chosen(inst);
        // Taken before the choice, so the chosen file can be shown unchanged afterwards.
        const QByteArray chosenBytes = fileBytes(chosen);
        const ChooseResult result = rememberChosenDatabase(chosen, inst.data, {});
        EXPECT_EQ(result.outcome, c.outcome);
        // A reason is given exactly when the outcome is Failed.
        EXPECT_EQ(result.reason.isEmpty(), c.outcome != ChooseOutcome::Failed) << result.reason.toStdString();
        // The working copy keeps its "local" marker whatever was chosen.
        EXPECT_EQ(priceMarker(inst.data + "PRICE.vdb"), "local");
        EXPECT_EQ(fileBytes(chosen), chosenBytes);
        // Path.dat appears in the data folder only for a chosen database.
        const bool remembered = QFileInfo::exists(inst.data + "Path.dat");
        EXPECT_EQ(remembered, c.outcome == ChooseOutcome::Chosen);
        if (remembered) {
            // The remembered path is the chosen one as given.
            EXPECT_EQ(ReadPathDat(inst.data + "Path.dat"), chosen);
        }
    }
}

TEST(ChooseDatabase, ArchiveNamesGoThroughTheResolver)
{
    Installation inst;
    arrangeSecondUser(inst);
    QString asked;
    // The resolver receives the archive's name and returns the database to use instead.
    const ChooseResult result = rememberChosenDatabase(inst.shared + "base.zip", inst.data, [&](const QString& name) {
        asked = name;
        return inst.shared + "PRICE.vdb";
    });
    EXPECT_EQ(asked, inst.shared + "base.zip");
    EXPECT_EQ(result.outcome, ChooseOutcome::Chosen);
    // The result carries the resolved database, not the archive name.
    EXPECT_EQ(result.path, inst.shared + "PRICE.vdb");
}

} // namespace
