/*
 * A page widget that lists the items of one ItemTable through ItemListModel, with a filter bar
 * above the grid and commands below it: the Remainder table gets send-to-trash and
 * add-to-correspondences buttons plus a context menu, and any other table gets an erase button.
 * Every slot runs inside guarded(dialogs_.message, ...), and after a database command it reopens
 * the list with its last query through openList, which puts the current row back near a kept key.
 * anchor_ holds the key of the item ticked last, set from the model's itemTicked signal, and
 * anchorAfterCurrent turns it into that kept key. toggle_ decides whether the next select-all
 * ticks or unticks.
 */
#include "item_list_page.h"

#include "item_list_model.h"
#include "remainder_move.h"

#include "platform/widgets/guarded.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace velmora::catalogue {
namespace {

// The names of one page's controls.
struct PageNames {
    const char* grid;
    const char* counter;
    const char* filter;
    const char* suppliers;
    const char* filterButton;
    const char* allButton;
    const char* selectAllButton;
};

// Object names for the page of ItemTable::Remainder; kTrashNames serves every other table, chosen
// in the constructor.
constexpr PageNames kRemainderNames{"DBCtrlGrid_Ostatok",        "Label_OstatokVsego",    "Edit_OstatokFilter",
                                    "ComboBox_Ost",              "SpeedButton_OstatokFilter", "SpeedButton_OstatokAll",
                                    "SpeedButton_SelectAllOst"};
constexpr PageNames kTrashNames{"DBCtrlGrid_Musor",        "Label_MusorVsego",     "Edit_MusorFilter",
                                "ComboBox_Musor",          "SpeedButton_MusorFilter", "SpeedButton_MusorAll",
                                "SpeedButton_SelectAllMusor"};

// The same UTF-8 text serves as both the label and the tooltip.
QToolButton* toolButton(QWidget* parent, const char* name, const char* text)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setText(QString::fromUtf8(text));
    button->setToolTip(QString::fromUtf8(text));
    return button;
}

QPushButton* pushButton(QWidget* parent, const char* name, const char* text)
{
    auto* button = new QPushButton(QString::fromUtf8(text), parent);
    button->setObjectName(QLatin1String(name));
    return button;
}

} // namespace

ItemListPage::ItemListPage(db::Connection& priceDb, ItemTable table, ItemPageDialogs dialogs, QWidget* parent)
    : QWidget(parent), priceDb_(priceDb), table_(table), dialogs_(std::move(dialogs))
{
    const bool remainder = table == ItemTable::Remainder;
    const PageNames& names = remainder ? kRemainderNames : kTrashNames;
    setObjectName(remainder ? QStringLiteral("Panel_Ostatok") : QStringLiteral("Panel_Musor"));

    auto* bar = new QHBoxLayout;
    filter_ = new QLineEdit(this);
    filter_->setObjectName(QLatin1String(names.filter));
    suppliers_ = new QComboBox(this);
    suppliers_->setObjectName(QLatin1String(names.suppliers));
    suppliers_->setToolTip(QStringLiteral("Отобрать товары по выбранному поставщику"));
    suppliers_->setMinimumContentsLength(20);
    QToolButton* filterButton = toolButton(this, names.filterButton, "Отобрать данные");
    QToolButton* allButton = toolButton(this, names.allButton, "Отменить отбор");
    QToolButton* selectAll = toolButton(this, names.selectAllButton, "Отметить (снять отметку) для всех товаров");
    counter_ = new QLabel(this);
    counter_->setObjectName(QLatin1String(names.counter));
    bar->addWidget(filter_, 1);
    bar->addWidget(suppliers_);
    bar->addWidget(filterButton);
    bar->addWidget(allButton);
    bar->addWidget(selectAll);
    bar->addWidget(counter_);

    model_ = new ItemListModel(priceDb_, this);
    grid_ = new QTableView(this);
    grid_->setObjectName(QLatin1String(names.grid));
    grid_->setModel(model_);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->verticalHeader()->hide();
    // Row height is the font height plus 6 pixels of padding, so rows stay compact whatever the
    // font.
    grid_->verticalHeader()->setDefaultSectionSize(grid_->fontMetrics().height() + 6);
    // Column 1 takes the spare width; openList also puts the current index in this column, so the
    // model needs at least two columns.
    grid_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);

    auto* commands = new QHBoxLayout;
    commands->addStretch();
    // Only the Remainder page gets these two commands and the context menu; the menu's one action
    // runs the same slot as the add-to-correspondences button.
    if (remainder) {
        QPushButton* toTrash = pushButton(this, "Button_OstatokMusor", "Отправить указанные товары в мусорный бак");
        QPushButton* toGood = pushButton(this, "Button_AddOstSootv", "Добавить в таблицу соответствий");
        commands->addWidget(toTrash);
        commands->addWidget(toGood);
        connect(toTrash, &QPushButton::clicked, this, &ItemListPage::Button_OstatokMusorClick);
        connect(toGood, &QPushButton::clicked, this, &ItemListPage::Button_AddOstSootvClick);
        popup_ = new QMenu(this);
        popup_->setObjectName(QStringLiteral("PopupMenu_Ostatok"));
        QAction* move = popup_->addAction(QStringLiteral("Переместить товар в таблицу соответсвий"));
        move->setObjectName(QStringLiteral("AddOstSootv"));
        connect(move, &QAction::triggered, this, &ItemListPage::Button_AddOstSootvClick);
        grid_->setContextMenuPolicy(Qt::CustomContextMenu);
        // The request point is in viewport coordinates, so it is mapped from the viewport, not the
        // grid, to place the menu under the cursor.
        connect(grid_, &QWidget::customContextMenuRequested, this,
                [this](const QPoint& at) { popup_->popup(grid_->viewport()->mapToGlobal(at)); });
    } else {
        QPushButton* erase = pushButton(this, "Button_MusorErase", "Уничтожить товар");
        commands->addWidget(erase);
        connect(erase, &QPushButton::clicked, this, &ItemListPage::Button_MusorEraseClick);
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addLayout(bar);
    layout->addWidget(grid_, 1);
    layout->addLayout(commands);

    connect(filterButton, &QToolButton::clicked, this, &ItemListPage::FilterClick);
    connect(filter_, &QLineEdit::returnPressed, this, &ItemListPage::FilterClick);
    // Choosing a supplier refilters at once, as do Enter in the text field and the filter button.
    connect(suppliers_, &QComboBox::activated, this, &ItemListPage::FilterClick);
    connect(allButton, &QToolButton::clicked, this, &ItemListPage::AllClick);
    connect(selectAll, &QToolButton::clicked, this, &ItemListPage::SelectAllClick);
    // Remembers the item ticked last; anchorAfterCurrent prefers it over the current row.
    connect(model_, &ItemListModel::itemTicked, this, [this](qint64 key) { anchor_ = key; });
}

ItemListPage::~ItemListPage() = default;

// Without a confirm callback every question counts as declined, so commands that ask do nothing.
bool ItemListPage::ask(const QString& text) const { return dialogs_.confirm && dialogs_.confirm(text); }

// Reopens the model on a fresh ItemList, refreshes the counter and restores a current row: the row
// holding keepKey if it is still listed, else the old row index clamped into range. Example: old
// row 7 and a new list of 5 rows gives row 4; no current row (-1) gives row 0. An empty list
// leaves no current row.
void ItemListPage::openList(const ItemListQuery& query, qint64 keepKey)
{
    const int oldRow = grid_->currentIndex().row();
    model_->setList(ItemList(priceDb_, query));
    showCounter();
    const qint64 size = model_->list().size();
    if (size == 0)
        return;
    qint64 row = keepKey ? model_->list().rowOf(keepKey) : -1;
    if (row < 0)
        row = std::clamp<qint64>(oldRow, 0, size - 1); // the anchor left: the nearest row
    grid_->setCurrentIndex(model_->index(int(row), 1));
}

void ItemListPage::showCounter()
{
    // Shows the listed count beside the table's total count from the database.
    counter_->setText(itemCounterText(model_->list().size(), countItems(priceDb_, table_)));
}

// Starts from the row of anchor_ when one is set, else from the current row. Example: an anchor at
// row 3 gives the key of row 4; when row 3 is last, keyAt(4) gives 0 and the key of row 3 itself
// is returned.
qint64 ItemListPage::anchorAfterCurrent()
{
    // The position to come back to: the row after the item ticked last.
    const qint64 row = anchor_ ? model_->list().rowOf(anchor_) : grid_->currentIndex().row();
    const qint64 next = model_->keyAt(int(row + 1));
    return next ? next : model_->keyAt(int(row));
}

void ItemListPage::showPage()
{
    guarded(dialogs_.message, [&] {
        // Ticks left from an earlier visit are dropped before the list opens.
        clearItemTicks(priceDb_, table_);
        openList(shownItems(table_), 0);
        // Filled only while empty, so a later showPage keeps the supplier already chosen.
        if (suppliers_->count() == 0) {
            suppliers_->addItems(supplierChoice(priceDb_));
            suppliers_->setCurrentIndex(0);
        }
        // A fresh list has no ticks, so the next select-all ticks.
        toggle_ = false;
    });
}

void ItemListPage::FilterClick()
{
    guarded(dialogs_.message, [&] {
        clearItemTicks(priceDb_, table_);
        // Index 0 stands for all suppliers, so it and no selection both pass allSuppliersEntry()
        // rather than the combo's text.
        const QString supplier = suppliers_->currentIndex() > 0 ? suppliers_->currentText() : allSuppliersEntry();
        openList(filteredItems(table_, filter_->text(), supplier), 0);
    });
}

void ItemListPage::AllClick()
{
    guarded(dialogs_.message, [&] {
        clearItemTicks(priceDb_, table_);
        filter_->clear();
        if (suppliers_->count() > 0)
            suppliers_->setCurrentIndex(0);
        openList(allItemsAfterCancel(table_), 0);
    });
}

void ItemListPage::SelectAllClick()
{
    guarded(dialogs_.message, [&] {
        if (!model_->list().isOpen())
            return;
        // With toggle_ false every item is ticked, with it true every item is unticked; reread
        // makes the grid show the new ticks, then the flag flips for the next click.
        model_->list().tickAll(!toggle_);
        model_->reread();
        toggle_ = !toggle_;
    });
}

void ItemListPage::Button_OstatokMusorClick()
{
    guarded(dialogs_.message, [&] {
        // The key to return to is taken before the send, since the ticked rows leave the list; it
        // becomes anchor_ so the next command starts there too.
        const qint64 keep = anchorAfterCurrent();
        sendTickedItemsToTrash(priceDb_);
        anchor_ = keep;
        openList(model_->list().query(), keep);
        toggle_ = false;
    });
}

void ItemListPage::Button_AddOstSootvClick()
{
    guarded(dialogs_.message, [&] {
        const qint64 keep = anchorAfterCurrent();
        const MoveResult result = moveTickedItemsWithQuestion(
            priceDb_, good_, [this](const QString& text) { return ask(text); },
            [this](const QString& text) {
                if (dialogs_.message)
                    dialogs_.message(text);
            });
        // When good_ is 0 after the move, the list stays as it was and no signal goes out.
        if (good_ == 0)
            return;
        anchor_ = keep;
        clearItemTicks(priceDb_, table_);
        openList(model_->list().query(), keep);
        toggle_ = false;
        // Listeners hear of the change only when at least one item was moved.
        if (result.moved > 0)
            emit correspondencesChanged(good_);
    });
}

void ItemListPage::Button_MusorEraseClick()
{
    guarded(dialogs_.message, [&] {
        // Declining, or having no confirm callback, leaves the trash untouched.
        if (!ask(QStringLiteral("Удалить выбранные товары из мусорного бака ?")))
            return;
        eraseTickedTrashItems(priceDb_);
        openList(model_->list().query(), 0);
        toggle_ = false;
    });
}

void ItemListPage::EmptyTrashClick()
{
    guarded(dialogs_.message, [&] {
        if (!ask(QStringLiteral("Удалить все товары из мусорного бака ?")))
            return;
        emptyTrash(priceDb_);
        // With no list open there is nothing to reopen, so only the counter is refreshed to show
        // the emptied table.
        if (model_->list().isOpen())
            openList(model_->list().query(), 0);
        else
            showCounter();
    });
}

} // namespace velmora::catalogue
