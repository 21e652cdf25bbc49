// Every window the program opens, on a 1366x768 screen (a common shop
// laptop; the main window's checks run again on 1600x1000, see
// CMakeLists.txt): each fits the screen with every control inside it, and no
// label, check box, radio button, button, tab or header section shows less
// than its whole text. The goods grid shows its prices, suppliers and
// stock whole at 1366 and at 1000 wide, with long names beside them.
#include "app/form_logo.h"
#include "app/form_progress.h"
#include "app/program.h"
#include "app/screen_fit.h"
#include "app_environment.h"
#include "app_test_support.h"
#include "main_window_scenes.h"
#include "wired_installation.h"
#include "../common/program_databases.h"
#include "../common/whole_texts.h"

#include "platform/spreadsheet/handover.h"
#include "suppliers/search/goods_columns.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTest>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QWindow>

#include <cmath>
#include <functional>
#include <memory>

using namespace velmora;
using namespace velmora::testing;
using velmora::search::shortGoodsTitle;

namespace {

const auto* const applicationEnvironment = ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment);

struct WindowCommand {
    const char* command;
    const char* window;
    WindowStep step = {};
    std::function<void(Form_main&)> before = {};
};

// The commands of the main window that open a window of their own, and the
// windows those open.
const WindowCommand kWindowCommands[] = {
    {"ZakazExcel", "Form_ZakazExcel"},
    {"PostavZakaz", "Form_PostavZakaz", opening("Button_SvodPrice", "Form_SetupSvod")},
    {"SearchArtTovar", "Form_Search"},
    {"SearchArtTovar", "Form_Search", clicking("SpeedButton_ArtParam")},
    {"SearchNameTovar", "Form_Search"},
    {"SetupArtikul", "Form_Artikul"},
    {"Sklad", "Form_Sklad"},
    {"Sklad", "Form_Sklad", clicking("Button_OpenAll")},
    {"MyPrice", "Form_ExcelSetup"},
    {"N8", "Form_GroupSetup"},
    {"N11", "Form_ViewTovarSel"},
    {"LoadPricePostav", "Form_LoadPricePostav"},
    {"PostavInvoice", "Form_PostavInvoice"},
    {"SootvAll", "Form_AutoKritPost"},
    {"SootvOpen", "Form_AutoKrit"},
    {"ParamImport", "Form_load"},
    {"LoadPriceList", "Form_DataLoad"},
    {"DelPostav", "Form_PostavDel"},
    {"ParamExport", "Form_parametr", opening("SpeedButton5", "frmConnectionMaster")},
    {"ParamExport", "Form_parametr", opening("Button_Excel", "Form_PriceExcel")},
    {"SetupNacen", "Form_Nacen"},
    {"MinPrice", "Form_MinPrice"},
    {"ExportOut", "Form_Export"},
    {"Excel1", "Form_PriceExcel"},
    {"N12", "Form_ShopsScript"},
    {"ProgSetup", "Form_Setup"},
    {"About", "Form_About"},
    {"Button_PostavSetup", "Form_PostavSetup", {}, showSettingsPanel},
    {"Button_BrendPriory", "Form_BrendPriory", {}, showSettingsPanel},
    {"Label_art", "Form_Column_Name"},
    {"Button_MainTovAdd", "Form_MainTovAdEd", {}, showCatalogue},
    // The group tree's commands, on its first group.
    {"NacenGroup", "Form_NacenSet", {}, showCatalogue},
    {"GarantGroup", "Form_NacenSet", {}, showCatalogue},
    {"DopNacenGroup", "Form_Nacen", {}, showCatalogue},
    {"KatMinPrice", "Form_MinPrice", {}, showCatalogue},
    {"KatAutoKrit", "Form_AutoKritPost", {}, showCatalogue},
};

TEST(WindowsOnScreen, EveryWindowFitsTheScreenAndShowsItsTextsWhole)
{
    const std::unique_ptr<Started> s = startOverLongOffers();
    ASSERT_TRUE(s);
    Form_main& form = *s->form;
    ASSERT_EQ(form.screen()->availableGeometry().size(), testScreen());
    for (QMenu* menu : form.findChildren<QMenu*>())
        emit menu->aboutToShow();
    for (const WindowCommand& c : kWindowCommands) {
        if (c.before)
            c.before(form);
        EXPECT_EQ(checkWindowOf(form, QLatin1String(c.command), QLatin1String(c.window), c.step), QStringList{})
            << c.command;
    }
    // The splash and the wait window, which the program shows itself.
    Form_Logo* splash = s->program->Form_Logo();
    splash->show();
    processEventsFor(50);
    EXPECT_EQ(textsCutIn(splash), QStringList{});
    splash->hide();
    Form_Progress* wait = s->program->Form_Progress();
    wait->begin(QStringLiteral("                     Загрузка сохраненых значений"), 12);
    processEventsFor(50);
    EXPECT_EQ(textsCutIn(wait), QStringList{});
    wait->finish();
    form.close();
}

// What is cut once the window has laid itself out after a change: on a
// busy machine that takes more than a moment.
QStringList textsCutOnceSettled(Form_main& form)
{
    waitFor([&form] { return textsCutIn(&form).isEmpty(); }, 3000);
    return textsCutIn(&form);
}

TEST(WindowsOnScreen, TheMainWindowAfterASearchShowsItsTextsWhole)
{
    const std::unique_ptr<Started> s = startOverLongOffers();
    ASSERT_TRUE(s);
    Form_main& form = *s->form;
    searchFor(form, QStringLiteral("перфоратор"));
    EXPECT_EQ(textsCutOnceSettled(form), QStringList{});
    findControl<QTabWidget>(&form, "PageControl_Sootv")->setCurrentIndex(6);
    EXPECT_EQ(textsCutOnceSettled(form), QStringList{}) << "on the order page";
    showSettingsPanel(form);
    EXPECT_EQ(textsCutOnceSettled(form), QStringList{}) << "with the settings panel open";
    findControl<QAbstractButton>(&form, "Button_SetupClose")->click();

    // The own catalogue in the centre, a group chosen.
    showCatalogue(form);
    ASSERT_GT(findControl<QTableView>(&form, "DBGrid_PriceMain")->model()->rowCount(), 0);
    EXPECT_EQ(textsCutOnceSettled(form), QStringList{}) << "with the catalogue";
    form.close();
}

// The columns staff compare: the article, the supplier, the prices, the
// currency and the stock.
constexpr int kComparedColumns[] = {0, 2, 3, 4, 5, 6, 7};

// Where a window goes: no larger than the free area with its frame, never
// below its minimum, inside the area as far as its size allows.
TEST(WindowsOnScreen, AWindowIsFittedIntoTheFreeArea)
{
    const QRect free(0, 0, 1366, 738);  // a panel below
    const QMargins frame(4, 30, 4, 4);
    const QSize none(0, 0);
    const QSize any(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    const struct {
        const char* what;
        QRect at;
        QSize wanted;
        QSize minimum;
        QRect fitted;
    } cases[] = {
        {"fits", {100, 100, 400, 300}, {400, 300}, none, {100, 100, 400, 300}},
        {"grows about its centre", {100, 100, 400, 300}, {500, 300}, none, {50, 100, 500, 300}},
        {"too tall", {200, 50, 1180, 780}, {1180, 780}, none, {182, 30, 1180, 704}},
        {"off the right edge", {1200, 100, 400, 300}, {400, 300}, none, {962, 100, 400, 300}},
        {"above the top", {100, 0, 400, 300}, {400, 300}, none, {100, 30, 400, 300}},
        {"minimum beyond the area", {0, 0, 1500, 900}, {1500, 900}, {1400, 800}, {4, 30, 1400, 800}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fittedGeometry(c.at, c.wanted, c.minimum, any, free, frame), c.fitted) << c.what;
}

// The first start opens maximised; "restore" gives a window that fits the
// screen with its frame, its status bar and the order page's buttons on it.
TEST(WindowsOnScreen, TheMainWindowRestoredFromMaximisedFitsTheScreen)
{
    const std::unique_ptr<Started> s = startOverLongOffers();
    ASSERT_TRUE(s);
    Form_main& form = *s->form;
    ASSERT_TRUE(form.isMaximized());
    form.showNormal();
    processEventsFor(100);
    EXPECT_FALSE(form.isMaximized());
    const QRect free = form.screen()->availableGeometry();
    EXPECT_TRUE(free.contains(form.frameGeometry())) << form.frameGeometry().width() << "x" << form.frameGeometry().height();
    EXPECT_EQ(textsCutIn(&form), QStringList{});
    form.close();
}

// The panels of the supplier side open in the window as it is: the
// supplier choice, its template editor with the box for a new template's
// name, and the load queue below them, all at once, move nothing past the
// screen's edge and leave no text cut.
TEST(WindowsOnScreen, TheMainWindowKeepsItsSizeWhenThePanelsOpen)
{
    const std::unique_ptr<Started> s = startOverLongOffers();
    ASSERT_TRUE(s);
    Form_main& form = *s->form;
    ASSERT_TRUE(form.isMaximized());
    const QRect free = form.screen()->availableGeometry();
    const QRect before = form.frameGeometry();
    ASSERT_TRUE(free.contains(before));
    openSupplierPanels(form);
    processEventsFor(100);
    ASSERT_TRUE(findControl<QWidget>(&form, "GroupBox_TempAdd")->isVisible());
    ASSERT_TRUE(findControl<QWidget>(&form, "Panel_LoadPrice")->isVisible());
    EXPECT_EQ(form.frameGeometry(), before) << form.frameGeometry().height() << " high on " << free.height();

    // Restored from maximised, the window keeps to the screen too.
    form.showNormal();
    processEventsFor(100);
    EXPECT_TRUE(free.contains(form.frameGeometry())) << form.frameGeometry().height() << " high on " << free.height();
    EXPECT_EQ(textsCutOnceSettled(form), QStringList{});
    form.close();
}

// The chart beside the goods compares the first offers found: its title,
// its axes' labels and its suppliers whole, none over another, also with
// the goods card open below the grid (where the chart has less height).
// Short names beside prices in the thousands always find room for it; the
// wide grid of long offers leaves it room on a larger screen only, where
// "11 Техносила-Опт" must still show whole.
TEST(WindowsOnScreen, ThePriceChartShowsItsTextsWhole)
{
    const struct {
        std::function<void(WiredInstallation&)> offers;
        QString search;
        bool alwaysShown;
    } cases[] = {
        {addComparedOffers, QStringLiteral("кабель"), true},
        {addLongOffers, QStringLiteral("перфоратор"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.search.toStdString());
        const std::unique_ptr<Started> s = startOver(c.offers);
        ASSERT_TRUE(s);
        Form_main& form = *s->form;
        searchFor(form, c.search);
        auto* chart = findControl<QWidget>(&form, "Chart_Postav");
        if (c.alwaysShown) {
            ASSERT_TRUE(chart->isVisible());
        }
        EXPECT_EQ(textsCutOnceSettled(form), QStringList{});
        ASSERT_TRUE(openCardOfFirstRow(form));
        EXPECT_EQ(textsCutOnceSettled(form), QStringList{}) << "with the card open";
        form.close();
    }
}

// Their cells, each against its column as the grid draws it: the style's
// margins and the grid line beside the text.
QStringList goodsCellsCut(QTableView* grid)
{
    QStringList cut;
    auto* delegate = qobject_cast<QStyledItemDelegate*>(grid->itemDelegate());
    const int margin = grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1;
    const QFontMetricsF metrics(grid->font());
    const int rows = std::min(grid->model()->rowCount(), 30);
    for (const int column : kComparedColumns) {
        if (grid->isColumnHidden(column))
            cut << QStringLiteral("column %1 hidden").arg(column);
        for (int row = 0; row < rows; ++row) {
            const QString text = delegate->displayText(grid->model()->index(row, column).data(), grid->locale());
            const int need = int(std::ceil(metrics.horizontalAdvance(text))) + 2 * margin + 1;
            if (need > grid->columnWidth(column))
                cut << QStringLiteral("row %1 column %2 \"%3\" %4 of %5")
                           .arg(row)
                           .arg(column)
                           .arg(text)
                           .arg(grid->columnWidth(column))
                           .arg(need);
        }
    }
    return cut;
}

TEST(WindowsOnScreen, TheGoodsGridShowsPricesSuppliersAndStockWhole)
{
    const std::unique_ptr<Started> s = startOverLongOffers();
    ASSERT_TRUE(s);
    Form_main& form = *s->form;
    auto* grid = findControl<QTableView>(&form, "DBGrid_Tovar");
    for (const int width : {1366, 1000}) {
        SCOPED_TRACE(width);
        form.showNormal();
        form.setGeometry(0, 0, width, kLaptopScreen.height());
        processEventsFor(100);
        searchFor(form, QStringLiteral("перфоратор"));
        ASSERT_GT(grid->model()->rowCount(), 10);
        EXPECT_EQ(goodsCellsCut(grid), QStringList{});
        // Their titles whole or short, the whole title as the tool tip.
        QStringList titles;
        checkHeader(grid->horizontalHeader(), QString(), titles, QList<int>(std::begin(kComparedColumns), std::end(kComparedColumns)));
        EXPECT_EQ(titles, QStringList{});
        for (const int column : kComparedColumns) {
            const QString shown = grid->model()->headerData(column, Qt::Horizontal).toString();
            const QString whole = grid->model()->headerData(column, Qt::Horizontal, Qt::ToolTipRole).toString();
            EXPECT_TRUE(shown == whole || shown == shortGoodsTitle(whole)) << column << shown.toStdString();
        }
        // The name takes what is left: no empty room, no scrolling.
        int sum = 0;
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            sum += grid->isColumnHidden(c) ? 0 : grid->columnWidth(c);
        EXPECT_EQ(sum, grid->viewport()->width());
        EXPECT_GE(grid->columnWidth(1), 15 * grid->fontMetrics().averageCharWidth());
    }
    form.close();
}

} // namespace
