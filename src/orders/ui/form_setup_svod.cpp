/*
 * Edits and stores the settings of the order's comparison sheet and writes the sheet. Each show
 * asked for by the program resets the template name to kComparisonTemplateName and refills the
 * controls from the ini file at iniPath(). It also refills the supplier check list from priceDb.
 * The file-name boxes switch between a name composed of prefix, today's text and suffix, and a
 * fixed name. Writing the sheet first saves the controls, so WriteComparisonSheet works from
 * exactly what was just stored. A stacked widget swaps the tab pages for a folder tree while a
 * folder is being picked.
 */
#include "orders/ui/form_setup_svod.h"

#include "orders/comparison_sheet.h"
#include "orders/ui/named_widgets.h"
#include "platform/widgets/guarded.h"
#include "storage/value_helpers.h"

#include <QCheckBox>
#include <QDir>
#include <QFileSystemModel>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace velmora::orders {

namespace {

// Today's text from DateToDottedText; refreshFileName puts it between the prefix and the suffix,
// so the composed name follows the day the boxes were last refreshed.
QString todayText() { return DateToDottedText(QDateTime::currentDateTime()); }

} // namespace

Form_SetupSvod::Form_SetupSvod(SetupSvodEnvironment environment, QWidget* parent)
    : QDialog(parent), env_(std::move(environment)), templateName_(kComparisonTemplateName)
{
    setObjectName(QStringLiteral("Form_SetupSvod"));
    setWindowTitle(QStringLiteral("Настройка Сводного прайс-листа"));
    setModal(true);
    buildControls();
}

Form_SetupSvod::~Form_SetupSvod() = default;

QString Form_SetupSvod::iniPath() const { return ComparisonIniPath(env_.programFolder); }

void Form_SetupSvod::buildControls()
{
    // Page "Экспорт в Excel".
    auto* excelPage = new QWidget(this);
    Edit_PathSvod = named(new QLineEdit(excelPage), "Edit_PathSvod");
    auto* pickFolder = named(new QToolButton(excelPage), "SpeedButton_PathSvod");
    pickFolder->setText(QStringLiteral("..."));
    pickFolder->setToolTip(QStringLiteral("Выбрать папку для сохранения прайс-листа"));
    CheckBox_SvodKurs = named(new QCheckBox(QStringLiteral("Цены при экспорте в рублях"), excelPage), "CheckBox_SvodKurs");
    CheckBox_FileDate =
        named(new QCheckBox(QStringLiteral("В название файла добавлять дату"), excelPage), "CheckBox_FileDate");
    Edit_FilePrefics = named(new QLineEdit(excelPage), "Edit_FilePrefics");
    Edit_FileSuffics = named(new QLineEdit(excelPage), "Edit_FileSuffics");
    Edit_FileNameSvod = named(new QLineEdit(excelPage), "Edit_FileNameSvod");
    Edit_ExcelTemplate = named(new QLineEdit(excelPage), "Edit_ExcelTemplate");
    auto* pickTemplate = named(new QToolButton(excelPage), "SpeedButton_ExcelTemplate");
    pickTemplate->setText(QStringLiteral("..."));
    pickTemplate->setToolTip(QStringLiteral("Укажите путь к шаблону сводного прайс-листа"));
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(Edit_PathSvod, 1);
    folderRow->addWidget(pickFolder);
    auto* templateRow = new QHBoxLayout;
    templateRow->addWidget(Edit_ExcelTemplate, 1);
    templateRow->addWidget(pickTemplate);
    auto* form = new QFormLayout(excelPage);
    form->addRow(QStringLiteral("Папка для сохранения"), folderRow);
    form->addRow(CheckBox_SvodKurs);
    form->addRow(CheckBox_FileDate);
    form->addRow(QStringLiteral("Префикс"), Edit_FilePrefics);
    form->addRow(QStringLiteral("Суффикс"), Edit_FileSuffics);
    form->addRow(QStringLiteral("Имя файла"), Edit_FileNameSvod);
    form->addRow(QStringLiteral("Шаблон"), templateRow);

    // Page "Поставщики".
    auto* suppliersPage = new QWidget(this);
    CheckListBox_Postav = named(new QListWidget(suppliersPage), "CheckListBox_Postav");
    auto* suppliersLayout = new QVBoxLayout(suppliersPage);
    suppliersLayout->addWidget(CheckListBox_Postav);

    PageControl_Svod = named(new QTabWidget(this), "PageControl_Svod");
    PageControl_Svod->addTab(excelPage, QStringLiteral("Экспорт в Excel"));
    PageControl_Svod->addTab(suppliersPage, QStringLiteral("Поставщики"));
    // The third tab is an empty page; only the first two hold controls.
    PageControl_Svod->addTab(new QWidget(this), QStringLiteral("Колонки для экспорта"));

    // The folder tree, shown in place of the pages.
    Panel_Folder = named(new QWidget(this), "Panel_Folder");
    folders_ = new QFileSystemModel(this);
    // Directories only, without the . and .. entries, so the tree offers folders and not files.
    folders_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    TreeView_Folder = named(new QTreeView(Panel_Folder), "TreeView_Folder");
    TreeView_Folder->setModel(folders_);
    // Only the name column stays visible; every other column of the model is hidden, from column 1
    // on.
    for (int column = 1; column < folders_->columnCount(); ++column)
        TreeView_Folder->hideColumn(column);
    TreeView_Folder->header()->hide();
    auto* remember = named(new QPushButton(QStringLiteral("Запомнить"), Panel_Folder), "Button_FolderRemember");
    auto* folderLayout = new QVBoxLayout(Panel_Folder);
    folderLayout->addWidget(TreeView_Folder, 1);
    folderLayout->addWidget(remember, 0, Qt::AlignRight);

    // Page 0 is the tabs and page 1 the folder tree; the folder buttons switch between them
    // instead of opening another window.
    stack_ = new QStackedWidget(this);
    stack_->addWidget(PageControl_Svod);
    stack_->addWidget(Panel_Folder);

    auto* make = named(new QPushButton(QStringLiteral(" Сформировать сводный прайс-лист"), this),
                       "BitBtn_ExportExcelSvodPrice");
    auto* close = named(new QPushButton(QStringLiteral("Закрыть"), this), "Button_Close");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(make);
    buttons->addStretch(1);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(stack_, 1);
    layout->addLayout(buttons);
    resize(560, 420);

    connect(pickFolder, &QToolButton::clicked, this, &Form_SetupSvod::SpeedButton_PathSvodClick);
    connect(remember, &QPushButton::clicked, this, &Form_SetupSvod::Button_FolderRememberClick);
    connect(pickTemplate, &QToolButton::clicked, this, &Form_SetupSvod::SpeedButton_ExcelTemplateClick);
    connect(CheckBox_FileDate, &QCheckBox::clicked, this, &Form_SetupSvod::CheckBox_FileDateClick);
    // textEdited fires only on typing, not on setText, so showFileNameBoxes calls refreshFileName
    // itself after filling the prefix and suffix.
    connect(Edit_FilePrefics, &QLineEdit::textEdited, this, &Form_SetupSvod::refreshFileName);
    connect(Edit_FileSuffics, &QLineEdit::textEdited, this, &Form_SetupSvod::refreshFileName);
    connect(make, &QPushButton::clicked, this, &Form_SetupSvod::BitBtn_ExportExcelSvodPriceClick);
    // Закрыть accepts the dialog without saving; only the sheet button stores the controls.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
}

void Form_SetupSvod::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, as when a minimized window is restored;
    // only a show asked for by the program reloads the controls, so edits made before the restore
    // stay.
    if (!event->spontaneous())
        FormShow();
}

void Form_SetupSvod::FormShow()
{
    // Every such show opens the first tab with the pages in front, even if the folder tree was
    // left open, and then reloads the template through guarded with the error sink.
    PageControl_Svod->setCurrentIndex(0);
    stack_->setCurrentWidget(PageControl_Svod);
    templateName_ = kComparisonTemplateName;
    guarded(env_.error, [this] { LoadTemplate(); });
}

// With the date, prefix and suffix are editable and the name is composed from them; without it,
// only the fixed name is editable. The stored template is read again here, so toggling the box
// replaces any unsaved prefix, suffix or name with the stored values.
void Form_SetupSvod::showFileNameBoxes(bool withDate)
{
    CheckBox_FileDate->setChecked(withDate);
    Edit_FilePrefics->setEnabled(withDate);
    Edit_FileSuffics->setEnabled(withDate);
    Edit_FileNameSvod->setEnabled(!withDate);
    const ComparisonTemplate stored = ReadComparisonTemplate(iniPath(), templateName_, env_.programFolder);
    if (withDate) {
        Edit_FilePrefics->setText(stored.prefix);
        Edit_FileSuffics->setText(stored.suffix);
        refreshFileName();
    } else {
        Edit_FilePrefics->clear();
        Edit_FileSuffics->clear();
        Edit_FileNameSvod->setText(stored.fixedName);
    }
}

void Form_SetupSvod::refreshFileName()
{
    if (CheckBox_FileDate->isChecked())
        Edit_FileNameSvod->setText(Edit_FilePrefics->text() + todayText() + Edit_FileSuffics->text());
}

void Form_SetupSvod::LoadTemplate()
{
    // The folder, the roubles flag and the template path come from this read; showFileNameBoxes
    // reads the same template again for the name boxes.
    const ComparisonTemplate stored = ReadComparisonTemplate(iniPath(), templateName_, env_.programFolder);
    Edit_PathSvod->setText(stored.folder);
    CheckBox_SvodKurs->setChecked(stored.inRoubles);
    showFileNameBoxes(stored.fileDate);
    Edit_ExcelTemplate->setText(stored.templatePath);
    CheckListBox_Postav->clear();
    // The list holds the suppliers that ComparisonSuppliers finds in priceDb, so priceDb must be
    // set; each check mark is the choice ComparisonSupplierChosen reports for this template.
    for (const QString& supplier : ComparisonSuppliers(*env_.priceDb)) {
        auto* item = new QListWidgetItem(supplier, CheckListBox_Postav);
        // List items are not checkable by default; this flag lets the user tick them.
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(ComparisonSupplierChosen(iniPath(), templateName_, supplier) ? Qt::Checked : Qt::Unchecked);
    }
}

void Form_SetupSvod::CheckBox_FileDateClick()
{
    guarded(env_.error, [this] { showFileNameBoxes(CheckBox_FileDate->isChecked()); });
}

bool Form_SetupSvod::SaveTemplate()
{
    ComparisonTemplate settings;
    settings.folder = Edit_PathSvod->text().trimmed();
    settings.inRoubles = CheckBox_SvodKurs->isChecked();
    settings.fileDate = CheckBox_FileDate->isChecked();
    settings.prefix = Edit_FilePrefics->text();
    settings.suffix = Edit_FileSuffics->text();
    settings.fixedName = Edit_FileNameSvod->text();
    settings.templatePath = Edit_ExcelTemplate->text().trimmed();
    // Every listed supplier is stored as a (name, checked) pair in list order, the unchecked ones
    // too.
    QVector<std::pair<QString, bool>> suppliers;
    CheckListBox_Postav->setEnabled(false);
    for (int i = 0; i < CheckListBox_Postav->count(); ++i) {
        const QListWidgetItem* item = CheckListBox_Postav->item(i);
        suppliers.append({item->text(), item->checkState() == Qt::Checked});
    }
    CheckListBox_Postav->setEnabled(true);
    // After collecting, the first supplier becomes the current row when the list is not empty.
    if (CheckListBox_Postav->count() > 0)
        CheckListBox_Postav->setCurrentRow(0);
    return SaveComparisonTemplate(iniPath(), templateName_, settings, suppliers, env_.error);
}

void Form_SetupSvod::SpeedButton_PathSvodClick()
{
    // The model loads the filesystem from "/"; the tree then jumps to the folder already in the
    // edit when it exists, otherwise it stays where it was.
    folders_->setRootPath(QStringLiteral("/"));
    const QString current = Edit_PathSvod->text().trimmed();
    if (!current.isEmpty() && QDir(current).exists()) {
        TreeView_Folder->setCurrentIndex(folders_->index(QDir(current).absolutePath()));
        TreeView_Folder->scrollTo(TreeView_Folder->currentIndex());
    }
    stack_->setCurrentWidget(Panel_Folder);
}

void Form_SetupSvod::Button_FolderRememberClick()
{
    const QModelIndex index = TreeView_Folder->currentIndex();
    // Without a selected folder the edit is left as it is; either way the tabs come back.
    if (index.isValid()) {
        QString folder = folders_->filePath(index);
        // A remembered folder always ends with a slash: "/data/prices" becomes "/data/prices/",
        // while "/" stays "/".
        if (!folder.endsWith(u'/'))
            folder += u'/';
        Edit_PathSvod->setText(folder);
    }
    stack_->setCurrentWidget(PageControl_Svod);
}

void Form_SetupSvod::SpeedButton_ExcelTemplateClick()
{
    // Without an openFileName function the button does nothing; an empty result keeps the old
    // template path.
    if (!env_.openFileName)
        return;
    const QString path = env_.openFileName(this, kExcelFileFilter);
    if (!path.isEmpty())
        Edit_ExcelTemplate->setText(path);
}

void Form_SetupSvod::BitBtn_ExportExcelSvodPriceClick()
{
    guarded(env_.error, [this] {
        // The controls are stored first and the sheet is built from the ini file, so when the save
        // fails nothing is written.
        if (!SaveTemplate())
            return;
        ComparisonInput input;
        input.priceDb = env_.priceDb;
        input.iniPath = iniPath();
        input.templateName = templateName_;
        input.programFolder = env_.programFolder;
        // Each value comes from the environment when it supplies a function; otherwise the fixed
        // fallback on the right is used.
        input.roundDigits = env_.roundDigits ? env_.roundDigits() : 2;
        input.kursRub = env_.kursRub ? env_.kursRub() : 27.0;
        input.orderRate = env_.orderRate ? env_.orderRate() : 1;
        input.progress = env_.progress;
        // The path WriteComparisonSheet returns goes to handOver when one is set.
        const QString path = WriteComparisonSheet(input);
        if (env_.handOver)
            env_.handOver(path);
    });
}

} // namespace velmora::orders
