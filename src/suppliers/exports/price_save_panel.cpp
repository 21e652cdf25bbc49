/*
 * A panel that exports one supplier's price list, or every supplier's, to spreadsheet files. It
 * loads and saves its choices in the order database's settings when one is given. A click checks
 * the choices, builds a PanelExportRequest, and runs RunPanelExport on a worker thread with its
 * own price-database connection. Progress and the outcome come back through queued calls, and
 * finish restores the panel and emits exportFinished. While worker_ is set, further clicks are
 * ignored, so only one export runs at a time.
 */
#include "suppliers/exports/price_save_panel.h"

#include "platform/spreadsheet/templates.h"
#include "platform/widgets/guarded.h"
#include "storage/settings_store.h"
#include "suppliers/exports/panel_export.h"
#include "suppliers/loader/price_list_setup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QThread>
#include <QToolButton>

namespace velmora::exports {
namespace {

// Gives the text written for TypeBoolean settings.
QString boolText(bool on) { return on ? QStringLiteral("True") : QStringLiteral("False"); }

} // namespace

PriceSavePanel::PriceSavePanel(PriceSaveEnvironment environment, QWidget* parent)
    : QWidget(parent), environment_(std::move(environment))
{
    setObjectName(QStringLiteral("Panel_PriceSaveAll"));
    auto* title = new QLabel(QStringLiteral("Выгрузить в Excel:"), this);
    onePrice_ = new QRadioButton(QStringLiteral("Прайс-лист одного поставщика: "), this);
    onePrice_->setObjectName(QStringLiteral("RadioButton_OnePrice"));
    names_ = new QComboBox(this);
    names_->setObjectName(QStringLiteral("ComboBox_SetPriceSave"));
    names_->setEditable(true);
    allPrice_ = new QRadioButton(QStringLiteral("Прайс-листы всех поставщиков в одну папку:"), this);
    allPrice_->setObjectName(QStringLiteral("RadioButton_AllPrice"));
    folder_ = new QLineEdit(this);
    folder_->setObjectName(QStringLiteral("Edit_SaveAllPath"));
    auto* chooseFolder = new QToolButton(this);
    chooseFolder->setObjectName(QStringLiteral("SpeedButton1"));
    chooseFolder->setText(QStringLiteral("..."));
    allTovar_ = new QCheckBox(QStringLiteral("Все товары в одном файле Excel"), this);
    allTovar_->setObjectName(QStringLiteral("CheckBox_AllTovar"));
    error_ = new QLabel(this);
    error_->setObjectName(QStringLiteral("Label_ErrorSave"));
    error_->setStyleSheet(QStringLiteral("color: red"));
    error_->setWordWrap(true);
    error_->hide();
    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("ProgressBar_SaveAllPrice"));
    progress_->hide();
    save_ = new QPushButton(QStringLiteral("   Выгрузить в Excel"), this);
    save_->setObjectName(QStringLiteral("BitBtn_ExcelSavePrice"));
    auto* close = new QPushButton(QStringLiteral("X"), this);
    close->setObjectName(QStringLiteral("Button6"));
    close->setFixedWidth(24);

    auto* layout = new QGridLayout(this);
    layout->addWidget(title, 0, 0);
    layout->addWidget(close, 0, 2, Qt::AlignRight);
    layout->addWidget(onePrice_, 1, 0, 1, 3);
    layout->addWidget(names_, 2, 0, 1, 3);
    layout->addWidget(allPrice_, 3, 0, 1, 3);
    layout->addWidget(folder_, 4, 0, 1, 2);
    layout->addWidget(chooseFolder, 4, 2);
    layout->addWidget(allTovar_, 5, 0, 1, 3);
    layout->addWidget(error_, 6, 0, 1, 3);
    layout->addWidget(progress_, 7, 0, 1, 3);
    layout->addWidget(save_, 8, 0, 1, 3);

    // Without an order database the one-list choice is checked and nothing is read; startExport
    // then saves nothing either.
    if (environment_.orderDb) {
        SettingsStore settings(*environment_.orderDb);
        // The default "0" selects the one-list choice.
        const bool all = settings.readBoolean(QStringLiteral("RadioButton_AllPrice"), QStringLiteral("0"));
        (all ? allPrice_ : onePrice_)->setChecked(true);
        allTovar_->setChecked(settings.readBoolean(QStringLiteral("CheckBox_AllTovar"), QStringLiteral("0")));
        folder_->setText(settings.readText(QStringLiteral("SaveAllPath"), QString()));
    } else {
        onePrice_->setChecked(true);
    }

    connect(save_, &QPushButton::clicked, this, &PriceSavePanel::BitBtn_ExcelSavePriceClick);
    connect(chooseFolder, &QToolButton::clicked, this, &PriceSavePanel::SpeedButton1Click);
    connect(onePrice_, &QRadioButton::clicked, this, &PriceSavePanel::RadioButton_OnePriceClick);
    connect(close, &QPushButton::clicked, this, &QWidget::hide);
}

PriceSavePanel::~PriceSavePanel()
{
    // The thread's signals to the panel are cut, and the destructor blocks until the running
    // export ends, because a QThread must not be deleted while it runs.
    if (worker_) {
        disconnect(worker_, nullptr, this, nullptr);
        worker_->wait();
        delete worker_.data();
    }
}

void PriceSavePanel::setSupplierNames(const QStringList& names)
{
    names_->clear();
    // Every item, not just the current one, goes into an all-suppliers request.
    names_->addItems(names);
}

void PriceSavePanel::RadioButton_OnePriceClick()
{
    // Choosing one list clears a shown error and brings back the save button.
    error_->hide();
    save_->show();
}

QString PriceSavePanel::askFolder(const QString& start)
{
    // The environment's chooser, when set, replaces the system dialog. An empty result means the
    // choice was cancelled. The result always ends in '/'.
    const QString chosen = environment_.chooseFolder
                               ? environment_.chooseFolder(start)
                               : QFileDialog::getExistingDirectory(this, QStringLiteral("Каталог для экспорта прайс-листов"),
                                                                   start);
    if (chosen.isEmpty())
        return {};
    return chosen.endsWith(u'/') ? chosen : chosen + u'/';
}

bool PriceSavePanel::listHasFile(const QString& name) const
{
    try {
        // Each check opens its own read-only connection. A list has a file when its setup exists
        // and its path gives an export folder, so a new list ("-") has none.
        db::Connection priceDb(environment_.pricePath, db::OpenMode::ReadOnly);
        const std::optional<loader::PriceListSetup> setup = loader::ReadPriceListSetup(priceDb, name);
        return setup && !ExportFolderFor(setup->path).isEmpty();
    } catch (const std::exception&) {
        return true; // the export itself reports what is wrong
    }
}

void PriceSavePanel::SpeedButton1Click()
{
    const QString folder = askFolder(folder_->text());
    if (folder.isEmpty())
        return;
    folder_->setText(folder);
    error_->hide();
    // When saving the folder fails, the error stays on the label and the widgets are not restored.
    if (environment_.orderDb && !guarded(errorLabel(), [&] {
            WriteSetting(*environment_.orderDb, QStringLiteral("SaveAllPath"), QStringLiteral("TypeText"), folder);
        }))
        return;
    // Restores the folder edit that a failed start hides when the folder is empty.
    progress_->hide();
    folder_->show();
    save_->show();
}

void PriceSavePanel::showError(const QString& text)
{
    error_->setText(text);
    error_->show();
}

MessageSink PriceSavePanel::errorLabel()
{
    // Routes errors caught by guarded() to the red label.
    return [this](const QString& text) { showError(text); };
}

void PriceSavePanel::BitBtn_ExcelSavePriceClick()
{
    // A click during a running export does nothing.
    if (worker_)
        return;
    error_->hide();
    guarded(errorLabel(), [this] { startExport(); });
}

void PriceSavePanel::startExport()
{
    PanelExportRequest request;
    request.allSuppliers = allPrice_->isChecked();
    request.oneWorkbook = allTovar_->isChecked();
    request.selectedName = names_->currentText();
    for (int i = 0; i < names_->count(); ++i)
        request.names << names_->itemText(i);
    // The folder is trimmed. It is used as typed for all suppliers, but for one list only when
    // that list has no file of its own.
    request.folder = folder_->text().trimmed();
    if (!request.allSuppliers && !listHasFile(request.selectedName)) {
        // No folder beside a price file to write into: the user names one.
        request.folder = askFolder(request.folder);
        if (request.folder.isEmpty())
            return;
    }
    // The display code falls back to RUB when the environment gives no source for it.
    request.displayCode = environment_.displayCode ? environment_.displayCode() : QStringLiteral("RUB");
    if (environment_.orderDb) {
        // The choices are saved before the export starts, so they persist even if the export
        // fails.
        WriteSetting(*environment_.orderDb, QStringLiteral("RadioButton_AllPrice"), QStringLiteral("TypeBoolean"),
                     boolText(request.allSuppliers));
        WriteSetting(*environment_.orderDb, QStringLiteral("CheckBox_AllTovar"), QStringLiteral("TypeBoolean"),
                     boolText(request.oneWorkbook));
        request.titles = ExportColumnTitles::fromSettings(*environment_.orderDb);
    }
    if (!guarded(errorLabel(), [&] {
            // A single workbook of all suppliers uses the .xlsx template; every other case uses
            // .xls.
            request.templatePath = sheet::templatePath(environment_.programFolder,
                                                       request.allSuppliers && request.oneWorkbook
                                                           ? QStringLiteral("PriceExcel.xlsx")
                                                           : QStringLiteral("PriceExcel.xls"));
            if (request.allSuppliers)
                EnsureFolder(request.folder);
        })) {
        // With no folder given, the folder edit is hidden until SpeedButton1Click sets one and
        // shows it again.
        if (request.folder.isEmpty())
            folder_->hide();
        return;
    }

    save_->hide();
    // The bar counts lists when exporting all suppliers and 1 otherwise, matching the counts that
    // the step callback reports.
    progress_->setRange(0, request.allSuppliers ? int(request.names.size()) : 1);
    progress_->setValue(0);
    progress_->show();
    // The path and the request are copied into the thread, which opens its own connection rather
    // than using any of the panel's.
    const QString pricePath = environment_.pricePath;
    worker_ = QThread::create([this, request, pricePath] {
        QStringList files;
        QString errorText;
        int omitted = 0;
        try {
            db::Connection priceDb(pricePath);
            const PanelExportResult result = RunPanelExport(priceDb, request, [this](int done) {
                // Progress reaches the bar through a queued call, so the widget is only touched on
                // its own thread.
                QMetaObject::invokeMethod(progress_, "setValue", Qt::QueuedConnection, Q_ARG(int, done));
            });
            files = result.files;
            omitted = result.rowsOmitted;
        } catch (...) {
            // Any exception becomes text, so the panel always gets a finish call.
            errorText = caughtErrorText();
        }
        // The outcome is posted to the panel's thread, and finish runs there.
        QMetaObject::invokeMethod(this, [this, files, errorText, omitted] { finish(files, errorText, omitted); },
                                  Qt::QueuedConnection);
    });
    worker_->start(QThread::LowPriority);
}

void PriceSavePanel::finish(const QStringList& files, const QString& errorText, int omitted)
{
    // The thread has returned or is returning by now; wait makes sure of it before deleteLater,
    // and clearing worker_ allows the next export.
    if (worker_) {
        worker_->wait();
        worker_->deleteLater();
        worker_ = nullptr;
    }
    progress_->hide();
    save_->show();
    // An error takes precedence over the count of rows left out.
    if (!errorText.isEmpty())
        showError(errorText);
    else if (omitted > 0)
        showError(OmittedRowsText(omitted));
    emit exportFinished(files, errorText);
}

} // namespace velmora::exports
