/*
 * A modal dialog with two tabs that splits an order's goods among suppliers and exports one
 * request per supplier. The goods list goods_ is read from the price database, and both grids show
 * it through their models. Choosing a good resets the offers grid, and choosing an offer fills the
 * unit-count combo. Adding units, auto-distribution and price changes write to the database and
 * then call reload, which reads goods_ again and restores the selection. The export tab shows
 * per-supplier totals taken from goods_ and hands each written file to env_.handOver. Every
 * database step runs inside guarded, which reports failures to env_.error.
 */
#include "orders/ui/form_postav_zakaz.h"

#include "orders/order_lines.h"
#include "orders/order_rate.h"
#include "orders/supplier_contacts.h"
#include "orders/supplier_order_exports.h"
#include "orders/ui/distribution_models.h"
#include "orders/ui/form_setup_svod.h"
#include "orders/ui/named_widgets.h"
#include "orders/ui/order_field_filters.h"
#include "orders/zakaz_list.h"
#include "platform/db/text_functions.h"
#include "platform/widgets/guarded.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QTableView>
#include <QTableWidget>
#include <QTabWidget>
#include <QVBoxLayout>

#include <map>

namespace velmora::orders {

namespace {

// The three totals on the selection page use this: the user cannot edit them, and numbers are
// right-aligned.
QLineEdit* sumField(const char* name, QWidget* parent)
{
    auto* edit = named(new QLineEdit(parent), name);
    edit->setReadOnly(true);
    edit->setAlignment(Qt::AlignRight);
    return edit;
}

// Labels paint with WindowText and line edits with Text, so both roles are set. Passing false
// turns a field that was red earlier back to black.
void setRedWhen(QWidget* widget, bool red)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Text, red ? QColor(Qt::red) : QColor(Qt::black));
    palette.setColor(QPalette::WindowText, red ? QColor(Qt::red) : QColor(Qt::black));
    widget->setPalette(palette);
}

// Both grids are read-only and select one whole row. The row-change signals connected later depend
// on that single current row.
QTableView* gridView(const char* name, QWidget* parent)
{
    auto* view = named(new QTableView(parent), name);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->verticalHeader()->hide();
    view->verticalHeader()->setDefaultSectionSize(18);
    return view;
}

} // namespace

// Only widgets are built here. Data is loaded when the dialog is shown, through showEvent and
// FormShow.
Form_PostavZakaz::Form_PostavZakaz(PostavZakazEnvironment environment, QWidget* parent)
    : QDialog(parent), env_(std::move(environment))
{
    setObjectName(QStringLiteral("Form_PostavZakaz"));
    setWindowTitle(QStringLiteral("Оформление заявки"));
    setModal(true);
    buildControls();
}

Form_PostavZakaz::~Form_PostavZakaz() = default;

void Form_PostavZakaz::buildControls()
{
    auto* heading = new QLabel(QStringLiteral("Оформление заявок поставщикам"), this);
    QFont font = heading->font();
    font.setBold(true);
    font.setPointSize(font.pointSize() + 2);
    heading->setFont(font);

    // Tab index 0 is the selection page and index 1 is the export page. The currentChanged handler
    // below relies on index 1.
    PageControl = named(new QTabWidget(this), "PageControl_PostavZakaz");
    PageControl->addTab(buildSelectionPage(), QStringLiteral("  Выбор поставщиков для заявок  "));
    PageControl->addTab(buildExportPage(), QStringLiteral("  Экспорт заявок по поставщикам  "));

    auto* exportAll = pushButton("Button_ExportAll", QStringLiteral("Экспорт заявок по ВСЕМ поставщикам"), this);
    auto* svod = pushButton("Button_SvodPrice", QStringLiteral("Сводный прайс-лист"), this);
    // These two buttons start without text; refreshShortageButtons sets their captions and shows
    // them only when there are rows to report.
    Button_NoPostav = pushButton("Button_NoPostav", QString(), this);
    Button_NoSklad = pushButton("Button_NoSklad", QString(), this);
    auto* cancel = pushButton("Button_Cancel", QStringLiteral("Отмена"), this);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(exportAll);
    bottom->addWidget(svod);
    bottom->addWidget(Button_NoPostav);
    bottom->addWidget(Button_NoSklad);
    bottom->addStretch(1);
    bottom->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(PageControl, 1);
    layout->addLayout(bottom);
    resize(900, 640);

    connect(exportAll, &QPushButton::clicked, this, &Form_PostavZakaz::Button_ExportAllClick);
    connect(svod, &QPushButton::clicked, this, &Form_PostavZakaz::Button_SvodPriceClick);
    connect(Button_NoPostav, &QPushButton::clicked, this, &Form_PostavZakaz::Button_NoPostavClick);
    connect(Button_NoSklad, &QPushButton::clicked, this, &Form_PostavZakaz::Button_NoSkladClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The export totals are built again each time the export tab is opened, because distribution
    // changes made on the first tab do not update them.
    connect(PageControl, &QTabWidget::currentChanged, this, [this](int page) {
        if (page == 1)
            refreshExportRows();
    });
}

QWidget* Form_PostavZakaz::buildSelectionPage()
{
    auto* page = new QWidget(this);
    // Both models are owned by the dialog. goodsModel_ is later reset with a pointer to goods_, so
    // it reads the dialog's own vector.
    goodsModel_ = new DistributionGoodsModel(this);
    DBGrid_ZakazTovarSel = gridView("DBGrid_ZakazTovarSel", page);
    DBGrid_ZakazTovarSel->setModel(goodsModel_);
    DBGrid_ZakazTovarSel->horizontalHeader()->setSectionResizeMode(DistributionGoodsModel::Tovar, QHeaderView::Stretch);
    offersModel_ = new SupplierOffersModel(this);
    DBGrid_PostavZakaz = gridView("DBGrid_PostavZakaz", page);
    DBGrid_PostavZakaz->setModel(offersModel_);
    DBGrid_PostavZakaz->setToolTip(QStringLiteral("Выбрать/удалить поставщика двойным кликом мыши"));
    DBGrid_PostavZakaz->horizontalHeader()->setSectionResizeMode(SupplierOffersModel::Supplier, QHeaderView::Stretch);

    Label_CountZakaz = named(new QLabel(QStringLiteral("0"), page), "Label_CountZakaz");
    Label_AllCountZakaz = named(new QLabel(QStringLiteral("0"), page), "Label_AllCountZakaz");
    ComboBox_TovarCount = named(new QComboBox(page), "ComboBox_TovarCount");
    ComboBox_TovarCount->setMinimumWidth(70);
    Button_SelPostavZakaz = pushButton("Button_SelPostavZakaz", QStringLiteral("Добавить товары"), page);
    auto* autoDistribution = pushButton("Button_AutoRaspred", QStringLiteral("автораспределение"), page);
    autoDistribution->setToolTip(QStringLiteral("Распределить все товары заказа заново"));
    auto* countRow = new QHBoxLayout;
    countRow->addWidget(new QLabel(QStringLiteral("выбрано"), page));
    countRow->addWidget(Label_CountZakaz);
    countRow->addWidget(new QLabel(QStringLiteral("шт. товаров из"), page));
    countRow->addWidget(Label_AllCountZakaz);
    countRow->addStretch(1);
    countRow->addWidget(ComboBox_TovarCount);
    countRow->addWidget(Button_SelPostavZakaz);
    countRow->addWidget(autoDistribution);

    Edit_SumPokupky = sumField("Edit_SumPokupky", page);
    Edit_SumProdazhy = sumField("Edit_SumProdazhy", page);
    Edit_Doxod = sumField("Edit_Doxod", page);
    auto* sums = new QHBoxLayout;
    sums->addWidget(new QLabel(QStringLiteral("Сумма покупки"), page));
    sums->addWidget(Edit_SumPokupky);
    sums->addWidget(new QLabel(QStringLiteral("Сумма продажи"), page));
    sums->addWidget(Edit_SumProdazhy);
    sums->addWidget(new QLabel(QStringLiteral("Доход:"), page));
    sums->addWidget(Edit_Doxod);
    sums->addStretch(1);

    // The sale-price editor floats over the goods grid.
    Panel_PriceSetup = named(new QGroupBox(QStringLiteral("Изменить цену продажи"), page), "Panel_PriceSetup");
    // The panel is not added to any layout: showPricePanel places it with move, and adjustSize
    // below gives it its size.
    Edit_PriceSetup = named(new QLineEdit(Panel_PriceSetup), "Edit_PriceSetup");
    InstallRateKeyFilter(Edit_PriceSetup);
    auto* change = pushButton("Button_PriceSetup", QStringLiteral("Изменить"), Panel_PriceSetup);
    auto* hide = pushButton("Button_PriceSetupClose", QStringLiteral("X"), Panel_PriceSetup);
    hide->setMaximumWidth(30);
    auto* priceLayout = new QHBoxLayout(Panel_PriceSetup);
    priceLayout->addWidget(Edit_PriceSetup);
    priceLayout->addWidget(change);
    priceLayout->addWidget(hide);
    // Without a layout the group box has no managed size, so it is sized once here from its
    // contents and then hidden until a double-click.
    Panel_PriceSetup->adjustSize();
    Panel_PriceSetup->hide();

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(DBGrid_ZakazTovarSel, 3);
    layout->addLayout(countRow);
    layout->addWidget(DBGrid_PostavZakaz, 2);
    layout->addLayout(sums);

    // setModel gives the view a new selection model, so this connection must come after the
    // setModel call above, or it would watch a selection model that is no longer used.
    connect(DBGrid_ZakazTovarSel->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { goodChanged(current); });
    // A single click already records the good in priceSetupId_ and pre-fills the editor with the
    // sale price to 4 digits. Button_PriceSetupClick therefore works on the last clicked good even
    // while the panel is hidden.
    connect(DBGrid_ZakazTovarSel, &QTableView::clicked, this, [this](const QModelIndex& index) {
        if (const DistributedGood* good = goodsModel_->goodAt(index.row())) {
            priceSetupId_ = good->line.id;
            Edit_PriceSetup->setText(DistributionPriceText(good->line.priceOut, 4));
        }
        CountZakazCalculation();
    });
    connect(DBGrid_ZakazTovarSel, &QTableView::doubleClicked, this, &Form_PostavZakaz::showPricePanel);
    connect(DBGrid_PostavZakaz->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { offerChanged(current); });
    connect(DBGrid_PostavZakaz, &QTableView::clicked, this, [this] { CountZakazCalculation(); });
    // A double-click on an offer does the same as the add button: it adds the unit count chosen in
    // the combo.
    connect(DBGrid_PostavZakaz, &QTableView::doubleClicked, this, &Form_PostavZakaz::Button_SelPostavZakazClick);
    connect(Button_SelPostavZakaz, &QPushButton::clicked, this, &Form_PostavZakaz::Button_SelPostavZakazClick);
    connect(autoDistribution, &QPushButton::clicked, this, &Form_PostavZakaz::Button_AutoRaspredClick);
    connect(change, &QPushButton::clicked, this, &Form_PostavZakaz::Button_PriceSetupClick);
    // The close button only hides the panel, so priceSetupId_ keeps the last good.
    connect(hide, &QPushButton::clicked, Panel_PriceSetup, &QWidget::hide);
    return page;
}

QWidget* Form_PostavZakaz::buildExportPage()
{
    auto* page = new QWidget(this);
    auto* contacts = new QGroupBox(QStringLiteral("Поставщик"), page);
    ComboBox_Postav = named(new QComboBox(contacts), "ComboBox_Postav");
    Edit_NameFull = named(new QLineEdit(contacts), "Edit_NameFull");
    Edit_Address = named(new QLineEdit(contacts), "Edit_Address");
    Edit_Person = named(new QLineEdit(contacts), "Edit_Person");
    Edit_Phones = named(new QLineEdit(contacts), "Edit_Phones");
    Edit_Mail = named(new QLineEdit(contacts), "Edit_Mail");
    // These limits cap what SaveSupplierContacts can receive from each contact field.
    Edit_NameFull->setMaxLength(250);
    Edit_Address->setMaxLength(250);
    Edit_Person->setMaxLength(100);
    Edit_Phones->setMaxLength(100);
    Edit_Mail->setMaxLength(100);
    auto* save = pushButton("Button_SavePostavInfo", QStringLiteral("Сохранить в базе данных"), contacts);
    auto* grid = new QGridLayout(contacts);
    // The captions are UTF-8 byte strings and are turned into QString with fromUtf8 below. The
    // save button goes in the row after the last field.
    const std::pair<const char*, QWidget*> fields[] = {
        {"Выберите поставщика", ComboBox_Postav}, {"Полное название", Edit_NameFull}, {"Адрес", Edit_Address},
        {"Контактное лицо", Edit_Person},         {"Телефон (Факс)", Edit_Phones},    {"E-Mail", Edit_Mail}};
    int row = 0;
    for (const auto& [caption, field] : fields) {
        grid->addWidget(new QLabel(QString::fromUtf8(caption), contacts), row, 0);
        grid->addWidget(field, row, 1);
        ++row;
    }
    grid->addWidget(save, row, 1, Qt::AlignRight);

    // Six columns: five text columns, then column 5, which holds one export button per row, set in
    // refreshExportRows.
    Grid_PostavExport = named(new QTableWidget(0, 6, page), "Grid_PostavExport");
    Grid_PostavExport->setHorizontalHeaderLabels({QStringLiteral("Поставщик"), QStringLiteral("Сумма покупки"),
                                                  QStringLiteral("Сумма продажи"), QStringLiteral("Доход"),
                                                  QStringLiteral("Товаров"), QString()});
    Grid_PostavExport->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid_PostavExport->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid_PostavExport->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid_PostavExport->verticalHeader()->hide();
    Grid_PostavExport->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);

    auto* goodsChoice = new QGroupBox(page);
    RadioButton_AllTovar = named(new QRadioButton(QStringLiteral("Все товары"), goodsChoice), "RadioButton_AllTovar");
    RadioButton_SelTovar = named(new QRadioButton(QStringLiteral("Отобранные"), goodsChoice), "RadioButton_SelTovar");
    // FormShow sets "Отобранные" again on every show. The price choice keeps whatever was last
    // picked.
    RadioButton_SelTovar->setChecked(true);
    auto* goodsLayout = new QVBoxLayout(goodsChoice);
    goodsLayout->addWidget(RadioButton_AllTovar);
    goodsLayout->addWidget(RadioButton_SelTovar);
    auto* priceChoice = new QGroupBox(page);
    RadioButton_PostavPrice = named(new QRadioButton(QStringLiteral("Ставить в заявке цены самих поставщиков"), priceChoice),
                                    "RadioButton_PostavPrice");
    RadioButton_ZakazPrice = named(new QRadioButton(QStringLiteral("Ставить в заявке цены продажи из заказа"), priceChoice),
                                   "RadioButton_ZakazPrice");
    RadioButton_PostavPrice->setChecked(true);
    auto* priceLayout = new QVBoxLayout(priceChoice);
    priceLayout->addWidget(RadioButton_PostavPrice);
    priceLayout->addWidget(RadioButton_ZakazPrice);
    auto* choices = new QHBoxLayout;
    choices->addWidget(goodsChoice);
    choices->addWidget(priceChoice);
    choices->addStretch(1);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(contacts);
    layout->addWidget(Grid_PostavExport, 1);
    layout->addLayout(choices);

    // activated fires only on a user choice, not on setCurrentIndex. Code that changes the
    // selection calls ShowPostavInfo itself.
    connect(ComboBox_Postav, &QComboBox::activated, this, [this] { ShowPostavInfo(ComboBox_Postav->currentText()); });
    connect(save, &QPushButton::clicked, this, &Form_PostavZakaz::Button_SavePostavInfoClick);
    // The two radios share a group box and exclude each other, so toggled on one of them fires for
    // every change between them. Connecting one is enough.
    connect(RadioButton_AllTovar, &QRadioButton::toggled, this, [this] { refreshExportRows(); });
    // The first argument is the new current row. MatchFixedString compares without case. If the
    // grid's supplier is not in the combo, the combo stays as it was, but the contacts are still
    // loaded for the grid's name.
    connect(Grid_PostavExport, &QTableWidget::currentCellChanged, this, [this](int current) {
        if (QTableWidgetItem* item = Grid_PostavExport->item(current, 0)) {
            const int index = ComboBox_Postav->findText(item->text(), Qt::MatchFixedString);
            if (index >= 0)
                ComboBox_Postav->setCurrentIndex(index);
            ShowPostavInfo(item->text());
        }
    });
    return page;
}

// Spontaneous show events come from the window system, for example when a minimized window is
// restored. Only shows the application starts (show or exec) reset the dialog and run
// auto-distribution.
void Form_PostavZakaz::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

// With no order database, or when reading the rate throws, 1 is used, so amounts are shown without
// conversion instead of failing.
double Form_PostavZakaz::rate() const
{
    if (!env_.orderDb)
        return 1;
    try {
        return ReadZakazRate(*env_.orderDb, env_.roublesPerDisplayUnit);
    } catch (const std::exception&) {
        return 1;
    }
}

// When the environment gives no rounding callback, amounts are rounded to 2 digits.
int Form_PostavZakaz::roundDigits() const { return env_.roundDigits ? env_.roundDigits() : 2; }

// The order matters. Auto-distribution runs before reload, so goods_ already holds the new
// assignments. reload runs before the supplier list is built, because ExportSuppliers reads
// goods_.
void Form_PostavZakaz::FormShow()
{
    Panel_PriceSetup->hide();
    RadioButton_SelTovar->setChecked(true);
    PageControl->setCurrentIndex(0);
    // Goods distributed before keep their units, given by hand or not.
    guarded(env_.error, [this] { AutoDistribute(*env_.priceDb, DistributionScope::UndistributedGoods); });
    reload(0, QString());

    // The contact list: the suppliers of the matching tables and those of
    // the order.
    std::map<QString, QString> suppliers;
    guarded(env_.error, [&] {
        db::Statement select =
            env_.priceDb->prepare(QStringLiteral("SELECT Postavshik FROM postavshik ORDER BY Postavshik"));
        // Empty supplier names in the table are skipped.
        while (select.step())
            if (!select.text(0).isEmpty())
                suppliers.emplace(db::foldCase(select.text(0)), select.text(0));
    });
    // Suppliers from the order's goods that are missing from the table are added too, so every
    // supplier with offers can be chosen.
    for (const QString& supplier : ExportSuppliers(goods_, ExportChoice::AllGoods))
        suppliers.emplace(db::foldCase(supplier), supplier);
    ComboBox_Postav->clear();
    for (const auto& [key, name] : suppliers)
        ComboBox_Postav->addItem(name);
    // The first supplier's contacts are loaded explicitly, because setCurrentIndex does not emit
    // activated.
    if (ComboBox_Postav->count() > 0) {
        ComboBox_Postav->setCurrentIndex(0);
        ShowPostavInfo(ComboBox_Postav->currentText());
    }
    refreshExportRows();
}

// zakazId and supplier say which good and offer to select again after reading. Passing 0 and an
// empty name selects the first good and keeps the offer that goodChanged picks.
void Form_PostavZakaz::reload(qint64 zakazId, const QString& supplier)
{
    guarded(env_.error, [this] { goods_ = ReadDistribution(*env_.priceDb); });
    // goods_ has just been replaced, so any pointer into the old vector is cleared before the
    // models are reset.
    currentGood_ = nullptr;
    offersModel_->reset(nullptr, roundDigits());
    goodsModel_->reset(&goods_, rate(), roundDigits());
    // rowOf returns a negative row for a good that is gone, and max turns that into 0. For
    // example, a deleted id selects the first row.
    const int row = zakazId > 0 ? std::max(goodsModel_->rowOf(zakazId, supplier), 0) : 0;
    // Setting the current index fires goodChanged, which resets the offers model for that good.
    // The supplier offer is therefore selected only after this step.
    if (goodsModel_->rowCount() > 0)
        DBGrid_ZakazTovarSel->setCurrentIndex(goodsModel_->index(row, DistributionGoodsModel::Tovar));
    if (!supplier.isEmpty()) {
        const int offerRow = offersModel_->rowOf(supplier);
        if (offerRow >= 0)
            DBGrid_PostavZakaz->setCurrentIndex(offersModel_->index(offerRow, SupplierOffersModel::Supplier));
    }
    CountZakazCalculation();
    SumZakazCalcul(QStringLiteral("All"));
    refreshShortageButtons();
}

// The combo is cleared first, so counts from the previous good do not stay when the new row has no
// offer to select.
void Form_PostavZakaz::goodChanged(const QModelIndex& current)
{
    currentGood_ = goodsModel_->goodAt(current.row());
    offersModel_->reset(currentGood_, roundDigits());
    ComboBox_TovarCount->clear();
    // The offer the goods model reports for this row is selected in the offers grid. That fires
    // offerChanged, which fills the unit combo.
    if (const SupplierOffer* offer = goodsModel_->offerAt(current.row())) {
        const int offerRow = offersModel_->rowOf(offer->supplier);
        if (offerRow >= 0)
            DBGrid_PostavZakaz->setCurrentIndex(offersModel_->index(offerRow, SupplierOffersModel::Supplier));
    }
    CountZakazCalculation();
}

// The combo lists 0 through most and selects most. For example, most = 3 gives items 0, 1, 2, 3
// with 3 selected. When most is below zero, nothing is added and the add button stops at its
// currentIndex check.
void Form_PostavZakaz::offerChanged(const QModelIndex& current)
{
    ComboBox_TovarCount->clear();
    const SupplierOffer* offer = offersModel_->offerAt(current.row());
    if (!currentGood_ || !offer)
        return;
    const qint64 most = MaxUnitsToAdd(*currentGood_, *offer);
    for (qint64 k = 0; k <= most; ++k)
        ComboBox_TovarCount->addItem(QString::number(k));
    ComboBox_TovarCount->setCurrentIndex(int(most));
}

// The assigned count turns red while it is below the ordered quantity. For example, 3 of 5 shows
// red and 5 of 5 shows black. With no current good both counts are 0.
qint64 Form_PostavZakaz::CountZakazCalculation()
{
    const qint64 assigned = currentGood_ ? currentGood_->assigned() : 0;
    const qint64 ordered = currentGood_ ? currentGood_->line.quantity : 0;
    Label_CountZakaz->setText(QString::number(assigned));
    Label_AllCountZakaz->setText(QString::number(ordered));
    setRedWhen(Label_CountZakaz, assigned < ordered);
    return assigned;
}

// "All" is passed to SumDistribution as an empty name and fills the three totals. Any other name
// only computes. The result is true only when both the purchase sum and the sale sum are above
// zero.
bool Form_PostavZakaz::SumZakazCalcul(const QString& name)
{
    const bool all = name == QLatin1String("All");
    const DistributionSums sums = SumDistribution(goods_, all ? QString() : name, rate(), roundDigits());
    if (all) {
        Edit_SumPokupky->setText(DistributionPriceText(sums.purchase, roundDigits()));
        Edit_SumProdazhy->setText(DistributionPriceText(sums.sale, roundDigits()));
        Edit_Doxod->setText(DistributionPriceText(sums.income, roundDigits()));
        setRedWhen(Edit_Doxod, sums.income < 0);
    }
    return sums.purchase > 0 && sums.sale > 0;
}

// The id and supplier are copied before AddUnits, because reload replaces goods_ and resets the
// offers model, which makes currentGood_ and offer invalid.
void Form_PostavZakaz::Button_SelPostavZakazClick()
{
    const SupplierOffer* offer = offersModel_->offerAt(DBGrid_PostavZakaz->currentIndex().row());
    if (!currentGood_ || !offer || ComboBox_TovarCount->currentIndex() < 0)
        return;
    const qint64 k = ComboBox_TovarCount->currentText().toLongLong();
    const qint64 id = currentGood_->line.id;
    const QString supplier = offer->supplier;
    AddUnitsOutcome outcome = AddUnitsOutcome::Done;
    // If AddUnits fails, guarded returns false and the grids are left as they were, without a
    // reload.
    if (!guarded(env_.error, [&] { outcome = AddUnits(*env_.priceDb, *currentGood_, supplier, k); }))
        return;
    // When the count exceeds what is allowed, the user is only told and nothing is reloaded.
    if (outcome == AddUnitsOutcome::TooMany) {
        if (env_.message)
            env_.message(kTooManyUnitsMessage);
        return;
    }
    reload(id, supplier);
}

// The current good's id is kept so reload can select it again. With no good selected it is 0, and
// the first row is selected.
void Form_PostavZakaz::Button_AutoRaspredClick()
{
    const qint64 id = currentGood_ ? currentGood_->line.id : 0;
    if (guarded(env_.error, [this] { AutoDistribute(*env_.priceDb, DistributionScope::AllGoods); }))
        reload(id, QString());
}

// The bottom-left corner of the cell is mapped from viewport coordinates to the panel's parent
// page. The panel opens 20 pixels to the right of it and is raised above the grid.
void Form_PostavZakaz::showPricePanel(const QModelIndex& index)
{
    const DistributedGood* good = goodsModel_->goodAt(index.row());
    if (!good)
        return;
    priceSetupId_ = good->line.id;
    Edit_PriceSetup->setText(DistributionPriceText(good->line.priceOut, 4));
    const QRect cell = DBGrid_ZakazTovarSel->visualRect(index);
    const QPoint at = DBGrid_ZakazTovarSel->viewport()->mapTo(Panel_PriceSetup->parentWidget(), cell.bottomLeft());
    Panel_PriceSetup->move(at.x() + 20, at.y());
    Panel_PriceSetup->show();
    Panel_PriceSetup->raise();
    Edit_PriceSetup->setFocus();
}

void Form_PostavZakaz::Button_PriceSetupClick()
{
    // No good has been clicked or double-clicked yet, so there is no line to change.
    if (priceSetupId_ <= 0)
        return;
    // The supplier of the goods grid's current row is kept, so reload can select that offer again
    // after the price is written.
    const SupplierOffer* offer = goodsModel_->offerAt(DBGrid_ZakazTovarSel->currentIndex().row());
    const QString supplier = offer ? offer->supplier : QString();
    const qint64 id = priceSetupId_;
    if (guarded(env_.error, [&] { SetZakazPriceOut(*env_.priceDb, id, ParseOrderDecimal(Edit_PriceSetup->text())); }))
        reload(id, supplier);
}

// The counts come from the same row lists that the two button handlers export. Each button shows
// only when its count is above zero.
void Form_PostavZakaz::refreshShortageButtons()
{
    const qsizetype noOffer = NoOfferRows(goods_).size();
    Button_NoPostav->setText(QStringLiteral("(%1) Поставщики").arg(noOffer));
    Button_NoPostav->setToolTip(
        QStringLiteral("Заказ может быть сформирован некорректно, т.к. у поставщиков отсутствуют %1 товаров.").arg(noOffer));
    Button_NoPostav->setVisible(noOffer > 0);
    const qsizetype shortStock = ShortStockRows(goods_).size();
    Button_NoSklad->setText(QStringLiteral("(%1) Склад").arg(shortStock));
    Button_NoSklad->setToolTip(
        QStringLiteral("Заказ может быть сформирован некорректно, т.к. у поставщиков на СКЛАДЕ отсутствуют %1 товаров.")
            .arg(shortStock));
    Button_NoSklad->setVisible(shortStock > 0);
}

ExportChoice Form_PostavZakaz::exportChoice() const
{
    return RadioButton_AllTovar->isChecked() ? ExportChoice::AllGoods : ExportChoice::Selected;
}

// Setting the row count to zero first removes every old item and export button before new ones are
// made for the current goods_ and export choice.
void Form_PostavZakaz::refreshExportRows()
{
    const QVector<SupplierExportRow> rows = SupplierExportRows(goods_, exportChoice(), rate(), roundDigits());
    Grid_PostavExport->setRowCount(0);
    Grid_PostavExport->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        const SupplierExportRow& row = rows[r];
        const QStringList texts = {row.supplier, DistributionPriceText(row.purchase, roundDigits()),
                                   DistributionPriceText(row.sale, roundDigits()),
                                   DistributionPriceText(row.income, roundDigits()), QString::number(row.goods)};
        for (int c = 0; c < texts.size(); ++c) {
            auto* item = new QTableWidgetItem(texts[c]);
            if (c > 0)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            Grid_PostavExport->setItem(r, c, item);
        }
        // Column 3 is income; a negative value is shown in red, as on the selection page.
        if (row.income < 0)
            Grid_PostavExport->item(r, 3)->setForeground(Qt::red);
        auto* excel = new QPushButton(QStringLiteral("в Excel"), Grid_PostavExport);
        excel->setObjectName(QStringLiteral("Button_PostavExcel%1").arg(r + 1));
        // The supplier name is captured by value, so each button exports its own row's supplier
        // whatever later happens to the table.
        const QString supplier = row.supplier;
        connect(excel, &QPushButton::clicked, this, [this, supplier] { ExportSupplierRow(supplier); });
        Grid_PostavExport->setCellWidget(r, 5, excel);
    }
}

// An unknown supplier, or a failed read, leaves contacts default, so all five fields are cleared
// instead of keeping the previous supplier's data.
void Form_PostavZakaz::ShowPostavInfo(const QString& supplier)
{
    SupplierContacts contacts;
    guarded(env_.error, [&] { contacts = ReadSupplierContacts(*env_.priceDb, supplier).value_or(SupplierContacts{}); });
    Edit_NameFull->setText(contacts.nameFull);
    Edit_Address->setText(contacts.address);
    Edit_Person->setText(contacts.person);
    Edit_Phones->setText(contacts.phones);
    Edit_Mail->setText(contacts.mail);
}

void Form_PostavZakaz::Button_SavePostavInfoClick()
{
    // A blank name is not saved. Contacts are stored under the trimmed combo text.
    const QString supplier = ComboBox_Postav->currentText().trimmed();
    if (supplier.isEmpty())
        return;
    const SupplierContacts contacts{Edit_NameFull->text(), Edit_Address->text(), Edit_Person->text(),
                                    Edit_Phones->text(), Edit_Mail->text()};
    guarded(env_.error, [&] { SaveSupplierContacts(*env_.priceDb, supplier, contacts); });
}

// One input is built for every supplier. The export choice and the price source come from the
// radio buttons at the moment of the click.
void Form_PostavZakaz::exportSuppliers(const QStringList& suppliers)
{
    SupplierOrderInput input;
    input.priceDb = env_.priceDb;
    input.orderNumberText = env_.orderNumberText ? env_.orderNumberText() : QString();
    input.choice = exportChoice();
    input.supplierPrices = RadioButton_PostavPrice->isChecked();
    input.programFolder = env_.programFolder;
    input.progress = env_.progress;
    for (const QString& supplier : suppliers) {
        QString path;
        // The first failed export stops the rest. Files already written have been passed to
        // handOver.
        if (!guarded(env_.error, [&] { path = ExportOrderPostav(input, goods_, supplier); }))
            return;
        if (env_.handOver)
            env_.handOver(path);
    }
}

void Form_PostavZakaz::ExportSupplierRow(const QString& supplier) { exportSuppliers({supplier}); }

// The supplier list comes from the selected goods. Each export still follows the goods choice that
// exportSuppliers reads from the radios.
void Form_PostavZakaz::Button_ExportAllClick() { exportSuppliers(ExportSuppliers(goods_, ExportChoice::Selected)); }

void Form_PostavZakaz::exportNotOrdered(const NotFoundRows& rows)
{
    QString path;
    // Nothing is handed over when the export fails or returns an empty path.
    if (guarded(env_.error, [&] { path = ExportNoTovar(rows, kNotOfferedFileName, kNotOfferedTemplate, env_.programFolder); }) &&
        !path.isEmpty() && env_.handOver)
        env_.handOver(path);
}

void Form_PostavZakaz::Button_NoPostavClick() { exportNotOrdered(NoOfferRows(goods_)); }

void Form_PostavZakaz::Button_NoSkladClick() { exportNotOrdered(ShortStockRows(goods_)); }

void Form_PostavZakaz::Button_SvodPriceClick()
{
    SetupSvodEnvironment environment;
    environment.priceDb = env_.priceDb;
    environment.programFolder = env_.programFolder;
    environment.roundDigits = env_.roundDigits;
    environment.kursRub = env_.kursRub;
    // The lambda captures this, so the setup window reads the current order rate each time it
    // asks, not a copy taken here.
    environment.orderRate = [this] { return rate(); };
    environment.openFileName = env_.openFileName;
    environment.handOver = env_.handOver;
    environment.progress = env_.comparisonProgress;
    environment.message = env_.message;
    environment.error = env_.error;
    // The window runs modally with this dialog as its parent and is destroyed when exec returns.
    Form_SetupSvod window(std::move(environment), this);
    window.exec();
}

} // namespace velmora::orders
