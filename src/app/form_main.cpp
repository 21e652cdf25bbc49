/*
 * Runs the main window's start-up, first show, close and restart, and reaches its controls by
 * object name through small helpers. FormCreate takes the data folder, opens the price and order
 * databases, applies the settings, and hands any file that start-up left unchecked to a
 * BackgroundDatabaseCheck. showEvent queues FormShow once; FormShow runs the splash, starts the
 * supplier timer and does the first search. Behaviour defined elsewhere is reached through hooks_.
 * ChooseDatabaseFile, takeChosenDatabase and restartProgram replace or give up the database files,
 * and restartProgram closes both connections and the data-folder hold before starting a new run.
 */
#include "form_main.h"

#include "background_database_check.h"
#include "choose_database.h"
#include "form_logo.h"
#include "form_progress.h"
#include "platform/archive/resolve_archive_file.h"
#include "platform/db/db_error_text.h"
#include "platform/widgets/guarded.h"
#include "shutdown.h"
#include "startup_messages.h"
#include "storage/database_restore.h"
#include "storage/price_list_loads.h"
#include "wait_window_run.h"
#include "window_placement.h"
#include "suppliers/search/goods_query.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QProcess>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace velmora {

namespace {

// Keeps a window and the windows it owns from taking input for as long as
// it lives; the focus comes back where it was.
class CommandsHeld {
public:
    // Records the focused widget and the window's enabled state, then disables the window; Qt
    // disables its child widgets with it.
    explicit CommandsHeld(QWidget& window)
        : window_(window), focus_(QApplication::focusWidget()), wasEnabled_(window.isEnabled())
    {
        window_.setEnabled(false);
    }
    // Restores the earlier state rather than enabling, so a window that was already disabled stays
    // disabled; the QPointer is null if the focused widget was deleted meanwhile.
    ~CommandsHeld()
    {
        window_.setEnabled(wasEnabled_);
        if (focus_)
            focus_->setFocus();
    }
    // A copy would restore the window and the focus a second time.
    CommandsHeld(const CommandsHeld&) = delete;
    CommandsHeld& operator=(const CommandsHeld&) = delete;

private:
    QWidget& window_;
    QPointer<QWidget> focus_;
    bool wasEnabled_;
};

} // namespace

Form_main::Form_main(AppGlobals& globals, StartupFolders folders, UserDialogs dialogs, MainWindowOptions options,
                     QWidget* parent)
    : QMainWindow(parent), globals_(globals), folders_(std::move(folders)), dialogs_(std::move(dialogs)),
      options_(options)
{
    setObjectName(QStringLiteral("Form_main"));
    // The price database's connection serves the supplier goods search.
    ADOConnection.setMappedReads(search::kSearchMappedReadBytes);
    buildFrame();
    // Single-shot, one second; FormShow starts it, so an administrator's check for updated price
    // lists runs shortly after the first show.
    Timer_PostavNew = new QTimer(this);
    Timer_PostavNew->setObjectName(QStringLiteral("Timer_PostavNew"));
    Timer_PostavNew->setSingleShot(true);
    Timer_PostavNew->setInterval(1000);
    connect(Timer_PostavNew, &QTimer::timeout, this, &Form_main::Timer_PostavNewTimer);
}

Form_main::~Form_main()
{
    // The check's thread ends before the connections and the hold on the
    // data folder go.
    delete backgroundCheck_;
}

// Returns false when no child has that name or the widget is null. Tool bars and status bars take
// the widget directly; any other container gets it in its layout, with a vertical layout created
// when it has none.
bool Form_main::placeWidget(const QString& containerName, QWidget* widget)
{
    QWidget* container = findChild<QWidget*>(containerName);
    if (!container || !widget)
        return false;
    if (auto* toolBar = qobject_cast<QToolBar*>(container)) {
        toolBar->addWidget(widget);
    } else if (auto* bar = qobject_cast<QStatusBar*>(container)) {
        bar->addWidget(widget);
    } else {
        QLayout* layout = container->layout();
        if (!layout)
            layout = new QVBoxLayout(container);
        layout->addWidget(widget);
    }
    return true;
}

// An unknown name is ignored.
void Form_main::setControlVisible(const QString& name, bool visible)
{
    auto* control = findChild<QWidget*>(name);
    if (!control)
        return;
    // A tool bar shows its widgets through their actions.
    if (auto* toolBar = qobject_cast<QToolBar*>(control->parentWidget())) {
        for (QAction* action : toolBar->actions()) {
            if (toolBar->widgetForAction(action) == control) {
                action->setVisible(visible);
                return;
            }
        }
    }
    control->setVisible(visible);
}

void Form_main::setControlEnabled(const QString& name, bool enabled)
{
    if (auto* control = findChild<QWidget*>(name))
        control->setEnabled(enabled);
}

// Buttons are tried first, then group boxes; a group box that is not checkable is left alone.
void Form_main::setControlChecked(const QString& name, bool checked)
{
    if (auto* control = findChild<QAbstractButton*>(name))
        control->setChecked(checked);
    else if (auto* group = findChild<QGroupBox*>(name); group && group->isCheckable())
        group->setChecked(checked);
}

void Form_main::setControlHint(const QString& name, const QString& hint)
{
    if (auto* control = findChild<QWidget*>(name))
        control->setToolTip(hint);
}

// The first match wins, in this order: label text, button text, group box title.
void Form_main::setControlCaption(const QString& name, const QString& caption)
{
    if (auto* label = findChild<QLabel*>(name))
        label->setText(caption);
    else if (auto* button = findChild<QAbstractButton*>(name))
        button->setText(caption);
    else if (auto* group = findChild<QGroupBox*>(name))
        group->setTitle(caption);
}

// The flag lets FormCreate notice that a dialog called during start-up asked to end;
// QCoreApplication::exit does nothing while no event loop runs yet.
void Form_main::requestProgramEnd()
{
    endRequested_ = true;
    QCoreApplication::exit(0);
}

// Returns false when the program must end. The steps run in order: reset controls and globals,
// take the data folder, open the databases, load settings, run the start-up hooks, then start the
// background check.
bool Form_main::FormCreate()
{
    move(0, 0);
    for (const char* name : {"ProgressBar_LoadPrice", "Panel_Setup", "Panel_TovarViews", "Panel_PriceSaveAll"})
        setControlVisible(QLatin1String(name), false);
    globals_.LastFindText.clear();
    globals_.PanelsVisible = true;
    setControlVisible(QStringLiteral("TreeView1"), true);
    setControlVisible(QStringLiteral("DBCtrlGrid_AllPostav"), true);
    globals_.PriceListSettingsChanged = false;
    setControlChecked(QStringLiteral("CheckBox_FindUp"), false);
    globals_.RatesRefreshRunning = true;

    // Nothing is written in a data folder that another running program
    // holds, nor in one this user may not write to.
    if (!takeDataFolder(folders_.dataFolder, dataFolderLock_, dialogs_.message)) {
        requestProgramEnd();
        return false;
    }
    try {
        // Start-up may ask the user to pick another database through ChooseDatabaseFile.
        const StartupDialogs startupDialogs{dialogs_.message, dialogs_.confirm, [this] { return ChooseDatabaseFile(); }};
        const DatabaseStartup databases =
            openStartupDatabases(folders_, ADOConnection, ADOConnection_Zakaz, globals_, startupDialogs,
                                 options_.startupCheckMs);
        // For example, a database chosen during opening whose restart was confirmed goes through
        // restartProgram to requestProgramEnd, so the run ends here even though connected is true.
        if (!databases.connected || endRequested_) {
            requestProgramEnd();
            return false;
        }
        showAdminRole(databases.autoExportPrice);
        if (!databases.sharedDatabasePath.isEmpty())
            setControlHint(QStringLiteral("BitBtn1"), databases.sharedDatabasePath);

        const StartupSettings settings =
            loadStartupSettings(folders_, databases, ADOConnection, ADOConnection_Zakaz, globals_, dialogs_.message);
        applyClientModes();
        setControlHint(QStringLiteral("BitBtn3"), settings.fileIniPath);
        setControlHint(QStringLiteral("BitBtn4"), settings.fileIniPath);
        if (auto* pages = findChild<QTabWidget*>(QStringLiteral("PageControl_Sootv")))
            pages->setCurrentIndex(6);
        applySearchOptions(settings);

        runHook(hooks_.StartupSettled);
        runHook(hooks_.RefreshCurrencyRates);
        runHook(hooks_.LoadColumnTitles);
        runHook(hooks_.BuildSupplierTree);
        runHook(hooks_.FillOrderNumbers, 0);
        // Files that start-up had no time to check fully are read on a thread of their own.
        checkRestInBackground(databases.uncheckedFiles);
    } catch (const std::exception& error) {
        // A start-up that cannot finish ends the program: running on with
        // half the settings loaded would do more harm than good.
        if (dialogs_.message)
            dialogs_.message(QStringLiteral("Запуск программы невозможен:\r") + db::userErrorText(error));
        requestProgramEnd();
        return false;
    }
    return true;
}

// No thread is made when every file was checked at start-up. The check is a child of the window
// and is also deleted in the destructor; finished is not connected here.
void Form_main::checkRestInBackground(const QStringList& files)
{
    if (files.isEmpty())
        return;
    backgroundCheck_ = new BackgroundDatabaseCheck(files, this);
    connect(backgroundCheck_, &BackgroundDatabaseCheck::damageFound, this, &Form_main::damageFoundInUse);
}

// While a load or export is busy, the user is only told to wait and close. Otherwise the user is
// offered setting the file aside and restarting, with wording chosen by whether the file is
// PRICE.vdb; without a confirm dialog the text is only shown.
void Form_main::damageFoundInUse(const QString& path, const QString& condition)
{
    namespace msg = startup_messages;
    const bool busy = hooks_.PriceDatabaseBusy && hooks_.PriceDatabaseBusy();
    const bool priceFile = QFileInfo(path).fileName() == QLatin1String("PRICE.vdb");
    const QString wayBack = busy
        ? QStringLiteral("Дождитесь окончания загрузки или выгрузки прайс-листов и закройте программу: при следующем "
                         "запуске она предложит отложить этот файл.")
        : QStringLiteral("Отложить этот файл (он останется рядом) и перезапустить программу с новой копией базы? ")
            + (priceFile ? msg::setAsidePricesWayBack() : msg::setAsideOrdersWayBack());
    const QString text = msg::damageFoundInUse(path, condition, wayBack);
    if (busy || !dialogs_.confirm) {
        if (dialogs_.message)
            dialogs_.message(text);
        return;
    }
    // restartProgram runs the set-aside after both connections are closed and before the
    // data-folder hold is released.
    if (dialogs_.confirm(text))
        restartProgram([path] { setAsideDamagedDatabase(path); });
}

// The load-admin checkbox mirrors the role and only an administrator may change it; for others,
// saving settings to the ini file automatically is switched off and locked.
void Form_main::showAdminRole(bool autoExportPrice)
{
    const bool admin = globals_.IsLoadAdmin;
    setControlChecked(QStringLiteral("CheckBox_LoadBasePostav"), admin);
    setControlEnabled(QStringLiteral("CheckBox_LoadBasePostav"), admin);
    for (const char* name : {"ComboBox_ValutaName", "CheckBox_ValutaKurs", "ComboBox_ValutaSite"})
        setControlEnabled(QLatin1String(name), admin);
    if (!admin) {
        setControlChecked(QStringLiteral("CheckBox_AutoSaveIniFile"), false);
        setControlEnabled(QStringLiteral("CheckBox_AutoSaveIniFile"), false);
    }
    showAdminControls(autoExportPrice);
}

void Form_main::showAdminControls(bool autoExportPrice)
{
    for (const char* name : {"ToolButton_Base", "ToolButton_BaseLoad", "CheckBox_AutoExportPrice"})
        setControlVisible(QLatin1String(name), globals_.IsLoadAdmin);
    setControlChecked(QStringLiteral("CheckBox_AutoExportPrice"), autoExportPrice);
}

// The checkbox's state becomes the role; applyAdminRoleSettings stores it and returns the
// auto-export flag shown with the admin controls.
void Form_main::ApplyAdminRole()
{
    if (auto* box = findChild<QAbstractButton*>(QStringLiteral("CheckBox_LoadBasePostav")))
        globals_.IsLoadAdmin = box->isChecked();
    showAdminControls(applyAdminRoleSettings(ADOConnection_Zakaz, globals_.IsLoadAdmin));
}

void Form_main::applyClientModes()
{
    if (globals_.ClientModeOrderLayouts) {
        setControlCaption(QStringLiteral("Label_PostavWeb"), QStringLiteral("ФИО"));
        setControlCaption(QStringLiteral("Label_PostWeb"), QStringLiteral("ФИО"));
        setControlCaption(QStringLiteral("Label16"), QStringLiteral("ФИО/Долж."));
        setControlCaption(QStringLiteral("Label4"), QStringLiteral("Тел./E-mail"));
        setControlVisible(QStringLiteral("ComboBox_Template"), true);
    }
    if (globals_.ClientModeQuorvel)
        setControlVisible(QStringLiteral("Button_Quorvel"), true);
    if (globals_.ClientModeOrmita)
        setWindowTitle(QStringLiteral("Velmora (\"Ormita.Club\")"));
    update();
}

// SearchRadio::None leaves the radio buttons as they are.
void Form_main::applySearchOptions(const StartupSettings& settings)
{
    setControlChecked(QStringLiteral("CheckBox_FindUp"), settings.findUp);
    switch (settings.searchRadio) {
    case SearchRadio::TovarArt: setControlChecked(QStringLiteral("RadioButton_TovarArt"), true); break;
    case SearchRadio::TovarName: setControlChecked(QStringLiteral("RadioButton_TovarName"), true); break;
    case SearchRadio::TovarAll: setControlChecked(QStringLiteral("RadioButton_TovarAll"), true); break;
    case SearchRadio::None: break;
    }
    setControlChecked(QStringLiteral("CheckBox_AutoSaveIniFile"), settings.autoSaveIniFile);
}

// Returns true only when a restart was set off. NotFound and Failed only explain themselves;
// Chosen updates the hint and asks whether to restart.
bool Form_main::ChooseDatabaseFile()
{
    namespace msg = startup_messages;
    const QString chosen = dialogs_.openFileName
        ? dialogs_.openFileName(this, databaseFileFilter())
        : QString();
    // Declared outside the block so that the window is enabled again before any message below
    // appears.
    ChooseResult result;
    {
        // The chosen file is checked while the events go on: the window's
        // commands, which work on the databases, wait for its answer.
        const CommandsHeld held(*this);
        result = rememberChosenDatabase(chosen, folders_.dataFolder, hooks_.ResolveArchiveFile);
    }
    switch (result.outcome) {
    case ChooseOutcome::NotFound:
        if (dialogs_.message)
            dialogs_.message(msg::chosenDatabaseNotFound());
        return false;
    case ChooseOutcome::Failed:
        if (dialogs_.message) {
            // An archive the machine cannot unpack comes back as it is: say why.
            const QString missing = archiveReaderMissing(result.path);
            const QString reason =
                result.reason.isEmpty() ? QString() : QStringLiteral("\r\r") + result.path + u'\r' + result.reason;
            dialogs_.message(missing.isEmpty() ? msg::chosenDatabaseError() + reason : missing);
        }
        return false;
    case ChooseOutcome::Chosen:
        break;
    }
    setControlHint(QStringLiteral("BitBtn1"), result.path);
    // A declined restart keeps the choice already written to Path.dat.
    if (!dialogs_.confirm || !dialogs_.confirm(msg::chosenDatabaseRestart()))
        return false; // the chosen file stays the save's target; work goes on here
    // A non-administrator's start copies the shared database over his
    // working copy; the administrator's copy is replaced here, with his
    // consent when it holds loads the chosen file lacks.
    if (globals_.IsLoadAdmin && !takeChosenDatabase(result.path))
        return false;
    restartProgram();
    return true;
}

// Returns true without copying when there is no working file, or when both paths name the same
// file after canonicalFilePath resolves links and relative parts. It refuses while the price
// database is busy and asks before losing loads.
bool Form_main::takeChosenDatabase(const QString& chosenPath)
{
    const QString working = workingPricePath();
    const QFileInfo workingFile(working);
    if (!workingFile.isFile() || workingFile.canonicalFilePath() == QFileInfo(chosenPath).canonicalFilePath())
        return true;
    if (hooks_.PriceDatabaseBusy && hooks_.PriceDatabaseBusy()) {
        if (dialogs_.message)
            dialogs_.message(startup_messages::priceDatabaseBusy());
        return false;
    }
    // A working copy that cannot be read holds no loads to keep; the
    // replacement below keeps it as PRICE.vdb.bak all the same.
    if (!mayReplaceLoads(working, {QStringLiteral("Рабочая база"), QStringLiteral("в рабочей базе")}, chosenPath,
                         {QStringLiteral("Выбранная база"), QStringLiteral("в выбранной базе")},
                         QStringLiteral("Заменить рабочую базу выбранной? Загрузки, которых нет в выбранной базе, "
                                        "уйдут из работы; прежняя рабочая база останется в файле PRICE.vdb.bak."),
                         dialogs_.confirm))
        return false;
    MaintenanceReport report;
    report.message = dialogs_.message;
    // Only a connection that was open before is opened again after a failed replacement; after
    // success a restart follows instead.
    const bool wasOpen = ADOConnection.isOpen();
    ADOConnection.close();
    bool taken = false;
    // A replacement that failed leaves the working database to be opened again.
    guarded(dialogs_.message, [&] {
        taken = runBehindWaitWindow(this, findChild<Form_Progress*>(), report,
                                    [chosenPath, working](const MaintenanceReport& onWorker) {
                                        return RestoreDatabaseFile(chosenPath, working, onWorker) == RestoreResult::Restored;
                                    });
    });
    if (!taken && wasOpen)
        reopenWorkingDatabase();
    return taken;
}

// The working copy is always PRICE.vdb in the data folder.
QString Form_main::workingPricePath() const { return QDir(folders_.dataFolder).filePath(QStringLiteral("PRICE.vdb")); }

// Returns guarded's result; the error message names the working path before the reason.
bool Form_main::reopenWorkingDatabase()
{
    const QString working = workingPricePath();
    return guarded(
        [this, &working](const QString& text) {
            if (dialogs_.message)
                dialogs_.message(startup_messages::priceDatabaseError(working) + QStringLiteral("\r\r") + text);
        },
        [&] { ADOConnection.open(working); });
}

// The order matters. Both connections close and the background check is asked to stop, which does
// not wait for it. whileClosed runs while no file is held open. The data-folder hold is released
// so that the new run can take it. The new run is started through the options hook, or else as a
// detached copy of this executable, and this run then ends.
void Form_main::restartProgram(const std::function<void()>& whileClosed)
{
    // The new run copies or opens the databases; this run must not hold
    // the files open while it does, nor the data folder.
    ADOConnection.close();
    ADOConnection_Zakaz.close();
    if (backgroundCheck_)
        backgroundCheck_->stop();
    if (whileClosed)
        whileClosed();
    dataFolderLock_.release();
    if (options_.startProgramAgain)
        options_.startProgramAgain();
    else
        QProcess::startDetached(QCoreApplication::applicationFilePath(), {});
    requestProgramEnd();
}

void Form_main::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // shown_ makes FormShow run once per window, even if the window is hidden and shown again.
    if (shown_)
        return;
    shown_ = true;
    // Runs from the event loop, so that the splash appears over the shown
    // window and the end of the program can be requested from it.
    QMetaObject::invokeMethod(this, &Form_main::FormShow, Qt::QueuedConnection);
}

void Form_main::FormShow()
{
    // The splash can end the program before anything else here runs.
    if (splash_ && splash_->exec() == Form_Logo::EndProgram) {
        requestProgramEnd();
        return;
    }
    Timer_PostavNew->start();

    guarded(dialogs_.error, [this] {
        // The Quorvel client switch, read from the user's ini file, hides these tool buttons.
        if (clientSwitchOn(globals_.UserIniPath, QStringLiteral("Quorvel"), dialogs_.message)) {
            for (const char* name : {"ToolButton9", "ToolButton5", "ToolButton_Export", "ToolButton4",
                                     "ToolButton_BaseLoad", "ToolButton2"})
                setControlVisible(QLatin1String(name), false);
        }
        setControlVisible(QStringLiteral("DBGrid_HistoryOneTovar"), false);
        runHook(hooks_.LoadTovarColumns);
        runHook(hooks_.RefreshOrder);
        const auto* clients = findChild<QComboBox*>(QStringLiteral("ComboBox_Client"));
        // The client list is filled only when the combo box is missing or still empty.
        if (!clients || clients->count() == 0)
            runHook(hooks_.FillOrderClients, QString());

        const ShowSettings settings = readShowSettings(ADOConnection_Zakaz, ADOConnection);
        setControlChecked(QStringLiteral("CheckBox_FindHistoryABC"), settings.findHistoryABC);
        setControlChecked(QStringLiteral("CheckBox_ValutaKurs"), settings.valutaKurs);
        if (auto* site = findChild<QComboBox*>(QStringLiteral("ComboBox_ValutaSite")))
            site->setCurrentIndex(settings.valutaSite);
        // The rates are refreshed again only when the stored setting asks for it.
        if (settings.valutaKurs)
            runHook(hooks_.RefreshCurrencyRates);

        runHook(hooks_.ClearTovarSortMarks);
        globals_.LastFindText.clear();
        runHook(hooks_.SearchSupplierGoods);
    });
    // Set after guarded, so a show whose steps failed still counts as done.
    firstShowDone_ = true;

    // A negative value means the window is not closed automatically; close goes through closeEvent
    // as usual.
    if (options_.closeAfterShowMs >= 0)
        QTimer::singleShot(options_.closeAfterShowMs, this, &QWidget::close);
}

// Only administrators check for updated price lists; a failure goes to the error dialog.
void Form_main::Timer_PostavNewTimer()
{
    Timer_PostavNew->stop();
    if (globals_.IsLoadAdmin)
        guarded(dialogs_.error, [this] { runHook(hooks_.CheckUpdatedPriceLists); });
}

void Form_main::FormClose()
{
    // The window's placement is stored first, before the steps that may fail.
    storeMainWindowPlacement(*this, ADOConnection_Zakaz);
    try {
        runHook(hooks_.ReleasePriceExcelApp);
    } catch (...) {
        // Whatever state the spreadsheet instance is in, closing goes on.
    }
    // The program closes even when its settings could not be stored.
    guarded(dialogs_.error, [this] {
        // Settings go to the ini file only when closeDownSettings returns true.
        if (closeDownSettings(ADOConnection_Zakaz, globals_, folders_.programFolder))
            runHook(hooks_.SavePriceListSettingsToIni);
    });
}

// A ConfirmClose hook that answers no keeps the window open; without the hook, closing always goes
// on.
void Form_main::closeEvent(QCloseEvent* event)
{
    if (hooks_.ConfirmClose && !hooks_.ConfirmClose()) {
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
}

void Form_main::AboutClick()
{
    // Without an about dialog, the command does nothing.
    if (about_)
        about_->exec();
}

void Form_main::ProgramExitClick()
{
    // Ends the run through requestProgramEnd rather than by closing the window.
    requestProgramEnd();
}

} // namespace velmora
