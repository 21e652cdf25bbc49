/*
 * Shows one workbook at a time: a WorkbookReader held in State reads it, a read-only QTableView
 * over a SheetGridModel shows one sheet, and a tab bar lists the sheets. openWorkbook reads the
 * first sheet before it replaces anything, so a file that fails leaves the old workbook on screen.
 * Before any sheet or its names are read, readAgainIfChanged compares the file's FileStamp with
 * the one taken when the reader opened it, and reopens the file or closes the workbook. The
 * `switching` flag marks tab changes made by the code itself, so they do not read a sheet again.
 */
#include "platform/spreadsheet/view/sheet_view.h"

#include "platform/files/file_helpers.h"
#include "platform/spreadsheet/sheet_error.h"
#include "platform/spreadsheet/view/sheet_grid_model.h"
#include "platform/widgets/guarded.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QTabBar>
#include <QTableView>
#include <QVBoxLayout>

namespace velmora::sheet {

struct SheetView::State {
    std::unique_ptr<WorkbookReader> reader;
    FileStamp read; // the file as it was when the reader opened it
    SheetGridModel* model = nullptr;
    // 1-based index of the sheet in the grid; 0 without a workbook and after the file is reopened.
    int current = 0;
    // Row limit for every read; 0 or less becomes 0 in ReadOptions, which reads the whole sheet.
    int maxRows = 1000;
    // True while the code itself fills, clears or selects tabs, so the currentChanged handler does
    // not read a sheet.
    bool switching = false;
};

// No minimise button: minimising a window that belongs to another one
// minimises that one with it.
SheetView::SheetView(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                          Qt::WindowCloseButtonHint),
      state_(std::make_unique<State>()),
      grid_(new QTableView(this)),
      tabs_(new QTabBar(this)),
      status_(new QLabel(this))
{
    setObjectName(QStringLiteral("SheetView"));
    setWindowTitle(QStringLiteral("Просмотр листа"));
    grid_->setObjectName(QStringLiteral("TableView_Sheet"));
    tabs_->setObjectName(QStringLiteral("TabBar_Sheets"));
    status_->setObjectName(QStringLiteral("Label_SheetPath"));
    state_->model = new SheetGridModel(this);
    grid_->setModel(state_->model);
    // One cell at a time and no editing: the grid is only for picking a cell, and currentCell
    // reads a single index.
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setSelectionBehavior(QAbstractItemView::SelectItems);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->horizontalHeader()->setDefaultSectionSize(90);
    grid_->verticalHeader()->setDefaultSectionSize(22);
    tabs_->setShape(QTabBar::RoundedSouth);
    tabs_->setExpanding(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(status_);
    layout->addWidget(grid_, 1);
    layout->addWidget(tabs_);
    resize(900, 600);

    connect(grid_, &QTableView::clicked, this, &SheetView::onClicked);
    // A workbook that no longer reads is closed; the view says why where
    // its path stood.
    connect(tabs_, &QTabBar::currentChanged, this, [this](int tab) {
        // The bar reports -1 when it empties, and tabs are 0-based while sheets are 1-based, so
        // tab 2 shows sheet 3.
        if (!state_->switching && tab >= 0)
            guarded([this](const QString& text) { status_->setText(text); }, [this, tab] { showSheet(tab + 1); });
    });
}

SheetView::~SheetView() = default;

void SheetView::openWorkbook(const QString& path, int maxRows)
{
    // The stamp is taken before the file is opened. A save made during the read then differs from
    // it, and the next readAgainIfChanged reads the file again.
    const FileStamp mark = FileStamp::of(path);
    auto reader = std::make_unique<WorkbookReader>(path); // throws: the view keeps what it had
    // Both reads finish before state_ changes. If either throws, the old reader, stamp and grid
    // all stay as they were.
    SheetData first = reader->readSheet(1, ReadOptions{maxRows > 0 ? maxRows : 0, 0});
    SheetLook look = reader->readSheetLook(1, ReadOptions{maxRows > 0 ? maxRows : 0, 0});
    state_->reader = std::move(reader);
    state_->read = mark;
    state_->maxRows = maxRows;
    listSheetTabs();
    status_->setText(QFileInfo(path).absoluteFilePath());
    setWindowTitle(QStringLiteral("Просмотр листа: ") + QFileInfo(path).fileName());
    display(1, std::move(first), std::move(look));
}

void SheetView::listSheetTabs()
{
    // Selecting tab 0 here reads nothing. The caller either displays a sheet or, after a reopen,
    // leaves the grid as it was.
    state_->switching = true;
    while (tabs_->count() > 0)
        tabs_->removeTab(0);
    for (const QString& name : state_->reader->sheetNames())
        tabs_->addTab(name);
    tabs_->setCurrentIndex(0);
    state_->switching = false;
}

void SheetView::readAgainIfChanged()
{
    if (!state_->reader)
        return;
    const QString path = state_->reader->path();
    const FileStamp now = FileStamp::of(path);
    // An unchanged stamp keeps the open reader, so repeated tab switches do not reopen the file.
    if (now == state_->read)
        return;
    // Only the reader is replaced here. The grid keeps the old sheet until showSheet reads one,
    // and current falls to 0 until then.
    try {
        state_->reader = std::make_unique<WorkbookReader>(path);
    } catch (const SheetError&) {
        // The workbook is closed before rethrowing, so a caller that catches the error sees no
        // workbook rather than a stale one.
        closeWorkbook();
        throw;
    }
    state_->read = now;
    state_->current = 0;
    listSheetTabs();
}

void SheetView::display(int index, SheetData data, SheetLook look)
{
    const QString name = data.info.name;
    // The previous sheet's spans are cleared first, or its merged blocks would stay over the new
    // cells.
    grid_->clearSpans();
    state_->model->setSheet(std::move(data), std::move(look));
    // Merges whose top-left cell lies beyond the rows read get no span. With maxRows 1000, a merge
    // starting at row 1200 is skipped.
    for (const CellRange& m : state_->model->sheet().info.merges)
        if (m.first.row <= state_->model->rowCount() && m.first.column <= state_->model->columnCount())
            grid_->setSpan(m.first.row - 1, m.first.column - 1, m.rowCount(), m.columnCount());
    state_->current = index;
    // Selecting the tab from code would otherwise fire currentChanged and read the same sheet a
    // second time.
    state_->switching = true;
    tabs_->setCurrentIndex(index - 1);
    state_->switching = false;
    emit sheetShown(index, name);
}

void SheetView::closeWorkbook()
{
    // Dropping the reader first makes hasWorkbook false, and readAgainIfChanged then does nothing.
    state_->reader.reset();
    state_->current = 0;
    state_->switching = true;
    while (tabs_->count() > 0)
        tabs_->removeTab(0);
    state_->switching = false;
    grid_->clearSpans();
    state_->model->setSheet(SheetData());
    status_->clear();
}

bool SheetView::hasWorkbook() const
{
    return state_->reader != nullptr;
}

QString SheetView::path() const
{
    return state_->reader ? state_->reader->path() : QString();
}

QStringList SheetView::sheetNames()
{
    try {
        // A file that no longer reads has already closed the workbook, so an empty list comes back
        // instead of an error.
        readAgainIfChanged();
    } catch (const SheetError&) {
        // Closed: the file no longer reads.
    }
    return state_->reader ? state_->reader->sheetNames() : QStringList();
}

int SheetView::currentSheet() const
{
    return state_->current;
}

bool SheetView::showSheet(int index)
{
    readAgainIfChanged();
    // readAgainIfChanged may have closed or reopened the file, so the reader and sheetCount are
    // checked after it.
    if (!state_->reader || index < 1 || index > state_->reader->sheetCount())
        return false;
    const ReadOptions limit{state_->maxRows > 0 ? state_->maxRows : 0, 0};
    SheetData data = state_->reader->readSheet(index, limit);
    display(index, std::move(data), state_->reader->readSheetLook(index, limit));
    return true;
}

bool SheetView::showSheet(const QString& name)
{
    readAgainIfChanged();
    if (!state_->reader)
        return false;
    return showSheet(state_->reader->sheetIndex(name));
}

PickedCell SheetView::cellAt(const QModelIndex& index) const
{
    PickedCell cell;
    if (!index.isValid())
        return cell;
    const SheetData& data = state_->model->sheet();
    // Model indexes are 0-based and PickedCell is 1-based: model row 0, column 2 becomes row 1,
    // column 3 (C1).
    cell.row = index.row() + 1;
    cell.column = index.column() + 1;
    cell.value = data.values.value(cell.row, cell.column);
    cell.formula = data.formula(cell.row, cell.column);
    cell.hyperlink = data.hyperlink(cell.row, cell.column);
    cell.style = state_->model->look().style(cell.row, cell.column);
    cell.columnWidth = state_->model->look().columnWidth(cell.column);
    return cell;
}

void SheetView::setSpareCells(int rows, int columns)
{
    state_->model->setSpareCells(rows, columns);
}

PickedCell SheetView::currentCell() const
{
    return cellAt(grid_->currentIndex());
}

void SheetView::onClicked(const QModelIndex& index)
{
    const PickedCell cell = cellAt(index);
    // A click outside the cells gives an invalid index, so cellAt returns row 0 and no signal is
    // sent.
    if (cell.isValid())
        emit cellClicked(cell);
}

} // namespace velmora::sheet
