/*
 * A dialog that keeps the list of priority brands in the price database. Each time the program
 * shows it, it makes sure the brand table exists, lists the brands in a one-column grid and fills
 * a combo with the maker texts loaded from price lists. Add stores the chosen maker as a priority
 * brand, and a double-click on a row asks, through the ask_ callback, before deleting it. After
 * each change the grid is reread with a chosen brand selected and priorityBrandsChanged is
 * emitted; errors and refusals reach the user through the messages_ callback.
 */
#include "suppliers/brands/form_brend_priory.h"

#include "platform/widgets/guarded.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QShowEvent>
#include <QTableWidget>
#include <QVBoxLayout>

namespace velmora::brands {

Form_BrendPriory::Form_BrendPriory(db::Connection& priceDb, QWidget* parent) : QDialog(parent), priceDb_(priceDb)
{
    setObjectName(QStringLiteral("Form_BrendPriory"));
    setWindowTitle(QStringLiteral("установка приоритетных брендов"));
    auto* top = new QVBoxLayout(this);
    DBGrid_BrendPriory = new QTableWidget(0, 1);
    DBGrid_BrendPriory->setObjectName(QStringLiteral("DBGrid_BrendPriory"));
    DBGrid_BrendPriory->setHorizontalHeaderLabels({QStringLiteral("Бренд")});
    // The grid is read-only; brands change only through Add and the double-click.
    DBGrid_BrendPriory->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid_BrendPriory->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid_BrendPriory->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid_BrendPriory->verticalHeader()->hide();
    DBGrid_BrendPriory->horizontalHeader()->setStretchLastSection(true);
    top->addWidget(DBGrid_BrendPriory);
    auto* add = new QHBoxLayout;
    ComboBox_BrendPrioryNew = new QComboBox;
    ComboBox_BrendPrioryNew->setObjectName(QStringLiteral("ComboBox_BrendPrioryNew"));
    Button_BrendPrioryAdd = new QPushButton(QStringLiteral("Добавить"));
    Button_BrendPrioryAdd->setObjectName(QStringLiteral("Button_BrendPrioryAdd"));
    add->addWidget(ComboBox_BrendPrioryNew, 1);
    add->addWidget(Button_BrendPrioryAdd);
    top->addLayout(add);
    connect(Button_BrendPrioryAdd, &QPushButton::clicked, this, &Form_BrendPriory::Button_BrendPrioryAddClick);
    connect(DBGrid_BrendPriory, &QTableWidget::cellDoubleClicked, this, &Form_BrendPriory::DBGrid_BrendPrioryDblClick);
}

Form_BrendPriory::~Form_BrendPriory() = default;

void Form_BrendPriory::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, such as a restore after minimizing;
    // only the program's own show rereads the lists.
    if (!event->spontaneous())
        FormShow();
}

void Form_BrendPriory::say(const QString& text) const
{
    // Without a messages_ callback the text is dropped.
    if (messages_)
        messages_(text);
}

void Form_BrendPriory::FormShow()
{
    guarded(messages_, [this] {
        // The table is ensured before any read so a database without it still opens the dialog.
        EnsurePriorityBrandTable(priceDb_);
        openList();
        const QStringList makers = ReadLoadedMakerTexts(priceDb_);
        ComboBox_BrendPrioryNew->clear();
        ComboBox_BrendPrioryNew->addItems(makers);
        // With no loaded makers nothing is current, which makes Add do nothing.
        ComboBox_BrendPrioryNew->setCurrentIndex(makers.isEmpty() ? -1 : 0);
    });
}

void Form_BrendPriory::openList(const QString& current)
{
    // brands_ stays parallel to the grid rows, so a row index leads to the brand's id for
    // deleting.
    brands_ = ReadPriorityBrands(priceDb_);
    DBGrid_BrendPriory->setRowCount(int(brands_.size()));
    int currentRow = brands_.isEmpty() ? -1 : 0;
    for (int r = 0; r < brands_.size(); ++r) {
        DBGrid_BrendPriory->setItem(r, 0, new QTableWidgetItem(brands_[r].name));
        // The name is matched without regard to case; with no match, or no name given, the first
        // row is selected.
        if (!current.isEmpty() && brands_[r].name.compare(current, Qt::CaseInsensitive) == 0)
            currentRow = r;
    }
    if (currentRow >= 0)
        DBGrid_BrendPriory->setCurrentCell(currentRow, 0);
}

void Form_BrendPriory::Button_BrendPrioryAddClick()
{
    const QString name = ComboBox_BrendPrioryNew->currentText();
    if (ComboBox_BrendPrioryNew->currentIndex() < 0 || name.isEmpty())
        return;
    guarded(messages_, [&] {
        // A non-empty text from AddPriorityBrand is shown to the user; the list is reread and the
        // signal emitted either way.
        const QString refusal = AddPriorityBrand(priceDb_, name);
        if (!refusal.isEmpty())
            say(refusal);
        openList(name);
        emit priorityBrandsChanged();
    });
}

void Form_BrendPriory::DBGrid_BrendPrioryDblClick()
{
    const int row = DBGrid_BrendPriory->currentRow();
    if (row < 0 || row >= brands_.size())
        return;
    // Only an explicit Yes deletes; closing the question keeps the brand.
    if (!ask_ || !ask_(DeletePriorityBrandQuestion(brands_[row].name)))
        return;
    guarded(messages_, [&] {
        // The following brand's name is taken before the delete so the selection moves to it;
        // deleting the last row leaves no name and the first row is selected.
        const QString next = row + 1 < brands_.size() ? brands_[row + 1].name : QString();
        DeletePriorityBrand(priceDb_, brands_[row].id);
        openList(next);
        emit priorityBrandsChanged();
    });
}

} // namespace velmora::brands
