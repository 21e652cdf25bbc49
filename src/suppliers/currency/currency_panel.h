#pragma once

#include "background_job.h"
#include "currency_table.h"
#include "rate_feed.h"
#include "rate_refresh.h"

#include "platform/db/connection.h"
#include "suppliers/pricing.h"

#include <QByteArray>
#include <QLocale>
#include <QWidget>

#include <array>
#include <functional>
#include <map>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTimer;

namespace velmora {

// The currency controls of the main window's settings area: display
// currency, download switch, rate source and the four rate edits, with the
// one-shot re-pricing timer. It owns the in-memory currency table; others
// read it through currencyTable() (the loader copies it per load).
//
// Nothing here waits on the network or on the offers: a refresh shows the
// stored rates at once and downloads the source's feed on a worker thread,
// taking its rates when they arrive; re-pricing runs on another worker with
// a connection of its own, reporting progress in the status bar. Both
// workers hand their results to this panel through queued calls.
//
// Until the first RefreshCurrencyRates the panel counts as refreshing, so
// nothing the start-up writes into its controls acts.
class CurrencyPanel : public QWidget {
    Q_OBJECT
public:
    // Feeds as RateFeedOptions::fromEnvironment() gives them.
    explicit CurrencyPanel(db::Connection& priceDb, QWidget* parent = nullptr);
    CurrencyPanel(db::Connection& priceDb, RateFeedOptions options, QWidget* parent = nullptr);
    // Stops the workers (a re-pricing under way is rolled back) and waits
    // for them.
    ~CurrencyPanel() override;

    const CurrencyTable& currencyTable() const { return table_; }
    bool ratesRefreshRunning() const { return refreshRunning_; }
    const QByteArray& lastFeedText() const { return lastFeedText_; }
    bool ratesUnconfirmed() const { return ratesUnconfirmed_; }
    // A feed download or a re-pricing is under way or waiting.
    bool downloadRunning() const;
    bool repricingRunning() const;

    // Only the administrator changes the rate source and display currency,
    // and only the administrator's program re-prices the goods.
    void setAdministrator(bool administrator);
    // Read before every re-pricing (SetupUser.ini DegreePricePostav and the
    // Ormita switch); 2 places when not set.
    void setRoundingProvider(std::function<PriceRounding()> provider);
    // Replaces the HTTP download (tests); called on the download's thread.
    void setFeedFetcher(RateFeedFetcher fetch);
    // The locale whose decimal separator the rate edits use.
    void setEditLocale(const QLocale& locale);
    // Runs on the re-pricing's own connection before it starts (tests give
    // it a page limit to play a full disk).
    void setRepricingConnectionSetup(std::function<void(db::Connection&)> setup);

    // How long the main window waits for the price database's write lock
    // before it leaves a write for the next tick of the re-pricing timer.
    static constexpr int kLockWaitMs = 10;
    // How long the re-pricing's worker waits for it (a load holding it).
    static constexpr int kRepricingLockWaitMs = 2000;

public slots:
    // Shows the stored rates at once and, when downloading is on, fetches
    // the source's feed in the background (one download at a time: a
    // refresh for the source already being fetched waits for that one).
    void RefreshCurrencyRates();
    // Stores the typed rates still waiting and re-prices the goods in the
    // background. While another connection (a running load) holds the write
    // lock it leaves the work to the next tick of the timer, so the prices
    // follow once the load commits.
    void RepriceForeignGoods();
    // Re-prices only when the offers are not recorded as priced at the
    // current rates (a re-pricing that failed, or one never done): once at
    // start-up and after a load run.
    void RepriceIfDue();

signals:
    // Text for the main window's status bar.
    void statusMessage(const QString& text);
    // A re-pricing failed: the text for a message window (the prices are
    // all as before, and it is tried again at the next chance).
    void repricingFailed(const QString& message);
    // "Цена (" + display code + ")": the title of the goods grid's PriceOut
    // column.
    void priceColumnTitleChanged(const QString& title);
    // Prices in AllTovarPostav changed: the search should run again.
    void goodsRepriced();
    // A rate edit was typed into (decides whether the price-list settings
    // file is written at close).
    void priceListSettingsChanged();
    // The table was rebuilt or a rate changed.
    void currencyTableChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum RateRow { RowDollar, RowEvro, RowGrivna, RowBYR, RowCount };
    struct RepricingRequest {
        CurrencyTable table;
        PriceRounding rounding;
        bool onlyWhenDue = false;
    };
    struct RepricingOutcome;

    void buildControls();
    void Timer_ValutaKursUpdateTimer();
    void CheckBox_ValutaKursClick(bool checked);
    void ComboBox_ValutaSiteChange(int index);
    void ComboBox_ValutaNameChange(int index);
    void rateEditChanged(int row);
    void showRates();
    void armRepricing();
    // A load holds the write lock: says so and tries again on the timer.
    void repriceAfterLoad();
    bool storePendingRates();
    int currencyOfRow(int row) const;

    void startDownload(int source);
    void takeDownload(quint64 generation, const RateRefreshResult& result, const QString& error);
    void requestRepricing(RepricingRequest request);
    void startRepricing(const RepricingRequest& request);
    void takeRepricing(const RepricingOutcome& outcome);

    db::Connection& priceDb_;
    RateFeedOptions options_;
    RateFeedFetcher fetch_; // none: HTTP
    std::function<PriceRounding()> rounding_;
    std::function<void(db::Connection&)> repricingSetup_;
    QLocale locale_;

    CurrencyTable table_;
    std::array<int, 2> lowerRows_{CurrencyBYN, CurrencyUAH};
    QByteArray lastFeedText_;
    // The last download failed: the shown rates are the stored ones (1 for
    // a currency never downloaded), and the edits say so.
    bool ratesUnconfirmed_ = false;
    // Typed rates not stored yet, by currency index (the lock was held).
    struct PendingRate {
        double rate;
        QString extraSetting;
    };
    std::map<int, PendingRate> pendingRates_;
    bool refreshRunning_ = true;
    bool administrator_ = false;

    // The download under way: the source it fetches, and the number that
    // tells its result from one of an earlier download; a refresh for
    // another source while it runs downloads again after it.
    BackgroundJob* download_ = nullptr;
    int downloadSource_ = RateSourceNone;
    quint64 downloadGeneration_ = 0;
    bool downloadAgain_ = false;
    // The re-pricing under way (or the last one), and the one asked for
    // meanwhile.
    BackgroundJob* repricing_ = nullptr;
    RepricingRequest currentRepricing_;
    std::optional<RepricingRequest> nextRepricing_;

    QComboBox* valutaName_ = nullptr;
    QCheckBox* valutaKurs_ = nullptr;
    QComboBox* valutaSite_ = nullptr;
    std::array<QLineEdit*, RowCount> edits_{};
    std::array<QLabel*, RowCount> labels_{};
    QTimer* repriceTimer_ = nullptr;
};

} // namespace velmora
