// The settings dialog "Настройки программы": "Настройки" -> its item, and
// the hook through which other windows open it on a page of their choice.
#include "main_wiring.h"

#include "form_setup.h"
#include "startup_settings.h"
#include "wait_window_progress.h"

#include "catalogue/ui/catalogue_page.h"
#include "platform/spreadsheet/handover.h"
#include "storage/settings_store.h"

#include <QAction>

#include <memory>


namespace velmora {

// A single Form_Setup is built at wiring time and reused. The menu item opens it on page 0, while
// other windows use the OpenProgramSettings hook to choose the page.
void wireProgramSettings(MainWiring& wiring)
{
    Form_main& form = wiring.form;
    SetupEnvironment environment;
    environment.orderDb = &form.ADOConnection_Zakaz;
    environment.priceDb = &form.ADOConnection;
    environment.programFolder = form.folders().programFolder;
    // The wait window is shared ownership, so it lives as long as the environment that holds it.
    environment.wait = std::make_shared<WaitWindowProgress>(form);
    environment.message = form.dialogs().message;
    environment.error = errorSink(form.dialogs());
    environment.openWorkbook = [](const QString& path) { return sheet::openInDesktop(path); };
    // After a save, the globals are reloaded from a fresh SettingsStore on the order database, and
    // the goods list is reopened so the new settings take effect.
    environment.saved = [&wiring] {
        SettingsStore settings(wiring.form.ADOConnection_Zakaz);
        reloadCachedSettings(settings, wiring.globals);
        if (wiring.catalogue)
            wiring.catalogue->ReopenGoodsList();
    };
    auto* window = new Form_Setup(std::move(environment), &form);

    // ProgSetupClick.
    QAction* item = addMainMenuItem(form, QStringLiteral("Menu_Setup"), QStringLiteral("Настройки"),
                                    QStringLiteral("ProgSetup"), QString());
    QObject::connect(item, &QAction::triggered, window, [window] { window->execOnPage(0); });
    // The page index is passed through unchanged to execOnPage.
    form.hooks().OpenProgramSettings = [window](int pageIndex) { window->execOnPage(pageIndex); };
}

} // namespace velmora
