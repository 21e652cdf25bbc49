/*
 * Lets the user tick the suppliers whose remainder items the automatic matching should run over,
 * then runs it on a MatchingThread. Each show refills the list with every supplier ticked, unless
 * a run is going. The run button copies the ticks into a MatchingThreadRun and starts the thread.
 * Its signals size and advance the bar and set the status text, and runEnded joins the thread,
 * reports the outcome and, after a successful run, keeps the result and accepts the dialog. Cancel
 * only asks the thread to stop; the end still arrives through runEnded.
 */
#include "form_auto_krit_post.h"

#include "item_lists.h"

#include "catalogue/loading/supplier_setup.h"
#include "catalogue/ui/window_controls.h"

#include "platform/widgets/guarded.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace velmora::catalogue {

namespace {

// The list holds the suppliers whose items wait in the remainder: they get
// there through the older loading windows, which the text names.
QString noSuppliersText(bool anySupplierSetUp)
{
    // The text depends on whether any loading supplier is set up at all.
    if (!anySupplierSetUp)
        return QStringLiteral("Нет поставщиков для определения соответствий.\n"
                              "Поставщиков настраивают командой \"Настройка загрузки данных\" (меню \"Соответствия\"), "
                              "а их прайс-листы загружают командой \"Загрузка данных\".");
    return QStringLiteral("В таблице остатка нет товаров поставщиков.\n"
                          "Загрузите прайс-листы поставщиков командой \"Загрузка данных\" (меню \"Соответствия\").");
}

} // namespace

Form_AutoKritPost::Form_AutoKritPost(db::Connection& priceDb, Question ask, MessageSink tell, QWidget* parent)
    : RunningDialog(parent), priceDb_(priceDb), ask_(std::move(ask)), tell_(std::move(tell))
{
    setObjectName(QStringLiteral("Form_AutoKritPost"));
    setWindowTitle(QStringLiteral("Определения соответствий"));
    auto* heading = new QLabel(QStringLiteral("Укажите поставщиков\nдля определения соответствий по критериям"), this);
    heading->setAlignment(Qt::AlignCenter);
    suppliers_ = new QTableWidget(0, 3, this);
    suppliers_->setObjectName(QStringLiteral("DBGrid_AutoKritPost"));
    suppliers_->setHorizontalHeaderLabels({QString(), QStringLiteral("Поставщик"), QStringLiteral("Кол. товаров")});
    suppliers_->verticalHeader()->hide();
    suppliers_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    suppliers_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    noSuppliers_ = new QLabel(this);
    noSuppliers_->setObjectName(QStringLiteral("Label_NoSuppliers"));
    noSuppliers_->setWordWrap(true);
    noSuppliers_->hide();
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("Label_Wait"));
    status_->hide();
    bar_ = new QProgressBar(this);
    bar_->setObjectName(QStringLiteral("ProgressBar_AutoKrit"));
    bar_->hide();
    run_ = new QPushButton(QStringLiteral("Запустить обработку по критериям"), this);
    run_->setObjectName(QStringLiteral("Button_AutoKritRun"));
    cancel_ = new QPushButton(QStringLiteral("Отмена"), this);
    cancel_->setObjectName(QStringLiteral("Button_Cancel"));
    cancel_->hide();
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(run_, 1);
    buttons->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(suppliers_, 1);
    layout->addWidget(noSuppliers_);
    layout->addWidget(status_);
    layout->addWidget(bar_);
    layout->addLayout(buttons);
    resize(420, 420);
    // A run replaces the proposals: only a press of its button starts one.
    noDefaultButton(this);
    connect(run_, &QPushButton::clicked, this, &Form_AutoKritPost::Button_AutoKritRunClick);
    connect(cancel_, &QPushButton::clicked, this, &Form_AutoKritPost::CancelClick);
}

Form_AutoKritPost::~Form_AutoKritPost() = default;

void Form_AutoKritPost::showEvent(QShowEvent* event)
{
    // Showing the window again during a run keeps the list and its ticks as they are.
    if (!running())
        guarded(tell_, [this] { prepare(); });
    QDialog::showEvent(event);
}

void Form_AutoKritPost::prepare()
{
    const QList<MatchingSupplier> rows = readMatchingSuppliers(priceDb_);
    suppliers_->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        auto* tick = new QTableWidgetItem;
        // Without ItemIsSelectable, a tick cell is only a checkbox.
        tick->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        tick->setCheckState(Qt::Checked);
        suppliers_->setItem(r, 0, tick);
        suppliers_->setItem(r, 1, new QTableWidgetItem(rows.at(r).name));
        suppliers_->setItem(r, 2, new QTableWidgetItem(QString::number(rows.at(r).items)));
    }
    // With nothing to match, the window says where suppliers come from and
    // the run, which would find nothing, waits.
    if (rows.isEmpty())
        noSuppliers_->setText(noSuppliersText(!loadingSupplierNames(priceDb_, false).isEmpty()));
    noSuppliers_->setVisible(rows.isEmpty());
    status_->hide();
    run_->setEnabled(!rows.isEmpty());
}

void Form_AutoKritPost::setRunning(bool running)
{
    suppliers_->setEnabled(!running);
    run_->setEnabled(!running);
    cancel_->setVisible(running);
    cancel_->setEnabled(running);
    bar_->setVisible(running);
    if (running) {
        // The range is 0 to 1 until waitShown reports the number of steps.
        bar_->setRange(0, 1);
        bar_->setValue(0);
        status_->setText(QStringLiteral("Процесс обработки данных может занять несколько минут"));
        status_->show();
    }
}

void Form_AutoKritPost::Button_AutoKritRunClick()
{
    // A second press during a run starts nothing.
    if (running())
        return;
    MatchingThreadRun run;
    run.pricePath = priceDb_.path();
    run.groupCode = group_;
    // Every row has its items from prepare. Each supplier is passed with a count of 0.
    for (int r = 0; r < suppliers_->rowCount(); ++r)
        run.suppliers << MatchingSupplier{suppliers_->item(r, 1)->text(),
                                          suppliers_->item(r, 0)->checkState() == Qt::Checked, 0};
    // A group's run asks first, before anything changes.
    if (group_ != 0)
        run.clearAll = ask_ && ask_(clearProposalsQuestion());
    setRunning(true);
    thread_ = std::make_unique<MatchingThread>(std::move(run));
    connect(thread_.get(), &MatchingThread::waitShown, this, [this](int steps) {
        // max keeps at least one step, since a 0 to 0 range makes QProgressBar show a busy
        // indicator instead.
        bar_->setRange(0, std::max(steps, 1));
        bar_->setValue(0);
    });
    connect(thread_.get(), &MatchingThread::waitStepped, this, [this](const QString& text) {
        status_->setText(text);
        // Capped at the maximum, extra steps can't push the value past the bar's range.
        bar_->setValue(std::min(bar_->value() + 1, bar_->maximum()));
    });
    connect(thread_.get(), &MatchingThread::runEnded, this, &Form_AutoKritPost::runEnded);
    thread_->start(QThread::LowPriority);
}

void Form_AutoKritPost::CancelClick()
{
    // Disabled after one press, so the cancel is asked only once; setRunning(false) hides the
    // button later.
    cancel_->setEnabled(false);
    stopRun();
}

void Form_AutoKritPost::runEnded(const MatchingThreadEnd& end)
{
    // Waits until the thread's run has returned before the QThread object is destroyed, since
    // destroying a running QThread is an error.
    thread_->wait();
    thread_.reset();
    setRunning(false);
    // runFinished is sent for every end, before closeIfAsked can return early.
    emit runFinished();
    if (closeIfAsked())
        return;
    // After a cancel the status text stays visible and the dialog stays open.
    if (end.cancelled) {
        status_->setText(QStringLiteral("Обработка остановлена, найденные соответствия не изменены."));
        return;
    }
    if (!end.error.isEmpty()) {
        status_->hide();
        if (tell_)
            tell_(end.error);
        return;
    }
    // Only a successful run stores lastRun_ and ends the dialog accepted.
    lastRun_ = end.result;
    done(QDialog::Accepted);
}

void Form_AutoKritPost::stopRun()
{
    // This only asks the thread to cancel; the window's state changes when runEnded arrives.
    if (running())
        thread_->cancel();
}

} // namespace velmora::catalogue
