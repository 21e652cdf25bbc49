/*
 * Reviews the automatic matching proposals: the upper grid lists goods that have proposals, and
 * the lower one lists the current good's proposals with their ticks. Showing the dialog runs
 * prepare, which marks suppliers, prepares the review and fills the goods. Moving in the goods
 * refills the proposals. Ticking stores the tick through tickProposal, which may refuse it. The
 * button passes the ticked proposals to acceptProposals, rereads the goods keeping the same good
 * current and emits correspondencesChanged when something was accepted. filling_ separates the
 * check changes the code makes itself from the user's ticks.
 */
#include "form_auto_krit.h"

#include "auto_match.h"
#include "correspondence.h"
#include "item_lists.h"

#include "catalogue/ui/window_controls.h"

#include "platform/widgets/guarded.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace velmora::catalogue {
namespace {

// Builds a read-only grid with single-row selection, one column per title and column 1 stretched.
QTableWidget* grid(QWidget* parent, const char* name, const QStringList& titles)
{
    auto* table = new QTableWidget(0, int(titles.size()), parent);
    table->setObjectName(QLatin1String(name));
    table->setHorizontalHeaderLabels(titles);
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    return table;
}

} // namespace

Form_AutoKrit::Form_AutoKrit(db::Connection& priceDb, Question ask, MessageSink tell, QWidget* parent)
    : QDialog(parent), priceDb_(priceDb), ask_(std::move(ask)), tell_(std::move(tell))
{
    setObjectName(QStringLiteral("Form_AutoKrit"));
    setWindowTitle(QStringLiteral("Соответствия"));
    goods_ = grid(this, "DBGrid_AutoKritTovar",
                  {QStringLiteral("Артикул"), QStringLiteral("Наименование товара"), QStringLiteral("Коментарии"),
                   QStringLiteral("Цена")});
    proposals_ = grid(this, "DBCtrlGrid_AutoKrit",
                      {QString(), QStringLiteral("Наименование"), QStringLiteral("Поставщик"), QStringLiteral("Цена"),
                       QStringLiteral("Артикул"), QStringLiteral("Склад")});
    allTovar_ = new QLabel(this);
    allTovar_->setObjectName(QStringLiteral("Label_AllTovar"));
    allSootv_ = new QLabel(this);
    allSootv_->setObjectName(QStringLiteral("Label_AllSootv"));
    add_ = new QPushButton(QStringLiteral("Добавить в таблицу соответствия"), this);
    add_->setObjectName(QStringLiteral("Button_AddSootv"));
    auto* counts = new QHBoxLayout;
    counts->addWidget(new QLabel(QStringLiteral("Найдено товаров -"), this));
    counts->addWidget(allTovar_);
    counts->addSpacing(20);
    counts->addWidget(new QLabel(QStringLiteral("Найдено соответствий -"), this));
    counts->addWidget(allSootv_);
    counts->addStretch();
    counts->addWidget(add_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(goods_, 1);
    layout->addWidget(proposals_, 1);
    layout->addLayout(counts);
    resize(800, 600);

    // Accepting deletes the good's other proposals: Enter never reaches the
    // button. In the goods it goes into the good's proposals, in the
    // proposals it ticks or unticks the current one.
    noDefaultButton(this);
    goods_->installEventFilter(this);
    proposals_->installEventFilter(this);

    // currentCellChanged fires on every cell move, even within a row, so the proposals are reread
    // each time; readGoods blocks it while refilling.
    connect(goods_, &QTableWidget::currentCellChanged, this, [this] { guarded(tell_, [this] { showProposals(); }); });
    connect(proposals_, &QTableWidget::cellChanged, this, &Form_AutoKrit::onTicked);
    connect(add_, &QPushButton::clicked, this, &Form_AutoKrit::Button_AddSootvClick);
}

void Form_AutoKrit::showEvent(QShowEvent* event)
{
    guarded(tell_, [this] { prepare(); });
    QDialog::showEvent(event);
}

void Form_AutoKrit::prepare()
{
    // These calls run before readGoods, so the grids show the state they leave.
    MarkSupplierForMatching(priceDb_, allSuppliersEntry(), QStringLiteral("false"));
    prepareReview(priceDb_);
    readGoods(0);
}

bool Form_AutoKrit::eventFilter(QObject* watched, QEvent* event)
{
    // Only Return and Enter in the two grids are handled; every other event goes to QDialog.
    if (event->type() != QEvent::KeyPress || (watched != goods_ && watched != proposals_))
        return QDialog::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return QDialog::eventFilter(watched, event);
    if (watched == goods_) {
        if (proposals_->rowCount() > 0) {
            proposals_->setFocus();
            // Keeps the current proposal row if there is one, otherwise takes the first, on the
            // tick column.
            proposals_->setCurrentCell(std::max(proposals_->currentRow(), 0), 0);
        }
    } else if (QTableWidgetItem* tick = proposals_->item(proposals_->currentRow(), 0)) {
        tick->setCheckState(tick->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    }
    // The key is consumed, so it never reaches the dialog's own handling.
    return true;
}

qint64 Form_AutoKrit::currentGood() const
{
    const QTableWidgetItem* item = goods_->item(goods_->currentRow(), 0);
    // The good code sits in column 0's UserRole. With no current row the result is 0, which
    // Button_AddSootvClick reads as no good.
    return item ? item->data(Qt::UserRole).toLongLong() : 0;
}

void Form_AutoKrit::readGoods(qint64 keepCode)
{
    const QList<ProposedGood> goods = readProposedGoods(priceDb_);
    {
        // With signals blocked, the refill doesn't call showProposals once per row; it is called
        // once at the end instead.
        const QSignalBlocker quiet(goods_);
        goods_->setRowCount(int(goods.size()));
        // If keepCode isn't listed, the first good becomes current. An empty list gives -1, which
        // clears the current cell.
        int keep = goods.isEmpty() ? -1 : 0;
        for (int r = 0; r < goods.size(); ++r) {
            const ProposedGood& good = goods.at(r);
            auto* art = new QTableWidgetItem(good.art);
            art->setData(Qt::UserRole, good.code);
            goods_->setItem(r, 0, art);
            goods_->setItem(r, 1, new QTableWidgetItem(good.tovar));
            goods_->setItem(r, 2, new QTableWidgetItem(good.comment));
            goods_->setItem(r, 3, new QTableWidgetItem(QLocale().toString(good.priceBase)));
            if (good.code == keepCode)
                keep = r;
        }
        goods_->setCurrentCell(keep, 1);
    }
    allTovar_->setText(QString::number(goods.size()));
    allSootv_->setText(QString::number(countProposals(priceDb_)));
    showProposals();
}

void Form_AutoKrit::showProposals()
{
    const QList<Proposal> rows = readProposals(priceDb_, currentGood());
    // filling_ makes onTicked ignore the cellChanged signals that setItem and setCheckState fire
    // here.
    filling_ = true;
    proposals_->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        const Proposal& p = rows.at(r);
        auto* tick = new QTableWidgetItem;
        tick->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        tick->setCheckState(p.ticked ? Qt::Checked : Qt::Unchecked);
        // The proposal's rowid travels with the tick, for tickProposal.
        tick->setData(Qt::UserRole, p.rowid);
        proposals_->setItem(r, 0, tick);
        proposals_->setItem(r, 1, new QTableWidgetItem(p.tovar));
        proposals_->setItem(r, 2, new QTableWidgetItem(p.postavshik));
        proposals_->setItem(r, 3, new QTableWidgetItem(QLocale().toString(p.price)));
        proposals_->setItem(r, 4, new QTableWidgetItem(p.art));
        proposals_->setItem(r, 5, new QTableWidgetItem(p.sklad));
    }
    filling_ = false;
}

void Form_AutoKrit::onTicked(int row, int column)
{
    guarded(tell_, [&] {
        QTableWidgetItem* tick = proposals_->item(row, 0);
        // Text columns also fire cellChanged when set, so only column 0 counts.
        if (filling_ || column != 0 || !tick)
            return;
        const bool ticked = tick->checkState() == Qt::Checked;
        const ProposalTick result = tickProposal(priceDb_, tick->data(Qt::UserRole).toLongLong(), ticked);
        if (result == ProposalTick::Stored) {
            add_->setFocus();
            return;
        }
        // SupplierTaken gets tickRefusedMessage, and any other refusal gets
        // finishPreviousGoodMessage. The tick is then cleared under filling_, so the undo isn't
        // stored.
        if (tell_)
            tell_(result == ProposalTick::SupplierTaken ? tickRefusedMessage() : finishPreviousGoodMessage());
        filling_ = true;
        tick->setCheckState(Qt::Unchecked);
        filling_ = false;
    });
}

void Form_AutoKrit::Button_AddSootvClick()
{
    guarded(tell_, [&] {
        const qint64 code = currentGood();
        if (code == 0)
            return;
        const AcceptResult result = acceptProposals(priceDb_, code, ask_, tell_);
        // The goods are reread even when nothing was accepted. The same good stays current while
        // it is still listed, and otherwise the first one does.
        readGoods(code);
        if (result.accepted > 0)
            emit correspondencesChanged(code);
    });
}

} // namespace velmora::catalogue
