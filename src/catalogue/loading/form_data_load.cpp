/*
 * Keeps the loading queue in `queue_`, whose indices are also the list's rows and the worker's
 * entry indices. Picking a supplier adds or selects its entry. The date and rate fields write back
 * into the entry named by `shownEntry_`. `showing_` keeps those writes off while showEntry fills
 * the fields itself. Button_ZagruzClick copies the queue into a DataLoadRun and starts a
 * DataLoadThread. That thread's signals select rows, move the bar and store each entry's counts.
 * runEnded waits for and drops the thread, then restores the controls. prepare empties everything
 * on each show.
 */
#include "form_data_load.h"

#include "catalogue/ui/window_controls.h"
#include "platform/db/day_numbers.h"
#include "platform/widgets/guarded.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora::catalogue {
namespace {

// Object names and captions of the five result labels, in the order showCounts fills them: loaded,
// trashed, combined, remainder, criteria hits.
const char* const kResultNames[5] = {"Label_AllLoad", "Label_Musor", "Label_Svod", "Label_Ostatok", "Label_Krit"};
const char* const kResultCaptions[5] = {"Всего загружено записей", "Удалено в мусорый бак",
                                        "Перемещено в сводный прайс лист", "Добавлено в таблицу Остаток",
                                        "Найдено товаров по критериям"};

} // namespace

Form_DataLoad::~Form_DataLoad() = default;

// Only builds and wires the widgets; the supplier list, the queue and the starting state come from
// prepare on each show.
Form_DataLoad::Form_DataLoad(db::Connection& priceDb, SettingsStore& settings, Hooks hooks, QWidget* parent)
    : RunningDialog(parent), priceDb_(priceDb), settings_(settings), hooks_(std::move(hooks))
{
    setObjectName(QStringLiteral("Form_DataLoad"));
    setWindowTitle(QStringLiteral("Загрузка данных"));
    suppliers_ = new QComboBox(this);
    suppliers_->setObjectName(QStringLiteral("ComboBox_Postav"));
    date_ = new QDateEdit(QDate::currentDate(), this);
    date_->setObjectName(QStringLiteral("DateTimePicker_Load"));
    date_->setToolTip(QStringLiteral("Дата актуальности цен в прайс-листе"));
    date_->setCalendarPopup(true);
    // A Russian date whatever the locale: "11.12.2026", not "11 Dec 2026".
    date_->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    rate_ = new QComboBox(this);
    rate_->setObjectName(QStringLiteral("ComboBox_Kurs"));
    rate_->setToolTip(QStringLiteral("Курс доллара/Евро"));
    rate_->setEditable(true);
    rate_->addItem(QStringLiteral("Нет"));
    // Lets eventFilter see each key typed into the rate before the line edit does.
    rate_->lineEdit()->installEventFilter(this);
    rateUnit_ = new QLabel(this);
    rateUnit_->setObjectName(QStringLiteral("Label_KursUnit"));
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("ListBox_PostSelect"));
    remove_ = new QPushButton(QStringLiteral("Удалить из списка"), this);
    remove_->setObjectName(QStringLiteral("Button1"));
    criteria_ = new QCheckBox(QStringLiteral("После загрузки провести обработку по критериям"), this);
    criteria_->setObjectName(QStringLiteral("CheckBox_AutoKrit"));
    excel_ = new QToolButton(this);
    excel_->setObjectName(QStringLiteral("SpeedButton_Excel"));
    excel_->setText(QStringLiteral("Excel"));
    excel_->setToolTip(QStringLiteral("Открыть файл Excel"));
    start_ = new QPushButton(QStringLiteral("Начать загрузку !"), this);
    start_->setObjectName(QStringLiteral("Button_Zagruz"));
    close_ = new QPushButton(QStringLiteral("Закрыть"), this);
    close_->setObjectName(QStringLiteral("Button_CloseDataLoad"));
    cancel_ = new QPushButton(QStringLiteral("Отмена"), this);
    cancel_->setObjectName(QStringLiteral("Button_Cancel"));
    cancel_->hide();
    review_ = new QToolButton(this);
    review_->setObjectName(QStringLiteral("SpeedButton_ReturnKritAll"));
    review_->setText(QStringLiteral("Перейти "));
    review_->setToolTip(QStringLiteral("Перейти к просмотру товаров, найденных по критериям"));
    bar_ = new QProgressBar(this);
    bar_->setObjectName(QStringLiteral("ProgressBar_Load"));
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("Label_Progress"));

    // Kept in `fields_` so setRunning can hide the date and rate rows together with their
    // captions.
    auto* top = fields_ = new QFormLayout;
    auto* supplierRow = new QHBoxLayout;
    supplierRow->addWidget(suppliers_, 1);
    supplierRow->addWidget(excel_);
    top->addRow(QStringLiteral("Поставщик"), supplierRow);
    top->addRow(QStringLiteral("Дата"), date_);
    rateRow_ = new QHBoxLayout;
    rateRow_->addWidget(rate_, 1);
    rateRow_->addWidget(rateUnit_);
    top->addRow(QStringLiteral("Курс"), rateRow_);
    auto* queueBox = new QVBoxLayout;
    queueBox->addWidget(new QLabel(QStringLiteral("Очередь загрузки"), this));
    queueBox->addWidget(list_, 1);
    queueBox->addWidget(remove_);
    auto* results = new QGridLayout;
    for (int i = 0; i < 5; ++i) {
        results_[i] = new QLabel(QStringLiteral("Нет"), this);
        results_[i]->setObjectName(QLatin1String(kResultNames[i]));
        results->addWidget(new QLabel(QString::fromUtf8(kResultCaptions[i]), this), i, 0);
        results->addWidget(results_[i], i, 1);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(review_);
    buttons->addStretch();
    buttons->addWidget(start_);
    buttons->addWidget(cancel_);
    buttons->addWidget(close_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(queueBox, 1);
    layout->addWidget(criteria_);
    layout->addLayout(results);
    layout->addWidget(status_);
    layout->addWidget(bar_);
    layout->addLayout(buttons);
    resize(480, 560);
    // Loading replaces a supplier's items and "Удалить из списка" drops an
    // entry: Enter in the fields presses neither.
    noDefaultButton(this);

    // activated fires only on the user's choice, so showEntry's setCurrentText doesn't re-enter
    // ComboBox_PostavChange.
    connect(suppliers_, &QComboBox::activated, this, &Form_DataLoad::ComboBox_PostavChange);
    // dateChanged also fires for showEntry's setDate; storeDate skips those through `showing_`.
    connect(date_, &QDateEdit::dateChanged, this, [this] { storeDate(); });
    // Only what the user types or picks is a rate of the entry shown.
    connect(rate_->lineEdit(), &QLineEdit::textEdited, this, &Form_DataLoad::storeRate);
    connect(rate_, &QComboBox::textActivated, this, &Form_DataLoad::storeRate);
    connect(list_, &QListWidget::currentRowChanged, this, &Form_DataLoad::showEntry);
    connect(list_, &QListWidget::itemDoubleClicked, this, &Form_DataLoad::RemoveEntryClick);
    connect(remove_, &QPushButton::clicked, this, &Form_DataLoad::RemoveEntryClick);
    connect(excel_, &QToolButton::clicked, this, &Form_DataLoad::SpeedButton_ExcelClick);
    connect(start_, &QPushButton::clicked, this, &Form_DataLoad::Button_ZagruzClick);
    connect(cancel_, &QPushButton::clicked, this, &Form_DataLoad::CancelClick);
    connect(close_, &QPushButton::clicked, this, &QDialog::close);
    connect(review_, &QToolButton::clicked, this, &Form_DataLoad::reviewRequested);
}

void Form_DataLoad::showEvent(QShowEvent* event)
{
    // Every showing starts from an empty queue and a freshly read supplier list.
    guarded(hooks_.tell, [this] { prepare(); });
    QDialog::showEvent(event);
}

// Asked again on each call, so a rate unit or a table rate reflects the rates at that moment.
CurrencyTable Form_DataLoad::rates() const { return hooks_.rates ? hooks_.rates() : CurrencyTable{}; }

void Form_DataLoad::prepare()
{
    queue_.clear();
    shownEntry_ = -1;
    list_->clear();
    bar_->hide();
    suppliers_->clear();
    suppliers_->addItems(loadingSupplierNames(priceDb_, true));
    // No supplier is chosen until the user picks one, and only that pick enables start and Excel.
    suppliers_->setCurrentIndex(-1);
    setRunning(false);
    // setRunning(false) has just enabled these; with an empty queue they are switched off again.
    start_->setEnabled(false);
    excel_->setEnabled(false);
    status_->setText(load_status::kWaiting);
    showCounts(std::nullopt);
    review_->hide();
}

int Form_DataLoad::currentEntry() const
{
    const int row = list_->currentRow();
    // Both "no current row" (-1) and a row beyond the queue give -1.
    return row >= 0 && row < queue_.size() ? row : -1;
}

void Form_DataLoad::rebuildList(int select)
{
    {
        // Blocked so that clearing and refilling don't send passing row changes to showEntry.
        const QSignalBlocker quiet(list_);
        list_->clear();
        for (const LoadQueueEntry& entry : queue_)
            list_->addItem(queueEntryText(entry));
    }
    // With nothing to select, `shownEntry_` becomes -1, so the fields stop writing into an entry
    // they no longer show.
    if (select >= 0 && select < list_->count()) {
        list_->setCurrentRow(select);
        showEntry(select);
    } else {
        shownEntry_ = -1;
    }
}

void Form_DataLoad::showCounts(const std::optional<LoadCounts>& counts)
{
    // The hits line shows a number only while the criteria box is checked. Otherwise it gets
    // loadCountText's text for no value, as all five lines do when `counts` is empty.
    const std::optional<qint64> values[5] = {
        counts ? std::optional<qint64>(counts->loaded) : std::nullopt,
        counts ? std::optional<qint64>(counts->trashed) : std::nullopt,
        counts ? std::optional<qint64>(counts->combined) : std::nullopt,
        counts ? std::optional<qint64>(counts->remainder) : std::nullopt,
        counts && criteria_->isChecked() ? counts->criteriaHits : std::nullopt};
    for (int i = 0; i < 5; ++i)
        results_[i]->setText(loadCountText(values[i]));
}

void Form_DataLoad::showEntry(int index)
{
    if (index < 0 || index >= queue_.size())
        return;
    shownEntry_ = index;
    const LoadQueueEntry& entry = queue_.at(index);
    // Raised while the fields are set from the entry, so the dateChanged that follows isn't stored
    // back as a user edit.
    showing_ = true;
    suppliers_->setCurrentText(entry.postavshik);
    date_->setDate(db::dateFromDayNumber(double(entry.day)));
    // A rate of 0 or less leaves the box empty.
    rate_->setEditText(entry.rate > 0 ? rateBoxText(entry.rate) : QString());
    rateUnit_->setText(rateUnitText(entry, rates()));
    showing_ = false;
    showCounts(entry.counts);
}

void Form_DataLoad::ComboBox_PostavChange()
{
    guarded(hooks_.tell, [&] {
        const QString name = suppliers_->currentText();
        if (name.isEmpty())
            return;
        int index = -1;
        // A supplier already queued is selected again rather than added a second time.
        for (int i = 0; i < queue_.size(); ++i)
            if (queue_.at(i).postavshik == name)
                index = i;
        if (index < 0) {
            // A supplier with no stored setup still gets an entry, from a default setup carrying
            // only its name, today's day number and the current rates.
            SupplierSetup setup = readSupplierSetup(priceDb_, name).value_or(SupplierSetup{});
            setup.postavshik = name;
            queue_.append(queueEntryFor(setup, db::dayNumber(QDate::currentDate()), rates()));
            index = int(queue_.size()) - 1;
        }
        // rebuildList selects and shows the entry, so the date and rate fields switch to it.
        rebuildList(index);
        start_->setEnabled(true);
        excel_->setEnabled(true);
    });
}

void Form_DataLoad::storeDate()
{
    // Nothing is written while showEntry fills the fields, or when no valid entry is shown.
    if (showing_ || shownEntry_ < 0 || shownEntry_ >= queue_.size())
        return;
    queue_[shownEntry_].day = db::dayNumber(date_->date());
}

void Form_DataLoad::storeRate(const QString& text)
{
    if (showing_ || shownEntry_ < 0 || shownEntry_ >= queue_.size())
        return;
    LoadQueueEntry& entry = queue_[shownEntry_];
    if (text.trimmed().isEmpty()) {
        // An emptied box gives the entry the table's rate back.
        entry.typedRate = false;
        takeTableRate(entry, rates());
    } else {
        // A text that is no rate above 0 is kept as 0, which the load refuses.
        entry.typedRate = true;
        entry.rate = rateFromBoxText(text).value_or(0);
    }
    // Only that row's text is rewritten, so the selection and currentRowChanged stay untouched.
    list_->item(shownEntry_)->setText(queueEntryText(entry));
}

bool Form_DataLoad::eventFilter(QObject* watched, QEvent* event)
{
    // Only key presses in the rate's edit are filtered; everything else goes on to QDialog.
    if (watched != rate_->lineEdit() || event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const QString text = key->text();
    // Backspace, keys with no text and non-printing characters reach the edit unchanged.
    if (key->key() == Qt::Key_Backspace || text.isEmpty() || !text.at(0).isPrint())
        return false;
    QLineEdit* edit = rate_->lineEdit();
    // filterLoadRateKey judges the key against the current text and cursor. The key then passes,
    // is typed as a comma at the cursor, or is swallowed.
    switch (filterLoadRateKey(edit->text(), edit->cursorPosition(), text.at(0))) {
    case RateKey::Pass: return false;
    case RateKey::AsComma: edit->insert(QStringLiteral(",")); return true;
    case RateKey::Refuse: return true;
    }
    return true;
}

void Form_DataLoad::RemoveEntryClick()
{
    const int index = currentEntry();
    if (index < 0)
        return;
    queue_.removeAt(index);
    // The row that takes the removed one's place is selected, else the new last row. With three
    // entries, removing index 2 selects 1. Removing the only entry gives -1, which leaves nothing
    // selected.
    rebuildList(std::min(index, int(queue_.size()) - 1));
    if (queue_.isEmpty())
        rateUnit_->clear();
}

void Form_DataLoad::SpeedButton_ExcelClick()
{
    guarded(hooks_.tell, [&] {
        // If readLoadableSetup gives no setup for the chosen supplier, the missing-workbook
        // message is shown instead of opening anything.
        const std::optional<SupplierSetup> setup = readLoadableSetup(priceDb_, suppliers_->currentText());
        if (!setup) {
            if (hooks_.tell)
                hooks_.tell(missingWorkbookMessage());
            return;
        }
        if (hooks_.openWorkbook)
            hooks_.openWorkbook(setup->path);
    });
}

void Form_DataLoad::setRunning(bool running)
{
    cancel_->setVisible(running);
    cancel_->setEnabled(running);
    // The date's and the rate's rows go with their captions.
    fields_->setRowVisible(date_, !running);
    fields_->setRowVisible(rateRow_, !running);
    criteria_->setVisible(!running);
    suppliers_->setEnabled(!running);
    start_->setEnabled(!running);
    excel_->setEnabled(!running);
    close_->setEnabled(!running);
    remove_->setEnabled(!running);
}

void Form_DataLoad::Button_ZagruzClick()
{
    guarded(hooks_.tell, [&] {
        // Ignored with an empty queue or while a run is on.
        if (queue_.isEmpty() || running())
            return;
        // The rates not typed are the table's at the start of the run.
        const CurrencyTable now = rates();
        for (LoadQueueEntry& entry : queue_)
            takeTableRate(entry, now);
        // Rebuilt so the list texts show the rates just taken, keeping the current row.
        rebuildList(currentEntry());
        // Every entry is checked before anything is loaded.
        const QString problem = queueProblem(priceDb_, queue_);
        if (!problem.isEmpty()) {
            if (hooks_.tell)
                hooks_.tell(problem);
            return;
        }
        // The worker gets copies and its own path. Results come back to `queue_` only by index,
        // through the signals.
        DataLoadRun run;
        run.pricePath = priceDb_.path();
        run.entries = queue_;
        run.rounding = readLoadRounding(settings_);
        run.withCriteria = criteria_->isChecked();
        if (hooks_.recalcAllMinPrices)
            run.recalc = hooks_.recalcAllMinPrices();
        review_->hide();
        setRunning(true);
        bar_->setValue(0);
        bar_->show();
        // From here until runEnded resets it, a non-null `thread_` is what running() reports.
        thread_ = std::make_unique<DataLoadThread>(std::move(run));
        // Each entry's start selects its row and blanks the counts until that entry reports.
        connect(thread_.get(), &DataLoadThread::entryStarted, this, [this](int index) {
            list_->setCurrentRow(index);
            showEntry(index);
            showCounts(std::nullopt);
        });
        connect(thread_.get(), &DataLoadThread::statusChanged, status_, &QLabel::setText);
        connect(thread_.get(), &DataLoadThread::progressChanged, this, [this](int value, int maximum) {
            bar_->setRange(0, maximum);
            bar_->setValue(value);
        });
        connect(thread_.get(), &DataLoadThread::entryLoaded, this, [this](int index, const LoadCounts& counts) {
            // Stored on the entry, so selecting it later shows these counts; the labels change now
            // only if its row is current.
            queue_[index].counts = counts;
            if (list_->currentRow() == index)
                showCounts(counts);
        });
        connect(thread_.get(), &DataLoadThread::entryFailed, this, [this](int, const QString& message) {
            // Failures with an empty message are not shown.
            if (hooks_.tell && !message.isEmpty())
                hooks_.tell(message);
        });
        connect(thread_.get(), &DataLoadThread::runEnded, this, &Form_DataLoad::runEnded);
        thread_->start(QThread::LowPriority);
    });
}

void Form_DataLoad::CancelClick() { stopRun(); }

void Form_DataLoad::runEnded(const DataLoadEnd& end)
{
    // runEnded is the thread's last signal; waiting lets run() return before the thread object is
    // destroyed.
    thread_->wait();
    thread_.reset();
    bar_->hide();
    setRunning(false);
    // A cancelled run's status says how many of the queue's entries were loaded.
    if (end.cancelled)
        status_->setText(cancelledLoadStatus(end.loaded, int(queue_.size())));
    if (!end.error.isEmpty() && hooks_.tell)
        hooks_.tell(end.error);
    if (!end.report.isEmpty() && hooks_.tell)
        hooks_.tell(end.report);
    // Emitted only when the database changed: at least one entry loaded, or prices recalculated.
    if (end.loaded > 0 || end.recalculated)
        emit loadFinished();
    bool hits = false;
    for (const LoadQueueEntry& entry : queue_)
        hits = hits || (entry.counts && entry.counts->criteriaHits.value_or(0) > 0);
    review_->setVisible(hits);
    emit runFinished();
    closeIfAsked();
}

void Form_DataLoad::stopRun()
{
    // Cancel only asks the thread to stop; the controls come back through runEnded.
    if (running())
        thread_->cancel();
}

} // namespace velmora::catalogue
