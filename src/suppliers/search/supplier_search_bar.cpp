/*
 * Turns the find box, the "Найти" button, the three field radio buttons and CheckBox_FindUp into
 * calls on GoodsSearchController. Typing restarts a single-shot pause timer, and the search runs
 * when it fires; Enter, the button and leaving the box stop that timer and search at once. Each
 * action runs through guarded with report_. The field choice and the checkbox are written to the
 * settings store when one is set, and restoreSettings reads them back. The bar lays itself out in
 * one row or two, depending on whether its width reaches oneRowWidth.
 */
#include "supplier_search_bar.h"

#include "goods_search_controller.h"

#include "platform/widgets/guarded.h"
#include "storage/settings_store.h"

#include <QCheckBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>

#include <algorithm>

namespace velmora::search {

SupplierSearchBar::SupplierSearchBar(GoodsSearchController& controller, QWidget* parent)
    : QWidget(parent), controller_(controller)
{
    Edit_Find = new QLineEdit(this);
    Edit_Find->setObjectName(QStringLiteral("Edit_Find"));
    Edit_Find->setPlaceholderText(kFindPlaceholder);
    // The filter lets eventFilter see mouse presses and focus changes on the box.
    Edit_Find->installEventFilter(this);
    RadioButton_TovarName = new QRadioButton(QStringLiteral("Искать в Названии"), this);
    RadioButton_TovarName->setObjectName(QStringLiteral("RadioButton_TovarName"));
    RadioButton_TovarName->setChecked(true);
    RadioButton_TovarArt = new QRadioButton(QStringLiteral("Искать в Артикуле"), this);
    RadioButton_TovarArt->setObjectName(QStringLiteral("RadioButton_TovarArt"));
    RadioButton_TovarAll = new QRadioButton(QStringLiteral("Во всех полях "), this);
    RadioButton_TovarAll->setObjectName(QStringLiteral("RadioButton_TovarAll"));
    CheckBox_FindUp = new QCheckBox(QStringLiteral("Искать при вводе значения"), this);
    CheckBox_FindUp->setObjectName(QStringLiteral("CheckBox_FindUp"));
    CheckBox_FindUp->setChecked(true);
    ToolButton_Find = new QToolButton(this);
    ToolButton_Find->setObjectName(QStringLiteral("ToolButton_Find"));
    ToolButton_Find->setText(QStringLiteral("Найти"));
    ToolButton_Find->setToolTip(QStringLiteral("Найти товары"));

    fieldChoice_ = new QHBoxLayout;
    fieldChoice_->setContentsMargins(0, 0, 0, 0);
    for (QRadioButton* button : {RadioButton_TovarName, RadioButton_TovarArt, RadioButton_TovarAll})
        fieldChoice_->addWidget(button);
    layout_ = new QGridLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setVerticalSpacing(2);
    layout_->setColumnStretch(0, 1);
    layout_->addWidget(Edit_Find, 0, 0);
    layout_->addWidget(ToolButton_Find, 0, 1);
    // Starts in one row. resizeEvent re-arranges once the bar has its real width.
    arrange(true);

    typingPause_.setSingleShot(true);
    typingPause_.setInterval(kTypingPauseMs);
    // The search takes the box's text when the timer fires, not when the key was typed.
    connect(&typingPause_, &QTimer::timeout, this,
            [this] { guarded(report_, [this] { controller_.search(findText()); }); });
    connect(Edit_Find, &QLineEdit::textChanged, this, &SupplierSearchBar::Edit_FindChange);
    connect(Edit_Find, &QLineEdit::returnPressed, this, &SupplierSearchBar::Edit_FindEnter);
    connect(ToolButton_Find, &QToolButton::clicked, this, &SupplierSearchBar::ToolButton_FindClick);
    // All three buttons share one slot, which reads the checked one through field().
    for (QRadioButton* button : {RadioButton_TovarName, RadioButton_TovarArt, RadioButton_TovarAll})
        connect(button, &QRadioButton::clicked, this, &SupplierSearchBar::RadioButton_TovarNameClick);
    connect(CheckBox_FindUp, &QCheckBox::clicked, this, &SupplierSearchBar::CheckBox_FindUpClick);
    // The controller learns the field before any search. That is Name here, since its button
    // starts checked.
    controller_.setField(field());
}

int SupplierSearchBar::oneRowWidth() const
{
    // Four items in a row need three gaps. For example, edit 100, button 50, choice 300, checkbox
    // 200 and spacing 6 give 668.
    const int spacing = layout_->horizontalSpacing();
    return Edit_Find->minimumSizeHint().width() + ToolButton_Find->sizeHint().width()
        + fieldChoice_->minimumSize().width() + CheckBox_FindUp->sizeHint().width() + 3 * spacing;
}

int SupplierSearchBar::twoRowWidth() const
{
    const int spacing = layout_->horizontalSpacing();
    // The second row holds only the field choice, so the wider of the two rows decides.
    const int findRow = Edit_Find->minimumSizeHint().width() + ToolButton_Find->sizeHint().width()
        + CheckBox_FindUp->sizeHint().width() + 2 * spacing;
    return std::max(findRow, fieldChoice_->minimumSize().width());
}

QSize SupplierSearchBar::minimumSizeHint() const
{
    // The bar may shrink to its two-row width but no narrower. The height is QWidget's own.
    return QSize(twoRowWidth(), QWidget::minimumSizeHint().height());
}

void SupplierSearchBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrange(width() >= oneRowWidth());
}

// One row: the field, "Найти", the field choice, CheckBox_FindUp; two: the
// field choice under the others.
void SupplierSearchBar::arrange(bool oneRow)
{
    const int rows = oneRow ? 1 : 2;
    // Without this check, every resize would tear the layout down and rebuild it.
    if (rows == rows_)
        return;
    rows_ = rows;
    layout_->removeWidget(CheckBox_FindUp);
    layout_->removeItem(fieldChoice_);
    // removeItem leaves fieldChoice_ parented to layout_. Qt refuses to add a layout that already
    // has a parent, so the parent is cleared first.
    fieldChoice_->setParent(nullptr); // to be added again
    if (oneRow) {
        layout_->addLayout(fieldChoice_, 0, 2);
        layout_->addWidget(CheckBox_FindUp, 0, 3);
    } else {
        layout_->addWidget(CheckBox_FindUp, 0, 2);
        // The field choice spans columns 0 to 2 of the second row, kept to the left.
        layout_->addLayout(fieldChoice_, 1, 0, 1, 3, Qt::AlignLeft);
    }
    // The parent layout must ask again for the size hints, which changed with the row count.
    updateGeometry();
}

void SupplierSearchBar::restoreSettings()
{
    if (!settings_)
        return;
    CheckBox_FindUp->setChecked(settings_->readBoolean(QStringLiteral("CheckBox_FindUp"), QStringLiteral("0")));
    // The buttons are auto-exclusive, so the last one stored true wins. If both Name and All were
    // stored true, All ends up checked.
    for (QRadioButton* button : {RadioButton_TovarArt, RadioButton_TovarName, RadioButton_TovarAll}) {
        if (settings_->readBoolean(button->objectName(), QStringLiteral("-1")))
            button->setChecked(true);
    }
    controller_.setField(field());
}

QString SupplierSearchBar::findText() const { return Edit_Find->text(); }

SearchField SupplierSearchBar::field() const
{
    if (RadioButton_TovarArt->isChecked())
        return SearchField::Article;
    if (RadioButton_TovarAll->isChecked())
        return SearchField::All;
    return SearchField::Name;
}

void SupplierSearchBar::Edit_FindChange()
{
    // Each keystroke restarts the timer and pushes the search back by kTypingPauseMs. With the box
    // unchecked, typing alone never searches.
    if (CheckBox_FindUp->isChecked())
        typingPause_.start();
}

void SupplierSearchBar::Edit_FindClick()
{
    // The placeholder is drawn, never held as text: nothing to clear.
    emit hideCardRequested();
}

void SupplierSearchBar::Edit_FindExit()
{
    guarded(report_, [&] {
        // Stopping the pending timer keeps the same text from being searched a second time.
        typingPause_.stop();
        controller_.search(findText());
        emit hideCardRequested();
    });
}

void SupplierSearchBar::Edit_FindEnter()
{
    guarded(report_, [&] {
        typingPause_.stop();
        controller_.searchAgain(findText());
        emit focusGridRequested();
    });
}

void SupplierSearchBar::ToolButton_FindClick()
{
    guarded(report_, [&] {
        typingPause_.stop();
        controller_.searchAgain(findText());
    });
}

void SupplierSearchBar::RadioButton_TovarNameClick()
{
    guarded(report_, [&] {
        controller_.setField(field());
        controller_.searchAgain(findText());
        // All three states are written, so every stored key matches what the buttons show.
        writeBoolean(QStringLiteral("RadioButton_TovarName"), RadioButton_TovarName->isChecked());
        writeBoolean(QStringLiteral("RadioButton_TovarArt"), RadioButton_TovarArt->isChecked());
        writeBoolean(QStringLiteral("RadioButton_TovarAll"), RadioButton_TovarAll->isChecked());
    });
}

void SupplierSearchBar::CheckBox_FindUpClick()
{
    guarded(report_, [&] {
        writeBoolean(QStringLiteral("CheckBox_FindUp"), CheckBox_FindUp->isChecked());
    });
}

void SupplierSearchBar::writeBoolean(const QString& name, bool value)
{
    if (settings_)
        settings_->write(name, QStringLiteral("TypeBoolean"), value ? QStringLiteral("-1") : QStringLiteral("0"));
}

bool SupplierSearchBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Edit_Find) {
        if (event->type() == QEvent::MouseButtonPress)
            Edit_FindClick();
        else if (event->type() == QEvent::FocusOut) {
            // Leaving the box for another control, not the window losing
            // the focus (or closing).
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            // A focus-out from switching windows or opening a pop-up does not search or hide the
            // card. Only moving to another control does.
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                Edit_FindExit();
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace velmora::search
