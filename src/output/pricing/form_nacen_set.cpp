/*
 * Edits the markup percentage or the warranty text of one goods group, and can apply it to all the
 * group's subgroups too. Call setGroup before the dialog is shown. Each show clears the all-groups
 * box, shows the one editor the mode calls for, and fills it from the group's stored defaults. The
 * Set button writes the value, emits goodsChanged when the write succeeds and closes the dialog.
 * Errors from the database go to dialogs_.message rather than out of the Qt handlers.
 */
#include "form_nacen_set.h"

#include "ui_form_nacen_set.h"

#include "group_markups.h"

#include "catalogue/group_tree.h"
#include "catalogue/group_tree_walk.h"
#include "platform/widgets/guarded.h"

namespace velmora::output {

Form_NacenSet::Form_NacenSet(db::Connection& priceDb, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::Form_NacenSet>()), priceDb_(priceDb)
{
    ui->setupUi(this);
    connect(ui->Button_Set, &QPushButton::clicked, this, &Form_NacenSet::Button_SetClick);
}

Form_NacenSet::~Form_NacenSet() = default;

void Form_NacenSet::setGroup(qint64 groupCode, const QString& mode)
{
    group_ = groupCode;
    mode_ = mode;
}

void Form_NacenSet::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

void Form_NacenSet::FormShow()
{
    ui->CheckBox_AllGroup->setChecked(false);
    // Any mode other than warranty is treated as markup, so the percentage editor is the default.
    const bool markup = groupValueOfMode(mode_) != GroupValue::Warranty;
    ui->Label_Value->setText(markup ? QStringLiteral("Наценка в %") : QStringLiteral("Гарантия"));
    ui->SpinEdit_Nacen->setVisible(markup);
    ui->Edit_Garant->setVisible(!markup);
    guarded(dialogs_.message, [this] {
        const catalogue::GroupDefaults values = catalogue::groupDefaults(priceDb_, group_);
        ui->SpinEdit_Nacen->setValue(values.markup);
        ui->Edit_Garant->setText(values.warranty);
    });
}

void Form_NacenSet::Button_SetClick()
{
    guarded(dialogs_.message, [this] {
        std::vector<qint64> groups{group_};
        // The single-group list is replaced by the group with its subgroups, taken from a freshly
        // loaded tree.
        if (ui->CheckBox_AllGroup->isChecked())
            groups = catalogue::groupWithSubgroups(catalogue::loadGroupTree(priceDb_), group_);
        if (groupValueOfMode(mode_) == GroupValue::Warranty)
            setGroupWarranty(priceDb_, groups, ui->Edit_Garant->text());
        else
            setGroupMarkup(priceDb_, groups, ui->SpinEdit_Nacen->value());
        // This is reached only when the write did not throw, so listeners are not told of a change
        // that failed.
        emit goodsChanged();
    });
    // This is outside the guarded block, so the dialog closes even after a failed write.
    close();
}

} // namespace velmora::output
