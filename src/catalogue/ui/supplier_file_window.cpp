/*
 * Builds the two supplier-file windows, price update and invoice loading, on one
 * SupplierFileWindow that lays out the supplier, file, sheet, start-row and column controls.
 * FormShow fills the supplier list, preselects the remembered supplier and loads its stored
 * settings into the controls; controlSettings reads the controls back for saving or running.
 * Button1Click checks those settings and calls the subclass's run, which reads the file through
 * readAndUse and then either updates prices or recognises an invoice for export and hand-over. One
 * sheet picker serves every pick button and is closed on supplier change and window close.
 */
#include "supplier_file_window.h"

#include "window_controls.h"

#include "catalogue/supplier_files/price_update.h"

#include "platform/db/day_numbers.h"
#include "platform/spreadsheet/view/sheet_picker.h"
#include "platform/widgets/guarded.h"
#include "storage/settings_store.h"
#include "storage/value_helpers.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora::catalogue {

SupplierFileWindow::SupplierFileWindow(SupplierFileKind kind, CatalogueWindowEnvironment environment, QWidget* parent)
    : QDialog(parent), kind_(kind), env_(std::move(environment))
{
    // Kept above the main window, which SpeedButton_PathClick may hide while a workbook is open.
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    // Each kind passes its own name to the picker.
    picker_ = new sheet::SheetPicker(this, kind == SupplierFileKind::Invoice ? QStringLiteral("PostavInvoiceApp")
                                                                             : QStringLiteral("LoadPricePostavApp"));
    buildControls();
    // finished is emitted for accept and reject alike, so FormClose runs however the window
    // closes.
    connect(this, &QDialog::finished, this, &SupplierFileWindow::FormClose);
}

SupplierFileWindow::~SupplierFileWindow() = default;

void SupplierFileWindow::buildControls()
{
    // Invoice windows get the number-cell row and no rate row; price-update windows get the rate
    // row and no number-cell row.
    const bool invoice = kind_ == SupplierFileKind::Invoice;
    ComboBox_NamePostav = named(new QComboBox(this), "ComboBox_NamePostav");
    Edit_Path = named(new QLineEdit(this), "Edit_Path");
    auto* browse = named(new QToolButton(this), "SpeedButton_Path");
    browse->setText(QStringLiteral("..."));
    ComboBox_Sheet = named(new QComboBox(this), "ComboBox_Sheet");

    sheet::PickerRows rows(this, picker_);
    rows.add(QStringLiteral("Название поставщика"), ComboBox_NamePostav);
    rows.add(QStringLiteral("Укажите путь к файлу"), Edit_Path, browse);
    rows.add(QStringLiteral("Укажите лист"), ComboBox_Sheet);
    ComboBox_StartRow = rows.addStartRow(QStringLiteral("Загружать со строки:"), QStringLiteral("ComboBox_StartRow"),
                                         QStringLiteral("Button_StartRow"));
    // Stays null for price updates, so the connect for it below is skipped.
    QToolButton* pickNumber = nullptr;
    if (invoice) {
        Edit_Number = named(new QLineEdit(this), "Edit_Number");
        pickNumber = sheet::makePickButton(QStringLiteral("Button_Number"), this,
                                           QStringLiteral("Установить адрес выбранной ячейки"));
        rows.add(QStringLiteral("Ячейка в Excel с номером накладной"), Edit_Number, pickNumber);
    }

    auto* columns = named(new QGroupBox(QStringLiteral("Настройка столбцов"), this), "GroupBox_Columns");
    sheet::PickerRows columnRows(columns, picker_);
    columns->setLayout(columnRows.layout());
    // The column mapping: article, name, price, quantity.
    const sheet::MappingRow mapping[] = {
        {QStringLiteral("Столбец с кодом (артикулом)"), QStringLiteral("ComboBox_Art"), QStringLiteral("Button_SelArt"),
         QString()},
        {QStringLiteral("Столбец с названием товаров"), QStringLiteral("ComboBox_Tov"), QStringLiteral("Button_SelName"),
         QString()},
        {QStringLiteral("Столбец с ценами на товары"), QStringLiteral("ComboBox_PriceMax"),
         QStringLiteral("Button_SelMaxPrice"), QString()},
        {invoice ? QStringLiteral("Столбец с количеством товаров") : QStringLiteral("Столбец с количеством для заказа"),
         QStringLiteral("ComboBox_Zakaz"), QStringLiteral("Button_SelSklad"), QString()},
    };
    // Only the article column has an after-pick action: it moves the key radio to match the chosen
    // column.
    ComboBox_Art = columnRows.addColumn(mapping[0], [this] { afterArticlePick(); });
    ComboBox_Tov = columnRows.addColumn(mapping[1]);
    ComboBox_PriceMax = columnRows.addColumn(mapping[2]);
    ComboBox_Zakaz = columnRows.addColumn(mapping[3]);

    auto* key = named(new QGroupBox(QStringLiteral("Ключевое поле для соответствия"), this), "RadioGroup_Key");
    RadioButton_SelArtZakaz = named(new QRadioButton(QStringLiteral("Проставлять соответствия по Коду (Артикулу)"), key),
                                    "RadioButton_SelArtZakaz");
    RadioButton_SelTovarZakaz = named(
        new QRadioButton(QStringLiteral("Проставлять соответствия по Названию товаров"), key), "RadioButton_SelTovarZakaz");
    auto* keyLayout = new QVBoxLayout(key);
    keyLayout->addWidget(RadioButton_SelArtZakaz);
    keyLayout->addWidget(RadioButton_SelTovarZakaz);
    // Matching by name is the default until stored settings or an article pick change it.
    RadioButton_SelTovarZakaz->setChecked(true);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(rows.layout());
    layout->addWidget(columns);
    layout->addWidget(key);
    if (!invoice) {
        Edit_KursPostav = named(new QLineEdit(this), "Edit_KursPostav");
        // Key presses in the rate field are filtered in eventFilter.
        Edit_KursPostav->installEventFilter(this);
        auto* rate = new QHBoxLayout;
        rate->addWidget(new QLabel(QStringLiteral("Курс для пересчета цены"), this));
        rate->addWidget(Edit_KursPostav);
        layout->addLayout(rate);
    }

    // The panel's object name differs by kind.
    Panel_Load = new QGroupBox(this);
    Panel_Load->setObjectName(invoice ? QStringLiteral("Panel_Load") : QStringLiteral("GroupBox_Load"));
    Label_Info = named(new QLabel(Panel_Load), "Label_Info");
    Label_Info->setWordWrap(true);
    ProgressBar_Load = named(new QProgressBar(Panel_Load), "ProgressBar_Load");
    Button_Close = named(new QPushButton(QStringLiteral("Закрыть"), Panel_Load), "Button_Close");
    auto* panelLayout = new QVBoxLayout(Panel_Load);
    panelLayout->addWidget(Label_Info);
    panelLayout->addWidget(ProgressBar_Load);
    // Filled by Form_PostavInvoice with its counters and export button; showResult makes it
    // visible only when busy.
    resultExtras_ = new QWidget(Panel_Load);
    panelLayout->addWidget(resultExtras_);
    auto* panelButtons = new QHBoxLayout;
    panelButtons->addStretch(1);
    panelButtons->addWidget(Button_Close);
    panelLayout->addLayout(panelButtons);
    layout->addWidget(Panel_Load);

    Button1 = named(new QPushButton(invoice ? QStringLiteral("Загрузить накладную") : QStringLiteral("Обновить цены"), this),
                    "Button1");
    auto* save = named(new QPushButton(QStringLiteral("Сохранить настройки"), this), "Button_SaveZakazExcel");
    auto* exit = named(new QPushButton(QStringLiteral("Закрыть"), this), "Button_Exit");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Button1);
    buttons->addWidget(save);
    buttons->addStretch(1);
    buttons->addWidget(exit);
    layout->addLayout(buttons);

    connect(ComboBox_NamePostav, &QComboBox::activated, this, &SupplierFileWindow::chooseSupplier);
    connect(browse, &QToolButton::clicked, this, &SupplierFileWindow::SpeedButton_PathClick);
    // Combo indices count from 0 while showSheet counts sheets from 1: item 0 shows sheet 1.
    connect(ComboBox_Sheet, &QComboBox::activated, this, [this](int index) { picker_->showSheet(index + 1); });
    if (pickNumber)
        connect(pickNumber, &QToolButton::clicked, this, [this] {
            // With no picked cell the field is left as it is; otherwise it gets the column letters
            // followed by the row number.
            if (const auto cell = picker_->picked())
                Edit_Number->setText(ColumnToLetters(cell->column) + QString::number(cell->row));
        });
    connect(Button1, &QPushButton::clicked, this, &SupplierFileWindow::Button1Click);
    connect(save, &QPushButton::clicked, this, &SupplierFileWindow::Button_SaveZakazExcelClick);
    // Closing through this button accepts the dialog; finished still triggers FormClose.
    connect(exit, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button_Close, &QPushButton::clicked, this, &SupplierFileWindow::Button_CloseClick);
}

void SupplierFileWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous shows, such as restoring a minimised window, skip FormShow, so the controls are
    // reloaded only when the program shows the window.
    if (!event->spontaneous())
        FormShow();
}

bool SupplierFileWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Edit_KursPostavKeyPress: the rate takes digits and one decimal comma.
    if (watched == Edit_KursPostav && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        // Only a single printable character or backspace goes to filterRateKey; other keys, such
        // as arrows or shortcuts, reach the editor unfiltered.
        if (text.size() != 1 || (!text[0].isPrint() && text[0] != u'\b'))
            return false;
        switch (filterRateKey(Edit_KursPostav->text(), text[0])) {
        case RateKey::Pass:
            return false;
        // Returning true swallows the typed key, so only the inserted comma reaches the field.
        case RateKey::AsComma:
            Edit_KursPostav->insert(QStringLiteral(","));
            return true;
        case RateKey::Refuse:
            return true;
        }
    }
    // Events of other widgets and other event types go on to the base filter.
    return QDialog::eventFilter(watched, event);
}

QString SupplierFileWindow::supplier() const { return ComboBox_NamePostav->currentText().trimmed(); }

void SupplierFileWindow::fillSuppliers()
{
    // Cleared even without a price database, so the list is then empty and supplier() gives an
    // empty name.
    ComboBox_NamePostav->clear();
    if (!env_.priceDb)
        return;
    guarded(env_.failures(), [&] {
        db::Statement s =
            env_.priceDb->prepare(QStringLiteral("SELECT Postavshik FROM postavshik ORDER BY Postavshik"));
        while (s.step())
            ComboBox_NamePostav->addItem(s.text(0));
    });
}

void SupplierFileWindow::FormShow()
{
    Panel_Load->hide();
    fillSuppliers();
    QString preselected;
    if (env_.orderDb) {
        guarded(env_.failures(), [&] {
            SettingsStore store(*env_.orderDb);
            preselected = store.readText(preselectedSupplierSetting(kind_));
        });
    }
    // MatchFixedString compares without regard to case; an unknown or empty remembered name falls
    // back to the first supplier.
    const int index = ComboBox_NamePostav->findText(preselected, Qt::MatchFixedString);
    ComboBox_NamePostav->setCurrentIndex(index >= 0 ? index : 0);
    // On an empty list the current index is -1, supplier() is empty and the controls get default
    // settings.
    LoadPostavSettings(supplier());
}

void SupplierFileWindow::chooseSupplier(int index)
{
    ComboBox_NamePostav->setCurrentIndex(index);
    LoadPostavSettings(supplier());
    // The picker is closed because the loaded settings may now point to another file.
    picker_->close();
    // Subclass hook; the invoice window drops its recognised invoice here.
    supplierChanged();
    // The chosen supplier is remembered per window kind, so FormShow preselects it next time.
    if (env_.orderDb && !supplier().isEmpty()) {
        guarded(env_.failures(), [&] {
            SettingsStore(*env_.orderDb).write(preselectedSupplierSetting(kind_), QStringLiteral("TypeText"), supplier());
        });
    }
}

void SupplierFileWindow::LoadPostavSettings(const QString& supplier)
{
    Panel_Load->hide();
    // Default settings stay in place when there is no order database, no supplier or the read
    // fails, so the controls are reset rather than left with the previous supplier's values.
    SupplierFileSettings settings;
    if (env_.orderDb && !supplier.isEmpty()) {
        guarded(env_.failures(), [&] { settings = readSupplierFileSettings(*env_.orderDb, kind_, supplier); });
    }
    Edit_Path->setText(settings.path);
    ComboBox_Sheet->clear();
    // The sheet list comes from the stored settings, not from the workbook; it is reread only when
    // a file is chosen.
    ComboBox_Sheet->addItems(settings.sheetNames);
    selectItem(ComboBox_Sheet, settings.sheetItem);
    selectItem(ComboBox_StartRow, settings.startRowItem);
    selectItem(ComboBox_Art, settings.columnArt);
    selectItem(ComboBox_Tov, settings.columnTovar);
    selectItem(ComboBox_PriceMax, settings.columnPrice);
    selectItem(ComboBox_Zakaz, settings.columnQuantity);
    (settings.byArticle ? RadioButton_SelArtZakaz : RadioButton_SelTovarZakaz)->setChecked(true);
    // Only the price-update window has the rate field and only the invoice window the number
    // field.
    if (Edit_KursPostav)
        Edit_KursPostav->setText(rateText(settings.rate));
    if (Edit_Number)
        Edit_Number->setText(settings.numberCell);
}

SupplierFileSettings SupplierFileWindow::controlSettings() const
{
    SupplierFileSettings settings;
    settings.path = Edit_Path->text().trimmed();
    for (int i = 0; i < ComboBox_Sheet->count(); ++i)
        settings.sheetNames << ComboBox_Sheet->itemText(i);
    // An empty sheet or start-row combo gives -1, stored as 0.
    settings.sheetItem = std::max(ComboBox_Sheet->currentIndex(), 0);
    settings.startRowItem = std::max(ComboBox_StartRow->currentIndex(), 0);
    // Column indices are stored as they are, -1 included when a combo has no current item.
    settings.columnArt = ComboBox_Art->currentIndex();
    settings.columnTovar = ComboBox_Tov->currentIndex();
    settings.columnPrice = ComboBox_PriceMax->currentIndex();
    settings.columnQuantity = ComboBox_Zakaz->currentIndex();
    settings.byArticle = RadioButton_SelArtZakaz->isChecked();
    settings.byName = RadioButton_SelTovarZakaz->isChecked();
    if (Edit_KursPostav) {
        bool ok = false;
        // A comma or a point both parse: "1,5" gives 1.5; text that does not parse, zero or a
        // negative rate is stored as 1.
        const double rate = Edit_KursPostav->text().trimmed().replace(u',', u'.').toDouble(&ok);
        settings.rate = ok && rate > 0 ? rate : 1;
    }
    if (Edit_Number)
        settings.numberCell = Edit_Number->text().trimmed();
    return settings;
}

void SupplierFileWindow::SpeedButton_PathClick()
{
    const auto askForFile = [this] {
        return env_.openFileName ? env_.openFileName(this, kWorkbookFilter) : QString();
    };
    // A false return, e.g. no file chosen, leaves the controls as they were.
    if (!picker_->openFromField(Edit_Path, askForFile, env_.failures()))
        return;
    if (env_.setMainWindowHidden) {
        // The main window stays hidden until FormClose shows it again.
        env_.setMainWindowHidden(true);
        // Hiding our parent drops the repaint of the path just set.
        update();
    }
    // The stored sheet is chosen again when the workbook still has it.
    const QString stored = ComboBox_Sheet->currentText();
    const int storedIndex = ComboBox_Sheet->currentIndex();
    picker_->listSheets(ComboBox_Sheet);
    int index = picker_->sheetNames().indexOf(stored);
    // When the stored name is gone, the stored position is kept if the new list still has it, e.g.
    // position 2 of a three-sheet workbook; otherwise the first sheet is used.
    if (index < 0)
        index = storedIndex > 0 && storedIndex < ComboBox_Sheet->count() ? storedIndex : 0;
    ComboBox_Sheet->setCurrentIndex(index);
    picker_->showSheet(index + 1);
}

void SupplierFileWindow::afterArticlePick()
{
    (ComboBox_Art->currentIndex() > 0 ? RadioButton_SelArtZakaz : RadioButton_SelTovarZakaz)->setChecked(true);
}

void SupplierFileWindow::Button_SaveZakazExcelClick()
{
    // No supplier to save under: the message is shown in the result panel with Close enabled.
    if (!env_.orderDb || supplier().isEmpty()) {
        showResult(QStringLiteral("Не выбрано Название поставщика"), false);
        return;
    }
    if (!guarded(env_.failures(), [&] {
                writeSupplierFileSettings(*env_.orderDb, kind_, supplier(), controlSettings());
            }))
        return;
    // A failed write returns above, so this message appears only after a successful save.
    showResult(kSettingsSavedText, false);
}

void SupplierFileWindow::showResult(const QString& text, bool busy)
{
    Label_Info->setText(text);
    // Busy shows the progress bar and the extras and disables Close; idle hides both and enables
    // it.
    ProgressBar_Load->setVisible(busy);
    Button_Close->setEnabled(!busy);
    resultExtras_->setVisible(busy);
    Panel_Load->show();
    // Paints at once: run works synchronously in the click handler, so the event loop would not
    // draw the panel until the run ends.
    repaint();
}

void SupplierFileWindow::Button1Click()
{
    // The settings are read before showResult, which touches only the result panel.
    const SupplierFileSettings settings = controlSettings();
    showResult(QString(), true);
    // A non-empty problem text means the settings cannot be used; it is shown and nothing is read.
    if (const QString problem = supplierFileProblem(supplier(), settings); !problem.isEmpty()) {
        showResult(problem, false);
        return;
    }
    run(supplier(), settings);
    // Re-enabled because showResult(true) disabled it and a completed run does not call showResult
    // again.
    Button_Close->setEnabled(true);
}

bool SupplierFileWindow::readAndUse(const SupplierFileSettings& settings, Progress& progress,
                                    const std::function<void(const SupplierFileRead&)>& use)
{
    // use runs inside the guard too, so a failure while updating or recognising is handled like a
    // read failure and gives false.
    if (guarded(env_.failures(), [&] {
            Label_Info->setText(kReadingExcelText);
            use(readSupplierFile(settings, &progress));
        }))
        return true;
    // After a failure the panel goes idle with an empty info text.
    showResult(QString(), false);
    return false;
}

void SupplierFileWindow::Button_CloseClick() { Panel_Load->hide(); }

void SupplierFileWindow::FormClose()
{
    // The picker is closed and the main window shown again whenever the dialog finishes.
    picker_->close();
    if (env_.setMainWindowHidden)
        env_.setMainWindowHidden(false);
}

// The price update.

Form_LoadPricePostav::Form_LoadPricePostav(CatalogueWindowEnvironment environment, std::function<void()> pricesUpdated,
                                           QWidget* parent)
    : SupplierFileWindow(SupplierFileKind::PriceUpdate, std::move(environment), parent),
      pricesUpdated_(std::move(pricesUpdated))
{
    setObjectName(QStringLiteral("Form_LoadPricePostav"));
    setWindowTitle(QStringLiteral("Обновление цен поставщиков"));
}

void Form_LoadPricePostav::run(const QString& supplier, const SupplierFileSettings& settings)
{
    Label_Info->setText(kLoadingDataText);
    // Reports the read's progress on ProgressBar_Load.
    BarProgress progress(ProgressBar_Load);
    PriceUpdateResult result;
    const bool done = readAndUse(settings, progress, [&](const SupplierFileRead& read) {
        // The update is recorded under today's day number.
        result = updateSupplierPrices(*env_.priceDb, supplier, read.rows, settings.byArticle,
                                      db::dayNumber(env_.today()));
    });
    // On failure readAndUse has already reset the panel and no callback runs.
    if (!done)
        return;
    ProgressBar_Load->hide();
    Label_Info->setText(priceUpdateMessage(result));
    // Lets the owner show the changed prices; called only after a successful update.
    if (pricesUpdated_)
        pricesUpdated_();
}

// The invoices.

Form_PostavInvoice::Form_PostavInvoice(CatalogueWindowEnvironment environment,
                                       std::function<void(const QString&)> handOver, QWidget* parent)
    : SupplierFileWindow(SupplierFileKind::Invoice, std::move(environment), parent), handOver_(std::move(handOver))
{
    setObjectName(QStringLiteral("Form_PostavInvoice"));
    setWindowTitle(QStringLiteral("Обработка накладных от поставщиков"));
    // The counters and export button go into the panel area that showResult shows only when busy.
    auto* counts = new QGridLayout(resultExtras_);
    Label_All = named(new QLabel(QStringLiteral("0"), resultExtras_), "Label_All");
    Label_k = named(new QLabel(QStringLiteral("0"), resultExtras_), "Label_k");
    counts->addWidget(new QLabel(QStringLiteral("Загружено из файла"), resultExtras_), 0, 0);
    counts->addWidget(Label_All, 0, 1);
    counts->addWidget(new QLabel(QStringLiteral("товаров из накладной"), resultExtras_), 0, 2);
    counts->addWidget(new QLabel(QStringLiteral("Найдено соответствий"), resultExtras_), 1, 0);
    counts->addWidget(Label_k, 1, 1);
    counts->addWidget(new QLabel(QStringLiteral("для товаров поставщика"), resultExtras_), 1, 2);
    Button_ExportInvoice = named(new QPushButton(QStringLiteral("Экспорт накладной в Excel"), resultExtras_),
                                 "Button_ExportInvoice");
    counts->addWidget(Button_ExportInvoice, 2, 0, 1, 3);
    // Disabled until a run yields invoice lines.
    Button_ExportInvoice->setEnabled(false);
    connect(Button_ExportInvoice, &QPushButton::clicked, this, &Form_PostavInvoice::Button_ExportInvoiceClick);
}

// An invoice read for the previous supplier is dropped; export then does nothing, since it
// requires lines.
void Form_PostavInvoice::supplierChanged() { invoice_ = Invoice{}; }

void Form_PostavInvoice::run(const QString& supplier, const SupplierFileSettings& settings)
{
    Label_All->setText(QStringLiteral("0"));
    Label_k->setText(QStringLiteral("0"));
    Button_ExportInvoice->setEnabled(false);
    // Cleared before reading, so a failed run leaves no invoice from an earlier run to export.
    invoice_ = Invoice{};
    Label_Info->setText(kLoadingDataText);
    BarProgress progress(ProgressBar_Load);
    const bool done = readAndUse(settings, progress, [&](const SupplierFileRead& read) {
        invoice_ = recogniseInvoice(*env_.priceDb, supplier, read, settings.byArticle);
    });
    if (!done)
        return;
    // Label_All counts every line read; Label_k counts those recognised for the supplier.
    Label_All->setText(QString::number(invoice_.lines.size()));
    Label_k->setText(QString::number(invoice_.recognised));
    ProgressBar_Load->hide();
    Label_Info->setText(kInvoiceLoadedText);
    // Nothing to write without lines.
    Button_ExportInvoice->setEnabled(!invoice_.lines.empty());
}

void Form_PostavInvoice::Button_ExportInvoiceClick()
{
    // Guards a click arriving with no lines, e.g. after a supplier change left the button enabled.
    if (invoice_.lines.empty())
        return;
    // Shown again because run hid the bar after loading.
    ProgressBar_Load->show();
    BarProgress progress(ProgressBar_Load);
    QString path;
    const bool written =
        guarded(env_.failures(), [&] { path = exportInvoice(invoice_, supplier(), env_.programFolder, env_.today(), &progress); });
    ProgressBar_Load->hide();
    // On failure the bar is hidden and the info text is left unchanged.
    if (!written)
        return;
    Label_Info->setText(QStringLiteral("Сохранено: ") + path);
    // The written file's path is passed to the owner only after a successful export.
    if (handOver_)
        handOver_(path);
}

} // namespace velmora::catalogue
