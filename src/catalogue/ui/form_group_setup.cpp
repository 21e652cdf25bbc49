/*
 * Edits the per-group pricing settings for the group held in group_, chosen in the group tree on
 * the left. showGroup reloads the markup thresholds with their chart, the default markup and
 * warranty, and the supplier list from the price database. Each "Запомнить" or "Установить" button
 * writes to group_, or to it with its subgroups via targetGroups, then reloads its own part. A
 * supplier tick is written at once into the working set kSupplierWorkingSet, and
 * Button_PostSetClick copies that set into the groups. The status bar shows the pricing switches
 * from the order database.
 */
#include "form_group_setup.h"

#include "group_switches_bar.h"
#include "settings_group_tree.h"
#include "window_controls.h"

#include "catalogue/group_settings/group_defaults.h"
#include "catalogue/group_settings/group_suppliers.h"
#include "catalogue/group_settings/pricing_switches.h"
#include "catalogue/group_tree.h"
#include "catalogue/group_tree_walk.h"

#include "platform/widgets/guarded.h"
#include "storage/settings_store.h"
#include "storage/value_helpers.h"

#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QMouseEvent>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QValueAxis>
#include <QVBoxLayout>

namespace velmora::catalogue {

namespace {

constexpr int kSettingsPage = 1; // the settings dialog's page of the pricing switches
// Upper limit of the threshold price spin boxes; the markup spin boxes are limited to 1000.
constexpr int kMaxThreshold = 100000000;

// The range starts at 0, so negative values cannot be entered.
QSpinBox* spinBox(const QString& name, int maximum, QWidget* parent)
{
    auto* box = new QSpinBox(parent);
    box->setObjectName(name);
    box->setRange(0, maximum);
    return box;
}

// Own settings show in navy, inherited general ones in red.
void colourText(QLabel* label, const QString& text, bool own)
{
    label->setText(text);
    label->setStyleSheet(own ? QStringLiteral("color: navy;") : QStringLiteral("color: red;"));
}

} // namespace

Form_GroupSetup::Form_GroupSetup(CatalogueWindowEnvironment environment, std::function<void(int)> openProgramSettings,
                                 QWidget* parent)
    : QDialog(parent), env_(std::move(environment)), openProgramSettings_(std::move(openProgramSettings))
{
    setObjectName(QStringLiteral("Form_GroupSetup"));
    setWindowTitle(QStringLiteral("Параметры групп товаров"));
    auto* heading = new QLabel(QStringLiteral("Установка параметров для групп товаров"), this);
    // env_.priceDb is dereferenced here and in most methods, so it must be set before
    // construction.
    TreeView_Group = new SettingsGroupTree(*env_.priceDb, env_.failures(), this);
    PageControl1 = named(new QTabWidget(this), "PageControl1");
    PageControl1->addTab(buildThresholdsPage(), QStringLiteral("Наценка (Пороги)"));
    PageControl1->addTab(buildChartPage(), QStringLiteral("Графики"));
    PageControl1->addTab(buildSuppliersPage(), QStringLiteral("Поставщики"));

    auto* right = new QWidget(this);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(PageControl1, 1);
    rightLayout->addWidget(buildDefaultsBox());
    auto* split = new QSplitter(this);
    split->addWidget(TreeView_Group);
    split->addWidget(right);
    split->setStretchFactor(1, 1);

    StatusBar1 = new GroupSwitchesBar(this);
    connect(StatusBar1, &GroupSwitchesBar::doubleClicked, this, &Form_GroupSetup::StatusBar1DblClick);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(split, 1);
    layout->addWidget(StatusBar1);

    connect(TreeView_Group, &SettingsGroupTree::groupClicked, this, &Form_GroupSetup::TreeView_GroupClick);
    // Returning to the thresholds or suppliers page reloads it, dropping unsaved edits there. The
    // chart page needs no reload because showThresholds also refills the series.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int page) {
        if (page == 0)
            showThresholds(); // TabSheet_NacenShow
        else if (page == 2)
            showSuppliers(); // TabSheet_PostShow
    });
}

Form_GroupSetup::~Form_GroupSetup() = default;

QWidget* Form_GroupSetup::buildThresholdsPage()
{
    auto* page = named(new QWidget(this), "TabSheet_Nacen");
    auto* grid = new QGridLayout(page);
    StaticText_IndividGr = named(new QLabel(page), "StaticText_IndividGr");
    grid->addWidget(StaticText_IndividGr, 0, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Стоимость товара"), page), 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Доп. Наценка, %"), page), 1, 2);
    // k is zero-based, while names and captions are one-based and grid rows start at 2: k = 0
    // gives "SpinEdit_Porog1" in row 2.
    for (int k = 0; k < kThresholdCount; ++k) {
        grid->addWidget(new QLabel(QStringLiteral("Порог %1").arg(k + 1), page), k + 2, 0);
        SpinEdit_Porog[size_t(k)] = spinBox(QStringLiteral("SpinEdit_Porog%1").arg(k + 1), kMaxThreshold, page);
        SpinEdit_NacenPor[size_t(k)] = spinBox(QStringLiteral("SpinEdit_NacenPor%1").arg(k + 1), 1000, page);
        grid->addWidget(SpinEdit_Porog[size_t(k)], k + 2, 1);
        grid->addWidget(SpinEdit_NacenPor[size_t(k)], k + 2, 2);
    }
    CheckBox_AllGroupNacen =
        named(new QCheckBox(QStringLiteral("    Включая вложенные подгруппы"), page), "CheckBox_AllGroupNacen");
    auto* save = named(new QPushButton(QStringLiteral("Запомнить"), page), "Button_PorogNacenSet");
    grid->addWidget(CheckBox_AllGroupNacen, kThresholdCount + 2, 0, 1, 2);
    grid->addWidget(save, kThresholdCount + 2, 2);
    grid->setRowStretch(kThresholdCount + 3, 1);
    connect(save, &QPushButton::clicked, this, &Form_GroupSetup::Button_PorogNacenSetClick);
    return page;
}

QWidget* Form_GroupSetup::buildChartPage()
{
    auto* page = named(new QWidget(this), "TabSheet_Graf");
    auto* chart = new QChart;
    chart->legend()->hide();
    // series_ is kept so showThresholds can refill it; it is attached to both axes, whose ranges
    // showThresholds sets.
    series_ = new QLineSeries(chart);
    chart->addSeries(series_);
    auto* x = new QValueAxis(chart);
    x->setTitleText(QStringLiteral("Цена товара"));
    auto* y = new QValueAxis(chart);
    y->setTitleText(QStringLiteral("Наценка в %"));
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    series_->attachAxis(x);
    series_->attachAxis(y);
    Chart_Nacen = new QChartView(chart, page);
    Chart_Nacen->setObjectName(QStringLiteral("Chart_Nacen"));
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(Chart_Nacen);
    return page;
}

QWidget* Form_GroupSetup::buildSuppliersPage()
{
    auto* page = named(new QWidget(this), "TabSheet_Post");
    StaticText_IndividPost = named(new QLabel(page), "StaticText_IndividPost");
    DBGrid_Post = named(new QTableWidget(0, 3, page), "DBGrid_Post");
    DBGrid_Post->setHorizontalHeaderLabels(
        {QStringLiteral("Поставщик"), QStringLiteral("Обрабатывать"), QStringLiteral("Дата прайса")});
    DBGrid_Post->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    DBGrid_Post->verticalHeader()->hide();
    // Text cannot be edited, but the column-1 items are user-checkable, so their ticks can still
    // be toggled in the grid.
    DBGrid_Post->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid_Post->setToolTip(QStringLiteral("Идентификация товаров у поставщика - по артикулю"));
    // The current supplier's tick, as the grid's column holds it.
    auto* tick = named(new QCheckBox(QStringLiteral("Обрабатывать"), page), "DBCheckBox_SootvArt");
    tick->setToolTip(QStringLiteral("Идентификация товаров у поставщика - по артикулю"));
    CheckBox_AllGroupPost =
        named(new QCheckBox(QStringLiteral("    Включая вложенные подгруппы"), page), "CheckBox_AllGroupPost");
    auto* save = named(new QPushButton(QStringLiteral("Запомнить"), page), "Button_PostSet");
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(StaticText_IndividPost);
    layout->addWidget(DBGrid_Post, 1);
    layout->addWidget(tick);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(CheckBox_AllGroupPost);
    bottom->addStretch(1);
    bottom->addWidget(save);
    layout->addLayout(bottom);
    connect(save, &QPushButton::clicked, this, &Form_GroupSetup::Button_PostSetClick);
    // Mirrors the current row's tick into the check box. With no current row (row -1) the item is
    // null, and the box is disabled and unchecked. The blocker keeps this sync from emitting the
    // box's signals.
    connect(DBGrid_Post, &QTableWidget::currentCellChanged, tick, [this, tick](int row) {
        const QTableWidgetItem* item = DBGrid_Post->item(row, 1);
        const QSignalBlocker quiet(tick);
        tick->setEnabled(item != nullptr);
        tick->setChecked(item && item->checkState() == Qt::Checked);
    });
    // clicked fires only on user action. Setting the item's state emits itemChanged, which writes
    // the tick to the working set below.
    connect(tick, &QCheckBox::clicked, this, [this](bool on) {
        if (QTableWidgetItem* item = DBGrid_Post->item(DBGrid_Post->currentRow(), 1))
            item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    });
    // DBCheckBox_SootvArtMouseUp: a tick is posted to the working set at once.
    connect(DBGrid_Post, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        // Skips changes made while showSuppliers fills the grid, changes to columns other than the
        // tick, and the case with no database.
        if (fillingSuppliers_ || item->column() != 1 || !env_.priceDb)
            return;
        const QString supplier = DBGrid_Post->item(item->row(), 0)->text();
        guarded(env_.failures(), [&] {
            setGroupSupplierObrab(*env_.priceDb, kSupplierWorkingSet, supplier, item->checkState() == Qt::Checked);
        });
    });
    return page;
}

QWidget* Form_GroupSetup::buildDefaultsBox()
{
    auto* box = named(new QGroupBox(QStringLiteral("Значения по умолчанию"), this), "GroupBox_Default");
    SpinEdit_NacenSet = spinBox(QStringLiteral("SpinEdit_NacenSet"), 1000, box);
    Edit_Garant = named(new QLineEdit(box), "Edit_Garant");
    CheckBox_AllGroup = named(new QCheckBox(QStringLiteral("Включая вложенные"), box), "CheckBox_AllGroup");
    auto* set = named(new QPushButton(QStringLiteral("Установить"), box), "Button_Default");
    auto* grid = new QGridLayout(box);
    grid->addWidget(new QLabel(QStringLiteral("Наценка по-умолчанию для новых товаров в этой группе"), box), 0, 0);
    grid->addWidget(SpinEdit_NacenSet, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Гарантия по-умолчанию для новых товаров в этой группе"), box), 1, 0);
    grid->addWidget(Edit_Garant, 1, 1);
    grid->addWidget(CheckBox_AllGroup, 2, 0);
    grid->addWidget(set, 2, 1);
    connect(set, &QPushButton::clicked, this, &Form_GroupSetup::Button_DefaultClick);
    return box;
}

void Form_GroupSetup::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

// Starts from the group at position 1 under the root (Parent 0); group_ stays 0 when that query
// fails or finds nothing. If the filled tree still has items, its first top-level item's code is
// used and the pages are shown again.
void Form_GroupSetup::FormShow()
{
    group_ = 0;
    guarded(env_.failures(), [&] {
        const QVariant first = env_.priceDb->scalar(
            QStringLiteral("SELECT Code FROM Tovar_tree WHERE Parent = ?1 AND Pos = ?2"), {qint64(0), qint64(1)});
        group_ = first.isValid() ? first.toLongLong() : 0;
    });
    showGroup();
    showSwitches();
    TreeView_Group->fill();
    if (group_ == 0 && TreeView_Group->topLevelItemCount() > 0) {
        group_ = TreeView_Group->codeOf(TreeView_Group->topLevelItem(0));
        showGroup();
    }
}

void Form_GroupSetup::TreeView_GroupClick(qint64 code)
{
    // Codes of 0 or less are ignored and the current group stays.
    if (code <= 0)
        return;
    group_ = code;
    showGroup();
}

void Form_GroupSetup::showGroup()
{
    showThresholds();
    showDefaults();
    showSuppliers();
}

void Form_GroupSetup::showSwitches()
{
    if (env_.orderDb)
        StatusBar1->refresh(*env_.orderDb, env_.failures());
}

void Form_GroupSetup::showThresholds()
{
    GroupThresholds shown;
    // On a read failure the controls keep their previous values.
    if (!guarded(env_.failures(), [&] { shown = readGroupThresholds(*env_.priceDb, group_); }))
        return;
    colourText(StaticText_IndividGr, shown.own ? kOwnThresholdsText : kGeneralThresholdsText, shown.own);
    CheckBox_AllGroupNacen->setChecked(false);
    for (int k = 0; k < kThresholdCount; ++k) {
        // QSpinBox::setValue clamps to the range, so a stored markup of 1500 shows as 1000.
        SpinEdit_Porog[size_t(k)]->setValue(int(shown.thresholds[size_t(k)].price));
        SpinEdit_NacenPor[size_t(k)]->setValue(int(shown.thresholds[size_t(k)].markup));
    }
    series_->clear();
    // Starting at 1 keeps the axes from collapsing to zero width when there are no points. The Y
    // axis gets 10% headroom: a top markup of 50 gives a range of 0–55.
    double maxX = 1;
    double maxY = 1;
    for (const auto& [x, y] : thresholdChartPoints(shown.thresholds)) {
        series_->append(x, y);
        maxX = std::max(maxX, x);
        maxY = std::max(maxY, y);
    }
    const auto axes = Chart_Nacen->chart()->axes();
    for (QAbstractAxis* axis : axes)
        if (auto* value = qobject_cast<QValueAxis*>(axis))
            value->setRange(0, axis->orientation() == Qt::Horizontal ? maxX : maxY * 1.1);
}

// With subgroups, the group tree is loaded fresh from the database on each call, then expanded
// from group_.
std::vector<qint64> Form_GroupSetup::targetGroups(bool withSubgroups) const
{
    if (!withSubgroups)
        return {group_};
    return groupWithSubgroups(loadGroupTree(*env_.priceDb), group_);
}

void Form_GroupSetup::Button_PorogNacenSetClick()
{
    // Nothing is saved while no group is chosen (group_ 0).
    if (group_ <= 0)
        return;
    MarkupThresholds pairs;
    for (int k = 0; k < kThresholdCount; ++k)
        pairs[size_t(k)] = ThresholdPair{SpinEdit_Porog[size_t(k)]->value(), SpinEdit_NacenPor[size_t(k)]->value()};
    if (!guarded(env_.failures(), [&] {
                storeThresholds(*env_.priceDb, targetGroups(CheckBox_AllGroupNacen->isChecked()), pairs);
            }))
        return;
    // After storing, if the thresholds switch in the order database is off and the user agrees, it
    // is switched on. The status bar is then refreshed to show it.
    if (env_.orderDb) {
        guarded(env_.failures(), [&] {
            SettingsStore store(*env_.orderDb);
            if (!store.readBoolean(kNacenDopSetting) && env_.confirm && env_.confirm(kUseThresholdsQuestion))
                store.write(kNacenDopSetting, QStringLiteral("TypeBoolean"), QStringLiteral("-1"));
        });
        showSwitches();
    }
    // Reloading shows whether the group now has its own thresholds, through the label colour.
    showThresholds();
}

void Form_GroupSetup::showDefaults()
{
    // The subgroup box is unchecked on each reload, so spreading to subgroups has to be chosen
    // again for each save.
    CheckBox_AllGroup->setChecked(false);
    guarded(env_.failures(), [&] {
        const GroupDefaults defaults = groupDefaults(*env_.priceDb, group_);
        SpinEdit_NacenSet->setValue(defaults.markup);
        Edit_Garant->setText(defaults.warranty);
    });
}

void Form_GroupSetup::Button_DefaultClick()
{
    if (group_ <= 0)
        return;
    if (!guarded(env_.failures(), [&] {
                // Markup and warranty are written in one transaction; commit is reached only when
                // both writes and the tree lookup succeed.
                db::Transaction transaction(*env_.priceDb);
                const std::vector<qint64> groups = targetGroups(CheckBox_AllGroup->isChecked());
                setGroupsMarkup(*env_.priceDb, groups, SpinEdit_NacenSet->value());
                setGroupsWarranty(*env_.priceDb, groups, Edit_Garant->text());
                transaction.commit();
            }))
        return;
    showDefaults();
}

void Form_GroupSetup::showSuppliers()
{
    CheckBox_AllGroupPost->setChecked(false);
    std::vector<GroupSupplier> rows;
    bool own = false;
    if (!guarded(env_.failures(), [&] {
                // The group's suppliers are loaded into the working set and the grid shows that
                // set. Ticks therefore change only the working set until "Запомнить" copies it.
                loadSupplierWorkingSet(*env_.priceDb, group_);
                own = groupHasOwnSuppliers(*env_.priceDb, group_);
                rows = readGroupSuppliers(*env_.priceDb, kSupplierWorkingSet);
            }))
        return;
    colourText(StaticText_IndividPost, own ? kOwnSuppliersText : kGeneralSuppliersText, own);
    // Raised during the fill so the setItem calls below do not trigger the itemChanged write.
    fillingSuppliers_ = true;
    DBGrid_Post->setRowCount(int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r) {
        const GroupSupplier& s = rows[size_t(r)];
        DBGrid_Post->setItem(r, 0, new QTableWidgetItem(s.postavshik));
        auto* tick = new QTableWidgetItem;
        tick->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        tick->setCheckState(s.obrab ? Qt::Checked : Qt::Unchecked);
        DBGrid_Post->setItem(r, 1, tick);
        DBGrid_Post->setItem(r, 2, new QTableWidgetItem(DayNumberToDottedText(s.dates)));
    }
    fillingSuppliers_ = false;
}

void Form_GroupSetup::Button_PostSetClick()
{
    if (group_ <= 0)
        return;
    if (!guarded(env_.failures(), [&] {
                // Copies the working set, with any ticks made since the last load, to the target
                // groups. showSuppliers then reloads the set from group_.
                copyGroupSuppliers(*env_.priceDb, kSupplierWorkingSet, targetGroups(CheckBox_AllGroupPost->isChecked()));
            }))
        return;
    showSuppliers();
}

void Form_GroupSetup::StatusBar1DblClick()
{
    // FormShow runs after the callback returns: the selection goes back to the first group and the
    // switches are read again.
    if (openProgramSettings_)
        openProgramSettings_(kSettingsPage);
    // Shown again, as after a new opening.
    FormShow();
}

} // namespace velmora::catalogue
