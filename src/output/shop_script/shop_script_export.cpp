/*
 * Writes the Shop-Script catalogue CSV. It loads the whole group tree and refuses an empty tree,
 * or a tree with no described good, before any folder is made. It reads group names and sizes the
 * progress. Then it writes each group line followed by that group's goods and commits the file.
 * One prepared goods statement serves both the emptiness check and the writing.
 */
#include "shop_script_export.h"

#include "shop_script_catalog.h"

#include "catalogue/group_tree_walk.h"
#include "output/empty_catalogue.h"
#include "output/output_error.h"
#include "output/output_folders.h"

#include <QHash>

#include <algorithm>
#include <climits>

namespace velmora::output {

ShopScriptExportResult WriteShopScriptCatalog(db::Connection& priceDb, const QString& programFolder,
                                              int roundingDegree, Progress* progress)
{
    // Progress is finished on every exit, whether return or throw.
    struct Finish {
        Progress* progress;
        ~Finish() { finishProgress(progress); }
    } finish{progress};

    const std::vector<catalogue::GroupLevel> walk = catalogue::wholeGroupTree(catalogue::loadGroupTree(priceDb));
    const QString notMade = QStringLiteral("каталог для Shop-Script не создан");
    if (walk.empty())
        throw OutputError(noGroupsMessage(notMade));
    // The goods of a group as the web shop's import takes them: only those
    // described in Price_Tovar_Info, one line per description row.
    db::Statement goods = priceDb.prepare(QStringLiteral(
        "SELECT m.Art, m.Tovar, i.Comment, m.Price_1 FROM price_main m JOIN Price_Tovar_Info i ON m.Code = i.Code "
        "WHERE m.Kategor = ?1 AND m.Price_1 > -1 ORDER BY m.Tovar COLLATE UNOCASE, m.Code"));
    // Group lines alone import nothing: the last catalogue stays.
    const bool anyGood = std::any_of(walk.begin(), walk.end(), [&goods](const catalogue::GroupLevel& group) {
        // The shared statement is reset before rebinding. any_of stops at the first group that
        // yields a row.
        goods.reset();
        goods.bindText(1, QString::number(group.code));
        return goods.step();
    });
    if (!anyGood)
        throw OutputError(noGoodsMessage(notMade));
    const QString folder = ensureOutputFolder(programFolder, QString::fromUtf8(kShopScriptFolderName));
    ShopScriptExportResult result;
    result.path = folder + QString::fromUtf8(kShopScriptFileName);

    QHash<qint64, QString> names;
    db::Statement readNames = priceDb.prepare(QStringLiteral("SELECT Code, Comment FROM Tovar_tree"));
    // If Tovar_tree repeats a code, the first Comment read is the one kept.
    while (readNames.step())
        if (!names.contains(readNames.integer(0)))
            names.insert(readNames.integer(0), readNames.text(1));
    const qint64 goodsCount =
        priceDb.scalar(QStringLiteral("SELECT count(*) FROM price_main WHERE Price_1 > -1")).toLongLong();
    // The step total is clamped so the int progress count cannot overflow.
    startProgress(progress, kShopScriptProgressText,
                  int(std::min<qint64>(goodsCount + qint64(walk.size()), INT_MAX)));

    ShopScriptCatalog file(result.path, roundingDegree);
    for (const catalogue::GroupLevel& group : walk) {
        file.WriteGroup(group.level, names.value(group.code));
        goods.reset();
        goods.bindText(1, QString::number(group.code));
        int written = 0;
        while (goods.step()) {
            file.WriteGood({goods.text(0), goods.text(1), goods.text(2), goods.number(3)});
            ++written;
        }
        result.goods += written;
        ++result.groups;
        // One step for the group's line plus one for each good written.
        stepProgress(progress, written + 1);
    }
    // Returns without committing only when an exception escapes first.
    file.Commit();
    return result;
}

} // namespace velmora::output
