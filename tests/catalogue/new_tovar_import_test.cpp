// Groups and goods built from the staging table New_tovar.
#include "catalogue_test_support.h"

#include "catalogue/new_tovar_import.h"

using namespace velmora;
using namespace velmora::catalogue;
using velmora::testing::CatalogueTest;

namespace {

class NewTovarTest : public CatalogueTest {
protected:
    // Inserts one New_tovar row: the id, five level names (missing ones taken from
    // QStringList::value), the article "A<id>", the name and the price, which defaults to 10.
    void stage(qint64 id, const QStringList& levels, const QString& name, double price = 10)
    {
        QVariantList values{id};
        for (int i = 0; i < 5; ++i)
            values << levels.value(i);
        values << QStringLiteral("A%1").arg(id) << name << price;
        exec(QStringLiteral("INSERT INTO New_tovar VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)"), values);
    }

    // Each group as "name<parent name" in code order, and each good as
    // "name@group name".
    QStringList tree()
    {
        // Besides name and parent, each row adds Pos and HCh_T. A top group shows an empty parent
        // name.
        return rows(QStringLiteral("SELECT t.Comment || '<' || ifnull(p.Comment, '') || ':' || t.Pos || ':' || t.HCh_T"
                                   " FROM Tovar_tree t LEFT JOIN Tovar_tree p ON p.Code = t.Parent ORDER BY t.Code"));
    }
    QStringList goods()
    {
        // A good whose Kategor matches no group shows the raw Kategor, as in "8 без групп@0".
        return rows(QStringLiteral("SELECT g.Code || ' ' || g.Tovar || '@' || ifnull(t.Comment, g.Kategor) FROM price_main g"
                                   " LEFT JOIN Tovar_tree t ON t.Code = g.Kategor ORDER BY g.Code"));
    }
};

TEST_F(NewTovarTest, GoodsAreFiledUnderTheGroupsOfTheirOwnPath)
{
    stage(1, {"К", "Г", "П1"}, "мышь");
    stage(2, {"К", "Г", "П2"}, "клавиатура");
    stage(3, {"К", "Г", "П2"}, "трекбол");
    // A changed group with a subgroup of a name seen before gets its own.
    stage(4, {"К", "Г2", "П1"}, "коврик");
    // Empty names are left out of a path: a subgroup without its group goes
    // under the category, a group without its category is a category.
    stage(5, {"К", "", "П9"}, "кабель");
    stage(6, {"Вторая"}, "лампа");
    stage(7, {"", "Без категории"}, "сумка");
    stage(8, {}, "без групп");
    // The flag true is the clearing build used in the next test, and false is the adding build.
    const NewTovarResult result = buildCatalogueFromNewTovar(priceDb, true);
    EXPECT_TRUE(result.refusedIds.isEmpty());
    EXPECT_EQ(result.groups, 9);
    EXPECT_EQ(result.goods, 8);
    // HCh_T is 1 only for groups with subgroups (К, Г, Г2). Top groups are numbered 1–3 and each
    // level separately. П1 appears twice because Г and Г2 are different paths.
    EXPECT_EQ(tree(), (QStringList{"К<:1:1", "Г<К:1:1", "П1<Г:1:0", "П2<Г:2:0", "Г2<К:2:1", "П1<Г2:1:0", "П9<К:3:0",
                                   "Вторая<:2:0", "Без категории<:3:0"}));
    EXPECT_EQ(goods(), (QStringList{"1 мышь@П1", "2 клавиатура@П2", "3 трекбол@П2", "4 коврик@П1", "5 кабель@П9",
                                    "6 лампа@Вторая", "7 сумка@Без категории", "8 без групп@0"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT Art, PriceBase, Price_1, Nacen FROM price_main WHERE Code = 1")),
              QStringList{"A1|10|10|0"});
    // Grouping by the three columns collapses every group into one row: picture 5, markup 0 and an
    // empty warranty.
    EXPECT_EQ(rows(QStringLiteral("SELECT Picture, Nacen, Garant FROM Tovar_tree GROUP BY 1, 2, 3")), QStringList{"5|0|"});
    // Every good has its (empty) export details.
    EXPECT_EQ(rows(QStringLiteral("SELECT Code || Art || URL || pictures || Comment FROM Price_Tovar_Info ORDER BY Code")),
              (QStringList{"1A1", "2A2", "3A3", "4A4", "5A5", "6A6", "7A7", "8A8"}));
}

TEST_F(NewTovarTest, ClearingEmptiesWhatRefersToGoodsAndKeepsTheSupplierItems)
{
    putGroup(1, 0, 1, QStringLiteral("Старая"));
    putGood(1, 1, QStringLiteral("старый"));
    // Each table that refers to good or group 1 gets a row. MinPrice_Nacen also gets the general
    // row 0, which must survive.
    const char* referring[] = {"INSERT INTO krit (Code_krit) VALUES (1)", "INSERT INTO kritiskl (Code_KritIskl) VALUES (1)",
                               "INSERT INTO sootv (Code) VALUES (1)",     "INSERT INTO svod (Code_sootv) VALUES (1)",
                               "INSERT INTO Sootv_All (Code) VALUES (1)", "INSERT INTO MinPrice_Group (Kategor) VALUES (1)",
                               "INSERT INTO MinPrice_Nacen (Kategor, Nacen1) VALUES (1, 5), (0, 7)",
                               "INSERT INTO Price_Tovar_Info (Code) VALUES (1)"};
    for (const char* sql : referring)
        exec(QString::fromUtf8(sql));
    exec(QStringLiteral("INSERT INTO postavshik (Postavshik) VALUES ('А')"));
    // The supplier side: waiting items (one ticked) and the trash.
    exec(QStringLiteral("INSERT INTO price_all (Art, Tovar, Price, Pricemax, Postavshik, Check_sootv, Check_obrab, Dates,"
                        " Garant, Sklad) VALUES ('a1', 'Мышь', 10, 12, 'А', 'true', 'true', 45000, '12', 'есть'),"
                        " ('a2', 'Кабель', 5, 6, 'Б', 'false', 'false', 45001, '', '')"));
    exec(QStringLiteral("INSERT INTO musor (Art, Tovar, Price, Postavshik, Check_sootv, Dates)"
                        " VALUES ('m1', 'Коробка', 1, 'А', 'false', 45000)"));
    // The supplier side is every column of price_all and musor, compared before and after the
    // rebuild.
    const auto supplierSide = [this] {
        return rows(QStringLiteral("SELECT * FROM price_all ORDER BY Number")) +
               rows(QStringLiteral("SELECT * FROM musor ORDER BY rowid"));
    };
    const QStringList before = supplierSide();
    stage(1, {"Новая"}, "новый");
    buildCatalogueFromNewTovar(priceDb, true);
    EXPECT_EQ(goods(), QStringList{"1 новый@Новая"});
    for (const char* table : {"krit", "kritiskl", "sootv", "svod", "Sootv_All", "MinPrice_Group"})
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table))), 0) << table;
    // Group 1's thresholds go, but the general row 0 with 7 stays.
    EXPECT_EQ(rows(QStringLiteral("SELECT Kategor, Nacen1 FROM MinPrice_Nacen")), QStringList{"0|7"});
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Price_Tovar_Info")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM postavshik")), 1);
    // Waiting items, their ticks and the trash are kept as they were.
    EXPECT_EQ(supplierSide(), before);
}

TEST_F(NewTovarTest, AddingRefusesIdsThatAreTakenOrRepeatedAndChangesNothing)
{
    putGroup(1, 0, 1, QStringLiteral("Старая"));
    putGood(5, 1, QStringLiteral("старый"));
    // The krit row for good 5 must survive each refusal, since a refusal changes nothing.
    exec(QStringLiteral("INSERT INTO krit (Code_krit, Krit_1) VALUES (5, 'ст')"));
    struct Case {
        const char* name;
        std::vector<qint64> ids;
        QList<qint64> refused;
        bool empty;
    };
    // The cases are: id 5 already a goods code, id 6 staged twice, and a row whose id is NULL.
    // Each is refused as a whole.
    const Case cases[] = {
        {"an id that is a goods code", {4, 5}, {5}, false},
        {"an id given twice", {6, 6, 7}, {6}, false},
        {"a row without an id", {0, 8}, {}, true},
    };
    const QStringList before = goods() + tree();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // New_tovar is emptied per case so the rows of one case never reach the next.
        exec(QStringLiteral("DELETE FROM New_tovar"));
        for (qint64 id : c.ids)
            stage(id, {"Новая"}, QStringLiteral("новый"));
        // stage always binds an id, so id 0 is staged first and then set to NULL.
        if (c.empty)
            exec(QStringLiteral("UPDATE New_tovar SET id = NULL WHERE id = 0"));
        const NewTovarResult result = buildCatalogueFromNewTovar(priceDb, false);
        EXPECT_EQ(result.refusedIds, c.refused);
        EXPECT_EQ(result.refusedEmptyId, c.empty);
        EXPECT_FALSE(newTovarRefusalMessage(result).isEmpty());
        EXPECT_EQ(goods() + tree(), before);
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM krit")), 1);
    }
    // A result with no refusals gives an empty message.
    EXPECT_TRUE(newTovarRefusalMessage(NewTovarResult{}).isEmpty());
}

TEST_F(NewTovarTest, AddingPutsTheNewCategoriesAfterTheExistingOnes)
{
    putGroup(3, 0, 1, QStringLiteral("Старая"));
    putGood(5, 3, QStringLiteral("старый"));
    // Even though a category named "Старая" exists, the adding build makes a new one (code 4,
    // position 2) after the existing ones, with Г under it as code 5.
    stage(6, {"Старая", "Г"}, "новый");
    const NewTovarResult result = buildCatalogueFromNewTovar(priceDb, false);
    EXPECT_TRUE(result.refusedIds.isEmpty());
    EXPECT_EQ(groups(), (QStringList{"3:0:1", "4:0:2", "5:4:1"}));
    EXPECT_EQ(goods(), (QStringList{"5 старый@Старая", "6 новый@Г"}));
}

} // namespace
