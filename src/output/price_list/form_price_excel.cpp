/*
 * A non-modal, stay-on-top dialog that edits the Excel price-list layout stored in the order
 * database. It covers the template, sheet, first row, date cell and format, and the font, colours
 * and column of each of the six levels. It also covers the position, width and currency of each
 * goods column. The widgets are built in code on three tabs. A SheetPicker opens the template so
 * the user can pick cells, and picked cells fill the row, column, font and width fields. Each show
 * from the program reloads the stored settings into the widgets and keeps a copy in shown_.
 * storeShown writes the widgets back over that copy. The export button stores first and then runs
 * the injected writer. Closing closes the template and calls otherWindows_ with true.
 */
#include "form_price_excel.h"

#include "output/price_list/price_list_date.h"

#include "platform/spreadsheet/cell_ref.h"
#include "platform/spreadsheet/view/sheet_picker.h"
#include "platform/widgets/guarded.h"
#include "platform/widgets/named.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace velmora::output {
namespace {

const QString kLoadText = QStringLiteral("                     Загрузка сохраненых значений");
const QString kSaveText = QStringLiteral("                         Сохранение параметров");
// The length of the wait window's progress range, both while loading and while saving.
constexpr int kWaitSteps = 12;
// With "нет" at index 0, a start row's list index equals its row number.
constexpr int kStartRowItems = 50;  // "нет", "1" ... "50"
// With "Нет" at index 0, a column's list index equals its column number, 1 to 26 for A to Z.
constexpr int kColumnItems = 26;    // "Нет", "A" ... "Z"
// Excel reports a cell without a fill as white.
constexpr std::uint32_t kNoFill = 0xFFFFFF;
// The panel keeps its exact BGR value as a dynamic property, so panelColor reads back what was
// set.
const char* const kBgrProperty = "bgr";

QToolButton* dotsButton(const QString& name, const QString& hint, QWidget* parent)
{
    auto* button = named(new QToolButton(parent), name);
    button->setText(QStringLiteral("..."));
    button->setToolTip(hint);
    return button;
}

QToolButton* toggleButton(const QString& name, const QString& caption, QWidget* parent)
{
    auto* button = named(new QToolButton(parent), name);
    button->setText(caption);
    button->setCheckable(true);
    return button;
}

QSpinBox* spinBox(const QString& name, int maximum, QWidget* parent)
{
    auto* box = named(new QSpinBox(parent), name);
    box->setRange(0, maximum);
    return box;
}

QLabel* colorPanel(const QString& name, QWidget* parent)
{
    auto* panel = named(new QLabel(parent), name);
    panel->setAutoFillBackground(true);
    panel->setFrameShape(QFrame::Box);
    panel->setMinimumSize(40, 20);
    return panel;
}

// The low byte is red, then green, then blue. For example, 0xFF8000 shows as red 0, green 128,
// blue 255.
void setPanelColor(QLabel* panel, std::uint32_t bgr)
{
    panel->setProperty(kBgrProperty, uint(bgr));
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF)));
    panel->setPalette(palette);
}

std::uint32_t panelColor(const QLabel* panel) { return std::uint32_t(panel->property(kBgrProperty).toUInt()); }

// The item of a list "нет"/"Нет", then 1 ... `count`: the number itself,
// no valid item past the list's end.
int listItem(int number, int count) { return number >= 1 && number <= count ? number : -1; }

// Indexed by level. Entry 0 is the goods row, and entries 1 to 5 are the group levels.
const char* const kLevelCaptions[6] = {"Товары", "Категория", "Группа", "Подгруппа", "Раздел", "Подразделы"};

// The "..." button of each goods column, Button_Sel<...>.
struct ColumnButton {
    GoodsColumn column;
    const char* button;
};
// Each entry pairs a column with the suffix of its pick button's object name. For example, Tovar's
// button is Button_SelName.
constexpr ColumnButton kColumnButtons[kGoodsColumnCount] = {
    {GoodsColumn::Kat, "Group"},       {GoodsColumn::Art, "Art"},         {GoodsColumn::Tovar, "Name"},
    {GoodsColumn::Presence, "Presence"}, {GoodsColumn::Price1, "Price1"}, {GoodsColumn::Price2, "Price2"},
    {GoodsColumn::Price3, "Price3"},   {GoodsColumn::Price4, "Price4"},   {GoodsColumn::Garant, "Garant"},
    {GoodsColumn::Comment, "Comment"},
};

} // namespace

Form_PriceExcel::Form_PriceExcel(db::Connection& orderDb, QString programFolder, QWidget* parent)
    : QDialog(parent), orderDb_(orderDb), programFolder_(std::move(programFolder))
{
    setObjectName(QStringLiteral("Form_PriceExcel"));
    setWindowTitle(QStringLiteral("Настройка прайс-листа в Excel"));
    // Kept on top and non-modal, so the user can work in the template view while this window stays
    // in front.
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    setModal(false);
    // The first data row and the goods columns are usually empty in a
    // template: the view shows empty cells past the used ones to pick them.
    picker_ = new sheet::SheetPicker(this, QStringLiteral("PriceExcelView"), [](sheet::SheetView* view) {
        view->setSpareCells(kStartRowItems, kColumnItems);
    });

    auto* layout = new QVBoxLayout(this);
    PageControl1 = named(new QTabWidget(this), QStringLiteral("PageControl1"));
    PageControl1->addTab(buildGeneralPage(), QStringLiteral("Шаблон"));
    PageControl1->addTab(buildLevelsPage(), QStringLiteral("Группы"));
    PageControl1->addTab(buildColumnsPage(), QStringLiteral("Колонки"));
    layout->addWidget(PageControl1);

    // The save panel stays hidden except while storeShown is writing.
    Panel_Save = named(new QFrame(this), QStringLiteral("Panel_Save"));
    static_cast<QFrame*>(Panel_Save)->setFrameShape(QFrame::Panel);
    auto* saveLayout = new QVBoxLayout(Panel_Save);
    for (const char* text : {"Сохранение  параметров", "Подождите..."}) {
        auto* label = new QLabel(QString::fromUtf8(text), Panel_Save);
        label->setAlignment(Qt::AlignCenter);
        saveLayout->addWidget(label);
    }
    layout->addWidget(Panel_Save);
    Panel_Save->hide();

    auto* buttons = new QHBoxLayout;
    auto* save = named(new QPushButton(QStringLiteral("Запомнить параметры"), this), QStringLiteral("Button_Save"));
    auto* exportExcel =
        named(new QPushButton(QStringLiteral("Выгрузить в Excel"), this), QStringLiteral("Button_ExportExcel"));
    auto* exit = named(new QPushButton(QStringLiteral("Закрыть"), this), QStringLiteral("Button_Exit"));
    // Enter in a field presses none of these buttons.
    for (QPushButton* b : {save, exportExcel, exit})
        b->setAutoDefault(false);
    buttons->addWidget(save);
    buttons->addWidget(exportExcel);
    buttons->addStretch(1);
    buttons->addWidget(exit);
    layout->addLayout(buttons);
    Button_ExportExcel = exportExcel;
    connect(save, &QPushButton::clicked, this, &Form_PriceExcel::Button_SaveClick);
    connect(exportExcel, &QPushButton::clicked, this, &Form_PriceExcel::Button_ExportExcelClick);
    connect(exit, &QPushButton::clicked, this, &Form_PriceExcel::Button_ExitClick);
    // An empty writer disables the export button until setPriceListWriter gets one.
    setPriceListWriter({});
}

Form_PriceExcel::~Form_PriceExcel() = default;

QWidget* Form_PriceExcel::buildGeneralPage()
{
    auto* page = named(new QWidget(this), QStringLiteral("TabSheet_Template"));
    auto* form = new QFormLayout(page);
    const auto withButton = [page](QWidget* field, QWidget* button) {
        auto* row = new QHBoxLayout;
        row->addWidget(field, 1);
        row->addWidget(button);
        return row;
    };

    Edit_Path = named(new QLineEdit(page), QStringLiteral("Edit_Path"));
    SpeedButton_Path = dotsButton(QStringLiteral("SpeedButton_Path"), QStringLiteral("Открыть шаблон"), page);
    form->addRow(QStringLiteral("Шаблон:"), withButton(Edit_Path, SpeedButton_Path));
    connect(SpeedButton_Path, &QToolButton::clicked, this, &Form_PriceExcel::SpeedButton_PathClick);

    ComboBox_Sheet = named(new QComboBox(page), QStringLiteral("ComboBox_Sheet"));
    form->addRow(QStringLiteral("Лист:"), ComboBox_Sheet);
    // The view follows the chosen sheet, so the cells picked are that sheet's.
    connect(ComboBox_Sheet, &QComboBox::textActivated, this, [this](const QString& name) {
        picker_->showSheet(name);
    });

    ComboBox_StartRow = named(new QComboBox(page), QStringLiteral("ComboBox_StartRow"));
    ComboBox_StartRow->addItem(QStringLiteral("нет"));
    for (int row = 1; row <= kStartRowItems; ++row)
        ComboBox_StartRow->addItem(QString::number(row));
    auto* startRow =
        dotsButton(QStringLiteral("Button_StartRow"), QStringLiteral("Установить колонку выбранной ячейки"), page);
    form->addRow(QStringLiteral("Первая строка:"), withButton(ComboBox_StartRow, startRow));
    connect(startRow, &QToolButton::clicked, this, &Form_PriceExcel::Button_StartRowClick);

    // Only the layout with group names in rows of their own writes goods;
    // the choice is kept as it is stored.
    ComboBox_TreeType = named(new QComboBox(page), QStringLiteral("ComboBox_TreeType"));
    ComboBox_TreeType->addItems({QStringLiteral("Названия групп расположенны в отдельных строках"),
                                 QStringLiteral("Названия групп и товаров расположенны в одной строке")});
    // The combo box is never seen or used by hand, yet it is still filled, read and stored.
    ComboBox_TreeType->hide();
    ComboBox_TreeType->setEnabled(false);

    Edit_DateCell = named(new QLineEdit(page), QStringLiteral("Edit_DateCell"));
    auto* dateCell = dotsButton(QStringLiteral("Button_DateCell"), QStringLiteral("Установить выбранную ячейку"), page);
    form->addRow(QStringLiteral("Ячейка даты:"), withButton(Edit_DateCell, dateCell));
    connect(dateCell, &QToolButton::clicked, this, &Form_PriceExcel::Button_DateCellClick);

    ComboBox_DateFormat = named(new QComboBox(page), QStringLiteral("ComboBox_DateFormat"));
    ComboBox_DateFormat->addItems(priceListDateFormats());
    form->addRow(QStringLiteral("Формат даты:"), ComboBox_DateFormat);
    Edit_DatePrefics = named(new QLineEdit(page), QStringLiteral("Edit_DatePrefics"));
    form->addRow(QStringLiteral("Текст перед датой:"), Edit_DatePrefics);
    Edit_DateSuffics = named(new QLineEdit(page), QStringLiteral("Edit_DateSuffics"));
    form->addRow(QStringLiteral("Текст после даты:"), Edit_DateSuffics);
    return page;
}

QWidget* Form_PriceExcel::buildLevelsPage()
{
    auto* page = named(new QWidget(this), QStringLiteral("TabSheet_Groups"));
    auto* grid = new QGridLayout(page);
    int column = 1;
    // The titles start at grid column 1 because column 0 of each row holds the level caption.
    for (const char* title : {"Шрифт", "Размер", "Колонка", "Цвет", "Фон", "", "", "", ""})
        grid->addWidget(new QLabel(QString::fromUtf8(title), page), 0, column++);
    int row = 1;
    // The goods row, level 0, is laid out last, under levels 1 to 5. levels_ is still indexed by
    // level, not by grid row.
    for (int n : {1, 2, 3, 4, 5, 0}) {
        const QString k = QString::number(n);
        LevelControls& c = levels_[size_t(n)];
        c.fontName = named(new QLineEdit(page), QStringLiteral("Edit_FontName") + k);
        c.fontSize = spinBox(QStringLiteral("Edit_FontSize") + k, 409, page);
        c.column = named(new QLabel(page), QStringLiteral("StaticText_Column") + k);
        c.fontColor = colorPanel(QStringLiteral("Panel_ColorFont") + k, page);
        c.fillColor = colorPanel(QStringLiteral("Panel_Color") + k, page);
        c.bold = toggleButton(QStringLiteral("SpeedButton_FontBold") + k, QStringLiteral("Ж"), page);
        c.italic = toggleButton(QStringLiteral("SpeedButton_FontItalic") + k, QStringLiteral("К"), page);
        c.underline = toggleButton(QStringLiteral("SpeedButton_FontUline") + k, QStringLiteral("Ч"), page);
        auto* read = dotsButton(QStringLiteral("Button_SetParam") + k,
                                QStringLiteral("Считать параметры выбранной ячейки"), page);
        // n is captured by value, so each row's button reads the picked cell into its own level's
        // controls.
        connect(read, &QToolButton::clicked, this, [this, n] { Button_SetParamClick(n); });
        int at = 0;
        grid->addWidget(new QLabel(QString::fromUtf8(kLevelCaptions[n]), page), row, at++);
        for (QWidget* w : std::initializer_list<QWidget*>{c.fontName, c.fontSize, c.column, c.fontColor, c.fillColor,
                                                           c.bold, c.italic, c.underline, read})
            grid->addWidget(w, row, at++);
        ++row;
    }
    grid->setRowStretch(row, 1);
    return page;
}

QWidget* Form_PriceExcel::buildColumnsPage()
{
    auto* page = named(new QWidget(this), QStringLiteral("TabSheet_Columns"));
    auto* grid = new QGridLayout(page);
    grid->addWidget(new QLabel(QStringLiteral("Колонка"), page), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Ширина"), page), 0, 2);
    // The position list is "Нет" followed by A to Z, so index 0 means no column.
    QStringList letters{QStringLiteral("Нет")};
    for (int c = 1; c <= kColumnItems; ++c)
        letters << sheet::columnLetters(c);
    int row = 1;
    for (const ColumnButton& entry : kColumnButtons) {
        const QString key = goodsColumnKey(entry.column);
        ColumnControls& c = columns_[size_t(entry.column)];
        c.wanted = named(new QCheckBox(goodsColumnCaption(entry.column), page), QStringLiteral("CheckBox_") + key);
        c.position = named(new QComboBox(page), QStringLiteral("ComboBox_") + key);
        c.position->addItems(letters);
        c.width = spinBox(QStringLiteral("Edit_") + key, 255, page);
        auto* pick = dotsButton(QStringLiteral("Button_Sel") + QLatin1String(entry.button),
                                QStringLiteral("Установить колонку выбранной ячейки"), page);
        const GoodsColumn column = entry.column;
        connect(pick, &QToolButton::clicked, this, [this, column] { Button_SelColumnClick(column); });
        grid->addWidget(c.wanted, row, 0);
        grid->addWidget(c.position, row, 1);
        grid->addWidget(c.width, row, 2);
        grid->addWidget(pick, row, 3);
        // This relies on Price1 to Price4 being consecutive in GoodsColumn. Each of them gets a
        // currency list in grid column 4, stored at currencies_[0 … 3]. Index 0 is " $" and index
        // 1 is "руб.".
        const int price = int(entry.column) - int(GoodsColumn::Price1);
        if (price >= 0 && price < 4) {
            QComboBox* currency = named(new QComboBox(page), QStringLiteral("CheckBox_Price%1Kurs").arg(price + 1));
            currency->addItems({QStringLiteral(" $"), QStringLiteral("руб.")});
            currencies_[size_t(price)] = currency;
            grid->addWidget(currency, row, 4);
        }
        ++row;
    }
    grid->setRowStretch(row, 1);
    return page;
}

void Form_PriceExcel::setPriceListWriter(std::function<void()> writer)
{
    writer_ = std::move(writer);
    // The export button is enabled only while a writer is set.
    Button_ExportExcel->setEnabled(bool(writer_));
}

void Form_PriceExcel::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous shows, such as un-minimising the window, keep unsaved edits. Only a show from
    // the program reloads the settings.
    if (!event->spontaneous())
        FormShow();
}

void Form_PriceExcel::FormShow()
{
    // Cleared so that FormClose runs again at the next close.
    closing_ = false;
    Panel_Save->hide();
    // Drops a minimised or maximised state left from the last time the window was shown.
    setWindowState(windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
    PageControl1->setCurrentIndex(0);
    raise();
    LoadPriceExcelSettings();
}

void Form_PriceExcel::LoadPriceExcelSettings()
{
    // The wait window is closed below on success. On failure, the handler closes it before the
    // message.
    startProgress(wait_, kLoadText, kWaitSteps);
    // The wait window goes before a failure is told.
    guarded(
        [this](const QString& text) {
            finishProgress(wait_);
            say(text);
        },
        [this] {
            // Without a display-currency callback, the settings are read as if the display
            // currency were RUB.
            showSettings(readPriceExcelSettings(orderDb_, programFolder_,
                                                displayCode_ ? displayCode_() : QStringLiteral("RUB")));
        });
    finishProgress(wait_);
}

void Form_PriceExcel::showSettings(const PriceExcelSettings& s)
{
    // Kept whole so settingsShown can return fields the widgets do not hold.
    shown_ = s;
    Edit_Path->setText(s.templatePath);
    ComboBox_Sheet->clear();
    ComboBox_Sheet->addItems(s.sheetNames);
    // A stored sheet index past the end of the list leaves no sheet chosen.
    ComboBox_Sheet->setCurrentIndex(s.sheetIndex < ComboBox_Sheet->count() ? s.sheetIndex : -1);
    // Start-row index 0 is "нет", and 1 to 50 are rows. Anything else leaves no item chosen.
    ComboBox_StartRow->setCurrentIndex(s.startRowIndex >= 0 && s.startRowIndex <= kStartRowItems ? s.startRowIndex : -1);
    ComboBox_TreeType->setCurrentIndex(s.treeType >= 0 && s.treeType < ComboBox_TreeType->count() ? s.treeType : -1);
    stepProgress(wait_);
    Edit_DateCell->setText(s.dateCell);
    ComboBox_DateFormat->setCurrentIndex(s.dateFormat >= 0 && s.dateFormat < kDateFormatCount ? s.dateFormat : -1);
    Edit_DatePrefics->setText(s.datePrefix);
    Edit_DateSuffics->setText(s.dateSuffix);
    stepProgress(wait_);
    for (int n = 0; n <= 5; ++n) {
        const LevelLook& look = s.levels[size_t(n)];
        const LevelControls& c = levels_[size_t(n)];
        c.fontName->setText(look.fontName);
        c.fontSize->setValue(look.fontSize);
        c.column->setText(look.column);
        setPanelColor(c.fontColor, look.fontColor);
        setPanelColor(c.fillColor, look.fillColor);
        c.bold->setChecked(look.bold);
        c.italic->setChecked(look.italic);
        c.underline->setChecked(look.underline);
        // One wait step per level, six in all.
        stepProgress(wait_);
    }
    for (size_t i = 0; i < columns_.size(); ++i) {
        const GoodsColumnLayout& layout = s.columns[i];
        columns_[i].wanted->setChecked(layout.wanted);
        // Position 0 is "Нет", 1 to 26 are A to Z, and anything else leaves no item chosen.
        columns_[i].position->setCurrentIndex(layout.position == 0 ? 0 : listItem(layout.position, kColumnItems));
        columns_[i].width->setValue(layout.width);
    }
    stepProgress(wait_);
    for (size_t k = 0; k < currencies_.size(); ++k)
        currencies_[k]->setCurrentIndex(s.priceCurrency[k] != 0 ? 1 : 0);
    stepProgress(wait_);
}

PriceExcelSettings Form_PriceExcel::settingsShown() const
{
    // What the window does not show (a sheet choice without a list) stays
    // as it was read.
    PriceExcelSettings s = shown_;
    s.templatePath = Edit_Path->text();
    s.sheetNames.clear();
    for (int i = 0; i < ComboBox_Sheet->count(); ++i)
        s.sheetNames << ComboBox_Sheet->itemText(i);
    // With an empty sheet list, the current index is -1, so the stored choice is kept.
    if (ComboBox_Sheet->count() > 0)
        s.sheetIndex = ComboBox_Sheet->currentIndex();
    // This may be -1 when no row is chosen. It is stored as it is.
    s.startRowIndex = ComboBox_StartRow->currentIndex();
    // The hidden layout choice is taken only when the combo box holds one. Otherwise the stored
    // value stays.
    if (ComboBox_TreeType->currentIndex() >= 0)
        s.treeType = ComboBox_TreeType->currentIndex();
    s.dateCell = Edit_DateCell->text();
    s.dateFormat = ComboBox_DateFormat->currentIndex();
    s.datePrefix = Edit_DatePrefics->text();
    s.dateSuffix = Edit_DateSuffics->text();
    for (int n = 0; n <= 5; ++n) {
        LevelLook& look = s.levels[size_t(n)];
        const LevelControls& c = levels_[size_t(n)];
        look.fontName = c.fontName->text();
        look.fontSize = c.fontSize->value();
        look.column = c.column->text();
        look.fontColor = panelColor(c.fontColor);
        look.fillColor = panelColor(c.fillColor);
        look.bold = c.bold->isChecked();
        look.italic = c.italic->isChecked();
        look.underline = c.underline->isChecked();
    }
    for (size_t i = 0; i < columns_.size(); ++i) {
        s.columns[i].wanted = columns_[i].wanted->isChecked();
        s.columns[i].position = columns_[i].position->currentIndex();
        s.columns[i].width = columns_[i].width->value();
    }
    for (size_t k = 0; k < currencies_.size(); ++k)
        s.priceCurrency[k] = currencies_[k]->currentIndex() > 0 ? 1 : 0;
    return s;
}

bool Form_PriceExcel::storeShown()
{
    Panel_Save->show();
    // The panel is painted now because the store below blocks the event loop until it is done.
    Panel_Save->repaint();
    startProgress(wait_, kSaveText, kWaitSteps);
    // The values are gathered before the wait steps start, so the store writes what the widgets
    // held when saving began.
    const PriceExcelSettings s = settingsShown();
    const bool stored = guarded(
        [this](const QString& text) {
            finishProgress(wait_);
            Panel_Save->hide();
            say(text);
        },
        [&] {
            storePriceExcelSettings(orderDb_, s);
            // The whole progress range is stepped at once after the single store call.
            stepProgress(wait_, kWaitSteps);
            // shown_ changes only after a successful store, so a failed save leaves the last
            // stored copy.
            shown_ = s;
        });
    // On failure the handler has already closed the wait window, hidden the panel and shown the
    // message.
    if (!stored)
        return false;
    finishProgress(wait_);
    // The list shows the stored choice again.
    ComboBox_Sheet->setCurrentIndex(s.sheetIndex < ComboBox_Sheet->count() ? s.sheetIndex : -1);
    Panel_Save->hide();
    return true;
}

// The result is dropped. A failure has already been shown by storeShown.
void Form_PriceExcel::SavePriceExcelSettings() { storeShown(); }

void Form_PriceExcel::SpeedButton_PathClick()
{
    QString path = Edit_Path->text().trimmed();
    // When the field already names an existing file, it is opened without asking. Otherwise the
    // open dialog asks, and cancelling it changes nothing.
    if (!QFileInfo(path).isFile()) {
        const QString chosen =
            openDialog_ ? openDialog_(this, QStringLiteral("Книги Excel (*.xlsx *.xls);;Все файлы (*)")) : QString();
        if (chosen.isEmpty())
            return;
        path = chosen;
        Edit_Path->setText(chosen);
    }
    const bool opened = guarded(
        [this, &path](const QString& text) {
            // In the message, \r breaks the line, first for the path and then for the load error.
            say(QStringLiteral("Не удалось открыть шаблон прайс-листа:\r%1\r\r%2").arg(path, text));
        },
        [&] { picker_->load(path); });
    if (!opened)
        return;
    // otherWindows_ gets false while a template is open, and FormClose sends true.
    if (otherWindows_)
        otherWindows_(false);
    ComboBox_Sheet->setEnabled(true);
    picker_->listSheets(ComboBox_Sheet);
    // Selecting the first sheet here does not emit textActivated.
    ComboBox_Sheet->setCurrentIndex(0);

    picker_->show();
}

bool Form_PriceExcel::pickedCell(sheet::PickedCell& cell)
{
    // The out parameter is written only when this returns true.
    if (!picker_->isOpen()) {
        say(QStringLiteral("Откройте шаблон прайс-листа (кнопка \"...\" рядом с путем) и выберите в нем ячейку."));
        return false;
    }
    const std::optional<sheet::PickedCell> picked = picker_->picked();
    if (!picked) {
        say(QStringLiteral("Выберите ячейку в окне шаблона."));
        return false;
    }
    cell = *picked;
    return true;
}

void Form_PriceExcel::Button_StartRowClick()
{
    sheet::PickedCell cell;
    if (pickedCell(cell))
        ComboBox_StartRow->setCurrentIndex(listItem(cell.row, kStartRowItems));
}

void Form_PriceExcel::Button_DateCellClick()
{
    sheet::PickedCell cell;
    // Column 3, row 2 becomes "C2".
    if (pickedCell(cell))
        Edit_DateCell->setText(sheet::columnLetters(cell.column) + QString::number(cell.row));
}

void Form_PriceExcel::Button_SetParamClick(int level)
{
    sheet::PickedCell cell;
    if (level < 0 || level > 5 || !pickedCell(cell))
        return;
    const LevelControls& c = levels_[size_t(level)];
    const sheet::Font& font = cell.style.font;
    c.fontName->setText(font.name);
    // Fractional font sizes round half away from zero, so 10.5 becomes 11.
    c.fontSize->setValue(int(std::lround(font.size)));
    c.column->setText(sheet::columnLetters(cell.column));
    setPanelColor(c.fontColor, font.color.bgr());
    // A cell without a fill is stored as white, which is how Excel reports it.
    setPanelColor(c.fillColor, cell.style.fill ? cell.style.fill->bgr() : kNoFill);
    c.bold->setChecked(font.bold);
    c.italic->setChecked(font.italic);
    c.underline->setChecked(font.underline);
}

void Form_PriceExcel::Button_SelColumnClick(GoodsColumn column)
{
    sheet::PickedCell cell;
    if (!pickedCell(cell))
        return;
    const ColumnControls& c = columns_[size_t(column)];
    // A column past Z leaves the position list with no item chosen.
    c.position->setCurrentIndex(listItem(cell.column, kColumnItems));
    c.width->setValue(int(std::lround(cell.columnWidth)));
}

void Form_PriceExcel::Button_SaveClick()
{
    // The window stays open when storing fails, so the edits are not lost.
    if (storeShown())
        close();
}

void Form_PriceExcel::Button_ExportExcelClick()
{
    // When storing fails, nothing is written and the window stays open.
    if (!storeShown())
        return;
    if (writer_)
        guarded(dialogs_.message, [this] { writer_(); });
    // The writer closes the window once it is done, whatever came of it.
    close();
}

void Form_PriceExcel::Button_ExitClick() { close(); }

// Esc and other rejects go through close, so closeEvent and FormClose run instead of a plain hide.
void Form_PriceExcel::reject() { close(); }

void Form_PriceExcel::closeEvent(QCloseEvent* event)
{
    FormClose();
    // closeEvent does not call reject, so reject, close and closeEvent do not loop.
    event->accept();
}

void Form_PriceExcel::FormClose()
{
    // A second close runs none of this until FormShow clears the flag.
    if (closing_)
        return;
    closing_ = true;
    finishProgress(wait_);
    // The template is closed before the other windows are told to come back.
    closeTemplate();
    if (otherWindows_)
        otherWindows_(true);
}

void Form_PriceExcel::closeTemplate() { picker_->close(); }

// Returns the picker's view of the open template.
sheet::SheetView* Form_PriceExcel::templateView() const { return picker_->view(); }

} // namespace velmora::output
