// The catalogue's windows offscreen: the group tree with its menu, the
// goods panel and card, the search that goes to a good by its codes.
#include "catalogue_test_support.h"
#include "../common/program_databases.h"

#include "catalogue/goods_list.h"
#include "catalogue/group_tree.h"
#include "catalogue/new_tovar_import.h"
#include "catalogue/ui/catalogue_goods_panel.h"
#include "catalogue/ui/catalogue_page.h"
#include "catalogue/ui/form_artikul.h"
#include "catalogue/ui/form_main_tov_ad_ed.h"
#include "catalogue/ui/form_search.h"
#include "storage/settings_store.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTableWidget>
#include <QToolButton>
#include <QTest>

using namespace velmora;
using namespace velmora::catalogue;
using velmora::testing::CatalogueTest;
using velmora::testing::ensureApplication;
using velmora::testing::findControl;

namespace {

// Builds one CataloguePage per test on first use, with dialogs that record texts instead of
// showing them.
class CataloguePageTest : public CatalogueTest {
protected:
    // Widgets need an application object before any is created.
    CataloguePageTest() { ensureApplication(); }

    // The page is built lazily, so a test can alter the database before the page first sees it.
    CataloguePage& page()
    {
        if (!page_) {
            CatalogueDialogs dialogs;
            // Messages are only recorded; confirm records the question and returns answer, true
            // unless a test changes it.
            dialogs.message = [this](const QString& text) { messages << text; };
            dialogs.confirm = [this](const QString& text) {
                questions << text;
                return answer;
            };
            // The connections are made once, right after the page is built.
            page_ = std::make_unique<CataloguePage>(priceDb, settings, dialogs);
            connect();
        }
        return *page_;
    }

    void connect()
    {
        // Records every good the page reports as current, in order.
        QObject::connect(page_.get(), &CataloguePage::currentGoodChanged, [this](qint64 code) { goodsShown << code; });
        // Keeps only the status panel 0 text, where the page writes the goods totals.
        QObject::connect(page_.get(), &CataloguePage::statusTextChanged, [this](int panel, const QString& text) {
            if (panel == 0)
                totals = text;
        });
    }

    // Finds a tree-menu action by object name; findChild returns nullptr when none matches.
    QAction* treeItem(const char* name) { return page().tree()->popupMenu()->findChild<QAction*>(QLatin1String(name)); }

    SettingsStore settings{priceDb};
    QStringList messages, questions;
    bool answer = true;
    QList<qint64> goodsShown;
    QString totals;
    std::unique_ptr<CataloguePage> page_;
};

TEST_F(CataloguePageTest, TreeMenuHasItsItemsAndDisablesCommandsWithoutTheirWindows)
{
    QMenu* menu = page().tree()->popupMenu();
    EXPECT_EQ(menu->objectName(), QStringLiteral("PopupMenu_Tree"));
    QStringList items;
    // Each entry is the object name, "-" for a separator, and the shortcut after a blank when
    // there is one.
    for (QAction* action : menu->actions())
        items << action->objectName() + (action->isSeparator() ? QStringLiteral("-") : QString())
                     + (action->shortcut().isEmpty() ? QString() : u' ' + action->shortcut().toString());
    EXPECT_EQ(items, (QStringList{"AddUpGroup Ctrl+Ins", "AddGroup Shift+Ins", "RenameGroup F2", "DelGroup Shift+Del",
                                  "N20-", "Sort",
                                  "N4-", "NacenGroup", "GarantGroup", "N3-", "DopNacenGroup", "N7-", "KatMinPrice",
                                  "KatAutoKrit Ctrl+F7", "IconEdits"}));
    EXPECT_FALSE(treeItem("IconEdits")->isVisible());

    QList<qint64> thresholds;
    // The page takes a function that builds the hooks; only the markup-thresholds hook is given
    // here.
    page().setGroupCommandHooks([&thresholds] {
        GroupCommandHooks hooks;
        hooks.OpenMarkupThresholds = [&thresholds](qint64 group) { thresholds << group; };
        return hooks;
    });
    // Enabling is decided when the menu is about to show: the two commands with no hook are
    // disabled, the one with its hook is enabled.
    emit menu->aboutToShow();
    EXPECT_FALSE(treeItem("NacenGroup")->isEnabled());
    EXPECT_FALSE(treeItem("KatAutoKrit")->isEnabled());
    EXPECT_TRUE(treeItem("DopNacenGroup")->isEnabled());
    // The group is added before start() so the tree reads it.
    putGroup(3, 0, 1, QStringLiteral("Г"));
    page().start();
    page().tree()->selectGroup(3);
    // The hook receives the selected group's code.
    treeItem("DopNacenGroup")->trigger();
    EXPECT_EQ(thresholds, QList<qint64>{3});
}

TEST_F(CataloguePageTest, AnUnreadableTreeOffersItsBackupAndAnEmptyBackupIsRefused)
{
    bool ended = false;
    // With the tree table gone, start() cannot read the tree.
    exec(QStringLiteral("DROP TABLE Tovar_tree"));
    QObject::connect(&page(), &CataloguePage::programEndRequested, [&ended] { ended = true; });
    page().start();
    // The confirm callback answers yes to the restore question, and the restore then reports an
    // empty backup.
    EXPECT_EQ(questions, QStringList{kTreeLoadFailedQuestion});
    EXPECT_EQ(messages, QStringList{kRestoreEmptyMessage});
    // A refused empty backup does not ask the program to end, and the tree stays empty.
    EXPECT_FALSE(ended);
    EXPECT_EQ(page().tree()->topLevelItemCount(), 0);
}

TEST_F(CataloguePageTest, ChildrenAreReadWhenTheirNodeIsFirstExpanded)
{
    addReferenceTree();
    page().start();
    GroupTreeView* tree = page().tree();
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    QTreeWidgetItem* a = tree->topLevelItem(0);
    ASSERT_EQ(a->childCount(), 1);
    // Before its first expansion a node with children holds one placeholder child with a blank
    // text.
    EXPECT_EQ(a->child(0)->text(0), QStringLiteral(" "));
    a->setExpanded(true);
    ASSERT_EQ(a->childCount(), 2);
    EXPECT_EQ(a->child(0)->text(0), QStringLiteral("A1"));
    // A child with children of its own gets a placeholder too; the childless one gets none.
    EXPECT_EQ(a->child(0)->childCount(), 1) << "A1 has its own placeholder";
    EXPECT_EQ(a->child(1)->childCount(), 0);
}

// The rows the tree shows: each node whose parents are all open, its name
// indented by two blanks a level.
QStringList shownRows(QTreeWidget* tree)
{
    // QTreeWidgetItemIterator walks the tree in preorder, so parents come before their children.
    QStringList out;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        int depth = 0;
        bool shown = true;
        for (const QTreeWidgetItem* up = (*it)->parent(); up; up = up->parent()) {
            ++depth;
            shown = shown && up->isExpanded();
        }
        if (shown)
            out << QString(2 * depth, u' ') + (*it)->text(0);
    }
    return out;
}

// "Сортировать по названию" puts Ё with Е, as the goods list and the
// files sort: Ёлки between елка and Ель, not after Яблоки.
TEST_F(CataloguePageTest, TheTreeSortsYoWithYe)
{
    // Group 1 holds the six groups to be sorted, added in an unsorted order.
    putGroup(1, 0, 1, QStringLiteral("Новый год"), 1);
    const char* names[] = {"Яблоки", "Жуки", "Ёлки", "Ель", "елка", "Арбуз"};
    for (int i = 0; i < 6; ++i)
        putGroup(10 + i, 1, i + 1, QString::fromUtf8(names[i]));
    page().start();
    GroupTreeView* tree = page().tree();
    // Sort works on the selected group.
    ASSERT_TRUE(tree->selectGroup(1));
    // Case and Ё are folded: "елка" and "ёлки" agree up to "к" and then а comes before и, and
    // "ёлки" comes before "ель" because к comes before ь.
    treeItem("Sort")->trigger();
    EXPECT_EQ(shownRows(tree),
              (QStringList{"Новый год", "  Арбуз", "  елка", "  Ёлки", "  Ель", "  Жуки", "  Яблоки"}));
}

TEST_F(CataloguePageTest, AfterASortOrADropTheOpenBranchesShowTheirGroups)
{
    putGroup(1, 0, 1, QStringLiteral("Овощи"), 1);
    putGroup(2, 1, 1, QStringLiteral("Томаты"));
    putGroup(3, 1, 2, QStringLiteral("Капуста"), 1);
    putGroup(4, 3, 1, QStringLiteral("Белокочанная"));
    putGroup(5, 0, 2, QStringLiteral("Фрукты"), 1);
    putGroup(6, 5, 1, QStringLiteral("Яблоки"));
    page().start();
    GroupTreeView* tree = page().tree();
    // Selecting group 4 opens Овощи and Капуста; group 2 is then selected.
    ASSERT_TRUE(tree->selectGroup(4));
    ASSERT_TRUE(tree->selectGroup(2));

    treeItem("Sort")->trigger();
    // Капуста now precedes Томаты, Белокочанная stays open, and Фрукты stays closed, hiding
    // Яблоки.
    EXPECT_EQ(shownRows(tree), (QStringList{"Овощи", "  Капуста", "    Белокочанная", "  Томаты", "Фрукты"}));
    EXPECT_EQ(tree->selectedGroup(), 2);

    // Before Томаты, out of a closed branch; then onto a group without
    // children, as its first child.
    EXPECT_TRUE(tree->DropGroup(6, tree->nodeOfCode(2), false));
    EXPECT_EQ(shownRows(tree),
              (QStringList{"Овощи", "  Капуста", "    Белокочанная", "  Яблоки", "  Томаты", "Фрукты"}));
    EXPECT_EQ(tree->selectedGroup(), 6);
    // true drops onto the node, making Фрукты a child of Томаты; it shows with an indent of two
    // levels.
    EXPECT_TRUE(tree->DropGroup(5, tree->nodeOfCode(2), true));
    EXPECT_EQ(shownRows(tree),
              (QStringList{"Овощи", "  Капуста", "    Белокочанная", "  Яблоки", "  Томаты", "    Фрукты"}));
    // Onto its own subgroup: refused, the tree as it was.
    EXPECT_FALSE(tree->DropGroup(1, tree->nodeOfCode(4), true));
    EXPECT_EQ(shownRows(tree).size(), 6);
}

// "Создать каталог из New_tovar" over a catalogue with matching work: the
// second question names what goes, with counts; the supplier items waiting
// in the remainder and lying in the trash stay, row for row.
TEST_F(CataloguePageTest, BuildingFromNewTovarNamesWhatItEmptiesAndKeepsTheSupplierItems)
{
    putGroup(1, 0, 1, QStringLiteral("Старая"));
    putGood(1, 1, QStringLiteral("старый"));
    putGood(2, 1, QStringLiteral("второй"));
    // Matching work in every table the rebuild empties, supplier items in the remainder and the
    // trash, and one New_tovar row with only a gr name.
    priceDb.exec(QStringLiteral("INSERT INTO krit (Code_krit, Krit_1) VALUES (1, 'ст');"
                        "INSERT INTO sootv (Code, Tovar, Postavshik) VALUES (1, 'Мышь А', 'А'), (2, 'Мышь Б', 'Б');"
                        "INSERT INTO svod (Tovar, Price, Postavshik, Code_sootv) VALUES ('Мышь А', 10, 'А', 1);"
                        "INSERT INTO Sootv_All (Code, Tovar, Number_ost) VALUES (2, 'Коврик', 1);"
                        "INSERT INTO MinPrice_Nacen (Kategor) VALUES (0), (1);"
                        "INSERT INTO price_all (Art, Tovar, Price, Postavshik, Check_sootv, Check_obrab)"
                        " VALUES ('k', 'Коврик', 3, 'А', 'false', 'true'), ('c', 'Кабель', 4, 'Б', 'true', 'false'),"
                        " ('l', 'Лампа', 5, 'Б', 'false', 'false');"
                        "INSERT INTO musor (Art, Tovar, Price, Postavshik) VALUES ('b', 'Брак', 1, 'А'), ('d', 'Дубль', 2, 'Б');"
                        "INSERT INTO New_tovar (id, kategoria, gr, art, name, price1) VALUES (10, '', 'Мыши', 'M-10', 'Мышь', 99)"));
    // Whole rows of both supplier tables, so any change to them shows.
    const auto supplierSide = [this] {
        return rows(QStringLiteral("SELECT * FROM price_all ORDER BY Number")) +
               rows(QStringLiteral("SELECT * FROM musor ORDER BY rowid"));
    };
    const QStringList before = supplierSide();
    page().start();
    // Both questions are answered yes by the confirm callback.
    page().N25Click();
    ASSERT_EQ(questions.size(), 2);
    EXPECT_EQ(questions.at(0), kNewTovarContinueQuestion);
    EXPECT_EQ(questions.at(1), QStringLiteral("Очистить таблицы Price_main и Tovar_tree?\r\r"
                                              "Будут очищены:\r"
                                              "    товары (Price_main) - 2\r"
                                              "    группы (Tovar_tree) - 1\r"
                                              "    описания товаров для экспорта (Price_Tovar_Info) - 0\r"
                                              "    критерии товаров (krit) - 1\r"
                                              "    исключения товаров (kritiskl) - 0\r"
                                              "    таблица соответствия (sootv) - 2\r"
                                              "    сводный прайс-лист (svod) - 1\r"
                                              "    найденные соответствия (Sootv_All) - 1\r"
                                              "    поставщики групп для пересчета цен (MinPrice_Group) - 0\r"
                                              "    пороги наценки групп (MinPrice_Nacen) - 1\r\r"
                                              "Товары поставщиков остаются: в остатке (price_all) - 3, в мусорном баке "
                                              "(musor) - 2."));
    EXPECT_EQ(supplierSide(), before);
    // The row with only a gr: a category of that name, with its good.
    EXPECT_EQ(rows(QStringLiteral("SELECT Parent, Comment FROM Tovar_tree")), QStringList{"0|Мыши"});
    EXPECT_EQ(rows(QStringLiteral("SELECT g.Code, t.Comment FROM price_main g JOIN Tovar_tree t ON t.Code = g.Kategor")),
              QStringList{"10|Мыши"});
    ASSERT_EQ(page().tree()->topLevelItemCount(), 1);
    EXPECT_EQ(page().tree()->topLevelItem(0)->text(0), QStringLiteral("Мыши"));
    for (const char* table : {"krit", "sootv", "svod", "Sootv_All"})
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table))), 0) << table;
    EXPECT_EQ(rows(QStringLiteral("SELECT Kategor FROM MinPrice_Nacen")), QStringList{"0"});
}

TEST_F(CataloguePageTest, AddingAGroupAndAGoodShowsThemAndTheTotals)
{
    page().start();
    // AddUpGroup makes a top-level group 1; AddGroup then makes group 2 under the selected group
    // 1.
    treeItem("AddUpGroup")->trigger();
    treeItem("AddGroup")->trigger();
    // Each entry reads code:parent:pos.
    EXPECT_EQ(groups(), (QStringList{"1:0:1", "2:1:1"}));
    EXPECT_EQ(page().tree()->selectedGroup(), 2);
    EXPECT_EQ(page().CurrentGroupCode(), 2);

    page().Button_MainTovAddClick();
    Form_MainTovAdEd* card = page().card();
    ASSERT_TRUE(card->isVisible());
    // The card shows the current group's name, which is the default name of the new group.
    EXPECT_EQ(findControl<QLineEdit>(card, "Edit_AdEdKategor")->text(), QStringLiteral("Новая группа"));
    findControl<QLineEdit>(card, "Edit_AdEdName")->setText(QStringLiteral("Мышь O'Neil"));
    // A decimal comma and an apostrophe in the name must both be accepted with no message.
    findControl<QLineEdit>(card, "Edit_AdEdPrice")->setText(QStringLiteral("150,5"));
    findControl<QPushButton>(card, "Button_AdEdOk")->click();
    EXPECT_FALSE(card->isVisible());
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
    CatalogueGoodsModel* model = page().goods()->model();
    ASSERT_EQ(model->rowCount(), 1);
    EXPECT_EQ(model->data(model->index(0, CatalogueGoodsModel::ColTovar)).toString(), QStringLiteral("Мышь O'Neil"));
    EXPECT_EQ(page().currentGood(), 1);
    EXPECT_EQ(goodsShown.last(), 1);
    EXPECT_EQ(totals, QStringLiteral("Всего товаров - 1   Активных - 1"));
}

TEST_F(CataloguePageTest, AGroupMadeByHandIsRenamedInPlaceAndKeepsItsNameAfterARestart)
{
    // Group 0 is no group, so this good sits under the ungrouped node.
    putGood(1, 0, QStringLiteral("без группы"));
    page().start();
    GroupTreeView* tree = page().tree();
    // The panel is shown at a fixed size so editors and mouse clicks have real geometry.
    page().groupsPanel()->resize(300, 400);
    page().groupsPanel()->show();
    // The open editor; a closed one is hidden until it is deleted.
    const auto editor = [tree]() -> QLineEdit* {
        for (QLineEdit* line : tree->viewport()->findChildren<QLineEdit*>())
            if (line->isVisible())
                return line;
        return nullptr;
    };
    // Types a name into the open editor and closes it with Enter.
    const auto typeName = [&](const QString& name) {
        QLineEdit* line = editor();
        ASSERT_NE(line, nullptr) << "no editor open";
        line->setText(name);
        QTest::keyClick(line, Qt::Key_Return);
        // Enter commits through a queued call; a refusal is shown after it.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        EXPECT_EQ(editor(), nullptr);
    };
    // value(0) yields an empty string when the group has no row.
    const auto storedName = [this](qint64 code) {
        return rows(QStringLiteral("SELECT Comment FROM Tovar_tree WHERE Code = ?1"), {code}).value(0);
    };

    treeItem("AddUpGroup")->trigger();
    // F2 on the tree opens the editor for the new current group.
    QTest::keyClick(tree, Qt::Key_F2);
    // The surrounding blanks are trimmed before storing.
    typeName(QStringLiteral("  Компьютеры "));
    EXPECT_EQ(storedName(1), QStringLiteral("Компьютеры"));
    EXPECT_EQ(tree->currentItem()->text(0), QStringLiteral("Компьютеры"));

    treeItem("AddGroup")->trigger();
    // Refreshes the menu's enabled state before RenameGroup is checked.
    emit tree->popupMenu()->aboutToShow();
    ASSERT_TRUE(treeItem("RenameGroup")->isEnabled());
    treeItem("RenameGroup")->trigger();
    typeName(QStringLiteral("Мыши и клавиатуры"));
    EXPECT_EQ(storedName(2), QStringLiteral("Мыши и клавиатуры"));

    // A second click on the selected node, slower than a double click.
    QTreeWidgetItem* group = tree->currentItem();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(group).center());
    // The editor opens after a delay following the second click, so the test waits up to five
    // seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor() != nullptr; }, 5000)) << "no editor after the second click";
    typeName(QStringLiteral("Мыши"));
    EXPECT_EQ(storedName(2), QStringLiteral("Мыши"));

    // An empty name is refused once the editor has closed; the old one stays.
    tree->selectGroup(1);
    QTest::keyClick(tree, Qt::Key_F2);
    // A name of only blanks trims to empty.
    typeName(QStringLiteral("   "));
    EXPECT_EQ(messages, QStringList{kEmptyGroupNameMessage});
    EXPECT_EQ(storedName(1), QStringLiteral("Компьютеры"));
    EXPECT_EQ(tree->currentItem()->text(0), QStringLiteral("Компьютеры"));

    // The goods of no group are no group: their node takes no name.
    QTreeWidgetItem* ungrouped = tree->topLevelItem(0);
    ASSERT_EQ(ungrouped->text(0), kUngroupedCaption);
    tree->setCurrentItem(ungrouped);
    emit tree->popupMenu()->aboutToShow();
    EXPECT_FALSE(treeItem("RenameGroup")->isEnabled());
    QTest::keyClick(tree, Qt::Key_F2);
    EXPECT_EQ(editor(), nullptr);

    // The first page is destroyed and a new one reads the same file through a new connection, so
    // the names shown come from what was stored.
    page_.reset();
    db::Connection again;
    again.open(path());
    SettingsStore againSettings{again};
    CataloguePage restarted(again, againSettings, CatalogueDialogs{});
    restarted.start();
    QTreeWidgetItem* category = restarted.tree()->topLevelItem(0);
    ASSERT_NE(category, nullptr);
    EXPECT_EQ(category->text(0), QStringLiteral("Компьютеры"));
    category->setExpanded(true);
    ASSERT_EQ(category->childCount(), 1);
    EXPECT_EQ(category->child(0)->text(0), QStringLiteral("Мыши"));
}

TEST_F(CataloguePageTest, CardShowsDetailsOnDemandAndFixesTheMarkupForASuperPrice)
{
    putGroup(1, 0, 1, QStringLiteral("Г"));
    // The group's markup of 12 is what the card falls back to.
    exec(QStringLiteral("UPDATE Tovar_tree SET Nacen = 12 WHERE Code = 1"));
    putGood(1, 1, QStringLiteral("Мышь"));
    page().start();
    page().tree()->selectGroup(1);
    page().Button_MainTovEditClick();
    Form_MainTovAdEd* card = page().card();
    auto* more = findControl<QPushButton>(card, "Button_AdEdMore");
    EXPECT_EQ(more->text(), QStringLiteral("Еще >>"));
    EXPECT_TRUE(findControl<QWidget>(card, "GroupBox_AdEdMore")->isHidden());
    more->click();
    EXPECT_EQ(more->text(), QStringLiteral("Еще <<"));
    EXPECT_FALSE(findControl<QWidget>(card, "GroupBox_AdEdMore")->isHidden());
    auto* superPrice = findControl<QCheckBox>(card, "CheckBox_SuperPrice");
    auto* nacen = findControl<QSpinBox>(card, "Edit_AdEdNacen");
    // A markup typed by hand, to show that unticking restores the group's value instead.
    nacen->setValue(30);
    superPrice->click();
    // The super price zeroes the markup and locks its field.
    EXPECT_EQ(nacen->value(), 0);
    EXPECT_FALSE(nacen->isEnabled());
    superPrice->click();
    EXPECT_EQ(nacen->value(), 12) << "the group's markup";
    EXPECT_TRUE(nacen->isEnabled());
    card->close();
}

TEST_F(CataloguePageTest, DeletingAndMovingWorkOnTheChosenGoods)
{
    putGroup(1, 0, 1, QStringLiteral("Г1"));
    putGroup(2, 0, 2, QStringLiteral("Г2"));
    for (qint64 code : {1, 2, 3})
        putGood(code, 1, QStringLiteral("Товар %1").arg(code));
    page().start();
    page().tree()->selectGroup(1);

    // Nothing has been copied yet.
    page().InsertTovarClick();
    EXPECT_EQ(messages.takeLast(), QStringLiteral("Нет товаров для перемещения!"));

    QTableView* grid = page().goods()->grid();
    // Selects rows 0 and 2, the goods with codes 1 and 3.
    grid->selectRow(0);
    grid->selectionModel()->select(grid->model()->index(2, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    page().CopyTovarClick();
    EXPECT_EQ(messages.takeLast(), QStringLiteral("Товары подготовлены для перемещения"));
    page().tree()->selectGroup(2);
    page().InsertTovarClick();
    // Goods 1 and 3 now belong to group 2; good 2 stays in group 1.
    EXPECT_EQ(rows(QStringLiteral("SELECT Code || ':' || Kategor FROM price_main ORDER BY Code")),
              (QStringList{"1:2", "2:1", "3:2"}));
    // The list shows group 2 with its two new goods.
    EXPECT_EQ(page().goods()->model()->goodsCount(), 2);
    page().InsertTovarClick();
    EXPECT_EQ(messages.takeLast(), QStringLiteral("Нет товаров для перемещения!")) << "the list was used up";

    // Nothing marked: nothing deleted, the list reopened, totals shown.
    grid->clearSelection();
    page().Button_MainTovDelClick();
    // The confirm answers yes, yet with nothing selected no good is deleted.
    EXPECT_EQ(questions.takeLast(), QStringLiteral("Удалить выбранные товары?"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM price_main")), 3);
    grid->selectAll();
    page().Button_MainTovDelClick();
    EXPECT_EQ(rows(QStringLiteral("SELECT Code FROM price_main")), QStringList{"2"});
    // The totals count the one good left in price_main.
    EXPECT_EQ(totals, QStringLiteral("Всего товаров - 1   Активных - 1"));
}

TEST_F(CataloguePageTest, FilterButtonsNarrowTheListByNameAndShowItWhole)
{
    putGroup(1, 0, 1, QStringLiteral("Г"));
    putGood(1, 1, QStringLiteral("Мышь"));
    putGood(2, 1, QStringLiteral("Клавиатура"));
    page().start();
    page().tree()->selectGroup(1);
    // The filter text is upper case, yet it finds "Мышь".
    page().goods()->filterEdit()->setText(QStringLiteral("МЫШ"));
    page().goods()->filterButton()->click();
    EXPECT_EQ(page().goods()->model()->goodsCount(), 1);
    page().goods()->allButton()->click();
    EXPECT_EQ(page().goods()->model()->goodsCount(), 2);
}

TEST_F(CataloguePageTest, SearchGoesToTheGoodThroughItsGroupsCodesNotTheirNames)
{
    // Two branches with a subgroup of the same name; the good is in the second.
    putGroup(1, 0, 1, QStringLiteral("Компьютеры"), 1);
    putGroup(2, 1, 1, QStringLiteral("Прочее"));
    putGroup(3, 0, 2, QStringLiteral("Бытовая техника"), 1);
    putGroup(4, 3, 1, QStringLiteral("Прочее"));
    putGood(1, 2, QStringLiteral("Кабель"), QStringLiteral("K-1"));
    putGood(2, 4, QStringLiteral("Удлинитель"), QStringLiteral("U-1"));
    putGood(3, 4, QStringLiteral("Удлинитель длинный"), QStringLiteral("U-2"));
    page().start();

    page().SearchArtTovarClick();
    Form_Search* search = page().searchWindow();
    ASSERT_TRUE(search->isVisible());
    auto* next = findControl<QPushButton>(search, "Button_Next");
    EXPECT_TRUE(next->isHidden());
    // The article mode is narrow, the partial one wide, neither narrower
    // than its controls need.
    const int need = search->layout()->minimumSize().width();
    // The article mode's width is 154 unless the layout needs more.
    EXPECT_EQ(search->width(), std::max(154, need));
    findControl<QToolButton>(search, "SpeedButton_ArtParam")->click();
    // The partial-article mode widens the window to 280, or to the layout's minimum if larger.
    EXPECT_EQ(search->width(), std::max(280, need));
    EXPECT_EQ(findControl<QLabel>(search, "Label_Search")->text(), QStringLiteral("Введите часть артикула"));
    // The lower-case "u-" finds U-1 and U-2.
    findControl<QLineEdit>(search, "Edit_Search")->setText(QStringLiteral("u-"));
    findControl<QPushButton>(search, "Button_Find")->click();

    // The tree reaches group 4 under Бытовая техника, not the same-named group 2.
    EXPECT_EQ(page().tree()->selectedGroup(), 4);
    EXPECT_EQ(page().tree()->currentItem()->parent()->text(0), QStringLiteral("Бытовая техника"));
    EXPECT_EQ(page().currentGood(), 2);
    EXPECT_EQ(page().CurrentGroupCode(), 4);
    EXPECT_TRUE(page().card()->isVisible());
    EXPECT_EQ(findControl<QLineEdit>(page().card(), "Edit_AdEdName")->text(), QStringLiteral("Удлинитель"));
    // The first of the two found goods has no previous one.
    EXPECT_FALSE(findControl<QPushButton>(search, "Button_Prior")->isEnabled());
    ASSERT_TRUE(next->isEnabled());
    next->click();
    // Next moves to the second found good, and no further one remains.
    EXPECT_EQ(page().currentGood(), 3);
    EXPECT_FALSE(next->isEnabled());

    search->close();
    // Closing the search also closes the card it opened and hides Next.
    EXPECT_FALSE(page().card()->isVisible());
    EXPECT_TRUE(next->isHidden());
}

TEST_F(CataloguePageTest, ArticleSettingsWindowGreysWhatIsSwitchedOffAndStoresOnOk)
{
    Form_Artikul* window = page().articleWindow();
    window->show();
    auto* autoBox = findControl<QCheckBox>(window, "CheckBox_Auto");
    EXPECT_FALSE(autoBox->isChecked());
    EXPECT_FALSE(findControl<QWidget>(window, "Panel_Auto")->isEnabled());
    // Default maximum article length shown as 6, with automatic articles off and their panel
    // disabled.
    EXPECT_EQ(findControl<QComboBox>(window, "ComboBox_MaxArt")->currentText(), QStringLiteral("6"));
    autoBox->click();
    // Turning on automatic articles enables their panel; the separator switch then enables its own
    // panel, while the category prefix panel stays disabled.
    findControl<QCheckBox>(window, "CheckBox_Razd")->click();
    EXPECT_TRUE(findControl<QWidget>(window, "Panel_Razd")->isEnabled());
    EXPECT_FALSE(findControl<QWidget>(window, "Panel_PrefKat")->isEnabled());
    // Eight digits and a two-character separator: 10 characters; with a
    // five-digit prefix and its separator, 16 do not fit the field.
    findControl<QComboBox>(window, "ComboBox_MaxArt")->setCurrentIndex(4);
    findControl<QLineEdit>(window, "Edit_Razd")->setText(QStringLiteral("--"));
    findControl<QCheckBox>(window, "CheckBox_PrefKat")->click();
    findControl<QLineEdit>(window, "Edit_PrefRazd")->setText(QStringLiteral("/"));
    findControl<QPushButton>(window, "Button_OK")->click();
    ASSERT_EQ(messages.size(), 1);
    // The refusal message names the 16-character length, and the window stays open.
    EXPECT_TRUE(messages.first().contains(QStringLiteral("до 16 символов"))) << messages.first().toStdString();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(readArticleSettings(settings), ArticleSettings{}) << "nothing stored";
    // Without the prefix and with a one-character separator the article is 9 characters, so OK
    // stores and closes.
    findControl<QCheckBox>(window, "CheckBox_PrefKat")->click();
    findControl<QLineEdit>(window, "Edit_Razd")->setText(QStringLiteral("-"));
    findControl<QPushButton>(window, "Button_OK")->click();
    EXPECT_FALSE(window->isVisible());
    const ArticleSettings stored = readArticleSettings(settings);
    EXPECT_TRUE(stored.CheckBox_Auto);
    EXPECT_TRUE(stored.CheckBox_Razd);
    EXPECT_EQ(stored.Edit_Razd, QStringLiteral("-"));
    // Switching automatic articles off takes the dependent switches with it.
    window->show();
    autoBox->click();
    EXPECT_FALSE(findControl<QCheckBox>(window, "CheckBox_Razd")->isChecked());
    window->close();
}

} // namespace
