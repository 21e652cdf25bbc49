/*
 * Drives the supplier price-list tree together with the setup tab it feeds, checking both against
 * the price and order databases. The fixture creates three suppliers and marks one of them
 * disabled through a settings flag. It then links the tree to a load queue, its list box and the
 * tab, and builds the tree. Every message and question from either widget is appended to
 * `messages`, and `answer` decides each question. The tests call tree commands and tab controls
 * directly, then compare node strings, queue contents and database rows.
 */
#include "tree_test_support.h"
#include "widget_test_support.h"

#include "storage/settings_store.h"
#include "suppliers/setup/price_list_setup_tab.h"
#include "suppliers/tree/price_lists.h"
#include "suppliers/tree/supplier_commands.h"
#include "suppliers/tree/supplier_tree.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace velmora;
using velmora::testing::SupplierDatabases;

namespace {

struct TreeWidgetTest : ::testing::Test {
    SupplierDatabases d;
    LoadQueueNames queue;
    QListWidget* queueBox = nullptr;
    std::unique_ptr<SupplierTree> tree;
    std::unique_ptr<PriceListSetupTab> tab;
    QStringList messages;
    bool answer = true;

    void SetUp() override
    {
        velmora::testing::ensureApplication();
        d.addFullSupplier(1, QStringLiteral("Бета"));
        d.addFullSupplier(2, QStringLiteral("Альфа"));
        d.addFullSupplier(4, QStringLiteral("O'Neil \"Ёлка\""));
        // This "-1" flag is why Альфа's node shows picture 5 while the other lists show 1, as the
        // first test expects.
        SettingsStore(d.orderDb).write(QStringLiteral("Альфа_PostavDisable"), QStringLiteral("TypeBoolean"),
                                       QStringLiteral("-1"));
        tree = std::make_unique<SupplierTree>(d.priceDb, d.orderDb);
        tab = std::make_unique<PriceListSetupTab>(d.priceDb, d.orderDb);
        // The tree is the Qt parent, so it deletes the box. The raw pointer is kept only to read
        // the box's rows.
        queueBox = new QListWidget(tree.get());
        tree->setLoadQueue(&queue, queueBox);
        tree->setMessageSink([this](const QString& t) { messages << t; });
        // The question text is recorded like any message. The handler returns whatever `answer`
        // holds, so a test sets `answer` before a command to pick yes or no.
        tree->setQuestionHandler([this](const QString& t) { messages << t; return answer; });
        tab->setMessageSink([this](const QString& t) { messages << t; });
        tab->setQuestionHandler([this](const QString& t) { messages << t; return answer; });
        tab->setDisplayCurrencyIndexProvider([] { return 2; });
        // The link is made before BuildSupplierTree. After the build the tab already shows the
        // first node, as the first test checks.
        ConnectSupplierTreeAndSetupTab(tree.get(), tab.get());
        tree->BuildSupplierTree();
    }

    // Each node is rendered as "id:text:picture" from kIdRole and kPictureRole, e.g. "2:Альфа:5".
    // One list comparison therefore checks order, ids, names and pictures together.
    QStringList nodes() const
    {
        QStringList out;
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = tree->topLevelItem(i);
            out << QStringLiteral("%1:%2:%3")
                       .arg(item->data(0, SupplierTree::kIdRole).toLongLong())
                       .arg(item->text(0))
                       .arg(item->data(0, SupplierTree::kPictureRole).toInt());
        }
        return out;
    }

    QStringList queueBoxNames() const
    {
        QStringList out;
        for (int i = 0; i < queueBox->count(); ++i)
            out << queueBox->item(i)->text();
        return out;
    }

    // A failed ASSERT_TRUE returns only from this helper and does not end the calling test, as
    // gtest does for fatal failures in subroutines.
    void choose(const QString& name)
    {
        ASSERT_TRUE(tree->selectByName(name));
        tree->TreeView1Click();
    }

    template <typename W>
    W* child(const char* name) const
    {
        W* w = tab->findChild<W*>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
};

TEST_F(TreeWidgetTest, BuildShowsEveryListWithItsPictureAndFillsTheQueue)
{
    // The spy starts after SetUp's build, so the single expected emission comes from this call
    // alone.
    QSignalSpy rebuilt(tree.get(), &SupplierTree::loadQueueRebuilt);
    tree->BuildSupplierTree();
    ASSERT_EQ(rebuilt.count(), 1);
    // The names arrive in tree order, which is the order the lists were added in, not sorted.
    EXPECT_EQ(rebuilt.first().first().toStringList(), QStringList({"Бета", "Альфа", "O'Neil \"Ёлка\""}));
    EXPECT_EQ(tree->objectName(), "TreeView1");
    EXPECT_EQ(nodes(), QStringList({"1:Бета:1", "2:Альфа:5", "4:O'Neil \"Ёлка\":1"}));
    EXPECT_EQ(queue.size(), 5);
    EXPECT_EQ(queueBoxNames(), QStringList({"Бета", "Альфа", "O'Neil \"Ёлка\""}));
    // The first node is shown on the tab.
    EXPECT_EQ(tab->currentName(), "Бета");
    EXPECT_EQ(child<QLineEdit>("Edit_idPostav")->text(), "1");
    EXPECT_EQ(child<QLineEdit>("Edit_info")->text(), "Бета ООО");
    const QStringList actions = {"Добавить", "Удалить", "По алфавиту"};
    QStringList texts;
    for (QAction* a : tree->popupMenu()->actions())
        texts << a->text();
    EXPECT_EQ(texts, actions);
    // The dragged item's data is its list name as plain text, with the quote marks and apostrophe
    // kept. The caller owns the returned object and deletes it.
    QMimeData* mime = tree->mimeData({tree->topLevelItem(2)});
    EXPECT_EQ(mime->text(), "O'Neil \"Ёлка\"");
    delete mime;
}

TEST_F(TreeWidgetTest, DeleteAsksThenDropsTheListFromTreeAndQueue)
{
    choose(QStringLiteral("Альфа"));
    // With a "no" answer the question is still asked and names the list, but the node and the
    // database row stay.
    answer = false;
    tree->DelPriceClick();
    EXPECT_EQ(nodes().size(), 3);
    EXPECT_TRUE(FindPriceList(d.priceDb, QStringLiteral("Альфа")));
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_TRUE(messages.last().contains("Альфа"));

    answer = true;
    QSignalSpy deleted(tree.get(), &SupplierTree::priceListDeleted);
    tree->DelPriceClick();
    ASSERT_EQ(deleted.count(), 1);
    EXPECT_EQ(deleted.first().first().toString(), "Альфа");
    // The remaining lists are renumbered: O'Neil's id goes from 4 to 2.
    EXPECT_EQ(nodes(), QStringList({"1:Бета:1", "2:O'Neil \"Ёлка\":1"}));
    EXPECT_EQ(queueBoxNames(), QStringList({"Бета", "O'Neil \"Ёлка\""}));
    EXPECT_FALSE(queue.contains(QStringLiteral("Альфа")));
    // The deleted list's goods rows leave the database along with the list.
    EXPECT_EQ(d.rowsOf(QStringLiteral("AllTovarPostav"), QStringLiteral("Альфа")), 0);
    // The node now at that place is shown.
    EXPECT_EQ(tab->currentName(), "O'Neil \"Ёлка\"");
}

TEST_F(TreeWidgetTest, SortKeepsPicturesAndAddMakesOnePlaceholder)
{
    // The sort puts the Latin name before the Cyrillic ones and renumbers the ids 1 to 3. Pictures
    // stay with their lists, so Альфа keeps picture 5.
    tree->SortPostavClick();
    EXPECT_EQ(nodes(), QStringList({"1:O'Neil \"Ёлка\":1", "2:Альфа:5", "3:Бета:1"}));

    QSignalSpy changed(tree.get(), &SupplierTree::priceListSettingsChanged);
    tree->AddPriceClick();
    // A second add while the placeholder exists adds nothing, so the signal fires once and there
    // are still four nodes.
    tree->AddPriceClick();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(nodes().last(), "4:" + kNewPriceListName + ":1");
    EXPECT_EQ(nodes().size(), 4);
    EXPECT_EQ(tab->currentName(), kNewPriceListName);
    // isVisibleTo is checked relative to the tab, so this works without showing any window.
    EXPECT_TRUE(child<QWidget>("Panel4")->isVisibleTo(tab.get()));
    EXPECT_FALSE(child<QWidget>("Panel_PostavInfo")->isVisibleTo(tab.get()));
}

TEST_F(TreeWidgetTest, RenameOnCommitUpdatesNodeAndQueueAndRefusesTakenNames)
{
    choose(QStringLiteral("Бета"));
    QLineEdit* name = child<QLineEdit>("Edit_PriceList");
    // The name differs from "Альфа" only in case, yet it is refused with "уже есть" and the field
    // reverts to "Бета".
    name->setText(QStringLiteral("альфа"));
    // The rename is committed only by this signal, as when the user leaves the field.
    emit name->editingFinished();
    EXPECT_EQ(tab->currentName(), "Бета");
    EXPECT_EQ(name->text(), "Бета");
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_TRUE(messages.last().contains("уже есть"));

    name->setText(QStringLiteral("Гамма"));
    // Typing alone renames nothing.
    EXPECT_TRUE(FindPriceList(d.priceDb, QStringLiteral("Бета")));
    emit name->editingFinished();
    EXPECT_EQ(tab->currentName(), "Гамма");
    EXPECT_EQ(nodes().first(), "1:Гамма:1");
    EXPECT_EQ(queueBoxNames().first(), "Гамма");
    EXPECT_EQ(queue.at(1), "Гамма");
    // The supplier's two goods rows are relabelled with the new name.
    EXPECT_EQ(d.rowsOf(QStringLiteral("AllTovarPostav"), QStringLiteral("Гамма")), 2);
}

// The tab follows the list it shows when the lists are renumbered: after
// "По алфавиту" a rename and "Сохранить" change that list and no other.
TEST_F(TreeWidgetTest, SortingKeepsTheTabOnItsListSoASaveChangesOnlyThatList)
{
    // Альфа is given a path and conversion that differ from Бета's, so the asserts below can show
    // the save left Альфа untouched.
    d.exec(d.priceDb, QStringLiteral("UPDATE AllPostavSetup SET Path = '/p/alfa.xlsx', PriceConversion = 2 WHERE Id = 2"));
    choose(QStringLiteral("Бета"));
    ASSERT_EQ(tab->currentId(), 1);
    tree->SortPostavClick();
    EXPECT_EQ(tab->currentName(), "Бета");
    // After the sort Бета's id changes from 1 to 3, and the tab's id follows it.
    EXPECT_EQ(tab->currentId(), 3);
    EXPECT_EQ(child<QLineEdit>("Edit_idPostav")->text(), "3");

    child<QLineEdit>("Edit_PriceList")->setText(QStringLiteral("Бета Плюс"));
    child<QLineEdit>("Edit_Path")->setText(QStringLiteral("/p/beta.xlsx"));
    tab->BitBtn_SaveSheetClick();
    // Only id 3 changed its name. Ids 1 and 2 keep the names the sort gave them.
    EXPECT_EQ(d.namesInIdOrder(), QStringList({"1=O'Neil \"Ёлка\"", "2=Альфа", "3=Бета Плюс"}));
    EXPECT_EQ(FindPriceList(d.priceDb, QStringLiteral("Бета Плюс"))->Path, "/p/beta.xlsx");
    const std::optional<PriceListRow> alfa = FindPriceList(d.priceDb, QStringLiteral("Альфа"));
    ASSERT_TRUE(alfa);
    EXPECT_EQ(alfa->Path, "/p/alfa.xlsx");
    EXPECT_EQ(alfa->PriceConversion, 2);
    EXPECT_EQ(d.rowsOf(QStringLiteral("AllPostavPage"), QStringLiteral("Альфа")), 1);
    EXPECT_EQ(d.rowsOf(QStringLiteral("AllTovarPostav"), QStringLiteral("Альфа")), 2);
    EXPECT_EQ(nodes().last(), "3:Бета Плюс:1");
}

// A save whose Id no longer belongs to the list shown (the lists were
// renumbered behind the tab's back) is refused and changes nothing.
TEST_F(TreeWidgetTest, ASaveUnderAnIdOfAnotherListIsRefused)
{
    choose(QStringLiteral("Бета"));
    // After this the tab still holds Id 1, which now belongs to O'Neil, so the save below would
    // target another list.
    SortPriceLists(d.priceDb); // not through the tree: the tab is not told
    child<QLineEdit>("Edit_Path")->setText(QStringLiteral("/p/beta.xlsx"));
    messages.clear();
    tab->BitBtn_SaveSheetClick();
    // Exactly one message arrives: the refusal, with no question before it.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Список прайс-листов изменился"))) << messages[0].toStdString();
    EXPECT_EQ(d.namesInIdOrder(), QStringList({"1=O'Neil \"Ёлка\"", "2=Альфа", "3=Бета"}));
    // Both paths still read "/p/x.xlsx", so neither list was written.
    for (const char* name : {"Альфа", "Бета"})
        EXPECT_EQ(FindPriceList(d.priceDb, QString::fromUtf8(name))->Path, "/p/x.xlsx") << name;
}

TEST_F(TreeWidgetTest, DisableCheckBoxChangesThePicture)
{
    choose(QStringLiteral("O'Neil \"Ёлка\""));
    QCheckBox* box = child<QCheckBox>("CheckBox_PostavDisable");
    EXPECT_FALSE(box->isChecked());
    // Checking the box sets picture 5 and removes the list's goods rows. Unchecking it restores
    // picture 1.
    box->click();
    EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(nodes().last(), "4:O'Neil \"Ёлка\":5");
    EXPECT_EQ(d.rowsOf(QStringLiteral("AllTovarPostav"), QStringLiteral("O'Neil \"Ёлка\"")), 0);
    box->click();
    EXPECT_EQ(nodes().last(), "4:O'Neil \"Ёлка\":1");
}

} // namespace
