/*
 * Shows a supplier's archived price loads and lets the user search goods across them. The left
 * grid lists stored loads (stamp and count) read from priceDb. The right view shows
 * HistoryResultModel results for a text search or for one chosen load. Settings live in orderDb: a
 * per-supplier flag that turns the archive on, and the alphabetical-sort flag. Each slot runs its
 * work through guarded with messages_. The panels stay hidden until showPriceList gets a non-empty
 * name with the flag on, and reopenLoads must refill the loads grid after any deletion.
 */
#include "suppliers/history/price_history_panel.h"

#include "platform/db/db_error.h"
#include "platform/widgets/guarded.h"
#include "platform/widgets/named.h"
#include "storage/settings_store.h"
#include "suppliers/history/history_result_model.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

#include <optional>

namespace velmora::history {
namespace {

// Appended to a supplier name to form its archive flag key; for supplier "S1" the key is
// "S1_PriceHistoryLoad".
const QString kHistorySuffix = QStringLiteral("_PriceHistoryLoad");
const QString kSortSetting = QStringLiteral("CheckBox_FindHistoryABC");
// Column 0 items keep the raw load dates value under this role and column 1 items keep the goods
// count, so handlers read numbers rather than the shown text.
constexpr int kDatesRole = Qt::UserRole;

} // namespace

// Both connections are held by reference and must outlive the panel; the model is parented to the
// panel.
PriceHistoryPanel::PriceHistoryPanel(db::Connection& priceDb, db::Connection& orderDb, QWidget* parent)
    : QWidget(parent), priceDb_(priceDb), orderDb_(orderDb), model_(new HistoryResultModel(priceDb, this))
{
    setObjectName(QStringLiteral("PriceHistoryPanel"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);

    Panel_PriceHistory2 = named(new QGroupBox(QStringLiteral("Архив старых прайс-листов")), "Panel_PriceHistory2");
    auto* loads = new QVBoxLayout(Panel_PriceHistory2);
    DBGrid_PriceHistory2 = named(new QTableWidget(0, 2), "DBGrid_PriceHistory2");
    DBGrid_PriceHistory2->setHorizontalHeaderLabels({QStringLiteral("Дата"), QStringLiteral("Кол-во")});
    DBGrid_PriceHistory2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid_PriceHistory2->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid_PriceHistory2->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid_PriceHistory2->verticalHeader()->hide();
    DBGrid_PriceHistory2->horizontalHeader()->setStretchLastSection(true);
    DBGrid_PriceHistory2->setColumnWidth(0, 130);
    loads->addWidget(DBGrid_PriceHistory2);
    auto* loadButtons = new QHBoxLayout;
    Button_PriceHistoryDel = named(new QPushButton(QStringLiteral("Удалить")), "Button_PriceHistoryDel");
    Button_PriceHistoryExcel = named(new QPushButton(QStringLiteral("в Excel")), "Button_PriceHistoryExcel");
    // Built and connected, but kept hidden.
    Button_PriceHistoryExcel->hide();
    loadButtons->addWidget(Button_PriceHistoryDel);
    loadButtons->addWidget(Button_PriceHistoryExcel);
    loadButtons->addStretch();
    loads->addLayout(loadButtons);
    row->addWidget(Panel_PriceHistory2, 2);

    Panel_PriceHistory = named(new QGroupBox(QStringLiteral("Товары из прошлых прайс-листов")), "Panel_PriceHistory");
    auto* find = new QGridLayout(Panel_PriceHistory);
    Edit_FindHistory = named(new QLineEdit, "Edit_FindHistory");
    Button_FindHistory = named(new QPushButton(QStringLiteral("Найти")), "Button_FindHistory");
    CheckBox_FindHistoryABC = named(new QCheckBox(QStringLiteral("Сортировать по алфавиту")), "CheckBox_FindHistoryABC");
    DBGrid_FindHistory = named(new QTableView, "DBGrid_FindHistory");
    DBGrid_FindHistory->setModel(model_);
    DBGrid_FindHistory->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid_FindHistory->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid_FindHistory->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid_FindHistory->verticalHeader()->hide();
    // The name takes what the price and the date leave.
    DBGrid_FindHistory->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    DBGrid_FindHistory->setColumnWidth(1, 50);
    DBGrid_FindHistory->setColumnWidth(2, 60);
    // Lets eventFilter catch Enter on the found rows.
    DBGrid_FindHistory->installEventFilter(this);
    find->addWidget(Edit_FindHistory, 0, 0);
    find->addWidget(Button_FindHistory, 0, 1);
    find->addWidget(CheckBox_FindHistoryABC, 1, 0, 1, 2);
    find->addWidget(DBGrid_FindHistory, 2, 0, 1, 2);
    row->addWidget(Panel_PriceHistory, 3);

    connect(Button_FindHistory, &QPushButton::clicked, this, &PriceHistoryPanel::Button_FindHistoryClick);
    connect(Edit_FindHistory, &QLineEdit::returnPressed, this, &PriceHistoryPanel::SearchPriceHistory);
    connect(CheckBox_FindHistoryABC, &QCheckBox::clicked, this, &PriceHistoryPanel::CheckBox_FindHistoryABCClick);
    connect(DBGrid_FindHistory, &QTableView::doubleClicked, this, &PriceHistoryPanel::DBGrid_FindHistoryDblClick);
    connect(DBGrid_PriceHistory2, &QTableWidget::cellDoubleClicked, this,
            &PriceHistoryPanel::DBGrid_PriceHistory2DblClick);
    connect(Button_PriceHistoryDel, &QPushButton::clicked, this, &PriceHistoryPanel::Button_PriceHistoryDelClick);
    connect(Button_PriceHistoryExcel, &QPushButton::clicked, this, &PriceHistoryPanel::Button_PriceHistoryExcelClick);

    // Without an open order connection the box keeps its default unchecked state; the stored value
    // is "-1" or "0".
    if (orderDb_.isOpen())
        CheckBox_FindHistoryABC->setChecked(SettingsStore(orderDb_).readBoolean(kSortSetting, QStringLiteral("0")));
    // Starts hidden until showPriceList turns it on.
    setPanelsVisible(false);
}

PriceHistoryPanel::~PriceHistoryPanel() = default;

bool PriceHistoryPanel::eventFilter(QObject* watched, QEvent* event)
{
    // Enter on a found row chooses it as a double-click does; the key goes no further.
    if (watched == DBGrid_FindHistory && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            DBGrid_FindHistoryDblClick();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Hidden, the panels take no room: the sheet settings under them follow
// the price list's box without a gap.
void PriceHistoryPanel::setPanelsVisible(bool visible)
{
    Panel_PriceHistory->setVisible(visible);
    Panel_PriceHistory2->setVisible(visible);
    // The minimum height is released as well, otherwise hidden panels would still reserve space.
    setMinimumHeight(visible ? kShownHeight : 0);
}

// A supplier with no stored value reads as off, because the default is "0".
bool PriceHistoryPanel::historyOn(const QString& name)
{
    return SettingsStore(orderDb_).readBoolean(name + kHistorySuffix, QStringLiteral("0"));
}

void PriceHistoryPanel::showPriceList(const QString& name, bool on)
{
    guarded(messages_, [&] {
        // Visibility is set before the early return, so turning the archive off or passing an
        // empty name still hides both panels.
        setPanelsVisible(on && !name.isEmpty());
        if (!on || name.isEmpty())
            return;
        reopenLoads();
        // A search text that is still present is run again for the newly shown supplier; otherwise
        // stale results are cleared.
        if (!Edit_FindHistory->text().isEmpty())
            SearchPriceHistory();
        else
            model_->clear();
    });
}

void PriceHistoryPanel::CheckBox_PriceHistoryClick()
{
    guarded(messages_, [&] {
        const QString name = supplier();
        if (name.isEmpty() || !priceDb_.isOpen())
            return;
        const bool on = historyOn(name);
        showPriceList(name, on);
        // Turning the archive off goes to the whole-history branch of ClearPriceHistory, which
        // asks before deleting anything.
        if (!on)
            ClearPriceHistory(name, 0);
    });
}

void PriceHistoryPanel::SearchPriceHistory()
{
    guarded(messages_, [&] {
        const QString name = supplier();
        if (name.isEmpty())
            return;
        model_->setResult(HistoryResult::search(name, Edit_FindHistory->text(), CheckBox_FindHistoryABC->isChecked()));
    });
}

// The flag is saved to the order database, but nothing is saved or searched while the price
// connection is closed.
void PriceHistoryPanel::CheckBox_FindHistoryABCClick()
{
    guarded(messages_, [&] {
        if (!priceDb_.isOpen())
            return;
        SettingsStore(orderDb_).write(kSortSetting, QStringLiteral("TypeBoolean"),
                                      CheckBox_FindHistoryABC->isChecked() ? QStringLiteral("-1") : QStringLiteral("0"));
        SearchPriceHistory();
    });
}

void PriceHistoryPanel::DBGrid_FindHistoryDblClick()
{
    guarded(messages_, [&] {
        // rowAt is given the view's current row, and the null check covers the case where no row
        // is current.
        const HistoryRow* row = model_->rowAt(DBGrid_FindHistory->currentIndex().row());
        if (supplier().isEmpty() || !row)
            return;
        // First the history narrows to the name; chosen again, the name is
        // searched among the current offers.
        if (Edit_FindHistory->text() != row->tovar) {
            Edit_FindHistory->setText(row->tovar);
            SearchPriceHistory();
        } else {
            emit goodsSearchRequested(row->tovar);
        }
    });
}

void PriceHistoryPanel::DBGrid_PriceHistory2DblClick()
{
    guarded(messages_, [&] {
        const QString name = supplier();
        const int current = DBGrid_PriceHistory2->currentRow();
        if (name.isEmpty() || current < 0)
            return;
        // Clearing the text means a later showPriceList clears the results instead of re-running
        // an old search.
        Edit_FindHistory->clear();
        const double dates = DBGrid_PriceHistory2->item(current, 0)->data(kDatesRole).toDouble();
        try {
            model_->setResult(HistoryResult::oneLoad(name, dates, CheckBox_FindHistoryABC->isChecked()));
        } catch (const db::DbError&) {
            // The grid keeps what it showed.
        }
        // Focus moves to the found rows so Enter works on them at once.
        DBGrid_FindHistory->setFocus();
    });
}

void PriceHistoryPanel::Button_PriceHistoryDelClick()
{
    guarded(messages_, [&] {
        const int current = DBGrid_PriceHistory2->currentRow();
        // Rows whose stored count is zero or less are not deleted.
        if (current < 0 || DBGrid_PriceHistory2->item(current, 1)->data(kDatesRole).toInt() <= 0)
            return;
        // A dates value of 1 or more selects the single-load branch of ClearPriceHistory.
        ClearPriceHistory(supplier(), DBGrid_PriceHistory2->item(current, 0)->data(kDatesRole).toDouble());
    });
}

void PriceHistoryPanel::Button_PriceHistoryExcelClick()
{
    guarded(messages_, [&] {
        const QString name = supplier();
        if (name.isEmpty())
            return;
        // Reports only when the supplier has no stored offers; otherwise nothing further happens
        // here.
        if (!HasStoredOffers(priceDb_, name) && messages_)
            messages_(kNothingToExportMessage);
    });
}

void PriceHistoryPanel::ClearPriceHistory(const QString& name, double dates)
{
    if (name.isEmpty())
        return;
    // Repaints are held while the grid is rebuilt and turned back on after guarded returns.
    DBGrid_PriceHistory2->setUpdatesEnabled(false);
    guarded(messages_, [&] {
        if (dates >= 1) {
            // The row after the deleted one (the last one at the end) stays current.
            std::optional<double> next;
            const int rows = DBGrid_PriceHistory2->rowCount();
            if (rows > 0) {
                // This picks the row that stays current after a deletion. With 5 rows and row 1
                // current, row 2 is picked; with row 4 current it stays at 4; with no current row
                // (-1), row 0 is picked. The selection moves before the question, so it stays
                // moved even if the user declines.
                const int after = std::min(DBGrid_PriceHistory2->currentRow() + 1, rows - 1);
                DBGrid_PriceHistory2->setCurrentCell(after, 0);
                next = DBGrid_PriceHistory2->item(after, 0)->data(kDatesRole).toDouble();
            }
            if (ask(DeleteLoadQuestion(dates))) {
                DeleteStoredLoad(priceDb_, name, dates);
                // The grid is refilled and selects the row whose dates equal the remembered value;
                // if none matches, it selects the first row.
                reopenLoads(next);
                model_->reload(); // the found rows of the load go with it
            }
        } else {
            // The loads are re-read first so the question is asked only when the supplier actually
            // has stored loads.
            reopenLoads();
            if (DBGrid_PriceHistory2->rowCount() > 0 && ask(ClearHistoryQuestion(name))) {
                DeleteWholeHistory(priceDb_, name);
                reopenLoads();
                model_->reload();
            }
        }
    });
    DBGrid_PriceHistory2->setUpdatesEnabled(true);
}

void PriceHistoryPanel::reopenLoads(std::optional<double> current)
{
    const QString name = supplier();
    // An empty supplier name empties the grid.
    const QVector<StoredLoad> loads = name.isEmpty() ? QVector<StoredLoad>() : ReadStoredLoads(priceDb_, name);
    DBGrid_PriceHistory2->setRowCount(int(loads.size()));
    // The first row is current by default; a dates value passed in overrides it only when some
    // load matches it exactly.
    int currentRow = loads.isEmpty() ? -1 : 0;
    for (int r = 0; r < loads.size(); ++r) {
        auto* stamp = new QTableWidgetItem(LoadStampText(loads[r].dates));
        stamp->setData(kDatesRole, loads[r].dates);
        auto* count = new QTableWidgetItem(QString::number(loads[r].countTovar));
        count->setData(kDatesRole, loads[r].countTovar);
        DBGrid_PriceHistory2->setItem(r, 0, stamp);
        DBGrid_PriceHistory2->setItem(r, 1, count);
        if (current && loads[r].dates == *current)
            currentRow = r;
    }
    if (currentRow >= 0)
        DBGrid_PriceHistory2->setCurrentCell(currentRow, 0);
}

} // namespace velmora::history
