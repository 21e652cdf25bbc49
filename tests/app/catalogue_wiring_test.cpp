// The own catalogue in the wired program: its page beside the suppliers,
// the own goods in the centre while it is chosen, its menu, a good added
// through the card and found again by its article, the hidden "в Заказ"
// putting the current good into the order list.
#include "app/main_status_bar.h"
#include "app/program.h"
#include "app_environment.h"
#include "app_test_support.h"
#include "wired_installation.h"
#include "../common/program_databases.h"

#include <QAction>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTreeWidget>

using namespace velmora;
using namespace velmora::testing;

namespace {

// The returned pointer is kept only so that the environment is registered during static
// initialisation, before any test of this file runs.
const auto* const applicationEnvironment = ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment);

TEST(WiredCatalogue, AGoodAddedInTheCardIsShownCountedAndFoundByItsArticle)
{
    WiredInstallation inst;
    // Any question the program asks during this run gets a yes.
    inst.answer = true;
    Program program(inst.options());
    ASSERT_TRUE(program.start());
    Form_main& form = *program.Form_main();
    // Queued start-up work runs here, so its notices land before the clear below and cannot fail
    // the empty-messages check at the end.
    QCoreApplication::processEvents();
    inst.messages.clear(); // the start-up's own notices

    auto* left = findControl<QTabWidget>(&form, "PageControl_AllTovar");
    auto* pages = findControl<QTabWidget>(&form, "PageControl_Sootv");
    ASSERT_TRUE(left && pages);
    EXPECT_EQ(left->tabText(0), QStringLiteral("Поставщики"));
    EXPECT_EQ(left->tabText(1), QStringLiteral("Каталог"));
    auto* ownGoods = findControl<QTableView>(&form, "DBGrid_PriceMain");
    auto* supplierGoods = findControl<QTableView>(&form, "DBGrid_Tovar");
    ASSERT_TRUE(ownGoods && supplierGoods);
    // The program starts on the suppliers page, so the own goods grid is built but not yet shown.
    EXPECT_FALSE(ownGoods->isVisibleTo(&form));

    // "Каталог" puts the own goods in the centre and shows the matching tabs.
    left->setCurrentIndex(1);
    EXPECT_TRUE(ownGoods->isVisibleTo(&form));
    EXPECT_FALSE(supplierGoods->isVisibleTo(&form));
    // Only pages 0 to 7 show for the catalogue. With ten pages, for example, pages 8 and 9 stay
    // hidden.
    for (int page = 0; page < pages->count(); ++page)
        EXPECT_EQ(pages->isTabVisible(page), page <= 7) << page;
    EXPECT_EQ(pages->currentIndex(), 0);

    auto* tree = findControl<QTreeWidget>(&form, "TreeView_Groups");
    QMenu* treeMenu = findControl<QMenu>(&form, "PopupMenu_Tree");
    ASSERT_TRUE(tree && treeMenu);
    // Emitting aboutToShow lets the menu set its actions' enabled state as a real opening would,
    // without putting the menu on screen.
    emit treeMenu->aboutToShow();
    EXPECT_TRUE(findControl<QAction>(treeMenu, "NacenGroup")->isEnabled()) << "the group value window is wired";
    // AddUpGroup makes the category and AddGroup a group under it. That group becomes the current
    // item, as the checks on its text and its parent's text show.
    findControl<QAction>(treeMenu, "AddUpGroup")->trigger();
    findControl<QAction>(treeMenu, "AddGroup")->trigger();
    ASSERT_NE(tree->currentItem(), nullptr);
    EXPECT_EQ(tree->currentItem()->text(0), QStringLiteral("Новая группа"));
    EXPECT_EQ(tree->currentItem()->parent()->text(0), QStringLiteral("Новая категория"));

    // The card opens for a new good in the tree's current group, which is the new group.
    findControl<QPushButton>(&form, "Button_MainTovAdd")->click();
    auto* card = findControl<QDialog>(&form, "Form_MainTovAdEd");
    ASSERT_TRUE(card && card->isVisible());
    findControl<QLineEdit>(card, "Edit_AdEdArt")->setText(QStringLiteral("ART-7"));
    findControl<QLineEdit>(card, "Edit_AdEdName")->setText(QStringLiteral("Мышь беспроводная"));
    findControl<QLineEdit>(card, "Edit_AdEdPrice")->setText(QStringLiteral("150"));
    findControl<QPushButton>(card, "Button_AdEdOk")->click();
    EXPECT_FALSE(card->isVisible());
    // Column 1 of the grid holds the good's name.
    ASSERT_EQ(ownGoods->model()->rowCount(), 1);
    EXPECT_EQ(ownGoods->model()->index(0, 1).data().toString(), QStringLiteral("Мышь беспроводная"));
    // Panel 0 of the status bar counts all goods and the active ones.
    EXPECT_EQ(mainStatusText(form, 0), QStringLiteral("Всего товаров - 1   Активных - 1"));

    // Elsewhere in the tree, then found by its article in another case.
    tree->setCurrentItem(tree->topLevelItem(0));
    // Another tree item empties the grid, so the grid lists only the goods of the current tree
    // item.
    EXPECT_EQ(ownGoods->model()->rowCount(), 0);
    QAction* search = findControl<QAction>(&form, "SearchArtTovar");
    ASSERT_NE(search, nullptr);
    search->trigger();
    auto* searchWindow = findControl<QDialog>(&form, "Form_Search");
    ASSERT_TRUE(searchWindow && searchWindow->isVisible());
    // The lower-case "art-7" still finds "ART-7", so the article search does not depend on case.
    findControl<QLineEdit>(searchWindow, "Edit_Search")->setText(QStringLiteral("art-7"));
    findControl<QPushButton>(searchWindow, "Button_Find")->click();
    // A hit moves the tree back to the good's group, selects its row and reopens the card filled
    // with that good.
    EXPECT_EQ(tree->currentItem()->text(0), QStringLiteral("Новая группа"));
    ASSERT_EQ(ownGoods->model()->rowCount(), 1);
    EXPECT_EQ(ownGoods->currentIndex().row(), 0);
    EXPECT_TRUE(card->isVisible());
    EXPECT_EQ(findControl<QLineEdit>(card, "Edit_AdEdName")->text(), QStringLiteral("Мышь беспроводная"));
    searchWindow->close();

    // These commands are only looked up by name; none of them is triggered.
    for (const char* item : {"SearchNameTovar", "SetupArtikul", "SpeedButton_Refresh", "N25"})
        EXPECT_NE(form.findChild<QAction*>(QLatin1String(item)), nullptr) << item;

    // Back to the suppliers: their goods and the page they left (the
    // price-list settings: there is no order to show).
    left->setCurrentIndex(0);
    EXPECT_FALSE(ownGoods->isVisibleTo(&form));
    EXPECT_TRUE(supplierGoods->isVisibleTo(&form));
    for (int page = 0; page < 6; ++page)
        EXPECT_FALSE(pages->isTabVisible(page)) << page;
    // Page 7 is the price-list settings page, which stays current when the suppliers are shown
    // again.
    EXPECT_EQ(pages->currentIndex(), 7);
    // No message at all was shown between the start-up and this point.
    EXPECT_TRUE(inst.messages.isEmpty()) << inst.messages.join(u'\n').toStdString();
}

TEST(WiredCatalogue, TheHiddenOrderCommandPutsTheCurrentGoodIntoTheOrderListOnce)
{
    WiredInstallation inst;
    Program program(inst.options());
    ASSERT_TRUE(program.start());
    Form_main& form = *program.Form_main();
    QCoreApplication::processEvents();
    inst.messages.clear();
    // A group with one good, through the tree's menu and the card.
    findControl<QTabWidget>(&form, "PageControl_AllTovar")->setCurrentIndex(1);
    QMenu* treeMenu = findControl<QMenu>(&form, "PopupMenu_Tree");
    ASSERT_NE(treeMenu, nullptr);
    emit treeMenu->aboutToShow();
    findControl<QAction>(treeMenu, "AddUpGroup")->trigger();
    findControl<QAction>(treeMenu, "AddGroup")->trigger();
    findControl<QPushButton>(&form, "Button_MainTovAdd")->click();
    auto* card = findControl<QDialog>(&form, "Form_MainTovAdEd");
    ASSERT_NE(card, nullptr);
    findControl<QLineEdit>(card, "Edit_AdEdArt")->setText(QStringLiteral("M-1"));
    findControl<QLineEdit>(card, "Edit_AdEdName")->setText(QStringLiteral("Монитор"));
    findControl<QLineEdit>(card, "Edit_AdEdPrice")->setText(QStringLiteral("115"));
    findControl<QPushButton>(card, "Button_AdEdOk")->click();
    ASSERT_EQ(findControl<QTableView>(&form, "DBGrid_PriceMain")->model()->rowCount(), 1);
    // The good's Code is read straight from price_main, so that the order row below can be
    // compared with it.
    const qint64 code = form.ADOConnection.scalar(QStringLiteral("SELECT Code FROM price_main")).toLongLong();

    auto* command = findControl<QPushButton>(&form, "Button_AddZakaz");
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->text(), QStringLiteral("в Заказ"));
    // The button is never shown, yet click() still runs its handler, because a programmatic click
    // does not depend on visibility.
    EXPECT_FALSE(command->isVisibleTo(&form));
    command->click();
    // queryRows joins each row's columns with '|', which gives the expected string below, with
    // prices as reals and Obrab as True.
    const QString zakaz = QStringLiteral("SELECT Id, Code, Art, Tovar, Price_1, PriceOut, Quantity, Obrab FROM Zakaz");
    // The order is priced in roubles, and the display currency is the
    // rouble: 115 at the rate 1, not at the hidden stored 30.
    EXPECT_EQ(queryRows(form.ADOConnection, zakaz),
              QStringList{QStringLiteral("1|%1|M-1|Монитор|115.0|115.0|1|True").arg(code)});
    // Adding a good to the order brings the order page to the front.
    EXPECT_EQ(findControl<QTabWidget>(&form, "PageControl_Sootv")->currentWidget()->objectName(),
              QStringLiteral("TabSheet_Zakaz"));
    EXPECT_TRUE(inst.messages.isEmpty()) << inst.messages.join(u'\n').toStdString();

    // A second click with the same good only shows a notice, and the order list still holds one
    // row.
    command->click();
    EXPECT_EQ(inst.messages, QStringList{"Товар уже есть в списке"});
    EXPECT_EQ(queryRows(form.ADOConnection, zakaz).size(), 1);
    form.close();
}

} // namespace
