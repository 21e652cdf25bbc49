/*
 * Reads and edits the product group tree in Tovar_tree. Each row has a Code, a Parent (0 at the
 * top), a Pos among its siblings and an HCh_T flag for whether it has children. Readers list a
 * parent's children by Pos, then Code. The writers run in a transaction. Deleting, sorting and
 * moving rewrite the affected sibling list to positions 1..n through renumber, and adding,
 * deleting and moving update the parent's HCh_T through markChildren. groupParent returning -1
 * marks a code with no row, which deleteGroup and moveGroup check first.
 * restoreCatalogueFromHistory overwrites the tree and price_main from their history tables.
 */
#include "group_tree.h"

#include "platform/db/text_functions.h"


#include <algorithm>

namespace velmora::catalogue {

const QString kTreeLoadFailedQuestion =
    QStringLiteral("Ошибка при загрузке дерева товаров!\r\rВостановить данные из резервной копии?");
const QString kRestoreDoneMessage =
    QStringLiteral("Данные востановлены из резервной копии.\r\rТребуется перезагрузка программы.");
const QString kRestoreEmptyMessage = QStringLiteral("Резервная копия каталога пуста. Восстановление невозможно.");
const QString kUngroupedCaption = QStringLiteral("Без группы");
const QString kEmptyGroupNameMessage = QStringLiteral("Укажите название группы !");

namespace {

// A child row as children() reads it. renumber uses only code, so callers that only reorder leave
// name empty.
struct Sibling {
    qint64 code = 0;
    QString name;
};

// Every child row of a parent, in Pos order (Code among equal positions).
std::vector<Sibling> children(db::Connection& priceDb, qint64 parent)
{
    std::vector<Sibling> rows;
    // Code breaks ties between equal or null Pos values, so the order, and the renumbering built
    // on it, is the same on every read.
    db::Statement s = priceDb.prepare(
        QStringLiteral("SELECT Code, ifnull(Comment, '') FROM Tovar_tree WHERE Parent = ?1 ORDER BY Pos, Code"));
    s.bindInt(1, parent);
    while (s.step())
        rows.push_back(Sibling{s.integer(0), s.text(1)});
    return rows;
}

// Gives the listed groups Pos 1, 2, 3... in vector order. The IS NOT test skips rows already at
// their position and still matches a null Pos, which = would not. Example: codes {7, 3, 9} at Pos
// {1, 5, 5} update only 3 to 2 and 9 to 3.
void renumber(db::Connection& priceDb, const std::vector<Sibling>& ordered)
{
    db::Statement update =
        priceDb.prepare(QStringLiteral("UPDATE Tovar_tree SET Pos = ?1 WHERE Code = ?2 AND Pos IS NOT ?1"));
    for (size_t i = 0; i < ordered.size(); ++i) {
        update.bindInt(1, qint64(i) + 1).bindInt(2, ordered[i].code).execute();
        // Reset lets the one prepared statement be bound and run again for the next group.
        update.reset();
    }
}

// HCh_T of a group after its children changed; a group marked 2 keeps it.
void markChildren(db::Connection& priceDb, qint64 code, bool has)
{
    // Parent 0 is the top of the tree, where moveGroup's climb also stops, so there is no row to
    // mark.
    if (code == 0)
        return;
    db::Statement s = priceDb.prepare(
        QStringLiteral("UPDATE Tovar_tree SET HCh_T = ?1 WHERE Code = ?2 AND ifnull(HCh_T, 0) <> 2"));
    s.bindInt(1, has ? 1 : 0).bindInt(2, code).execute();
}

// True when the query yields a row. The code treats an invalid QVariant from scalar as no row, as
// groupParent does.
bool exists(db::Connection& priceDb, const QString& sql, const QVariant& key)
{
    return priceDb.scalar(sql, {key}).isValid();
}

} // namespace

// Lists a parent's visible children: rows with HCh_T 2 are left out, and a child counts as having
// children only when one of its own children is not marked 2. A null name reads empty and a null
// picture 0.
std::vector<GroupNode> readGroupNodes(db::Connection& priceDb, qint64 parent)
{
    std::vector<GroupNode> nodes;
    db::Statement s = priceDb.prepare(QStringLiteral(
        "SELECT t.Code, ifnull(t.Comment, ''), ifnull(t.Picture, 0),"
        " EXISTS (SELECT 1 FROM Tovar_tree c WHERE c.Parent = t.Code AND ifnull(c.HCh_T, 0) <> 2)"
        " FROM Tovar_tree t WHERE t.Parent = ?1 AND ifnull(t.HCh_T, 0) <> 2 ORDER BY t.Pos, t.Code"));
    s.bindInt(1, parent);
    while (s.step())
        nodes.push_back(GroupNode{s.integer(0), s.text(1), int(s.integer(2)), s.integer(3) != 0});
    return nodes;
}

// Unlike readGroupNodes, lists every child, including those marked 2, and counts any child row for
// the children flag. It also writes back Pos 1..n in the order read, inside the savepoint
// group_positions, which is released once all positions are written.
std::vector<GroupNode> readGroupNodesRepairingPositions(db::Connection& priceDb, qint64 parent)
{
    db::Savepoint sp(priceDb, QStringLiteral("group_positions"));
    std::vector<GroupNode> nodes;
    std::vector<Sibling> order;
    db::Statement s = priceDb.prepare(QStringLiteral(
        "SELECT t.Code, ifnull(t.Comment, ''), ifnull(t.Picture, 0),"
        " EXISTS (SELECT 1 FROM Tovar_tree c WHERE c.Parent = t.Code)"
        " FROM Tovar_tree t WHERE t.Parent = ?1 ORDER BY t.Pos, t.Code"));
    s.bindInt(1, parent);
    while (s.step()) {
        nodes.push_back(GroupNode{s.integer(0), s.text(1), int(s.integer(2)), s.integer(3) != 0});
        order.push_back(Sibling{s.integer(0), QString()});
    }
    renumber(priceDb, order);
    sp.release();
    return nodes;
}

QString groupName(db::Connection& priceDb, qint64 code)
{
    return priceDb.scalar(QStringLiteral("SELECT Comment FROM Tovar_tree WHERE Code = ?1"), {code}).toString();
}

// A null Parent reads 0, the top; a code with no row gives -1.
qint64 groupParent(db::Connection& priceDb, qint64 code)
{
    const QVariant parent =
        priceDb.scalar(QStringLiteral("SELECT ifnull(Parent, 0) FROM Tovar_tree WHERE Code = ?1"), {code});
    return parent.isValid() ? parent.toLongLong() : -1;
}

// Counts any child row, including those with HCh_T 2.
bool hasSubgroups(db::Connection& priceDb, qint64 code)
{
    return exists(priceDb, QStringLiteral("SELECT 1 FROM Tovar_tree WHERE Parent = ?1 LIMIT 1"), code);
}

// Null Nacen reads 0 and null Garant reads empty; a code with no row gives a default
// GroupDefaults.
GroupDefaults groupDefaults(db::Connection& priceDb, qint64 code)
{
    db::Statement s =
        priceDb.prepare(QStringLiteral("SELECT ifnull(Nacen, 0), ifnull(Garant, '') FROM Tovar_tree WHERE Code = ?1"));
    s.bindInt(1, code);
    if (!s.step())
        return {};
    return GroupDefaults{int(s.integer(0)), s.text(1)};
}

// The new code is one past the highest in the whole table. The new Pos is one past the highest
// among the parent's children, so the group goes last: siblings at Pos 1..4 give 5, and no
// siblings give 1. Both reads and the insert share one transaction. The row starts with HCh_T 0,
// Nacen 0 and empty Garant.
qint64 addGroup(db::Connection& priceDb, qint64 parent, const QString& caption, int picture)
{
    db::Transaction tx(priceDb);
    const qint64 code = priceDb.scalar(QStringLiteral("SELECT ifnull(max(Code), 0) + 1 FROM Tovar_tree")).toLongLong();
    const qint64 pos =
        priceDb.scalar(QStringLiteral("SELECT ifnull(max(Pos), 0) + 1 FROM Tovar_tree WHERE Parent = ?1"), {parent})
            .toLongLong();
    markChildren(priceDb, parent, true);
    db::Statement insert = priceDb.prepare(
        QStringLiteral("INSERT INTO Tovar_tree (Code, Parent, Pos, HCh_T, Picture, Comment, Nacen, Garant)"
                       " VALUES (?1, ?2, ?3, 0, ?4, ?5, 0, '')"));
    insert.bindInt(1, code).bindInt(2, parent).bindInt(3, pos).bindInt(4, picture).bindText(5, caption).execute();
    tx.commit();
    return code;
}

GroupRename renameGroup(db::Connection& priceDb, qint64 code, const QString& name)
{
    // Trimmed, cut to kGroupNameLength, then trimmed again, so a cut that ends on a blank does not
    // store it. A name blank after this is refused before any write.
    const QString stored = name.trimmed().left(kGroupNameLength).trimmed();
    if (stored.isEmpty())
        return GroupRename::EmptyName;
    db::Statement update = priceDb.prepare(QStringLiteral("UPDATE Tovar_tree SET Comment = ?1 WHERE Code = ?2"));
    update.bindText(1, stored).bindInt(2, code).execute();
    // No changed row means the code has no row.
    return priceDb.changes() > 0 ? GroupRename::Renamed : GroupRename::NoSuchGroup;
}

QString groupDeletionMessage(GroupDeletion result)
{
    switch (result) {
    case GroupDeletion::HasSubgroups:
        return QStringLiteral("В данной группе есть вложенные подгруппы. Удаление невозможно");
    case GroupDeletion::HasGoods:
        return QStringLiteral("В данной группе есть товары. Удаление невозможно");
    // Outcomes without a refusal text give an empty string.
    default:
        return QString();
    }
}

// Refuses, in this order: a missing group, one with any child row, and one that goods in
// price_main point to. Kategor there is compared as text, so the code is passed as its decimal
// string. Then it deletes the group's row and its MinPrice_Nacen and MinPrice_Group rows, closes
// the gap in the siblings' positions, and clears the parent's flag when no child is left.
GroupDeletion deleteGroup(db::Connection& priceDb, qint64 code)
{
    db::Transaction tx(priceDb);
    const qint64 parent = groupParent(priceDb, code);
    if (parent < 0)
        return GroupDeletion::NoSuchGroup;
    if (hasSubgroups(priceDb, code))
        return GroupDeletion::HasSubgroups;
    const QString kategor = QString::number(code);
    if (exists(priceDb, QStringLiteral("SELECT 1 FROM price_main WHERE Kategor = ?1 LIMIT 1"), kategor))
        return GroupDeletion::HasGoods;

    // The same code is bound into each of the three deletes.
    for (const char* sql : {"DELETE FROM Tovar_tree WHERE Code = ?1", "DELETE FROM MinPrice_Nacen WHERE Kategor = ?1",
                            "DELETE FROM MinPrice_Group WHERE Kategor = ?1"}) {
        db::Statement s = priceDb.prepare(QString::fromLatin1(sql));
        s.bindInt(1, code).execute();
    }
    const std::vector<Sibling> siblings = children(priceDb, parent);
    renumber(priceDb, siblings);
    if (siblings.empty())
        markChildren(priceDb, parent, false);
    tx.commit();
    return GroupDeletion::Deleted;
}

void sortGroupsByName(db::Connection& priceDb, qint64 parent)
{
    db::Transaction tx(priceDb);
    std::vector<Sibling> siblings = children(priceDb, parent);
    // Case-insensitive by db::lessNoCase. stable_sort keeps equal names in their previous Pos
    // order, so sorting twice changes nothing more.
    std::stable_sort(siblings.begin(), siblings.end(),
                     [](const Sibling& a, const Sibling& b) { return db::lessNoCase(a.name, b.name); });
    renumber(priceDb, siblings);
    tx.commit();
}

bool moveGroup(db::Connection& priceDb, qint64 moved, qint64 target, GroupDrop drop)
{
    // A group cannot be dropped onto itself.
    if (moved == target)
        return false;
    db::Transaction tx(priceDb);
    const qint64 oldParent = groupParent(priceDb, moved);
    const qint64 targetParent = groupParent(priceDb, target);
    if (oldParent < 0 || targetParent < 0)
        return false;
    // The target must not lie below the moved group (that would cut the
    // branch off the tree into a loop); the climb is bounded by the rows.
    const qint64 rows = priceDb.scalar(QStringLiteral("SELECT count(*) FROM Tovar_tree")).toLongLong();
    // The climb also ends at -1, a parent with no row. The step bound keeps a loop already in the
    // data from hanging it.
    for (qint64 up = target, steps = 0; up > 0 && steps <= rows; up = groupParent(priceDb, up), ++steps)
        if (up == moved)
            return false;

    // AsFirstChild puts the group under the target; the other drops make it one of the target's
    // siblings.
    const qint64 newParent = drop == GroupDrop::AsFirstChild ? target : targetParent;
    std::vector<Sibling> siblings = children(priceDb, newParent);
    // The moved group is taken out first, so it is not listed twice when it already sits under the
    // new parent.
    std::erase_if(siblings, [moved](const Sibling& s) { return s.code == moved; });
    // The insertion point starts at the front, where AsFirstChild puts the group. BeforeTarget
    // puts it just ahead of the target. Example: siblings {4, 8, 5}, moving 5 before 8, give {4,
    // 5, 8}.
    auto at = siblings.begin();
    if (drop == GroupDrop::BeforeTarget)
        at = std::find_if(siblings.begin(), siblings.end(), [target](const Sibling& s) { return s.code == target; });
    siblings.insert(at, Sibling{moved, QString()});

    db::Statement reparent = priceDb.prepare(QStringLiteral("UPDATE Tovar_tree SET Parent = ?1 WHERE Code = ?2"));
    reparent.bindInt(1, newParent).bindInt(2, moved).execute();
    renumber(priceDb, siblings);
    markChildren(priceDb, newParent, true);
    // When the group left another parent, that parent's remaining children close the gap; if none
    // remain, the parent loses its flag.
    if (oldParent != newParent) {
        const std::vector<Sibling> left = children(priceDb, oldParent);
        renumber(priceDb, left);
        if (left.empty())
            markChildren(priceDb, oldParent, false);
    }
    tx.commit();
    return true;
}

bool restoreCatalogueFromHistory(db::Connection& priceDb)
{
    db::Transaction tx(priceDb);
    // An empty Tovar_tree_history means there is no backup; nothing is changed and false is
    // returned.
    if (!priceDb.scalar(QStringLiteral("SELECT 1 FROM Tovar_tree_history LIMIT 1")).isValid())
        return false;
    // Replaces all of Tovar_tree and price_main with the history copies in one transaction; null
    // Sale and SuperPrice become 0.
    priceDb.exec(QStringLiteral(
        "DELETE FROM Tovar_tree;"
        "INSERT INTO Tovar_tree (Code, Parent, Pos, HCh_T, Picture, Comment, Nacen, Garant)"
        " SELECT Code, Parent, Pos, HCh_T, Picture, Comment, Nacen, Garant FROM Tovar_tree_history;"
        "DELETE FROM price_main;"
        "INSERT INTO price_main (Code, Art, Kategor, Tovar, PriceBase, Nacen, Price_1, Dates, Garant, Sale, SuperPrice)"
        " SELECT Code, Art, Kategor, Tovar, PriceBase, Nacen, Price_1, Dates, Garant, ifnull(Sale, 0),"
        " ifnull(SuperPrice, 0) FROM price_main_history;"));
    tx.commit();
    return true;
}

bool hasUngroupedGoods(db::Connection& priceDb)
{
    // Kategor is compared as the text '0', as deleteGroup compares codes as strings.
    db::Statement s = priceDb.prepare(QStringLiteral("SELECT 1 FROM price_main WHERE Kategor = '0' LIMIT 1"));
    return s.step();
}

} // namespace velmora::catalogue
