/*
 * Shows the group tree of the price database and reads each level only when its node is first
 * expanded: a node known to have children gets one placeholder child, which expansion replaces
 * with the real ones. Each node keeps its group code in kCodeRole; the node of goods without a
 * group has code 0 and takes no group commands. Adding, renaming, deleting, sorting and moving by
 * drag go to the database first. The view then changes the node, or rebuilds itself through
 * reload, which keeps expanded nodes and the selection. Group value commands go to hooks_,
 * messages to messages_ and questions to ask_.
 */
#include "group_tree_view.h"

#include "catalogue/group_tree.h"

#include "platform/db/db_error.h"
#include "platform/widgets/guarded.h"

#include <QContextMenuEvent>
#include <QDrag>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QSet>
#include <QStyle>
#include <QStyledItemDelegate>

namespace velmora::catalogue {

namespace {

// A placeholder has no code and exactly this text, so a real group named with one space is still
// told apart by its code.
const QString kPlaceholder = QStringLiteral(" ");
// Drag data is the moved group's code as decimal text; only drags from this view in this format
// are accepted.
const QString kGroupMime = QStringLiteral("application/x-velmora-group");
constexpr int kPictureRole = Qt::UserRole + 1;
// The node of the goods of no group: it takes no subgroups and no group
// commands.
constexpr int kUngroupedRole = Qt::UserRole + 2;
// The pointer moves this far with the button down before a drag begins.
constexpr int kDragStartPixels = 2;

bool isPlaceholder(const QTreeWidgetItem* item)
{
    return item && !item->data(0, GroupTreeView::kCodeRole).isValid() && item->text(0) == kPlaceholder;
}

qint64 codeOf(const QTreeWidgetItem* item)
{
    return item ? item->data(0, GroupTreeView::kCodeRole).toLongLong() : 0;
}

bool isUngrouped(const QTreeWidgetItem* item)
{
    return item && item->data(0, kUngroupedRole).toBool();
}

struct MenuItem {
    const char* name;
    const char* caption;
    const char* shortcut;
    // Member function connected to the action; it is null for separators and for the hidden icon
    // item.
    void (GroupTreeView::*handler)();
    // The view answers the key itself (F2 edits the current node), so the
    // menu only shows it.
    bool keyOfTheView = false;
};

// PopupMenu_Tree in its order; a null name is a separator.
const MenuItem kMenu[] = {
    {"AddUpGroup", "Добавить категорию", "Ctrl+Insert", &GroupTreeView::AddUpGroupClick},
    {"AddGroup", "Добавить подгруппу", "Shift+Insert", &GroupTreeView::AddGroupClick},
    {"RenameGroup", "Переименовать группу", "F2", &GroupTreeView::RenameGroupClick, true},
    {"DelGroup", "Удалить   группу", "Shift+Delete", &GroupTreeView::DelGroupClick},
    {"N20", nullptr, nullptr, nullptr},
    {"Sort", "Сортировать по названию", nullptr, &GroupTreeView::SortClick},
    {"N4", nullptr, nullptr, nullptr},
    {"NacenGroup", "Установить наценку", nullptr, &GroupTreeView::NacenGroupClick},
    {"GarantGroup", "Установить гарантию", nullptr, &GroupTreeView::GarantGroupClick},
    {"N3", nullptr, nullptr, nullptr},
    {"DopNacenGroup", "Пороги дополнительной наценки", nullptr, &GroupTreeView::DopNacenGroupClick},
    {"N7", nullptr, nullptr, nullptr},
    {"KatMinPrice", "Пересчитать цены в группе", nullptr, &GroupTreeView::KatMinPriceClick},
    {"KatAutoKrit", "Найти соответствия в группе", "Ctrl+F7", &GroupTreeView::KatAutoKritClick},
    {"IconEdits", "Изменить иконку", nullptr, nullptr},
};

// The selected node is drawn on sky blue (#A6CAF0) in a black, underlined
// font. A node's edited name goes to `commit`, which stores it and shows
// it on the node, or refuses it.
class GroupNodeDelegate : public QStyledItemDelegate {
public:
    using Commit = std::function<void(const QModelIndex&, const QString&)>;
    GroupNodeDelegate(QObject* parent, Commit commit) : QStyledItemDelegate(parent), commit_(std::move(commit)) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Typing is limited to kGroupNameLength characters.
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* line = qobject_cast<QLineEdit*>(editor))
            line->setMaxLength(kGroupNameLength);
        return editor;
    }

    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override
    {
        // The model is never written here: commit_ stores the name and sets the node's text
        // itself, so a refused name leaves the old one shown.
        if (auto* line = qobject_cast<QLineEdit*>(editor))
            commit_(index, line->text());
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // Unselected nodes keep the default look.
        if (!(option->state & QStyle::State_Selected))
            return;
        option->palette.setColor(QPalette::Highlight, QColor(0xA6, 0xCA, 0xF0));
        option->palette.setColor(QPalette::HighlightedText, Qt::black);
        option->font.setUnderline(true);
    }

private:
    Commit commit_;
};

} // namespace

GroupTreeView::GroupTreeView(db::Connection& priceDb, QWidget* parent) : QTreeWidget(parent), priceDb_(priceDb)
{
    setObjectName(QStringLiteral("TreeView_Groups"));
    setHeaderHidden(true);
    setColumnCount(1);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    // The view scrolls itself at its edges while a group is dragged.
    setAutoScroll(false);
    // F2 or a second, slow click on the selected node edits its name.
    setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    // Edited names go through TreeView1Change, which may refuse them.
    setItemDelegate(new GroupNodeDelegate(
        this, [this](const QModelIndex& index, const QString& text) { TreeView1Change(itemFromIndex(index), text); }));
    buildMenu();
    // Expansion is what reads a node's children.
    connect(this, &QTreeWidget::itemExpanded, this, &GroupTreeView::TreeView1Expanded);
    // Every change of the current node, including to none, which gives code 0, is announced as
    // groupChosen.
    connect(this, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current) { emit groupChosen(codeOf(current)); });
}

void GroupTreeView::buildMenu()
{
    menu_ = new QMenu(this);
    menu_->setObjectName(QStringLiteral("PopupMenu_Tree"));
    for (const MenuItem& item : kMenu) {
        QAction* action = item.caption ? menu_->addAction(QString::fromUtf8(item.caption)) : menu_->addSeparator();
        action->setObjectName(QLatin1String(item.name));
        if (item.shortcut) {
            action->setShortcut(QKeySequence(QLatin1String(item.shortcut)));
            // F2 is only shown in the menu and is scoped to the view itself. The other shortcuts
            // are added to the view, so they work without opening the menu, also from its child
            // widgets.
            action->setShortcutContext(item.keyOfTheView ? Qt::WidgetShortcut : Qt::WidgetWithChildrenShortcut);
            if (!item.keyOfTheView)
                addAction(action);
        }
        if (item.handler)
            connect(action, &QAction::triggered, this, item.handler);
    }
    // The icon item has no handler and stays hidden.
    menu_->findChild<QAction*>(QStringLiteral("IconEdits"))->setVisible(false);
    // Before each popup, a hooked command is enabled only when its hook is set and the ungrouped
    // node is not current. Group edits are off on that node, and Rename follows TreeView1Editing.
    connect(menu_, &QMenu::aboutToShow, this, [this] {
        const GroupCommandHooks hooks = hooks_ ? hooks_() : GroupCommandHooks{};
        const std::pair<const char*, bool> hooked[] = {
            {"NacenGroup", bool(hooks.OpenGroupValue)},
            {"GarantGroup", bool(hooks.OpenGroupValue)},
            {"DopNacenGroup", bool(hooks.OpenMarkupThresholds)},
            {"KatMinPrice", bool(hooks.RecalcMinPrices)},
            {"KatAutoKrit", bool(hooks.FindMatchesInGroup)},
        };
        const bool ungrouped = ungroupedSelected();
        for (const auto& [name, set] : hooked)
            menu_->findChild<QAction*>(QLatin1String(name))->setEnabled(set && !ungrouped);
        for (const char* name : {"AddGroup", "DelGroup", "Sort"})
            menu_->findChild<QAction*>(QLatin1String(name))->setEnabled(!ungrouped);
        menu_->findChild<QAction*>(QStringLiteral("RenameGroup"))->setEnabled(TreeView1Editing(currentItem()));
    });
}

qint64 GroupTreeView::selectedGroup() const { return codeOf(currentItem()); }

bool GroupTreeView::ungroupedSelected() const { return isUngrouped(currentItem()); }

QTreeWidgetItem* GroupTreeView::nodeOfCode(qint64 code) const
{
    // Visits every node read so far, expanded or not, and returns the first match.
    for (QTreeWidgetItemIterator it(const_cast<GroupTreeView*>(this)); *it; ++it)
        if (codeOf(*it) == code)
            return *it;
    return nullptr;
}

bool GroupTreeView::selectGroup(qint64 code)
{
    std::vector<qint64> path;
    // Builds the chain from the top-level ancestor down to the group by asking the database for
    // each parent. It stops at parent 0, or at 65 levels, which ends a cycle. Example: group 12
    // under 5 under 1 gives the path 1, 5, 12.
    for (qint64 up = code; up > 0 && path.size() <= 64; up = groupParent(priceDb_, up))
        path.insert(path.begin(), up);
    QTreeWidgetItem* node = nullptr;
    for (qint64 step : path) {
        QTreeWidgetItem* found = nullptr;
        const int count = node ? node->childCount() : topLevelItemCount();
        for (int i = 0; i < count && !found; ++i) {
            QTreeWidgetItem* child = node ? node->child(i) : topLevelItem(i);
            if (codeOf(child) == step)
                found = child;
        }
        if (!found)
            return false;
        // Expanding each step reads its children, so the next step can be found among them.
        found->setExpanded(true);
        node = found;
    }
    // A code of 0 or below gives an empty path and selects nothing.
    if (!node)
        return false;
    setCurrentItem(node);
    scrollToItem(node);
    return true;
}

QTreeWidgetItem* GroupTreeView::makeNode(QTreeWidgetItem* parent, qint64 code, const QString& caption, int picture,
                                         bool hasChildren)
{
    auto* node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(this);
    node->setText(0, caption);
    node->setData(0, kCodeRole, code);
    node->setData(0, kPictureRole, picture);
    node->setIcon(0, style()->standardIcon(QStyle::SP_DirIcon));
    // Only real groups can be renamed; the ungrouped node, with code 0, is not editable.
    if (code > 0)
        node->setFlags(node->flags() | Qt::ItemIsEditable);
    // The placeholder child makes the expand arrow show before the children are read.
    if (hasChildren)
        new QTreeWidgetItem(node, QStringList{kPlaceholder});
    return node;
}

void GroupTreeView::fillChildren(QTreeWidgetItem* parent)
{
    for (const GroupNode& g : readGroupNodes(priceDb_, codeOf(parent)))
        makeNode(parent, g.code, g.caption, g.picture, g.hasChildren);
    // The ungrouped node comes last at the top level, and only when such goods exist.
    if (!parent && hasUngroupedGoods(priceDb_)) {
        QTreeWidgetItem* node = makeNode(nullptr, 0, kUngroupedCaption, 0, false);
        node->setData(0, kUngroupedRole, true);
    }
}

// When the read fails, asks whether to restore the catalogue from history; after a restore the
// program is asked to end. Only a clean load returns true.
bool GroupTreeView::LoadGroupTreeRoot()
{
    clear();
    try {
        fillChildren(nullptr);
        return true;
    } catch (const db::DbError&) {
    }
    if (!ask(kTreeLoadFailedQuestion))
        return false;
    bool restored = false;
    if (!guarded(messages_, [&] { restored = restoreCatalogueFromHistory(priceDb_); }))
        return false;
    if (!restored) {
        report(kRestoreEmptyMessage);
        return false;
    }
    report(kRestoreDoneMessage);
    // The tree stays cleared while the program ends.
    emit programEndRequested();
    return false;
}

void GroupTreeView::TreeView1Expanded(QTreeWidgetItem* node)
{
    // Only a node whose first child is the placeholder is read; later expansions find real
    // children and do nothing.
    if (!node || node->childCount() == 0 || !isPlaceholder(node->child(0)))
        return;
    // The placeholder is removed first, so a failed read leaves the node with no children.
    delete node->takeChild(0);
    guarded(messages_, [&] { fillChildren(node); });
}

QTreeWidgetItem* GroupTreeView::AddNode(QTreeWidgetItem* parent, int picture, const QString& caption)
{
    qint64 code = 0;
    // On a database error nothing is added to the tree.
    if (!guarded(messages_, [&] { code = addGroup(priceDb_, codeOf(parent), caption, picture); }))
        return nullptr;
    QTreeWidgetItem* node = nullptr;
    // Adding the node and then reading the parent's children would show the new group twice, so
    // the parent is expanded instead and the node is found by its code.
    if (parent && parent->childCount() > 0 && isPlaceholder(parent->child(0))) {
        // Expanding reads the children, the new group among them.
        parent->setExpanded(true);
        node = nodeOfCode(code);
    }
    if (!node) {
        // The parent is read already, or this is the top level: the node goes at the end of its
        // level.
        node = makeNode(parent, code, caption, picture, false);
        if (parent)
            parent->setExpanded(true);
    }
    // Making the new node current emits groupChosen with its code.
    setCurrentItem(node);
    scrollToItem(node);
    return node;
}

void GroupTreeView::AddUpGroupClick() { AddNode(nullptr, kNewGroupPicture, QStringLiteral("Новая категория")); }

void GroupTreeView::AddGroupClick()
{
    if (ungroupedSelected())
        return;
    // Without a selected node the new group is a category.
    AddNode(currentItem(), kNewGroupPicture, QStringLiteral("Новая группа"));
}

bool GroupTreeView::TreeView1Editing(const QTreeWidgetItem* node) const
{
    // Only a group's node has a name to edit: not the placeholder, not the
    // goods of no group.
    return codeOf(node) > 0;
}

// Returns whether the name was stored. Errors and the empty-name refusal are reported through
// reportLater, and any result other than Renamed changes nothing. The node shows the name read
// back from the database.
bool GroupTreeView::TreeView1Change(QTreeWidgetItem* node, const QString& text)
{
    if (!TreeView1Editing(node))
        return false;
    bool renamed = false;
    guarded([this](const QString& text) { reportLater(text); }, [&] {
        const GroupRename result = renameGroup(priceDb_, codeOf(node), text);
        if (result == GroupRename::EmptyName)
            reportLater(kEmptyGroupNameMessage);
        if (result != GroupRename::Renamed)
            return;
        node->setText(0, groupName(priceDb_, codeOf(node)));
        renamed = true;
    });
    return renamed;
}

void GroupTreeView::RenameGroupClick()
{
    QTreeWidgetItem* node = currentItem();
    if (!TreeView1Editing(node))
        return;
    scrollToItem(node);
    editItem(node);
}

// Every way into editing (key, click or editItem) passes this check, so placeholders and the
// ungrouped node never open an editor.
bool GroupTreeView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    if (!TreeView1Editing(itemFromIndex(index)))
        return false;
    return QTreeWidget::edit(index, trigger, event);
}

void GroupTreeView::DelGroupClick()
{
    QTreeWidgetItem* node = currentItem();
    if (!node || isUngrouped(node) || !ask(QStringLiteral("Удалить выбранную группу?")))
        return;
    GroupDeletion result = GroupDeletion::NoSuchGroup;
    if (!guarded(messages_, [&] { result = deleteGroup(priceDb_, codeOf(node)); }))
        return;
    // These two results are refused with a message; any other result, including NoSuchGroup,
    // removes the node from the view.
    if (result == GroupDeletion::HasSubgroups || result == GroupDeletion::HasGoods) {
        report(groupDeletionMessage(result));
        return;
    }
    delete node;
    emit goodsChanged();
}

void GroupTreeView::SortClick()
{
    QTreeWidgetItem* node = currentItem();
    if (isUngrouped(node))
        return;
    qint64 parent = 0;
    // A node with children sorts its own subgroups. A leaf sorts its siblings. A top-level leaf,
    // or no node, sorts the categories under parent 0.
    if (node && node->childCount() > 0) {
        node->setExpanded(true);
        parent = codeOf(node);
    } else if (node && node->parent()) {
        parent = codeOf(node->parent());
    }
    if (!guarded(messages_, [&] { sortGroupsByName(priceDb_, parent); }))
        return;
    // The tree is rebuilt from the database and the same node is selected again.
    reload(codeOf(node));
}

void GroupTreeView::SpeedButton_TreeClick()
{
    collapseAll();
    emit collapsedAll();
}

void GroupTreeView::runGroupCommand(const std::function<void(const GroupCommandHooks&, qint64)>& command)
{
    const qint64 group = selectedGroup();
    // Needs a real group and hooks_; the hooks are fetched again for each command.
    if (group <= 0 || !hooks_)
        return;
    guarded(messages_, [&] { command(hooks_(), group); });
}

void GroupTreeView::NacenGroupClick()
{
    runGroupCommand([](const GroupCommandHooks& h, qint64 g) {
        if (h.OpenGroupValue)
            h.OpenGroupValue(g, QStringLiteral("Nacen"));
    });
}

void GroupTreeView::GarantGroupClick()
{
    runGroupCommand([](const GroupCommandHooks& h, qint64 g) {
        if (h.OpenGroupValue)
            h.OpenGroupValue(g, QStringLiteral("Garant"));
    });
}

void GroupTreeView::DopNacenGroupClick()
{
    runGroupCommand([](const GroupCommandHooks& h, qint64 g) {
        if (h.OpenMarkupThresholds)
            h.OpenMarkupThresholds(g);
    });
}

void GroupTreeView::KatMinPriceClick()
{
    runGroupCommand([](const GroupCommandHooks& h, qint64 g) {
        if (h.RecalcMinPrices)
            h.RecalcMinPrices(g);
    });
}

void GroupTreeView::KatAutoKritClick()
{
    runGroupCommand([](const GroupCommandHooks& h, qint64 g) {
        if (h.FindMatchesInGroup)
            h.FindMatchesInGroup(g);
    });
}

void GroupTreeView::reload(qint64 selectCode)
{
    // Expanded nodes are remembered by code, because the rebuild makes new items.
    QSet<qint64> expanded;
    for (QTreeWidgetItemIterator it(this); *it; ++it)
        if ((*it)->isExpanded())
            expanded.insert(codeOf(*it));
    // The selected group is the same one afterwards: the rebuild tells no
    // one of its passing nodes. With the view's signals held, expanding a
    // node reads nothing, so the children are read here.
    const QSignalBlocker quiet(this);
    clear();
    // After a failed read the tree stays empty and nothing is selected.
    if (!guarded(messages_, [&] { fillChildren(nullptr); }))
        return;
    expandAgain(nullptr, expanded);
    if (QTreeWidgetItem* node = nodeOfCode(selectCode)) {
        setCurrentItem(node);
        scrollToItem(node);
    }
}

void GroupTreeView::expandAgain(QTreeWidgetItem* parent, const QSet<qint64>& expanded)
{
    const int count = parent ? parent->childCount() : topLevelItemCount();
    for (int i = 0; i < count; ++i) {
        QTreeWidgetItem* node = parent ? parent->child(i) : topLevelItem(i);
        if (!expanded.contains(codeOf(node)))
            continue;
        // Called directly because expansion signals are blocked: it swaps the placeholder for the
        // children before the node opens.
        TreeView1Expanded(node);
        node->setExpanded(true);
        expandAgain(node, expanded);
    }
}

void GroupTreeView::TreeView1MouseDown(QMouseEvent* event)
{
    // Shift at press time makes a later drop put the group inside the target as a child; it is
    // remembered because the keys may change during the drag.
    asChild_ = event->modifiers().testFlag(Qt::ShiftModifier);
    QTreeWidgetItem* node = itemAt(event->position().toPoint());
    // A press on empty space clears the current node and cancels any pending drag.
    if (!node) {
        setCurrentItem(nullptr);
        clearSelection();
        dragSource_ = 0;
        return;
    }
    setCurrentItem(node);
    // Only a left press can start a drag; other buttons just select the node.
    dragSource_ = event->button() == Qt::LeftButton ? codeOf(node) : 0;
    pressPos_ = event->position().toPoint();
}

void GroupTreeView::mousePressEvent(QMouseEvent* event)
{
    // The expand arrow works as the view makes it; the rest is ours.
    QTreeWidget::mousePressEvent(event);
    TreeView1MouseDown(event);
}

void GroupTreeView::mouseMoveEvent(QMouseEvent* event)
{
    // Example: pressed at (10,10) and now at (11,10), the distance is 1, below 2, so no drag yet.
    if (!(event->buttons() & Qt::LeftButton) || dragSource_ <= 0
        || (event->position().toPoint() - pressPos_).manhattanLength() < kDragStartPixels) {
        QTreeWidget::mouseMoveEvent(event);
        return;
    }
    auto* data = new QMimeData;
    data->setData(kGroupMime, QByteArray::number(dragSource_));
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    // Cleared before exec, so moves during or after this drag cannot start another one.
    dragSource_ = 0;
    drag->exec(Qt::MoveAction);
}

void GroupTreeView::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->source() == this && event->mimeData()->hasFormat(kGroupMime))
        event->acceptProposedAction();
    else
        event->ignore();
}

bool GroupTreeView::TreeView1DragOver(QDragMoveEvent* event)
{
    const QPoint at = event->position().toPoint();
    // At the edges the view scrolls by one node.
    const QModelIndex top = indexAt(QPoint(1, 1));
    // Within 5 pixels of the bottom, the node below the first visible one scrolls to the top;
    // within 6 pixels of the top, the node above it does. Each move event scrolls by one node.
    if (at.y() >= viewport()->height() - 5) {
        const QModelIndex below = indexBelow(top);
        if (below.isValid())
            scrollTo(below, QAbstractItemView::PositionAtTop);
    } else if (at.y() < 6 && top.isValid()) {
        const QModelIndex above = indexAbove(top);
        scrollTo(above.isValid() ? above : top, QAbstractItemView::PositionAtTop);
    }
    if (event->source() != this || !event->mimeData()->hasFormat(kGroupMime))
        return false;
    const QTreeWidgetItem* target = itemAt(at);
    // A drop is allowed only on a real group other than the one being moved.
    return target && codeOf(target) > 0 && codeOf(target) != event->mimeData()->data(kGroupMime).toLongLong();
}

void GroupTreeView::dragMoveEvent(QDragMoveEvent* event)
{
    if (TreeView1DragOver(event))
        event->acceptProposedAction();
    else
        event->ignore();
}

void GroupTreeView::TreeView1DragDrop(QDropEvent* event)
{
    // Shift at press or at drop makes the group the target's first child; otherwise it goes before
    // the target.
    const bool asChild = asChild_ || event->modifiers().testFlag(Qt::ShiftModifier);
    asChild_ = false;
    DropGroup(event->mimeData()->data(kGroupMime).toLongLong(), itemAt(event->position().toPoint()), asChild);
}

bool GroupTreeView::DropGroup(qint64 moved, QTreeWidgetItem* target, bool asChild)
{
    if (!target || moved <= 0)
        return false;
    bool done = false;
    if (!guarded(messages_, [&] {
                done = moveGroup(priceDb_, moved, codeOf(target), asChild ? GroupDrop::AsFirstChild : GroupDrop::BeforeTarget);
            }))
        return false;
    if (!done)
        return false;
    // Expanding reads the target's children if needed; reload then keeps it open and selects the
    // moved group.
    if (asChild)
        target->setExpanded(true);
    reload(moved);
    return true;
}

void GroupTreeView::dropEvent(QDropEvent* event)
{
    if (event->source() != this || !event->mimeData()->hasFormat(kGroupMime)) {
        event->ignore();
        return;
    }
    // The tree is rebuilt from the database: the view moves no node itself.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
    TreeView1DragDrop(event);
}

// The menu opens wherever the click was, even over empty space; aboutToShow decides what is
// enabled.
void GroupTreeView::contextMenuEvent(QContextMenuEvent* event) { menu_->popup(event->globalPos()); }

void GroupTreeView::report(const QString& text) const
{
    if (messages_)
        messages_(text);
}

void GroupTreeView::reportLater(const QString& text)
{
    // The editor is closing when its name is refused: the message waits
    // until it has gone, so that taking the focus from it does not commit it
    // a second time.
    QMetaObject::invokeMethod(this, [this, text] { report(text); }, Qt::QueuedConnection);
}

// Without an ask_ handler every question is answered no.
bool GroupTreeView::ask(const QString& question) const { return ask_ && ask_(question); }

} // namespace velmora::catalogue
