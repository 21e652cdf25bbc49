// The program with its subsystem pieces wired into the main window: each
// piece in its place, and one path across pieces per piece on a small
// database.
#include "../common/program_databases.h"
#include "app/main_status_bar.h"
#include "app/program.h"
#include "app/velmora_application.h"
#include "output/empty_catalogue.h"
#include "output/shop_upload/frm_connection_master.h"
#include "output/shop_upload/shop_data_source.h"
#include "app_environment.h"
#include "app_test_support.h"
#include "price_list_fixture.h"
#include "wired_installation.h"
#include "platform/spreadsheet/handover.h"
#include "platform/spreadsheet/workbook.h"
#include "suppliers/currency/currency_panel.h"
#include "suppliers/currency/rate_settings.h"
#include "storage/settings_store.h"
#include "../currency/currency_test_support.h"
#include "../currency/local_http_server.h"
#include "suppliers/search/goods_card.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QRegularExpression>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>
#include <QWheelEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <functional>

using namespace velmora;
using namespace velmora::testing;

namespace {

// Registering at static initialisation puts the environment in place before any test of this file
// runs; gtest takes ownership of it, and the pointer is kept only so the call has somewhere to
// run.
const auto* const applicationEnvironment = ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment);



// One offer quoted in USD, stored at 90 roubles per dollar.
void addUsdOffer(db::Connection& priceDb, const QString& supplier, const QString& name, double usd)
{
    // Price, Pricemax and PriceOut are all bound to ?3, the rouble price at 90 a dollar. For
    // example, 10 USD is stored as 900 in all three columns, the figure ATypedRateRepricesTheGoods
    // reads back. The article is always 'A1', so several offers share it.
    db::Statement offer = priceDb.prepare(QStringLiteral(
        "INSERT INTO AllTovarPostav (Postavshik, Art, Tovar, Price, Pricemax, PriceOut, Sklad, Garant, Description,"
        " TextNoName, Dates, Check_obrab, Check_sootv) VALUES (?1, 'A1', ?2, ?3, ?3, ?3, '', '', '', '', 0, '', '')"));
    offer.bindText(1, supplier).bindText(2, name).bindDouble(3, usd * 90);
    offer.execute();
    // last_insert_rowid() ties this row to the offer just inserted, so it must run right after
    // that insert and on the same connection. Any insert in between would link the dollar price to
    // another row.
    db::Statement rate = priceDb.prepare(QStringLiteral(
        "INSERT INTO AllTovarValuta (ID_Tovar, Price, Pricemax, Valuta, PriceConversion, Nacen, Dates)"
        " VALUES (last_insert_rowid(), ?1, ?1, 'USD', 1, 0, 0)"));
    // The dollar price itself, not the rouble one: a typed rate of 100 makes the tests below
    // expect 10 USD to become 1000.
    rate.bindDouble(1, usd);
    rate.execute();
}

// Opens its own read-only connection on each call. It can therefore be polled by waitFor while the
// program's connections and the re-pricing thread work on the same file.
double storedPrice(const QString& path, const QString& name)
{
    db::Connection connection(path, db::OpenMode::ReadOnly);
    db::Statement select = connection.prepare(QStringLiteral("SELECT Price FROM AllTovarPostav WHERE Tovar = ?1"));
    select.bindText(1, name);
    // -1 means no offer of that name. With several offers of one name, only the first row the
    // query returns counts.
    return select.step() ? select.value(0).toDouble() : -1;
}

// The goods grid's rows as "name|shown price".
QStringList gridRows(Form_main& form)
{
    // Reads the view's model, so the rows come in the order the grid shows them. Column 1 holds
    // the name and column 3 the shown price.
    auto* grid = form.findChild<QTableView*>("DBGrid_Tovar");
    EXPECT_NE(grid, nullptr);
    QStringList rows;
    // A missing grid gives an empty list and a failed expectation; a grid without a model gives an
    // empty list with no failure.
    if (!grid || !grid->model())
        return rows;
    QAbstractItemModel* model = grid->model();
    for (int row = 0; row < model->rowCount(); ++row)
        rows << model->index(row, 1).data().toString() + u'|' + QString::number(model->index(row, 3).data().toDouble());
    return rows;
}

// Types a find text and presses Enter, as a user searches.
void searchFor(Form_main& form, const QString& text)
{
    auto* find = form.findChild<QLineEdit*>("Edit_Find");
    // An ASSERT in a void helper leaves only the helper; the calling test records the failure and
    // goes on.
    ASSERT_NE(find, nullptr);
    find->setText(text);
    // setText alone does not search; the search runs on Return, as a user's Enter.
    QTest::keyClick(find, Qt::Key_Return);
}

// Walks up the parent chain starting with the widget itself, so a widget counts as inside itself.
// A null container never matches, so a missing container gives false rather than a crash.
bool isInside(const QWidget* widget, const QWidget* container)
{
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (w == container)
            return true;
    return false;
}

// A default installation: no price lists and no offers, only what the program copies at its first
// start.
TEST(WiredProgram, RunsFromAFreshDataFolderWithEveryPieceInItsPlace)
{
    WiredInstallation inst;
    // The user is the default of options(), so the same user later finds itself named
    // administrator.
    Program program(inst.options());
    ASSERT_TRUE(program.start());
    Form_main& form = *program.Form_main();
    // The checks below need the first-show steps finished; before that, panels and pages may not
    // yet be in their start state.
    ASSERT_TRUE(waitUntilStarted(form));

    // Both names are object names, looked up with findChild on the main window.
    struct Placed {
        const char* name;
        const char* container;
    };
    const Placed pieces[] = {
        {"Panel_Valuta", "Panel_Setup"},       {"ComboBox_ValutaName", "Panel_Setup"},
        {"ComboBox_ValutaSite", "Panel_Setup"}, {"Edit_Dollar", "Panel_Setup"},
        {"Panel_LoadPrice", "Panel_AllTovar"},  {"ListBox_LoadPrice", "Panel_AllTovar"},
        {"Button_LoadPrice", "Panel_AllTovar"}, {"CheckBox_AutoExportPrice", "Panel_AllTovar"},
        {"ToolButton_Setup", "ToolBar1"},       {"ToolButton8", "ToolBar1"},
        {"ToolButton_Load", "ToolBar1"},        {"TreeView1", "Panel_AllTovar"},
        {"Panel_SelPostav", "Panel_AllTovar"},  {"DBGrid_Tovar", "Panel_Tovar"},
        {"Edit_Find", "Panel_Tovar"},           {"RadioButton_TovarAll", "Panel_Tovar"},
        {"SpeedButton_AllPostav", "Panel_Tovar"}, {"Panel_TovarViews", "Panel_Tovar"},
        {"Edit_PriceList", "TabSheet_PostavSetup"}, {"Panel_PriceSaveAll", "TabSheet_PostavSetup"},
        {"BitBtn3", "Panel_Setup"},             {"BitBtn1", "Panel_Setup"},
    };
    // The ASSERT stops at the first piece that is missing altogether. A missing container only
    // fails the isInside expectation for that piece.
    for (const Placed& piece : pieces) {
        auto* widget = form.findChild<QWidget*>(QLatin1String(piece.name));
        ASSERT_NE(widget, nullptr) << piece.name;
        EXPECT_TRUE(isInside(widget, form.findChild<QWidget*>(QLatin1String(piece.container)))) << piece.name;
    }
    EXPECT_NE(form.findChild<QTimer*>("Timer_ValutaKursUpdate"), nullptr);
    // The administrator's currency controls are enabled.
    EXPECT_TRUE(form.findChild<QWidget*>("ComboBox_ValutaName")->isEnabled());
    EXPECT_NE(form.findChild<QAction*>("About"), nullptr);
    // Start-up hides the goods card and the save panel; with no order to
    // show, the price-list settings are in front.
    EXPECT_TRUE(form.findChild<QWidget*>("Panel_TovarViews")->isHidden());
    EXPECT_TRUE(form.findChild<QWidget*>("Panel_PriceSaveAll")->isHidden());
    EXPECT_EQ(form.findChild<QTabWidget*>("PageControl_Sootv")->currentIndex(), 7);

    // The settings panel opens from its tool button and closes with its X.
    auto* setup = form.findChild<QWidget*>("Panel_Setup");
    EXPECT_TRUE(setup->isHidden());
    // The tool button shows the panel; it was hidden at start, as checked just above.
    form.findChild<QToolButton*>("ToolButton_Setup")->click();
    EXPECT_FALSE(setup->isHidden());
    // "Скрыть панели" hides the whole left panel and brings it back.
    auto* panels = form.findChild<QPushButton*>("BitBtn_NotVisble");
    // The button sits inside the settings panel, so it can only be reached while that panel is
    // open.
    ASSERT_TRUE(isInside(panels, setup));
    panels->click();
    EXPECT_TRUE(form.findChild<QWidget*>("Panel_AllTovar")->isHidden());
    // The program's globals follow the button: PanelsVisible turns false while the left panel is
    // hidden.
    EXPECT_FALSE(program.globals().PanelsVisible);
    panels->click();
    EXPECT_FALSE(form.findChild<QWidget*>("Panel_AllTovar")->isHidden());
    // Button4 is the X named above; clicking it hides the settings panel again.
    form.findChild<QPushButton*>("Button4")->click();
    EXPECT_TRUE(setup->isHidden());

    form.close();
    // A fresh start says exactly one thing, that the default database was copied, and asks
    // nothing.
    EXPECT_EQ(inst.messages, QStringList{"Скопирована база \"по-умолчанию\"!"});
    EXPECT_TRUE(inst.questions.isEmpty()) << inst.questions.join(" | ").toStdString();
}

TEST(WiredProgram, OtherUsersFindTheLoadQueueLocked)
{
    WiredInstallation inst;
    // Another user is named administrator in the user file, while this program runs as "anna".
    inst.setUserKey("UserAdminName", "boris");
    Program program(inst.options("anna"));
    ASSERT_TRUE(program.start());
    Form_main& form = *program.Form_main();
    ASSERT_TRUE(waitUntilStarted(form));

    // Not being the administrator leaves the currency controls disabled from the start.
    EXPECT_FALSE(form.findChild<QWidget*>("ComboBox_ValutaName")->isEnabled());
    inst.messages.clear();
    // ToolButton8 would open the load queue; for a user who is not the administrator, it shows the
    // message and leaves the panel hidden.
    form.findChild<QToolButton*>("ToolButton8")->click();
    EXPECT_EQ(inst.messages, QStringList{"Опция заблокирована!\rПроверьте настройки."});
    EXPECT_TRUE(form.findChild<QWidget*>("Panel_LoadPrice")->isHidden());
    form.close();
}

TEST(WiredProgram, HandingTheRoleOverLocksTheAdministratorsControls)
{
    WiredInstallation inst;
    Program program(inst.options("anna"));
    ASSERT_TRUE(program.start());
    Form_main& form = *program.Form_main();
    ASSERT_TRUE(waitUntilStarted(form));
    // With no administrator set, the running user holds the role after start.
    ASSERT_TRUE(program.globals().IsLoadAdmin);

    // Every confirmation from now on is answered Yes, so the hand-over asked about below goes
    // through.
    inst.answer = true;
    auto* loadBase = form.findChild<QCheckBox*>("CheckBox_LoadBasePostav");
    ASSERT_NE(loadBase, nullptr);
    // Unticking the load-base box hands the role over. The flag, the currency controls, the stored
    // setting and the user file must all follow.
    loadBase->click();
    EXPECT_FALSE(program.globals().IsLoadAdmin);
    EXPECT_FALSE(form.findChild<QWidget*>("ComboBox_ValutaName")->isEnabled());
    EXPECT_EQ(ReadSetting(form.ADOConnection_Zakaz, "LoadBasePostav", "TypeBoolean", "0").toBool(), false);
    // The user file no longer names "anna" as administrator; it is read as cp1251 bytes, its
    // encoding.
    EXPECT_EQ(readBytesAsCp1251(inst.userIni()).contains("UserAdminName=anna"), false);
    form.close();
}

TEST(WiredCurrency, ATypedRateRepricesTheGoods)
{
    WiredInstallation inst;
    {
        // The inner block closes this connection before Program starts and copies the default
        // database into the fresh data folder.
        db::Connection priceDb = inst.priceDefaults();
        fixRatesWithoutDownload(priceDb);
        addPriceList(priceDb, 1, "Альфа", "-");
        addUsdOffer(priceDb, "Альфа", "Болт", 10);
    }
    Program program(inst.options());
    ASSERT_TRUE(program.start());
    Form_main& form = *program.Form_main();
    ASSERT_TRUE(waitUntilStarted(form));
    // The program works on its copy in the data folder, so prices are read there and not from
    // priceDefaults.
    const QString priceDb = inst.data + "PRICE.vdb";
    // 10 USD stored at 90 a dollar gives 900.
    ASSERT_DOUBLE_EQ(storedPrice(priceDb, "Болт"), 900);
    searchFor(form, "Болт");
    ASSERT_EQ(gridRows(form), QStringList{"Болт|900"});

    auto* dollar = form.findChild<QLineEdit*>("Edit_Dollar");
    ASSERT_NE(dollar, nullptr);
    // A rate typed into the box re-prices without any button: 10 USD at 100 must become 1000.
    dollar->setText("100");
    // The re-pricing timer fires 1500 ms after the change.
    ASSERT_TRUE(waitFor([&] { return storedPrice(priceDb, "Болт") == 1000; }, 5000))
        << storedPrice(priceDb, "Болт");
    // The re-pricing's thread tells the window once it has committed.
    EXPECT_TRUE(waitFor([&] { return mainStatusText(form, 1).startsWith("Цены пересчитаны"); }, 5000))
        << mainStatusText(form, 1).toStdString();
    // The same find text is searched again: the grid shows the new price.
    EXPECT_EQ(gridRows(form), QStringList{"Болт|1000"});
    // The whole title, shown or as the tool tip of its short form.
    EXPECT_EQ(
        form.findChild<QTableView*>("DBGrid_Tovar")->model()->headerData(3, Qt::Horizontal, Qt::ToolTipRole).toString(),
        "Цена (RUB)");
    form.close();
}

// The rate feed does not answer at start: the window comes up at once with
// the stored rates, the feed is asked once (not at both start-up steps), and
// its rates, with the prices at them, follow when it answers.
TEST(WiredCurrency, StartUpNeverWaitsForTheRateFeed)
{
    // The route holds every request unanswered until answerHeld, so the download stays running as
    // long as the test wants.
    LocalHttpServer feed;
    feed.setRoute("/scripts/XML_daily.asp", {200, {}, LocalHttpServer::Mode::Hang});
    WiredInstallation inst;
    {
        db::Connection priceDb = inst.priceDefaults();
        // Rate downloading is switched on, and a stored rate of 90 gives the window something to
        // show before the feed answers.
        rate_settings::setSourceSetting(priceDb, 1); // Russia, downloading on
        rate_settings::storeRate(priceDb, CurrencyUSD, 90);
        addPriceList(priceDb, 1, "Альфа", "-");
        addUsdOffer(priceDb, "Альфа", "Болт", 10);
    }
    // The feed's address is given through the environment for start() only and then put back, so
    // the tests that follow see the earlier value.
    const QByteArray closedPort = qgetenv("VELMORA_RATES_BASE_URL");
    qputenv("VELMORA_RATES_BASE_URL", feed.baseUrl().toUtf8());
    Program program(inst.options());
    const bool started = program.start();
    qputenv("VELMORA_RATES_BASE_URL", closedPort);
    ASSERT_TRUE(started);
    Form_main& form = *program.Form_main();
    // The feed holds its answer until told: a start that waited for it
    // would have found the download over (answered or given up).
    auto* panel = form.findChild<CurrencyPanel*>();
    ASSERT_NE(panel, nullptr);
    // The download still running right after start() returned shows that the start did not wait
    // for it.
    EXPECT_TRUE(panel->downloadRunning());
    EXPECT_TRUE(form.isVisible());
    auto* dollar = form.findChild<QLineEdit*>("Edit_Dollar");
    ASSERT_NE(dollar, nullptr);
    const auto shownDollar = [dollar] { return dollar->text().replace(u',', u'.').toDouble(); };
    EXPECT_DOUBLE_EQ(shownDollar(), 90);
    // Exactly one request, then 200 ms more: the shown rate must still be the stored 90 while the
    // answer is held.
    ASSERT_TRUE(waitFor([&] { return feed.requests().size() == 1; }, 5000));
    processEventsFor(200);
    EXPECT_DOUBLE_EQ(shownDollar(), 90);

    // answerHeld returns how many held requests it answered; one means the start made a single
    // request.
    ASSERT_EQ(feed.answerHeld({200, currencyFixture("cbr_daily.xml")}), 1);
    ASSERT_TRUE(waitFor([&] { return shownDollar() == 73.4567; }, 5000)) << dollar->text().toStdString();
    // Re-priced 1500 ms later, on the re-pricing's own thread.
    const QString priceDb = inst.data + "PRICE.vdb";
    // 10 USD at 73.4567 gives 734.567, which the test expects stored as 734.57.
    ASSERT_TRUE(waitFor([&] { return storedPrice(priceDb, "Болт") == 734.57; }, 10000)) << storedPrice(priceDb, "Болт");
    // Still one request after the answer and the re-pricing: no second download was started.
    EXPECT_EQ(feed.requests().size(), 1);
    form.close();
}

TEST(WiredLoadQueue, AQueuedLoadRunsOnItsThreadAndReportsInTheStatusBar)
{
    WiredInstallation inst;
    {
        db::Connection priceDb = inst.priceDefaults();
        fixRatesWithoutDownload(priceDb);
    }
    // The price list added here has never been loaded, so the program's new-file check finds it
    // after the first show.
    addCsvPriceList(inst, 1);
    Program program(inst.options());
    ASSERT_TRUE(program.start());
    Form_main& form = *program.Form_main();
    // The new-file check after the first showing offers the never-loaded list.
    ASSERT_TRUE(waitFor([&] { return !inst.questions.isEmpty(); }, 30000));
    EXPECT_EQ(inst.questions.first(), "Обновились некоторые прайс-листы.\rДобавить их в очередь загрузки?");

    // The tree filled the queue with every list.
    auto* queue = form.findChild<QListWidget*>("ListBox_LoadPrice");
    auto* button = form.findChild<QPushButton*>("Button_LoadPrice");
    ASSERT_NE(queue, nullptr);
    ASSERT_EQ(queue->count(), 1);
    EXPECT_EQ(queue->item(0)->text(), "Бета");
    // Before the load nothing matches, so the grid that follows after the run can only show the
    // loaded goods.
    searchFor(form, "Гайка");
    EXPECT_TRUE(gridRows(form).isEmpty());
    button->click();
    // The caption turns to "Остановить загрузку" as soon as the run starts.
    EXPECT_EQ(button->text(), "Остановить загрузку");
    // Waits for the panel's end-of-run steps, not the caption alone, which turns back a moment
    // earlier.
    ASSERT_TRUE(waitForLoadRunEnd(form));
    EXPECT_EQ(button->text(), "Загрузить прайс-листы");
    EXPECT_TRUE(button->isEnabled());
    EXPECT_TRUE(mainStatusText(form, 1).contains("Загрузка и экспорт в Excel успешно завершен!"))
        << mainStatusText(form, 1).toStdString();
    // Status field 2 receives its own text from the run; only its presence is checked.
    EXPECT_FALSE(mainStatusText(form, 2).isEmpty());
    // The loaded offer's price, 12, is in the data folder's database.
    EXPECT_DOUBLE_EQ(storedPrice(inst.data + "PRICE.vdb", "Гайка"), 12);
    // The grid shows the new goods without another search by the user.
    EXPECT_EQ(gridRows(form), QStringList{"Гайка|12"});
    form.close();
}

TEST(WiredLoadQueue, AQueueEntryShowsItsListAndTheToolBarLoadsTheSelectedOne)
{
    WiredInstallation inst;
    {
        db::Connection priceDb = inst.priceDefaults();
        fixRatesWithoutDownload(priceDb);
        // List 1 exists only in the database; list 2 comes from the file added below, so the queue
        // ends up with both.
        addPriceList(priceDb, 1, "Альфа", "-");
    }
    addCsvPriceList(inst, 2);
    Program program(inst.options());
    ASSERT_TRUE(program.start());
    Form_main& form = *program.Form_main();
    ASSERT_TRUE(waitUntilStarted(form));
    auto* name = form.findChild<QLineEdit*>("Edit_PriceList");
    ASSERT_EQ(name->text(), "Альфа");

    // The queue box lists both; a click on an entry shows that list.
    form.findChild<QToolButton*>("ToolButton8")->click(); // the new-file question is answered No
    auto* queue = form.findChild<QListWidget*>("ListBox_LoadPrice");
    // Both lists are queued: Альфа first, Бета second.
    ASSERT_EQ(queue->count(), 2);
    QListWidgetItem* beta = queue->item(1);
    // A real mouse click at the centre of the entry's rectangle, so the list's click handling
    // runs, not just a selection change.
    QTest::mouseClick(queue->viewport(), Qt::LeftButton, {}, queue->visualItemRect(beta).center());
    EXPECT_EQ(name->text(), "Бета");
    EXPECT_EQ(form.findChild<QTreeWidget*>("TreeView1")->currentItem()->text(0), "Бета");
    // Choosing the entry keeps the price-list settings page in front.
    EXPECT_EQ(form.findChild<QTabWidget*>("PageControl_Sootv")->currentIndex(), 7);

    searchFor(form, "Гайка");
    ASSERT_TRUE(gridRows(form).isEmpty());
    // ToolButton_Load loads the list selected in the tree, Бета, without the queue's run.
    form.findChild<QToolButton*>("ToolButton_Load")->click();
    // The grid lists the loaded list's offers.
    ASSERT_TRUE(waitFor([&] { return !gridRows(form).isEmpty(); }));
    // Both offers of the file, in the grid's order.
    EXPECT_EQ(gridRows(form), (QStringList{"Шайба|3", "Гайка|12"}));
    // The settings tab counts the new goods.
    auto* info = form.findChild<QLabel*>("StaticText_InfoPrice");
    ASSERT_NE(info, nullptr);
    // Any run of whitespace may separate the label from the count.
    EXPECT_TRUE(info->text().contains(QRegularExpression("Кол-во товаров:\\s+2"))) << info->text().toStdString();
    // No message names the loaded list, so the load reported nothing about it.
    EXPECT_TRUE(inst.messages.filter("Бета").isEmpty()) << inst.messages.join(" | ").toStdString();
    form.close();
}

TEST(WiredGoodsSearch, AColumnRenamedFromTheMenuRetitlesTheGrid)
{
    WiredInstallation inst;
    Program program(inst.options());
    ASSERT_TRUE(program.start());
    Form_main& form = *program.Form_main();
    ASSERT_TRUE(waitUntilStarted(form));
    QAbstractItemModel* grid = form.findChild<QTableView*>("DBGrid_Tovar")->model();
    // The default column title, before the rename.
    ASSERT_EQ(grid->headerData(1, Qt::Horizontal).toString(), "Товар");

    auto* rename = form.findChild<QAction*>("Column_Tovar_Name");
    ASSERT_NE(rename, nullptr);
    // The rename window is modal: it is answered once it is up.
    QTimer::singleShot(0, &form, [&form] {
        auto* window = form.findChild<QDialog*>("Form_Column_Name");
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->findChild<QLineEdit*>("Edit_Column_Name")->text(), "Товар");
        window->findChild<QLineEdit*>("Edit_Column_Name")->setText("Наименование");
        window->findChild<QPushButton*>("Button_Column_Name")->click();
    });
    // Returns only once the rename window is closed, so the header can be checked right after.
    rename->trigger();
    EXPECT_EQ(grid->headerData(1, Qt::Horizontal).toString(), "Наименование");
    // The new title is also kept in the settings, so it applies again at the next start.
    EXPECT_EQ(ReadSetting(form.ADOConnection_Zakaz, "Column_Tovar_Name", "TypeText", "").toString(), "Наименование");
    form.close();
}

TEST(WiredGoodsSearch, TheCardsRefusedLinkIsReportedToTheUser)
{
    WiredInstallation inst;
    Program program(inst.options());
    ASSERT_TRUE(program.start());
    Form_main& form = *program.Form_main();
    ASSERT_TRUE(waitUntilStarted(form));
    auto* card = form.findChild<search::GoodsCard*>("Panel_TovarViews");
    ASSERT_NE(card, nullptr);
    search::OfferCard offer;
    // The offer's link field is a local program path, not a web address; the card is expected to
    // refuse to open it.
    offer.textNoName = QStringLiteral("/usr/bin/xterm");
    card->showOffer(offer);
    inst.messages.clear();
    // Calls the button's slot directly, as a click would.
    card->SpeedButton_StranaHyperLinkClick();
    // The user is told with the fixed message followed by the link itself.
    EXPECT_EQ(inst.messages, QStringList{search::kLinkFailedMessage + QStringLiteral("/usr/bin/xterm")});
    form.close();
}

// A wheel turn of `delta` (120 a notch, negative towards the user) over
// the widget.
void turnWheel(QWidget* widget, int delta)
{
    // The event is placed at the widget's centre, in local coordinates, with the matching screen
    // point.
    const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
    // No pixel delta and a vertical angle delta only, as a plain mouse wheel sends.
    QWheelEvent wheel(at, widget->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    // sendEvent delivers synchronously, so the current row can be checked right after.
    QCoreApplication::sendEvent(widget, &wheel);
}

TEST(WiredGoodsSearch, TheWheelMovesTheGridsCurrentRowOneRowANotch)
{
    WiredInstallation inst;
    {
        db::Connection priceDb = inst.priceDefaults();
        fixRatesWithoutDownload(priceDb);
        addPriceList(priceDb, 1, "Альфа", "-");
        // Three offers of one article at 1 USD each; only their names differ.
        for (const char* name : {"Болт 1", "Болт 2", "Болт 3"})
            addUsdOffer(priceDb, "Альфа", name, 1);
    }
    Program program(inst.options());
    ASSERT_TRUE(program.start());
    Form_main& form = *program.Form_main();
    ASSERT_TRUE(waitUntilStarted(form));
    searchFor(form, "Болт");
    auto* grid = form.findChild<QTableView*>("DBGrid_Tovar");
    ASSERT_EQ(grid->model()->rowCount(), 3);
    // A search leaves the first row current.
    ASSERT_EQ(grid->currentIndex().row(), 0);

    // One notch towards the user moves one row down, from 0 to 1.
    turnWheel(grid->viewport(), -120);
    EXPECT_EQ(grid->currentIndex().row(), 1);
    turnWheel(grid->viewport(), -60); // half a notch of a fine wheel: not yet
    EXPECT_EQ(grid->currentIndex().row(), 1);
    turnWheel(grid->viewport(), -60);
    EXPECT_EQ(grid->currentIndex().row(), 2);
    // Two notches away from the user move two rows up, from row 2 back to row 0.
    turnWheel(grid->viewport(), 240);
    EXPECT_EQ(grid->currentIndex().row(), 0);
    form.close();
}

TEST(WiredSupplierTree, ChoosingAPriceListShowsItsSettingsAndSearchesFollowTheSelection)
{
    WiredInstallation inst;
    {
        db::Connection priceDb = inst.priceDefaults();
        fixRatesWithoutDownload(priceDb);
        addPriceList(priceDb, 1, "Альфа", "-");
        addPriceList(priceDb, 2, "Гамма", "-");
        addUsdOffer(priceDb, "Альфа", "Болт стальной", 1);
        addUsdOffer(priceDb, "Гамма", "Болт медный", 2);
    }
    Program program(inst.options());
    ASSERT_TRUE(program.start());
    Form_main& form = *program.Form_main();
    ASSERT_TRUE(waitUntilStarted(form));

    auto* tree = form.findChild<QTreeWidget*>("TreeView1");
    ASSERT_NE(tree, nullptr);
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    auto* pages = form.findChild<QTabWidget*>("PageControl_Sootv");
    auto* name = form.findChild<QLineEdit*>("Edit_PriceList");
    EXPECT_EQ(name->text(), "Альфа"); // the first list is shown at start

    // A search leaves the empty order page behind; a click on a node
    // brings its settings.
    pages->setCurrentIndex(6);
    searchFor(form, "Болт");
    EXPECT_EQ(gridRows(form).size(), 2);
    // The search brings the price-list settings page, index 7, back in front.
    EXPECT_EQ(pages->currentIndex(), 7);
    QTreeWidgetItem* gamma = tree->topLevelItem(1);
    const QRect node = tree->visualItemRect(gamma);
    // A real click on the second node, so the tree's click handling runs.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, node.center());
    EXPECT_EQ(name->text(), "Гамма");
    EXPECT_EQ(pages->currentIndex(), 7);
    // The id box shows the list's number, 2, as inserted above.
    EXPECT_EQ(form.findChild<QLineEdit*>("Edit_idPostav")->text(), "2");

    // Disabling the list on its settings tab drops its goods from the grid.
    auto* disable = form.findChild<QCheckBox*>("CheckBox_PostavDisable");
    ASSERT_NE(disable, nullptr);
    // Only Гамма's offer drops; Альфа's 1 USD offer stays at 90.
    disable->click();
    EXPECT_EQ(gridRows(form), QStringList{"Болт стальной|90"});
    // The program marks the settings as changed, so they can be saved later.
    EXPECT_TRUE(program.globals().PriceListSettingsChanged);
    form.close();
}

// The windows of the "Каталог" and "Экспорт" menus: each opens modally from
// its item and works on the program's databases.
TEST(WiredMenus, StockCriteriaAndExportParametersOpenFromTheirMenus)
{
    WiredInstallation inst;
    Program program(inst.options());
    ASSERT_TRUE(program.start());
    Form_main& form = *program.Form_main();
    ASSERT_TRUE(waitUntilStarted(form));

    // The menu bar's titles, in their order.
    QStringList menus;
    for (QAction* action : form.menuBar()->actions())
        menus << action->text();
    // "Справка" must be the last menu.
    EXPECT_EQ(menus.indexOf("Справка"), menus.size() - 1) << menus.join(", ").toStdString();

    auto* sklad = form.findChild<QAction*>("Sklad");
    ASSERT_NE(sklad, nullptr);
    // Queued before the trigger, so it runs inside the modal window's loop once the window is up.
    QTimer::singleShot(0, &form, [&form] {
        auto* window = form.findChild<QDialog*>("Form_Sklad");
        ASSERT_NE(window, nullptr);
        // Adds "есть" as the text for stock marked Yes; Button_Close then ends the modal window.
        window->findChild<QLineEdit*>("Edit_Yes")->setText("есть");
        window->findChild<QPushButton*>("Button_AddYes")->click();
        window->findChild<QPushButton*>("Button_Close")->click();
    });
    sklad->trigger();
    // The window wrote to the main window's own price connection, so the row is visible through it
    // at once.
    EXPECT_EQ(form.ADOConnection.scalar("SELECT Text FROM Price_Sklad WHERE Sklad = 'Yes'").toString(), "есть");

    auto* parameters = form.findChild<QAction*>("ParamExport");
    ASSERT_NE(parameters, nullptr);
    QTimer::singleShot(0, &form, [&form] {
        auto* window = form.findChild<QDialog*>("Form_parametr");
        ASSERT_NE(window, nullptr);
        // The data-source wizard is wired.
        EXPECT_TRUE(window->findChild<QWidget*>("SpeedButton5")->isEnabled());
        // Names output 1; Button_OutSet stores it and closes the window, so trigger() returns.
        window->findChild<QLineEdit*>("Edit_Out_1")->setText("Розница");
        window->findChild<QPushButton*>("Button_OutSet")->click();
    });
    parameters->trigger();
    EXPECT_EQ(form.ADOConnection.scalar("SELECT Name_out FROM parametr WHERE Id = 1").toString(), "Розница");
    form.close();
}

// The pricing items of the "Экспорт" menu open their windows; the group
// tree's pricing commands are wired.
TEST(WiredMenus, PricingItemsOpenTheirWindowsAndTheGroupCommandsAreSet)
{
    WiredInstallation inst;
    Program program(inst.options());
    ASSERT_TRUE(program.start());
    Form_main& form = *program.Form_main();
    ASSERT_TRUE(waitUntilStarted(form));

    QStringList items;
    // Actions that cannot be found add nothing, so a missing one makes the list comparison fail.
    for (const char* name : {"ParamExport", "SetupNacen", "MinPrice", "ExportOut", "DBF1"})
        if (auto* action = form.findChild<QAction*>(name))
            items << action->text();
    EXPECT_EQ(items, (QStringList{"Параметры экспорта", "Установка наценок", "Пересчет минимальных цен", "Экспорт",
                                  "База DBF для менеджеров"}));
    // All three group-tree hooks must be set; an empty std::function tests false.
    EXPECT_TRUE(form.hooks().OpenGroupValueWindow && form.hooks().OpenMarkupThresholds
                && form.hooks().RecalcGroupMinPrices);

    QTimer::singleShot(0, &form, [&form] {
        auto* window = form.findChild<QDialog*>("Form_Export");
        ASSERT_NE(window, nullptr);
        // The spreadsheet price list's writer is wired.
        EXPECT_TRUE(window->findChild<QWidget*>("CheckBox_Excel")->isEnabled());
        // Closed without exporting; only the wiring is checked.
        window->close();
    });
    form.findChild<QAction*>("ExportOut")->trigger();
    form.close();
}

// The shop's catalogue outputs of the "Экспорт" menu on a small shop: each
// item says where its file went or what is missing; the export parameters'
// wizard fills the connection string.
TEST(WiredMenus, CatalogueOutputsShowTheirMessagesAndTheWizardFillsTheConnectionString)
{
    WiredInstallation inst;
    // These two files are copied from the program directory into the installation's program folder
    // before the start; an ASSERT failure inside the loop ends the test.
    for (const char* name : {"Svod_Price_Kat.xlsx", "shops.dtd"})
        ASSERT_TRUE(QFile::copy(QStringLiteral(VELMORA_PROGRAM_DIR "/") + QLatin1String(name),
                                inst.program + QLatin1String(name)));
    {
        db::Connection priceDb = inst.priceDefaults();
        fixRatesWithoutDownload(priceDb);
        // A catalogue of one group, code 1, holding one product, code 5, with its info row. That
        // is enough for each output to write a file.
        priceDb.exec(QStringLiteral("INSERT INTO Tovar_tree (Code, Parent, Pos, HCh_T, Picture, Comment, Nacen, Garant) "
                                    "VALUES (1, 0, 1, 0, 0, 'Чайники', 0, '')"));
        priceDb.exec(QStringLiteral("INSERT INTO price_main (Code, Art, Kategor, Tovar, PriceBase, Nacen, Price_1, "
                                    "Dates, Garant, Sale, SuperPrice) VALUES (5, 'A5', '1', 'Чайник', 90, 10, 100, 1, "
                                    "'', 0, 0)"));
        priceDb.exec(QStringLiteral("INSERT INTO Price_Tovar_Info (Code, Art, URL, pictures, Comment) "
                                    "VALUES (5, 'A5', 'http://shop.example/5', '', 'белый')"));
    }
    // ODBCINI points into a folder that lives only as long as this test, and is unset at its end.
    QTemporaryDir odbc;
    qputenv("ODBCINI", QFile::encodeName(odbc.filePath("odbc.ini")));
    sheet::setDesktopOpeningEnabled(false);
    Program program(inst.options());
    ASSERT_TRUE(program.start());
    Form_main& form = *program.Form_main();
    ASSERT_TRUE(waitUntilStarted(form));

    // Clears the messages, triggers the item if it exists and is enabled, and returns everything
    // the item said, one message per line.
    const auto run = [&](const char* item) {
        inst.messages.clear();
        auto* action = form.findChild<QAction*>(item);
        EXPECT_TRUE(action && action->isEnabled()) << item;
        if (action)
            action->trigger();
        return inst.messages.join(u'\n');
    };
    // Each output reports its file's full path: the program folder, then its own subfolder and
    // file name.
    EXPECT_EQ(run("ShopScript"), QStringLiteral("Каталог для Shop-Script создан в:\r") + inst.program +
                                     QStringLiteral("Каталог для Shop-Script/CatalogUpdate.csv"));
    EXPECT_EQ(run("XML1"), QStringLiteral(" Каталог в формате XML создан в:\r ") + inst.program +
                               QStringLiteral("XML каталог/price.xml"));
    // The XML output puts the document type file beside price.xml.
    EXPECT_TRUE(QFile::exists(inst.program + QStringLiteral("XML каталог/shops.dtd")));
    // With no connection string set yet, the database upload refuses and says so.
    EXPECT_TRUE(run("MySQL_Updait").contains(QStringLiteral("не указана строка соединения")));
    // The summary price list's file name carries today's date as dd.MM.yyyy.
    EXPECT_EQ(run("SvodExcel"), QStringLiteral("Сводный прайс-лист сохранен в:\r") + inst.program +
                                    QStringLiteral("Сводные прайс-листы/Svod_Price_") +
                                    QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")) +
                                    QStringLiteral(".xlsx"));

    // "Параметры экспорта" -> the wizard -> Edit_ConStr.
    QString connection;
    // The outer lambda runs inside the parameters window's modal loop. The inner timer is queued
    // from there, so it runs in the wizard's loop once SpeedButton5 has opened the wizard.
    QTimer::singleShot(0, &form, [&form, &connection] {
        auto* window = form.findChild<QDialog*>("Form_parametr");
        ASSERT_NE(window, nullptr);
        QTimer::singleShot(0, &form, [&form] {
            auto* master = form.findChild<output::frmConnectionMaster*>("frmConnectionMaster");
            ASSERT_NE(master, nullptr);
            output::ConnectionMasterDialogs dialogs;
            // Every input prompt is answered without a user: "srv" for the server caption and
            // "shop" for every other caption.
            dialogs.input = [](QWidget*, const QString& caption, const QString&) -> std::optional<QString> {
                return caption == QStringLiteral("Сервер MySQL") ? QStringLiteral("srv") : QStringLiteral("shop");
            };
            master->setDialogs(dialogs);
            master->findChild<QPushButton*>("btnNext")->click();
            master->findChild<QPushButton*>("btnClose")->click();
        });
        window->findChild<QToolButton*>("SpeedButton5")->click();
        // Read after the wizard has closed, so the box holds what the wizard wrote into it.
        connection = window->findChild<QLineEdit*>("Edit_ConStr")->text();
        window->close();
    });
    form.findChild<QAction*>("ParamExport")->trigger();
    // The string the wizard built must equal the one shopConnectionString gives.
    EXPECT_EQ(connection, output::shopConnectionString());
    form.close();
    qunsetenv("ODBCINI");
}

// With an empty catalogue each catalogue output refuses with its message,
// shown as a warning, and makes no folder of its own.
TEST(WiredMenus, CatalogueOutputsRefuseAnEmptyCatalogueWithAWarning)
{
    WiredInstallation inst;
    for (const char* name : {"Svod_Price_Kat.xlsx", "shops.dtd"})
        ASSERT_TRUE(QFile::copy(QStringLiteral(VELMORA_PROGRAM_DIR "/") + QLatin1String(name),
                                inst.program + QLatin1String(name)));
    QStringList warnings;
    ProgramOptions options = inst.options();
    // Warnings are collected apart from messages, so the test can tell a warning from an ordinary
    // message.
    options.dialogs.warning = [&warnings](const QString& text) { warnings << text; };
    Program program(options);
    ASSERT_TRUE(program.start());
    Form_main& form = *program.Form_main();
    ASSERT_TRUE(waitUntilStarted(form));
    // The program folder's listing before any output runs; each output must leave it unchanged.
    const QStringList before = QDir(inst.program).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    const std::pair<const char*, const char*> items[] = {
        {"SvodExcel", "сводный прайс-лист не создан"},
        {"ShopScript", "каталог для Shop-Script не создан"},
        {"DBF1", "база \"DBF_for_manager\" не создана"},
        {"XML1", "файл XML не создан"},
    };
    // Each item is paired with the words noGroupsMessage builds into its warning.
    for (const auto& [item, notMade] : items) {
        inst.messages.clear();
        warnings.clear();
        auto* action = form.findChild<QAction*>(item);
        ASSERT_TRUE(action) << item;
        action->trigger();
        // Exactly one warning per item and no ordinary message.
        EXPECT_EQ(warnings, QStringList{output::noGroupsMessage(QString::fromUtf8(notMade))}) << item;
        EXPECT_TRUE(inst.messages.isEmpty()) << item << ": " << inst.messages.join(u'\n').toStdString();
        // An unchanged listing means the refused output made no folder or file of its own.
        EXPECT_EQ(QDir(inst.program).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before) << item;
    }
    form.close();
}

// The order templates beside the installation's program.
void copyOrderTemplates(const WiredInstallation& inst)
{
    // QFile::copy does not create missing folders, so "client" must exist before the client
    // templates are copied.
    QDir().mkpath(inst.program + "client");
    // An ASSERT here ends only this helper; the calling test goes on with the failure recorded.
    for (const char* name : {"zakaz.xlsx", "zayavka.xlsx", "Quorvel.xlsx", "order.xlsx", "notimport.xlsx", "notzakaz.xlsx",
                             "Svod_Price.xlsx", "client/zakaz.xlsx", "client/zayavka.xlsx", "client/zayavka2.xlsx"})
        ASSERT_TRUE(QFile::copy(QStringLiteral(VELMORA_PROGRAM_DIR "/") + QLatin1String(name),
                                inst.program + QLatin1String(name)))
            << name;
}

TEST(WiredOrders, AnOfferFromTheCardGoesIntoTheOrderAndTheClientsWorkbook)
{
    WiredInstallation inst;
    copyOrderTemplates(inst);
    {
        db::Connection priceDb = inst.priceDefaults();
        fixRatesWithoutDownload(priceDb);
        addPriceList(priceDb, 1, "Альфа", "-");
        addUsdOffer(priceDb, "Альфа", "Болт", 10);
    }
    // Turned off before the start; the order workbook is written later in this test.
    sheet::setDesktopOpeningEnabled(false);
    Program program(inst.options());
    ASSERT_TRUE(program.start());
    Form_main& form = *program.Form_main();
    ASSERT_TRUE(waitUntilStarted(form));
    auto* numbers = form.findChild<QComboBox*>("ComboBox_ZakazNumber");
    auto* lines = form.findChild<QTableView*>("DBCtrlGrid_Zakaz");
    ASSERT_NE(numbers, nullptr);
    ASSERT_NE(lines, nullptr);
    EXPECT_EQ(numbers->currentText(), "1"); // no order yet: the counter + 1

    // Search, open the card from the grid: its quantity list has the focus.
    searchFor(form, "Болт");
    ASSERT_EQ(gridRows(form), QStringList{"Болт|900"});
    auto* goods = form.findChild<QTableView*>("DBGrid_Tovar");
    const QRect row = goods->visualRect(goods->model()->index(0, 1));
    // A single click makes the row current; the double-click then opens the card.
    QTest::mouseClick(goods->viewport(), Qt::LeftButton, {}, row.center());
    QTest::mouseDClick(goods->viewport(), Qt::LeftButton, {}, row.center());
    auto* card = form.findChild<search::GoodsCard*>("Panel_TovarViews");
    auto* quantity = form.findChild<QComboBox*>("ComboBox_Quantity2");
    ASSERT_NE(quantity, nullptr);
    ASSERT_TRUE(waitFor([&] { return card->isVisible(); }, 2000));
    EXPECT_EQ(quantity->itemText(0), "1");
    // The third quantity in the list, 3.
    quantity->setCurrentIndex(2);
    form.findChild<QPushButton*>("Button_Zakaz")->click();

    EXPECT_TRUE(card->isHidden());
    // After the add the card is hidden and its quantity is back to 1.
    EXPECT_EQ(quantity->currentText(), "1");
    ASSERT_EQ(lines->model()->rowCount(), 1);
    EXPECT_EQ(lines->model()->index(0, 1).data().toString(), "Болт");
    EXPECT_EQ(lines->model()->index(0, 3).data().toString(), "3");
    // 3 units × 900 = 2700, shown with two decimals and a decimal comma.
    EXPECT_EQ(lines->model()->index(0, 4).data().toString(), "2700,00");
    EXPECT_EQ(form.findChild<QLineEdit*>("DBEdit_Itogo")->text(), "2700,00");
    // The add brings the order page, index 6, to the front.
    EXPECT_EQ(form.findChild<QTabWidget*>("PageControl_Sootv")->currentIndex(), 6);

    // Enter in the quantity list adds the same way: the same offer again is
    // refused with the message, and the card goes.
    QTest::mouseDClick(goods->viewport(), Qt::LeftButton, {}, row.center());
    ASSERT_TRUE(waitFor([&] { return card->isVisible(); }, 2000));
    inst.messages.clear();
    // Return in the quantity box's editor takes the same path as the button.
    QTest::keyClick(quantity->lineEdit(), Qt::Key_Return);
    EXPECT_TRUE(card->isHidden());
    // The same offer twice is refused with the message, and the line count stays at 1.
    EXPECT_EQ(inst.messages, QStringList{"Товар уже есть в списке"});
    EXPECT_EQ(lines->model()->rowCount(), 1);

    // "Новый заказ" from the tool bar gives the next number, with no lines.
    form.findChild<QToolButton*>("ToolButton9")->click();
    EXPECT_EQ(numbers->currentText(), "2");
    EXPECT_EQ(lines->model()->rowCount(), 0);
    // The counter is kept in the user file, read as cp1251 bytes.
    EXPECT_TRUE(readBytesAsCp1251(inst.userIni()).contains("ZakazNumber=2"));

    // Back to order 1; typing a client renames its lines.
    numbers->setCurrentIndex(0);
    // setCurrentIndex does not emit activated, so the signal is sent by hand, as a user's choice
    // would send it.
    emit numbers->activated(0);
    ASSERT_EQ(lines->model()->rowCount(), 1);
    auto* client = form.findChild<QComboBox*>("ComboBox_Client");
    client->lineEdit()->setText("Petrov");
    // setText does not emit textEdited either; the client's name reaches the order lines only
    // through this signal.
    emit client->lineEdit()->textEdited("Petrov");
    {
        // A read-only connection of its own, closed at the end of the block.
        db::Connection orderDb(inst.data + "BaseZakaz.vdb", db::OpenMode::ReadOnly);
        EXPECT_EQ(orderDb.scalar("SELECT ClientName FROM AllZakazFull WHERE ZakazNumber = 1").toString(), "Petrov");
    }

    // "Заказ для Клиента": the client stored, the workbook under Заявки/.
    form.findChild<QPushButton*>("BitBtn_ZakazExcel")->click();
    // Expected path: the program folder, "Заявки/", today's date, an underscore and the client
    // name.
    const QString workbook = inst.program + "Заявки/" + QDate::currentDate().toString("dd.MM.yyyy") + "_Petrov.xlsx";
    EXPECT_TRUE(QFileInfo::exists(workbook)) << workbook.toStdString();
    EXPECT_EQ(mainStatusText(form, 1), "Сохранено: " + workbook);
    form.close();
}

// The goods grid and the card show an offer's prices as it holds them,
// whatever the rounding of the shop's own prices, and "Добавить в заказ"
// stores them so.
TEST(WiredOrders, TheGridTheCardAndTheOrderLineKeepTheSuppliersPrice)
{
    // Both values go into the order settings as text, as the settings store keeps them.
    struct Case {
        const char* roundingYes;    // "Округлять собственные цены"
        const char* roundingDegree; // its places
    };
    // The offer: 29.04, retail 35.5, sold at 29.04 + 10 % = 31.944 (loaded
    // without rounding). Whole-number rounding of own prices turned them
    // into 29, 36 and 32 on the screen and 29 and 32 in the order line.
    for (const Case& c : {Case{"0", "0"}, Case{"-1", "0"}, Case{"-1", "2"}}) {
        SCOPED_TRACE(std::string("rounding ") + c.roundingYes + " to " + c.roundingDegree);
        WiredInstallation inst;
        {
            db::Connection priceDb = inst.priceDefaults();
            fixRatesWithoutDownload(priceDb);
            addPriceList(priceDb, 1, "Альфа", "-");
            // Inserted directly so the prices keep their three decimals: Price 29.04, Pricemax
            // 35.5, PriceOut 31.944.
            priceDb.exec(QStringLiteral(
                "INSERT INTO AllTovarPostav (Postavshik, Art, Tovar, Price, Pricemax, PriceOut, Sklad, Garant,"
                " Description, TextNoName, Dates, Check_obrab, Check_sootv)"
                " VALUES ('Альфа', 'K-1', 'Кабель', 29.04, 35.5, 31.944, '', '', '', '', 0, '', '')"));
            // Written before the start into the order database beside the program, so the program
            // finds the settings when it starts.
            db::Connection orderDb(inst.program + QStringLiteral("BaseZakaz.vdb"));
            SettingsStore settings(orderDb);
            settings.write(QStringLiteral("RoundingYes"), QStringLiteral("TypeBoolean"), QLatin1String(c.roundingYes));
            settings.write(QStringLiteral("RoundingDegree"), QStringLiteral("TypeInteger"),
                           QLatin1String(c.roundingDegree));
        }
        Program program(inst.options());
        ASSERT_TRUE(program.start());
        Form_main& form = *program.Form_main();
        ASSERT_TRUE(waitUntilStarted(form));

        searchFor(form, "Кабель");
        auto* goods = form.findChild<QTableView*>("DBGrid_Tovar");
        ASSERT_EQ(goods->model()->rowCount(), 1);
        auto* cells = qobject_cast<QStyledItemDelegate*>(goods->itemDelegate());
        ASSERT_NE(cells, nullptr);
        // The text the grid's delegate draws for a cell of the only row, in the grid's locale.
        const auto shown = [&](int column) {
            return cells->displayText(goods->model()->index(0, column).data(), goods->locale());
        };
        EXPECT_EQ(shown(3), "31,944"); // PriceOut
        EXPECT_EQ(shown(4), "35,5");   // Pricemax
        const QRect row = goods->visualRect(goods->model()->index(0, 1));
        QTest::mouseClick(goods->viewport(), Qt::LeftButton, {}, row.center());
        QTest::mouseDClick(goods->viewport(), Qt::LeftButton, {}, row.center());
        auto* card = form.findChild<search::GoodsCard*>("Panel_TovarViews");
        ASSERT_TRUE(waitFor([&] { return card->isVisible(); }, 2000));
        // The card shows the same three prices, unrounded.
        EXPECT_EQ(form.findChild<QLineEdit*>("Edit_Price")->text(), "31,944");
        EXPECT_EQ(form.findChild<QLineEdit*>("Edit_PostavPrice")->text(), "29,04");
        EXPECT_EQ(form.findChild<QLineEdit*>("Edit_PostavPriceMax")->text(), "35,5");
        form.findChild<QPushButton*>("Button_Zakaz")->click();

        db::Connection orderDb(inst.data + "BaseZakaz.vdb", db::OpenMode::ReadOnly);
        // In every case the order line holds the offer's prices exactly as stored.
        EXPECT_EQ(queryRows(orderDb, QStringLiteral("SELECT Tovar, Price, Pricemax, PriceOut FROM AllZakazFull")),
                  QStringList{"Кабель|29.04|35.5|31.944"});
        form.close();
    }
}

TEST(WiredOrders, TheClientLayoutModeShowsTheTemplateListAndRelabelsTheClientFields)
{
    WiredInstallation inst;
    // With both user keys set to 1, the client layout mode is expected on.
    inst.setUserKey("Тальверон", "1");
    inst.setUserKey("Quorvel", "1");
    Program program(inst.options());
    ASSERT_TRUE(program.start());
    Form_main& form = *program.Form_main();
    ASSERT_TRUE(waitUntilStarted(form));
    EXPECT_TRUE(program.globals().ClientModeOrderLayouts);
    EXPECT_FALSE(form.findChild<QWidget*>("ComboBox_Template")->isHidden());
    EXPECT_FALSE(form.findChild<QWidget*>("Button_Quorvel")->isHidden());
    // The client fields' labels are renamed in this mode.
    EXPECT_EQ(form.findChild<QLabel*>("Label16")->text(), "ФИО/Долж.");
    EXPECT_EQ(form.findChild<QLabel*>("Label4")->text(), "Тел./E-mail");
    form.close();
}

} // namespace

// The menu "Заказы": a customer's workbook imported into the order list,
// the order tab given its number, the distribution window over that list.
TEST(WiredOrders, ACustomersWorkbookIsImportedAndDistributedFromTheOrdersMenu)
{
    WiredInstallation inst;
    copyOrderTemplates(inst);
    {
        db::Connection priceDb = inst.priceDefaults();
        fixRatesWithoutDownload(priceDb);
        // Two statements in one string: the catalogue product with code 5, and a supplier offer at
        // 80 linked to it through Code_sootv 5.
        priceDb.exec("INSERT INTO price_main (Code, Art, Kategor, Tovar, Price_1, Nacen) VALUES (5, 'M-5', '1', 'Монитор', 100, 10);"
                     "INSERT INTO svod (Art, Tovar, Price, Postavshik, Code_sootv, Obrab, Sklad)"
                     " VALUES ('S-5', 'Монитор 24', 80, 'Альфа', 5, 'True', '9')");
    }
    const QString workbook = inst.program + "Заказ клиента.xlsx";
    {
        // One row of the customer's workbook: article, name, price 150 and quantity 2, in columns
        // 2 to 5.
        sheet::Workbook book;
        book.sheet(1).setText(1, 2, "M-5");
        book.sheet(1).setText(1, 3, "Монитор");
        book.sheet(1).setNumber(1, 4, 150);
        book.sheet(1).setNumber(1, 5, 2);
        book.saveAs(workbook);
    }
    sheet::setDesktopOpeningEnabled(false);
    ProgramOptions options = inst.options();
    // The file question is answered with the workbook just written, so the path button needs no
    // user.
    options.dialogs.openFileName = [&workbook](QWidget*, const QString&) { return workbook; };
    Program program(options);
    ASSERT_TRUE(program.start());
    Form_main& form = *program.Form_main();
    ASSERT_TRUE(waitUntilStarted(form));

    inst.messages.clear();
    auto* import = form.findChild<QAction*>("ZakazExcel");
    auto* distribution = form.findChild<QAction*>("PostavZakaz");
    ASSERT_NE(import, nullptr);
    ASSERT_NE(distribution, nullptr);
    EXPECT_EQ(import->text(), "Импорт заказа из Excel");
    QString report;
    QTimer::singleShot(0, &form, [&] {
        auto* window = form.findChild<QDialog*>("Form_ZakazExcel");
        ASSERT_NE(window, nullptr);
        window->findChild<QToolButton*>("SpeedButton_Path")->click();
        // While the file is chosen, the main window is hidden.
        EXPECT_FALSE(form.isVisible());
        // Button1 runs the import, and Label_Info reports how many lines went into the order.
        window->findChild<QPushButton*>("Button1")->click();
        report = window->findChild<QLabel*>("Label_Info")->text();
        window->findChild<QPushButton*>("Button_Exit")->click();
    });
    import->trigger();
    EXPECT_EQ(report, "Загружено в заказ: 1");
    // After the import window closes, the main window is visible again.
    EXPECT_TRUE(form.isVisible());
    // The new order's number is shown padded with zeros to five places.
    EXPECT_EQ(form.findChild<QLineEdit*>("Edit_ZakazNumber")->text(), "00002");
    EXPECT_EQ(form.findChild<QTabWidget*>("PageControl_Sootv")->currentIndex(), 6);
    // The order counter is also written to SetupPriceList.ini in the program folder.
    EXPECT_TRUE(readBytesAsCp1251(inst.program + "SetupPriceList.ini").contains("ZakazNumber=2"));

    int goodsRows = -1;
    QString purchase;
    QTimer::singleShot(0, &form, [&] {
        auto* window = form.findChild<QDialog*>("Form_PostavZakaz");
        ASSERT_NE(window, nullptr);
        // The distribution window lists the imported goods; its purchase sum is read before
        // Cancel.
        goodsRows = window->findChild<QTableView*>("DBGrid_ZakazTovarSel")->model()->rowCount();
        purchase = window->findChild<QLineEdit*>("Edit_SumPokupky")->text();
        window->findChild<QPushButton*>("Button_Cancel")->click();
    });
    distribution->trigger();
    EXPECT_EQ(goodsRows, 1);
    // Two units at 80: the order is in roubles, and the display currency of a
    // fresh start is the rouble, so the rate is 1 (the hidden stored 30 is
    // not used): 2 × 80 = 160.
    EXPECT_EQ(purchase, "160");
    EXPECT_EQ(inst.messages, QStringList());
    form.close();
}

// A tool button whose command cannot read its table says why through the
// program's dialogs; nothing leaves the handler and the page stays where
// it was.
TEST(WiredHandlers, AFailedCommandIsToldAndGoesNoFurther)
{
    WiredInstallation inst;
    Program program(inst.options());
    ASSERT_TRUE(program.start());
    Form_main& form = *program.Form_main();
    ASSERT_TRUE(waitUntilStarted(form));
    auto* pages = form.findChild<QTabWidget*>("PageControl_Sootv");
    ASSERT_NE(pages, nullptr);
    // The page in front before the command; it must still be in front afterwards.
    const int page = pages->currentIndex();
    inst.messages.clear();

    // Renaming the table makes the command's query fail. The table is renamed back right after the
    // click, so closing the window finds it again.
    form.ADOConnection.exec("ALTER TABLE AllPostavSetup RENAME TO AllPostavSetup_away");
    form.findChild<QToolButton*>("ToolButton_Export")->click();
    form.ADOConnection.exec("ALTER TABLE AllPostavSetup_away RENAME TO AllPostavSetup");
    // The message joins a fixed line and the database's own error text with "\r".
    EXPECT_EQ(inst.messages, QStringList{"Ошибка в запросе к базе данных\rno such table: AllPostavSetup"});
    EXPECT_EQ(pages->currentIndex(), page);
    form.close();
}
