/*
 * Deletes a supplier of the loading table or renames it, depending on the mode text given to
 * setMode: "DEL" deletes, and any other text renames. Each time the dialog is shown, prepare
 * refills the supplier list from priceDb in stored order with nothing selected and clears the new
 * name. The button acts on the chosen supplier, asking first before a delete. When the work goes
 * through, it emits suppliersChanged and closes the dialog with accept. Both prepare and the
 * button's work run through guarded with the message sink tell_.
 */
#include "form_postav_del.h"

#include "supplier_setup.h"

#include "platform/widgets/guarded.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora::catalogue {

Form_PostavDel::Form_PostavDel(db::Connection& priceDb, Question ask, MessageSink tell, QWidget* parent)
    : QDialog(parent), priceDb_(priceDb), ask_(std::move(ask)), tell_(std::move(tell))
{
    setObjectName(QStringLiteral("Form_PostavDel"));
    prompt_ = new QLabel(this);
    suppliers_ = new QComboBox(this);
    suppliers_->setObjectName(QStringLiteral("ComboBox_PostavDel"));
    newName_ = new QLineEdit(this);
    newName_->setObjectName(QStringLiteral("Edit_NewPostavshik"));
    button_ = new QPushButton(this);
    button_->setObjectName(QStringLiteral("Button_PostavDel"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(prompt_);
    layout->addWidget(suppliers_);
    layout->addWidget(newName_);
    layout->addWidget(button_);
    // Applies the stored mode_ once, so the texts, the default button and the new-name field match
    // it before the first show.
    setMode(mode_);
    connect(button_, &QPushButton::clicked, this, &Form_PostavDel::Button_PostavDelClick);
}

void Form_PostavDel::setMode(const QString& mode)
{
    mode_ = mode;
    // Only the exact text "DEL" deletes; any other text, including an empty one, gives the rename
    // layout.
    const bool deleting = mode == QLatin1String("DEL");
    setWindowTitle(deleting ? QStringLiteral("Удаление поставщика") : QStringLiteral("Изменение названия поставщика"));
    prompt_->setText(deleting ? QStringLiteral("Укажите удаляемого поставщика")
                              : QStringLiteral("Укажите старое и новое имя поставщика"));
    button_->setText(deleting ? QStringLiteral("Удалить поставщика !") : QStringLiteral("Переименовать !"));
    // Enter in the new name renames; deleting takes a press of the button.
    button_->setAutoDefault(!deleting);
    button_->setDefault(!deleting);
    newName_->setVisible(!deleting);
}

void Form_PostavDel::showEvent(QShowEvent* event)
{
    // The list is refilled before the base showEvent, so a supplier removed or renamed earlier
    // never lingers in it.
    guarded(tell_, [this] { prepare(); });
    QDialog::showEvent(event);
}

void Form_PostavDel::prepare()
{
    emit aboutToShow();
    suppliers_->clear();
    suppliers_->addItems(loadingSupplierNames(priceDb_, false));
    // With index -1 nothing is selected, so currentText stays empty and the button does nothing
    // until the user picks a supplier.
    suppliers_->setCurrentIndex(-1);
    newName_->clear();
}

void Form_PostavDel::Button_PostavDelClick()
{
    guarded(tell_, [&] {
        const QString supplier = suppliers_->currentText();
        if (supplier.isEmpty())
            return;
        if (mode_ == QLatin1String("DEL")) {
            // A missing question callback counts as No, so without ask_ nothing is ever deleted.
            if (!(ask_ && ask_(deleteSupplierQuestion())))
                return;
            deleteLoadingSupplier(priceDb_, supplier);
        } else if (renameLoadingSupplier(priceDb_, supplier, newName_->text().trimmed(), ask_, tell_)
                   == SupplierRename::Refused) {
            return;
        }
        emit suppliersChanged();
        accept();
    });
}

} // namespace velmora::catalogue
