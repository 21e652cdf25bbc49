// The main window offscreen: its frame, the start-up steps on controls the
// subsystems put into it, the order of the hooks, the shared windows.
#include "app/form_logo.h"
#include "app/form_main.h"
#include "app/form_progress.h"
#include "app/program.h"
#include "app/velmora_application.h"
#include "app_environment.h"
#include "app_test_support.h"
#include "platform/files/ini_file.h"
#include "../common/empty_search_path.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <array>
#include <optional>

using namespace velmora;
using namespace velmora::testing;

namespace {

// Registered during static initialisation, so gtest owns the environment and sets it up before the
// first test; the pointer is kept only so that the call is made.
const auto* const applicationEnvironment = ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment);

// Each test calls this before it builds any widget; it dereferences the environment's instance, so
// it relies on that environment having been set up.
VelmoraApplication& app() { return *ApplicationEnvironment::instance; }


// Takes the place of the real dialogs and subsystem hooks: messages gets every text the window
// would show and calls gets each hook's name in the order they fire, so tests can compare whole
// sequences.
struct Recorder {
    QStringList messages;
    QStringList calls;
    // Every confirmation is answered No and every file choice returns no name. The lambdas capture
    // this, so the Recorder must outlive the form that uses them, which is why each test declares
    // it before the form.
    UserDialogs dialogs()
    {
        UserDialogs d;
        d.message = [this](const QString& text) { messages << text; };
        d.confirm = [](const QString&) { return false; };
        d.openFileName = [](QWidget*, const QString&) { return QString(); };
        return d;
    }
    void hookAll(MainHooks& hooks)
    {
        // Each recording lambda keeps the literal's pointer, which stays valid for the whole run.
        auto record = [this](const char* name) { return [this, name] { calls << QLatin1String(name); }; };
        hooks.RefreshCurrencyRates = record("RefreshCurrencyRates");
        hooks.LoadColumnTitles = record("LoadColumnTitles");
        hooks.LoadTovarColumns = record("LoadTovarColumns");
        hooks.ClearTovarSortMarks = record("ClearTovarSortMarks");
        hooks.BuildSupplierTree = record("BuildSupplierTree");
        // Hooks that take an argument record it too, so a call with 0 is recorded as
        // "FillOrderNumbers(0)".
        hooks.FillOrderNumbers = [this](int n) { calls << QStringLiteral("FillOrderNumbers(%1)").arg(n); };
        hooks.RefreshOrder = record("RefreshOrder");
        hooks.FillOrderClients = [this](const QString& n) { calls << QStringLiteral("FillOrderClients(%1)").arg(n); };
        hooks.SearchSupplierGoods = record("SearchSupplierGoods");
        hooks.CheckUpdatedPriceLists = record("CheckUpdatedPriceLists");
        hooks.SavePriceListSettingsToIni = record("SavePriceListSettingsToIni");
        hooks.ReleasePriceExcelApp = record("ReleasePriceExcelApp");
    }
};

// Hidden as the window shows it; a tool bar's widgets by their actions.
bool isHiddenControl(const Form_main& form, const char* name)
{
    auto* control = form.findChild<QWidget*>(name);
    EXPECT_NE(control, nullptr) << name;
    // An unknown name has already failed the expectation above; answering true keeps callers from
    // dereferencing null.
    if (!control)
        return true;
    // A widget on a tool bar is shown or hidden through the action the bar holds for it, so that
    // action's visibility is the answer, not the widget's own flag.
    if (auto* toolBar = qobject_cast<QToolBar*>(control->parentWidget())) {
        for (QAction* action : toolBar->actions())
            if (toolBar->widgetForAction(action) == control)
                return !action->isVisible();
    }
    // isHidden is the widget's own hidden state and does not depend on its parents, so it works on
    // a form that has not been shown.
    return control->isHidden();
}

// Makes a widget with no parent, names it and hands it to placeWidget; a failed placement is
// reported with the container's name, and the widget is returned in either case.
template <typename W>
W* place(Form_main& form, const char* container, const char* name)
{
    auto* widget = new W;
    widget->setObjectName(QLatin1String(name));
    EXPECT_TRUE(form.placeWidget(QLatin1String(container), widget)) << container;
    return widget;
}

// Stand-ins for the controls that other parts of the program put into the
// frame, placed where they belong.
void placeSubsystemControls(Form_main& form)
{
    // The check boxes that start-up enables, checks or hides according to the role.
    for (const char* name : {"CheckBox_LoadBasePostav", "CheckBox_AutoSaveIniFile", "CheckBox_AutoExportPrice"})
        place<QCheckBox>(form, "Panel_Setup", name);
    place<QComboBox>(form, "TabSheet_PostavSetup", "ComboBox_ValutaName");
    place<QCheckBox>(form, "TabSheet_PostavSetup", "CheckBox_ValutaKurs");
    auto* site = place<QComboBox>(form, "TabSheet_PostavSetup", "ComboBox_ValutaSite");
    // The site combo gets three items before start-up works on it.
    site->addItems({"a", "b", "c"});
    place<QCheckBox>(form, "Panel_Tovar", "CheckBox_FindUp");
    for (const char* name : {"RadioButton_TovarArt", "RadioButton_TovarName", "RadioButton_TovarAll"})
        place<QRadioButton>(form, "Panel_Tovar", name);
    place<QWidget>(form, "Panel_Tovar", "Panel_TovarViews");
    place<QWidget>(form, "Panel_Tovar", "DBGrid_HistoryOneTovar");
    // These labels start as "?", so a test can see that start-up gave them their captions.
    for (const char* name : {"Label16", "Label4"})
        place<QLabel>(form, "TabSheet_Zakaz", name)->setText("?");
    // Both start hidden, so a test can see start-up show them in the client modes.
    place<QComboBox>(form, "TabSheet_Zakaz", "ComboBox_Template")->hide();
    place<QPushButton>(form, "TabSheet_Zakaz", "Button_Quorvel")->hide();
}

// Only the frame is built here: no folders and no FormCreate, so what is checked is what the
// constructor makes.
TEST(MainFrame, HasTheNamedContainersPagesAndToolButtons)
{
    app();
    AppGlobals globals;
    Form_main form(globals, {}, {});
    auto* pages = form.findChild<QTabWidget*>("PageControl_Sootv");
    ASSERT_NE(pages, nullptr);
    const QStringList captions = {"Критерии",     "Соответствия",       "Таблица соответствия",
                                  "Остаток",      "Мусорный бак",       "Сводный прайс лист",
                                  "Оформление заказа", "Настройки прайс-листов", "Дополнительные параметры"};
    const QStringList pageNames = {"TabSheet_Krit",    "TabSheet_Sootv", "TabSheet_TablSootv",
                                   "TabSheet_Ostatok", "TabSheet_IsklTovar", "TabSheet_Svod",
                                   "TabSheet_Zakaz",   "TabSheet_PostavSetup", "TabSheet_DopParametrs"};
    ASSERT_EQ(pages->count(), 9);
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(pages->tabText(i), captions[i]);
        EXPECT_EQ(pages->widget(i)->objectName(), pageNames[i]);
        // Right after construction only two pages have visible tabs, the order page and the
        // price-list settings page.
        EXPECT_EQ(pages->isTabVisible(i), i == 6 || i == 7) << i;
    }
    for (const char* name : {"Panel_AllTovar", "Panel_Tovar", "Panel_Setup"})
        EXPECT_NE(form.findChild<QWidget*>(name), nullptr) << name;
    EXPECT_NE(form.findChild<QStatusBar*>("StatusBar_Main"), nullptr);
    const std::array<std::pair<const char*, const char*>, 4> hints = {{
        {"ToolButton9", "Новый заказ"},
        {"ToolButton_Export", "Сохранить в Excel выбранный файл"},
        {"ToolButton_Base", "Сохранить базу данных с прайс-листами"},
        {"ToolButton_BaseLoad", "Загрузить базу данных из архива"},
    }};
    for (const auto& [name, hint] : hints) {
        auto* button = form.findChild<QToolButton*>(name);
        ASSERT_NE(button, nullptr) << name;
        EXPECT_EQ(button->toolTip(), QString::fromUtf8(hint));
    }
    for (const char* name : {"ToolButton5", "ToolButton4", "ToolButton2"})
        EXPECT_NE(form.findChild<QToolButton*>(name), nullptr) << name;
    // An unknown container is refused with false.
    EXPECT_FALSE(form.placeWidget("NoSuchPanel", new QWidget(&form)));
}

// One role to try: a label for the trace and the user the window is opened for.
struct RoleRow {
    const char* name;
    QString user;
};

TEST(MainWindowStart, RoleShowsHidesAndDisablesTheNamedControls)
{
    app();
    for (const RoleRow& row : {RoleRow{"administrator", "anna"}, RoleRow{"second user", "boris"}}) {
        SCOPED_TRACE(row.name);
        Installation inst;
        // The administrator's name is set to the first row's user, so "anna" is the administrator
        // and "boris" is not.
        inst.setUserKey("UserAdminName", "anna");
        AppGlobals globals;
        Recorder recorder;
        Form_main form(globals, {inst.program, inst.data, row.user}, recorder.dialogs());
        placeSubsystemControls(form);
        ASSERT_TRUE(form.FormCreate()) << recorder.messages.join("\n").toStdString();
        const bool admin = row.user == "anna";
        EXPECT_EQ(globals.IsLoadAdmin, admin);
        auto hidden = [&](const char* name) { return isHiddenControl(form, name); };
        auto enabled = [&](const char* name) { return form.findChild<QWidget*>(name)->isEnabled(); };
        EXPECT_EQ(hidden("ToolButton_Base"), !admin);
        EXPECT_EQ(hidden("ToolButton_BaseLoad"), !admin);
        EXPECT_EQ(hidden("CheckBox_AutoExportPrice"), !admin);
        EXPECT_FALSE(hidden("ToolButton_Export"));
        for (const char* name : {"ComboBox_ValutaName", "CheckBox_ValutaKurs", "ComboBox_ValutaSite",
                                 "CheckBox_LoadBasePostav"})
            EXPECT_EQ(enabled(name), admin) << name;
        EXPECT_EQ(enabled("CheckBox_AutoSaveIniFile"), admin);
        EXPECT_EQ(form.findChild<QCheckBox*>("CheckBox_LoadBasePostav")->isChecked(), admin);
        EXPECT_TRUE(form.findChild<QCheckBox*>("CheckBox_AutoExportPrice")->isChecked());
        EXPECT_TRUE(hidden("Panel_Setup"));
        EXPECT_TRUE(hidden("Panel_TovarViews"));
        EXPECT_TRUE(form.findChild<QRadioButton*>("RadioButton_TovarAll")->isChecked());
        // Index 6 is TabSheet_Zakaz in the frame's page order, so start-up opens on the order
        // page.
        EXPECT_EQ(form.findChild<QTabWidget*>("PageControl_Sootv")->currentIndex(), 6);
        EXPECT_TRUE(globals.RatesRefreshRunning); // the rates part clears it
    }
}

TEST(MainWindowStart, ApplyAdminRoleFollowsTheRoleCheckBox)
{
    app();
    Installation inst;
    AppGlobals globals;
    Recorder recorder;
    Form_main form(globals, {inst.program, inst.data, "anna"}, recorder.dialogs());
    placeSubsystemControls(form);
    ASSERT_TRUE(form.FormCreate());
    ASSERT_FALSE(isHiddenControl(form, "ToolButton_Base"));

    // ApplyAdminRole reads the check box, stores its state and hides or shows the administrator's
    // buttons to match.
    form.findChild<QCheckBox*>("CheckBox_LoadBasePostav")->setChecked(false);
    form.ApplyAdminRole();
    EXPECT_FALSE(globals.IsLoadAdmin);
    // The second argument is the opposite of the expected value here and at the next check, so the
    // stored value decides the result, not that default.
    EXPECT_FALSE(SettingsStore(form.ADOConnection_Zakaz).readBoolean("LoadBasePostav", "-1"));
    for (const char* name : {"ToolButton_Base", "ToolButton_BaseLoad", "CheckBox_AutoExportPrice"})
        EXPECT_TRUE(isHiddenControl(form, name)) << name;

    form.findChild<QCheckBox*>("CheckBox_LoadBasePostav")->setChecked(true);
    form.ApplyAdminRole();
    EXPECT_TRUE(SettingsStore(form.ADOConnection_Zakaz).readBoolean("LoadBasePostav", "0"));
    EXPECT_FALSE(isHiddenControl(form, "ToolButton_BaseLoad"));
}

TEST(MainWindowStart, ChooseDatabaseFileReportsAndAsksForTheRestart)
{
    app();
    Installation inst;
    inst.makePriceDatabase(inst.shared + "PRICE.vdb", "shared");
    AppGlobals globals;
    Recorder recorder;
    QString chosen;
    QStringList questions;
    UserDialogs dialogs = recorder.dialogs();
    dialogs.openFileName = [&](QWidget*, const QString&) { return chosen; };
    dialogs.confirm = [&](const QString& text) {
        questions << text;
        return false;
    };
    Form_main form(globals, {inst.program, inst.data, "anna"}, dialogs);
    place<QPushButton>(form, "Panel_Setup", "BitBtn1");
    ASSERT_TRUE(form.FormCreate());
    recorder.messages.clear();

    // A file that does not exist: a message is shown and the working database stays the one in the
    // data folder.
    chosen = inst.shared + "gone.vdb";
    EXPECT_FALSE(form.ChooseDatabaseFile());
    EXPECT_EQ(recorder.messages, QStringList{"  Путь к базе данных не найден"});
    EXPECT_EQ(form.ADOConnection.path(), inst.data + "PRICE.vdb");

    recorder.messages.clear();
    // A file with the archive's name and a few bytes written here; it exists but cannot be
    // unpacked.
    chosen = inst.shared + "PRICE.arj";
    {
        QFile arj(chosen);
        ASSERT_TRUE(arj.open(QIODevice::WriteOnly));
        arj.write(QByteArray("\x60\xea", 2) + QByteArray(64, '\0'));
    }
    {
        // While this guard lives, the 7zz program is not found, so the message names the missing
        // program and the file.
        EmptySearchPath no7zz;
        EXPECT_FALSE(form.ChooseDatabaseFile());
    }
    EXPECT_EQ(recorder.messages, QStringList{"Архив ARJ не распакован: для него нужна программа 7zz из пакета 7zip, "
                                             "а её на этом компьютере нет.\r"
                                             + chosen});
    EXPECT_EQ(form.ADOConnection.path(), inst.data + "PRICE.vdb");

    recorder.messages.clear();
    // An existing database: no message, one restart question, answered No by the lambda above.
    chosen = inst.shared + "PRICE.vdb";
    EXPECT_FALSE(form.ChooseDatabaseFile());
    EXPECT_TRUE(recorder.messages.isEmpty());
    EXPECT_EQ(questions, QStringList{"База с товарами найдена\r\rПерезапустить программу для её подключения?"});
    // No restart: the chosen file is where saves go; the work goes on here.
    EXPECT_EQ(form.ADOConnection.path(), inst.data + "PRICE.vdb");
    // The choice is stored in Path.dat and shown as the button's tooltip, even though the restart
    // was declined.
    EXPECT_EQ(ReadPathDat(inst.data + "Path.dat"), chosen);
    EXPECT_EQ(form.findChild<QPushButton*>("BitBtn1")->toolTip(), chosen);
    EXPECT_FALSE(form.endRequested());
}

// While the chosen file is checked the window's thread handles its events,
// so the window's commands, which write the databases, are held meanwhile.
TEST(MainWindowStart, ChoosingADatabaseHoldsTheWindowWhileTheFileIsChecked)
{
    app();
    Installation inst;
    inst.makePriceDatabase(inst.shared + "PRICE.vdb", "shared");
    AppGlobals globals;
    Recorder recorder;
    UserDialogs dialogs = recorder.dialogs();
    dialogs.openFileName = [&](QWidget*, const QString&) { return inst.shared + "PRICE.vdb"; };
    Form_main form(globals, {inst.program, inst.data, "anna"}, dialogs);
    ASSERT_TRUE(form.FormCreate());

    // Stays empty if the callback never runs, so a check that never happened cannot pass as
    // "disabled".
    std::optional<bool> enabledWhileChecked;
    {
        // The callback records whether the window was enabled while the lock on the chosen file
        // was held.
        const LockedUntilTicks lock(inst.shared + "PRICE.vdb", [&] { enabledWhileChecked = form.isEnabled(); });
        EXPECT_FALSE(form.ChooseDatabaseFile());
        EXPECT_TRUE(lock.letGo());
    }
    EXPECT_EQ(enabledWhileChecked, std::optional<bool>(false));
    // Once the check is over, the window is enabled again.
    EXPECT_TRUE(form.isEnabled());
    EXPECT_EQ(ReadPathDat(inst.data + "Path.dat"), inst.shared + "PRICE.vdb");
}

TEST(MainWindowStart, ClientModesCaptionAndShowTheirControls)
{
    app();
    Installation inst;
    // All three client modes are switched on at once; the caption comes from Ormita-Club.
    inst.setUserKey("Тальверон", "1");
    inst.setUserKey("Quorvel", "1");
    inst.setUserKey("Ormita-Club", "1");
    AppGlobals globals;
    Recorder recorder;
    Form_main form(globals, {inst.program, inst.data, "anna"}, recorder.dialogs());
    placeSubsystemControls(form);
    ASSERT_TRUE(form.FormCreate());
    EXPECT_EQ(form.findChild<QLabel*>("Label16")->text(), "ФИО/Долж.");
    EXPECT_EQ(form.findChild<QLabel*>("Label4")->text(), "Тел./E-mail");
    EXPECT_FALSE(form.findChild<QWidget*>("ComboBox_Template")->isHidden());
    EXPECT_FALSE(form.findChild<QWidget*>("Button_Quorvel")->isHidden());
    EXPECT_EQ(form.windowTitle(), "Velmora (\"Ormita.Club\")");

    form.FormShow(); // no splash set
    // After the show, these tool buttons are hidden in the client modes, while ToolButton_Base
    // stays.
    for (const char* name : {"ToolButton9", "ToolButton5", "ToolButton_Export", "ToolButton4", "ToolButton_BaseLoad",
                             "ToolButton2"})
        EXPECT_TRUE(isHiddenControl(form, name)) << name;
    EXPECT_FALSE(isHiddenControl(form, "ToolButton_Base"));
}

TEST(MainWindowRun, CreateShowAndCloseCallTheSubsystemsInOrder)
{
    app();
    Installation inst;
    AppGlobals globals;
    Recorder recorder;
    Form_main form(globals, {inst.program, inst.data, "anna"}, recorder.dialogs());
    recorder.hookAll(form.hooks());
    // A splash with 0; the comment below states that this one closes at once.
    Form_Logo splash(&form, 0);
    form.setSplash(&splash);
    ASSERT_TRUE(form.FormCreate());
    // FormCreate fires these hooks in this order; FillOrderNumbers is given 0.
    EXPECT_EQ(recorder.calls,
              QStringList({"RefreshCurrencyRates", "LoadColumnTitles", "BuildSupplierTree", "FillOrderNumbers(0)"}));
    // A fresh data folder gets the default database copied, and says so once.
    EXPECT_EQ(recorder.messages, QStringList{"Скопирована база \"по-умолчанию\"!"});
    recorder.calls.clear();

    form.show();
    // The splash closes at once; Timer_PostavNew fires 1000 ms after the show.
    ASSERT_TRUE(waitFor([&] { return recorder.calls.contains("CheckUpdatedPriceLists"); }, 5000))
        << recorder.calls.join(", ").toStdString();
    // After the show come the show steps, and then the timer's check of updated price lists, which
    // ends the wait above.
    EXPECT_EQ(recorder.calls, QStringList({"LoadTovarColumns", "RefreshOrder", "FillOrderClients()",
                                           "RefreshCurrencyRates", "ClearTovarSortMarks",
                                           "SearchSupplierGoods", "CheckUpdatedPriceLists"}));
    recorder.calls.clear();

    // Set so that closing also saves the price-list settings, after Excel is released.
    globals.PriceListSettingsChanged = true;
    form.close();
    EXPECT_EQ(recorder.calls, QStringList({"ReleasePriceExcelApp", "SavePriceListSettingsToIni"}));
    // Closing the window normally does not count as the program asking to end.
    EXPECT_FALSE(form.endRequested());
}

TEST(MainWindowRun, SplashExitButtonEndsTheProgramOnceConfirmed)
{
    app();
    Installation inst;
    AppGlobals globals;
    Recorder recorder;
    Form_main form(globals, {inst.program, inst.data, "anna"}, recorder.dialogs());
    recorder.hookAll(form.hooks());
    // A splash with 60000, which stays up until the X ends it.
    Form_Logo splash(&form, 60000);
    // "X" asks first; a No leaves the splash up, a Yes ends the program.
    QStringList asked;
    // Answers are taken in order, first No, then Yes; the test clicks exactly twice, so the list
    // is never empty when taken from.
    QList<bool> answers{false, true};
    splash.setQuestion([&](const QString& text) {
        asked << text;
        return answers.takeFirst();
    });
    form.setSplash(&splash);
    ASSERT_TRUE(form.FormCreate());
    recorder.calls.clear();
    bool openAfterNo = false;
    // The timer fires while FormShow is still running, which is why openAfterNo is already set
    // when FormShow returns: FormShow waits for the splash to close.
    QTimer::singleShot(50, &splash, [&] {
        splash.findChild<QPushButton*>("Button_Exit")->click();
        openAfterNo = splash.isVisible();
        splash.findChild<QPushButton*>("Button_Exit")->click();
    });
    form.FormShow();
    EXPECT_TRUE(openAfterNo);
    EXPECT_EQ(asked, QStringList(2, QStringLiteral("Завершить работу программы?")));
    EXPECT_TRUE(form.endRequested());
    // Ending from the splash skips the show steps and the close hooks alike.
    EXPECT_TRUE(recorder.calls.isEmpty());
}

TEST(MainWindowRun, ProgramRunsFromAFreshDataFolderThroughCreateShowAndClose)
{
    app();
    Installation inst;
    Recorder recorder;
    ProgramOptions options;
    options.folders = {inst.program, inst.data, "anna"};
    options.dialogs = recorder.dialogs();
    // Not interactive, so start returns instead of waiting in an event loop; waitFor below lets
    // the first show happen.
    options.interactive = false;
    Program program(options);
    ASSERT_TRUE(program.start());
    ASSERT_NE(program.Form_Progress(), nullptr);
    ASSERT_NE(program.Form_About(), nullptr);
    EXPECT_EQ(program.Form_main()->windowTitle(), "Velmora");
    EXPECT_EQ(QCoreApplication::applicationName(), "Velmora ");
    ASSERT_TRUE(waitFor([&] { return program.Form_main()->firstShowDone(); }));
    EXPECT_TRUE(program.Form_main()->isVisible());
    program.Form_main()->close();
    EXPECT_EQ(recorder.messages, QStringList{"Скопирована база \"по-умолчанию\"!"});
}

TEST(MainWindowRun, StartupFailureEndsBeforeAnyOtherWindow)
{
    app();
    Installation inst;
    // The order database is missing from the program folder, so start-up fails at once.
    QFile::remove(inst.program + "BaseZakaz.vdb");
    Recorder recorder;
    ProgramOptions options;
    options.folders = {inst.program, inst.data, "anna"};
    options.dialogs = recorder.dialogs();
    options.interactive = false;
    Program program(options);
    EXPECT_FALSE(program.start());
    // It fails before the wait window is made and before the main window is shown, with exactly
    // one message, which begins with the missing file's path.
    EXPECT_EQ(program.Form_Progress(), nullptr);
    EXPECT_FALSE(program.Form_main()->isVisible());
    ASSERT_EQ(recorder.messages.size(), 1);
    EXPECT_TRUE(recorder.messages[0].startsWith("Отсутствует файл базы данных:\r" + inst.program + "BaseZakaz.vdb"));
}

TEST(MainWindowRun, FailingSchemaUpgradeIsShownAndEndsTheProgram)
{
    app();
    Installation inst;
    QDir().mkpath(inst.data);
    QFile::copy(inst.program + "BaseZakaz.vdb", inst.data + "BaseZakaz.vdb");
    // The copy is made writable for its owner, so that opening it below can change it.
    QFile::setPermissions(inst.data + "BaseZakaz.vdb", QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    {
        // A view where the order lines table should be: its column cannot be added.
        db::Connection orderDb(inst.data + "BaseZakaz.vdb");
        orderDb.exec("DROP TABLE AllZakazFull; CREATE VIEW AllZakazFull AS SELECT 1 AS ID");
    }
    AppGlobals globals;
    Recorder recorder;
    Form_main form(globals, {inst.program, inst.data, "anna"}, recorder.dialogs());
    recorder.hookAll(form.hooks());
    // FormCreate fails during the schema upgrade, and the window asks for the program to end.
    EXPECT_FALSE(form.FormCreate());
    EXPECT_TRUE(form.endRequested());
    ASSERT_EQ(recorder.messages.size(), 2); // S6 for the price database, then the error
    // In the program's words, naming the database and what failed; the
    // engine's own words may follow, its statement never.
    EXPECT_TRUE(recorder.messages[1].startsWith("Запуск программы невозможен:\rНе удалось обновить структуру базы данных "
                                                + inst.data + "BaseZakaz.vdb"))
        << recorder.messages[1].toStdString();
    EXPECT_TRUE(recorder.messages[1].contains("AllZakazFull")) << recorder.messages[1].toStdString();
    EXPECT_TRUE(recorder.messages[1].contains("Ошибка в запросе к базе данных")) << recorder.messages[1].toStdString();
    EXPECT_FALSE(recorder.messages[1].contains("ALTER TABLE")) << recorder.messages[1].toStdString();
    // No subsystem hook runs after the failed upgrade.
    EXPECT_TRUE(recorder.calls.isEmpty());
}

TEST(WaitWindow, StepsItsBarAndReturnsToItsDefaultText)
{
    app();
    // The wait window is modeless and starts with its default text.
    Form_Progress progress;
    EXPECT_EQ(progress.windowTitle(), "Ждите...");
    EXPECT_FALSE(progress.isModal());
    const QString defaultText = "Процесс обработки данных может занять несколько минут";
    EXPECT_EQ(progress.Label_Wait()->text(), defaultText);
    // begin shows the window with the given text and sets the bar's maximum to the step count,
    // here 3.
    progress.begin("          Сохранение параметров", 3);
    EXPECT_TRUE(progress.isVisible());
    EXPECT_EQ(progress.Label_Wait()->text(), "          Сохранение параметров");
    // Each step paints at once, without a return to the event loop.
    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Paint)
                ++paints;
            return false;
        }
    } counter;
    progress.ProgressBar_Out()->installEventFilter(&counter);
    progress.stepIt();
    // Paints are counted after each step; both counts must grow, so each step paints by itself.
    const int afterFirst = counter.paints;
    progress.stepIt();
    EXPECT_GT(afterFirst, 0);
    EXPECT_GT(counter.paints, afterFirst);
    progress.ProgressBar_Out()->removeEventFilter(&counter);
    // Two steps of three leave the bar at 2.
    EXPECT_EQ(progress.ProgressBar_Out()->value(), 2);
    EXPECT_EQ(progress.ProgressBar_Out()->maximum(), 3);
    // finish hides the window and puts the default text back for the next begin.
    progress.finish();
    EXPECT_FALSE(progress.isVisible());
    EXPECT_EQ(progress.Label_Wait()->text(), defaultText);
}

// An object whose handler throws on QEvent::User, standing for any handler that fails.
class Throwing : public QObject {
public:
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::User)
            throw std::runtime_error("сбой обработчика");
        return QObject::event(e);
    }
};

TEST(ErrorBoundary, AnExceptionFromAHandlerIsShownAndTheProgramGoesOn)
{
    QStringList shown;
    // Texts of caught exceptions go to this list instead of being shown to the user.
    app().setErrorSink([&](const QString& text) { shown << text; });
    Throwing target;
    QEvent event(QEvent::User);
    // A sent event's exception is caught and the send returns false; the posted one is caught
    // inside processEvents; both texts arrive, in that order.
    EXPECT_FALSE(QCoreApplication::sendEvent(&target, &event));
    QCoreApplication::postEvent(&target, new QEvent(QEvent::User));
    QCoreApplication::processEvents();
    EXPECT_EQ(shown, QStringList({"сбой обработчика", "сбой обработчика"}));
    // The sink captures a local list by reference, so it is cleared before that list goes out of
    // scope.
    app().setErrorSink({});
}

} // namespace
