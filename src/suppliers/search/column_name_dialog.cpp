/*
 * Lets the user rename a grid column's title. columnTitleSettingOf turns a title label's name into
 * the setting that holds its title, prepare fills the dialog with the caption and that setting,
 * and the button writes the typed title under the setting, closing the dialog only when the write
 * does not fail.
 */
#include "column_name_dialog.h"

#include "goods_columns.h"

#include "platform/widgets/guarded.h"
#include "storage/settings_store.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora::search {

QString columnTitleSettingOf(const QString& labelName)
{
    const QString prefix = QStringLiteral("Label_");
    // Example: "Label_art" becomes "Column_art_Name", which is returned only when
    // columnTitleSettings lists it.
    if (!labelName.startsWith(prefix))
        return QString();
    const QString setting = QStringLiteral("Column_") + labelName.mid(prefix.size()) + QStringLiteral("_Name");
    for (const ColumnTitleSetting& s : columnTitleSettings()) {
        if (s.name == setting)
            return setting;
    }
    return QString();
}

Form_Column_Name::Form_Column_Name(SettingsStore& orderSettings, QWidget* parent)
    : QDialog(parent), settings_(orderSettings)
{
    setObjectName(QStringLiteral("Form_Column_Name"));
    setWindowTitle(QStringLiteral("Переименовать"));
    Edit_Column_Name = new QLineEdit(this);
    Edit_Column_Name->setObjectName(QStringLiteral("Edit_Column_Name"));
    Edit_Name_Param = new QLineEdit(this);
    Edit_Name_Param->setObjectName(QStringLiteral("Edit_Name_Param"));
    // The hidden edit carries the setting name from prepare to the button's click.
    Edit_Name_Param->hide();
    auto* button = new QPushButton(QStringLiteral("Переименовать"), this);
    button->setObjectName(QStringLiteral("Button_Column_Name"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Edit_Column_Name);
    layout->addWidget(Edit_Name_Param);
    layout->addWidget(button);
    connect(button, &QPushButton::clicked, this, &Form_Column_Name::Button_Column_NameClick);
}

void Form_Column_Name::prepare(const QString& caption, const QString& settingName)
{
    Edit_Column_Name->setText(caption);
    Edit_Name_Param->setText(settingName);
}

void Form_Column_Name::Button_Column_NameClick()
{
    // Not stored, the window stays open with the name typed.
    if (guarded(messages_, [this] {
            // With no setting name, nothing is written, yet the dialog still closes.
            if (!Edit_Name_Param->text().isEmpty())
                settings_.write(Edit_Name_Param->text(), QStringLiteral("TypeText"), Edit_Column_Name->text());
        }))
        accept();
}

} // namespace velmora::search
