// The shop upload of the menu "Экспорт" in the running program: it runs
// beside the window, whose events go on, and "Отмена" in the wait window
// leaves the shop's tables as they were.
#include "app_environment.h"
#include "app_test_support.h"
#include "mariadb_server.h"
#include "wired_installation.h"

#include "app/form_main.h"
#include "app/form_progress.h"
#include "app/program.h"
#include "output/shop_upload/shop_upload.h"
#include "platform/odbc/data_source.h"

#include <QAction>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <signal.h>

using namespace velmora;
using namespace velmora::testing;

namespace {

TEST(WiredShopUpload, TheUploadRunsBesideTheWindowAndStopsOnCancel)
{
    test::MariaDbServer server;
    server.createDatabase(QStringLiteral("shop"));
    const auto shopTables = [&server] { return server.clientQuery(QStringLiteral("SHOW TABLES"), QStringLiteral("shop")); };

    WiredInstallation inst;
    {
        db::Connection priceDb = inst.priceDefaults();
        priceDb.exec(QStringLiteral("INSERT INTO Tovar_tree (Code, Parent, Pos, HCh_T, Picture, Comment, Nacen, Garant) "
                                    "VALUES (1, 0, 1, 0, 0, 'Чайники', 0, '')"));
        db::Statement path = priceDb.prepare(QStringLiteral("UPDATE parametr SET Path = ?1 WHERE Id = 6"));
        path.bindText(1, QStringLiteral("DRIVER=%1;SERVER=127.0.0.1;PORT=%2;DATABASE=shop")
                             .arg(odbc::MariaDbDriverPath())
                             .arg(server.port()));
        path.execute();
    }
    Program program(inst.options());
    ASSERT_TRUE(program.start());
    Form_main& form = *program.Form_main();
    ASSERT_TRUE(waitUntilStarted(form));
    auto* upload = form.findChild<QAction*>("MySQL_Updait");
    ASSERT_NE(upload, nullptr);

    inst.messages.clear();
    upload->trigger();
    EXPECT_EQ(inst.messages, QStringList{output::shopUploadDoneMessage()});
    ASSERT_EQ(shopTables(), QStringLiteral("parametr\nprice_main\nsvod\ntovar_tree\n"));
    const QString before = server.clientQuery(QStringLiteral("SELECT Comment FROM tovar_tree"), QStringLiteral("shop"));

    // The server does not answer: the upload waits for it on its worker.
    // Meanwhile a timer of the window goes on ticking, the wait window
    // offers "Отмена", and pressing it stops the upload once the server is
    // back.
    ASSERT_EQ(::kill(pid_t(server.pid()), SIGSTOP), 0);
    struct GoOn {
        qint64 pid;
        ~GoOn() { ::kill(pid_t(pid), SIGCONT); }
    } goOn{server.pid()};
    inst.messages.clear();
    int ticks = 0;
    bool ticking = false;
    bool cancelShown = false;
    QTimer::singleShot(0, &form, [&] {
        auto* wait = form.findChild<Form_Progress*>();
        QPushButton* cancel = wait ? wait->Button_Cancel() : nullptr;
        cancelShown = wait && wait->isVisible() && cancel && cancel->isVisible();
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
        tick.start(10);
        // Blocked, the window would not tick at all until the server answered.
        ticking = waitFor([&] { return ticks >= 20; }, 10000);
        tick.stop();
        if (cancel)
            cancel->click();
        ::kill(pid_t(server.pid()), SIGCONT);
    });
    upload->trigger();

    EXPECT_TRUE(cancelShown);
    EXPECT_TRUE(ticking) << ticks << " ticks while the server was stopped";
    EXPECT_EQ(inst.messages, QStringList{output::shopUploadCancelledMessage()});
    EXPECT_EQ(shopTables(), QStringLiteral("parametr\nprice_main\nsvod\ntovar_tree\n"));
    EXPECT_EQ(server.clientQuery(QStringLiteral("SELECT Comment FROM tovar_tree"), QStringLiteral("shop")), before);
    auto* wait = form.findChild<Form_Progress*>();
    ASSERT_NE(wait, nullptr);
    EXPECT_FALSE(wait->isVisible());
    EXPECT_FALSE(wait->Button_Cancel()->isVisible());
    form.close();
}

} // namespace
