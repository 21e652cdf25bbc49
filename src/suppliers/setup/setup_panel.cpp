/*
 * Shows a column of four buttons that import price-list settings from an ini file, export them to
 * a chosen folder, pick the price database, or close. The real work is done by the callbacks in
 * Actions, which the owner supplies; the constructor only fills in default file and folder dialogs
 * where a chooser is missing. The path of the last accepted ini file is stored in the order
 * database's settings as FileIni_Path and shown as the hint of the import and export buttons.
 * Import, database choice and close all end in hidePanel, which emits hideRequested and hides the
 * nearest ancestor named Panel_Setup.
 */
#include "suppliers/setup/setup_panel.h"

#include "platform/files/ini_file.h"
#include "platform/widgets/guarded.h"
#include "storage/settings_store.h"

#include <QDir>
#include <QFileDialog>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

// A file counts as price-list settings only when the value read for CountPriceList and Count, with
// an empty default, is neither empty nor the text Error; an empty path is refused before anything
// is read.
bool IsPriceListSettingsFile(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QString count = ReadIniString(path, QStringLiteral("CountPriceList"), QString(), QStringLiteral("Count"));
    return !count.isEmpty() && count != u"Error";
}

PriceListSetupPanel::PriceListSetupPanel(db::Connection& orderDb, Actions actions, QWidget* parent)
    : QWidget(parent), orderDb_(orderDb), actions_(std::move(actions))
{
    setObjectName(QStringLiteral("PriceListSetupPanel"));
    auto* layout = new QVBoxLayout(this);
    // Each button keeps the given object name and is stacked top to bottom. The stretch added
    // after the last one keeps the buttons at the top.
    auto button = [&](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        layout->addWidget(b);
        return b;
    };
    BitBtn3 = button("BitBtn3", QStringLiteral("Загрузить настройки из ini-файла"));
    BitBtn4 = button("BitBtn4", QStringLiteral("Сохранить настройки в ini-файле"));
    BitBtn1 = button("BitBtn1", QStringLiteral("Путь к базе с прайс-листами"));
    Button4 = button("Button4", QStringLiteral("Закрыть"));
    layout->addStretch();
    connect(BitBtn3, &QPushButton::clicked, this, &PriceListSetupPanel::BitBtn3Click);
    connect(BitBtn4, &QPushButton::clicked, this, &PriceListSetupPanel::BitBtn4Click);
    connect(BitBtn1, &QPushButton::clicked, this, &PriceListSetupPanel::BitBtn1Click);
    connect(Button4, &QPushButton::clicked, this, &PriceListSetupPanel::Button4Click);

    // A chooser supplied by the caller is kept; a default dialog is installed only where none was
    // given.
    if (!actions_.chooseIniFile)
        actions_.chooseIniFile = [this] {
            return QFileDialog::getOpenFileName(this, QString(), QString(),
                                                QStringLiteral("Файлы с настройками (*.ini);;Все файлы (*)"));
        };
    if (!actions_.chooseFolder)
        actions_.chooseFolder = [this] {
            return QFileDialog::getExistingDirectory(this, QStringLiteral("Укажите папку для выгрузки файлов"));
        };
    // The comment below says a missing settings table makes this read throw, so the catch leaves
    // both hints empty.
    try {
        const QString remembered = SettingsStore(orderDb_).readText(QStringLiteral("FileIni_Path"));
        BitBtn3->setToolTip(remembered);
        BitBtn4->setToolTip(remembered);
    } catch (const std::exception&) {
        // No settings table yet: the hints stay empty.
    }
}

void PriceListSetupPanel::say(const QString& text) const
{
    // With no message handler, the text is dropped.
    if (messages_)
        messages_(text);
}

void PriceListSetupPanel::hidePanel()
{
    // The signal is always emitted. Then the walk up the parent chain hides only the first
    // ancestor named Panel_Setup; if there is none, nothing is hidden.
    emit hideRequested();
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (w->objectName() == u"Panel_Setup") {
            w->hide();
            return;
        }
    }
}

void PriceListSetupPanel::BitBtn3Click()
{
    guarded(messages_, [&] {
        const QString path = actions_.chooseIniFile();
        if (path.isEmpty())
            return;
        // The file is checked before it is remembered, so a wrong file leaves the stored path and
        // both hints as they were.
        if (!IsPriceListSettingsFile(path)) {
            say(QStringLiteral("  Выбран неверный ini-файл"));
            return;
        }
        SettingsStore(orderDb_).write(QStringLiteral("FileIni_Path"), QStringLiteral("TypeText"), path);
        BitBtn3->setToolTip(path);
        BitBtn4->setToolTip(path);
        // Import runs after the path is stored. settingsImported is emitted only after the panel
        // has been hidden.
        if (actions_.importSettings)
            actions_.importSettings(path);
        hidePanel();
        emit settingsImported();
    });
}

void PriceListSetupPanel::BitBtn4Click()
{
    guarded(messages_, [&] {
        // A missing isLoadAdmin callback counts as a refusal, just like a false answer.
        if (!actions_.isLoadAdmin || !actions_.isLoadAdmin()) {
            say(QStringLiteral("Сохранять настройки может только Пользователь, загружающий прайс-листы!"));
            return;
        }
        const QString folder = actions_.chooseFolder();
        if (folder.isEmpty())
            return;
        // The file name is fixed, so exporting into the same folder again targets the same file.
        // The success message appears only when exportSettings exists and returns true, and the
        // panel stays open.
        const QString path = QDir(folder).filePath(QStringLiteral("SetupPriceList.ini"));
        if (actions_.exportSettings && actions_.exportSettings(path))
            say(QStringLiteral("Настройки сохранены в:\r") + path);
    });
}

void PriceListSetupPanel::BitBtn1Click()
{
    guarded(messages_, [&] {
        // The panel hides whether or not a database chooser was given.
        if (actions_.chooseDatabase)
            actions_.chooseDatabase();
        hidePanel();
    });
}

void PriceListSetupPanel::Button4Click() { hidePanel(); }

} // namespace velmora
