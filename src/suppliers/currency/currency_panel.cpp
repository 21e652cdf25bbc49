/*
 * Keeps the currency rates panel: four rate edits, the display currency, and the download switch
 * and source, all read from and written to the price database. RefreshCurrencyRates reads the
 * stored table and settings, refills the controls and starts or cancels a rate download on one
 * BackgroundJob. takeDownload takes that result back on the window thread, and changed rates arm a
 * single-shot timer. The timer's RepriceForeignGoods first stores rates typed into pendingRates_,
 * then queues a re-pricing on a second BackgroundJob, and takeRepricing reports it.
 * refreshRunning_ mutes the change handlers while the code itself refills the edits, and
 * downloadGeneration_ drops downloads that a later refresh has replaced.
 */
#include "currency_panel.h"

#include "rate_entry.h"
#include "rate_settings.h"
#include "reprice.h"

#include "storage/value_helpers.h"

#include "platform/db/db_error.h"
#include "platform/db/db_error_text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include <algorithm>
#include <optional>

namespace velmora {
namespace {

// Indexed by row, like kLabelNames and kExtraSettings, so the three arrays must keep one row
// order.
const char* const kEditNames[] = {"Edit_Dollar", "Edit_Evro", "Edit_Grivna", "Edit_BYR"};
const char* const kLabelNames[] = {"Label29", "Label_Evro", "Label_UAH", "Label_BYR"};
// The old names of the lower two edits' settings, still written beside
// the rate setting of the currency they show.
const char* const kExtraSettings[] = {"", "", "KursValuta_Grivna", "KursValuta_BYR"};

// A re-pricing shorter than this shows no progress, only its outcome.
constexpr qint64 kQuietRepricingMs = 300;

// A failure in the user's words (for the status bar), and the engine's own
// text for a detail line of a message (empty when the words are the
// program's own).
struct FailureText {
    QString cause;
    QString detail;
};

// Splits at the first '\r'. For "Reason\rengine text" the cause is "Reason" and the detail is
// "engine text"; a text without '\r' gives an empty detail.
FailureText failureText(const std::exception& error)
{
    // The reason first, then on a line of its own the engine's words.
    const QString text = db::userErrorText(error);
    return {text.section(u'\r', 0, 0), text.section(u'\r', 1)};
}

} // namespace

// Built on the worker thread and handed to takeRepricing by value in a queued call. onlyWhenDue is
// copied from the request so the report can stay quiet after a start-up check that changed
// nothing.
struct CurrencyPanel::RepricingOutcome {
    enum Kind { Done, UpToDate, Stopped, LockHeld, Failed };
    Kind kind = Done;
    bool onlyWhenDue = false;
    RepriceResult result;
    FailureText failure;
};

CurrencyPanel::CurrencyPanel(db::Connection& priceDb, QWidget* parent)
    : CurrencyPanel(priceDb, RateFeedOptions::fromEnvironment(), parent)
{
}

// The default rounding provider makes rounding_() callable even before setRoundingProvider is
// used.
CurrencyPanel::CurrencyPanel(db::Connection& priceDb, RateFeedOptions options, QWidget* parent)
    : QWidget(parent)
    , priceDb_(priceDb)
    , options_(std::move(options))
    , rounding_([] { return PriceRounding{}; })
{
    // Comes before any rate is shown, because showRates formats with locale_.
    setEditLocale(QLocale());
    buildControls();

    download_ = new BackgroundJob(this);
    // finished() arrives after takeDownload has run for the ended job, so a replaced result has
    // already been dropped by its generation. A pending downloadAgain_ then refreshes again, which
    // starts a download for the source now stored.
    connect(download_, &BackgroundJob::finished, this, [this] {
        if (downloadAgain_) {
            downloadAgain_ = false;
            RefreshCurrencyRates(); // the settings changed while it ran
        }
    });
    repricing_ = new BackgroundJob(this);
    // The waiting request is copied before reset(), because startRepricing takes it by reference.
    connect(repricing_, &BackgroundJob::finished, this, [this] {
        if (nextRepricing_) {
            const RepricingRequest next = *nextRepricing_;
            nextRepricing_.reset();
            startRepricing(next);
        }
    });
}

// Both jobs queue calls back to this panel, so they must have returned before the members they
// report to are destroyed.
CurrencyPanel::~CurrencyPanel()
{
    // Before anything of the panel goes: the workers report to it.
    download_->stopAndWait();
    repricing_->stopAndWait();
}

void CurrencyPanel::buildControls()
{
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    layout->addWidget(new QLabel(QStringLiteral("Валюта цен"), this), 0, 0);
    valutaName_ = new QComboBox(this);
    valutaName_->setObjectName(QStringLiteral("ComboBox_ValutaName"));
    // Items are added in currency index order, so a combo index is a currency index, as
    // ComboBox_ValutaNameChange assumes.
    for (int i = 0; i < kCurrencyCount; ++i)
        valutaName_->addItem(CurrencyCode(i));
    valutaName_->setCurrentIndex(table_.displayIndex);
    layout->addWidget(valutaName_, 0, 1);

    valutaKurs_ = new QCheckBox(QStringLiteral("Загружать курсы валют"), this);
    valutaKurs_->setObjectName(QStringLiteral("CheckBox_ValutaKurs"));
    layout->addWidget(valutaKurs_, 1, 0, 1, 2);

    valutaSite_ = new QComboBox(this);
    valutaSite_->setObjectName(QStringLiteral("ComboBox_ValutaSite"));
    // The item index is the stored source setting: ComboBox_ValutaSiteChange writes the index, and
    // RefreshCurrencyRates selects by it.
    valutaSite_->addItems({QStringLiteral("НЕТ!"), QStringLiteral("ЦБ России"), QStringLiteral("ЦБ Украины"),
                           QStringLiteral("НБ Белоруссии")});
    layout->addWidget(valutaSite_, 2, 0, 1, 2);

    // Only initial captions: showRates replaces each one with the code of the currency its row
    // shows.
    const QString captions[] = {QStringLiteral("USD"), QStringLiteral("EUR"), QStringLiteral("UAH"),
                                QStringLiteral("BYN")};
    for (int row = 0; row < RowCount; ++row) {
        labels_[size_t(row)] = new QLabel(captions[row], this);
        labels_[size_t(row)]->setObjectName(QString::fromLatin1(kLabelNames[row]));
        edits_[size_t(row)] = new QLineEdit(this);
        edits_[size_t(row)]->setObjectName(QString::fromLatin1(kEditNames[row]));
        // Lets eventFilter see each key press before the edit handles it.
        edits_[size_t(row)]->installEventFilter(this);
        layout->addWidget(labels_[size_t(row)], 3 + row, 0);
        layout->addWidget(edits_[size_t(row)], 3 + row, 1);
        // textChanged also fires on showRates' setText; rateEditChanged ignores those calls
        // through refreshRunning_.
        connect(edits_[size_t(row)], &QLineEdit::textChanged, this, [this, row] { rateEditChanged(row); });
    }
    layout->setRowStretch(3 + RowCount, 1);

    repriceTimer_ = new QTimer(this);
    repriceTimer_->setObjectName(QStringLiteral("Timer_ValutaKursUpdate"));
    // Single-shot, and every armRepricing restarts it, so a burst of edits gives one re-pricing
    // 1.5 s after the last change.
    repriceTimer_->setInterval(1500);
    repriceTimer_->setSingleShot(true);
    connect(repriceTimer_, &QTimer::timeout, this, &CurrencyPanel::Timer_ValutaKursUpdateTimer);

    // User actions only: the refresh refills these controls itself.
    connect(valutaKurs_, &QCheckBox::clicked, this, &CurrencyPanel::CheckBox_ValutaKursClick);
    connect(valutaSite_, &QComboBox::activated, this, &CurrencyPanel::ComboBox_ValutaSiteChange);
    connect(valutaName_, &QComboBox::activated, this, &CurrencyPanel::ComboBox_ValutaNameChange);

    // Settings controls start disabled until a caller grants administrator rights.
    setAdministrator(false);
}

void CurrencyPanel::setAdministrator(bool administrator)
{
    // The flag also decides whether RepriceForeignGoods and RepriceIfDue re-price, or only store
    // typed rates.
    administrator_ = administrator;
    valutaName_->setEnabled(administrator);
    valutaKurs_->setEnabled(administrator);
    valutaSite_->setEnabled(administrator);
}

void CurrencyPanel::setRoundingProvider(std::function<PriceRounding()> provider)
{
    // An empty provider falls back to default rounding, so rounding_ is never empty.
    rounding_ = provider ? std::move(provider) : [] { return PriceRounding{}; };
}

void CurrencyPanel::setFeedFetcher(RateFeedFetcher fetch)
{
    // An empty fetcher makes startDownload use HttpRateFeedFetcher with the options' HTTP
    // settings.
    fetch_ = std::move(fetch);
}

void CurrencyPanel::setRepricingConnectionSetup(std::function<void(db::Connection&)> setup)
{
    repricingSetup_ = std::move(setup);
}

bool CurrencyPanel::downloadRunning() const
{
    // A re-download waiting for the stopped one counts as running, so callers see no gap between
    // the stop and the restart.
    return download_->running() || downloadAgain_;
}

bool CurrencyPanel::repricingRunning() const
{
    // A request waiting for the run under way also counts as running.
    return repricing_->running() || nextRepricing_.has_value();
}

void CurrencyPanel::setEditLocale(const QLocale& locale)
{
    locale_ = locale;
    locale_.setNumberOptions(QLocale::OmitGroupSeparator);
}

int CurrencyPanel::currencyOfRow(int row) const
{
    // The upper two rows are fixed to USD and EUR; the other two show whichever currencies
    // lowerRows_ names from the stored data.
    switch (row) {
    case RowDollar: return CurrencyUSD;
    case RowEvro: return CurrencyEUR;
    case RowBYR: return lowerRows_[0];
    default: return lowerRows_[1];
    }
}

void CurrencyPanel::RefreshCurrencyRates()
{
    // Set while the controls are refilled, so their change handlers and the
    // re-pricing timer leave them alone.
    refreshRunning_ = true;
    RateRefreshResult stored;
    try {
        stored = StoredCurrencyRates(priceDb_);
        // setChecked and setCurrentIndex do not emit clicked or activated, so these refills do not
        // write the settings back.
        valutaKurs_->setChecked(rate_settings::downloadEnabled(priceDb_));
        const int site = rate_settings::sourceSetting(priceDb_);
        // A stored source outside the combo's range selects nothing (-1) and is not clamped.
        valutaSite_->setCurrentIndex(site >= 0 && site < valutaSite_->count() ? site : -1);
    } catch (const std::exception& error) {
        // On a read failure table_ and the controls keep their old values.
        refreshRunning_ = false;
        emit statusMessage(QStringLiteral("Курсы валют не обновлены: %1").arg(failureText(error).cause));
        return;
    }

    table_ = stored.table;
    // Typed rates still waiting for the write lock hold over the stored
    // ones.
    for (const auto& [currency, pending] : pendingRates_)
        table_.rates[size_t(currency)] = pending.rate;
    lowerRows_ = stored.lowerRows;
    // With downloading off, the stored rates are the only source, so the unconfirmed marking goes.
    if (!stored.downloadWanted)
        ratesUnconfirmed_ = false;
    valutaName_->setCurrentIndex(table_.displayIndex);
    showRates();
    refreshRunning_ = false;

    emit priceColumnTitleChanged(QStringLiteral("Цена (") + table_.displayCode() + u')');
    emit currencyTableChanged();

    // Bumping the generation makes takeDownload drop the result still under way. With no download
    // wanted the job is only stopped; for a changed source it is stopped and downloadAgain_ makes
    // the finished handler start the new one.
    if (!stored.downloadWanted) {
        // A download still under way was for settings no longer in force.
        ++downloadGeneration_;
        downloadAgain_ = false;
        download_->requestStop();
    } else if (!download_->running()) {
        startDownload(stored.source);
    } else if (downloadSource_ != stored.source) {
        ++downloadGeneration_;
        downloadAgain_ = true;
        download_->requestStop();
    } // else the download of this source under way will do
}

void CurrencyPanel::startDownload(int source)
{
    // Everything the worker needs is copied here on the window thread. The worker opens its own
    // connection by path and never touches priceDb_.
    downloadSource_ = source;
    const quint64 generation = ++downloadGeneration_;
    const QString path = priceDb_.path();
    const QDateTime now = QDateTime::currentDateTime();
    const RateFeedFetcher fetch = fetch_;
    const RateFeedOptions options = options_;
    emit statusMessage(QStringLiteral("Загрузка курсов валют (%1)…").arg(RateSourceName(source)));
    download_->start([this, path, now, fetch, options, generation](const std::atomic<bool>& stop) {
        RateRefreshResult result;
        QString error;
        try {
            db::Connection priceDb(path);
            http::HttpOptions http = options.http;
            // Points at the job's stop flag, so stopping also breaks off the HTTP request.
            http.stop = &stop;
            const RateFeedFetcher get = fetch ? fetch : HttpRateFeedFetcher(http);
            // A download stopped meanwhile is for settings no longer in force
            // (another source, or none): its rates must not be stored.
            const RateFeedFetcher unlessStopped = [&get, &stop](const QString& url) {
                http::HttpResult answer = get(url);
                if (stop) {
                    answer.body.clear();
                    answer.error = QStringLiteral("Загрузка прервана");
                }
                return answer;
            };
            // Qualified so that it calls the free function and not this class's member of the same
            // name.
            result = velmora::RefreshCurrencyRates(priceDb, now, unlessStopped, options.baseUrl);
        } catch (const std::exception& failure) {
            error = failureText(failure).cause;
        }
        QMetaObject::invokeMethod(
            this, [this, generation, result, error] { takeDownload(generation, result, error); },
            Qt::QueuedConnection);
    });
}

// Runs on the window thread. For example, startDownload takes generation 5, a source change bumps
// it to 6, and the late result with 5 is dropped.
void CurrencyPanel::takeDownload(quint64 generation, const RateRefreshResult& result, const QString& error)
{
    if (generation != downloadGeneration_)
        return; // a later refresh has replaced it
    if (!error.isEmpty()) {
        emit statusMessage(QStringLiteral("Курсы валют не обновлены: %1").arg(error));
        return;
    }
    // showRates' setText must not be taken as typing, so refreshRunning_ is set around it.
    refreshRunning_ = true;
    const int display = table_.displayIndex; // the user's choice meanwhile holds
    table_ = result.table;
    table_.displayIndex = display;
    // A downloaded feed replaces rates typed meanwhile; else they hold.
    if (result.downloaded)
        pendingRates_.clear();
    for (const auto& [currency, pending] : pendingRates_)
        table_.rates[size_t(currency)] = pending.rate;
    lastFeedText_ = result.feedText;
    // A failed download leaves the stored rates in place, and showRates marks them red with a
    // tooltip.
    ratesUnconfirmed_ = result.downloadFailed;
    showRates();
    refreshRunning_ = false;

    // Only rates that actually changed arm a re-pricing; an unchanged feed only updates the
    // status.
    if (result.ratesChanged)
        armRepricing();
    emit currencyTableChanged();
    if (!result.statusText.isEmpty())
        emit statusMessage(result.statusText);
}

void CurrencyPanel::showRates()
{
    for (int row = 0; row < RowCount; ++row) {
        const int currency = currencyOfRow(row);
        labels_[size_t(row)]->setText(CurrencyCode(currency));
        QLineEdit* edit = edits_[size_t(row)];
        // Up to 10 significant digits in the edit locale without group separators, e.g. 92.4567 in
        // a comma locale shows "92,4567".
        edit->setText(locale_.toString(table_.rate(currency), 'g', 10));
        edit->setStyleSheet(ratesUnconfirmed_ ? QStringLiteral("QLineEdit { color: #c00000; background: #fff0f0; }")
                                              : QString());
        edit->setToolTip(ratesUnconfirmed_ ? QStringLiteral("Курс не загружен с сайта: показан сохранённый курс. "
                                                            "Проверьте его или введите вручную.")
                                           : QString());
    }
}

void CurrencyPanel::armRepricing()
{
    repriceTimer_->start();
}

// Used when another connection holds the write lock: the timer tries again later, and a price-list
// load in progress ends that wait.
void CurrencyPanel::repriceAfterLoad()
{
    // The load's commit ends the wait; its offers are re-priced then.
    emit statusMessage(QStringLiteral("Цены будут пересчитаны по курсам валют после загрузки прайс-листа"));
    armRepricing();
}

void CurrencyPanel::Timer_ValutaKursUpdateTimer()
{
    // While a refresh is refilling the table, firing would re-price a half-built table, so the
    // wait is restarted for another interval.
    if (refreshRunning_) {
        repriceTimer_->start(); // try again once the refresh is over
        return;
    }
    repriceTimer_->stop();
    RepriceForeignGoods();
}

void CurrencyPanel::RepriceForeignGoods()
{
    if (refreshRunning_)
        return;
    // Typed rates are stored first, because the worker prices from the database with
    // request.table. A non-administrator only stores and, if the lock is busy, retries on the
    // timer.
    try {
        const bool stored = storePendingRates();
        if (!administrator_) {
            if (!stored)
                armRepricing();
            return;
        }
        if (!stored) {
            repriceAfterLoad();
            return;
        }
        // The rounding is taken now, on the window thread, and travels in the request.
        requestRepricing({table_, rounding_(), false});
    } catch (const std::exception& error) {
        emit statusMessage(QStringLiteral("Цены не пересчитаны: %1").arg(failureText(error).cause));
    }
}

void CurrencyPanel::RepriceIfDue()
{
    if (!administrator_ || refreshRunning_)
        return;
    // A check only: the worker re-prices only if RepricingDue finds the stored prices out of step
    // with this table.
    requestRepricing({table_, rounding_(), true});
}

// At most one request waits, and the newest table replaces the older. Example: a waiting {T1,
// onlyWhenDue=false} and a new {T2, onlyWhenDue=true}, with T2 pricing unlike T1, leave {T2,
// onlyWhenDue=false} waiting.
void CurrencyPanel::requestRepricing(RepricingRequest request)
{
    if (!repricing_->running()) {
        startRepricing(request);
        return;
    }
    // A check for the rates the run under way (or the one waiting) prices
    // with adds nothing: start-up asks twice, and a failure would be told
    // twice.
    const RepricingRequest& latest = nextRepricing_ ? *nextRepricing_ : currentRepricing_;
    if (request.onlyWhenDue && latest.table.pricesAlike(request.table))
        return;
    // The latest table waits for the run under way; it re-prices whenever
    // one of the requests it stands for must.
    if (nextRepricing_)
        request.onlyWhenDue = request.onlyWhenDue && nextRepricing_->onlyWhenDue;
    nextRepricing_ = request;
}

void CurrencyPanel::startRepricing(const RepricingRequest& request)
{
    // Kept so that requestRepricing can compare new check requests with the table of the run under
    // way.
    currentRepricing_ = request;
    const QString path = priceDb_.path();
    const auto setup = repricingSetup_;
    repricing_->start([this, path, setup, request](const std::atomic<bool>& stop) {
        RepricingOutcome outcome;
        outcome.onlyWhenDue = request.onlyWhenDue;
        QElapsedTimer clock;
        clock.start();
        // Returning false stops the re-pricing. Progress is reported only after 300 ms and when
        // total is known, e.g. 250 of 1000 at 400 ms sends "25 %"; min caps it at 100 if done
        // exceeds total.
        const auto progress = [&](qint64 done, qint64 total) {
            if (stop)
                return false;
            if (clock.elapsed() >= kQuietRepricingMs && total > 0) {
                const int percent = int(std::min<qint64>(100, done * 100 / total));
                QMetaObject::invokeMethod(
                    this,
                    [this, percent] {
                        emit statusMessage(QStringLiteral("Пересчёт цен по курсам валют: %1 %").arg(percent));
                    },
                    Qt::QueuedConnection);
            }
            return true;
        };
        try {
            db::Connection priceDb(path);
            // The worker's own connection waits up to kRepricingLockWaitMs for the lock, and the
            // optional setup hook prepares that connection.
            priceDb.setBusyTimeout(kRepricingLockWaitMs);
            if (setup)
                setup(priceDb);
            if (request.onlyWhenDue && !RepricingDue(priceDb, request.table)) {
                outcome.kind = RepricingOutcome::UpToDate;
            } else {
                outcome.result = velmora::RepriceForeignGoods(priceDb, request.table, request.rounding, progress);
                outcome.kind = outcome.result.stopped ? RepricingOutcome::Stopped : RepricingOutcome::Done;
            }
        } catch (const db::DbError& error) {
            // A lock held by another connection is not a failure: takeRepricing retries after the
            // load.
            outcome.kind = error.lockHeldElsewhere() ? RepricingOutcome::LockHeld : RepricingOutcome::Failed;
            outcome.failure = failureText(error);
        } catch (const std::exception& error) {
            outcome.kind = RepricingOutcome::Failed;
            outcome.failure = failureText(error);
        }
        QMetaObject::invokeMethod(this, [this, outcome] { takeRepricing(outcome); }, Qt::QueuedConnection);
    });
}

void CurrencyPanel::takeRepricing(const RepricingOutcome& outcome)
{
    // A check that found the prices up to date, and a stopped run, report nothing.
    switch (outcome.kind) {
    case RepricingOutcome::UpToDate:
    case RepricingOutcome::Stopped:
        return;
    case RepricingOutcome::LockHeld:
        repriceAfterLoad();
        return;
    case RepricingOutcome::Failed: {
        emit statusMessage(QStringLiteral("Цены не пересчитаны: %1").arg(outcome.failure.cause));
        // '\r' breaks the lines here, the same separator failureText splits on; the engine's
        // detail is added at the end only when present.
        QString message = QStringLiteral("Цены товаров не пересчитаны по курсам валют.\r%1.\r\r"
                                         "Все цены остались прежними. Пересчёт будет повторён при следующем "
                                         "изменении курсов, после загрузки прайс-листов и при следующем запуске "
                                         "программы.")
                              .arg(outcome.failure.cause);
        if (!outcome.failure.detail.isEmpty())
            message += QStringLiteral("\r\r") + outcome.failure.detail;
        emit repricingFailed(message);
        return;
    }
    case RepricingOutcome::Done:
        break;
    }
    const qint64 changed = outcome.result.offersChanged;
    // onlyWhenDue with no changes means a start-up check that found the prices already in order.
    if (outcome.onlyWhenDue && changed == 0)
        return; // a check at start-up that found the prices in order
    emit statusMessage(QStringLiteral("Цены пересчитаны по курсам валют: ") +
                       RussianCount(changed, QStringLiteral("товар"), QStringLiteral("товара"),
                                    QStringLiteral("товаров")));
    if (changed > 0)
        emit goodsRepriced();
}

// Returns true when nothing waits or all pending rates were stored in one transaction. It returns
// false, keeping them pending, only when the lock is held elsewhere after the short wait. Every
// other database error is thrown on.
bool CurrencyPanel::storePendingRates()
{
    if (pendingRates_.empty())
        return true;
    db::ShortLockWait wait(priceDb_, kLockWaitMs);
    try {
        db::Transaction transaction(priceDb_);
        for (const auto& [currency, pending] : pendingRates_)
            StoreTypedRate(priceDb_, currency, pending.rate, pending.extraSetting);
        transaction.commit();
    } catch (const db::DbError& error) {
        if (error.lockHeldElsewhere())
            return false;
        throw;
    }
    pendingRates_.clear();
    return true;
}

void CurrencyPanel::CheckBox_ValutaKursClick(bool checked)
{
    try {
        rate_settings::setDownloadEnabled(priceDb_, checked);
    } catch (const std::exception& error) {
        emit statusMessage(failureText(error).cause);
        return;
    }
    // Turning downloading on refreshes, which starts a download; turning it off takes effect at
    // the next refresh.
    if (checked)
        RefreshCurrencyRates();
}

void CurrencyPanel::ComboBox_ValutaSiteChange(int index)
{
    try {
        // The combo index is stored as the source setting unchanged.
        rate_settings::setSourceSetting(priceDb_, index);
    } catch (const std::exception& error) {
        emit statusMessage(failureText(error).cause);
        return;
    }
    // Also with downloading off: the table must hold the new source's
    // stored rates before anything is re-priced with it.
    RefreshCurrencyRates();
    armRepricing();
}

void CurrencyPanel::ComboBox_ValutaNameChange(int index)
{
    // Also ignores the -1 of an empty selection and activations during a refresh.
    if (refreshRunning_ || !CurrencyTable::isCurrencyIndex(index))
        return;
    try {
        rate_settings::setDisplayIndex(priceDb_, index);
    } catch (const std::exception& error) {
        emit statusMessage(failureText(error).cause);
        return;
    }
    table_.displayIndex = index;
    RefreshCurrencyRates();
    armRepricing();
}

void CurrencyPanel::rateEditChanged(int row)
{
    if (refreshRunning_)
        return;
    // A text that is not yet a usable rate changes nothing and keeps the rate in force.
    const std::optional<double> rate = ParseTypedRate(edits_[size_t(row)]->text());
    if (!rate)
        return; // not a usable rate yet (e.g. "0" on the way to "0,5")
    // A rate the user typed is a real one.
    edits_[size_t(row)]->setStyleSheet(QString());
    edits_[size_t(row)]->setToolTip(QString());
    const int currency = currencyOfRow(row);
    try {
        // TakeTypedRate decides whether the rate still differs from the stored one. If it does, it
        // waits in pendingRates_ with its row's old setting name; if not, any pending entry goes.
        const TypedRateChange change = TakeTypedRate(priceDb_, table_, currency, *rate);
        if (change.storeDue)
            pendingRates_[currency] = {*rate, QString::fromLatin1(kExtraSettings[row])};
        else
            pendingRates_.erase(currency); // typed back to the stored value
        // When the table did not change, there is nothing to announce or re-price.
        if (!change.any())
            return;
        // The return value of storePendingRates below is ignored: a busy lock leaves the rate
        // pending for the timer's RepriceForeignGoods.
        emit currencyTableChanged();
        armRepricing();
        // Stored at once when the lock is free, else with the re-pricing.
        storePendingRates();
    } catch (const std::exception& error) {
        emit statusMessage(failureText(error).cause);
    }
}

bool CurrencyPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (!edit || std::find(edits_.begin(), edits_.end(), edit) == edits_.end())
        return QWidget::eventFilter(watched, event);

    auto* key = static_cast<QKeyEvent*>(event);
    const QString text = key->text();
    // Keys without a printable character (arrows, Delete, shortcuts) keep
    // their usual meaning; only typed characters go through the rule.
    const bool typed = text.size() == 1 && (text[0].isPrint() || text[0] == u'\b')
                       && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (!typed)
        return QWidget::eventFilter(watched, event);
    // Emitted for every typed key, including one the rule then rejects.
    emit priceListSettingsChanged();
    // Backspace always reaches the edit, without the rule.
    if (text[0] == u'\b')
        return false;
    // The rule sees the edit's current text, the key and the locale's decimal point character, and
    // returns whether to accept it and what to insert.
    const RateKeyDecision decision = FilterRateKey(edit->text(), text[0], locale_.decimalPoint().at(0));
    if (!decision.accept)
        return true;
    // When the rule replaces the key, its own character is inserted and the original key is
    // swallowed.
    if (decision.insert != text[0]) {
        edit->insert(QString(decision.insert));
        return true;
    }
    return false;
}

} // namespace velmora
