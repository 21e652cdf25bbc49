/*
 * Defines the price database's schema as a list of table definitions. Each TableDef holds a table
 * name, its columns (built with the column helpers), and a list of named indexes over one or more
 * of those columns. makePriceTables builds the whole list; priceTables builds it once and keeps
 * it, and settingsTableDef gives the settings table on its own. Several tables share one column
 * list (price_main and price_main_history, Tovar_tree and Tovar_tree_history, supplierItem for
 * price_all, price_one and musor), so a change to that list changes every table that uses it.
 * price_list_loads reads AllPostavSetup's Postavshik and Dates, taking the largest Dates per name
 * compared without case.
 */
#include "schema.h"

namespace velmora {
namespace {

using namespace column;

// The `settings` table of both databases.
TableDef settingsTable()
{
    // Seven columns: ParName plus one Type* column for each column type used here (text up to 255,
    // integer, real, currency, date-time, yes/no); the single index covers ParName alone and
    // carries the flag true, as ZakazPostav's and parametr's do.
    return {QStringLiteral("settings"),
            {{"ParName", text(50)},
             {"TypeText", text(255)},
             {"TypeInteger", integer()},
             {"TypeDouble", real()},
             {"TypeCurrency", currency()},
             {"TypeDate", dateTime()},
             {"TypeBoolean", yesNo()}},
            {{"ParName", {"ParName"}, true}}};
}

// Builds every definition afresh on each call; priceTables calls it once. Tables are appended in
// code order. The tables that borrow columns read locals defined just above them (priceMain,
// tovarTree, supplierItem), so those locals must stay above the tables that use them.
QList<TableDef> makePriceTables()
{
    QList<TableDef> tables;
    // settings comes first, from the same function settingsTableDef returns, so both give one
    // definition.
    tables << settingsTable();

    // Supplier price lists and their sheets.
    tables << TableDef{"AllPostavSetup",
                       {{"Id", integer()},
                        {"Postavshik", text(50)},
                        {"Path", text(255)},
                        {"SheetCount", integer()},
                        {"Obrab", text(5)},
                        {"PostavVisible", yesNo()},
                        {"Dates", integer()},
                        {"PriceConversion", real()},
                        {"Valuta", integer()}},
                       {{"ID_Postav", {"Id"}}, {"Postav", {"Postavshik"}}}};
    // AllPostavPage's only index, Postav, covers Postavshik alone, not SheetName.
    tables << TableDef{"AllPostavPage",
                       {{"Postavshik", text(50)},
                        {"SheetName", text(50)},
                        {"Column_art", integer()},
                        {"Column_Tovar", integer()},
                        {"Column_Price", integer()},
                        {"Column_Pricemax", integer()},
                        {"Column_Sklad", integer()},
                        {"Column_Garant", integer()},
                        {"Column_Description", integer()},
                        {"Column_TextNoName", integer()},
                        {"Obrab", text(5)},
                        {"Nacen", integer()},
                        {"Valuta", integer()},
                        {"PriceSet", integer()},
                        {"TovarPrefiks", text(255)}},
                       {{"Postav", {"Postavshik"}}}};

    // Supplier offers, their quoted prices and price history.
    tables << TableDef{"AllTovarPostav",
                       {{"Number", counter()},
                        {"Art", text(50)},
                        {"Tovar", text(200)},
                        {"Price", real()},
                        {"Pricemax", real()},
                        {"Postavshik", text(100)},
                        {"Check_sootv", text(5)},
                        {"Check_obrab", text(5)},
                        {"Dates", integer()},
                        {"Garant", text(50)},
                        {"Sklad", text(50)},
                        {"Description", memo()},
                        {"TextNoName", text(255)},
                        {"PriceOut", real()}},
                       {{"Art", {"Art"}}, {"Tovar", {"Tovar"}}, {"Postav", {"Postavshik"}}}};
    // Every column here is built with a NotNull helper or dateTimeNow(), unlike AllTovarPostav's
    // columns. The offer-index header counts this table's indexes, together with AllTovarPostav's,
    // among the offers' own. The index on PriceOut that it calls the price order is not declared
    // in this schema.
    tables << TableDef{"AllTovarValuta",
                       {{"ID_Tovar", integerNotNull(0)},
                        {"Price", realNotNull(0)},
                        {"Pricemax", realNotNull(0)},
                        {"Valuta", textNotNull(5)},
                        {"PriceConversion", realNotNull(0)},
                        {"Nacen", integerNotNull(0)},
                        {"Dates", dateTimeNow()}},
                       {{"ID_Tovar", {"ID_Tovar"}}, {"Valuta", {"Valuta"}}}};
    // The counter column ID is indexed under the name ID_Tovar. Postav, Postav_Art, Postav_Tovar
    // and Postav_Dates all start with Postavshik.
    tables << TableDef{"AllPriceHistory",
                       {{"ID", counter()},
                        {"Postavshik", textNotNull(100)},
                        {"Art", textNotNull(50)},
                        {"Tovar", textNotNull(200)},
                        {"Price", realNotNull(0)},
                        {"Pricemax", realNotNull(0)},
                        {"PriceOut", realNotNull(0)},
                        {"Dates", dateTimeNow()}},
                       {{"ID_Tovar", {"ID"}},
                        {"Postav", {"Postavshik"}},
                        {"Postav_Art", {"Postavshik", "Art"}},
                        {"Postav_Tovar", {"Postavshik", "Tovar"}},
                        // A supplier's stored loads and one load's offers.
                        {"Postav_Dates", {"Postavshik", "Dates"}}}};
    // One index, Postav on Postavshik, as in most supplier-keyed tables here.
    tables << TableDef{"postav_info",
                       {{"Postavshik", text(50)},
                        {"Name_full", text(250)},
                        {"Address", text(250)},
                        {"Person", text(100)},
                        {"Phones", text(100)},
                        {"Mail", text(100)}},
                       {{"Postav", {"Postavshik"}}}};

    // Supplier brands, article conversions and priority brands.
    tables << TableDef{"BrandNamePostav",
                       {{"Postavshik", text(100)}, {"BrandNamePostav", text(255)}, {"BrandNameEtalon", text(255)}},
                       {{"Postav", {"Postavshik"}}}};
    // Indexed only on ArtOld; ArtNew and TypeArt have no index.
    tables << TableDef{"ArtOldtoNew", {{"ArtOld", text(50)}, {"ArtNew", text(50)}, {"TypeArt", integer()}},
                       {{"ArtOld", {"ArtOld"}}}};
    // Declared with no index list, like Zakaz just below.
    tables << TableDef{"BrendPriory", {{"ID", counter()}, {"BrendName", textNotNull(255)}}};

    // The order list of the distribution window and the order import.
    tables << TableDef{"Zakaz",
                       {{"Id", counter()},
                        {"Code", integer()},
                        {"Art", text(30)},
                        {"Tovar", text(200)},
                        {"Price_1", currency()},
                        {"PriceOut", currency()},
                        {"Quantity", integer()},
                        {"Obrab", text(5)},
                        {"Postav", text(100)}}};
    // The units of each ordered good given to each supplier offering it in
    // svod (Obrab: units as digits, "0" considered and none given, "-"
    // nothing could be given or the supplier was deselected), kept apart
    // from svod's own flags.
    tables << TableDef{"ZakazPostav",
                       {{"Code", integer()}, {"Postavshik", text(50)}, {"Obrab", text(5)}},
                       {{"Code_Postav", {"Code", "Postavshik"}, true}}};

    // The shop's own catalogue.
    const TableDef priceMain{"price_main",
                            {{"Code", integer()},
                             {"Art", text(15)},
                             {"Kategor", text(50)},
                             {"Tovar", text(200)},
                             {"PriceBase", real()},
                             {"Nacen", integer()},
                             {"Price_1", real()},
                             {"Dates", integer()},
                             {"Garant", text(50)},
                             {"Sale", yesNo()},
                             {"SuperPrice", yesNo()}},
                            // A group's goods in name order; article look-ups.
                            {{"Code", {"Code"}}, {"Kategor_Tovar", {"Kategor", "Tovar"}}, {"Art", {"Art"}}}};
    // priceMain is kept as a named local so that price_main_history can reuse its columns further
    // down; appending copies it and leaves the local in place.
    tables << priceMain;
    // Kept as a local for the same reason, for Tovar_tree_history. Its Parent_Pos index orders by
    // Parent, then Pos.
    const TableDef tovarTree{"Tovar_tree",
                            {{"Code", integer()},
                             {"Parent", integer()},
                             {"Pos", integer()},
                             {"HCh_T", integer()},
                             {"Picture", integer()},
                             {"Comment", text(135)},
                             {"Nacen", integer()},
                             {"Garant", text(50)}},
                            {{"Code", {"Code"}}, {"Parent_Pos", {"Parent", "Pos"}}}};
    tables << tovarTree;
    // Price_Tovar_Info's Art is text(15), the same width as price_main's Art.
    tables << TableDef{"Price_Tovar_Info",
                       {{"Code", integer()},
                        {"Art", text(15)},
                        {"URL", text(255)},
                        {"pictures", text(255)},
                        {"Comment", text(255)}},
                       {{"Code", {"Code"}}}};
    // The catalogue as it stood before the last import, for its restore.
    tables << TableDef{"Tovar_tree_history", tovarTree.columns};
    // Both history tables take only their source's columns and none of its indexes, so adding a
    // column to price_main or Tovar_tree adds it here too.
    tables << TableDef{"price_main_history", priceMain.columns};
    // Goods with their group names by level, filled by other programs.
    tables << TableDef{"New_tovar",
                       {{"id", integer()},
                        {"kategoria", text(135)},
                        {"gr", text(135)},
                        {"podgr1", text(135)},
                        {"podgr2", text(135)},
                        {"podgr3", text(135)},
                        {"art", text(15)},
                        {"name", text(200)},
                        {"price1", real()}},
                       {{"id", {"id"}}}};

    // Matching: each good's criteria and exclusion words (an empty word is
    // '', never NULL), the supplier items waiting to be matched, the trash
    // bin, the correspondences, the combined price, the automatic
    // matching's proposals and scratch tables, the loading windows'
    // suppliers.
    tables << TableDef{"krit",
                       {{"Code_krit", integer()},
                        {"Krit_1", textNotNull(60)},
                        {"Krit_2", textNotNull(50)},
                        {"Krit_3", textNotNull(50)},
                        {"Krit_4", textNotNull(50)},
                        {"Krit_5", textNotNull(50)}},
                       {{"Code_krit", {"Code_krit"}}}};
    // Indexed by Code_KritIskl alone, as krit is by Code_krit.
    tables << TableDef{"kritiskl", {{"Code_KritIskl", integer()}, {"KritIskl", textNotNull(50)}},
                       {{"Code_KritIskl", {"Code_KritIskl"}}}};
    // Shared by price_all, price_one and musor. Only price_all adds the Number counter in front
    // and gets indexes, so an edit here changes the columns of all three tables.
    const QList<ColumnDef> supplierItem = {{"Art", text(30)},
                                           {"Tovar", text(200)},
                                           {"Price", real()},
                                           {"Pricemax", real()},
                                           {"Postavshik", text(50)},
                                           {"Check_sootv", text(5)},
                                           {"Check_obrab", text(5)},
                                           {"Dates", integer()},
                                           {"Garant", text(50)},
                                           {"Sklad", text(50)}};
    // Flags_to_reset holds the few items whose flags differ from those a
    // criteria search starts from, so that resetting them reads no others.
    tables << TableDef{"price_all", QList<ColumnDef>{{"Number", counter()}} + supplierItem,
                       {{"Postav_Check_sootv", {"Postavshik", "Check_sootv"}},
                        {"Flags_to_reset", {"Number"}, false, kPriceAllFlagsToReset}}};
    // price_one and musor are declared with supplierItem's columns only and no index list.
    tables << TableDef{"price_one", supplierItem};
    tables << TableDef{"musor", supplierItem};
    // sootv has indexes with the same names and columns as AllPriceHistory's Postav_Art and
    // Postav_Tovar, but with narrower widths: Art 30, Tovar 200, Postavshik 50, against 50, 200
    // and 100 there.
    tables << TableDef{"sootv",
                       {{"Code", integer()},
                        {"Art", text(30)},
                        {"Tovar", text(200)},
                        {"Postavshik", text(50)},
                        {"Art_obrab", text(5)}},
                       {{"Code", {"Code"}},
                        {"Postav_Art", {"Postavshik", "Art"}},
                        {"Postav_Tovar", {"Postavshik", "Tovar"}}}};
    // Code_sootv_Postav covers the pair (Code_sootv, Postavshik), the same shape as ZakazPostav's
    // Code_Postav. Here it is declared without the true flag.
    tables << TableDef{"svod",
                       {{"Art", text(30)},
                        {"Tovar", text(200)},
                        {"Price", real()},
                        {"Pricemax", real()},
                        {"Postavshik", text(50)},
                        {"Code_sootv", integer()},
                        {"Obrab", text(5)},
                        {"Dates", integer()},
                        {"Garant", text(50)},
                        {"Sklad", text(50)}},
                       {{"Code_sootv_Postav", {"Code_sootv", "Postavshik"}}, {"Postav", {"Postavshik"}}}};
    // Indexed on Code and on Number_ost separately.
    tables << TableDef{"Sootv_All",
                       {{"Code", integer()},
                        {"Art", text(30)},
                        {"Tovar", text(200)},
                        {"Postavshik", text(50)},
                        {"Check_sootv", text(5)},
                        {"Price", real()},
                        {"Pricemax", real()},
                        {"Tovar_main", text(200)},
                        {"Number_ost", integer()},
                        {"Dates", integer()},
                        {"Garant", text(50)},
                        {"Sklad", text(50)}},
                       {{"Code", {"Code"}}, {"Number_ost", {"Number_ost"}}}};
    // Sootv_temp and Price_temp are declared with no index list.
    tables << TableDef{"Sootv_temp",
                       {{"Number", integer()}, {"Tovar", text(200)}, {"Code", integer()}, {"KritNum", text(5)}}};
    tables << TableDef{"Price_temp",
                       {{"Code", integer()}, {"Art", text(30)}, {"Tovar", text(200)}, {"Postavshik", text(50)}}};
    // Its one index, Postav, covers Postavshik alone. Path here is text(250), against text(255) in
    // AllPostavSetup.
    tables << TableDef{"postavshik",
                       {{"Postavshik", text(50)},
                        {"Path", text(250)},
                        {"Column_art", integer()},
                        {"Column_Tovar", integer()},
                        {"Column_Price", integer()},
                        {"Column_Pricemax", integer()},
                        {"Column_Garant", integer()},
                        {"Column_Sklad", integer()},
                        {"Sheet", integer()},
                        {"Art_obrab", text(5)},
                        {"Obrab", text(5)},
                        {"Dates", integer()},
                        {"Obrab_Def", text(5)},
                        // The currency of the supplier's prices (a currency
                        // index); empty: the shop's own.
                        {"Valuta", integer()}},
                       {{"Postav", {"Postavshik"}}}};
    // ID counter with Sklad and Text beside it, and no index list.
    tables << TableDef{"Price_Sklad", {{"ID", counter()}, {"Sklad", text(5)}, {"Text", text(50)}}};

    // Pricing and output.
    tables << TableDef{"MinPrice_Nacen",
                       {{"Kategor", integer()},
                        {"Price1", integer()},
                        {"Price2", integer()},
                        {"Price3", integer()},
                        {"Price4", integer()},
                        {"Price5", integer()},
                        {"Nacen1", integer()},
                        {"Nacen2", integer()},
                        {"Nacen3", integer()},
                        {"Nacen4", integer()},
                        {"Nacen5", integer()}},
                       {{"Kategor", {"Kategor"}}}};
    tables << TableDef{"MinPrice_Group",
                       {{"Kategor", integer()}, {"Postavshik", text(50)}, {"Obrab", text(5)}, {"Dates", integer()}},
                       // The recalculation looks up each offer's supplier in its good's group.
                       {{"Kategor_Postav", {"Kategor", "Postavshik"}}}};

    // The four output price columns and the export targets, rows 1 to 6;
    // a new database holds them blank, as the parameters window makes them.
    TableDef parametr{"parametr",
                      {{"Id", integer()},
                       {"Name_out", text(50)},
                       {"Nacen_out", integer()},
                       {"Path", text(250)},
                       {"FileName", text(50)},
                       {"SheetName", text(50)},
                       {"Dates", integer()}},
                      {{"Id", {"Id"}, true}}};
    // Six seed rows, Id 1 to 6. Each row has seven values, matching parametr's seven columns in
    // order. For Id 3 the row is {3, " ", 0, " ", " ", " ", 0}: " " for Name_out, Path, FileName
    // and SheetName, and 0 for Nacen_out and Dates.
    for (int id = 1; id <= 6; ++id)
        parametr.seedRows << QVariantList{id, QStringLiteral(" "), 0, QStringLiteral(" "), QStringLiteral(" "),
                                          QStringLiteral(" "), 0};
    // Appended only after seedRows is filled, because << stores a copy and rows added later would
    // not reach the list.
    tables << parametr;

    // The output price table, rebuilt by every export run: the goods in
    // group-walk order with their group names by level and the four
    // output prices.
    QList<ColumnDef> priceOut = {{"ID", counter()}, {"Code", integer()}, {"Kategor", text(50)}};
    // The bound 9 gives ten columns, NameKat0 to NameKat9. Changing it changes how many level
    // columns Price_Out has.
    for (int level = 0; level <= 9; ++level)
        priceOut << ColumnDef{QStringLiteral("NameKat%1").arg(level), text(50)};
    priceOut << ColumnDef{"Art", text(50)} << ColumnDef{"Tovar", text(200)} << ColumnDef{"Nacen", integer()}
             << ColumnDef{"PriceBase", real()};
    // Price_1 to Price_4; the bound sets how many output price columns there are.
    for (int price = 1; price <= 4; ++price)
        priceOut << ColumnDef{QStringLiteral("Price_%1").arg(price), real()};
    priceOut << ColumnDef{"Dates", integer()} << ColumnDef{"Garant", text(50)} << ColumnDef{"SuperPrice", yesNo()};
    // Price_Out ends with 24 columns in this order: ID, Code, Kategor (3), the ten NameKat
    // columns, Art, Tovar, Nacen, PriceBase (4), the four Price_ columns, then Dates, Garant,
    // SuperPrice (3).
    tables << TableDef{"Price_Out", priceOut};
    return tables;
}

} // namespace

// Returns a reference to one list that lives for the rest of the program.
const QList<TableDef>& priceTables()
{
    // A function-local static is built on the first call only. C++ runs that build once even if
    // several threads make the first call at the same moment.
    static const QList<TableDef> tables = makePriceTables();
    return tables;
}

// Builds a fresh copy on each call, equal to the first entry of priceTables().
TableDef settingsTableDef() { return settingsTable(); }

} // namespace velmora
