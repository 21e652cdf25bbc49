/*
 * Keeps an editable queue of price-list names and runs at most one TPriceListLoadSave thread over
 * it, tracked by the QPointer loadThread_. A button press either starts a run over a copy of the
 * queue from the selected row, or asks the running thread to stop after its current list. The
 * thread's signals arrive queued on the main thread: SyncLoadStatus relays the status, and
 * threadEnded clears the pointer, resets the button and replays a press held in startPending_. The
 * two export switches are saved to the order database's settings, and the hand-over box writes
 * UserAdminName to the user INI file. Drops from the supplier tree and the one-shot new-file timer
 * add names to the queue.
 */
#include "suppliers/loader/load_queue_panel.h"

#include "storage/value_helpers.h"
#include "platform/files/ini_file.h"
#include "platform/widgets/guarded.h"
#include "storage/settings_store.h"
#include "suppliers/exports/price_list_export.h"
#include "suppliers/loader/price_list_load_thread.h"
#include "suppliers/loader/updated_price_lists.h"

#include <QCheckBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace velmora::loader {
namespace {

// Walks from the drag source up its QObject parents and accepts only when one of them is named
// TreeView1, and then only if the drag carries text.
bool fromSupplierTree(const QDropEvent* event)
{
    // A drag from another application has no source here, so the loop is skipped and the drag is
    // refused.
    const QObject* source = event->source();
    while (source) {
        if (source->objectName() == u"TreeView1")
            return event->mimeData()->hasText();
        source = source->parent();
    }
    return false;
}

} // namespace

LoadQueuePanel::LoadQueuePanel(LoadQueueEnvironment environment, QWidget* parent)
    : QWidget(parent), environment_(std::move(environment))
{
    setObjectName(QStringLiteral("Panel_LoadPrice"));

    auto* close = new QPushButton(QStringLiteral("X"), this);
    close->setObjectName(QStringLiteral("Button_X"));
    close->setFixedWidth(24);
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("ListBox_LoadPrice"));
    list_->setAcceptDrops(true);
    // Drag and drop events reach the list's viewport, not the QListWidget itself, so eventFilter
    // watches the viewport.
    list_->viewport()->installEventFilter(this);
    autoExport_ = new QCheckBox(QStringLiteral("Автосохранять после загрузки"), this);
    autoExport_->setObjectName(QStringLiteral("CheckBox_AutoExportPrice"));
    loadBase_ = new QCheckBox(QStringLiteral("Загружать прайс-листы в базу"), this);
    loadBase_->setObjectName(QStringLiteral("CheckBox_LoadBasePostav"));
    // The box starts out showing the role the program was started with.
    loadBase_->setChecked(environment_.isLoadAdmin);
    loadBase_->setToolTip(QStringLiteral("Убрав галочку Вы передадите управление загрузкой прайс-листов другому пользователю"));
    autoSaveIni_ = new QCheckBox(QStringLiteral("при закрытии программы"), this);
    autoSaveIni_->setObjectName(QStringLiteral("CheckBox_AutoSaveIniFile"));
    button_ = new QPushButton(kStartLoadCaption, this);
    button_->setObjectName(QStringLiteral("Button_LoadPrice"));

    auto* top = new QHBoxLayout;
    top->addStretch();
    top->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addLayout(top);
    layout->addWidget(list_, 1);
    layout->addWidget(autoExport_);
    layout->addWidget(loadBase_);
    layout->addWidget(autoSaveIni_);
    layout->addWidget(button_);

    newFileTimer_ = new QTimer(this);
    newFileTimer_->setObjectName(QStringLiteral("Timer_PostavNewTimer"));
    // One-shot: the check runs 1000 ms after startNewFileTimer, and a second start before then
    // restarts the countdown.
    newFileTimer_->setSingleShot(true);
    newFileTimer_->setInterval(1000);

    // Without an order database both switches stay unchecked, and storeSwitch writes nothing.
    if (environment_.orderDb) {
        SettingsStore settings(*environment_.orderDb);
        autoExport_->setChecked(settings.readBoolean(QStringLiteral("AutoExportPrice"), QStringLiteral("-1")));
        autoSaveIni_->setChecked(settings.readBoolean(QStringLiteral("CheckBox_AutoSaveIniFile"), QStringLiteral("-1")));
    }

    connect(close, &QPushButton::clicked, this, &QWidget::hide);
    connect(button_, &QPushButton::clicked, this, &LoadQueuePanel::Button_LoadPriceClick);
    // The role is tested again when the timer fires, because the hand-over box can change it
    // during the wait.
    connect(newFileTimer_, &QTimer::timeout, this, [this] {
        if (environment_.isLoadAdmin)
            CheckUpdatedPriceLists();
    });
    // Connected to clicked rather than toggled, so the setChecked calls above do not write the
    // values back.
    connect(autoExport_, &QCheckBox::clicked, this, [this](bool on) { storeSwitch(QStringLiteral("AutoExportPrice"), on); });
    connect(autoSaveIni_, &QCheckBox::clicked, this,
            [this](bool on) { storeSwitch(QStringLiteral("CheckBox_AutoSaveIniFile"), on); });
    connect(loadBase_, &QCheckBox::clicked, this, &LoadQueuePanel::CheckBox_LoadBasePostavClick);
    connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { emit queueEntryClicked(item->text()); });
    // A double-click removes the current row. The bounds check covers the case of no current row
    // (-1). takeItem hands the item back to the caller, so it is deleted here.
    connect(list_, &QListWidget::itemDoubleClicked, this, [this] {
        const int row = list_->currentRow();
        if (row < 0 || row >= list_->count())
            return;
        delete list_->takeItem(row);
        emit queueChanged(queueNames());
    });
}

LoadQueuePanel::~LoadQueuePanel()
{
    // Leaving the program during a run: abandon the current list (its old
    // goods stay) and wait for the thread.
    if (loadThread_) {
        // Disconnecting first keeps any queued status or finished signal from reaching threadEnded
        // while the panel is being destroyed.
        disconnect(loadThread_, nullptr, this, nullptr);
        // An abort makes offersStored return false and cuts pauses short, so the wait below is not
        // held up by the whole queue.
        loadThread_->requestAbort();
        loadThread_->wait();
        delete loadThread_.data();
    }
}

void LoadQueuePanel::storeSwitch(const QString& name, bool on)
{
    // Failures of the write go to the inform sink through guarded, so they do not escape the click
    // slot.
    if (!environment_.orderDb)
        return;
    guarded(environment_.inform, [&] {
        WriteSetting(*environment_.orderDb, name, QStringLiteral("TypeBoolean"),
                     on ? QStringLiteral("True") : QStringLiteral("False"));
    });
}

void LoadQueuePanel::setQueueNames(const QStringList& names)
{
    // Replaces the queue, dropping empty names and later duplicates while keeping first-seen
    // order. For example, {"A", "", "B", "A"} gives A, B. No queueChanged signal is emitted here;
    // callers emit it.
    list_->clear();
    QStringList distinct;
    for (const QString& name : names) {
        if (!name.isEmpty() && !distinct.contains(name))
            distinct << name;
    }
    list_->addItems(distinct);
}

QStringList LoadQueuePanel::queueNames() const
{
    QStringList names;
    for (int i = 0; i < list_->count(); ++i)
        names << list_->item(i)->text();
    return names;
}

void LoadQueuePanel::addToQueue(const QString& name)
{
    if (name.isEmpty())
        return;
    // Matching is exact and case-sensitive. A name already queued is only selected, and nothing is
    // emitted.
    const QList<QListWidgetItem*> found = list_->findItems(name, Qt::MatchExactly);
    if (!found.isEmpty()) {
        list_->setCurrentItem(found.first());
        return;
    }
    list_->addItem(name);
    emit queueChanged(queueNames());
}

bool LoadQueuePanel::isLoadRunning() const
{
    // This stays true between the thread's end and the queued threadEnded call, which is what
    // clears the pointer.
    return !loadThread_.isNull();
}

TPriceListLoadSave* LoadQueuePanel::loadThread() const
{
    return loadThread_;
}

void LoadQueuePanel::startNewFileTimer()
{
    newFileTimer_->start();
}

void LoadQueuePanel::inform(const QString& text)
{
    if (environment_.inform)
        environment_.inform(text);
}

bool LoadQueuePanel::ask(const QString& text)
{
    return environment_.ask && environment_.ask(text);
}

void LoadQueuePanel::Button_LoadPriceClick()
{
    if (loadThread_) {
        // A stop is already requested and the button is disabled, so repeated presses are ignored.
        if (stopping_)
            return;
        // RunLoadQueue reports the start caption on its ends, so this caption tells a finishing
        // thread apart from a working one.
        if (button_->text() == kStartLoadCaption) {
            // The run has reported its end and its thread is finishing: the
            // click means what the button says, a new run, once it is gone.
            startPending_ = true;
            return;
        }
        // The current list finishes; the button waits for the thread.
        stopping_ = true;
        button_->setText(kStartLoadCaption);
        button_->setEnabled(false);
        loadThread_->requestStop();
        return;
    }
    // The run covers the queue from the selected row on. For example, with 5 entries and row 2
    // selected, entries 2 to 4 load. With no selection the run starts at row 0 and selects it. An
    // empty queue still starts a thread over an empty list.
    const int count = list_->count();
    int start = list_->currentRow();
    if (start < 0 || start >= count) {
        start = 0;
        if (count > 0)
            list_->setCurrentRow(0);
    }
    guarded(environment_.inform, [&] { startRun(queueNames().mid(start), false); });
}

bool LoadQueuePanel::startSingleLoad(const QString& name)
{
    // Refuses while a run exists. guarded returns false when startRun threw, and then nothing was
    // started.
    if (loadThread_ || !guarded(environment_.inform, [&] { startRun({name}, true); }))
        return false;
    // Set after startRun because startRun clears singleName_.
    singleName_ = name;
    return true;
}

void LoadQueuePanel::startRun(const QStringList& names, bool singleList)
{
    // The thread gets a copy of everything it needs, including the paths from which it opens its
    // own connections, so it never touches the main thread's connections.
    LoadRunSettings settings;
    settings.pricePath = environment_.pricePath;
    settings.orderPath = environment_.orderPath;
    settings.userIniPath = environment_.userIniPath;
    settings.programFolder = environment_.programFolder;
    // Reading the settings and titles can throw, and both happen before the button or loadThread_
    // change, so a failure leaves the panel idle.
    settings.load = LoadSettings::read(environment_.userIniPath, environment_.ormita,
                                       environment_.rates ? environment_.rates() : CurrencyTable{});
    settings.pauses = environment_.pauses;
    if (environment_.orderDb)
        settings.titles = exports::ExportColumnTitles::fromSettings(*environment_.orderDb);
    settings.names = names;
    settings.singleList = singleList;
    singleName_.clear();

    elapsed_.ElapsedTimeText(true);
    stopping_ = false;
    startPending_ = false;
    button_->setText(kStopLoadCaption);
    button_->setEnabled(true);

    auto* thread = new TPriceListLoadSave(std::move(settings));
    loadThread_ = thread;
    // The signals are emitted on the load thread. Queued connections make the slots run on the
    // main thread.
    connect(thread, &TPriceListLoadSave::statusReported, this, &LoadQueuePanel::SyncLoadStatus, Qt::QueuedConnection);
    connect(thread, &TPriceListLoadSave::combinedExportRequested, this, &LoadQueuePanel::combinedExportRequested,
            Qt::QueuedConnection);
    connect(thread, &TPriceListLoadSave::repricingRequested, this, &LoadQueuePanel::repricingRequested,
            Qt::QueuedConnection);
    connect(thread, &TPriceListLoadSave::exportRowsOmitted, this, &LoadQueuePanel::inform, Qt::QueuedConnection);
    connect(thread, &TPriceListLoadSave::offersLoaded, this, &LoadQueuePanel::offersLoaded, Qt::QueuedConnection);
    connect(thread, &QThread::finished, this, &LoadQueuePanel::threadEnded, Qt::QueuedConnection);
    thread->start(QThread::LowPriority);
}

void LoadQueuePanel::SyncLoadStatus(const QString& statusText, const QString& buttonCaption)
{
    // After a stop request, or once no thread is tracked, the caption sent by the thread is
    // ignored, while the status text is still passed on.
    if (!stopping_ && loadThread_)
        button_->setText(buttonCaption);
    emit statusChanged(statusText, elapsed_.ElapsedTimeText(false));
}

void LoadQueuePanel::threadEnded()
{
    QString firstError;
    if (TPriceListLoadSave* thread = loadThread_) {
        // The pointer is cleared first, so a replayed press below sees no run and starts a fresh
        // one.
        loadThread_ = nullptr;
        // finished can be delivered before the thread has fully exited. Waiting makes reading
        // firstError and deleting the object follow the thread's end.
        thread->wait();
        firstError = thread->firstError();
        thread->deleteLater();
    }
    stopping_ = false;
    button_->setText(kStartLoadCaption);
    button_->setEnabled(true);
    const QString single = std::exchange(singleName_, QString());
    if (!single.isEmpty())
        emit singleLoadFinished(single, firstError);
    emit loadRunFinished();
    // A press made while the run was finishing is replayed now, starting a run from the selected
    // row.
    if (std::exchange(startPending_, false))
        Button_LoadPriceClick();
}

void LoadQueuePanel::CheckBox_LoadBasePostavClick(bool checked)
{
    guarded(environment_.inform, [&] {
        const QString section = QStringLiteral("SetupUsers");
        const QString key = QStringLiteral("UserAdminName");
        // An empty login is written as "Unknown", and a long one is cut to 255 characters.
        const QString user = environment_.userName.isEmpty() ? QStringLiteral("Unknown") : environment_.userName.left(255);
        // Only an unchecking that the user confirms gives the role up, and the UserAdminName value
        // is then written empty. A declined unchecking falls through to keep the role.
        if (!checked &&
            ask(QStringLiteral("Уверены что хотите передать управление\rзагрузкой прайс-листов другому пользователю?"))) {
            environment_.isLoadAdmin = false;
            loadBase_->setToolTip(QStringLiteral("Запустите программу под другим пользователем, чтобы передать ему управление!"));
            WriteIniString(environment_.userIniPath, section, QString(), key);
            emit loadAdminChanged(false);
            inform(QStringLiteral("Запустите программу под другим пользователем,\rчтобы передать ему управление загрузкой прайс-листов!"));
            return;
        }
        // Kept, or taken over: this user loads the price lists.
        loadBase_->setToolTip(QStringLiteral("Убрав галочку Вы передадите управление загрузкой прайс-листов другому пользователю"));
        WriteIniString(environment_.userIniPath, section, user, key);
        // Rechecks the box after a declined unchecking. loadAdminChanged is emitted only when the
        // role actually changes.
        loadBase_->setChecked(true);
        autoExport_->show();
        if (!environment_.isLoadAdmin) {
            environment_.isLoadAdmin = true;
            emit loadAdminChanged(true);
        }
    });
}

void LoadQueuePanel::CheckUpdatedPriceLists()
{
    guarded(environment_.inform, [&] {
        if (!environment_.isLoadAdmin || !environment_.priceDb || !environment_.orderDb)
            return;
        const QStringList updated = FindUpdatedPriceLists(*environment_.priceDb, *environment_.orderDb);
        if (updated.isEmpty())
            return;
        // Two questions are asked: the first replaces the queue with the updated lists, the second
        // starts loading them.
        if (!ask(QStringLiteral("Обновились некоторые прайс-листы.\rДобавить их в очередь загрузки?")))
            return;
        // A run going on keeps its own copy; the new queue waits for the next start.
        setQueueNames(updated);
        show();
        emit queueChanged(queueNames());
        if (!ask(QStringLiteral("Обновилось ") +
                 RussianCount(updated.size(), QStringLiteral("прайс-лист"), QStringLiteral("прайс-листа"),
                              QStringLiteral("прайс-листов")) +
                 QStringLiteral("\r     Загрузить?")))
            return;
        list_->setCurrentRow(0);
        // While a run goes on, the new queue only waits. Otherwise it is loaded from its first
        // row.
        if (!isLoadRunning())
            startRun(queueNames(), false);
    });
}

bool LoadQueuePanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == list_->viewport()) {
        if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
            // Drag events are consumed either way, so the list's own drop handling never runs.
            // Only text dragged from the supplier tree is accepted.
            auto* drag = static_cast<QDropEvent*>(event);
            if (fromSupplierTree(drag))
                drag->acceptProposedAction();
            else
                drag->ignore();
            return true;
        }
        if (event->type() == QEvent::Drop) {
            auto* drop = static_cast<QDropEvent*>(event);
            if (fromSupplierTree(drop)) {
                // The text is trimmed, and an empty result is ignored by addToQueue.
                addToQueue(drop->mimeData()->text().trimmed());
                drop->acceptProposedAction();
            }
            // Drops from anywhere else are consumed without effect.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace velmora::loader
