/*
 * Reads DegreePricePostav as text and LoadPriceNull as a flag from the user INI file, then adds
 * the client mode and a copy of the rates.
 */
#include "suppliers/loader/load_settings.h"

#include "platform/files/ini_file.h"

namespace velmora::loader {

LoadSettings LoadSettings::read(const QString& userIniPath, bool ormita, const CurrencyTable& rates)
{
    LoadSettings settings;
    const QString section = QStringLiteral("SetupUsers");
    settings.degreePricePostav =
        ReadIniString(userIniPath, section, QStringLiteral("2"), QStringLiteral("DegreePricePostav"));
    settings.loadPriceNull =
        ReadIniString(userIniPath, section, QStringLiteral("0"), QStringLiteral("LoadPriceNull")).trimmed() == u"1";
    settings.ormita = ormita;
    settings.rates = rates;
    return settings;
}

} // namespace velmora::loader
