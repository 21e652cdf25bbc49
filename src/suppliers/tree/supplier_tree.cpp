/*
 * Shows a flat, single-selection tree of price lists by name. Each item holds the list's Id under
 * kIdRole and an icon telling whether the list is disabled. The context menu adds, deletes and
 * sorts lists through the supplier commands. The tree then rebuilds its items from the price
 * database and reports the result through signals such as priceListChosen, priceListsRenumbered
 * and priceListSettingsChanged. Once setLoadQueue has given it a LoadQueueNames and a list box,
 * additions, deletions and renames are copied into both; without them those steps are skipped.
 * Dragging an item carries its name as text.
 */
#include "suppliers/tree/supplier_tree.h"

#include "platform/db/day_numbers.h"
#include "platform/widgets/guarded.h"
#include "suppliers/tree/price_lists.h"
#include "suppliers/tree/supplier_commands.h"

#include <QDate>
#include <QFont>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QStyle>

namespace velmora {

QString DeletePriceListQuestion(const QString& name)
{
    return QStringLiteral("Удалить прайс-лист \"%1\"?\r\rБудут удалены все его товары, настройки листов и история цен.")
        .arg(name);
}

SupplierTree::SupplierTree(db::Connection& priceDb, db::Connection& orderDb, QWidget* parent)
    : QTreeWidget(parent), priceDb_(priceDb), orderDb_(orderDb)
{
    setObjectName(QStringLiteral("TreeView1"));
    setHeaderHidden(true);
    setRootIsDecorated(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // The tree is for selecting and dragging only: no in-place editing, and drags never drop back
    // into it. Bold green text applies to every item.
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setAllColumnsShowFocus(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    QFont bold = font();
    bold.setBold(true);
    setFont(bold);
    QPalette pal = palette();
    pal.setColor(QPalette::Text, QColor(0, 128, 0));
    setPalette(pal);

    menu_ = new QMenu(this);
    menu_->setObjectName(QStringLiteral("PopupMenu_Postav"));
    QAction* add = menu_->addAction(QStringLiteral("Добавить"), this, &SupplierTree::AddPriceClick);
    add->setObjectName(QStringLiteral("AddPrice"));
    QAction* del = menu_->addAction(QStringLiteral("Удалить"), this, &SupplierTree::DelPriceClick);
    del->setObjectName(QStringLiteral("DelPrice"));
    QAction* sort = menu_->addAction(QStringLiteral("По алфавиту"), this, &SupplierTree::SortPostavClick);
    sort->setObjectName(QStringLiteral("SortPostav"));
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { menu_->popup(viewport()->mapToGlobal(pos)); });
    // Only a click on an item emits priceListChosen through TreeView1Click; this connection does
    // not react when the current item changes by keyboard.
    connect(this, &QTreeWidget::itemClicked, this, [this] { TreeView1Click(); });
}

void SupplierTree::setLoadQueue(LoadQueueNames* names, QListWidget* queueBox)
{
    queueNames_ = names;
    queueBox_ = queueBox;
}

// Without a question handler every answer is no, so nothing that asks first goes ahead.
bool SupplierTree::ask(const QString& question) const { return ask_ ? ask_(question) : false; }

QString SupplierTree::selectedName() const
{
    const QTreeWidgetItem* item = currentItem();
    // Empty when there is no current item, or when the current item is not selected; selectedId
    // returns 0 in the same cases.
    return item && item->isSelected() ? item->text(0) : QString();
}

qint64 SupplierTree::selectedId() const
{
    const QTreeWidgetItem* item = currentItem();
    return item && item->isSelected() ? item->data(0, kIdRole).toLongLong() : 0;
}

// Linear search of the top-level items by Id; nullptr when no item has that Id.
QTreeWidgetItem* SupplierTree::nodeOfId(qint64 id) const
{
    for (int i = 0; i < topLevelItemCount(); ++i) {
        if (topLevelItem(i)->data(0, kIdRole).toLongLong() == id)
            return topLevelItem(i);
    }
    return nullptr;
}

bool SupplierTree::selectByName(const QString& name)
{
    // The first item whose name matches exactly, case included, becomes current. When nothing
    // matches, false is returned and the current item is left as it was.
    for (int i = 0; i < topLevelItemCount(); ++i) {
        if (topLevelItem(i)->text(0) == name) {
            setCurrentItem(topLevelItem(i));
            return true;
        }
    }
    return false;
}

void SupplierTree::setPicture(QTreeWidgetItem* item, bool disabled)
{
    // kPictureRole records the state alongside the standard icon, which is a cancel sign for a
    // disabled list.
    item->setData(0, kPictureRole, disabled ? kPictureDisabled : kPictureEnabled);
    item->setIcon(0, style()->standardIcon(disabled ? QStyle::SP_DialogCancelButton : QStyle::SP_FileIcon));
}

void SupplierTree::rebuildNodes()
{
    // Repaints are suspended while the items are cleared and refilled. clear drops the current
    // item, so callers choose one again afterwards. Each item's disabled state is read from the
    // order database, one settings read per list.
    setUpdatesEnabled(false);
    clear();
    for (const PriceListRow& row : ReadPriceLists(priceDb_)) {
        auto* item = new QTreeWidgetItem(this, QStringList{row.Postavshik});
        item->setData(0, kIdRole, row.Id);
        setPicture(item, IsPriceListDisabled(orderDb_, row.Postavshik));
    }
    setUpdatesEnabled(true);
}

void SupplierTree::refillQueueBox()
{
    if (!queueBox_ || !queueNames_)
        return;
    queueBox_->clear();
    queueBox_->addItems(queueNames_->names());
}

// The box's selection is cleared even when the box is hidden. Only a visible box gets a new
// current row: the first row with the name.
void SupplierTree::selectInQueueBox(const QString& name)
{
    if (!queueBox_)
        return;
    queueBox_->clearSelection();
    if (!queueBox_->isVisible())
        return;
    for (int i = 0; i < queueBox_->count(); ++i) {
        if (queueBox_->item(i)->text() == name) {
            queueBox_->setCurrentRow(i);
            return;
        }
    }
}

void SupplierTree::selectFirstAndShow()
{
    // With an empty tree, an empty name and Id 0 are emitted, so listeners show no list.
    if (topLevelItemCount() == 0) {
        emit priceListChosen(QString(), 0);
        return;
    }
    QTreeWidgetItem* first = topLevelItem(0);
    setCurrentItem(first);
    emit priceListChosen(first->text(0), first->data(0, kIdRole).toLongLong());
}

void SupplierTree::BuildSupplierTree()
{
    // The rows are read once here, but rebuildNodes reads them again itself. loadQueueRebuilt
    // carries names built afresh from these rows, so it is emitted even when no queue was given.
    const std::vector<PriceListRow> rows = ReadPriceLists(priceDb_);
    if (queueNames_)
        *queueNames_ = LoadQueueNames::fromPriceLists(rows);
    rebuildNodes();
    if (topLevelItemCount() > 0)
        setCurrentItem(topLevelItem(0));
    // goodsSearchRequested is emitted before the first list is chosen and shown.
    emit goodsSearchRequested();
    selectFirstAndShow();
    refillQueueBox();
    emit loadQueueRebuilt(LoadQueueNames::fromPriceLists(rows).names());
}

void SupplierTree::TreeView1Click()
{
    // The current item is used even when it is not selected.
    QTreeWidgetItem* item = currentItem();
    if (!item)
        return;
    emit priceListChosen(item->text(0), item->data(0, kIdRole).toLongLong());
    selectInQueueBox(item->text(0));
}

void SupplierTree::AddPriceClick()
{
    guarded(messages_, [&] {
        // Today's day number is stored as the new list's Dates.
        const std::optional<qint64> id = AddPriceList(priceDb_, db::dayNumber(QDate::currentDate()));
        if (!id) {
            // The unnamed entry is there already: take the user to it.
            if (selectByName(kNewPriceListName))
                TreeView1Click();
            return;
        }
        // The new item is appended at the end, matching the max+1 Id the command gave it. The
        // queue entry is set at the index equal to that Id.
        auto* item = new QTreeWidgetItem(this, QStringList{kNewPriceListName});
        item->setData(0, kIdRole, *id);
        setPicture(item, false);
        if (queueNames_)
            queueNames_->set(int(*id), kNewPriceListName);
        setCurrentItem(item);
        emit priceListSettingsChanged();
        emit priceListChosen(kNewPriceListName, *id);
    });
}

void SupplierTree::DelPriceClick()
{
    guarded(messages_, [&] {
        const QString name = selectedName();
        if (name.isEmpty())
            return;
        if (!ask(DeletePriceListQuestion(name)))
            return;
        // The row index is taken before the delete. After the rebuild, the item now at that
        // position is chosen, or the last item when the deleted one was last: deleting index 3 of
        // 4 items leaves 3 items, and min(3, 2) picks index 2.
        const int row = indexOfTopLevelItem(currentItem());
        if (!DeletePriceList(priceDb_, name))
            return;
        emit priceListSettingsChanged();
        if (queueNames_)
            queueNames_->remove(name);
        if (queueBox_) {
            // The box is walked backwards, so removing an item does not shift the indices still to
            // be checked. Every entry with the name is removed.
            for (int i = queueBox_->count() - 1; i >= 0; --i) {
                if (queueBox_->item(i)->text() == name)
                    delete queueBox_->takeItem(i);
            }
        }
        emit priceListDeleted(name);
        emit priceListsRenumbered();
        rebuildNodes();
        if (topLevelItemCount() > 0) {
            QTreeWidgetItem* next = topLevelItem(std::min(row, topLevelItemCount() - 1));
            setCurrentItem(next);
            emit priceListChosen(next->text(0), next->data(0, kIdRole).toLongLong());
        } else {
            emit priceListChosen(QString(), 0);
        }
        emit goodsSearchRequested();
    });
}

void SupplierTree::SortPostavClick()
{
    guarded(messages_, [&] {
        const QString selected = selectedName();
        SortPriceLists(priceDb_);
        // The rebuild drops the selection, so it is restored by name; a list that was not selected
        // stays unselected.
        rebuildNodes();
        if (!selected.isEmpty())
            selectByName(selected);
        emit priceListsRenumbered();
        emit priceListSettingsChanged();
    });
}

void SupplierTree::onPriceListRenamed(qint64 id, const QString& oldName, const QString& newName)
{
    // The item is found by Id, since its name is the one being replaced. The queue names and box
    // entries are matched by the old name, and every match is renamed.
    if (QTreeWidgetItem* item = nodeOfId(id))
        item->setText(0, newName);
    if (queueNames_) {
        for (int i = 0; i < queueNames_->size(); ++i) {
            if (queueNames_->at(i) == oldName)
                queueNames_->set(i, newName);
        }
    }
    if (queueBox_) {
        for (int i = 0; i < queueBox_->count(); ++i) {
            if (queueBox_->item(i)->text() == oldName)
                queueBox_->item(i)->setText(newName);
        }
    }
}

void SupplierTree::onPriceListDisabledChanged(const QString& name, bool disabled)
{
    // Matched by name, so every item carrying that name gets the new icon.
    for (int i = 0; i < topLevelItemCount(); ++i) {
        if (topLevelItem(i)->text(0) == name)
            setPicture(topLevelItem(i), disabled);
    }
}

QMimeData* SupplierTree::mimeData(const QList<QTreeWidgetItem*>& items) const
{
    // When the base class returns no data, a fresh QMimeData is made. The text is the first
    // dragged item's name, which is what a drop target receives.
    QMimeData* data = QTreeWidget::mimeData(items);
    if (!data)
        data = new QMimeData;
    if (!items.isEmpty())
        data->setText(items.first()->text(0));
    return data;
}

} // namespace velmora
