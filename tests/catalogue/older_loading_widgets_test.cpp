// The older loading windows and the matching pages together, offscreen: a
// supplier set up in the settings window (columns taken from the sheet
// view), its workbook loaded with the automatic matching after it, the
// review's proposal accepted, the item on the good's combined price page
// and the rest in the remainder; the queue stopping before anything loads.
#include "catalogue/loading/form_data_load.h"
#include "catalogue/loading/form_load.h"
#include "catalogue/loading/form_postav_del.h"
#include "catalogue/matching/matching_thread.h"
#include "catalogue/matching/combined_price_page.h"
#include "catalogue/matching/form_auto_krit.h"
#include "catalogue/matching/form_auto_krit_post.h"
#include "catalogue/matching/item_list_model.h"
#include "catalogue/matching/item_list_page.h"
#include "matching_test_support.h"
#include "sheet_fixtures.h"
#include "storage/settings_store.h"

#include <QCheckBox>
#include <QDialog>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <atomic>

using namespace velmora;
using namespace velmora::catalogue;
using namespace velmora::testing;

namespace {

// Drives the older loading and matching windows offscreen through their named child controls
// against a test price database, then checks the tables and labels they leave behind. The fixture
// seeds one good with a matching criterion and a supplier workbook of three priced items. Tests
// configure a supplier, either in Form_load or through saveSupplierSetup, queue it in
// Form_DataLoad, and follow the result into Form_AutoKrit, CombinedPricePage and ItemListPage.
// Messages and questions are recorded in lists rather than shown, so an empty messages list marks
// a run with no complaint. Runs that go beside a window are awaited on runFinished, and a second
// connection holding an immediate transaction keeps a run waiting long enough to be cancelled.
constexpr qint64 kGood = 7;
// The same text is saved as the supplier and looked up in the combo boxes by choose(), so it must
// match the listed name exactly.
const QString kSupplier = QStringLiteral("ООО Поставка");

class OlderLoadingWidgetsTest : public MatchingTest {
protected:
    // Builds on the base fixture's databases: the settings store is made over orderDb only after
    // MatchingTest::SetUp has run.
    void SetUp() override
    {
        ensureApplication();
        MatchingTest::SetUp();
        settings = std::make_unique<SettingsStore>(orderDb);
        // The test expects the criterion "мыш" below to propose only the workbook row "Мышь
        // оптическая USB" for this good, and not the keyboard or the speakers.
        priceDb.exec(QStringLiteral("INSERT INTO price_main (Code, Art, Kategor, Tovar, PriceBase) "
                                    "VALUES (7, 'G-7', '1', 'Мышь оптическая', 100)"));
        // Only the first of the criterion's five slots is filled.
        addCriteria(kGood, {QStringLiteral("мыш"), QString(), QString(), QString(), QString()});
        workbook = dir.filePath(QStringLiteral("postav.xls"));
        // There is a header row, then three items with the article in column A, the name in B and
        // the price in C. This is why the tests pick columns 1 to 3 and expect 3 loaded rows.
        writeXls(workbook, {{QStringLiteral("Прайс"),
                             {{"Артикул", "Название", "Цена"},
                              {"M-1", "Мышь оптическая USB", 150.0},
                              {"K-1", "Клавиатура", 300.0},
                              {"K-2", "Колонки", 200.0}}}});
    }

    // The sink records each message instead of showing it, so a test can require silence or one
    // exact text.
    MessageSink tell()
    {
        return [this](const QString& text) { messages << text; };
    }
    // Every question is answered yes and recorded, so confirmations proceed; an empty questions
    // list proves that none was asked.
    Question yes()
    {
        return [this](const QString& text) {
            questions << text;
            return true;
        };
    }
    // setCurrentIndex does not emit activated, and activated is the signal the windows react to,
    // so the helper emits it by hand. An ASSERT here returns only from the helper: a missing entry
    // fails the test, but the caller goes on.
    static void choose(QComboBox* combo, const QString& text)
    {
        const int index = combo->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }

    // Made in SetUp and shared by Form_DataLoad and CombinedPricePage.
    std::unique_ptr<SettingsStore> settings;
    QString workbook;
    QStringList messages;
    QStringList questions;
};

TEST_F(OlderLoadingWidgetsTest, ALoadedWorkbooksProposalIsAcceptedOntoTheCombinedPrice)
{
    // The supplier's settings: the workbook opened in the sheet view, the
    // name column taken from a clicked cell, the others chosen.
    Form_load setup(priceDb, tell(), [](QWidget*) { return QString(); });
    setup.show();
    auto* supplier = findControl<QComboBox>(&setup, "ComboBox_Postav");
    supplier->setEditText(kSupplier);
    findControl<QLineEdit>(&setup, "Edit_Path")->setText(workbook);
    // The picker passed to Form_load returns an empty path, and the test expects the workbook
    // typed into Edit_Path to be the one opened in the sheet view.
    findControl<QToolButton>(&setup, "SpeedButton_Path")->click();
    ASSERT_NE(setup.sheetView(), nullptr);
    ASSERT_TRUE(setup.sheetView()->hasWorkbook());
    auto* sheets = findControl<QComboBox>(&setup, "ComboBox_Sheet");
    EXPECT_EQ(sheets->count(), 1);
    EXPECT_EQ(sheets->currentText(), QStringLiteral("Прайс"));
    auto* cells = setup.sheetView()->findChild<QTableView*>();
    ASSERT_NE(cells, nullptr);
    // The index is zero-based, so this is row 1, column 1, that is cell B2. The pick button turns
    // the current cell's column into the letter chosen for the name column.
    cells->setCurrentIndex(cells->model()->index(1, 1)); // B2
    findControl<QToolButton>(&setup, "ComboBox_Tovar_Pick")->click();
    EXPECT_EQ(setup.columnChoice(Form_load::Tovar)->currentText(), QStringLiteral("B"));
    // As the stored row below shows, the combo index is the column number: index 1 is column A and
    // index 3 is column C.
    setup.columnChoice(Form_load::Art)->setCurrentIndex(1);
    setup.columnChoice(Form_load::Price)->setCurrentIndex(3);
    auto* currency = findControl<QComboBox>(&setup, "ComboBox_Valuta");
    EXPECT_EQ(currency->currentText(), QStringLiteral("Валюта магазина"));
    currency->setCurrentIndex(currency->findText(QStringLiteral("EUR")));
    findControl<QPushButton>(&setup, "Button_zagruz")->click();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
    // The expected row holds the path, then article column 1, name column 2, price column 3, sheet
    // 1, and currency 1 for the EUR chosen above.
    EXPECT_EQ(rows("SELECT Path, Column_art, Column_Tovar, Column_Price, Sheet, Valuta FROM postavshik"),
              QStringList{workbook + QStringLiteral("|1|2|3|1|1")});
    // Chosen again, the supplier shows its currency.
    currency->setCurrentIndex(0);
    // The currency is first reset to index 0, so seeing EUR again proves that choosing the
    // supplier reloads its stored settings.
    choose(supplier, kSupplier);
    EXPECT_EQ(currency->currentText(), QStringLiteral("EUR"));
    setup.close();

    // Loading it with the matching after it.
    Form_DataLoad load(priceDb, *settings, Form_DataLoad::Hooks{tell(), nullptr, nullptr});
    Form_AutoKrit review(priceDb, yes(), tell());
    // The load window only requests the review; this connection is what makes the goTo button show
    // the review window.
    QObject::connect(&load, &Form_DataLoad::reviewRequested, &review, [&review] { review.show(); });
    load.show();
    auto* goTo = findControl<QToolButton>(&load, "SpeedButton_ReturnKritAll");
    // The button stays hidden until a run with matching has finished.
    EXPECT_FALSE(goTo->isVisibleTo(&load));
    choose(findControl<QComboBox>(&load, "ComboBox_Postav"), kSupplier);
    // Choosing a supplier adds it to the queue list.
    EXPECT_EQ(findControl<QListWidget>(&load, "ListBox_PostSelect")->count(), 1);
    findControl<QCheckBox>(&load, "CheckBox_AutoKrit")->setChecked(true);
    QSignalSpy ended(&load, &Form_DataLoad::runFinished);
    findControl<QPushButton>(&load, "Button_Zagruz")->click();
    // The run goes beside the window, so the test waits up to 20 seconds for runFinished instead
    // of returning after the click.
    ASSERT_TRUE(ended.wait(20000));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
    // Three rows are loaded and all three sit in the remainder. One proposal comes from the good's
    // criterion.
    EXPECT_EQ(findControl<QLabel>(&load, "Label_AllLoad")->text(), QStringLiteral("3"));
    EXPECT_EQ(findControl<QLabel>(&load, "Label_Ostatok")->text(), QStringLiteral("3"));
    EXPECT_EQ(findControl<QLabel>(&load, "Label_Krit")->text(), QStringLiteral("1"));
    EXPECT_TRUE(findControl<QPushButton>(&load, "Button_CloseDataLoad")->isEnabled());
    ASSERT_TRUE(goTo->isVisibleTo(&load));

    // "Перейти ": the review; the good's proposal ticked and accepted.
    goTo->click();
    // The review is shown through the reviewRequested connection made above.
    ASSERT_TRUE(review.isVisible());
    ASSERT_EQ(review.goods()->rowCount(), 1);
    EXPECT_EQ(review.currentGood(), kGood);
    QTableWidget* proposals = review.proposals();
    ASSERT_EQ(proposals->rowCount(), 1);
    EXPECT_EQ(proposals->item(0, 1)->text(), QStringLiteral("Мышь оптическая USB"));
    // Column 0 holds the tick box and column 1 holds the supplier's item name.
    proposals->item(0, 0)->setCheckState(Qt::Checked);
    findControl<QPushButton>(&review, "Button_AddSootv")->click();
    // Once accepted, the good has no proposals left to review and leaves the list.
    EXPECT_EQ(review.goods()->rowCount(), 0);
    EXPECT_TRUE(questions.isEmpty());

    // The combined price page of the good, and the remainder.
    CombinedPricePage svod(priceDb, *settings, [] { return CombinedPriceContext{}; });
    svod.setCurrentGood(kGood);
    svod.showPage();
    // The one row is the item just accepted for good 7.
    ASSERT_EQ(svod.grid()->rowCount(), 1);
    EXPECT_EQ(svod.grid()->item(0, 0)->text(), QStringLiteral("Мышь оптическая USB"));
    // The good has no selling price yet, so its own bar is left out.
    ASSERT_EQ(svod.bars().size(), 1);
    EXPECT_EQ(svod.bars().at(0).label, kSupplier);
    // The bar value is the workbook's price of 150.
    EXPECT_DOUBLE_EQ(svod.bars().at(0).value, 150);

    // Only the two unmatched workbook rows are left; column 1 holds the item's name.
    ItemListPage remainder(priceDb, ItemTable::Remainder, {tell(), yes()});
    remainder.showPage();
    ASSERT_EQ(remainder.model()->rowCount(), 2);
    QStringList left;
    for (int r = 0; r < 2; ++r)
        left << remainder.model()->index(r, 1).data().toString();
    EXPECT_EQ(left, (QStringList{QStringLiteral("Клавиатура"), QStringLiteral("Колонки")}));
    EXPECT_EQ(findControl<QLabel>(&remainder, "Label_OstatokVsego")->text(), QStringLiteral("Всего - 2"));
}

TEST_F(OlderLoadingWidgetsTest, AQueueWithAMissingWorkbookLoadsNothingAndKeepsItsControls)
{
    // Both suppliers are saved. The second one's workbook exists only while it is saved, so saving
    // accepts it but loading finds it gone.
    for (const QString& name : {kSupplier, QStringLiteral("Второй")}) {
        SupplierSetup s;
        s.postavshik = name;
        s.path = name == kSupplier ? workbook : dir.filePath(QStringLiteral("нет.xls"));
        s.columnTovar = 2;
        s.columnPrice = 3;
        if (name != kSupplier)
            QFile(s.path).open(QIODevice::WriteOnly); // there while it is saved
        // saveSupplierSetup returns an empty string when it succeeds.
        ASSERT_EQ(saveSupplierSetup(priceDb, s, QDate::currentDate()), QString());
    }
    // The file is removed only after both saves, so the missing-file check happens at load time.
    QFile::remove(dir.filePath(QStringLiteral("нет.xls")));
    Form_DataLoad load(priceDb, *settings, Form_DataLoad::Hooks{tell(), nullptr, nullptr});
    load.show();
    auto* supplier = findControl<QComboBox>(&load, "ComboBox_Postav");
    choose(supplier, kSupplier);
    choose(supplier, QStringLiteral("Второй"));
    // The queue is checked before anything loads. The second entry's missing workbook is reported
    // once, and price_all stays empty even though the first entry could load.
    findControl<QPushButton>(&load, "Button_Zagruz")->click();
    EXPECT_EQ(messages, QStringList{QStringLiteral("Указанный файл не существует!")});
    EXPECT_EQ(rows("SELECT count(*) FROM price_all"), QStringList{QStringLiteral("0")});
    // After the refusal the window is left usable: it can be closed, suppliers can be chosen and
    // the rate box is still shown.
    EXPECT_TRUE(findControl<QPushButton>(&load, "Button_CloseDataLoad")->isEnabled());
    EXPECT_TRUE(supplier->isEnabled());
    EXPECT_TRUE(findControl<QComboBox>(&load, "ComboBox_Kurs")->isVisibleTo(&load));

    // A rate of 0 is refused the same way.
    messages.clear();
    // The workbook is made again, so only the rate can stop the next run.
    QFile(dir.filePath(QStringLiteral("нет.xls"))).open(QIODevice::WriteOnly);
    load.RemoveEntryClick();
    choose(supplier, kSupplier);
    // The rate combo is editable. Selecting all of its text and typing replaces the rate with "0".
    QLineEdit* rate = findControl<QComboBox>(&load, "ComboBox_Kurs")->lineEdit();
    rate->selectAll();
    QTest::keyClicks(rate, QStringLiteral("0"));
    findControl<QPushButton>(&load, "Button_Zagruz")->click();
    ASSERT_EQ(messages.size(), 1);
    // Only the start of the message is checked.
    EXPECT_TRUE(messages.at(0).startsWith(QStringLiteral("Курс должен быть больше нуля!")));
    EXPECT_EQ(rows("SELECT count(*) FROM price_all"), QStringList{QStringLiteral("0")});
}

// Each queue entry converts with its own rate: the table's for its
// supplier's currency, or one typed while that entry is shown, whichever
// way it was reached; the queue shows the rate of each.
TEST_F(OlderLoadingWidgetsTest, EachQueueEntryConvertsWithItsOwnRate)
{
    // Both entries read the same workbook. The first is priced in USD and the second in the shop's
    // currency, which needs no rate.
    for (const QString& name : {kSupplier, QStringLiteral("Второй")}) {
        SupplierSetup s;
        s.postavshik = name;
        s.path = workbook;
        s.columnTovar = 2;
        s.columnPrice = 3;
        s.currency = name == kSupplier ? CurrencyUSD : kShopCurrency;
        ASSERT_EQ(saveSupplierSetup(priceDb, s, QDate::currentDate()), QString());
    }
    CurrencyTable rates;
    // The table is indexed by currency, so rates[CurrencyUSD] is 92.4 here, shown as "92,4".
    // displayIndex gives the unit label "RUB за 1 USD".
    rates.rates = {92.4, 100.1, 1, 28.5, 2.3};
    rates.displayIndex = CurrencyRUB;
    // The fourth hook returns the table captured by reference, so the dollar change made before
    // the run is visible to the window.
    Form_DataLoad::Hooks hooks{tell(), nullptr, nullptr, [&rates] { return rates; }};
    Form_DataLoad load(priceDb, *settings, hooks);
    load.show();
    auto* supplier = findControl<QComboBox>(&load, "ComboBox_Postav");
    auto* rate = findControl<QComboBox>(&load, "ComboBox_Kurs");
    auto* unit = findControl<QLabel>(&load, "Label_KursUnit");
    auto* list = findControl<QListWidget>(&load, "ListBox_PostSelect");
    choose(supplier, kSupplier);
    EXPECT_EQ(rate->currentText(), QStringLiteral("92,4"));
    EXPECT_EQ(unit->text(), QStringLiteral("RUB за 1 USD"));
    choose(supplier, QStringLiteral("Второй"));
    // A shop-currency entry shows "Нет" and no unit, and its queue line has no rate in brackets.
    EXPECT_EQ(rate->currentText(), QStringLiteral("Нет"));
    EXPECT_EQ(unit->text(), QString());
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("ООО Поставка   [USD, курс 92,4]"));
    EXPECT_EQ(list->item(1)->text(), QStringLiteral("Второй"));

    // Back to the first entry with the arrow keys: a rate typed now is its.
    list->setFocus();
    // Moving to row 0 with the arrow keys makes the window show that entry's rate again.
    QTest::keyClick(list, Qt::Key_Up);
    ASSERT_EQ(list->currentRow(), 0);
    EXPECT_EQ(rate->currentText(), QStringLiteral("92,4"));
    rate->lineEdit()->selectAll();
    // The typed 95 goes to the entry shown, row 0, and its line is marked "введен".
    QTest::keyClicks(rate->lineEdit(), QStringLiteral("95"));
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("ООО Поставка   [USD, курс 95, введен]"));
    // Row 1 keeps "Нет": the typed rate was not handed on to the next entry.
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(rate->currentText(), QStringLiteral("Нет"));
    EXPECT_EQ(list->item(1)->text(), QStringLiteral("Второй"));
    // Choosing an already queued supplier selects its entry, so the queue stays at two and shows
    // the typed 95.
    choose(supplier, kSupplier);
    EXPECT_EQ(rate->currentText(), QStringLiteral("95"));
    ASSERT_EQ(load.queue().size(), 2);
    // The shop-currency entry converts at 1, which leaves its prices as they are.
    EXPECT_EQ(load.queue().at(1).rate, 1);

    // The table's dollar moves before the run: the typed rate stays.
    rates.rates[CurrencyUSD] = 93;
    // The window still converts with the typed 95 and not the table's new 93, as the prices below
    // show.
    QSignalSpy ended(&load, &Form_DataLoad::runFinished);
    findControl<QPushButton>(&load, "Button_Zagruz")->click();
    ASSERT_TRUE(ended.wait(20000));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
    // 150 x 95 = 14250, 300 x 95 = 28500, 200 x 95 = 19000; the other as they stand.
    EXPECT_EQ(rows("SELECT Postavshik, Price FROM price_all ORDER BY Postavshik, Price"),
              (QStringList{"Второй|150.0", "Второй|200.0", "Второй|300.0", "ООО Поставка|14250.0",
                           "ООО Поставка|19000.0", "ООО Поставка|28500.0"}));
}

// The loading queue runs beside the window: while the run waits for a
// database another connection holds, the window takes "Отмена", and the
// stopped run leaves the supplier's data as they were and recalculates
// nothing.
TEST_F(OlderLoadingWidgetsTest, AStoppedLoadLeavesTheSuppliersDataAndRecalculatesNothing)
{
    SupplierSetup s;
    s.postavshik = kSupplier;
    s.path = workbook;
    s.columnTovar = 2;
    s.columnPrice = 3;
    // The supplier is saved with an older date, so an overwritten Dates value would change the
    // snapshot.
    ASSERT_EQ(saveSupplierSetup(priceDb, s, QDate(2024, 1, 1)), QString());
    // This old item is part of the supplier's data. At the end a finished load replaces it,
    // leaving 3 rows.
    addItem(QStringLiteral("старый"), kSupplier);
    // The snapshot covers the supplier's items, its date and the svod row count.
    const auto data = [this] {
        return rows("SELECT Tovar, Price FROM price_all ORDER BY Number") + rows("SELECT Dates FROM postavshik") +
               rows("SELECT count(*) FROM svod");
    };
    const QStringList before = data();
    // The recalculation work may run beside the window, so the flag is atomic.
    std::atomic<bool> recalculated{false};
    // The second hook supplies the recalculation that runs only after a load completes; here it
    // just sets the flag.
    Form_DataLoad::Hooks hooks{tell(),
                               [&recalculated] {
                                   return RecalcWork([&recalculated](db::Connection&, Progress*) {
                                       recalculated = true;
                                       return QString();
                                   });
                               },
                               nullptr, nullptr};
    Form_DataLoad load(priceDb, *settings, hooks);
    load.show();
    choose(findControl<QComboBox>(&load, "ComboBox_Postav"), kSupplier);
    // A second connection takes the write lock with BEGIN IMMEDIATE, so the run blocks on the
    // database and stays cancellable.
    db::Connection holder(priceDb.path());
    holder.exec(QStringLiteral("BEGIN IMMEDIATE"));
    QSignalSpy ended(&load, &Form_DataLoad::runFinished);
    findControl<QPushButton>(&load, "Button_Zagruz")->click();
    auto* cancel = findControl<QPushButton>(&load, "Button_Cancel");
    // Right after the click the run is still going, which shows it does not block the window.
    ASSERT_TRUE(load.running());
    EXPECT_TRUE(cancel->isVisibleTo(&load));
    EXPECT_FALSE(findControl<QPushButton>(&load, "Button_CloseDataLoad")->isEnabled());
    // The run is cancelled while it waits. The lock is then released so the run can notice and
    // end.
    cancel->click();
    holder.exec(QStringLiteral("COMMIT"));
    ASSERT_TRUE(ended.wait(20000));
    EXPECT_FALSE(load.running());
    EXPECT_FALSE(cancel->isVisibleTo(&load));
    EXPECT_EQ(data(), before);
    EXPECT_FALSE(recalculated);
    // The status label shows the cancelled-run text that cancelledLoadStatus builds for the
    // arguments 0 and 1.
    EXPECT_EQ(findControl<QLabel>(&load, "Label_Progress")->text(), cancelledLoadStatus(0, 1));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();

    // The same queue run to its end, with the recalculation after it.
    findControl<QPushButton>(&load, "Button_Zagruz")->click();
    // The queue survives the cancel, so a second click runs it. With no lock held, it finishes and
    // recalculates.
    ASSERT_TRUE(ended.wait(20000));
    EXPECT_TRUE(recalculated);
    // The three workbook rows replace the old item.
    EXPECT_EQ(rows("SELECT count(*) FROM price_all"), QStringList{"3"});
}

// The automatic matching runs beside its window the same way: stopped
// while it waits for the database, it leaves the proposals as they were;
// run to its end, the window ends accepted with the new ones.
TEST_F(OlderLoadingWidgetsTest, AStoppedMatchingRunKeepsTheProposals)
{
    // A tree node and an old proposal "старое" for good 7 are set up. A finished run must replace
    // the proposal with "Мышь белая".
    priceDb.exec(QStringLiteral("INSERT INTO Tovar_tree (Code, Parent, Pos, HCh_T, Picture, Comment, Nacen, Garant) "
                                "VALUES (1, 0, 1, 0, 5, 'Мыши', 0, '');"
                                "INSERT INTO Sootv_All (Code, Tovar, Postavshik, Number_ost) "
                                "VALUES (7, 'старое', 'ООО Поставка', 99)"));
    addItem(QStringLiteral("Мышь белая"), kSupplier);
    Form_AutoKritPost run(priceDb, yes(), tell());
    run.show();
    db::Connection holder(priceDb.path());
    // The lock keeps the matching run waiting until it is cancelled.
    holder.exec(QStringLiteral("BEGIN IMMEDIATE"));
    QSignalSpy ended(&run, &Form_AutoKritPost::runFinished);
    findControl<QPushButton>(&run, "Button_AutoKritRun")->click();
    ASSERT_TRUE(run.running());
    findControl<QPushButton>(&run, "Button_Cancel")->click();
    holder.exec(QStringLiteral("COMMIT"));
    ASSERT_TRUE(ended.wait(20000));
    // A cancelled run leaves the window open.
    EXPECT_TRUE(run.isVisible());
    EXPECT_EQ(rows("SELECT Tovar FROM Sootv_All"), QStringList{QStringLiteral("старое")});

    // Esc during a run stops it too; the window closes once it has.
    holder.exec(QStringLiteral("BEGIN IMMEDIATE"));
    findControl<QPushButton>(&run, "Button_AutoKritRun")->click();
    // Rejecting during a run does not close the window at once. It closes with Rejected only when
    // the run ends.
    run.reject();
    EXPECT_TRUE(run.isVisible());
    holder.exec(QStringLiteral("COMMIT"));
    ASSERT_TRUE(ended.wait(20000));
    EXPECT_FALSE(run.isVisible());
    EXPECT_EQ(run.result(), QDialog::Rejected);
    EXPECT_EQ(rows("SELECT Tovar FROM Sootv_All"), QStringList{QStringLiteral("старое")});

    run.show();
    // No lock is held now, so the run finishes. The window ends Accepted with one new proposal
    // that replaces the old one.
    findControl<QPushButton>(&run, "Button_AutoKritRun")->click();
    ASSERT_TRUE(ended.wait(20000));
    EXPECT_EQ(run.result(), QDialog::Accepted);
    EXPECT_EQ(run.lastRun().proposals, 1);
    EXPECT_EQ(rows("SELECT Tovar FROM Sootv_All"), QStringList{QStringLiteral("Мышь белая")});
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
}

// Enter presses no button of the matching windows: in "Соответствия" it
// goes from a good into its proposals and ticks or unticks one there, and
// nothing is accepted, run, loaded or deleted.
TEST_F(OlderLoadingWidgetsTest, EnterInTheMatchingWindowsPressesNoButton)
{
    // There are two items from different suppliers, and only kSupplier has a postavshik row.
    addItem(QStringLiteral("Мышь белая"), kSupplier);
    addItem(QStringLiteral("Мышь чёрная"), QStringLiteral("Второй"));
    priceDb.exec(QStringLiteral("INSERT INTO postavshik (Postavshik, Path) VALUES ('ООО Поставка', '')"));
    // Matching runs before the windows open, so the review has two proposals.
    RunCriteriaMatching(priceDb, MatchingRun{});
    const auto tables = [this] {
        return rows("SELECT count(*) FROM Sootv_All") + rows("SELECT count(*) FROM price_all") +
               rows("SELECT count(*) FROM sootv") + rows("SELECT count(*) FROM svod") +
               rows("SELECT count(*) FROM postavshik");
    };
    const QStringList before = tables();
    // The baseline is 2 proposals, 2 items, no correspondences, no svod rows and 1 supplier; every
    // key press below must leave it unchanged.
    ASSERT_EQ(before, (QStringList{"2", "2", "0", "0", "1"}));

    Form_AutoKrit review(priceDb, yes(), tell());
    review.show();
    ASSERT_EQ(review.goods()->rowCount(), 1);
    // Return on a good moves into its proposals; it does not accept them.
    QTest::keyClick(review.goods(), Qt::Key_Return);
    ASSERT_EQ(review.proposals()->rowCount(), 2) << "the good's proposals are still there";
    EXPECT_EQ(review.proposals()->currentRow(), 0);
    // Return on a proposal ticks it and writes Check_sootv = 'true' at once; no counted table
    // changes.
    QTest::keyClick(review.proposals(), Qt::Key_Return);
    EXPECT_EQ(review.proposals()->item(0, 0)->checkState(), Qt::Checked);
    EXPECT_EQ(rows("SELECT count(*) FROM Sootv_All WHERE Check_sootv = 'true'"), QStringList{"1"});
    // The tick sends the focus to the accept button: Enter there, or
    // anywhere in the window, accepts nothing.
    QTest::keyClick(findControl<QPushButton>(&review, "Button_AddSootv"), Qt::Key_Return);
    // Enter on the window itself also triggers no default button.
    QTest::keyClick(&review, Qt::Key_Enter);
    ASSERT_EQ(tables(), before);
    ASSERT_EQ(review.proposals()->rowCount(), 2);
    // A second Return unticks the same proposal.
    QTest::keyClick(review.proposals(), Qt::Key_Return);
    EXPECT_EQ(review.proposals()->item(0, 0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(tables(), before);
    EXPECT_TRUE(questions.isEmpty());
    review.close();

    Form_AutoKritPost run(priceDb, yes(), tell());
    run.show();
    // Return in the supplier list starts no run, so the window stays open.
    QTest::keyClick(run.suppliers(), Qt::Key_Return);
    EXPECT_TRUE(run.isVisible()) << "no run was started";
    run.close();

    Form_DataLoad load(priceDb, *settings, Form_DataLoad::Hooks{tell(), nullptr, nullptr});
    load.show();
    choose(findControl<QComboBox>(&load, "ComboBox_Postav"), kSupplier);
    // Return in the queue list or the rate box neither starts a load nor removes the entry.
    QTest::keyClick(findControl<QListWidget>(&load, "ListBox_PostSelect"), Qt::Key_Return);
    QTest::keyClick(findControl<QComboBox>(&load, "ComboBox_Kurs"), Qt::Key_Return);
    EXPECT_EQ(load.queue().size(), 1);
    load.close();

    Form_PostavDel del(priceDb, yes(), tell());
    // In "DEL" mode, Return in the supplier box must not delete the supplier or close the window.
    del.setMode(QStringLiteral("DEL"));
    del.show();
    choose(findControl<QComboBox>(&del, "ComboBox_PostavDel"), kSupplier);
    QTest::keyClick(findControl<QComboBox>(&del, "ComboBox_PostavDel"), Qt::Key_Return);
    EXPECT_TRUE(del.isVisible());
    del.close();
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
    EXPECT_EQ(tables(), before);
}

// "Определения соответствий" lists the suppliers whose items wait in the
// remainder; with none it says how they get there, naming the commands.
TEST_F(OlderLoadingWidgetsTest, TheMatchingRunWindowSaysWhereItsSuppliersComeFrom)
{
    Form_AutoKritPost run(priceDb, yes(), tell());
    auto* note = findControl<QLabel>(&run, "Label_NoSuppliers");
    auto* start = findControl<QPushButton>(&run, "Button_AutoKritRun");
    // The cases run in order on one window and each fill adds to the state before it, so the last
    // case sees both the supplier row and its item.
    const struct {
        const char* what;
        std::function<void()> fill;
        QString mentioned; // "" = the list has rows and no note shows
    } cases[] = {
        {"nothing set up", [] {}, QStringLiteral("\"Настройка загрузки данных\"")},
        {"set up, not loaded",
         [this] {
             // A set-up supplier with no loaded items is not listed, and the note points to
             // "Загрузка данных".
             priceDb.exec(QStringLiteral("INSERT INTO postavshik (Postavshik, Obrab, Dates, Obrab_Def) "
                                         "VALUES ('ООО Поставка', 'False', 45000, 'True')"));
         },
         QStringLiteral("\"Загрузка данных\"")},
        {"loaded", [this] { addItem(QStringLiteral("Мышь"), kSupplier); }, QString()},
    };
    for (const auto& c : cases) {
        c.fill();
        // prepare() re-reads the suppliers. The note shows, and the start button is disabled,
        // exactly when no supplier has items waiting.
        run.prepare();
        EXPECT_EQ(note->isVisibleTo(&run), !c.mentioned.isEmpty()) << c.what;
        EXPECT_EQ(start->isEnabled(), c.mentioned.isEmpty()) << c.what;
        if (!c.mentioned.isEmpty()) {
            EXPECT_TRUE(note->text().contains(c.mentioned)) << c.what << ": " << note->text().toStdString();
        }
    }
    // After all cases exactly one supplier is listed: the one with an item.
    EXPECT_EQ(run.suppliers()->rowCount(), 1);
}

} // namespace
