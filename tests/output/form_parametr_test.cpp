// The export parameters window, offscreen.
#include "output/parameters/export_parameters.h"
#include "output/parameters/form_parametr.h"
#include "../common/program_databases.h"
#include "parametr_rows.h"
#include "storage/settings_store.h"

#include <QComboBox>
#include <QDir>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeView>

using namespace velmora;
using namespace velmora::output;
using namespace velmora::testing;

namespace {

// Fixture: each test gets a new window built over the price and order databases that
// ProgramDatabasesTest prepares, plus its data folder, so nothing a test stores or types carries
// over to the next test.
class FormParametrTest : public ProgramDatabasesTest {
protected:
    void SetUp() override
    {
        // Qt widgets need an application object before any of them is created, so it is made
        // before the base SetUp and before the window.
        ensureApplication();
        ProgramDatabasesTest::SetUp();
        // Built only after the base SetUp, because the window is handed priceDb and orderDb and
        // needs them to exist.
        window = std::make_unique<Form_parametr>(priceDb, orderDb, dataFolder());
    }
    // Destroys the window at the end of each test.
    void TearDown() override { window.reset(); }

    template <typename T = QWidget>
    T* control(const char* name) const
    {
        // Looks up a child of the window by object name and type through findControl; the tests
        // call methods on the result straight away.
        return findControl<T>(window.get(), name);
    }
    // These helpers act as the user would: setText fills a line edit, click() fires the button's
    // signals as a real press does, and setEditText types into an editable combo box.
    void type(const char* field, const QString& text) { control<QLineEdit>(field)->setText(text); }
    void click(const char* button) { control<QAbstractButton>(button)->click(); }
    void typeRate(const char* combo, const QString& text) { control<QComboBox>(combo)->setEditText(text); }

    std::unique_ptr<Form_parametr> window;
};

TEST_F(FormParametrTest, FirstOkOnADatabaseWithoutRowsStoresWhatWasTyped)
{
    // With the parametr table empty, the window opens with blank fields, as the next check shows,
    // and OK has to create the rows itself.
    priceDb.exec(QStringLiteral("DELETE FROM parametr"));
    window->show();
    EXPECT_TRUE(control<QLineEdit>("Edit_Out_1")->text().isEmpty());
    type("Edit_Out_1", QStringLiteral("Розница"));
    control<QSpinBox>("SpinEdit_Out_1")->setValue(25);
    type("Edit_Out_4", QStringLiteral("Интернет"));
    control<QSpinBox>("SpinEdit_Out_4")->setValue(12);
    type("Edit_FileName", QStringLiteral("price.xlsx"));
    // OK stores the form and hides the window.
    click("Button_OutSet");
    EXPECT_FALSE(window->isVisible());
    const QStringList rows = parametrRows(priceDb);
    // Six rows are written though only rows 1 and 4 were typed; rows nobody filled get " " in
    // their text fields and 0 as their markup, as row 6 shows, and the file name is stored in row
    // 1 only.
    ASSERT_EQ(rows.size(), 6);
    EXPECT_EQ(rows.at(0), QStringLiteral("1|Розница|25||price.xlsx||0"));
    EXPECT_EQ(rows.at(3), QStringLiteral("4|Интернет|12| | | |0"));
    EXPECT_EQ(rows.at(5), QStringLiteral("6| |0| | | |0"));

    // When the stock sqlite3 shell is present, the Cyrillic names and markups are read back
    // through that separate client after the connection is closed.
    if (haveSqliteShell(QStringLiteral(VELMORA_SQLITE3_SHELL))) {
        priceDb.close();
        EXPECT_EQ(sqliteShell(QStringLiteral(VELMORA_SQLITE3_SHELL), dir.filePath(QStringLiteral("PRICE.vdb")),
                              QStringLiteral("SELECT Name_out, Nacen_out FROM parametr WHERE Id IN (1, 4) ORDER BY Id")),
                  QStringLiteral("Розница|25\nИнтернет|12\n"));
    }
}

// Button_Exit closes the window without storing: the parametr rows stay as they were, and the USD
// rate keeps its stored text "ЦБРФ" rather than the typed 99.
TEST_F(FormParametrTest, CancelStoresNothing)
{
    const QStringList before = parametrRows(priceDb);
    window->show();
    type("Edit_Out_2", QStringLiteral("Опт"));
    typeRate("ComboBox_USD", QStringLiteral("99"));
    click("Button_Exit");
    EXPECT_EQ(parametrRows(priceDb), before);
    EXPECT_EQ(SettingsStore(orderDb).readText(QStringLiteral("ComboBox_USD")), QStringLiteral("ЦБРФ"));
}

TEST_F(FormParametrTest, RatesAndTheirSurcharges)
{
    struct Case {
        const char* combo;
        const char* spin;
        const char* typed;
        bool surchargeEnabled;
        const char* stored;
    };
    const Case cases[] = {
        {"ComboBox_USD", "SpinEdit_USD", "36.5", false, "36,5"},
        {"ComboBox_USD", "SpinEdit_USD", "36,5", false, "36,5"},
        {"ComboBox_USD", "SpinEdit_USD", "abc", false, "36,5"}, // unchanged, no message
        {"ComboBox_EUR", "SpinEdit_EUR", "ЦБРФ", true, "ЦБРФ"},
        {"ComboBox_RUB", "SpinEdit_RUB", "1", false, "1"},
    };
    // The cases run in order on one window and one pair of databases, so the "abc" case expects
    // the "36,5" that the case before it stored; text that cannot be read as a rate leaves the
    // stored value unchanged.
    for (const Case& c : cases) {
        window->show();
        // Typing "ЦБРФ" first enables the surcharge spin box, so every case starts from the same
        // state: enabled, with a value of 4.
        typeRate(c.combo, QStringLiteral("ЦБРФ"));
        ASSERT_TRUE(control<QSpinBox>(c.spin)->isEnabled());
        control<QSpinBox>(c.spin)->setValue(4);
        typeRate(c.combo, QString::fromUtf8(c.typed));
        EXPECT_EQ(control<QSpinBox>(c.spin)->isEnabled(), c.surchargeEnabled) << c.typed;
        // Any text other than "ЦБРФ" disables the surcharge and resets it to 0, and that 0 is what
        // gets stored. A typed "36.5" is stored with a comma as "36,5".
        EXPECT_EQ(control<QSpinBox>(c.spin)->value(), c.surchargeEnabled ? 4 : 0) << c.typed;
        // OK hides the window, which is why each pass calls show() again.
        click("Button_OutSet");
        SettingsStore settings(orderDb);
        EXPECT_EQ(settings.readText(QLatin1String(c.combo)), QString::fromUtf8(c.stored)) << c.typed;
        EXPECT_EQ(settings.readInteger(QLatin1String(c.spin)), c.surchargeEnabled ? 4 : 0) << c.typed;
    }
    // Shown again: a stored central-bank rate enables its surcharge.
    window->show();
    // On this show the EUR rate was last stored as "ЦБРФ" with a surcharge of 4, so its spin box
    // comes back enabled with that value; RUB was stored as "1", so its spin box stays disabled.
    EXPECT_TRUE(control<QSpinBox>("SpinEdit_EUR")->isEnabled());
    EXPECT_EQ(control<QSpinBox>("SpinEdit_EUR")->value(), 4);
    EXPECT_FALSE(control<QSpinBox>("SpinEdit_RUB")->isEnabled());
}

// Each folder button opens the folder picker in place of the tabs and OK. "Запомнить"
// (Button_Path) then writes the chosen folder into that button's field and brings the tabs back.
// The XML field gets "/price.xml" added to the folder, while the others get "/".
TEST_F(FormParametrTest, FolderButtonsFillTheirFields)
{
    struct Case {
        const char* button;
        const char* field;
        const char* suffix;
    };
    const Case cases[] = {
        {"SpeedButton1", "Edit_Path", "/"},
        {"SpeedButton2", "Edit_DBF", "/"},
        {"SpeedButton3", "Edit_Access", "/"},
        {"SpeedButton4", "Edit_XML", "/price.xml"},
    };
    QDir().mkpath(dir.filePath(QStringLiteral("exports")));
    // canonicalPath resolves any symlinks in the temporary folder, so the expected text matches
    // the path the model's index stands for.
    const QString folder = QDir(dir.filePath(QStringLiteral("exports"))).canonicalPath();
    window->show();
    auto* tree = control<QTreeView>("TreeView_Path");
    // The tree must be backed by a QFileSystemModel, so that index(path) can select the folder.
    auto* model = qobject_cast<QFileSystemModel*>(tree->model());
    ASSERT_NE(model, nullptr);
    for (const Case& c : cases) {
        click(c.button);
        EXPECT_TRUE(control<QGroupBox>("GroupBox_Path")->isVisible()) << c.button;
        EXPECT_FALSE(control<QTabWidget>("PageControl1")->isVisible()) << c.button;
        EXPECT_FALSE(control<QPushButton>("Button_OutSet")->isVisible()) << c.button;
        tree->setCurrentIndex(model->index(folder));
        click("Button_Path");
        EXPECT_FALSE(control<QGroupBox>("GroupBox_Path")->isVisible()) << c.button;
        EXPECT_TRUE(control<QTabWidget>("PageControl1")->isVisible()) << c.button;
        EXPECT_EQ(control<QLineEdit>(c.field)->text(), folder + QLatin1String(c.suffix)) << c.button;
    }
    // "Запомнить" without a folder button changes no field.
    type("Edit_Path", QStringLiteral("kept"));
    // A "Запомнить" press that no folder button opened leaves Edit_Path exactly as typed.
    click("Button_Path");
    EXPECT_EQ(control<QLineEdit>("Edit_Path")->text(), QStringLiteral("kept"));
}

TEST_F(FormParametrTest, TheYmlFileSettingStandsAboveRowFive)
{
    // Row 5's Path and the stored Edit_XML setting are given different values, so the test can
    // tell which of the two the window reads and writes.
    priceDb.exec(QStringLiteral("UPDATE parametr SET Path = 'P' WHERE Id = 5"));
    SettingsStore(orderDb).write(QStringLiteral("Edit_XML"), QStringLiteral("TypeText"), QStringLiteral("Q"));
    window->show();
    EXPECT_EQ(control<QLineEdit>("Edit_XML")->text(), QStringLiteral("Q"));
    type("Edit_XML", QStringLiteral("/srv/yml/price.xml"));
    click("Button_OutSet");
    // Row 5 still holds "P" after OK; the typed path goes only to the settings store.
    EXPECT_EQ(readExportParameters(priceDb).ymlPath(), QStringLiteral("P"));
    EXPECT_EQ(SettingsStore(orderDb).readText(QStringLiteral("Edit_XML")), QStringLiteral("/srv/yml/price.xml"));
}

// A store that fails is told in the user's words; the window stays open
// with what was typed and the YML settings after the table are not written.
TEST_F(FormParametrTest, AFailedStoreIsToldAndTheWindowStays)
{
    QStringList told;
    // The sink collects each message the window would tell the user, so the test can read it back.
    window->setMessageSink([&told](const QString& text) { told << text; });
    window->show();
    type("Edit_name", QStringLiteral("Магазин"));
    // The table is dropped after show(), so the fields are already loaded when the store at OK
    // fails.
    priceDb.exec(QStringLiteral("DROP TABLE parametr"));
    click("Button_OutSet");
    // The text is a fixed Russian phrase, then "\r", then the database's own error text.
    EXPECT_EQ(told, QStringList{"Ошибка в запросе к базе данных\rno such table: parametr"});
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(control<QLineEdit>("Edit_name")->text(), QStringLiteral("Магазин"));
    // Edit_name is one of the settings written after the table; because the failure stops the
    // store, it never gets "Магазин".
    EXPECT_NE(SettingsStore(orderDb).readText(QStringLiteral("Edit_name")), QStringLiteral("Магазин"));
}

TEST_F(FormParametrTest, OtherWindowsOpenOnlyOnceTheirOpenersAreSet)
{
    window->show();
    // Without openers, the data-source button and the layout button are disabled; the clicks below
    // only work because setting the openers enables them.
    EXPECT_FALSE(control<QToolButton>("SpeedButton5")->isEnabled());
    EXPECT_FALSE(control<QPushButton>("Button_Excel")->isEnabled());

    window->setDataSourceOpener([](QWidget*) { return QStringLiteral("DSN=shop"); });
    int layoutOpened = 0;
    window->setLayoutOpener([&layoutOpened](QWidget*) { ++layoutOpened; });
    click("SpeedButton5");
    // The text the data-source opener returns is put into the connection string field.
    EXPECT_EQ(control<QLineEdit>("Edit_ConStr")->text(), QStringLiteral("DSN=shop"));
    click("Button_Excel");
    EXPECT_EQ(layoutOpened, 1);
    // Opening the layout calls the layout opener once and hides this window.
    EXPECT_FALSE(window->isVisible());
}

} // namespace
