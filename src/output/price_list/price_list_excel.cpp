#include "price_list_excel.h"

#include "price_excel_settings.h"
#include "price_list_date.h"
#include "price_list_rows.h"

#include "catalogue/group_tree_walk.h"
#include "output/empty_catalogue.h"
#include "output/output_error.h"
#include "output/output_folders.h"
#include "output/output_prices.h"
#include "output/parameters/export_parameters.h"

#include "platform/db/db_error_text.h"
#include "platform/spreadsheet/spreadsheet.h"
#include "storage/settings_store.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace velmora::output {
namespace {

constexpr int kDeepestFormattedLevel = 5;

// The goods columns the writer fills, with the place each has in the block.
struct Placed {
    GoodsColumn column;
    int position; // 1: column A
};

struct RowLayout {
    std::vector<Placed> placed; // the ticked columns, in the order they are filled
    int headerWidth = 0;        // header rows are formatted over A ... this column
    int blockWidth = 0;         // goods blocks span A ... this column
};

// The goods columns the writer fills, in the order they are filled.
constexpr GoodsColumn kFilled[] = {GoodsColumn::Art,    GoodsColumn::Tovar,  GoodsColumn::Presence,
                                   GoodsColumn::Price1, GoodsColumn::Price2, GoodsColumn::Price3,
                                   GoodsColumn::Price4, GoodsColumn::Garant, GoodsColumn::Comment};

bool hasPlace(const GoodsColumnLayout& c) { return c.position >= 1 && c.position <= sheet::kMaxColumns; }

// The captions of the ticked columns that have no sheet column.
QStringList unplacedColumns(const PriceExcelSettings& s)
{
    QStringList captions;
    for (GoodsColumn column : kFilled)
        if (s.column(column).wanted && !hasPlace(s.column(column)))
            captions << goodsColumnCaption(column);
    return captions;
}

// W = 1 + the ticked switches among the article, the name, the four prices,
// the warranty and the comment + 1; the goods block is one wider. A column
// placed further than that widens both. Every ticked column has a place
// (unplacedColumns is empty).
RowLayout rowLayout(const PriceExcelSettings& s)
{
    RowLayout layout;
    int width = 2;
    int furthest = 0;
    for (GoodsColumn column : kFilled) {
        const GoodsColumnLayout& c = s.column(column);
        if (!c.wanted)
            continue;
        if (column != GoodsColumn::Presence)
            ++width;
        layout.placed.push_back(Placed{column, c.position});
        furthest = std::max(furthest, c.position);
    }
    layout.headerWidth = std::max(width, furthest);
    layout.blockWidth = std::max(width + 1, furthest);
    return layout;
}

HeaderLook headerLook(const LevelLook& level)
{
    HeaderLook look;
    look.fontName = level.fontName;
    look.fontSize = level.fontSize;
    look.fontColor = sheet::Color::fromBgr(level.fontColor);
    look.fill = sheet::Color::fromBgr(level.fillColor);
    look.bold = level.bold;
    look.italic = level.italic;
    look.underline = level.underline;
    return look;
}

// The goods of one group as the list shows them, one at a time.
class GroupGoods {
public:
    explicit GroupGoods(db::Connection& priceDb)
        : select_(priceDb.prepare(QStringLiteral(
              "SELECT m.Art, m.Tovar, m.Price_1, m.Nacen, m.Garant, m.SuperPrice, i.Comment "
              "FROM price_main m LEFT JOIN Price_Tovar_Info i "
              "ON i.rowid = (SELECT min(rowid) FROM Price_Tovar_Info WHERE Code = m.Code) "
              "WHERE m.Kategor = ?1 AND m.Price_1 > 0 ORDER BY m.Tovar COLLATE UNOCASE, m.Code"))),
          count_(priceDb.prepare(
              QStringLiteral("SELECT count(*) FROM price_main WHERE Kategor = ?1 AND Price_1 > 0")))
    {
    }

    struct Good {
        QString art, tovar, garant, comment;
        double price1 = 0;
        double nacen = 0;
        bool superPrice = false;
    };

    // Calls `visit` with each good of the group in the list's order; the
    // number of goods.
    qint64 forEach(qint64 group, const std::function<void(const Good&)>& visit)
    {
        select_.reset();
        select_.bindText(1, QString::number(group));
        qint64 goods = 0;
        Good g;
        while (select_.step()) {
            g.art = select_.text(0);
            g.tovar = select_.text(1);
            g.price1 = select_.number(2);
            g.nacen = select_.number(3);
            g.garant = select_.text(4);
            g.superPrice = select_.integer(5) != 0;
            g.comment = select_.text(6);
            visit(g);
            ++goods;
        }
        return goods;
    }

    qint64 count(qint64 group)
    {
        count_.reset();
        count_.bindText(1, QString::number(group));
        return count_.step() ? count_.integer(0) : 0;
    }

private:
    db::Statement select_;
    db::Statement count_;
};

struct PriceColumns {
    std::array<double, 4> markups{};
    std::array<double, 4> rates{};
};

// Goods rows: the chosen columns of the block's width; a cell of the block
// left empty is emptied where the template has one.
class GoodsRows {
public:
    GoodsRows(const RowLayout& layout, const PriceColumns& prices, const SuperPriceMark& mark, int digits)
        : layout_(layout), prices_(prices), mark_(mark), digits_(digits), filled_(size_t(layout.blockWidth) + 1)
    {
    }

    void write(sheet::StreamRow& row, const GroupGoods::Good& g)
    {
        std::fill(filled_.begin(), filled_.end(), false);
        const auto text = [&](int column, const QString& value) {
            if (!value.isEmpty()) {
                row.setText(column, value);
                filled_[size_t(column)] = true;
            }
        };
        for (const Placed& p : layout_.placed) {
            switch (p.column) {
            case GoodsColumn::Art: text(p.position, g.art); break;
            case GoodsColumn::Tovar: text(p.position, mark_.nameOf(g.tovar, g.superPrice)); break;
            case GoodsColumn::Presence:
                text(p.position, g.price1 > 0 ? QStringLiteral("Есть") : QStringLiteral("Нет"));
                break;
            case GoodsColumn::Price1:
            case GoodsColumn::Price2:
            case GoodsColumn::Price3:
            case GoodsColumn::Price4: {
                const size_t k = size_t(p.column) - size_t(GoodsColumn::Price1);
                if (const std::optional<double> price =
                        outputPrice(g.price1, g.nacen, g.superPrice, prices_.markups[k], prices_.rates[k], digits_)) {
                    row.setNumber(p.position, *price);
                    filled_[size_t(p.position)] = true;
                } else {
                    text(p.position, QStringLiteral(" - "));
                }
                break;
            }
            case GoodsColumn::Garant: text(p.position, g.garant); break;
            case GoodsColumn::Comment: text(p.position, g.comment); break;
            case GoodsColumn::Kat: break;
            }
        }
        for (int column = 1; column <= layout_.blockWidth; ++column)
            if (!filled_[size_t(column)])
                row.clear(column);
    }

private:
    const RowLayout& layout_;
    const PriceColumns& prices_;
    const SuperPriceMark& mark_;
    const int digits_;
    std::vector<bool> filled_;
};

// The walk: header rows, goods rows and their outline levels from the
// start row, each row written as it is made.
void writeGroups(db::Connection& priceDb, const std::vector<catalogue::GroupLevel>& walk, sheet::RowStream& out,
                 const PriceExcelSettings& settings, const PriceColumns& prices, const SuperPriceMark& mark,
                 int digits, Progress* progress, PriceExcelResult& result)
{
    QHash<qint64, QString> names;
    db::Statement readNames = priceDb.prepare(QStringLiteral("SELECT Code, Comment FROM Tovar_tree"));
    while (readNames.step())
        names.insert(readNames.integer(0), readNames.text(1));
    const qint64 goodsCount =
        priceDb.scalar(QStringLiteral("SELECT count(*) FROM price_main WHERE Price_1 > 0")).toLongLong();
    startProgress(progress, kPriceListProgressText, int(std::min<qint64>(goodsCount + qint64(walk.size()), INT_MAX)));

    const RowLayout layout = rowLayout(settings);
    std::array<HeaderLook, kDeepestFormattedLevel + 1> looks;
    for (int level = 1; level <= kDeepestFormattedLevel; ++level)
        looks[size_t(level)] = headerLook(settings.levels[size_t(level)]);
    // Header cells share few formats: each is made once per level.
    std::map<std::pair<std::uint32_t, int>, std::uint32_t> headerStyles;
    auto headerStyle = [&](std::uint32_t base, int level) {
        auto [it, added] = headerStyles.try_emplace({base, level}, 0);
        if (added) {
            sheet::CellStyle style = out.style(base);
            applyHeaderLook(style, looks[size_t(level)]);
            it->second = out.intern(style);
        }
        return it->second;
    };

    GroupGoods groupGoods(priceDb);
    GoodsRows goodsRows(layout, prices, mark, digits);
    OutlineLevels outline;
    qint64 row = settings.startRowIndex;
    qint64 rowsLeft = goodsCount + qint64(walk.size()); // the rows still to come, at most
    for (const catalogue::GroupLevel& group : walk) {
        sheet::StreamRow& header = out.row(int(std::min<qint64>(row, INT_MAX)));
        header.setOutlineLevel(header.outlineLevel() + outline.beginGroup(group.level));
        const QString name = names.value(group.code);
        header.setNumber(1, group.level);
        header.setNumber(2, double(group.code));
        header.setText(3, name);
        const int level = std::min(group.level, kDeepestFormattedLevel);
        for (int column = 1; column <= layout.headerWidth; ++column)
            header.setStyle(column, headerStyle(header.style(column), level));
        ++row;
        --rowsLeft;

        // Near the sheet's end a group whose goods do not all fit below is
        // left out whole; the list goes on and names it at the end.
        const qint64 fitting = row + rowsLeft - 1 <= sheet::kMaxRows ? -1 : groupGoods.count(group.code);
        qint64 goods = 0;
        if (fitting >= 0 && row + fitting - 1 > sheet::kMaxRows) {
            result.unwrittenGroups << name;
            goods = fitting;
            row += goods;
        } else {
            goods = groupGoods.forEach(group.code, [&](const GroupGoods::Good& g) {
                sheet::StreamRow& line = out.row(int(row++));
                line.setOutlineLevel(line.outlineLevel() + outline.rowsLevel());
                goodsRows.write(line, g);
            });
        }
        rowsLeft -= goods;
        result.goods += goods;
        ++result.groups;
        stepProgress(progress, int(goods) + 1);
    }
}

// Why the list of the groups of `walk` would hold no good, or "": no group
// in the tree, or no good priced above 0 in any group of it.
QString emptyListMessage(db::Connection& priceDb, const std::vector<catalogue::GroupLevel>& walk)
{
    const QString notMade = QStringLiteral("прайс-лист не создан");
    if (walk.empty())
        return noGroupsMessage(notMade);
    QSet<QString> groups;
    for (const catalogue::GroupLevel& group : walk)
        groups.insert(QString::number(group.code));
    db::Statement priced = priceDb.prepare(QStringLiteral("SELECT DISTINCT Kategor FROM price_main WHERE Price_1 > 0"));
    while (priced.step())
        if (groups.contains(priced.text(0)))
            return QString();
    return noGoodsMessage(notMade);
}

} // namespace

QString priceListPath(const QString& programFolder, const ExportParameters& parameters)
{
    return ensureOutputFolder(programFolder, QString::fromUtf8(kPriceListFolderName))
        + outputFileName(parameters.row(1).fileName, {QStringLiteral(".xlsx"), QStringLiteral(".xls")},
                         QString::fromUtf8(kPriceListDefaultStem), QStringLiteral(".xlsx"));
}

QString noStartRowMessage()
{
    return QStringLiteral("Не задана первая строка прайс-листа: в настройке прайс-листа в Excel "
                          "(\"Экспорт\" -> \"Настройка прайс-листа в Excel\") выберите строку вместо \"нет\".");
}

QString unplacedColumnsMessage(const QStringList& captions)
{
    return QStringLiteral("Прайс-лист не создан: для отмеченных колонок не выбрана колонка листа: \"")
           + captions.join(QStringLiteral("\", \"")) + QStringLiteral(
               "\".\rВыберите им колонки или снимите отметки в настройке прайс-листа в Excel "
               "(\"Экспорт\" -> \"Настройка прайс-листа в Excel\", страница \"Колонки\").");
}

QString unwrittenGroupsMessage(const QStringList& groups)
{
    return QStringLiteral("Не удалось записать товары групп:\r") + groups.join(u'\r');
}

PriceExcelResult ExportPriceExcel(db::Connection& priceDb, db::Connection& orderDb, const PriceExcelInput& input,
                                  Progress* progress)
{
    PriceExcelResult result;
    try {
        SettingsStore orderSettings(orderDb);
        const PriceExcelSettings settings = readPriceExcelSettings(orderDb, input.programFolder, input.displayCurrency);
        const SuperPriceMark mark = readSuperPriceMark(orderSettings);
        const ExportParameters parameters = readExportParameters(priceDb);
        if (settings.startRowIndex < 1 || settings.startRowIndex > sheet::kMaxRows) {
            result.message = noStartRowMessage();
            return result;
        }
        if (const QStringList unplaced = unplacedColumns(settings); !unplaced.isEmpty()) {
            result.message = unplacedColumnsMessage(unplaced);
            return result;
        }

        const QString templateFile = sheet::templatePath(input.programFolder, QLatin1String(kPriceListTemplate));
        sheet::Workbook book = sheet::Workbook::openTemplate(templateFile);
        sheet::Worksheet* ws = book.findSheet(settings.sheetName());
        if (!ws) {
            result.message =
                QStringLiteral("Лист \"%1\" не найден в шаблоне\r%2").arg(settings.sheetName(), templateFile);
            return result;
        }
        book.setActiveSheet(book.indexOf(*ws));
        const QDateTime now = input.clock ? input.clock() : QDateTime::currentDateTime();
        if (!settings.dateCell.trimmed().isEmpty())
            ws->range(settings.dateCell.trimmed())
                .setValue(sheet::CellValue::text(
                    priceListDateLine(settings.datePrefix, now, settings.dateFormat, settings.dateSuffix)));
        ws->setOutlineSummaryAbove(true);

        // The layout with group and goods names in one row never wrote
        // anything: every layout writes group rows.
        PriceColumns prices;
        for (int k = 1; k <= 4; ++k) {
            prices.markups[size_t(k - 1)] = parameters.priceColumnMarkup(k);
            prices.rates[size_t(k - 1)] = settings.priceCurrency[size_t(k - 1)] != 0 ? input.roubleRate : 1.0;
        }

        // A list of group headers, or of nothing, is no price list: the last
        // one stays, and no folder is made for it.
        const std::vector<catalogue::GroupLevel> walk = catalogue::wholeGroupTree(catalogue::loadGroupTree(priceDb));
        if (const QString empty = emptyListMessage(priceDb, walk); !empty.isEmpty()) {
            result.message = empty;
            return result;
        }
        const QString path =
            input.outputPath.isEmpty() ? priceListPath(input.programFolder, parameters) : input.outputPath;
        // The rows go to the file as they are made: a million goods take no
        // more memory than a thousand.
        std::optional<sheet::RowStream> out;
        try {
            out.emplace(book, book.indexOf(*ws), path);
        } catch (const sheet::SheetError&) {
            result.message = kFileNotSaved;
            return result;
        }
        {
            // The wait window closes once the walk is over, however it ends.
            struct Finish {
                Progress* progress;
                ~Finish() { finishProgress(progress); }
            } finish{progress};
            writeGroups(priceDb, walk, *out, settings, prices, mark, input.roundDigits, progress, result);
        }
        try {
            out->finish();
        } catch (const sheet::SheetError&) {
            result.message = kFileNotSaved;
            return result;
        }
        markListSaved(path, result);
    } catch (const std::exception& e) {
        // OutputError, sheet::SheetError, db::DbError, SettingsError: each
        // carries the text the user reads.
        result.message = db::userErrorText(e);
    }
    return result;
}

} // namespace velmora::output
