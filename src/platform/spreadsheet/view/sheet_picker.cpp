/*
 * Lets the user pick a cell in a workbook shown in a separate SheetView, and copies its column or
 * row into combo boxes of a form. SheetPicker makes the view on first use as a child of its owner;
 * load opens a workbook, closing the view when that fails, and show places the view beside the
 * owner the first time it appears. An event filter on the owner's window hides the view with that
 * window and shows it again afterwards. The free functions make the combo boxes and pick buttons,
 * and PickerRows lays caption, field and button in one grid row, wiring the button to pickColumn
 * or pickStartRow.
 */
#include "platform/spreadsheet/view/sheet_picker.h"

#include "platform/spreadsheet/cell_ref.h"
#include "platform/spreadsheet/sheet_error.h"
#include "platform/spreadsheet/view/view_placement.h"
#include "platform/widgets/guarded.h"

#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QToolButton>

#include <algorithm>

namespace velmora::sheet {

SheetPicker::SheetPicker(QWidget* owner, const QString& viewName, std::function<void(SheetView*)> prepare)
    : QObject(owner), owner_(owner), viewName_(viewName), prepare_(std::move(prepare))
{
}

SheetPicker::~SheetPicker()
{
    // The view is the owner's child; it goes with the picker all the same,
    // so a window made again starts with a view of its own.
    delete view_.data();
}

SheetView* SheetPicker::ensureView()
{
    // The view and the event filter are set up once, on the owner's window as it is when the view
    // is first needed.
    if (!view_) {
        view_ = new SheetView(owner_);
        view_->setObjectName(viewName_);
        if (prepare_)
            prepare_(view_);
        if (QWidget* window = owner_->window())
            window->installEventFilter(this);
    }
    return view_;
}

// The view goes and comes with the window it belongs to (some windows hide
// the main window while they work). Shown again, it is mapped anew, so the
// window manager learns again that it stays above that window: a view left
// on the screen loses that to the hidden window and is then buried.
bool SheetPicker::eventFilter(QObject* watched, QEvent* event)
{
    // Only non-spontaneous events count: those from the program's own show() and hide() calls, not
    // from the window system.
    if (view_ && owner_ && watched == owner_->window() && !event->spontaneous()) {
        if (event->type() == QEvent::Hide && view_->isVisible()) {
            // Remembers that the picker hid the view, so only a view that was visible comes back.
            hiddenWithOwner_ = true;
            view_->hide();
        } else if (event->type() == QEvent::Show && hiddenWithOwner_) {
            hiddenWithOwner_ = false;
            // After the window itself is mapped: a view mapped first is
            // taken by the window manager for one of no window.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    // By the time this queued call runs, the workbook may have been closed or the
                    // window hidden again, so both are checked anew.
                    if (isOpen() && owner_ && owner_->window()->isVisible()) {
                        view_->show();
                        view_->raise();
                    }
                },
                Qt::QueuedConnection);
        }
    }
    // The event is passed on, never consumed.
    return QObject::eventFilter(watched, event);
}

void SheetPicker::load(const QString& path)
{
    SheetView* view = ensureView();
    try {
        view->openWorkbook(path);
    } catch (const SheetError&) {
        // After close() no workbook is open and the view is hidden; the error then goes on to the
        // caller.
        close();
        throw;
    }
    // The title is set only once the workbook is open.
    view->setWindowTitle(QFileInfo(path).fileName());
}

void SheetPicker::show()
{
    // Nothing is shown before load() has made the view.
    if (!view_)
        return;
    // Once placed (here, by the user or by a kept placement) the view
    // stays where it is.
    if (!view_->isVisible() && !view_->testAttribute(Qt::WA_Moved))
        placeBesideOwner();
    view_->show();
    view_->raise();
    view_->activateWindow();
}

// The view stays above the owner's window, so it goes beside what the user
// works with there: beside a dialog, or beside the part of the main window
// that the owner shows.
void SheetPicker::placeBesideOwner()
{
    QWidget* window = owner_ ? owner_->window() : nullptr;
    const QScreen* screen = window ? window->screen() : view_->screen();
    // Without a window or screen the view keeps its geometry.
    if (!window || !screen)
        return;
    QRect keepClear = window->frameGeometry();
    // When the owner is a widget inside its window, only the part of it on the screen must stay
    // clear, e.g. one panel of the main window.
    if (owner_ != window) {
        const QRect shown = owner_->visibleRegion().boundingRect();
        // If none of the owner is visible, the whole window frame is kept clear.
        if (!shown.isEmpty())
            keepClear = QRect(owner_->mapToGlobal(shown.topLeft()), shown.size());
    }
    // The view gets the decorations its owner's window has.
    const QRect frame = window->frameGeometry();
    const QRect inner = window->geometry();
    // The decoration is the difference between frame and client area, e.g. a frame left at 100 and
    // a client left at 108 give a left margin of 8.
    const QMargins decoration(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                              frame.bottom() - inner.bottom());
    const QSize extra(decoration.left() + decoration.right(), decoration.top() + decoration.bottom());
    // PlaceBeside is given frame sizes, the view's size and its minimum both with the decoration
    // added; the margins come off again because setGeometry takes the client area.
    const QRect place = PlaceBeside(keepClear, screen->availableGeometry(), view_->size() + extra,
                                    QSize(kMinimumViewWidth, kMinimumViewHeight) + extra);
    view_->setGeometry(place.marginsRemoved(decoration));
}

void SheetPicker::open(const QString& path)
{
    load(path);
    show();
}

bool SheetPicker::openFromField(QLineEdit* pathField, const std::function<QString()>& askForFile,
                                const std::function<void(const QString&)>& error)
{
    QString path = pathField->text().trimmed();
    // A field that names no existing file makes the user choose one.
    if (!QFileInfo(path).isFile()) {
        path = askForFile ? askForFile() : QString();
        // Without askForFile, or when the choice is cancelled, nothing opens and the field keeps
        // its text.
        if (path.isEmpty())
            return false;
        // The chosen path goes into the field before opening, so it stays there even if opening
        // fails.
        pathField->setText(path);
    }
    // Opening errors are handed to guarded with the error callback; its result is returned.
    return guarded(error, [this, &path] { open(path); });
}

void SheetPicker::listSheets(QComboBox* list) const
{
    const QStringList names = sheetNames();
    list->clear();
    // With no workbook or no sheets the list gets the one item "Нет", so it is never left empty.
    list->addItems(names.isEmpty() ? QStringList{QStringLiteral("Нет")} : names);
}

void SheetPicker::close()
{
    // Cleared even without a view, so a later Show of the owner's window brings back no closed
    // view.
    hiddenWithOwner_ = false;
    if (!view_)
        return;
    view_->closeWorkbook();
    view_->hide();
}

// The queries below give empty or false results unless a view exists with a workbook loaded.
bool SheetPicker::isOpen() const { return view_ && view_->hasWorkbook(); }

QString SheetPicker::path() const { return isOpen() ? view_->path() : QString(); }

QStringList SheetPicker::sheetNames() const { return isOpen() ? view_->sheetNames() : QStringList(); }

bool SheetPicker::showSheet(int index) { return isOpen() && view_->showSheet(index); }

bool SheetPicker::showSheet(const QString& name) { return isOpen() && view_->showSheet(name); }

std::optional<PickedCell> SheetPicker::picked() const
{
    if (!isOpen())
        return std::nullopt;
    PickedCell cell = view_->currentCell();
    // The view may have no current cell.
    if (!cell.isValid())
        return std::nullopt;
    return cell;
}

ColumnPick SheetPicker::pickColumnUpTo(int lastColumn) const
{
    ColumnPick pick;
    // Without a workbook the ColumnPick comes back as it was constructed.
    if (!isOpen())
        return pick;
    const std::optional<PickedCell> cell = picked();
    if (!cell) {
        pick.outcome = ColumnPick::NoCell;
        return pick;
    }
    pick.cell = *cell;
    // A column past lastColumn is reported, not taken.
    pick.outcome = cell->column > lastColumn ? ColumnPick::BeyondLast : ColumnPick::Picked;
    return pick;
}

bool SheetPicker::pickColumn(QComboBox* choice) const
{
    // Item i of the list stands for column i, so the last column it can take is count - 1, e.g. 26
    // for 27 items, and never more than kPickLastColumn.
    const ColumnPick pick = pickColumnUpTo(std::min(kPickLastColumn, int(choice->count()) - 1));
    if (pick.outcome != ColumnPick::Picked)
        return false;
    choice->setCurrentIndex(pick.cell.column);
    return true;
}

bool SheetPicker::pickStartRow(QComboBox* startRow) const
{
    const std::optional<PickedCell> cell = picked();
    // Items 0 ... n-1 stand for rows 1 ... n, so row 5 selects item 4; a row beyond the list is
    // ignored.
    if (!cell || cell->row > startRow->count())
        return false;
    startRow->setCurrentIndex(cell->row - 1);
    return true;
}

QComboBox* makeColumnChoice(const QString& name, QWidget* parent)
{
    auto* list = new QComboBox(parent);
    list->setObjectName(name);
    list->addItems(columnChoiceItems());
    return list;
}

QComboBox* makeStartRowChoice(const QString& name, QWidget* parent)
{
    auto* list = new QComboBox(parent);
    list->setObjectName(name);
    for (int row = 1; row <= kPickStartRows; ++row)
        list->addItem(QString::number(row));
    list->setToolTip(QStringLiteral("Пропустить строки с \"шапкой\" прайс-листа"));
    return list;
}

QToolButton* makePickButton(const QString& name, QWidget* parent, const QString& hint)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(QStringLiteral("..."));
    // An empty hint gives the default one for picking a column.
    button->setToolTip(hint.isEmpty() ? QStringLiteral("Установить колонку выбранной ячейки") : hint);
    return button;
}

PickerRows::PickerRows(QWidget* parent, SheetPicker* picker)
    : parent_(parent), picker_(picker), grid_(new QGridLayout)
{
    // Only the field column stretches; caption and button keep their own width.
    grid_->setColumnStretch(1, 1);
}

QLabel* PickerRows::add(const QString& caption, QWidget* field, QToolButton* pick)
{
    auto* label = new QLabel(caption, parent_);
    grid_->addWidget(label, row_, 0);
    grid_->addWidget(field, row_, 1);
    if (pick)
        grid_->addWidget(pick, row_, 2);
    // Each add takes the next grid row.
    ++row_;
    return label;
}

QComboBox* PickerRows::addColumn(const QString& caption, const QString& listName, const QString& buttonName,
                                 const std::function<void()>& afterPick)
{
    return addColumn(MappingRow{caption, listName, buttonName, QString()}, afterPick);
}

QComboBox* PickerRows::addColumn(const MappingRow& row, const std::function<void()>& afterPick)
{
    QComboBox* list = makeColumnChoice(row.listName, parent_);
    QToolButton* pick = makePickButton(row.pickName, parent_);
    add(row.caption, list, pick);
    SheetPicker* picker = picker_;
    // The connection goes with the list; afterPick runs after every click, whether or not a column
    // was taken.
    QObject::connect(pick, &QToolButton::clicked, list, [picker, list, afterPick] {
        picker->pickColumn(list);
        if (afterPick)
            afterPick();
    });
    return list;
}

QComboBox* PickerRows::addStartRow(const QString& caption, const QString& listName, const QString& buttonName)
{
    QComboBox* list = makeStartRowChoice(listName, parent_);
    QToolButton* pick = makePickButton(buttonName, parent_, QStringLiteral("Установить строку выбранной ячейки"));
    add(caption, list, pick);
    SheetPicker* picker = picker_;
    // The same wiring for the start row, without a follow-up callback.
    QObject::connect(pick, &QToolButton::clicked, list, [picker, list] { picker->pickStartRow(list); });
    return list;
}

} // namespace velmora::sheet
