// Supplier visibility and the selection templates.
#include "search_fixture.h"

#include "storage/schema.h"
#include "suppliers/search/supplier_selection.h"
#include "suppliers/search/supplier_selection_panel.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>

#include <gtest/gtest.h>

namespace velmora::search {
namespace {

using test::PriceDbFixture;

// Each test gets a price database holding suppliers A, B and C, and a fresh order database in the
// same folder. Saved templates live in the order database (`orders`). The visibility flags that
// templates set live in the price database (`prices`).
class SelectionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* name : {"A", "B", "C"})
            prices.addSupplier({QString::fromLatin1(name), 1});
        // The order database file is created first and only then opened, so `orders` always
        // connects to a database that already has its schema.
        createOrderDatabase(orderPath());
        orders = std::make_unique<db::Connection>(orderPath());
    }
    // The path is built from the fixture's own folder, so every test writes its own order database
    // and none is shared between tests.
    QString orderPath() const { return prices.folder() + QStringLiteral("/BaseZakaz.vdb"); }

    // Returns the names whose visible flag is set, in the order listSuppliers returns them. The
    // expectations read that order as A, B, C.
    QStringList visibleNames()
    {
        // Suppliers added by SetUp count as visible until a test changes them, which is why
        // untouched tests expect all three names.
        QStringList out;
        for (const SupplierEntry& e : listSuppliers(prices.db()))
            if (e.visible)
                out << e.name;
        return out;
    }

    // Members are destroyed in reverse order, so `orders` closes its file before `prices` is torn
    // down.
    PriceDbFixture prices;
    std::unique_ptr<db::Connection> orders;
};

// Applying a template sets the flag of every supplier: on for the names in the template, off for
// every other one. B is hidden here although it was never mentioned.
TEST_F(SelectionTest, ApplyingATemplateShowsExactlyItsSuppliers)
{
    saveTemplate(*orders, QStringLiteral("T"), {QStringLiteral("A"), QStringLiteral("C")});
    applyTemplate(prices.db(), *orders, QStringLiteral("T"));
    EXPECT_EQ(visibleNames(), (QStringList{"A", "C"}));
    // No template chosen: the flags stay.
    setAllSuppliersVisible(prices.db(), true);
    // An empty template name leaves the flags exactly as they were, so all three stay visible.
    applyTemplate(prices.db(), *orders, QString());
    EXPECT_EQ(visibleNames(), (QStringList{"A", "B", "C"}));
}

// Templates match suppliers by name, so renaming B to B2 drops it from T. B2 is not in T, so it is
// hidden.
TEST_F(SelectionTest, ARenamedSupplierIsNoLongerInItsTemplate)
{
    saveTemplate(*orders, QStringLiteral("T"), {QStringLiteral("A"), QStringLiteral("B")});
    prices.db().exec(QStringLiteral("UPDATE AllPostavSetup SET Postavshik='B2' WHERE Postavshik='B'"));
    applyTemplate(prices.db(), *orders, QStringLiteral("T"));
    EXPECT_EQ(visibleNames(), QStringList{"A"});
}

// Saving under an existing name replaces that template's rows rather than adding to them. Saving
// an empty list removes the template altogether.
TEST_F(SelectionTest, SavingReplacesTheRowsAndNothingTickedDeletes)
{
    saveTemplate(*orders, QStringLiteral("T"), {QStringLiteral("A"), QStringLiteral("B")});
    saveTemplate(*orders, QStringLiteral("T"), {QStringLiteral("C")});
    EXPECT_EQ(templateSuppliers(*orders, QStringLiteral("T")), QStringList{"C"});
    // Counts the raw rows with a nonzero Obrab. One row shows that A and B were not kept beside C.
    EXPECT_EQ(orders->scalar(QStringLiteral("SELECT count(*) FROM SelectTempPostav WHERE Obrab<>0")).toInt(), 1);
    saveTemplate(*orders, QStringLiteral("T"), {});
    EXPECT_TRUE(templateNames(*orders).isEmpty());
}

TEST_F(SelectionTest, TemplateNamesInAlphabeticalOrder)
{
    for (const char* name : {"Юг", "альфа", "Ёж", "Бета", "Zeta"})
        saveTemplate(*orders, QString::fromUtf8(name), {QStringLiteral("A")});
    // The order of every list the program sorts: case ignored, Latin before
    // Cyrillic, as the grid and the files sort.
    EXPECT_EQ(templateNames(*orders), (QStringList{"Zeta", "альфа", "Бета", "Ёж", "Юг"}));
}

// templateAfterDelete gives the entry after the deleted index, or the one before it when the last
// entry was deleted, or an empty string when nothing remains. templateIndexFor gives the index of
// a name, 0 for an unknown name, and -1 only for an empty list.
TEST(TemplateLists, TheEntryAfterADelete)
{
    const QStringList three = {"T1", "T2", "T3"};
    EXPECT_EQ(templateAfterDelete(three, 1), QStringLiteral("T3"));
    EXPECT_EQ(templateAfterDelete(three, 2), QStringLiteral("T2"));  // the new last entry
    EXPECT_EQ(templateAfterDelete({"T1"}, 0), QString());
    EXPECT_EQ(templateIndexFor(three, "T2"), 1);
    EXPECT_EQ(templateIndexFor(three, "X"), 0);
    EXPECT_EQ(templateIndexFor({}, "X"), -1);
}

// Looks a child widget up by its object name. A miss records a non-fatal failure that names the
// object, and the lookup result is returned unchanged.
template <typename T>
T* find(QWidget& root, const char* name)
{
    T* w = root.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

TEST_F(SelectionTest, PanelCommandsSetFlagsAndAskForASearch)
{
    int argc = 0;
    // The panel's widgets need a QApplication. This one lives only for the length of the test.
    QApplication app(argc, nullptr);
    SupplierSelectionPanel panel(prices.db(), *orders);
    // Counts selectionChanged, the panel's request for a new search, so each step can check how
    // many searches it asked for.
    QSignalSpy changed(&panel, &SupplierSelectionPanel::selectionChanged);

    // No template yet: the editor offers the default name in both lists.
    panel.BitBtn5Click();
    EXPECT_EQ(find<QComboBox>(panel, "ComboBox_SelectTemplate")->currentText(), kDefaultTemplateName);
    EXPECT_EQ(find<QComboBox>(panel, "ComboBox_TempSel")->currentText(), kDefaultTemplateName);

    // A new template with A and C ticked.
    panel.BitBtn_TempAddClick();
    // The name is typed with spaces around it. The saved template is found under the trimmed name,
    // as the check below shows.
    find<QLineEdit>(panel, "Edit_TempSel")->setText(QStringLiteral(" Мой "));
    panel.Button_TempAddClick();
    auto* checks = find<QListWidget>(panel, "CheckListBox_TempPostav");
    // The checklist shows all three suppliers in order, so items 0 and 2 are A and C.
    ASSERT_EQ(checks->count(), 3);
    checks->item(0)->setCheckState(Qt::Checked);
    checks->item(2)->setCheckState(Qt::Checked);
    panel.Button_TempSaveClick();
    EXPECT_EQ(templateSuppliers(*orders, QStringLiteral("Мой")), (QStringList{"A", "C"}));

    // The update button applies the chosen template to the flags and asks for exactly one search.
    panel.Button_SelPostavUpdateClick();
    EXPECT_EQ(visibleNames(), (QStringList{"A", "C"}));
    EXPECT_EQ(changed.count(), 1);

    // Ticking a supplier in the list stores its flag at once; the list
    // stays open for more ticks and asks for one search when it closes.
    auto* list = find<QListWidget>(panel, "List_SelPostav");
    // The same button opens the supplier list and, on the second press, closes it. Only the close
    // emits, which is why three ticks cost no search but the close raises the count from 1 to 2.
    panel.SpeedButton_AllPostavClick();
    list->item(1)->setCheckState(Qt::Checked);
    list->item(1)->setCheckState(Qt::Unchecked);
    list->item(1)->setCheckState(Qt::Checked);
    EXPECT_EQ(visibleNames(), (QStringList{"A", "B", "C"}));
    EXPECT_EQ(changed.count(), 1);
    panel.SpeedButton_AllPostavClick();
    EXPECT_EQ(changed.count(), 2);

    // Select-none and select-all each set every flag and each ask for a search, raising the count
    // from 2 to 4.
    panel.Button_SelectNotClick();
    EXPECT_TRUE(visibleNames().isEmpty());
    panel.Button_SelectAllClick();
    EXPECT_EQ(visibleNames().size(), 3);
    EXPECT_EQ(changed.count(), 4);
}

// The template table gone from under the panel: its buttons say why and
// change nothing; the failure stops at the button's handler.
TEST_F(SelectionTest, ButtonsOverAnUnreadableTemplateTableSayWhyAndChangeNothing)
{
    int argc = 0;
    QApplication app(argc, nullptr);
    // The template is saved and loaded into the panel before its table is dropped, so the panel
    // still shows T when the buttons are pressed.
    saveTemplate(*orders, QStringLiteral("T"), {QStringLiteral("A")});
    SupplierSelectionPanel panel(prices.db(), *orders);
    QStringList told;
    panel.setMessageSink([&told](const QString& text) { told << text; });
    panel.FillTemplateLists(QStringLiteral("T"));
    orders->exec(QStringLiteral("DROP TABLE SelectTempPostav"));

    // For each button, a click must not throw, the message sink must get exactly one text naming
    // the missing table, and the flags must keep their starting state of all visible.
    for (const char* button : {"Button_SelPostavUpdate", "BitBtn5"}) {
        SCOPED_TRACE(button);
        told.clear();
        EXPECT_NO_THROW(find<QAbstractButton>(panel, button)->click());
        ASSERT_EQ(told.size(), 1);
        EXPECT_TRUE(told[0].contains(QStringLiteral("SelectTempPostav"))) << told[0].toStdString();
        EXPECT_EQ(visibleNames(), (QStringList{"A", "B", "C"}));
    }
}

TEST_F(SelectionTest, DeletingATemplateSelectsTheNextOne)
{
    int argc = 0;
    QApplication app(argc, nullptr);
    // T1 and T2 hold A, and T3 holds C, so the supplier list shows which template got loaded.
    for (const char* name : {"T1", "T2", "T3"})
        saveTemplate(*orders, QString::fromLatin1(name), {QString::fromLatin1(name) == "T3" ? "C" : "A"});
    SupplierSelectionPanel panel(prices.db(), *orders);
    QStringList asked;
    // Records every confirmation prompt and always answers yes.
    panel.setQuestion([&](const QString& text) {
        asked << text;
        return true;
    });
    panel.FillTemplateLists(QStringLiteral("T2"));
    // T2 sits at index 1 of three, so the panel moves on to T3 and loads its supplier C.
    panel.BitBtn_TempDelClick();
    EXPECT_EQ(asked, QStringList{QStringLiteral("Удалить шаблон \"T2\"?")});
    auto* chooser = find<QComboBox>(panel, "ComboBox_TempSel");
    EXPECT_EQ(chooser->currentText(), QStringLiteral("T3"));
    EXPECT_EQ(panel.templateSupplierList(), QStringList{"C"});
    // The last one deleted: the new last entry is loaded.
    panel.BitBtn_TempDelClick();
    EXPECT_EQ(chooser->currentText(), QStringLiteral("T1"));
    EXPECT_EQ(panel.templateSupplierList(), QStringList{"A"});
    // "No" keeps it.
    panel.setQuestion([](const QString&) { return false; });
    panel.BitBtn_TempDelClick();
    EXPECT_EQ(templateNames(*orders), QStringList{"T1"});
}

} // namespace
} // namespace velmora::search
