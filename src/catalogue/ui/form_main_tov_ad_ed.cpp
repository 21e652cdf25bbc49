/*
 * Edits one good's card in a dialog that stays on top. showCard fills the fields from a
 * CardOpening and shows the window centred; OK reads the fields back and hands them, the opening
 * and today's day number to saveCard, and only on success emits goodSaved and closes. The extra
 * fields sit in a box that the "Еще" button shows or hides, and the button's caption is the only
 * record of which way it is. The super price box fixes the markup at zero, and clearing it
 * restores the group's markup. Errors reach messages_ through guarded.
 */
#include "form_main_tov_ad_ed.h"

#include "ui_form_main_tov_ad_ed.h"

#include "platform/db/day_numbers.h"
#include "platform/widgets/guarded.h"
#include "storage/settings_store.h"
#include "storage/value_helpers.h"

#include <QScreen>

namespace velmora::catalogue {

namespace {

// Dialog heights with the details box hidden and shown; setDetailsShown switches between them and
// keeps the width.
constexpr int kShortHeight = 200;
constexpr int kTallHeight = 340;
// These captions are compared by value to tell whether the details are shown, so the button's text
// should change only through setDetailsShown.
const QString kMore = QStringLiteral("Еще >>");
const QString kLess = QStringLiteral("Еще <<");

} // namespace

Form_MainTovAdEd::Form_MainTovAdEd(db::Connection& priceDb, QWidget* parent)
    : QDialog(parent), priceDb_(priceDb), ui(std::make_unique<Ui::Form_MainTovAdEd>())
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    // Kept as a function so that the day number passed to saveCard is read at the moment of
    // saving, not when the dialog is built.
    today_ = [] { return db::dayNumber(QDate::currentDate()); };
    connect(ui->Button_AdEdOk, &QPushButton::clicked, this, &Form_MainTovAdEd::Button_AdEdOkClick);
    connect(ui->Button_AdEdCancel, &QPushButton::clicked, this, &QDialog::close);
    connect(ui->Button_AdEdMore, &QPushButton::clicked, this, &Form_MainTovAdEd::Button_AdEdMoreClick);
    connect(ui->CheckBox_SuperPrice, &QCheckBox::clicked, this, &Form_MainTovAdEd::CheckBox_SuperPriceClick);
    setDetailsShown(false);
}

Form_MainTovAdEd::~Form_MainTovAdEd() = default;

void Form_MainTovAdEd::setDetailsShown(bool shown)
{
    ui->Button_AdEdMore->setText(shown ? kLess : kMore);
    ui->GroupBox_AdEdMore->setVisible(shown);
    resize(width(), shown ? kTallHeight : kShortHeight);
}

// The "Еще >>" caption means the box is hidden now, so a click shows it; "Еще <<" means it is
// shown, so a click hides it.
void Form_MainTovAdEd::Button_AdEdMoreClick() { setDetailsShown(ui->Button_AdEdMore->text() == kMore); }

void Form_MainTovAdEd::CheckBox_SuperPriceClick()
{
    const bool fixed = ui->CheckBox_SuperPrice->isChecked();
    // Checking the box sets the markup to zero and locks it. Clearing it restores the group markup
    // of the last opened card, not the value typed before.
    ui->Edit_AdEdNacen->setValue(fixed ? 0 : opening_.groupNacen);
    ui->Edit_AdEdNacen->setEnabled(!fixed);
}

void Form_MainTovAdEd::showCard(const CardOpening& opening)
{
    // The whole opening is kept because both the super price box and the save need it after the
    // card is shown.
    opening_ = opening;
    const CardFields& f = opening.fields;
    ui->Edit_AdEdKategor->setText(opening.groupName);
    ui->Edit_AdEdArt->setText(f.art);
    ui->Edit_AdEdName->setText(f.tovar);
    // readFields parses this text back with parseDecimal, so the comma form must stay parseable.
    ui->Edit_AdEdPrice->setText(RoundedDecimalText(f.price, 4, u','));
    ui->Edit_AdEdNacen->setValue(f.nacen);
    ui->Edit_AdEdNacen->setEnabled(!f.superPrice);
    ui->Edit_AdEdGarant->setText(f.garant);
    ui->CheckBox_SuperPrice->setChecked(f.superPrice);
    ui->Edit_URL->setText(f.url);
    ui->Edit_Pictures->setText(f.pictures);
    ui->Edit_Comment->setText(f.comment);
    // Reapplies the current details state, so a reopened card keeps the box as the user left it,
    // while the height is set again.
    setDetailsShown(ui->Button_AdEdMore->text() == kLess);
    // Centres the frame on the screen's available area; with no screen the window stays where it
    // was.
    if (const QScreen* screen = this->screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    show();
    raise();
    activateWindow();
    ui->Edit_AdEdName->setFocus();
}

bool Form_MainTovAdEd::readFields(CardFields& fields) const
{
    fields.art = ui->Edit_AdEdArt->text();
    fields.tovar = ui->Edit_AdEdName->text();
    fields.nacen = ui->Edit_AdEdNacen->value();
    fields.garant = ui->Edit_AdEdGarant->text();
    fields.superPrice = ui->CheckBox_SuperPrice->isChecked();
    fields.url = ui->Edit_URL->text();
    fields.pictures = ui->Edit_Pictures->text();
    fields.comment = ui->Edit_Comment->text();
    // Only the price can fail. A failed parse is reported by guarded and gives false, so nothing
    // is saved. A blank or whitespace-only price counts as 0.
    return guarded(messages_, [&] {
        const QString price = ui->Edit_AdEdPrice->text();
        fields.price = price.trimmed().isEmpty() ? 0 : parseDecimal(price);
    });
}

void Form_MainTovAdEd::Button_AdEdOkClick()
{
    CardFields fields;
    if (!readFields(fields))
        return;
    CardSaving saved;
    // A database error stops here and leaves the dialog open. A refusal by saveCard instead comes
    // back as saved == false with its message.
    if (!guarded(messages_, [&] { saved = saveCard(priceDb_, opening_, fields, today_()); }))
        return;
    if (!saved.saved) {
        if (messages_)
            messages_(saved.message);
        return;
    }
    // Only a successful save emits the code and closes; every other path keeps the dialog open
    // with the typed values.
    emit goodSaved(saved.code);
    close();
}

} // namespace velmora::catalogue
