/*
 * Edits and stores how a supplier's price workbook is loaded: its path, sheet, six column choices,
 * price currency and the by-article flag. Choosing a supplier fills the fields from its stored
 * setup and remembers its sheet. That sheet takes effect only when the workbook is opened through
 * the browse button. The SheetPicker shows the opened workbook and lets each column be picked from
 * it. Switching supplier, saving and closing the window all close the workbook.
 */
#include "form_load.h"

#include "platform/spreadsheet/view/sheet_picker.h"
#include "platform/widgets/guarded.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora::catalogue {
namespace {

// The supplier's column mapping, in ColumnChoice order.
const sheet::MappingRow kMapping[Form_load::ColumnChoices] = {
    {QStringLiteral("Столбец с кодом (артикулом)"), QStringLiteral("ComboBox_Art"), QStringLiteral("ComboBox_Art_Pick"),
     QString()},
    {QStringLiteral("Столбец с названием товара"), QStringLiteral("ComboBox_Tovar"),
     QStringLiteral("ComboBox_Tovar_Pick"), QString()},
    {QStringLiteral("Столбец с мин. ценой (для закупки)"), QStringLiteral("ComboBox_Price"),
     QStringLiteral("ComboBox_Price_Pick"), QString()},
    {QStringLiteral("Столбец с ценой продажи (розница)"), QStringLiteral("ComboBox_PriceMax"),
     QStringLiteral("ComboBox_PriceMax_Pick"), QString()},
    {QStringLiteral("Столбец с гарантией на товар"), QStringLiteral("ComboBox_Garant"),
     QStringLiteral("ComboBox_Garant_Pick"), QString()},
    {QStringLiteral("Столбец с наличием на складе"), QStringLiteral("ComboBox_Sklad"),
     QStringLiteral("ComboBox_Sklad_Pick"), QString()},
};

} // namespace

Form_load::Form_load(db::Connection& priceDb, MessageSink tell, std::function<QString(QWidget*)> openFileName,
                     QWidget* parent)
    : QDialog(parent), priceDb_(priceDb), tell_(std::move(tell)), openFileName_(std::move(openFileName))
{
    setObjectName(QStringLiteral("Form_load"));
    setWindowTitle(QStringLiteral("Настройка загрузки данных"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    picker_ = new sheet::SheetPicker(this, QStringLiteral("SheetView_Load"));
    // Lays out captions and controls in one grid tied to the picker.
    sheet::PickerRows rows(this, picker_);
    suppliers_ = new QComboBox(this);
    suppliers_->setObjectName(QStringLiteral("ComboBox_Postav"));
    suppliers_->setEditable(true);
    rows.add(QStringLiteral("Укажите поставщика"), suppliers_);
    path_ = new QLineEdit(this);
    path_->setObjectName(QStringLiteral("Edit_Path"));
    auto* browse = new QToolButton(this);
    browse->setObjectName(QStringLiteral("SpeedButton_Path"));
    browse->setText(QStringLiteral("..."));
    rows.add(QStringLiteral("Укажите путь к файлу"), path_, browse);
    sheets_ = new QComboBox(this);
    sheets_->setObjectName(QStringLiteral("ComboBox_Sheet"));
    rows.add(QStringLiteral("Укажите лист"), sheets_);
    // `columns_` follows kMapping's order, which is the ColumnChoice order that Button_zagruzClick
    // indexes by.
    for (int c = 0; c < ColumnChoices; ++c)
        columns_[c] = rows.addColumn(kMapping[c]);
    // The currency the supplier's prices are in: the loading converts them.
    currency_ = new QComboBox(this);
    currency_->setObjectName(QStringLiteral("ComboBox_Valuta"));
    // Index 0 is the shop's own currency and index c+1 is currency c; loading and saving both rely
    // on this offset.
    currency_->addItem(QStringLiteral("Валюта магазина"));
    for (int c = 0; c < kCurrencyCount; ++c)
        currency_->addItem(CurrencyCode(c));
    rows.add(QStringLiteral("Валюта цен в прайс-листе"), currency_);
    artObrab_ = new QCheckBox(QStringLiteral("Обрабатывать по артикулу"), this);
    artObrab_->setObjectName(QStringLiteral("CheckBox_ArtObrab"));
    // A new grid row spanning all three columns.
    rows.layout()->addWidget(artObrab_, rows.layout()->rowCount(), 0, 1, 3);
    auto* save = new QPushButton(QStringLiteral("Сохранить параметры"), this);
    save->setObjectName(QStringLiteral("Button_zagruz"));
    auto* close = new QPushButton(QStringLiteral("Закрыть"), this);
    close->setObjectName(QStringLiteral("Button_Close"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(rows.layout());
    layout->addLayout(buttons);

    connect(suppliers_, &QComboBox::activated, this, &Form_load::ComboBox_PostavChange);
    connect(browse, &QToolButton::clicked, this, &Form_load::BrowseClick);
    connect(sheets_, &QComboBox::activated, this, &Form_load::ComboBox_SheetChange);
    connect(save, &QPushButton::clicked, this, &Form_load::Button_zagruzClick);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
}

Form_load::~Form_load() = default;

void Form_load::showEvent(QShowEvent* event)
{
    guarded(tell_, [this] { prepare(); });
    QDialog::showEvent(event);
}

void Form_load::closeEvent(QCloseEvent* event)
{
    closeWorkbook();
    QDialog::closeEvent(event);
}

void Form_load::closeWorkbook() { picker_->close(); }

void Form_load::prepare()
{
    // The window opens in its normal state each time.
    setWindowState(Qt::WindowNoState);
    suppliers_->clear();
    suppliers_->addItems(loadingSupplierNames(priceDb_, false));
    suppliers_->setCurrentIndex(-1);
    // The box is editable, so clearing the index alone would keep the typed text.
    suppliers_->setEditText(QString());
    path_->clear();
    sheets_->clear();
    sheets_->setEnabled(false);
    for (QComboBox* column : columns_)
        column->setCurrentIndex(0);
    currency_->setCurrentIndex(0);
    // 0 means no stored sheet, so browsing then shows sheet 1.
    storedSheet_ = 0;
}

void Form_load::ComboBox_PostavChange()
{
    guarded(tell_, [&] {
        // The previous supplier's workbook is closed before the new one's setup is read.
        closeWorkbook();
        const std::optional<SupplierSetup> setup = readSupplierSetup(priceDb_, suppliers_->currentText());
        sheets_->clear();
        sheets_->setEnabled(false);
        artObrab_->setEnabled(true);
        // A name with no stored setup leaves the path, columns and currency as they were.
        if (!setup)
            return;
        path_->setText(setup->path);
        artObrab_->setChecked(setup->artObrab);
        // A stored currency 2 selects index 3; a value that is no currency index selects the
        // shop's currency at 0.
        currency_->setCurrentIndex(CurrencyTable::isCurrencyIndex(setup->currency) ? setup->currency + 1 : 0);
        const int stored[ColumnChoices] = {setup->columnArt,      setup->columnTovar,  setup->columnPrice,
                                           setup->columnPricemax, setup->columnGarant, setup->columnSklad};
        for (int c = 0; c < ColumnChoices; ++c)
            columns_[c]->setCurrentIndex(std::clamp(stored[c], 0, kMaxLoadColumn));
        storedSheet_ = setup->sheet;
    });
}

void Form_load::BrowseClick()
{
    const auto askForFile = [this] { return openFileName_ ? openFileName_(this) : QString(); };
    // Nothing changes if no workbook opens; without the file hook an empty name is offered.
    if (!picker_->openFromField(path_, askForFile, tell_))
        return;
    sheets_->setEnabled(true);
    picker_->listSheets(sheets_);
    // The sheet stored for the supplier, else the first.
    const int sheet = storedSheet_ >= 1 && storedSheet_ <= picker_->sheetNames().size() ? storedSheet_ : 1;
    sheets_->setCurrentIndex(sheet - 1);
    picker_->showSheet(sheet);
}

// Combo index 0 is sheet 1.
void Form_load::ComboBox_SheetChange() { picker_->showSheet(sheets_->currentIndex() + 1); }

// `which` is a ColumnChoice index into `columns_`.
void Form_load::PickColumn(int which) { picker_->pickColumn(columns_[which]); }

void Form_load::Button_zagruzClick()
{
    guarded(tell_, [&] {
        SupplierSetup setup;
        setup.postavshik = suppliers_->currentText().trimmed();
        setup.path = path_->text();
        setup.columnArt = columns_[Art]->currentIndex();
        setup.columnTovar = columns_[Tovar]->currentIndex();
        setup.columnPrice = columns_[Price]->currentIndex();
        setup.columnPricemax = columns_[Pricemax]->currentIndex();
        setup.columnGarant = columns_[Garant]->currentIndex();
        setup.columnSklad = columns_[Sklad]->currentIndex();
        // 0 when no workbook was opened here, so no sheet list was offered.
        setup.sheet = sheets_->isEnabled() && sheets_->currentIndex() >= 0 ? sheets_->currentIndex() + 1 : 0;
        setup.artObrab = artObrab_->isChecked();
        // Reverses the combo offset: index 0 stores kShopCurrency, index 3 stores currency 2.
        setup.currency = currency_->currentIndex() > 0 ? currency_->currentIndex() - 1 : kShopCurrency;
        // Checked before saving, because afterwards the supplier always has a setup.
        const bool isNew = !readSupplierSetup(priceDb_, setup.postavshik);
        const QString problem = saveSupplierSetup(priceDb_, setup, QDate::currentDate());
        if (!problem.isEmpty()) {
            if (tell_)
                tell_(problem);
            return;
        }
        // A new supplier is added to the list by re-reading the names, and stays chosen.
        if (isNew) {
            suppliers_->clear();
            suppliers_->addItems(loadingSupplierNames(priceDb_, false));
            suppliers_->setCurrentText(setup.postavshik);
        }
        closeWorkbook();
    });
}

} // namespace velmora::catalogue
