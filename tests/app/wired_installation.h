#pragma once

#include "app/program.h"
#include "app_test_support.h"
#include "suppliers/currency/currency_panel.h"
#include "suppliers/loader/load_queue_panel.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QPushButton>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

namespace velmora::testing {

// An installation whose default price database already holds what a case
// needs; the program copies it into the fresh data folder at its start.
struct WiredInstallation : Installation {
    QStringList messages;
    QStringList questions;
    bool answer = false;
    // When set, the answer to each question; else `answer`.
    std::function<bool(const QString& question)> answerFor;

    db::Connection priceDefaults() { return db::Connection(program + QStringLiteral("PRICE.vdb")); }

    ProgramOptions options(const QString& user = QStringLiteral("anna"))
    {
        ProgramOptions o;
        o.folders = {program, data, user};
        o.dialogs.message = [this](const QString& text) { messages << text; };
        o.dialogs.confirm = [this](const QString& text) {
            questions << text;
            return answerFor ? answerFor(text) : answer;
        };
        o.dialogs.openFileName = [](QWidget*, const QString&) { return QString(); };
        o.interactive = false;
        return o;
    }
};

// Waits until the started program is at rest: its main window has run the
// steps of its first show, which the show queues, and the rates' download
// and the re-pricing those steps started on workers have ended. What a
// case drives is in place then, and no worker holds the price database.
inline bool waitUntilStarted(const Form_main& form, int ms = 10000)
{
    const auto* rates = form.findChild<CurrencyPanel*>();
    return waitFor(
        [&form, rates] {
            return form.firstShowDone() && (!rates || (!rates->downloadRunning() && !rates->repricingRunning()));
        },
        ms);
}

// Waits until the load queue panel has no run going on: its thread has
// ended and the panel has done its end-of-run steps (the button, the goods
// shown again). The button's caption alone turns back a moment earlier,
// with the run's last status.
inline bool waitForLoadRunEnd(QWidget& form, int ms = 60000)
{
    const auto* panel = form.findChild<loader::LoadQueuePanel*>();
    return panel && waitFor([panel] { return !panel->isLoadRunning(); }, ms);
}

// Runs `drive` on the modal window `name` (a child of the main window)
// once `open` has shown it, then closes it.
template <typename Window>
void driveModal(QWidget& form, const char* name, const std::function<void()>& open,
                const std::function<void(Window*)>& drive)
{
    bool driven = false;
    QTimer::singleShot(0, &form, [&] {
        // A failed check inside `drive` returns from it; the window closes
        // all the same, so the test goes on.
        auto* window = form.findChild<Window*>(QLatin1String(name));
        EXPECT_NE(window, nullptr) << name;
        if (!window)
            return;
        EXPECT_TRUE(window->isVisible()) << name;
        drive(window);
        driven = true;
        window->close();
    });
    open();
    EXPECT_TRUE(driven) << name;
}

// The export run as a user starts it from the menu: the window's switches
// ticked for the names in `on` only, "Экспорт" pressed, and the run waited
// for until the window closes itself.
inline void runExportWindow(QWidget& form, const QStringList& on)
{
    driveModal<QDialog>(
        form, "Form_Export", [&form] { form.findChild<QAction*>(QStringLiteral("ExportOut"))->trigger(); },
        [&on](QDialog* window) {
            for (const char* name : {"CheckBox_Price", "CheckBox_DBF", "CheckBox_Access", "CheckBox_Excel",
                                     "CheckBox_KatExcel"})
                window->findChild<QCheckBox*>(QLatin1String(name))->setChecked(on.contains(QLatin1String(name)));
            window->findChild<QPushButton*>(QStringLiteral("Button_Export"))->click();
            EXPECT_TRUE(waitFor([window] { return !window->isVisible(); }, 60000)) << "the run did not end";
        });
}

} // namespace velmora::testing
