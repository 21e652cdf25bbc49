// How long the window's thread stops answering while the program runs its
// long operations as the windows start them. A 10 ms timer ticks on the main
// thread all the while; the latest a tick comes is the stall. One line per
// operation:
//
//   <operation> stall <ms> whole <ms>
//
// "whole" is the time from the start until the operation has ended. The
// goal is no stall above 100 ms. An operation whose work runs on a worker
// also prints `<operation>_on_window_thread`: the same work called on the
// window's thread, the plain baseline the worker is measured against.
//
//   main_thread_stalls [--offers N] [filter...]
//
// runs the operations whose name contains any filter (all without one) on
// generated inputs; nothing is kept. --offers sets the size of the large
// inputs (1000000 by default): the offers of the database the program
// starts on, the rows of the price list a queue run loads, the offers of
// the combined price the export run and the recalculation work on (ten a
// good, so a tenth as many goods).
//
// To add an operation: write a function `void name(Bench& bench)` below
// that builds its inputs (generated, in bench.folder(), unmeasured), then
// calls bench.measure(start, ended): `start` begins the operation as the
// window does (a click, a typed text, the program's start), `ended` tells
// when it is over; the events run meanwhile. Then add a line with its name
// and function to kOperations.
#include "app/program.h"
#include "catalogue/loading/form_data_load.h"
#include "catalogue/matching/form_auto_krit_post.h"
#include "catalogue/matching/matching_thread.h"
#include "app/velmora_application.h"
#include "output/export/export_run.h"
#include "output/pricing/recalc_min_prices.h"
#include "platform/db/connection.h"
#include "storage/schema.h"
#include "storage/settings_store.h"
#include "suppliers/currency/currency_panel.h"
#include "suppliers/currency/rate_refresh.h"
#include "suppliers/currency/rate_settings.h"
#include "suppliers/currency/reprice.h"
#include "suppliers/loader/load_queue_panel.h"
#include "offer_generator.h"
#include "../catalogue_generator.h"
#include "../../tests/currency/local_http_server.h"
#include "platform/db/day_numbers.h"
#include "platform/spreadsheet/handover.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <random>

using namespace velmora;

namespace {

// The lateness of a 10 ms timer on the main thread.
class StallProbe {
public:
    StallProbe()
    {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(kTickMs);
        QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
    }

    void start()
    {
        worstMs_ = 0;
        since_.start();
        timer_.start();
    }
    void stop()
    {
        tick();
        timer_.stop();
    }
    double worstMs() const { return worstMs_; }

private:
    static constexpr int kTickMs = 10;

    void tick()
    {
        worstMs_ = std::max(worstMs_, since_.nsecsElapsed() / 1e6 - kTickMs);
        since_.restart();
    }

    QTimer timer_;
    QElapsedTimer since_;
    double worstMs_ = 0;
};

class Bench {
public:
    explicit Bench(int offers) : offers_(offers)
    {
        // A rate feed that takes every request and never answers: each
        // waits out its timeout.
        feed_.setRoute(QStringLiteral("/"), {200, {}, testing::LocalHttpServer::Mode::Hang});
    }

    int offers() const { return offers_; }
    QString folder() const { return folder_->path() + u'/'; }
    // A fresh folder for the next operation's inputs.
    void beginOperation(const char* name)
    {
        name_ = name;
        folder_ = std::make_unique<QTemporaryDir>();
    }

    // Starts the probe, runs `start`, then the events until `ended` holds
    // (at most `limitMs`); prints the operation's line.
    void measure(const std::function<void()>& start, const std::function<bool()>& ended, int limitMs = 600000)
    {
        StallProbe probe;
        QElapsedTimer whole;
        whole.start();
        probe.start();
        start();
        while (!ended() && whole.elapsed() < limitMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        probe.stop();
        const bool finished = ended();
        std::printf("%s%s stall %.0f whole %.0f%s\n", name_, suffix_, probe.worstMs(), whole.nsecsElapsed() / 1e6,
                    finished ? "" : " (not ended)");
        std::fflush(stdout);
    }

    // The baseline line: `work` done at once on the window's thread.
    void measureOnWindowThread(const std::function<void()>& work)
    {
        suffix_ = "_on_window_thread";
        measure(work, [] { return true; });
        suffix_ = "";
    }

    // A price database of `offers` generated offers, 40 % of them quoted in
    // foreign currencies and priced at the stored rates, made once per run
    // and copied for each operation.
    QString largePriceDatabase()
    {
        return priceDatabaseMadeOnce(largeDatabase_, [this](db::Connection& priceDb) {
            search::bench::generateOffers(priceDb, offers_, 40, 20240305, true);
            rate_settings::storeRate(priceDb, CurrencyUSD, 90);
            rate_settings::storeRate(priceDb, CurrencyEUR, 100);
            RepriceForeignGoods(priceDb, StoredCurrencyRates(priceDb).table, PriceRounding{});
        });
    }

    // The own catalogue of a tenth of `offers` goods in 2,000 groups over
    // three levels, each good with ten offers of the combined price from
    // ten suppliers whose lists are of today: the input of the export run
    // and of the minimum-price recalculation. Made once per run.
    QString cataloguePriceDatabase()
    {
        return priceDatabaseMadeOnce(catalogueDatabase_, [this](db::Connection& priceDb) {
            constexpr int kOffersPerGood = 10;
            bench::generateCatalogue(priceDb, std::max(1, offers_ / kOffersPerGood), 2000);
            bench::addCombinedPriceOffers(priceDb, kOffersPerGood);
            const qint64 today = db::dayNumber(QDate::currentDate());
            db::Transaction transaction(priceDb);
            db::Statement supplier = priceDb.prepare(QStringLiteral(
                "INSERT INTO postavshik (Postavshik, Obrab, Dates, Obrab_Def) VALUES (?1, 'True', ?2, 'True')"));
            for (int k = 1; k <= kOffersPerGood; ++k) {
                supplier.bindText(1, QStringLiteral("Поставщик %1").arg(k)).bindInt(2, today);
                supplier.execute();
                supplier.reset();
            }
            db::Statement dated = priceDb.prepare(QStringLiteral("UPDATE svod SET Dates = ?1"));
            dated.bindInt(1, today).execute();
            transaction.commit();
        });
    }

    // An installation whose data folder already holds its databases (a
    // start that is not the first): `priceDatabase` as PRICE.vdb, the
    // bench's user its administrator. The feed is the silent one.
    ProgramOptions installation(const QString& priceDatabase)
    {
        const QString program = folder() + QStringLiteral("program/");
        const QString data = folder() + QStringLiteral("data/");
        QDir().mkpath(program);
        QDir().mkpath(data);
        createPriceDatabase(program + QStringLiteral("PRICE.vdb"));
        createOrderDatabase(program + QStringLiteral("BaseZakaz.vdb"));
        QFile::copy(program + QStringLiteral("BaseZakaz.vdb"), data + QStringLiteral("BaseZakaz.vdb"));
        QFile::copy(priceDatabase, data + QStringLiteral("PRICE.vdb"));
        QFile ini(program + QStringLiteral("SetupUser.ini"));
        if (ini.open(QIODevice::WriteOnly))
            ini.write("[SetupUsers]\r\nUserAdminName=bench\r\n");
        ini.close();
        qputenv("VELMORA_RATES_BASE_URL", feed_.baseUrl().toUtf8());

        ProgramOptions options;
        options.folders = {program, data, QStringLiteral("bench")};
        options.interactive = false;
        options.dialogs.message = [](const QString&) {};
        options.dialogs.confirm = [](const QString&) { return false; };
        return options;
    }

private:
    // PRICE.vdb in `folder`, made and filled by `fill` on the first call
    // and checkpointed, so that copies of the file are whole.
    static QString priceDatabaseMadeOnce(std::unique_ptr<QTemporaryDir>& folder,
                                         const std::function<void(db::Connection&)>& fill)
    {
        if (!folder) {
            folder = std::make_unique<QTemporaryDir>();
            const QString path = folder->filePath(QStringLiteral("PRICE.vdb"));
            createPriceDatabase(path);
            db::Connection priceDb(path);
            fill(priceDb);
            priceDb.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        }
        return folder->filePath(QStringLiteral("PRICE.vdb"));
    }

    const int offers_;
    const char* name_ = "";
    const char* suffix_ = "";
    std::unique_ptr<QTemporaryDir> folder_;
    std::unique_ptr<QTemporaryDir> largeDatabase_;
    std::unique_ptr<QTemporaryDir> catalogueDatabase_;
    testing::LocalHttpServer feed_;
};

// A generated price list of `count` lines, `line(1)` ... `line(count)`,
// written a megabyte at a time; false when the file cannot be made.
bool writeLines(const QString& path, int count, const std::function<QByteArray(int n)>& line)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray lines;
    for (int n = 1; n <= count; ++n) {
        lines += line(n);
        if (lines.size() > (1 << 20)) {
            file.write(lines);
            lines.clear();
        }
    }
    file.write(lines);
    return true;
}

// A worker whose run is called on the window's thread, for the baselines.
template <typename Worker>
struct OnWindowThread : Worker {
    using Worker::Worker;
    using Worker::run;
};

template <typename T>
T* windowChild(Program& program, const char* name = nullptr)
{
    return name ? program.Form_main()->findChild<T*>(QLatin1String(name)) : program.Form_main()->findChild<T*>();
}

bool currencyIdle(Program& program)
{
    auto* panel = windowChild<CurrencyPanel>(program);
    auto* timer = windowChild<QTimer>(program, "Timer_ValutaKursUpdate");
    return panel && !panel->repricingRunning() && !(timer && timer->isActive());
}

// Starts the program and runs its events until its rates are settled.
void startIdle(Program& program)
{
    program.start();
    while (!currencyIdle(program))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// The program starts on a database of many offers while the rate feed does
// not answer: ended when the window is up and idle (the feed still silent).
void startupSilentFeed(Bench& bench)
{
    const ProgramOptions options = bench.installation(bench.largePriceDatabase());
    std::optional<Program> program;
    bench.measure(
        [&] {
            program.emplace(options);
            program->start();
        },
        [&] { return program->Form_main() && program->Form_main()->isVisible() && currencyIdle(*program); });
}

// A rate typed into the dollar's field re-prices every foreign offer after
// the re-pricing timer's 1500 ms.
void rateChangeReprice(Bench& bench)
{
    Program program(bench.installation(bench.largePriceDatabase()));
    startIdle(program);
    auto* dollar = windowChild<QLineEdit>(program, "Edit_Dollar");
    bench.measure([&] { dollar->setText(QStringLiteral("91,5")); },
                  [&] { return currencyIdle(program); });
}

// A queue run of one price list of many rows quoted in dollars; the dollar
// is typed anew during the run, so its offers are re-priced after it.
void queueRunReprice(Bench& bench)
{
    const QString csv = bench.folder() + QStringLiteral("Бета.csv");
    if (!writeLines(csv, bench.offers(), [](int n) {
            return "B" + QByteArray::number(n) + ";Item " + QByteArray::number(n) + ";"
                   + QByteArray::number(1 + n % 997) + "." + QByteArray::number(n % 100) + "\r\n";
        }))
        return;
    const QString price = bench.folder() + QStringLiteral("PRICE.vdb");
    createPriceDatabase(price);
    {
        db::Connection priceDb(price);
        rate_settings::storeRate(priceDb, CurrencyUSD, 90);
        db::Statement list = priceDb.prepare(QStringLiteral(
            "INSERT INTO AllPostavSetup (Id, Postavshik, Path, SheetCount, Obrab, PostavVisible, Dates,"
            " PriceConversion, Valuta) VALUES (1, 'Бета', ?1, 1, '', 1, 0, 1, 0)"));
        list.bindText(1, csv).execute();
        priceDb.exec(QStringLiteral(
            "INSERT INTO AllPostavPage (Postavshik, SheetName, Column_art, Column_Tovar, Column_Price,"
            " Column_Pricemax, Column_Sklad, Column_Garant, Column_Description, Column_TextNoName, Obrab, Nacen,"
            " Valuta, PriceSet, TovarPrefiks) VALUES ('Бета', 'Бета', 1, 2, 3, 0, 0, 0, 0, 0, '', 0, 0, 0, '')"));
    }
    ProgramOptions options = bench.installation(price);
    {
        db::Connection orderDb(options.folders.dataFolder + QStringLiteral("BaseZakaz.vdb"));
        WriteSetting(orderDb, QStringLiteral("AutoExportPrice"), QStringLiteral("TypeBoolean"), QStringLiteral("False"));
    }
    Program program(options);
    startIdle(program);
    auto* queue = windowChild<loader::LoadQueuePanel>(program);
    auto* button = windowChild<QPushButton>(program, "Button_LoadPrice");
    auto* dollar = windowChild<QLineEdit>(program, "Edit_Dollar");
    bool typed = false;
    bench.measure([&] { button->click(); },
                  [&] {
                      if (!typed && queue->isLoadRunning()) {
                          dollar->setText(QStringLiteral("92"));
                          typed = true;
                      }
                      return typed && !queue->isLoadRunning() && currencyIdle(program);
                  });
}

// The matching's inputs: a remainder of 100,000 items of 50 suppliers and
// the automatic matching bench's catalogue (30,000 goods in 600 groups with
// their criteria), and the price database they are in; with a supplier
// of the older loading windows whose price list is `priceList`.
constexpr int kMatchingItems = 100000;

QString matchingDatabase(Bench& bench, const QString& priceList = QString())
{
    const QString price = bench.folder() + QStringLiteral("PRICE.vdb");
    createPriceDatabase(price);
    db::Connection priceDb(price);
    db::Transaction transaction(priceDb);
    search::bench::fillRemainder(priceDb, kMatchingItems, 50);
    search::bench::fillMatchingCatalogue(priceDb, 30000, 600, 1000);
    if (!priceList.isEmpty()) {
        db::Statement supplier = priceDb.prepare(QStringLiteral(
            "INSERT INTO postavshik (Postavshik, Path, Column_art, Column_Tovar, Column_Price, Column_Pricemax,"
            " Column_Garant, Column_Sklad, Sheet, Art_obrab, Obrab, Dates, Obrab_Def)"
            " VALUES ('Загрузка', ?1, 1, 2, 3, 0, 0, 0, 1, 'false', 'True', 45000, 'True')"));
        supplier.bindText(1, priceList).execute();
    }
    transaction.commit();
    return price;
}

// The automatic matching of the remainder over all groups, started by the
// run window's button; ended when the window has closed for the review.
void automaticMatching(Bench& bench)
{
    Program program(bench.installation(matchingDatabase(bench)));
    startIdle(program);
    auto* run = windowChild<catalogue::Form_AutoKritPost>(program);
    run->show();
    auto* button = run->findChild<QPushButton*>(QStringLiteral("Button_AutoKritRun"));
    bench.measure([&] { button->click(); }, [&] { return !run->running() && !run->isVisible(); });

    catalogue::MatchingThreadRun all;
    all.pricePath = bench.folder() + QStringLiteral("data/PRICE.vdb");
    OnWindowThread<catalogue::MatchingThread> baseline(all);
    bench.measureOnWindowThread([&] { baseline.run(); });
}

// The older loading window's queue: one supplier's price list of 100,000
// rows of goods names (UTF-8) loaded into that remainder with the
// automatic matching after it, then the minimum prices of all goods
// recalculated; started by "Начать загрузку !", ended when the window's
// controls are back.
void olderLoadingQueue(Bench& bench)
{
    const QString csv = bench.folder() + QStringLiteral("Загрузка.csv");
    std::mt19937 rng(20240611);
    if (!writeLines(csv, kMatchingItems, [&rng](int n) {
            QString brand;
            return "Z" + QByteArray::number(n) + ";" + search::bench::goodsName(rng, brand).toUtf8() + ";"
                   + QByteArray::number(1 + n % 997) + "," + QByteArray::number(n % 100) + "\r\n";
        }))
        return;
    Program program(bench.installation(matchingDatabase(bench, csv)));
    startIdle(program);
    auto* load = windowChild<catalogue::Form_DataLoad>(program);
    load->show();
    auto* supplier = load->findChild<QComboBox*>(QStringLiteral("ComboBox_Postav"));
    supplier->setCurrentIndex(0);
    emit supplier->activated(0);
    load->findChild<QCheckBox*>(QStringLiteral("CheckBox_AutoKrit"))->setChecked(true);
    auto* start = load->findChild<QPushButton*>(QStringLiteral("Button_Zagruz"));
    bench.measure([&] { start->click(); }, [&] { return !load->running(); });

    catalogue::DataLoadRun queue;
    queue.pricePath = bench.folder() + QStringLiteral("data/PRICE.vdb");
    queue.entries = load->queue();
    queue.withCriteria = true;
    queue.recalc = [](db::Connection& priceDb, Progress* progress) {
        output::RecalcRequest request;
        request.today = QDate::currentDate();
        return output::recalcReportText(output::RecalcMinPrices(priceDb, {}, request, progress));
    };
    OnWindowThread<catalogue::DataLoadThread> baseline(queue);
    bench.measureOnWindowThread([&] { baseline.run(); });
}

// A modal window of the menu "Экспорт" opened by its item; once it is up,
// `press` presses its button. Ended when the window has closed itself at
// the end of its run.
void measureMenuWindow(Bench& bench, Program& program, const char* item, const char* window,
                       const std::function<void(QDialog*)>& press)
{
    auto* action = windowChild<QAction>(program, item);
    bool closed = false;
    bench.measure(
        [&] {
            QTimer::singleShot(0, program.Form_main(), [&] { press(windowChild<QDialog>(program, window)); });
            action->trigger(); // the window's own loop, until it closes
            closed = true;
        },
        [&] { return closed; });
}

// Connections of their own to the databases a program of the bench's
// installation works on, for the baselines.
struct ProgramDatabases {
    explicit ProgramDatabases(Bench& bench)
        : price(bench.folder() + QStringLiteral("data/PRICE.vdb")),
          order(bench.folder() + QStringLiteral("data/BaseZakaz.vdb"))
    {
    }
    db::Connection price;
    db::Connection order;
};

// The program started on the generated catalogue, idle.
std::unique_ptr<Program> startOnCatalogue(Bench& bench)
{
    const ProgramOptions options = bench.installation(bench.cataloguePriceDatabase());
    QFile::copy(QStringLiteral(VELMORA_PROGRAM_DIR "/Price-List.xlsx"),
                options.folders.programFolder + QStringLiteral("Price-List.xlsx"));
    auto program = std::make_unique<Program>(options);
    startIdle(*program);
    return program;
}

// "Экспорт" with every switch on: the recalculation, Price_Out, price.dbf,
// the managers' database, the price list and the catalogue workbook.
void exportRun(Bench& bench)
{
    sheet::setDesktopOpeningEnabled(false);
    const std::unique_ptr<Program> program = startOnCatalogue(bench);
    measureMenuWindow(bench, *program, "ExportOut", "Form_Export", [](QDialog* window) {
        for (QCheckBox* box : window->findChildren<QCheckBox*>())
            box->setChecked(true);
        window->findChild<QPushButton*>(QStringLiteral("Button_Export"))->click();
    });

    output::ExportRunInput input;
    input.programFolder = bench.folder() + QStringLiteral("program/");
    input.today = QDate::currentDate();
    input.switches = {true, true, true, true, true};
    bench.measureOnWindowThread([&] {
        ProgramDatabases databases(bench);
        output::RunExport(databases.price, databases.order, input);
    });
}

// "Пересчет минимальных цен" for all goods: "Пересчитать цены".
void minPriceRecalc(Bench& bench)
{
    const std::unique_ptr<Program> program = startOnCatalogue(bench);
    measureMenuWindow(bench, *program, "MinPrice", "Form_MinPrice", [](QDialog* window) {
        window->findChild<QPushButton*>(QStringLiteral("Button_Recalc"))->click();
    });

    output::RecalcRequest request;
    request.resetSupplierTicks = false;
    request.today = QDate::currentDate();
    bench.measureOnWindowThread([&] {
        ProgramDatabases databases(bench);
        SettingsStore settings(databases.order);
        output::RecalcMinPrices(databases.price, output::readMinPriceSettings(settings, 2, QString()), request);
    });
}

struct Operation {
    const char* name;
    void (*run)(Bench&);
};

const Operation kOperations[] = {
    {"startup_silent_feed", startupSilentFeed},
    {"queue_run_with_reprice", queueRunReprice},
    {"rate_change_reprice", rateChangeReprice},
    {"automatic_matching_100k", automaticMatching},
    {"older_loading_queue_100k", olderLoadingQueue},
    {"export_run", exportRun},
    {"min_price_recalc", minPriceRecalc},
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    VelmoraApplication app(argc, argv);
    QStringList filters = QCoreApplication::arguments().mid(1);
    int offers = 1000000;
    if (const qsizetype at = filters.indexOf(QStringLiteral("--offers")); at >= 0 && at + 1 < filters.size()) {
        offers = std::max(1, filters.at(at + 1).toInt());
        filters.remove(at, 2);
    }

    Bench bench(offers);
    for (const Operation& operation : kOperations) {
        const QString name = QString::fromLatin1(operation.name);
        if (!filters.isEmpty()
            && std::none_of(filters.cbegin(), filters.cend(), [&](const QString& f) { return name.contains(f); }))
            continue;
        bench.beginOperation(operation.name);
        operation.run(bench);
    }
    return 0;
}
