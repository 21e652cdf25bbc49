/*
 * Shows the goods of one group beside a tree of groups, with article, name, price, markup and each
 * output price column, under a Shop-Script title. Each show by the program rereads the output
 * column names, picks the first top-level group, refreshes the switches bar from the order
 * database and refills the tree. A click on a group then reloads the grid. Database errors go to
 * env_.error and leave empty or earlier values.
 */
#include "form_shops_script.h"

#include "group_switches_bar.h"
#include "settings_group_tree.h"
#include "window_controls.h"


#include "platform/widgets/guarded.h"
#include "storage/value_helpers.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QShowEvent>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

namespace velmora::catalogue {

namespace {

constexpr int kFixedColumns = 4; // article, name, price, markup

} // namespace

Form_ShopsScript::Form_ShopsScript(CatalogueWindowEnvironment environment, QWidget* parent)
    : QDialog(parent), env_(std::move(environment))
{
    setObjectName(QStringLiteral("Form_ShopsScript"));
    setWindowTitle(QStringLiteral("Формирование каталога товаров для   Shop-Script"));
    TreeView_Group = new SettingsGroupTree(
        *env_.priceDb, [this](const QString& t) { if (env_.error) env_.error(t); }, this);
    // Four fixed columns plus one per output price. Output column k lands at kFixedColumns + k, so
    // the first one is column 4.
    DBGrid_Tovar = named(new QTableWidget(0, kFixedColumns + kOutputPriceColumns, this), "DBGrid_Tovar");
    DBGrid_Tovar->verticalHeader()->hide();
    DBGrid_Tovar->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid_Tovar->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid_Tovar->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    auto* split = new QSplitter(this);
    split->addWidget(TreeView_Group);
    split->addWidget(DBGrid_Tovar);
    // Only the grid takes extra width when the splitter grows.
    split->setStretchFactor(1, 1);

    status_ = new GroupSwitchesBar(this);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(split, 1);
    layout->addWidget(status_);
    connect(TreeView_Group, &SettingsGroupTree::groupClicked, this, &Form_ShopsScript::TreeView_GroupClick);
}

Form_ShopsScript::~Form_ShopsScript() = default;

void Form_ShopsScript::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system, for example a restore from minimised. Only a
    // show by the program reloads, so a restore keeps the chosen group.
    if (!event->spontaneous())
        FormShow();
}

void Form_ShopsScript::FormShow()
{
    // Reset before the read, so a failed read leaves group 0 rather than the last group.
    group_ = 0;
    guarded(env_.error, [&] {
        columns_ = readOutputPriceColumns(*env_.priceDb);
        // The first top-level group is the one with parent 0 and position 1; with none, the grid
        // shows group 0.
        const QVariant first = env_.priceDb->scalar(
            QStringLiteral("SELECT Code FROM Tovar_tree WHERE Parent = ?1 AND Pos = ?2"), {qint64(0), qint64(1)});
        group_ = first.isValid() ? first.toLongLong() : 0;
    });
    QStringList titles{QStringLiteral("Артикул"), QStringLiteral("Название"), QStringLiteral("Цена"),
                       QStringLiteral("Наценка")};
    for (int k = 0; k < kOutputPriceColumns; ++k) {
        const QString name = columns_[size_t(k)].name;
        // An output column without a name gets a numbered title; for example, the third becomes
        // Price_Out_3.
        titles << (name.isEmpty() ? QStringLiteral("Price_Out_%1").arg(k + 1) : name);
    }
    DBGrid_Tovar->setHorizontalHeaderLabels(titles);
    // Without an order database the bar keeps its earlier texts.
    if (env_.orderDb)
        status_->refresh(*env_.orderDb, env_.error);
    TreeView_Group->fill();
    showGoods();
}

void Form_ShopsScript::TreeView_GroupClick(qint64 code)
{
    // Codes of 0 or below leave the current group and the grid unchanged.
    if (code <= 0)
        return;
    group_ = code;
    showGoods();
}

void Form_ShopsScript::showGoods()
{
    std::vector<ShopsScriptGood> goods;
    // A failed read leaves goods empty, so the grid is cleared rather than left on the previous
    // group.
    guarded(env_.error, [&] { goods = readShopsScriptGoods(*env_.priceDb, group_, -1.0, columns_, env_.roundDigits); });
    DBGrid_Tovar->setRowCount(int(goods.size()));
    for (int r = 0; r < int(goods.size()); ++r) {
        const ShopsScriptGood& g = goods[size_t(r)];
        DBGrid_Tovar->setItem(r, 0, new QTableWidgetItem(g.art));
        DBGrid_Tovar->setItem(r, 1, new QTableWidgetItem(g.tovar));
        // Only the price is rounded, to env_.roundDigits; the markup and output prices are shown
        // as read.
        DBGrid_Tovar->setItem(r, 2, new QTableWidgetItem(QString::number(RoundValue(env_.roundDigits, g.price1))));
        DBGrid_Tovar->setItem(r, 3, new QTableWidgetItem(QString::number(g.nacen)));
        for (int k = 0; k < kOutputPriceColumns; ++k) {
            auto* item = new QTableWidgetItem(QString::number(g.priceOut[size_t(k)]));
            DBGrid_Tovar->setItem(r, kFixedColumns + k, item);
        }
    }
}

} // namespace velmora::catalogue
