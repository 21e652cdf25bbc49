// The pictures of docs/screens: the program as a user sees it, taken by
// scripts/screens under a virtual 1366x768 display with openbox as the
// window manager. Not a test: ctest does not run it, and it needs the
// folder for the pictures in VELMORA_SCREENS_DIR and a real display.
#include "app_environment.h"
#include "app_test_support.h"
#include "main_window_scenes.h"

#include "platform/spreadsheet/view/sheet_view.h"

#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QScreen>
#include <QTableView>

using namespace velmora;
using namespace velmora::testing;

namespace {

const auto* const applicationEnvironment = ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment);

QString screensFolder() { return qEnvironmentVariable("VELMORA_SCREENS_DIR"); }

// The whole screen, as the user sees it.
void saveScreen(const QString& name)
{
    processEventsFor(400);
    const QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0);
    const QImage image = screen.toImage().convertToFormat(QImage::Format_RGB888);
    const QString path = QDir(screensFolder()).filePath(name);
    ASSERT_TRUE(image.save(path, "PNG", 9)) << path.toStdString();
}

// A step that takes the picture of the window (after `step`, when given).
WindowStep picturing(const char* name, WindowStep step = {})
{
    return [name, step](QWidget* window) {
        QStringList found = step ? step(window) : QStringList{};
        window->raise();
        window->activateWindow();
        saveScreen(QLatin1String(name));
        return found;
    };
}

// The window manager maximises the main window at its first start.
void waitForMaximised(Form_main& form) { ASSERT_TRUE(waitFor([&form] { return form.isMaximized(); }, 5000)); }

// The program started over a sample of main_window_scenes.h, maximised,
// the goods holding `text` found.
std::unique_ptr<Started> searchedOver(const std::function<void(WiredInstallation&)>& addOffers, const QString& text)
{
    std::unique_ptr<Started> started = startOver(addOffers);
    if (!started)
        return nullptr;
    waitForMaximised(*started->form);
    searchFor(*started->form, text);
    return started;
}

class Screens : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(screensFolder().isEmpty()) << "VELMORA_SCREENS_DIR names the folder for the pictures";
        ASSERT_NE(QGuiApplication::platformName(), QStringLiteral("offscreen")) << "the pictures need a display";
    }
};

// The first start of a fresh installation: databases without a price list.
TEST_F(Screens, TheFirstStart)
{
    WiredInstallation inst;
    Program program(inst.options());
    ASSERT_TRUE(program.start());
    Form_main& form = *program.Form_main();
    waitForMaximised(form);
    saveScreen(QStringLiteral("first_start.png"));
    form.close();
}

TEST_F(Screens, TheSupplierSideOverTwoPriceLists)
{
    WiredInstallation inst;
    const std::unique_ptr<Program> program = startOverPriceLists(inst);
    ASSERT_TRUE(program);
    Form_main& form = *program->Form_main();
    waitForMaximised(form);

    searchFor(form, QStringLiteral("болт"));
    ASSERT_TRUE(openCardOfFirstRow(form));
    saveScreen(QStringLiteral("search_with_card.png"));

    selectPriceList(form, QStringLiteral("Бета"));
    control<QPushButton>(form, "BitBtn2")->click();
    if (auto* view = form.findChild<sheet::SheetView*>("PriceExcelApp")) {
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        view->setGeometry(screen.width() - 620, 90, 580, 380);
    }
    saveScreen(QStringLiteral("settings_with_sheet_view.png"));
    form.close();
}

TEST_F(Screens, TheMainWindowAfterASearchAndThreeWindows)
{
    const std::unique_ptr<Started> s = searchedOver(addLongOffers, QStringLiteral("перфоратор"));
    ASSERT_TRUE(s);
    Form_main& form = *s->form;
    saveScreen(QStringLiteral("search.png"));
    for (QMenu* menu : form.menuBar()->findChildren<QMenu*>())
        emit menu->aboutToShow();
    EXPECT_EQ(checkWindowOf(form, QStringLiteral("SetupNacen"), QStringLiteral("Form_Nacen"), picturing("markups.png")),
              QStringList{});
    EXPECT_EQ(checkWindowOf(form, QStringLiteral("ProgSetup"), QStringLiteral("Form_Setup"),
                            picturing("program_settings.png")),
              QStringList{});
    EXPECT_EQ(checkWindowOf(form, QStringLiteral("Sklad"), QStringLiteral("Form_Sklad"),
                            picturing("stock_criteria.png", clicking("Button_OpenAll"))),
              QStringList{});
    form.close();
}

// The supplier choice ("*") with its template editor ("...") and the box
// for a new template's name ("+"), and the load queue below them.
TEST_F(Screens, TheTemplateEditorOpenBesideTheGoods)
{
    const std::unique_ptr<Started> s = searchedOver(addLongOffers, QStringLiteral("перфоратор"));
    ASSERT_TRUE(s);
    Form_main& form = *s->form;
    openSupplierPanels(form);
    control<QLineEdit>(form, "Edit_TempSel")->setText(QStringLiteral("Инструмент"));
    saveScreen(QStringLiteral("template_editor.png"));
    form.close();
}

// The chart beside the goods comparing the suppliers' prices of the
// offers found.
TEST_F(Screens, ThePriceChartBesideTheGoods)
{
    const std::unique_ptr<Started> s = searchedOver(addComparedOffers, QStringLiteral("кабель"));
    ASSERT_TRUE(s);
    Form_main& form = *s->form;
    saveScreen(QStringLiteral("price_chart.png"));
    form.close();
}

// The own catalogue's tree after "Сортировать по названию" on a group
// whose subgroups were added in no order: the branch shows them sorted,
// Ё with Е.
TEST_F(Screens, TheGroupTreeAfterASort)
{
    const std::unique_ptr<Started> s = startOver([](WiredInstallation& inst) {
        addLongOffers(inst);
        db::Connection price = inst.priceDefaults();
        price.exec(QStringLiteral("UPDATE Tovar_tree SET HCh_T = 1 WHERE Code = 1"));
        const char* names[] = {"Шуруповёрты", "Перфораторы", "Ёмкости для смесей", "Дрели", "Миксеры строительные",
                               "Ежи для отбойников", "Болгарки", "Фены технические"};
        for (int i = 0; i < 8; ++i)
            price.exec(QStringLiteral("INSERT INTO Tovar_tree (Code, Parent, Pos, HCh_T, Picture, Comment, Nacen, Garant)"
                                      " VALUES (%1, 1, %2, 0, 5, '%3', 0, '')")
                           .arg(10 + i)
                           .arg(i + 1)
                           .arg(QString::fromUtf8(names[i])));
        price.exec(QStringLiteral("INSERT INTO Tovar_tree (Code, Parent, Pos, HCh_T, Picture, Comment, Nacen, Garant)"
                                  " VALUES (2, 0, 2, 0, 5, 'Крепёж', 0, '')"));
    });
    ASSERT_TRUE(s);
    Form_main& form = *s->form;
    waitForMaximised(form);
    showCatalogue(form);
    auto* tree = findControl<QTreeWidget>(&form, "TreeView_Groups");
    tree->setCurrentItem(tree->topLevelItem(0));
    tree->topLevelItem(0)->setExpanded(true);
    processEventsFor(100);
    auto* sort = tree->findChild<QAction*>(QStringLiteral("Sort"));
    ASSERT_NE(sort, nullptr);
    sort->trigger();
    saveScreen(QStringLiteral("tree_after_sort.png"));
    form.close();
}

} // namespace
