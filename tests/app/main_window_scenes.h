#pragma once

// The main window in the states that the window tests check and that
// scripts/screens takes pictures of: the program started over a few price
// lists or over offers with long names, a search run, windows opened by
// their commands and looked at.

#include "app/program.h"
#include "app_test_support.h"
#include "price_list_fixture.h"
#include "wired_installation.h"
#include "../common/program_databases.h"
#include "../common/whole_texts.h"

#include "platform/spreadsheet/handover.h"
#include "storage/settings_store.h"
#include "suppliers/currency/rate_settings.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSet>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace velmora::testing {

template <typename T>
inline T* control(QWidget& form, const char* name)
{
    T* found = form.findChild<T*>(QLatin1String(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// "Бета" read from a CSV file of two offers in roubles, and "Альфа" with
// offers already stored; rates fixed, no download, no export after a load.
inline void addPriceLists(WiredInstallation& inst)
{
    {
        db::Connection priceDb = inst.priceDefaults();
        fixRatesWithoutDownload(priceDb);
        addPriceList(priceDb, 1, QStringLiteral("Альфа"), QStringLiteral("-"));
        priceDb.exec(QStringLiteral(
            "INSERT INTO AllTovarPostav (Postavshik, Art, Tovar, Price, Pricemax, PriceOut, Sklad, Garant, Description,"
            " TextNoName, Dates, Check_obrab, Check_sootv) VALUES"
            " ('Альфа', 'A1', 'Болт', 5, 5, 5, '', '', '', '', 0, '', ''),"
            " ('Альфа', 'A2', 'Болт длинный', 6, 6, 6, '', '', '', '', 0, '', ''),"
            " ('Альфа', 'A3', 'Винт', 7, 7, 7, '', '', '', '', 0, '', '')"));
    }
    addCsvPriceList(inst, 2);
}

// The wired program started over the two price lists of addPriceLists, its
// start-up settled; null when it did not start.
inline std::unique_ptr<Program> startOverPriceLists(WiredInstallation& inst)
{
    addPriceLists(inst);
    auto program = std::make_unique<Program>(inst.options());
    if (!program->start())
        return nullptr;
    processEventsFor(100);
    return program;
}

inline void selectPriceList(Form_main& form, const QString& name)
{
    auto* tree = control<QTreeWidget>(form, "TreeView1");
    ASSERT_NE(tree, nullptr);
    const QList<QTreeWidgetItem*> items = tree->findItems(name, Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1);
    tree->setCurrentItem(items.first());
    const QRect rect = tree->visualItemRect(items.first());
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, rect.center());
}

// Two suppliers with offers of long names, prices in the hundred thousands
// and stock texts as suppliers write them; a catalogue group with a good.
inline void addLongOffers(WiredInstallation& inst)
{
    db::Connection price = inst.priceDefaults();
    price.exec(QStringLiteral(
        "INSERT INTO AllPostavSetup (Id, Postavshik, Path, SheetCount, Valuta, PriceConversion, Dates, Obrab,"
        " PostavVisible) VALUES (1, 'Техносила-Опт', '', 1, 0, 1, 45000, '', 1),"
        " (2, 'Альфа', '', 1, 0, 1, 45000, '', 1)"));
    QStringList rows;
    for (int i = 0; i < 40; ++i) {
        const QString supplier = i % 2 ? QStringLiteral("Альфа") : QStringLiteral("Техносила-Опт");
        rows << QStringLiteral("('ART-%1-XL', 'Перфоратор аккумуляторный бесщёточный с набором буров и кейсом, модель %1',"
                               " %2, %3, %4, 'в наличии', '12 мес.', 'Makita', 'Япония', '%5')")
                    .arg(1000 + i)
                    .arg(12490.5 + i * 101.25, 0, 'f', 2)
                    .arg(13990.75 + i, 0, 'f', 2)
                    .arg(114990.25 + i, 0, 'f', 2)
                    .arg(supplier);
    }
    price.exec(QStringLiteral("INSERT INTO AllTovarPostav (Art, Tovar, Price, Pricemax, PriceOut, Sklad, Garant,"
                              " TextNoName, Description, Postavshik) VALUES ")
               + rows.join(u','));
    // The shop's own catalogue: one group with goods.
    price.exec(QStringLiteral("INSERT INTO Tovar_tree (Code, Parent, Pos, HCh_T, Picture, Comment, Nacen, Garant)"
                              " VALUES (1, 0, 1, 0, 5, 'Электроинструмент', 0, '')"));
    price.exec(QStringLiteral("INSERT INTO price_main (Code, Art, Kategor, Tovar, PriceBase, Nacen, Price_1, Dates,"
                              " Garant, Sale, SuperPrice) VALUES (11, 'PRF-18V', '1', 'Перфоратор аккумуляторный 18 В',"
                              " 12490.5, 15, 14364.08, 45000, '1 год', 0, 0)"));
}

inline void searchFor(Form_main& form, const QString& text)
{
    auto* find = findControl<QLineEdit>(&form, "Edit_Find");
    find->setText(text);
    QTest::keyClick(find, Qt::Key_Return);
    processEventsFor(100);
}

// Opens the goods card of the grid's first row as the user does: a click
// on the row, then a double click; true once the card shows.
inline bool openCardOfFirstRow(Form_main& form)
{
    auto* grid = findControl<QTableView>(&form, "DBGrid_Tovar");
    const QRect row = grid->visualRect(grid->model()->index(0, 1));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, row.center());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, row.center());
    return waitFor([&form] { return findControl<QWidget>(&form, "Panel_TovarViews")->isVisible(); }, 2000);
}

inline QSet<QWidget*> shownWindows()
{
    QSet<QWidget*> shown;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            shown << w;
    return shown;
}

inline QWidget* newWindow(const QSet<QWidget*>& before, const QString& name)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && !before.contains(w) && w->objectName() == name)
            return w;
    return nullptr;
}

inline void closeWindow(QWidget* window)
{
    if (auto* dialog = qobject_cast<QDialog*>(window))
        dialog->reject();
    else
        window->close();
}

// A command of a window: a menu item or a button, found by name.
inline void runCommand(QWidget& owner, const QString& name)
{
    for (QAction* action : owner.findChildren<QAction*>(name)) {
        if (action->menu())
            continue;
        ASSERT_TRUE(action->isEnabled()) << name.toStdString();
        action->trigger();
        return;
    }
    // A title label opens its rename window on a double click.
    if (auto* label = owner.findChild<QLabel*>(name)) {
        QTest::mouseDClick(label, Qt::LeftButton);
        return;
    }
    auto* button = owner.findChild<QAbstractButton*>(name);
    ASSERT_NE(button, nullptr) << name.toStdString();
    ASSERT_TRUE(button->isEnabled()) << name.toStdString();
    button->click();
}

// What is done in a window before it is looked at (a step that changes its
// layout), or a window opened from it, with the findings of both.
using WindowStep = std::function<QStringList(QWidget* window)>;

// Runs the command of `owner`, waits for the window it opens (modal or
// not), runs the step, checks the window and closes it; the findings, or
// why none could be made.
inline QStringList checkWindowOf(QWidget& owner, const QString& command, const QString& name, const WindowStep& step = {})
{
    const QSet<QWidget*> before = shownWindows();
    QStringList found;
    bool checked = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, &owner, [&] {
        QWidget* window = newWindow(before, name);
        if (!window || !window->windowHandle() || !window->windowHandle()->isExposed())
            return;
        poll.stop();
        processEventsFor(100);
        if (step) {
            found << step(window);
            processEventsFor(50);
        }
        found << textsCutIn(window);
        checked = true;
        closeWindow(window);
    });
    poll.start();
    runCommand(owner, command);
    waitFor([&] { return checked; }, 5000);
    poll.stop();
    if (!checked)
        found << command + QStringLiteral(": no window ") + name;
    processEventsFor(50);
    return found;
}

// A step: clicks a button of the window.
inline WindowStep clicking(const char* button)
{
    return [button](QWidget* window) {
        runCommand(*window, QLatin1String(button));
        return QStringList{};
    };
}

// A step: the window that a command of this window opens.
inline WindowStep opening(const char* command, const char* name, WindowStep then = {})
{
    return [command, name, then](QWidget* window) {
        return checkWindowOf(*window, QLatin1String(command), QLatin1String(name), then);
    };
}

struct Started {
    WiredInstallation inst;
    std::unique_ptr<Program> program;
    Form_main* form = nullptr;
};

// Eight suppliers offering the same cables at different prices: the
// goods grid has room for the price comparison chart beside it.
inline void addComparedOffers(WiredInstallation& inst)
{
    db::Connection price = inst.priceDefaults();
    fixRatesWithoutDownload(price);
    const QStringList suppliers = {"Альфа",  "Бета-Трейд", "Вектор",  "Гамма Плюс",
                                   "Дельта", "Энергия",    "Юнона-М", "Яхонт"};
    QStringList rows;
    for (int s = 0; s < suppliers.size(); ++s) {
        addPriceList(price, s + 1, suppliers.at(s), QStringLiteral("-"));
        for (int k = 0; k < 3; ++k)
            rows << QStringLiteral("('K-%1', 'Кабель %2 м', %3, %3, %3, '', '', '', '', '%4')")
                        .arg(s * 10 + k)
                        .arg(k + 1)
                        .arg(950 + 37 * ((s * 5 + k * 3) % 11))
                        .arg(suppliers.at(s));
    }
    price.exec(QStringLiteral("INSERT INTO AllTovarPostav (Art, Tovar, Price, Pricemax, PriceOut, Sklad, Garant,"
                              " TextNoName, Description, Postavshik) VALUES ")
               + rows.join(u','));
}

// The program started over one of the samples above.
inline std::unique_ptr<Started> startOver(const std::function<void(WiredInstallation&)>& addOffers)
{
    sheet::setDesktopOpeningEnabled(false);
    auto started = std::make_unique<Started>();
    addOffers(started->inst);
    started->inst.answer = true;
    started->program = std::make_unique<Program>(started->inst.options());
    if (!started->program->start())
        return nullptr;
    started->form = started->program->Form_main();
    processEventsFor(200);
    return started;
}

inline std::unique_ptr<Started> startOverLongOffers() { return startOver(addLongOffers); }

// Every panel of the supplier side open at once: the load queue, the
// supplier choice ("*"), its template editor ("...") and the box for a new
// template's name ("+").
inline void openSupplierPanels(Form_main& form)
{
    for (const char* button : {"ToolButton8", "SpeedButton_AllPostav", "BitBtn5", "BitBtn_TempAdd"})
        runCommand(form, QLatin1String(button));
}

// The own catalogue in the centre, its first group chosen.
inline void showCatalogue(Form_main& form)
{
    findControl<QTabWidget>(&form, "PageControl_AllTovar")->setCurrentIndex(1);
    auto* tree = findControl<QTreeWidget>(&form, "TreeView_Groups");
    ASSERT_GT(tree->topLevelItemCount(), 0);
    tree->setCurrentItem(tree->topLevelItem(0));
    processEventsFor(50);
}

// The settings panel, where its buttons are.
inline void showSettingsPanel(Form_main& form) { findControl<QAbstractButton>(&form, "ToolButton_Setup")->click(); }

} // namespace velmora::testing
