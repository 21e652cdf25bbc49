/*
 * Builds the modal program-settings dialog (six tabs, ОК and Отмена) and moves settings between
 * its controls and the databases. Each showing runs FormShow: the supplier grid is filled from the
 * price database and the remaining controls from the settings stored in the order database; hiding
 * empties the grid so the next showing reads it again. A supplier tick is stored the moment it
 * changes, while everything else is gathered by settings() and stored only on ОК, behind the wait
 * window. The two colours and the Super Price style live in member fields, not in widgets, and
 * failures reach env_.error, or env_.message when no error sink is set.
 */
#include "form_setup.h"

#include "output/reports/markup_threshold_report.h"
#include "platform/files/progress.h"
#include "platform/widgets/guarded.h"
#include "platform/widgets/named.h"
#include "storage/settings_store.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora {
namespace {

// The spin box clamps typed values to minimum..maximum inclusive.
QSpinBox* spinBox(const char* name, int minimum, int maximum, QWidget* parent)
{
    auto* box = named(new QSpinBox(parent), name);
    box->setRange(minimum, maximum);
    return box;
}

// Tabs are appended in call order, so the constructor's order fixes the indexes execOnPage takes:
// 0 is the old-goods tab and 5 is rounding.
QWidget* page(QTabWidget* pages, const char* name, const QString& caption)
{
    auto* widget = named(new QWidget(pages), name);
    pages->addTab(widget, caption);
    return widget;
}

// A colour sample and its "Выбрать" button.
QHBoxLayout* colorRow(QLabel* sample, QPushButton* choose)
{
    // The fill and frame make the sample stand out; the colour itself shows as the label's text
    // colour (see showColor).
    sample->setAutoFillBackground(true);
    sample->setMinimumSize(120, 22);
    sample->setFrameShape(QFrame::Box);
    auto* row = new QHBoxLayout;
    row->addWidget(sample);
    row->addWidget(choose);
    row->addStretch(1);
    return row;
}

// Sets WindowText, so the chosen colour paints the sample's caption, not its background.
void showColor(QLabel* sample, const QColor& color)
{
    QPalette palette = sample->palette();
    palette.setColor(QPalette::WindowText, color);
    sample->setPalette(palette);
}

// Columns of DBGrid_Postav. kRowIdRole holds the supplier's row id on the name cell, so a tick is
// stored against that id whatever the grid's row order or the supplier's name.
enum SupplierColumn { SupplierName = 0, SupplierDefaultOn = 1 };
constexpr int kRowIdRole = Qt::UserRole + 1;

// The wait window stays open only while the work runs, however it ends.
struct WaitGuard {
    // Calls finishProgress when the guard leaves its scope, so the wait window closes on every
    // exit path.
    Progress* wait;
    ~WaitGuard() { finishProgress(wait); }
};

} // namespace

// The environment is moved in and carries the databases, the wait window and the optional
// callbacks used below.
Form_Setup::Form_Setup(SetupEnvironment environment, QWidget* parent) : QDialog(parent), env_(std::move(environment))
{
    setObjectName(QStringLiteral("Form_Setup"));
    setWindowTitle(QStringLiteral("Настройки программы"));
    setModal(true);

    // Every widget gets an object name, so other code can find it by that name.
    PageControl_Setup = named(new QTabWidget(this), "PageControl_Setup");
    // Every tab in sight: the window is as wide as its tabs.
    PageControl_Setup->tabBar()->setUsesScrollButtons(false);

    // "Устаревшие товары".
    QWidget* old = page(PageControl_Setup, "TabSheet_OldTovar", QStringLiteral("Устаревшие товары"));
    // Days from 0 to 9999.
    SpinEdit_OldTovarDay = spinBox("SpinEdit_OldTovarDay", 0, 9999, old);
    Label_OldTovarColor = named(new QLabel(QStringLiteral("Устаревший товар"), old), "Label_OldTovarColor");
    auto* oldColor = named(new QPushButton(QStringLiteral("Выбрать"), old), "Button_OldTovarColor");
    auto* oldLayout = new QFormLayout(old);
    oldLayout->addRow(QStringLiteral("Товар считается устаревшим, если его нет\nв сводном прайс-листе, дней:"),
                      SpinEdit_OldTovarDay);
    oldLayout->addRow(QStringLiteral("Цвет устаревших товаров:"), colorRow(Label_OldTovarColor, oldColor));

    // "Минимальные цены".
    QWidget* minPrice = page(PageControl_Setup, "TabSheet_MinPrice", QStringLiteral("Минимальные цены"));
    CheckBox_NacenDop = named(new QCheckBox(QStringLiteral("Учитывать проги дополнительной наценки"), minPrice),
                              "CheckBox_NacenDop");
    CheckBox_KatMinPrice = named(
        new QCheckBox(QStringLiteral("Учитывать индивидуальные настройки групп товаров"), minPrice),
        "CheckBox_KatMinPrice");
    auto* kat = named(new QGroupBox(minPrice), "GroupBox_Kat");
    // The group is shown only while CheckBox_KatMinPrice is ticked; the toggled connection and
    // showSettings keep the two in step.
    GroupBox_Kat = kat;
    CheckBox_KatPost = named(new QCheckBox(QStringLiteral("Разные поставщики для разных групп товаров"), kat),
                             "CheckBox_KatPost");
    CheckBox_KatNacen = named(new QCheckBox(QStringLiteral("Разные наценки для разных групп товаров"), kat),
                              "CheckBox_KatNacen");
    auto* katLayout = new QVBoxLayout(kat);
    katLayout->addWidget(CheckBox_KatPost);
    katLayout->addWidget(CheckBox_KatNacen);
    auto* reportButton = named(new QPushButton(QStringLiteral("Отчет"), minPrice), "Button_SetupGroup");
    reportButton->setToolTip(QStringLiteral("Отчет по порогам наценок каждой группы товаров"));
    auto* minLayout = new QVBoxLayout(minPrice);
    minLayout->addWidget(CheckBox_NacenDop);
    minLayout->addWidget(CheckBox_KatMinPrice);
    minLayout->addWidget(kat);
    minLayout->addStretch(1);
    minLayout->addWidget(reportButton, 0, Qt::AlignLeft);

    // "Распродажа (SALE)".
    QWidget* sale = page(PageControl_Setup, "TabSheet_Sale", QStringLiteral("Распродажа (SALE)"));
    Edit_Sale = named(new QLineEdit(sale), "Edit_Sale");
    CheckBox_Sale = named(new QCheckBox(QStringLiteral("Выделять товары распродажи цветом"), sale), "CheckBox_Sale");
    Label_SaleTovarColor = named(new QLabel(QStringLiteral("Товар распродажи"), sale), "Label_SaleTovarColor");
    auto* saleColor = named(new QPushButton(QStringLiteral("Выбрать"), sale), "Button_SaleTovarColor");
    auto* saleLayout = new QFormLayout(sale);
    saleLayout->addRow(QStringLiteral("Поставщик распродажи:"), Edit_Sale);
    saleLayout->addRow(CheckBox_Sale);
    saleLayout->addRow(QStringLiteral("Цвет товаров распродажи:"), colorRow(Label_SaleTovarColor, saleColor));

    // "Супер Цена".
    QWidget* super = page(PageControl_Setup, "TabSheet_SuperPrice", QStringLiteral("Супер Цена"));
    // Checkable buttons whose clicks go to pressStyleButton, so at most one of the three stays
    // pressed.
    auto styleButton = [super](const char* name, const QString& text) {
        auto* button = named(new QToolButton(super), name);
        button->setText(text);
        button->setCheckable(true);
        return button;
    };
    SpeedButton_Bold = styleButton("SpeedButton_Bold", QStringLiteral("Ж"));
    SpeedButton_Italic = styleButton("SpeedButton_Italic", QStringLiteral("К"));
    SpeedButton_Underline = styleButton("SpeedButton_Underline", QStringLiteral("Ч"));
    StaticText_SuperPriceStyle =
        named(new QLabel(QStringLiteral("Супер Цена"), super), "StaticText_SuperPriceStyle");
    CheckBox_SuperPriceExcel = named(new QCheckBox(QStringLiteral("Выделять в прайс-листе Excel"), super),
                                     "CheckBox_SuperPriceExcel");
    Edit_SuperPriceText = named(new QLineEdit(super), "Edit_SuperPriceText");
    auto* styles = new QHBoxLayout;
    for (QToolButton* button : {SpeedButton_Bold, SpeedButton_Italic, SpeedButton_Underline})
        styles->addWidget(button);
    styles->addWidget(StaticText_SuperPriceStyle);
    styles->addStretch(1);
    auto* superLayout = new QFormLayout(super);
    superLayout->addRow(QStringLiteral("Шрифт:"), styles);
    superLayout->addRow(CheckBox_SuperPriceExcel);
    superLayout->addRow(QStringLiteral("Комментарий:"), Edit_SuperPriceText);

    // "Поставщики".
    QWidget* suppliers = page(PageControl_Setup, "TabSheet_Postav", QStringLiteral("Поставщики"));
    SpinEdit1 = spinBox("SpinEdit1", 0, 9999, suppliers);
    Label10 = named(new QLabel(suppliers), "Label10");
    // NoEditTriggers stops text editing, but the user-checkable items in column 1 can still be
    // ticked with a click.
    DBGrid_Postav = named(new QTableWidget(0, 2, suppliers), "DBGrid_Postav");
    DBGrid_Postav->setHorizontalHeaderLabels({QStringLiteral("Поставщик"), QStringLiteral("По умолчанию")});
    DBGrid_Postav->horizontalHeader()->setSectionResizeMode(SupplierName, QHeaderView::Stretch);
    DBGrid_Postav->verticalHeader()->hide();
    DBGrid_Postav->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto* actual = new QHBoxLayout;
    actual->addWidget(new QLabel(QStringLiteral("Актуальность прайс-листов"), suppliers));
    actual->addWidget(SpinEdit1);
    actual->addWidget(Label10);
    actual->addStretch(1);
    auto* suppliersLayout = new QVBoxLayout(suppliers);
    suppliersLayout->addLayout(actual);
    suppliersLayout->addWidget(DBGrid_Postav, 1);

    // "Округление цен".
    QWidget* rounding = page(PageControl_Setup, "TabSheet_Rounding", QStringLiteral("Округление цен"));
    CheckBox_RoundingYes =
        named(new QCheckBox(QStringLiteral("Округлять собственные цены"), rounding), "CheckBox_RoundingYes");
    // Rounding degree may range from -3 to 6; the same limits apply to supplier prices.
    SpinEdit_RoundingDegree = spinBox("SpinEdit_RoundingDegree", -3, 6, rounding);
    CheckBox_RoundingPostav =
        named(new QCheckBox(QStringLiteral("Округлять цены поставщиков"), rounding), "CheckBox_RoundingPostav");
    SpinEdit_RoundingDegreePostav = spinBox("SpinEdit_RoundingDegreePostav", -3, 6, rounding);
    auto* roundingLayout = new QFormLayout(rounding);
    roundingLayout->addRow(CheckBox_RoundingYes);
    roundingLayout->addRow(QStringLiteral("Знаков после запятой:"), SpinEdit_RoundingDegree);
    roundingLayout->addRow(CheckBox_RoundingPostav);
    roundingLayout->addRow(QStringLiteral("Знаков после запятой:"), SpinEdit_RoundingDegreePostav);

    // As the default button, ОК also answers Enter.
    auto* ok = named(new QPushButton(QStringLiteral("ОК"), this), "Button1");
    ok->setDefault(true);
    auto* cancel = named(new QPushButton(QStringLiteral("Отмена"), this), "Button2");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl_Setup, 1);
    layout->addLayout(buttons);
    resize(520, 360);

    connect(ok, &QPushButton::clicked, this, &Form_Setup::Button1Click);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(reportButton, &QPushButton::clicked, this, &Form_Setup::Button_SetupGroupClick);
    // Both colour buttons share chooseColor; the sample passed in selects which colour field
    // changes.
    connect(oldColor, &QPushButton::clicked, this, [this] { chooseColor(Label_OldTovarColor); });
    connect(saleColor, &QPushButton::clicked, this, [this] { chooseColor(Label_SaleTovarColor); });
    // Ticking or unticking the box shows or hides the group of per-group options at once.
    connect(CheckBox_KatMinPrice, &QCheckBox::toggled, GroupBox_Kat, &QWidget::setVisible);
    // The day word next to the spin box follows each change of value.
    connect(SpinEdit1, &QSpinBox::valueChanged, this, [this](int days) { Label10->setText(dayWord(days)); });
    connect(SpeedButton_Bold, &QToolButton::clicked, this, [this] { pressStyleButton(SpeedButton_Bold, kStyleBold); });
    connect(SpeedButton_Italic, &QToolButton::clicked, this,
            [this] { pressStyleButton(SpeedButton_Italic, kStyleItalic); });
    connect(SpeedButton_Underline, &QToolButton::clicked, this,
            [this] { pressStyleButton(SpeedButton_Underline, kStyleUnderline); });
    // cellChanged also fires when cells are filled in code, which is why supplierDefaultClicked
    // checks filling_.
    connect(DBGrid_Postav, &QTableWidget::cellChanged, this, &Form_Setup::supplierDefaultClicked);
}

Form_Setup::~Form_Setup() = default;

// Opens on the given tab, blocks until the dialog closes, then goes back to tab 0 so a later
// showing starts there; execOnPage(4) opens "Поставщики".
int Form_Setup::execOnPage(int pageIndex)
{
    PageControl_Setup->setCurrentIndex(pageIndex);
    const int result = exec();
    PageControl_Setup->setCurrentIndex(0);
    return result;
}

// Uses the given sink when set, otherwise env_.message; with neither set, the text is dropped.
void Form_Setup::report(const MessageSink& sink, const QString& text) const
{
    if (sink)
        sink(text);
    else if (env_.message)
        env_.message(text);
}

// The returned sink captures this, so it must not outlive the dialog.
MessageSink Form_Setup::failures() const
{
    return [this](const QString& text) { report(env_.error, text); };
}

// Runs FormShow on every showing, so the dialog always reflects what is stored at that moment.
void Form_Setup::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

void Form_Setup::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    // The supplier list is read afresh each time the dialog opens.
    filling_ = true;
    DBGrid_Postav->setRowCount(0);
    filling_ = false;
}

// The grid and the settings are read under separate guards, so a failure in one still lets the
// other fill.
void Form_Setup::FormShow()
{
    fillSupplierDefaults();
    guarded(failures(), [this] {
        SettingsStore store(*env_.orderDb);
        showSettings(readProgramSettings(store));
    });
}

// Only loads controls; nothing is stored until ОК.
void Form_Setup::showSettings(const ProgramSettings& s)
{
    SpinEdit_OldTovarDay->setValue(s.oldTovarDay);
    oldTovarColor_ = s.oldTovarColor;
    showColor(Label_OldTovarColor, oldTovarColor_);
    CheckBox_NacenDop->setChecked(s.nacenDop);
    CheckBox_KatMinPrice->setChecked(s.katMinPrice);
    // Set directly because setChecked emits toggled only on a change, and with an unchanged state
    // the group's visibility would stay stale.
    GroupBox_Kat->setVisible(s.katMinPrice);
    CheckBox_KatPost->setChecked(s.katPost);
    CheckBox_KatNacen->setChecked(s.katNacen);
    Edit_Sale->setText(s.saleSupplier);
    CheckBox_Sale->setChecked(s.sale);
    saleTovarColor_ = s.saleTovarColor;
    showColor(Label_SaleTovarColor, saleTovarColor_);
    SpeedButton_Bold->setChecked(s.superPriceStyle & kStyleBold);
    SpeedButton_Italic->setChecked(s.superPriceStyle & kStyleItalic);
    SpeedButton_Underline->setChecked(s.superPriceStyle & kStyleUnderline);
    // setChecked on the style buttons does not emit clicked, so pressStyleButton does not run;
    // showStyle sets styleBits_ and the sample font itself. Stored bits with two styles show both
    // buttons pressed.
    showStyle(s.superPriceStyle);
    CheckBox_SuperPriceExcel->setChecked(s.superPriceExcel);
    Edit_SuperPriceText->setText(s.superPriceText);
    SpinEdit1->setValue(s.actualPriceDays);
    // Set directly because valueChanged does not fire when the value equals the current one.
    Label10->setText(dayWord(SpinEdit1->value()));
    CheckBox_RoundingYes->setChecked(s.roundingYes);
    SpinEdit_RoundingDegree->setValue(s.roundingDegree);
    CheckBox_RoundingPostav->setChecked(s.roundingPostav);
    SpinEdit_RoundingDegreePostav->setValue(s.roundingDegreePostav);
}

// Collects the current controls without storing them; the colours and the style come from the
// fields that chooseColor and showStyle keep.
ProgramSettings Form_Setup::settings() const
{
    ProgramSettings s;
    s.oldTovarDay = SpinEdit_OldTovarDay->value();
    s.oldTovarColor = oldTovarColor_;
    s.katMinPrice = CheckBox_KatMinPrice->isChecked();
    s.katPost = CheckBox_KatPost->isChecked();
    s.katNacen = CheckBox_KatNacen->isChecked();
    s.nacenDop = CheckBox_NacenDop->isChecked();
    s.saleSupplier = Edit_Sale->text();
    s.sale = CheckBox_Sale->isChecked();
    s.saleTovarColor = saleTovarColor_;
    s.superPriceStyle = styleBits_;
    s.superPriceExcel = CheckBox_SuperPriceExcel->isChecked();
    s.superPriceText = Edit_SuperPriceText->text();
    s.actualPriceDays = SpinEdit1->value();
    s.roundingYes = CheckBox_RoundingYes->isChecked();
    s.roundingDegree = SpinEdit_RoundingDegree->value();
    s.roundingPostav = CheckBox_RoundingPostav->isChecked();
    s.roundingDegreePostav = SpinEdit_RoundingDegreePostav->value();
    return s;
}

// A pressed style button sets its style alone (none when it comes up) and
// releases the other two: at most one style is set.
void Form_Setup::pressStyleButton(QToolButton* pressed, int bit)
{
    // Example: Bold pressed, then Italic clicked: Bold is released, Italic is checked and the bits
    // become kStyleItalic; clicking Italic again releases it and the bits become 0.
    for (QToolButton* button : {SpeedButton_Bold, SpeedButton_Italic, SpeedButton_Underline})
        if (button != pressed)
            button->setChecked(false);
    showStyle(pressed->isChecked() ? bit : 0);
}

void Form_Setup::showStyle(int bits)
{
    // Keeps only the three style bits; any other bits in the stored value are dropped here and
    // then on saving.
    styleBits_ = bits & (kStyleBold | kStyleItalic | kStyleUnderline);
    QFont font = StaticText_SuperPriceStyle->font();
    font.setBold(styleBits_ & kStyleBold);
    font.setItalic(styleBits_ & kStyleItalic);
    font.setUnderline(styleBits_ & kStyleUnderline);
    StaticText_SuperPriceStyle->setFont(font);
}

void Form_Setup::chooseColor(QLabel* sample)
{
    // Any sample other than the old-goods label selects the sale colour.
    QColor& color = sample == Label_OldTovarColor ? oldTovarColor_ : saleTovarColor_;
    // env_.chooseColor, when set, replaces the standard colour dialog.
    const QColor chosen = env_.chooseColor ? env_.chooseColor(this, color)
                                           : QColorDialog::getColor(color, this, QStringLiteral("Цвет"));
    // The standard dialog returns an invalid colour on cancel; the old colour then stays.
    if (!chosen.isValid())
        return;
    color = chosen;
    showColor(sample, color);
}

void Form_Setup::fillSupplierDefaults()
{
    QList<SupplierDefault> rows;
    // When reading fails, rows stays empty and the grid below ends up with no rows.
    guarded(failures(), [&] { rows = readSupplierDefaults(*env_.priceDb); });
    filling_ = true;
    // filling_ guards setItem and setCheckState, whose cellChanged signals would otherwise store
    // every row back.
    DBGrid_Postav->setRowCount(int(rows.size()));
    for (int row = 0; row < rows.size(); ++row) {
        auto* name = new QTableWidgetItem(rows.at(row).supplier);
        name->setData(kRowIdRole, rows.at(row).rowId);
        DBGrid_Postav->setItem(row, SupplierName, name);
        auto* on = new QTableWidgetItem;
        on->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        on->setCheckState(rows.at(row).on ? Qt::Checked : Qt::Unchecked);
        DBGrid_Postav->setItem(row, SupplierDefaultOn, on);
    }
    filling_ = false;
}

// Each tick is stored at once.
void Form_Setup::supplierDefaultClicked(int row, int column)
{
    // Ignores changes to the name column and every change made while the grid is being filled or
    // cleared.
    if (filling_ || column != SupplierDefaultOn)
        return;
    const QTableWidgetItem* name = DBGrid_Postav->item(row, SupplierName);
    const QTableWidgetItem* on = DBGrid_Postav->item(row, SupplierDefaultOn);
    // A row without both cells has no id or state to store.
    if (!name || !on)
        return;
    guarded(failures(), [&] {
        // Written to the price database at once; Отмена does not undo it.
        storeSupplierDefault(*env_.priceDb, name->data(kRowIdRole).toLongLong(), on->checkState() == Qt::Checked);
    });
}

void Form_Setup::Button1Click()
{
    // The failure is told once the wait window has gone.
    QString failure;
    bool stored = false;
    {
        // The inner scope lets the guard close the wait window before any failure is reported.
        WaitGuard closeWait{env_.wait.get()};
        // The bar's range is kProgramSettingWrites; storeProgramSettings calls the step callback
        // as it writes.
        startProgress(env_.wait.get(), QStringLiteral("                         Сохранение параметров"),
                      kProgramSettingWrites);
        stored = guarded([&failure](const QString& text) { failure = text; }, [this] {
            storeProgramSettings(*env_.orderDb, *env_.priceDb, settings(), [this] { stepProgress(env_.wait.get()); });
        });
    }
    // guarded gave false, so failure holds the text its sink received.
    if (!stored) {
        // Nothing was stored; the dialog stays open with the values.
        report(env_.error, failure);
        return;
    }
    // A failure in the saved callback is reported but does not keep the dialog open.
    guarded(failures(), [this] {
        if (env_.saved)
            env_.saved();
    });
    accept();
}

void Form_Setup::Button_SetupGroupClick()
{
    // Builds the markup-threshold report from the settings already stored, not from the dialog's
    // unsaved controls.
    QString path;
    const bool written = guarded(failures(), [&] {
        SettingsStore store(*env_.orderDb);
        const ProgramSettings stored = readProgramSettings(store);
        const output::ThresholdReportSwitches switches{stored.nacenDop, stored.katMinPrice, stored.katPost,
                                                       stored.katNacen};
        path = output::WriteMarkupThresholdReport(*env_.priceDb, switches, env_.programFolder, env_.wait.get());
    });
    if (!written)
        return;
    // When there is no workbook opener or it returns false, the user is told the path of the saved
    // file instead.
    if (!env_.openWorkbook || !env_.openWorkbook(path))
        report(env_.message, QStringLiteral("Сохранено: ") + path);
}

} // namespace velmora
