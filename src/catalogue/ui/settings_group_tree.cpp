/*
 * Shows the goods group tree level by level: fill reads the top level, and each time a node is
 * expanded its children are thrown away and read again from the price database. A click emits
 * groupClicked with the node's group code, and a failed read adds nothing to that level.
 */
#include "settings_group_tree.h"

#include "catalogue/group_tree.h"

#include "platform/widgets/guarded.h"

#include <QStyle>

namespace velmora::catalogue {

SettingsGroupTree::SettingsGroupTree(db::Connection& priceDb, MessageSink errors, QWidget* parent)
    : QTreeWidget(parent), priceDb_(priceDb), errors_(std::move(errors))
{
    setObjectName(QStringLiteral("TreeView_Group"));
    setHeaderHidden(true);
    setColumnCount(1);
    connect(this, &QTreeWidget::itemExpanded, this, &SettingsGroupTree::TreeView_GroupExpanding);
    connect(this, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* node) { emit groupClicked(codeOf(node)); });
}

qint64 SettingsGroupTree::codeOf(const QTreeWidgetItem* node) const
{
    // A null node stands for the invisible root and gives 0, which fillChildren passes on to read
    // the top level.
    return node ? node->data(0, kCodeRole).toLongLong() : 0;
}

void SettingsGroupTree::fill()
{
    clear();
    fillChildren(nullptr);
}

void SettingsGroupTree::fillChildren(QTreeWidgetItem* parent)
{
    std::vector<GroupNode> nodes;
    // When guarded returns false, the read failed and no nodes are added, so the level stays
    // empty.
    if (!guarded(errors_, [&] { nodes = readGroupNodesRepairingPositions(priceDb_, codeOf(parent)); }))
        return;
    for (const GroupNode& g : nodes) {
        auto* node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(this);
        node->setText(0, g.caption);
        node->setData(0, kCodeRole, g.code);
        node->setIcon(0, style()->standardIcon(QStyle::SP_DirIcon));
        if (g.hasChildren)
            node->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    }
}

void SettingsGroupTree::TreeView_GroupExpanding(QTreeWidgetItem* node)
{
    // The children are read afresh each time the node opens.
    qDeleteAll(node->takeChildren());
    fillChildren(node);
    // A group found empty loses its expander, so it is not offered for expanding again until the
    // tree is filled anew.
    if (node->childCount() == 0)
        node->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
}

} // namespace velmora::catalogue
